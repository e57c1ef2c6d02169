import { readFileSync } from 'node:fs';
import { defineConfig } from 'vite';

// The version of the programs, from the project line of the top CMakeLists.txt.
const cmake = readFileSync(new URL('../../CMakeLists.txt', import.meta.url), 'utf8');
const version = /project\(tarnix VERSION ([0-9.]+)/.exec(cmake)[1];

export default defineConfig({
  base: './',
  define: { __TARNIX_VERSION__: JSON.stringify(version) },
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  resolve: {
    alias: {
      react: 'preact/compat',
      'react-dom': 'preact/compat',
      'react/jsx-runtime': 'preact/jsx-runtime',
    },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    cssCodeSplit: false,
    reportCompressedSize: false,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/index-[hash].js',
        assetFileNames: (info) =>
          (info.names?.[0] ?? info.name ?? '').endsWith('.css')
            ? 'assets/index-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
});

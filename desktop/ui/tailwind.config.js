import animate from 'tailwindcss-animate';

/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './src/**/*.{js,jsx}'],
  theme: {
    extend: {
      // The page's own colours beside Tailwind's palette (slate, emerald,
      // amber, red, gray), which gives the greys, greens, ambers and reds.
      colors: {
        brand: { 50: '#e8f7f2', 100: '#ccefe4', 500: '#0d7a68', 600: '#095e50', soft: 'var(--brand-soft)' },
        accent: { 400: '#f28f53', 500: '#e87830', 600: '#c9621d' },
        ink: { DEFAULT: 'var(--ink)', soft: 'var(--ink-soft)' },
        muted: { DEFAULT: 'var(--muted)', soft: 'var(--muted-soft)' },
        'panel-border': 'var(--panel-border)',
      },
      fontFamily: {
        sans: ['"Space Grotesk"', 'Aptos', '"Segoe UI"', 'sans-serif'],
        mono: ['"IBM Plex Mono"', '"JetBrains Mono"', '"Cascadia Code"', 'monospace'],
      },
    },
  },
  plugins: [animate],
};

import animate from 'tailwindcss-animate';

/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './src/**/*.{js,jsx}'],
  theme: {
    extend: {
      colors: {
        brand: { 50: '#e8f7f2', 100: '#ccefe4', 500: '#0d7a68', 600: '#095e50' },
        accent: { 400: '#f28f53', 500: '#e87830', 600: '#c9621d' },
      },
      fontFamily: {
        sans: ['"Space Grotesk"', 'Aptos', '"Segoe UI"', 'sans-serif'],
        mono: ['"IBM Plex Mono"', '"JetBrains Mono"', '"Cascadia Code"', 'monospace'],
      },
    },
  },
  plugins: [animate],
};

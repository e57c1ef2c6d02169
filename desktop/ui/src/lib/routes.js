export const NAV_ITEMS = [
  { to: '/', label: 'Dashboard' },
  { to: '/versions', label: 'Versions' },
  { to: '/scan', label: 'Scan' },
  { to: '/doctor', label: 'Diagnostics' },
  { to: '/settings', label: 'Settings' },
];

const ROUTES = ['/', '/versions', '/scan', '/doctor', '/settings'];

// The current path is what follows "#" in the page address; empty means "/".
export function pathFromHash(hash) {
  const path = (hash || '').replace(/^#/, '');
  return path === '' ? '/' : path;
}

function normalise(path) {
  let p = path.toLowerCase();
  if (p.length > 1 && p.endsWith('/')) p = p.slice(0, -1);
  return p;
}

// The route a path shows, or null when it matches none.
export function matchRoute(path) {
  const p = normalise(path);
  return ROUTES.includes(p) ? p : null;
}

// Whether a navigation item is the current one for a path.
export function isCurrentItem(to, path) {
  if (to === '/') return path === '/';
  const p = path.toLowerCase();
  return p === to || p.startsWith(to + '/');
}

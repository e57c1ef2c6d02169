// Path rules of the hash-based navigation; the route table itself is in
// routes.jsx.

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

// The route of `routes` that a path shows, or null when it matches none.
export function matchRoute(routes, path) {
  const p = normalise(path);
  return routes.find((r) => r.path === p) ?? null;
}

// Whether a navigation item is the current one for a path.
export function isCurrentItem(to, path) {
  if (to === '/') return path === '/';
  const p = path.toLowerCase();
  return p === to || p.startsWith(to + '/');
}

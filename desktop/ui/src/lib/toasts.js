export const TOAST_LIFETIME_MS = 4000;

export function makeToastId(now = Date.now(), random = Math.random()) {
  return `${now}-${random}`;
}

export function appendToast(list, toast) {
  return [...list, toast];
}

export function withoutToast(list, id) {
  return list.some((t) => t.id === id) ? list.filter((t) => t.id !== id) : list;
}

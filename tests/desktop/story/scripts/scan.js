// Scan the machine, then add every new JDK at once.
const start = window.__storyToasts.length;
await open('Scan');
const ready = text(document.querySelector('[data-testid="scan-ready"]'));
await press('Scan Now');
const line = text(await until('the scan result', () => document.querySelector('[data-testid="found-line"]')));
const rows = () => all('[data-found]').map((r) => ({ path: r.dataset.found, text: text(r) }));
const found = rows();
const addAll = text(await press(/^Add All New \(\d+\)$/));
await until('every new row marked as added', () => !buttonIn(main(), /^Add All New/) && all('[data-found]').every((r) => !buttonIn(r, 'Add')));
await until('the add-all toast', () => toastsFrom(start).some(([t]) => t === 'success'));
await settle();
return { ready, line, found, addAll, after: rows(), toasts: toastsFrom(start) };

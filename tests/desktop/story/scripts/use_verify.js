// On the Versions screen: make java21 the active JDK, then verify it.
const start = window.__storyToasts.length;
await open('Versions');
const row = (alias) => document.querySelector(`[data-row="${CSS.escape(alias)}"]`);
await until('three rows', () => all('[data-row]').length === 3 && !document.querySelector('[data-testid="versions-loading"]'));
const before = all('[data-row]').map((r) => ({ alias: r.dataset.row, text: text(r) }));
const subtitle = text(document.querySelector('main h1 + p'));
await press('Use', () => row('java21'));
await toast('success', 'Switched to java21. Open a new terminal for changes to take effect.');
await until('java21 marked current', () => /Current/.test(text(row('java21'))) && !buttonIn(row('java21'), 'Use'));
const after = all('[data-row]').map((r) => ({ alias: r.dataset.row, text: text(r), use: !!buttonIn(r, 'Use') }));

await press('Verify JDK', () => row('java21'));
const modal = await until('the verify result', () => document.querySelector('[data-testid="verify-modal"]'));
const verify = text(modal);
await press('Close', modal);
await until('the verify result to close', () => !document.querySelector('[data-testid="verify-modal"]'));
return { subtitle, before, after, verify, toasts: toastsFrom(start) };

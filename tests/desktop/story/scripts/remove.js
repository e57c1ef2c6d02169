// Remove java21-2: first cancel the confirmation, then confirm it.
const start = window.__storyToasts.length;
await open('Versions');
const row = (alias) => document.querySelector(`[data-row="${CSS.escape(alias)}"]`);
await until('three rows', () => all('[data-row]').length === 3 && !document.querySelector('[data-testid="versions-loading"]'));
const trash = () => row('java21-2').querySelector('[data-remove]');
const dialog = () => document.querySelector('[data-testid="confirm-dialog"]');

trash().click();
const asked = text(await until('the confirmation', dialog));
await press('Cancel', dialog);
await until('the confirmation to close', () => !dialog());
const afterCancel = all('[data-row]').map((r) => r.dataset.row);

trash().click();
await until('the confirmation', dialog);
await press('Remove', dialog);
await toast('success', 'Removed java21-2');
await until('two rows', () => !dialog() && all('[data-row]').length === 2 && !document.querySelector('[data-testid="versions-loading"]'));
const result = {
  asked,
  afterCancel,
  subtitle: text(document.querySelector('main h1 + p')),
  rows: all('[data-row]').map((r) => ({ alias: r.dataset.row, text: text(r) })),
  toasts: toastsFrom(start),
};
await settle();
return result;

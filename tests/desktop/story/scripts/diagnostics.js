// Run the diagnostics and open the one check that warns.
const start = window.__storyToasts.length;
await open('Diagnostics');
const ready = text(document.querySelector('[data-testid="doctor-ready"]'));
await press('Run Diagnostics', () => document.querySelector('[data-testid="doctor-ready"]'));
await until('the report', () => all('[data-check]').length > 0 && !document.querySelector('[data-testid="checks-loading"]'));
const summary = Object.fromEntries(all('[data-summary]').map((s) => [s.dataset.summary, text(s)]));
const checks = all('[data-check]').map((c) => ({ name: c.dataset.check, text: text(c) }));
const warned = all('[data-check]').find((c) => c.querySelector('[data-chevron]'));
let suggestion = null;
if (warned) {
  warned.click();
  suggestion = text(await until('the suggestion', () => warned.querySelector('[data-suggestion]')));
}
const button = text(buttonIn(main(), 'Re-run'));
await settle();
return { ready, summary, checks, suggestion, button, toasts: toastsFrom(start) };

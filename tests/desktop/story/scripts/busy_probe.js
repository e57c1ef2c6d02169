// The Add dialog probes the held JDK when its path field loses the focus:
// while it runs, the dialog reads "Probing JDK…". The path is typed and the
// field's blur sent without moving the focus, so nothing else changes.
if (!document.querySelector('[data-testid="sidebar"]')) return { placeholder: true };
await open('Versions');
await press('Add JDK');
const dialog = await until('the Add dialog', () => document.querySelector('[data-testid="add-jdk-modal"]'));
const input = dialog.querySelector('#jdk-path');
input.value = SLOW;
input.dispatchEvent(new Event('input', { bubbles: true }));
await until('the path in the field', () => input.value === SLOW);
await settle();
const rect = rectOf(dialog);
await window.__TARNIX__.invoke('probe_jdk_metadata', { path: STILL });
// Where to look while the command runs, for the test.
await window.__TARNIX__.invoke('driver_note', { rect });
input.dispatchEvent(new FocusEvent('blur'));
const info = text(await until('the probe result', () => dialog.querySelector('[data-testid="probe-info"]')));
return { rect, info };

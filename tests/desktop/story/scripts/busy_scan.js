// A scan that waits for the held java: while it runs, the button reads
// "Scanning…". First the screen as it was, under a command that changes
// nothing on the page.
if (!document.querySelector('[data-testid="sidebar"]')) return { placeholder: true };
await open('Scan');
const scanNow = await until('the button Scan Now', () => buttonIn(main(), 'Scan Now'));
await settle();
const rect = rectOf(scanNow);
await window.__TARNIX__.invoke('probe_jdk_metadata', { path: STILL });
// Where to look while the command runs, for the test.
await window.__TARNIX__.invoke('driver_note', { rect });
await press('Scan Now');
const line = text(await until('the scan result', () => document.querySelector('[data-testid="found-line"]')));
return { rect, line, button: text(buttonIn(main(), /^Scan/)) };

// Verify on the row of the JDK whose java is held: while it runs, the row's
// buttons show their spinners. First a command that changes nothing on the
// page holds the desk, for the screen as it was; then the user's Verify.
if (!document.querySelector('[data-testid="sidebar"]')) return { placeholder: true };
await open('Versions');
const row = () => document.querySelector('[data-row="slow"]');
await until('the row of slow', () => row() && buttonIn(row(), 'Verify JDK'));
await settle();
const rect = rectOf(row());
await window.__TARNIX__.invoke('probe_jdk_metadata', { path: STILL });
// Where to look while the command runs, for the test.
await window.__TARNIX__.invoke('driver_note', { rect });
await press('Verify JDK', row);
const modal = await until('the verify result', () => document.querySelector('[data-testid="verify-modal"]'));
const verify = text(modal);
await press('Close', modal);
await until('the verify result to close', () => !document.querySelector('[data-testid="verify-modal"]'));
return { rect, verify, spinners: all('[data-spinner]', row()).length };

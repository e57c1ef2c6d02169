// The Dashboard after the switch, with the header brought up to date.
await open('Dashboard');
const card = await until('the status card', () => document.querySelector('[data-testid="status-card"]'));
await press('Refresh status');
await until('the header to show the active alias', () => text(document.querySelector('[data-testid="header-alias"]')) === 'Active: java21');
const of = (id) => text(document.querySelector(`[data-testid="${id}"]`));
const result = {
  status: text(card),
  javaHome: of('java-home-card'),
  path: of('path-card'),
  output: of('version-output-card'),
  header: of('header'),
  adminNotice: /not running as Administrator/.test(text(main())),
  noVersionNotice: /No Java version selected/.test(text(main())),
};
await settle();
return result;

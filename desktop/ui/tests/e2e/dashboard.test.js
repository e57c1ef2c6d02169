import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { suite, fail, later, styleOf, waitFor, STATUS_OK, STATUS_NONE } from './harness.js';

const { open } = suite({ before, after });

const main = (page) => page.locator('main');

test('loading, then the healthy overview; java_home opens; screen status is its own', async () => {
  const status = later();
  let reply = status;
  // The clock stands still, so the header's 15 s poll adds no call of its own.
  const { page, called, settled, shot, close } = await open({
    clock: true,
    route: '/',
    handlers: { get_env_status: () => reply, 'plugin:shell|open': null },
  });
  await page.waitForSelector('text=Loading environment status…');
  assert.equal(await main(page).locator('h1').count(), 0);
  status.resolve({ ...STATUS_OK, java_version_output: 'line one\nline two' });
  await page.waitForSelector('main h1:text("Dashboard")');
  await settled('get_env_status', 2);
  assert.equal(called('get_env_status').length, 2, 'the header and the screen ask once each');
  const text = await main(page).innerText();
  assert.match(text, /Current Java environment overview/);
  assert.match(text, /Active: java21/);
  assert.doesNotMatch(text, /Administrator/);
  assert.doesNotMatch(text, /No Java version selected/);
  assert.equal(await page.locator('[data-testid="status-card"] [data-badge]').textContent(), 'Healthy');
  const edge = await styleOf(page.locator('[data-testid="status-card"]'), ['border-left-width', 'border-left-color']);
  assert.deepEqual(edge, { 'border-left-width': '4px', 'border-left-color': 'rgb(16, 185, 129)' });
  assert.equal(await page.locator('[data-testid="version-output-card"] pre').textContent(), 'line one\nline two');
  assert.match(await page.locator('[data-testid="path-card"]').innerText(), /jdk-21\\bin\\java\.exe/);
  // Side by side at 1100px.
  const [a, b] = await page
    .locator('[data-testid="env-grid"] > *')
    .evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
  assert.equal(a, b);
  await shot('dashboard-healthy');

  await main(page).locator('button:has-text("Open")').click();
  await settled('plugin:shell|open');
  assert.deepEqual(called('plugin:shell|open')[0].args, { path: STATUS_OK.java_home });

  // The header's poll does not change the screen's status.
  reply = STATUS_NONE;
  await page.click('button[title="Refresh status"]');
  await waitFor(() => called('get_env_status').length === 3);
  await page.waitForSelector('header >> text=No version selected');
  await settled('get_env_status', 3);
  assert.equal(called('get_env_status').length, 3);
  assert.match(await page.locator('[data-testid="version-output-card"]').innerText(), /line one/);
  await close();
});

test('states of the overview', async () => {
  const cases = [
    {
      name: 'not elevated, no alias, no home',
      status: STATUS_NONE,
      badge: 'Error',
      edge: 'rgb(239, 68, 68)',
      has: [
        /App is not running as Administrator/,
        /No version selected/,
        /Not set/,
        /Not found in this session/,
        /Open a new terminal to pick up env changes/,
        /No Java version selected/,
        /Go to Versions to add JDKs, or use Scan to auto-discover, then click Use\./,
      ],
      not: [/Open$/m],
    },
    {
      name: 'alias without home',
      status: { ...STATUS_OK, java_home: null, java_home_valid: false },
      badge: 'Error',
      has: [/Active: java21/, /Not set/],
      not: [/No Java version selected/, /Administrator/],
      noOpen: true,
    },
    {
      name: 'home invalid, java in path',
      status: { ...STATUS_OK, java_home_valid: false },
      badge: 'Error',
      has: [/Path is not a valid JDK/, /bin\\java\.exe/],
      not: [/Not found in this session/],
    },
    {
      name: 'home valid, no java in path, no output',
      status: { ...STATUS_OK, java_in_path: null, java_version_output: '' },
      badge: 'Warning',
      edge: 'rgb(245, 158, 11)',
      has: [/Not found in this session/],
      not: [/java -version output/, /Path is not a valid JDK/],
    },
  ];
  for (const c of cases) {
    const { page, close } = await open({ route: '/', handlers: { get_env_status: c.status } });
    await page.waitForSelector('main h1:text("Dashboard")');
    const text = await main(page).innerText();
    for (const re of c.has) assert.match(text, re, c.name);
    for (const re of c.not) assert.doesNotMatch(text, re, c.name);
    assert.equal(await page.locator('[data-testid="status-card"] [data-badge]').textContent(), c.badge, c.name);
    if (c.edge) {
      const edge = await styleOf(page.locator('[data-testid="status-card"]'), ['border-left-color']);
      assert.equal(edge['border-left-color'], c.edge, c.name);
    }
    if (c.noOpen) assert.equal(await main(page).locator('button:has-text("Open")').count(), 0);
    if (!c.status.is_elevated) {
      // The notice stands first, above the status card; amber, not paper.
      const first = main(page).locator('[data-notice]').first();
      const order = await page.evaluate(() => {
        const n = document.querySelector('main [data-notice]');
        const s = document.querySelector('[data-testid="status-card"]');
        return n.compareDocumentPosition(s) & Node.DOCUMENT_POSITION_FOLLOWING;
      });
      assert.ok(order);
      const look = await styleOf(first, ['background-color', 'border-top-color']);
      assert.deepEqual(look, { 'background-color': 'rgb(255, 251, 235)', 'border-top-color': 'rgb(253, 230, 138)' });
    }
    await close();
  }
});

test('failures: the status call and opening the folder', async () => {
  const { page, settled, toasts, close } = await open({
    route: '/',
    handlers: { get_env_status: fail('Registry error: access denied') },
  });
  await page.waitForSelector('main h1:text("Dashboard")');
  await settled('get_env_status', 2);
  assert.deepEqual(await toasts(), ['Registry error: access denied'], 'the header fails silently');
  const text = await main(page).innerText();
  assert.match(text, /No version selected/);
  assert.match(text, /Not set/);
  assert.match(text, /No Java version selected/);
  assert.doesNotMatch(text, /Administrator/);
  assert.equal(await page.locator('[data-testid="status-card"] [data-badge]').textContent(), 'Inactive');
  assert.equal(await page.locator('[data-tile="inactive"]').count(), 1);
  await close();

  const second = await open({ route: '/', handlers: { 'plugin:shell|open': fail('no such folder') } });
  await second.page.locator('main button:has-text("Open")').click();
  await second.toastCount(1, 'error');
  assert.deepEqual(await second.toasts(), ['Could not open folder']);
  await second.close();
});

test('narrow viewport stacks the two cards', async () => {
  const { page, close } = await open({ route: '/', viewport: { width: 1000, height: 700 } });
  await page.waitForSelector('[data-testid="env-grid"]');
  const [a, b] = await page
    .locator('[data-testid="env-grid"] > *')
    .evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
  assert.equal(a, b, 'the breakpoint follows the viewport, not the main area');
  await close();
  const narrow = await open({ route: '/', viewport: { width: 700, height: 700 } });
  await narrow.page.waitForSelector('[data-testid="env-grid"]');
  const [c, d] = await narrow.page
    .locator('[data-testid="env-grid"] > *')
    .evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
  assert.ok(d > c);
  await narrow.close();
});

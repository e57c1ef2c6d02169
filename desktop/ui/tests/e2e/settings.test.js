import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { suite, fail, later, waitFor, STATUS_OK, STATUS_NONE } from './harness.js';

const { open } = suite({ before, after });

const CONFIG = 'C:\\Users\\ana\\AppData\\Roaming\\tarnix\\config.json';
const DIR = 'C:\\Users\\ana\\AppData\\Roaming\\tarnix';

test('start-up load: placeholders, then paths; the three opens', async () => {
  const path = later();
  const { page, called, shot, close } = await open({
    route: '/settings',
    handlers: { get_config_path: path, get_config_dir: DIR, 'plugin:shell|open': null },
  });
  await page.waitForSelector('[data-testid="config-loading"]');
  assert.equal(await page.locator('main [data-notice]').count(), 0, 'no notice while loading');
  assert.equal(called('get_config_path').length, 1);
  assert.equal(called('get_config_dir').length, 1, 'sent together, without waiting');
  path.resolve(CONFIG);
  await page.waitForSelector('[data-testid="config-path"]');
  assert.equal(await page.locator('[data-testid="config-path"]').textContent(), CONFIG);
  assert.equal(await page.locator('main [data-notice]').count(), 0, 'elevated: no notice');
  const text = await page.locator('main').innerText();
  for (const s of [
    'Configuration and app information',
    'App version',
    '0.1.0',
    'Windows',
    'Changes are written to your user environment (HKCU\\Environment), not system-wide.',
    'A WM_SETTINGCHANGE broadcast notifies new processes immediately.',
    "Already-open terminals won't reflect the change — open a new one.",
    'Use tarnix export-shell <alias> to apply inline in the current terminal.',
  ]) {
    assert.ok(text.includes(s), s);
  }
  await shot('settings');

  await page.click('button[title="Open config folder"]');
  await page.click('button:has-text("Open Config File")');
  await page.click('button:has-text("Open Config Folder")');
  await waitFor(() => called('plugin:shell|open').length === 3);
  assert.deepEqual(
    called('plugin:shell|open').map((c) => c.args),
    [{ path: DIR }, { path: CONFIG }, { path: DIR }],
  );
  await close();
});

test('start-up failure and not elevated; failed open', async () => {
  const { page, toasts, toast, close } = await open({
    route: '/settings',
    handlers: {
      get_config_path: CONFIG,
      get_config_dir: fail('Failed to determine config directory'),
      'plugin:shell|open': fail('denied'),
    },
  });
  await toast('Failed to determine config directory', 'error');
  await page.waitForSelector('[data-testid="config-path"]');
  assert.deepEqual(await toasts(), ['Failed to determine config directory']);
  assert.equal(await page.locator('[data-testid="config-path"]').textContent(), '', 'no result is stored');
  assert.match(await page.locator('main [data-notice]').innerText(), /Administrator mode is off/);
  await page.click('button:has-text("Open Config File")');
  await toast('Could not open path', 'error');
  await close();

  const second = await open({
    route: '/settings',
    handlers: { get_config_path: CONFIG, get_config_dir: DIR, get_env_status: STATUS_NONE },
  });
  await second.page.waitForSelector('[data-testid="config-path"]');
  const notice = second.page.locator('main [data-notice]');
  assert.match(
    await notice.innerText(),
    /Tarnix Desk can still update your user environment, but system-wide HKLM JAVA_HOME and PATH changes require reopening the app as Administrator\./,
  );
  const first = await second.page.evaluate(() =>
    document.querySelector('main .space-y-6 > :nth-child(2)').hasAttribute('data-notice'),
  );
  assert.ok(first, 'the notice stands first');
  await second.close();
});

test('import JAVA_HOME: none, success, duplicate, failure', async () => {
  const proposals = [
    null,
    ['java21', 'C:\\jdk21'],
    ['java21', 'C:\\jdk21'],
    fail('Environment variable JAVA_HOME unreadable'),
  ];
  const pendingAdd = later();
  const adds = [pendingAdd, fail("Alias 'java21' already exists")];
  const { page, called, settled, toasts, toast, toastCount, close } = await open({
    route: '/settings',
    handlers: {
      get_config_path: CONFIG,
      get_config_dir: DIR,
      import_java_home: (_, n) => proposals[n - 1],
      add_jdk: (_, n) => adds[n - 1],
    },
  });
  const button = page.locator('button:has-text("Import JAVA_HOME")');
  await button.click();
  await settled('import_java_home');
  assert.deepEqual(await toasts(), ['No valid JAVA_HOME found in the current environment.']);
  assert.equal(called('add_jdk').length, 0);

  await button.click();
  await waitFor(() => called('add_jdk').length === 1);
  assert.deepEqual(called('add_jdk')[0].args, { alias: 'java21', path: 'C:\\jdk21' });
  assert.ok(await button.isDisabled());
  assert.equal(await button.locator('[data-spinner]').count(), 1);
  pendingAdd.resolve(null);
  await toastCount(1, 'success');
  assert.equal((await toasts())[1], "Imported JAVA_HOME as 'java21' (C:\\jdk21)");
  assert.ok(!(await button.isDisabled()));

  await button.click();
  await toast("Alias 'java21' already exists", 'error');
  await button.click();
  await settled('import_java_home', 4);
  assert.equal((await toasts()).at(-1), 'Environment variable JAVA_HOME unreadable');
  assert.equal(called('add_jdk').length, 2, 'a failed proposal adds nothing');
  await close();
});

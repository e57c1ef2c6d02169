import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { suite, fail, later, styleOf, waitFor, jdk } from './harness.js';

const { open } = suite({ before, after });

const LIST = [
  jdk('java17', { detected_version: '17.0.9' }),
  jdk('java21', { is_current: true, is_valid: false }),
  jdk('bare', { detected_version: null, vendor: null }),
];

const row = (page, alias) => page.locator(`[data-row="${alias}"]`);

test('loading, empty and listed states', async () => {
  const first = later();
  let reply = first;
  const { page, called, shot, close } = await open({ route: '/versions', handlers: { list_versions: () => reply } });
  await page.waitForSelector('[data-testid="versions-loading"]');
  assert.equal(await page.locator('main p').first().textContent(), '0 JDKs configured');
  assert.equal(await page.locator('[data-testid="versions-loading"] > *').count(), 3);
  assert.ok(await page.locator('[data-testid="reload"]').isDisabled());
  first.resolve([]);
  await page.waitForSelector('[data-testid="versions-empty"]');
  assert.match(
    await page.locator('[data-testid="versions-empty"]').innerText(),
    /No JDKs configured\s+Add a JDK path manually or use Scan to auto-discover/,
  );
  await shot('versions-empty');

  reply = [LIST[0]];
  await page.click('[data-testid="reload"]');
  await page.waitForSelector('text=1 JDK configured');
  reply = LIST;
  await page.click('[data-testid="reload"]');
  await page.waitForSelector('text=3 JDKs configured');
  assert.equal(called('list_versions').length, 3);
  assert.deepEqual(await page.locator('[data-row]').evaluateAll((els) => els.map((e) => e.dataset.row)), [
    'java17',
    'java21',
    'bare',
  ]);

  // The current entry: ring, brand dot, both badges, no Use.
  const current = row(page, 'java21');
  assert.match(await current.innerText(), /Current\s+Invalid path/);
  assert.equal(await current.locator('button:has-text("Use")').count(), 0);
  assert.equal(
    (await styleOf(current.locator('[data-dot]'), ['background-color']))['background-color'],
    'rgb(13, 122, 104)',
  );
  assert.match((await styleOf(current, ['box-shadow']))['box-shadow'], /rgb\(13, 122, 104\) 0px 0px 0px 3px/);
  // Other rows: grey dot, version and vendor; the bare one shows only its alias.
  assert.equal(
    (await styleOf(row(page, 'java17').locator('[data-dot]'), ['background-color']))['background-color'],
    'rgb(203, 213, 225)',
  );
  assert.match(await row(page, 'java17').innerText(), /java17\s+Java 17\.0\.9\s+Eclipse Adoptium/);
  assert.equal((await row(page, 'bare').locator('.flex-wrap').innerText()).trim(), 'bare');
  await shot('versions-list');
  await close();
});

test('Use: success, warning, failure and the busy row', async () => {
  const pending = later();
  const replies = [pending, 'Registry error: access denied (os error 5)', fail("Alias 'java17' not found")];
  const { page, called, settled, toasts, toastCount, close } = await open({
    route: '/versions',
    handlers: { list_versions: LIST, use_jdk: (_, n) => replies[n - 1] },
  });
  await page.waitForSelector('[data-row="java17"]');
  await row(page, 'java17').locator('button:has-text("Use")').click();
  await waitFor(() => called('use_jdk').length === 1);
  assert.deepEqual(called('use_jdk')[0].args, { alias: 'java17' });
  // Verify and Use both spin and are disabled; the other buttons and rows stay enabled.
  const r = row(page, 'java17');
  assert.ok(await r.locator('button[title="Verify JDK"]').isDisabled());
  assert.ok(await r.locator('button:has-text("Use")').isDisabled());
  assert.equal(await r.locator('[data-spinner]').count(), 2);
  assert.ok(!(await r.locator('button[title="Open folder"]').isDisabled()));
  assert.ok(!(await r.locator('[data-remove]').isDisabled()));
  assert.ok(!(await row(page, 'bare').locator('button:has-text("Use")').isDisabled()));
  pending.resolve(null);
  await toastCount(1, 'success');
  await waitFor(() => called('list_versions').length === 2);
  assert.deepEqual(await toasts(), ['Switched to java17. Open a new terminal for changes to take effect.']);
  await page.waitForFunction(() => !document.querySelector('[data-row="java17"] [data-spinner]'));

  await r.locator('button:has-text("Use")').click();
  await toastCount(1, 'warning');
  assert.deepEqual((await toasts()).slice(1), [
    'Switched to java17. Open a new terminal for changes to take effect.',
    'System environment not updated — run as Administrator to apply changes system-wide.',
  ]);
  await waitFor(() => called('list_versions').length === 3);

  await r.locator('button:has-text("Use")').click();
  await settled('use_jdk', 3);
  assert.equal((await toasts()).at(-1), "Alias 'java17' not found");
  assert.equal(called('list_versions').length, 3, 'a failed switch does not reload');
  assert.ok(!(await r.locator('button:has-text("Use")').isDisabled()));
  await close();
});

test('Verify: the result dialog and its states', async () => {
  const results = [
    {
      alias: 'java17',
      java_version_output: 'openjdk 17\nline 2',
      javac_version_output: 'javac 17.0.9',
      path_valid: true,
    },
    { alias: 'java17', java_version_output: null, javac_version_output: null, path_valid: false },
    { alias: 'java17', java_version_output: null, javac_version_output: 'javac 17', path_valid: true },
    fail('JDK path no longer valid'),
  ];
  const { page, called, toasts, toastCount, shot, close } = await open({
    route: '/versions',
    handlers: { list_versions: LIST, verify_jdk: (_, n) => results[n - 1] },
  });
  const verify = () => row(page, 'java17').locator('button[title="Verify JDK"]').click();
  const modal = page.locator('[data-testid="verify-modal"]');
  await verify();
  await modal.waitFor();
  assert.deepEqual(called('verify_jdk')[0].args, { alias: 'java17' });
  assert.match(
    await modal.innerText(),
    /Verify: java17\s+Path is valid\s+java -version:\s+openjdk 17\nline 2\s+javac -version:\s+javac 17\.0\.9/,
  );
  await shot('versions-verify');
  await modal.locator('button:has-text("Close")').click();
  assert.equal(await modal.count(), 0);

  await verify();
  await modal.waitFor();
  assert.match(await modal.innerText(), /Path is invalid\s+Could not run java -version/);
  await page.mouse.click(20, 20); // the backdrop
  assert.equal(await modal.count(), 0);

  await verify();
  await modal.waitFor();
  const text = await modal.innerText();
  assert.match(text, /javac -version:/);
  assert.doesNotMatch(text, /java -version:|Could not run/);
  await modal.locator('p').first().click(); // a click inside the panel keeps it open
  assert.equal(await modal.count(), 1);
  await modal.locator('button:has-text("Close")').click();

  await verify();
  await toastCount(1, 'error');
  assert.deepEqual(await toasts(), ['JDK path no longer valid']);
  assert.equal(await modal.count(), 0);
  await close();
});

test('Remove: confirmation, cancel, failure keeps the dialog, success reloads', async () => {
  const removals = [fail('Failed to write config: disk full'), null];
  const { page, called, idle, toasts, toastCount, shot, close } = await open({
    route: '/versions',
    handlers: { list_versions: LIST, remove_jdk: (_, n) => removals[n - 1] },
  });
  const dialog = page.locator('[data-testid="confirm-dialog"]');
  await row(page, 'bare').locator('[data-remove]').click();
  await dialog.waitFor();
  assert.match(
    await dialog.innerText(),
    /Remove bare\?\s+This removes the alias from Tarnix Desk config\. It does not uninstall the JDK from your system\.\s+Cancel\s+Remove/,
  );
  const confirm = await styleOf(dialog.locator('button:has-text("Remove")'), ['background-color', 'color']);
  assert.deepEqual(confirm, { 'background-color': 'rgb(220, 38, 38)', color: 'rgb(255, 255, 255)' });
  await shot('versions-confirm');
  await dialog.locator('button:has-text("Cancel")').click();
  assert.equal(await dialog.count(), 0);
  await row(page, 'bare').locator('[data-remove]').click();
  await page.mouse.click(20, 20);
  assert.equal(await dialog.count(), 0);
  await idle();
  assert.equal(called('remove_jdk').length, 0, 'nothing sent before confirming');

  await row(page, 'bare').locator('[data-remove]').click();
  await dialog.locator('button:has-text("Remove")').click();
  await toastCount(1, 'error');
  assert.equal(await dialog.count(), 1);
  assert.match(await dialog.innerText(), /Remove bare\?/);
  await dialog.locator('button:has-text("Remove")').click();
  await toastCount(1, 'success');
  assert.deepEqual(
    called('remove_jdk').map((c) => c.args),
    [{ alias: 'bare' }, { alias: 'bare' }],
  );
  assert.deepEqual(await toasts(), ['Failed to write config: disk full', 'Removed bare']);
  assert.equal(await dialog.count(), 0);
  await waitFor(() => called('list_versions').length === 2);
  await close();
});

test('Open folder and a failed first load', async () => {
  const { page, called, settled, toasts, toastCount, close } = await open({
    route: '/versions',
    handlers: { list_versions: LIST, 'plugin:shell|open': (_, n) => (n === 1 ? null : fail('not found')) },
  });
  await row(page, 'java17').locator('button[title="Open folder"]').click();
  await settled('plugin:shell|open');
  assert.deepEqual(called('plugin:shell|open')[0].args, { path: 'C:\\Program Files\\Java\\java17' });
  assert.deepEqual(await toasts(), [], 'a folder that opens shows nothing');
  await row(page, 'java17').locator('button[title="Open folder"]').click();
  await toastCount(1, 'error');
  assert.deepEqual(await toasts(), ['Could not open folder']);
  await close();

  const second = await open({ route: '/versions', handlers: { list_versions: fail('Failed to read config: bad') } });
  await second.page.waitForSelector('[data-testid="versions-empty"]');
  await second.toastCount(1);
  assert.deepEqual(await second.toasts(), ['Failed to read config: bad']);
  await second.close();
});

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { suite, fail, later, styleOf, waitFor } from './harness.js';

const { open } = suite({ before, after });

const JDK21 = 'C:\\Program Files\\Java\\jdk-21';
const NOJAVAC = 'C:\\broken';
const INVALID = `Invalid JDK path: ${NOJAVAC} (missing bin\\javac.exe)`;

function probeHandler({ path }) {
  if (path.trim() === NOJAVAC) return fail(INVALID);
  if (path.includes('unknown')) return [null, null];
  return ['21.0.2', 'Eclipse Adoptium'];
}

function suggestHandler({ path, version }) {
  return version ? `java${version.split('.')[0]}` : 'java';
}

async function openDialog(handlers = {}) {
  const ctx = await open({
    route: '/versions',
    handlers: {
      list_versions: [],
      probe_jdk_metadata: probeHandler,
      get_suggested_alias: suggestHandler,
      ...handlers,
    },
  });
  await ctx.page.click('main button:has-text("Add JDK") >> nth=0');
  await ctx.page.waitForSelector('[data-testid="add-jdk-modal"]');
  const m = ctx.page.locator('[data-testid="add-jdk-modal"]');
  return {
    ...ctx,
    m,
    path: m.locator('#jdk-path'),
    alias: m.locator('#jdk-alias'),
    addButton: m.locator('button:has-text("Add JDK")'),
  };
}

test('probe on blur fills the alias, then add trims and reloads the list', async () => {
  const { page, m, path, alias, addButton, called, idle, toasts, toastCount, shot, close } = await openDialog({
    add_jdk: null,
  });
  assert.equal(await path.getAttribute('placeholder'), 'C:\\Program Files\\Java\\jdk-21');
  assert.equal(await alias.getAttribute('placeholder'), 'java21');
  assert.match(await m.innerText(), /Short name used with 'tarnix use'/);
  assert.ok(await addButton.isDisabled());

  // Leaving an empty or blank field sends nothing.
  await path.focus();
  await alias.focus();
  await path.fill('   ');
  await alias.focus();
  await idle();
  assert.equal(called('probe_jdk_metadata').length, 0);

  await path.fill(`  ${JDK21}  `);
  await alias.focus();
  await m.locator('[data-testid="probe-info"]').waitFor();
  assert.deepEqual(called('probe_jdk_metadata')[0].args, { path: `  ${JDK21}  ` }, 'probed untrimmed');
  assert.deepEqual(called('get_suggested_alias')[0].args, { path: `  ${JDK21}  `, version: '21.0.2' });
  assert.equal(await m.locator('[data-testid="probe-info"]').textContent(), 'Valid JDK — Eclipse Adoptium 21.0.2');
  await page.waitForFunction(() => document.querySelector('#jdk-alias').value === 'java21');
  const ring = await styleOf(alias, ['box-shadow', 'outline-style']);
  assert.match(ring['box-shadow'], /rgb\(13, 122, 104\) 0px 0px 0px 2px/);
  assert.ok(!(await addButton.isDisabled()));
  await shot('add-jdk-valid');

  await alias.fill('  mine ');
  await addButton.click();
  await toastCount(1, 'success');
  assert.deepEqual(called('add_jdk')[0].args, { alias: 'mine', path: JDK21 });
  assert.deepEqual(await toasts(), ['Added mine successfully']);
  await m.waitFor({ state: 'detached' });
  await waitFor(() => called('list_versions').length === 2);
  await close();
});

test('a probe error blocks Add until the path is edited; unknown version sends no version key', async () => {
  const { page, m, path, alias, addButton, called, shot, close } = await openDialog();
  await alias.fill('keep');
  await path.fill(NOJAVAC);
  await alias.focus();
  await m.locator('[data-testid="probe-error"]').waitFor();
  assert.equal(await m.locator('[data-testid="probe-error"]').textContent(), INVALID);
  assert.equal(await m.locator('[data-testid="probe-info"]').count(), 0);
  assert.ok(await addButton.isDisabled());
  assert.equal(called('get_suggested_alias').length, 0);
  await shot('add-jdk-error');
  await path.press('End');
  await path.type('x');
  assert.equal(await m.locator('[data-testid="probe-error"]').count(), 0);
  assert.ok(!(await addButton.isDisabled()));

  // A valid JDK without version or vendor; the alias typed earlier stays.
  await path.fill('C:\\jdk-unknown');
  await alias.focus();
  await m.locator('[data-testid="probe-info"]').waitFor();
  assert.equal(await m.locator('[data-testid="probe-info"]').textContent(), 'Valid JDK — Unknown ');
  await waitFor(() => called('get_suggested_alias').length === 1);
  assert.deepEqual(called('get_suggested_alias')[0].args, { path: 'C:\\jdk-unknown' });
  assert.equal(await alias.inputValue(), 'keep');

  // Clearing the alias and leaving the path again fills the suggestion.
  await alias.fill('');
  await path.focus();
  await alias.focus();
  await page.waitForFunction(() => document.querySelector('#jdk-alias').value === 'java');
  assert.equal(called('probe_jdk_metadata').length, 3, 'every loss of focus probes again');

  // A failed suggestion shows as a probe error.
  await close();
  const second = await openDialog({ get_suggested_alias: fail('suggestion failed') });
  await second.path.fill(JDK21);
  await second.alias.focus();
  await second.m.locator('[data-testid="probe-error"]').waitFor();
  assert.equal(await second.m.locator('[data-testid="probe-error"]').textContent(), 'suggestion failed');
  assert.equal(await second.m.locator('[data-testid="probe-info"]').count(), 0);
  assert.ok(await second.addButton.isDisabled());
  await second.close();
});

test('Browse: picked folder, cancel, failure; the last probe to finish wins', async () => {
  const picks = [JDK21, null, fail('dialog failed'), 'C:\\jdk-unknown'];
  const slow = later();
  const { page, m, path, alias, called, settled, toasts, toast, close } = await openDialog({
    'plugin:dialog|open': (_, n) => picks[n - 1],
    probe_jdk_metadata: (args, n) => (n === 2 ? slow : probeHandler(args)),
  });
  const browse = m.locator('button:has-text("Browse")');
  await browse.click();
  await m.locator('[data-testid="probe-info"]').waitFor();
  assert.deepEqual(called('plugin:dialog|open')[0].args, {
    options: { directory: true, title: 'Select JDK root folder' },
  });
  assert.equal(await path.inputValue(), JDK21);
  await page.waitForFunction(() => document.querySelector('#jdk-alias').value === 'java21');

  await browse.click(); // cancelled
  await settled('plugin:dialog|open', 2);
  assert.equal(await path.inputValue(), JDK21);
  assert.equal(await m.locator('[data-testid="probe-info"]').count(), 1);
  assert.equal(called('probe_jdk_metadata').length, 1, 'nothing probed');
  assert.deepEqual(await toasts(), []);

  await browse.click();
  await toast('dialog failed', 'error');
  assert.deepEqual(await toasts(), ['dialog failed']);

  // Overlapping probes: the slow one (leaving the field) ends after the
  // one started by Browse, so its result is what stays.
  await path.fill('C:\\slow');
  await alias.focus();
  await waitFor(() => called('probe_jdk_metadata').length === 2);
  await browse.click();
  await waitFor(() => called('probe_jdk_metadata').length === 3);
  await m.locator('text=Valid JDK — Unknown').waitFor();
  slow.resolve(['11.0.1', 'Azul']);
  await settled('probe_jdk_metadata', 2);
  assert.equal(await m.locator('[data-testid="probe-info"]').textContent(), 'Valid JDK — Azul 11.0.1');
  assert.equal(await path.inputValue(), 'C:\\jdk-unknown');
  assert.equal(await alias.inputValue(), 'java21', 'a second folder keeps the first alias');
  await close();
});

test('add failure keeps the dialog; Add is not blocked by a running probe; closing', async () => {
  const probe = later();
  const add = later();
  const { page, m, path, alias, addButton, called, settled, toasts, toast, toastCount, close } = await openDialog({
    probe_jdk_metadata: probe,
    add_jdk: (_, n) => (n === 1 ? fail("Alias 'java21' already exists") : add),
  });
  await path.fill(JDK21);
  await alias.fill('java21');
  await path.focus();
  await alias.focus();
  await m.locator('text=Probing JDK…').waitFor();
  assert.ok(!(await addButton.isDisabled()), 'not blocked while probing');
  await addButton.click();
  await toastCount(1, 'error');
  assert.deepEqual(await toasts(), ["Alias 'java21' already exists"]);
  assert.equal(await path.inputValue(), JDK21);
  assert.equal(await alias.inputValue(), 'java21');

  await addButton.click();
  await waitFor(() => called('add_jdk').length === 2);
  assert.ok(await addButton.isDisabled());
  assert.equal(await addButton.locator('[data-spinner]').count(), 1);
  // Closing while the add runs: it still completes and the list reloads.
  await page.mouse.click(1080, 20);
  await m.waitFor({ state: 'detached' });
  add.resolve(null);
  await toast('Added java21 successfully', 'success');
  await waitFor(() => called('list_versions').length === 2);
  // A probe that ends after closing has no effect: no suggestion is asked for.
  probe.resolve(['21', 'x']);
  await settled('probe_jdk_metadata');
  assert.equal(called('get_suggested_alias').length, 0);
  assert.equal(called('list_versions').length, 2);
  assert.equal((await toasts()).length, 2);

  // Cancel closes; reopening starts empty.
  await page.click('main button:has-text("Add JDK") >> nth=0');
  await m.waitFor();
  assert.equal(await m.locator('#jdk-path').inputValue(), '');
  await m.locator('button:has-text("Cancel")').click();
  await m.waitFor({ state: 'detached' });
  await close();
});

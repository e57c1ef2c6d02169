import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { suite, later, jdk } from './harness.js';

const { open } = suite({ before, after });

const LIST = [jdk('java17', { detected_version: '17.0.9' }), jdk('java21', { is_current: true })];

const VERIFIED = {
  alias: 'java17',
  java_version_output: 'openjdk 17',
  javac_version_output: 'javac 17',
  path_valid: true,
};

// What has keyboard focus, as a person reading the screen would name it.
const focused = (page) =>
  page.evaluate(() => {
    const el = document.activeElement;
    if (el.labels?.length) return `field ${el.labels[0].textContent.trim()}`;
    if (el.getAttribute('role') === 'dialog') return 'dialog';
    return el.getAttribute('aria-label') || el.textContent.trim() || el.tagName;
  });

const holdsFocus = (dialog) => dialog.evaluate((d) => d.contains(document.activeElement));

// Presses a key several times and gives what has focus after each press.
async function walk(page, key, times) {
  const seen = [];
  for (let i = 0; i < times; i++) {
    await page.keyboard.press(key);
    seen.push(await focused(page));
  }
  return seen;
}

test('icon-only buttons carry their names in aria-label', async () => {
  const { page, close } = await open({
    route: '/versions',
    handlers: { list_versions: LIST, get_config_path: 'C:\\c\\config.json', get_config_dir: 'C:\\c' },
  });
  const row = page.getByRole('group', { name: 'java17', exact: true });
  await row.waitFor();
  const named = [
    [page.locator('header'), 'Refresh status'],
    [page.locator('main'), 'Reload versions'],
    [row, 'Open folder'],
    [row, 'Verify JDK'],
    [row, 'Remove'],
  ];
  for (const [scope, name] of named) {
    const button = scope.getByRole('button', { name, exact: true });
    assert.equal(await button.count(), 1, name);
    assert.equal(await button.getAttribute('aria-label'), name, `${name}: a name of its own, not the tooltip's`);
  }
  // Each row's buttons are told apart by the row's name.
  assert.equal(await page.getByRole('group', { name: 'java21', exact: true }).getByRole('button').count(), 3);

  await page.getByRole('link', { name: 'Settings' }).click();
  const folder = page.getByRole('button', { name: 'Open config folder', exact: true });
  await folder.waitFor();
  assert.equal(await folder.getAttribute('aria-label'), 'Open config folder');
  await close();
});

test('the three dialogs are modal, named by their heading, and keep keyboard focus inside', async () => {
  const { page, close } = await open({
    route: '/versions',
    handlers: { list_versions: LIST, verify_jdk: VERIFIED },
  });
  const row = page.getByRole('group', { name: 'java17', exact: true });
  await row.waitFor();

  // Each dialog is opened from the keyboard, walked with Tab and Shift+Tab,
  // and closed from the keyboard; focus then returns to the button that opened it.
  const dialogs = [
    {
      opener: page.locator('main').getByRole('button', { name: 'Add JDK' }).first(),
      name: 'Add JDK',
      // "Add JDK" in the dialog is disabled while the fields are empty.
      forward: ['field JDK Path', 'Browse', 'field Alias', 'Cancel', 'field JDK Path', 'Browse'],
      backFrom: (d) => d.getByLabel('JDK Path'),
      backward: ['Cancel', 'field Alias', 'Browse', 'field JDK Path', 'Cancel'],
      closeWith: 'Cancel',
    },
    {
      opener: row.getByRole('button', { name: 'Verify JDK' }),
      name: 'Verify: java17',
      forward: ['Close', 'Close'],
      backFrom: (d) => d.getByRole('button', { name: 'Close' }),
      backward: ['Close', 'Close'],
      closeWith: 'Close',
    },
    {
      opener: row.getByRole('button', { name: 'Remove' }),
      name: 'Remove java17?',
      forward: ['Cancel', 'Remove', 'Cancel', 'Remove'],
      backFrom: (d) => d.getByRole('button', { name: 'Cancel' }),
      backward: ['Remove', 'Cancel', 'Remove'],
      closeWith: 'Cancel',
    },
  ];
  for (const d of dialogs) {
    await d.opener.focus();
    await page.keyboard.press('Enter');
    const dialog = page.getByRole('dialog', { name: d.name, exact: true });
    await dialog.waitFor();
    assert.equal(await dialog.getAttribute('aria-modal'), 'true', d.name);
    assert.equal(await page.getByRole('dialog').count(), 1, d.name);
    assert.equal(await focused(page), 'dialog', `${d.name}: the dialog takes focus when it opens`);

    assert.deepEqual(await walk(page, 'Tab', d.forward.length), d.forward, d.name);
    assert.ok(await holdsFocus(dialog), d.name);
    await d.backFrom(dialog).focus();
    assert.deepEqual(await walk(page, 'Shift+Tab', d.backward.length), d.backward, d.name);
    assert.ok(await holdsFocus(dialog), d.name);

    await dialog.getByRole('button', { name: d.closeWith, exact: true }).focus();
    await page.keyboard.press('Enter');
    await dialog.waitFor({ state: 'detached' });
    assert.ok(await d.opener.evaluate((el) => el === document.activeElement), `${d.name}: focus returns`);
  }
  await close();
});

test('focus stays in the dialog on top when another opens beneath it', async () => {
  const verified = later();
  const { page, close } = await open({
    route: '/versions',
    handlers: { list_versions: LIST, verify_jdk: verified },
  });
  const row = page.getByRole('group', { name: 'java17', exact: true });
  await row.getByRole('button', { name: 'Verify JDK' }).click();
  await row.getByRole('button', { name: 'Remove' }).click();
  const confirm = page.getByRole('dialog', { name: 'Remove java17?' });
  await confirm.waitFor();
  // The verify result arrives while the confirmation is open: its dialog is
  // drawn beneath the confirmation and must not take focus from it.
  verified.resolve(VERIFIED);
  const result = page.getByRole('dialog', { name: 'Verify: java17' });
  await result.waitFor();
  assert.ok(await holdsFocus(confirm));
  assert.deepEqual(await walk(page, 'Tab', 3), ['Cancel', 'Remove', 'Cancel']);

  // Once the confirmation is gone, the dialog left takes focus.
  await page.keyboard.press('Enter');
  await confirm.waitFor({ state: 'detached' });
  assert.equal(await focused(page), 'dialog');
  assert.ok(await holdsFocus(result));
  assert.deepEqual(await walk(page, 'Tab', 2), ['Close', 'Close']);
  await close();
});

test('a diagnostics row with a suggestion is a button that opens and closes by keyboard', async () => {
  const report = {
    checks: [
      { name: 'JAVA_HOME', status: 'Ok', message: 'JAVA_HOME is set', suggestion: null },
      { name: 'javac', status: 'Warning', message: 'javac not found', suggestion: 'Install a full JDK' },
    ],
  };
  const { page, close } = await open({ route: '/doctor', handlers: { run_diagnostics: report } });
  await page.getByRole('button', { name: 'Run Diagnostics' }).first().click();
  await page.getByRole('button', { name: 'Re-run' }).waitFor();

  const row = page.getByRole('button', { name: /^javac/ });
  assert.equal(await row.count(), 1);
  assert.equal(await row.getAttribute('aria-expanded'), 'false');
  assert.equal(await page.getByRole('button', { name: /^JAVA_HOME/ }).count(), 0, 'nothing to open: no button');
  assert.equal(await page.getByText('Install a full JDK').count(), 0);

  // Reached with Tab from the Re-run button, opened with Enter, closed with Space.
  await page.getByRole('button', { name: 'Re-run' }).focus();
  await page.keyboard.press('Tab');
  assert.ok(await row.evaluate((el) => el === document.activeElement));
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: /^javac/, expanded: true }).waitFor();
  assert.ok(await page.getByText('Install a full JDK').isVisible());
  await page.keyboard.press(' ');
  await page.getByRole('button', { name: /^javac/, expanded: false }).waitFor();
  assert.equal(await page.getByText('Install a full JDK').count(), 0);
  await close();
});

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { suite, fail, later, styleOf, waitFor } from './harness.js';

const { open } = suite({ before, after });

const REPORT = {
  checks: [
    { name: 'Config file', status: 'Ok', message: 'Config loaded', suggestion: null },
    { name: 'JAVA_HOME', status: 'Warning', message: 'JAVA_HOME not set', suggestion: 'Run tarnix use <alias>' },
    { name: 'java in PATH', status: 'Error', message: 'java not found', suggestion: 'Open a new terminal' },
    { name: 'Current alias', status: 'Ok', message: 'java21', suggestion: null },
  ],
};

const summary = (page) =>
  page.locator('[data-summary]').evaluateAll((els) => els.map((e) => e.innerText.replace(/\s+/g, ' ').trim()));

test('first run, counts, rows and expanding', async () => {
  const first = later();
  const { page, called, shot, close } = await open({
    route: '/doctor',
    handlers: {
      run_diagnostics: (_, n) => (n === 1 ? first : { checks: REPORT.checks.filter((c) => c.status === 'Ok') }),
    },
  });
  await page.waitForSelector('[data-testid="doctor-ready"]');
  assert.match(
    await page.locator('[data-testid="doctor-ready"]').innerText(),
    /Ready to diagnose\s+Click "Run Diagnostics" to check your Java environment health\./,
  );
  assert.equal(called('run_diagnostics').length, 0);
  await page.locator('[data-testid="doctor-ready"] button').click();
  await page.waitForSelector('[data-testid="checks-loading"]');
  assert.equal(await page.locator('[data-testid="checks-loading"] > *').count(), 5);
  assert.equal(await page.locator('[data-testid="doctor-ready"]').count(), 0);
  const title = page.locator('main button:has-text("Run Diagnostics")').first();
  assert.ok(await title.isDisabled());
  assert.equal(await title.locator('[data-spinner]').count(), 1);
  first.resolve(REPORT);
  await page.waitForSelector('[data-check]');
  assert.deepEqual(await summary(page), ['2 Passed', '1 Warnings', '1 Errors']);
  const ok = await styleOf(page.locator('[data-summary="ok"]'), ['background-color', 'border-top-color', 'color']);
  assert.deepEqual(ok, {
    'background-color': 'rgb(236, 253, 245)',
    'border-top-color': 'rgb(167, 243, 208)',
    color: 'rgb(4, 120, 87)',
  });
  assert.equal(await page.locator('main button:has-text("Re-run")').count(), 1);
  assert.deepEqual(
    await page.locator('[data-check]').evaluateAll((els) => els.map((e) => e.dataset.check)),
    REPORT.checks.map((c) => c.name),
  );
  const edge = await styleOf(page.locator('[data-check="java in PATH"]'), [
    'border-left-width',
    'border-left-color',
    'cursor',
  ]);
  assert.deepEqual(edge, { 'border-left-width': '4px', 'border-left-color': 'rgb(239, 68, 68)', cursor: 'pointer' });

  // Rows with a suggestion expand and collapse, two at a time; others do nothing.
  const warn = page.locator('[data-check="JAVA_HOME"]');
  const err = page.locator('[data-check="java in PATH"]');
  const plain = page.locator('[data-check="Config file"]');
  assert.equal(await plain.locator('[data-chevron]').count(), 0);
  await plain.click();
  assert.equal(await plain.locator('[data-suggestion]').count(), 0);
  await warn.click();
  await err.click();
  assert.equal(await warn.locator('[data-suggestion]').innerText(), 'Run tarnix use <alias>');
  assert.equal(await err.locator('[data-suggestion]').count(), 1);
  assert.match(await warn.locator('[data-chevron]').getAttribute('class'), /rotate-90/);
  await shot('diagnostics');
  await warn.click();
  assert.equal(await warn.locator('[data-suggestion]').count(), 0);

  // A re-run starts every row collapsed.
  await page.click('main button:has-text("Re-run")');
  await page.waitForFunction(() => document.querySelectorAll('[data-check]').length === 2);
  assert.deepEqual(await summary(page), ['2 Passed', '0 Warnings', '0 Errors']);
  await close();
});

test('a failed run keeps the earlier report; without one it returns to ready; revisit', async () => {
  const second = later();
  const { page, toasts, toast, close } = await open({
    route: '/doctor',
    handlers: { run_diagnostics: (_, n) => [fail('where failed'), REPORT, second][n - 1] },
  });
  await page.click('main button:has-text("Run Diagnostics") >> nth=0');
  await toast('where failed', 'error');
  await page.waitForSelector('[data-testid="doctor-ready"]');
  await page.click('main button:has-text("Run Diagnostics") >> nth=0');
  await page.waitForSelector('[data-check]');
  await page.click('main button:has-text("Re-run")');
  await page.waitForSelector('[data-testid="checks-loading"]');
  // During the run the earlier counts stay, the rows give way to placeholders.
  assert.deepEqual(await summary(page), ['2 Passed', '1 Warnings', '1 Errors']);
  assert.equal(await page.locator('[data-check]').count(), 0);
  second.resolve(fail('diagnostics failed'));
  await toast('diagnostics failed', 'error');
  await page.waitForSelector('[data-check]');
  assert.equal(await page.locator('[data-check]').count(), 4);
  assert.deepEqual(await toasts(), ['where failed', 'diagnostics failed']);

  await page.click('nav >> text=Settings');
  await page.click('nav >> text=Diagnostics');
  await page.waitForSelector('[data-testid="doctor-ready"]');
  await close();
});

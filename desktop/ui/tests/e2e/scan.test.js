import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { suite, fail, later, styleOf, waitFor } from './harness.js';

const { open } = suite({ before, after });

const rec = (path, extra = {}) => ({
  path,
  detected_version: '21.0.2',
  vendor: 'Eclipse Adoptium',
  suggested_alias: 'java21',
  already_configured: false,
  ...extra,
});
const FOUND = [
  rec('C:\\jdk-21'),
  rec('C:\\jdk-17', { detected_version: '17.0.9', suggested_alias: 'java17' }),
  rec('C:\\jdk-bare', { detected_version: null, vendor: null, suggested_alias: 'java' }),
  rec('C:\\jdk-11', { already_configured: true, suggested_alias: 'java11' }),
];

const row = (page, path) => page.locator(`[data-found="${path.replace(/\\/g, '\\\\')}"]`);
const line = (page) => page.locator('[data-testid="found-line"]').innerText();

test('scan: ready, scanning, result rows; single add and add all new', async () => {
  const scan = later();
  const { page, called, idle, toasts, toast, shot, close } = await open({
    route: '/scan',
    handlers: {
      scan_jdks: scan,
      add_discovered_jdk: (args) => `${args.suggestedAlias}-2`,
      add_all_discovered: ['java17'],
    },
  });
  await page.waitForSelector('[data-testid="scan-ready"]');
  assert.match(
    await page.locator('[data-testid="scan-ready"]').innerText(),
    /Ready to scan\s+Click "Scan Now" to find all JDKs installed on this machine\./,
  );
  assert.equal(called('scan_jdks').length, 0, 'nothing is scanned at open');
  await page.click('button:has-text("Scan Now")');
  await page.waitForSelector('button:has-text("Scanning…")');
  assert.ok(await page.locator('button:has-text("Scanning…")').isDisabled());
  // A second press while the scan runs, as the pointer gives it, starts nothing.
  await page.click('button:has-text("Scanning…")', { force: true });
  await idle();
  assert.equal(called('scan_jdks').length, 1, 'a second scan started while one ran');
  assert.equal(await page.locator('[data-testid="scan-ready"]').count(), 0);
  scan.resolve({ found: FOUND });
  await page.waitForSelector('[data-testid="scan-result"]');
  assert.equal(await line(page), 'Found 4 JDKs (3 new)');
  assert.deepEqual(
    await page.locator('[data-found]').evaluateAll((els) => els.map((e) => e.dataset.found)),
    FOUND.map((f) => f.path),
  );
  assert.match(
    await row(page, 'C:\\jdk-21').innerText(),
    /C:\\jdk-21\s+Suggested alias: java21\s+Eclipse Adoptium 21\.0\.2/,
  );
  assert.equal((await row(page, 'C:\\jdk-bare').innerText()).includes('Adoptium'), false);
  const done = row(page, 'C:\\jdk-11');
  assert.match(await done.innerText(), /Already configured/);
  assert.equal(await done.locator('button').count(), 0);
  assert.equal((await styleOf(done, ['opacity'])).opacity, '0.7');
  await shot('scan-result');

  await row(page, 'C:\\jdk-21').locator('button:has-text("Add")').click();
  await page.waitForSelector('text=Just added');
  assert.deepEqual(called('add_discovered_jdk')[0].args, { path: 'C:\\jdk-21', suggestedAlias: 'java21' });
  assert.deepEqual(await toasts(), ["Added as 'java21-2'"]);
  assert.equal(await line(page), 'Found 4 JDKs (2 new)');
  assert.equal(await page.locator('button:has-text("Add All New (2)")').count(), 1);

  await page.click('button:has-text("Add All New (2)")');
  await toast('Added 1 JDK(s): java17', 'success');
  assert.deepEqual(called('add_all_discovered')[0].args, { jdks: [FOUND[1], FOUND[2]] }, 'records sent whole');
  assert.equal(await page.locator('text=Just added').count(), 3, 'every sent row is done, whatever the reply');
  assert.equal(await line(page), 'Found 4 JDKs (0 new)');
  assert.equal(await page.locator('button:has-text("Add All New")').count(), 0);
  await close();
});

test('scan finds nothing, all configured, failures, rescans and revisits', async () => {
  const replies = [
    { found: [] },
    { found: [rec('C:\\a', { already_configured: true })] },
    { found: [rec('C:\\a'), rec('C:\\b')] },
    { found: [rec('C:\\a', { already_configured: true }), rec('C:\\b')] },
    fail('Failed to enumerate registry'),
  ];
  const adds = [fail("Alias 'java21' already exists"), 'java21'];
  const { page, called, toasts, toast, close } = await open({
    route: '/scan',
    handlers: {
      scan_jdks: (_, n) => replies[n - 1],
      add_discovered_jdk: (_, n) => adds[n - 1],
      add_all_discovered: fail('invalid args'),
    },
  });
  const scanNow = () => page.click('button:has-text("Scan Now")');
  await scanNow();
  await toast('No JDKs found in common install locations.', 'info');
  await page.waitForSelector('[data-testid="found-line"]');
  assert.equal(await line(page), 'Found 0 JDKs');
  assert.match(
    await page.locator('[data-testid="scan-result"]').innerText(),
    /No JDKs found\s+Try adding a JDK manually using the Versions page\./,
  );
  assert.equal(await page.locator('button:has-text("Add All New")').count(), 0);

  await scanNow();
  await page.waitForSelector('text=Already configured');
  assert.equal(await line(page), 'Found 1 JDK (0 new)');

  await scanNow();
  await page.waitForSelector('text=Found 2 JDKs (2 new)');
  await row(page, 'C:\\a').locator('button:has-text("Add")').click();
  await toast("Alias 'java21' already exists", 'error');
  assert.equal(await line(page), 'Found 2 JDKs (2 new)');
  await page.click('button:has-text("Add All New (2)")');
  await toast('invalid args', 'error');
  assert.equal(await line(page), 'Found 2 JDKs (2 new)');
  await row(page, 'C:\\a').locator('button:has-text("Add")').click();
  await page.waitForSelector('text=Just added');

  await scanNow();
  await page.waitForSelector('text=Found 2 JDKs (1 new)');
  assert.equal(await page.locator('text=Just added').count(), 0, 'a new scan clears the marks');
  assert.match(await row(page, 'C:\\a').innerText(), /Already configured/);

  await scanNow();
  await toast('Failed to enumerate registry', 'error');
  await page.waitForSelector('[data-testid="scan-ready"]');
  assert.equal(await page.locator('[data-testid="scan-result"]').count(), 0);

  await page.click('nav >> text=Diagnostics');
  await page.click('nav >> text=Scan');
  await page.waitForSelector('[data-testid="scan-ready"]');
  assert.equal(called('scan_jdks').length, 5);
  assert.deepEqual(await toasts(), [
    'No JDKs found in common install locations.',
    "Alias 'java21' already exists",
    'invalid args',
    "Added as 'java21'",
    'Failed to enumerate registry',
  ]);
  await close();
});

test('busy row: only its button spins, others stay enabled', async () => {
  const first = later();
  const { page, called, toast, close } = await open({
    route: '/scan',
    handlers: { scan_jdks: { found: FOUND }, add_discovered_jdk: (_, n) => (n === 1 ? first : 'java17') },
  });
  await page.click('button:has-text("Scan Now")');
  await page.waitForSelector('[data-testid="scan-result"]');
  await row(page, 'C:\\jdk-21').locator('button:has-text("Add")').click();
  await waitFor(() => called('add_discovered_jdk').length === 1);
  assert.ok(await row(page, 'C:\\jdk-21').locator('button').isDisabled());
  assert.ok(!(await row(page, 'C:\\jdk-17').locator('button').isDisabled()));
  await row(page, 'C:\\jdk-17').locator('button:has-text("Add")').click();
  await toast("Added as 'java17'");
  // The second add finished first and cleared the one busy mark.
  assert.ok(!(await row(page, 'C:\\jdk-21').locator('button').isDisabled()));
  first.resolve('java21');
  await toast("Added as 'java21'");
  await page.waitForSelector('text=Found 4 JDKs (1 new)');
  await close();
});

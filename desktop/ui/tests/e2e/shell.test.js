import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { suite, fail, later, styleOf, animationsDone, STATUS_OK, STATUS_NONE } from './harness.js';

const { open, state } = suite({ before, after });

test('document, mount and fallback fonts', async () => {
  // Drawn although the font service cannot be reached.
  const { page, blocked, shot, close } = await open({ route: '/' });
  assert.ok(
    blocked.some((url) => url.startsWith('https://fonts.googleapis.com/')),
    blocked.join(' '),
  );
  assert.equal(await page.title(), 'Tarnix Desk');
  assert.equal(await page.getAttribute('html', 'lang'), 'en');
  const doc = await (await fetch(`${state.origin}/index.html`)).text();
  assert.match(doc, /<script type="module" crossorigin src="\.\/assets\/index-[\w-]{8}\.js"><\/script>/);
  assert.match(doc, /<link rel="stylesheet" crossorigin href="\.\/assets\/index-[\w-]{8}\.css">/);
  assert.match(doc, /<meta name="viewport" content="width=device-width, initial-scale=1.0"/);
  assert.match(doc, /<body>\s*<div id="root"><\/div>\s*<\/body>/);
  assert.match(doc, /fonts\.googleapis\.com\/css2\?family=JetBrains\+Mono:wght@400;500&display=swap/);
  const fonts = await page.evaluate(() => ({
    body: getComputedStyle(document.body).fontFamily,
    mono: getComputedStyle(document.querySelector('.font-mono')).fontFamily,
    select: getComputedStyle(document.body).userSelect,
    overflow: getComputedStyle(document.body).overflow,
  }));
  assert.equal(fonts.body, '"Space Grotesk", Aptos, "Segoe UI", sans-serif');
  assert.equal(fonts.mono, '"IBM Plex Mono", "JetBrains Mono", "Cascadia Code", monospace');
  assert.equal(fonts.select, 'none');
  assert.equal(fonts.overflow, 'hidden');
  // The logo is a 512 x 512 image.
  const logo = page.locator('aside img[alt="Tarnix Desk"]');
  await logo.evaluate((img) => img.decode());
  assert.deepEqual(await logo.evaluate((img) => [img.naturalWidth, img.naturalHeight]), [512, 512]);
  await shot('shell-dashboard');
  await close();
});

test('status header: health rule, alias line and java_home breakpoint', async () => {
  const cases = [
    [null, 'Inactive', 'No version selected'],
    [{ ...STATUS_OK, java_in_path: null }, 'Warning', 'Active: java21'],
    [STATUS_OK, 'Healthy', 'Active: java21'],
    [{ ...STATUS_OK, java_home_valid: false }, 'Error', 'Active: java21'],
    [{ ...STATUS_OK, java_home: '' }, 'Error', 'Active: java21'],
    [{ ...STATUS_NONE, java_in_path: 'C:\\java.exe' }, 'Error', 'No version selected'],
  ];
  for (const [status, badge, line] of cases) {
    const { page, settled, close } = await open({
      route: '/nowhere',
      handlers: { get_env_status: status ?? fail('boom') },
    });
    const header = page.locator('[data-testid="header"]');
    await settled('get_env_status');
    assert.equal(await page.locator('header button').isDisabled(), false);
    assert.equal(await header.locator('[data-badge]').textContent(), badge, JSON.stringify(status));
    assert.equal(await header.locator('[data-testid="header-alias"]').textContent(), line);
    const home = header.locator('[data-testid="header-java-home"]');
    if (status?.java_home) {
      assert.ok(await home.isVisible());
      assert.equal(await home.textContent(), status.java_home);
    } else {
      assert.equal(await home.count(), 0);
    }
    await close();
  }
  const { page, close } = await open({ viewport: { width: 1000, height: 700 }, route: '/nowhere' });
  await page.waitForSelector('text=Active: java21');
  assert.equal(await page.locator('[data-testid="header-java-home"]').isVisible(), false);
  await close();
});

test('polling: at open, every 15 s and on refresh; late and failed replies', async () => {
  const replies = [];
  const { page, called, settled, idle, clockTo, toasts, close } = await open({
    clock: true,
    route: '/nowhere',
    handlers: { get_env_status: (_, n) => replies[n - 1] ?? STATUS_OK },
  });
  await page.waitForSelector('text=Active: java21');
  assert.equal(called('get_env_status').length, 1);
  const [first] = called('get_env_status');
  assert.deepEqual(first.args, {});
  const at = (n) => first.at + n * 15000;

  // A timed refresh that fails keeps what the header shows.
  replies[1] = fail('status unavailable');
  await clockTo(at(1) - 1);
  assert.equal(called('get_env_status').length, 1, 'not before 15 s');
  await clockTo(at(1));
  assert.deepEqual(
    called('get_env_status').map((c) => c.at),
    [at(0), at(1)],
  );
  await settled('get_env_status', 2);
  assert.equal(await page.locator('header button').isDisabled(), false);
  assert.equal(await page.locator('header [data-badge]').textContent(), 'Healthy');
  assert.deepEqual(await toasts(), [], 'a failed refresh is silent');

  // The refresh button: disabled and spinning while its reply is pending.
  const pending = later();
  replies[2] = pending;
  await page.click('button[title="Refresh status"]');
  await page.waitForSelector('button[title="Refresh status"][disabled]');
  assert.equal(called('get_env_status').length, 3);
  assert.match(await page.locator('button[title="Refresh status"] svg').getAttribute('class'), /animate-spin/);
  const opacity = await styleOf(page.locator('button[title="Refresh status"]'), ['opacity']);
  assert.equal(opacity.opacity, '0.4');

  // No timed refresh is sent while one is in flight; the timer goes on from
  // the mount, and the next tick after the reply asks again.
  await clockTo(at(2) - 1);
  assert.equal(called('get_env_status').length, 3, 'a press does not move the timer');
  await clockTo(at(2));
  await idle();
  assert.equal(called('get_env_status').length, 3, 'a poll was sent while the last was in flight');
  pending.resolve({ ...STATUS_OK, current_alias: 'java17' });
  await page.waitForSelector('text=Active: java17');
  replies[3] = { ...STATUS_NONE };
  await clockTo(at(3));
  assert.equal(called('get_env_status')[3].at, at(3));
  await page.waitForSelector('text=No version selected');
  assert.equal(await page.locator('header [data-badge]').textContent(), 'Error');
  await idle();
  assert.equal(called('get_env_status').length, 4);
  await close();
});

test('routes: matching, current item and history', async () => {
  const cases = [
    ['', 'Dashboard', 'Dashboard'],
    ['/', 'Dashboard', 'Dashboard'],
    ['/versions/', 'Versions', 'Versions'],
    ['/VERSIONS', 'Versions', 'Versions'],
    ['/scan', 'Scan', 'Scan'],
    ['/doctor', 'Diagnostics', 'Diagnostics'],
    ['/settings', 'Settings', 'Settings'],
    ['/versions/extra', null, 'Versions'],
    ['/nowhere', null, null],
  ];
  const { page, close } = await open({
    route: '/nowhere',
    handlers: { list_versions: [], get_config_path: 'C:\\c.json', get_config_dir: 'C:\\c' },
  });
  for (const [route, title, item] of cases) {
    // Barrier: the hash change has been handled and its screen drawn.
    await page.evaluate(async (r) => {
      await new Promise((done) => {
        window.addEventListener('hashchange', done, { once: true });
        window.location.hash = r;
      });
      await window.__harness.idle();
    }, route);
    if (title) await page.waitForSelector(`main h1:text-is("${title}")`);
    const h1 = await page.locator('main h1').allTextContents();
    assert.deepEqual(h1, title ? [title] : [], route);
    if (!title) assert.equal(await page.locator('main').evaluate((m) => m.children.length), 0);
    const current = await page.locator('nav a[aria-current="page"]').allTextContents();
    assert.deepEqual(current, item ? [item] : [], route);
  }

  await page.click('nav >> text=Versions');
  await page.waitForSelector('main h1:text("Versions")');
  assert.ok(page.url().endsWith('#/versions'));
  await page.click('nav >> text=Scan');
  await page.waitForSelector('main h1:text("Scan")');
  await page.goBack();
  await page.waitForSelector('main h1:text("Versions")');
  const navText = await page.locator('nav a').allTextContents();
  assert.deepEqual(navText, ['Dashboard', 'Versions', 'Scan', 'Diagnostics', 'Settings']);
  await close();
});

test('fixed sizes and colours of the shell', async () => {
  const { page, close } = await open({ route: '/' });
  await page.waitForSelector('[data-testid="status-card"]');
  const sidebar = await page.locator('[data-testid="sidebar"]').boundingBox();
  assert.equal(sidebar.width, 240);
  assert.equal(sidebar.height, 700);
  const header = await page.locator('[data-testid="header"]').boundingBox();
  assert.equal(header.height, 56);
  assert.equal(header.x, 240);
  const current = await styleOf(page.locator('nav a[aria-current="page"]'), [
    'color',
    'background-color',
    'box-shadow',
  ]);
  assert.equal(current.color, 'rgb(255, 255, 255)');
  assert.equal(current['background-color'], 'rgba(255, 255, 255, 0.12)');
  assert.match(current['box-shadow'], /rgba\(255, 255, 255, 0\.08\) 0px 1px 0px 0px inset/);
  const other = await styleOf(page.locator('nav a:not([aria-current])'), ['color']);
  assert.equal(other.color, 'rgba(255, 255, 255, 0.56)');
  const sb = await styleOf(page.locator('[data-testid="sidebar"]'), ['background-image']);
  assert.equal(sb['background-image'], 'linear-gradient(rgb(15, 23, 42) 0%, rgb(19, 32, 51) 100%)');
  const badge = await styleOf(page.locator('header [data-badge="ok"]'), [
    'color',
    'background-color',
    'border-color',
    'border-top-width',
  ]);
  assert.deepEqual(badge, {
    color: 'rgb(6, 95, 70)',
    'background-color': 'rgba(236, 253, 245, 0.9)',
    'border-color': 'rgba(167, 243, 208, 0.7)',
    'border-top-width': '1px',
  });
  const card = await styleOf(page.locator('[data-testid="path-card"]'), [
    'background-color',
    'border-top-color',
    'border-radius',
    'padding-top',
  ]);
  assert.deepEqual(card, {
    'background-color': 'rgba(248, 245, 239, 0.88)',
    'border-top-color': 'rgba(22, 32, 43, 0.08)',
    'border-radius': '16px',
    'padding-top': '20px',
  });
  await close();
});

test('toasts stack newest last and leave after 4 s or at once when closed', async () => {
  // Every reply arrives while the clock stands still, the first one too.
  const firstLoad = later();
  const { page, tick, clockTo, now, toast, toastLog, close } = await open({
    clock: true,
    route: '/versions',
    handlers: {
      list_versions: (_, n) => (n === 1 ? firstLoad : fail(`load failed ${n}`)),
    },
  });
  const onScreen = () => page.locator('[data-toast]').allTextContents();
  firstLoad.reject('load failed 1');
  await toast('load failed 1');
  await tick(300);
  await page.click('[data-testid="reload"]');
  await toast('load failed 2');
  await tick(300);
  await page.click('[data-testid="reload"]');
  await toast('load failed 3');
  assert.deepEqual(await onScreen(), ['load failed 1', 'load failed 2', 'load failed 3']);
  await animationsDone(page.locator('[data-toast]'));
  const boxes = await page
    .locator('[data-toast]')
    .evaluateAll((els) => els.map((e) => e.getBoundingClientRect().bottom));
  assert.ok(boxes[0] < boxes[1] && boxes[1] < boxes[2]);
  const last = await page.locator('[data-toast]').last().boundingBox();
  assert.equal(Math.round(1100 - (last.x + last.width)), 16);
  assert.equal(Math.round(700 - (last.y + last.height)), 16);
  assert.equal(last.width, 320);
  const edge = await styleOf(page.locator('[data-toast]'), [
    'border-left-width',
    'border-left-color',
    'animation-duration',
  ]);
  assert.deepEqual(edge, {
    'border-left-width': '4px',
    'border-left-color': 'rgb(239, 68, 68)',
    'animation-duration': '0.2s',
  });

  // Closed early: gone at once.
  const closedAt = await now();
  await page.locator('[data-toast]').nth(1).locator('button').click();
  assert.deepEqual(await onScreen(), ['load failed 1', 'load failed 3']);
  const [one, two, three] = await toastLog();
  assert.deepEqual([two.shownAt - one.shownAt, three.shownAt - two.shownAt], [300, 300]);
  assert.equal(two.leftAt, closedAt);

  // The others leave 4 s after each was shown, not a moment before.
  await clockTo(one.shownAt + 3999);
  assert.deepEqual(await onScreen(), ['load failed 1', 'load failed 3']);
  await clockTo(one.shownAt + 4000);
  assert.deepEqual(await onScreen(), ['load failed 3']);
  await clockTo(three.shownAt + 3999);
  assert.deepEqual(await onScreen(), ['load failed 3']);
  await clockTo(three.shownAt + 4000);
  assert.deepEqual(await onScreen(), []);
  const log = await toastLog();
  assert.deepEqual(
    log.map((t) => t.leftAt - t.shownAt),
    [4000, closedAt - two.shownAt, 4000],
  );
  await close();
});

// Shared set-up of the browser tests: a static server for the built page,
// headless Chromium, and a scripted bridge that records every call.
import { createServer } from 'node:http';
import { readFile, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join, extname, normalize, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const UI_DIR = join(here, '..', '..');
const DIST = join(UI_DIR, 'dist');
export const SHOT_DIR = process.env.TARNIX_SCREENSHOT_DIR || join(UI_DIR, 'test-output');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };

function startServer() {
  if (!existsSync(join(DIST, 'index.html'))) {
    throw new Error('dist/index.html is missing: run "npm run build" first');
  }
  const server = createServer(async (req, res) => {
    let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path === '/' || path === '') path = '/index.html';
    const file = normalize(join(DIST, path));
    if (!file.startsWith(DIST)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.TARNIX_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// A reply that fails with the given text.
export function fail(text) {
  return { __fail: text };
}

// A reply that arrives only when the test settles it.
export function later() {
  let resolve, reject;
  const promise = new Promise((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { __later: promise, resolve, reject: (text) => resolve(fail(text)) };
}

async function answer(handler, args, n) {
  let value = typeof handler === 'function' ? await handler(args, n) : handler;
  if (value && value.__later) value = await value.__later;
  if (value && typeof value === 'object' && '__fail' in value) return { err: value.__fail };
  return { ok: value === undefined ? null : value };
}

const BRIDGE_SCRIPT = () => {
  window.__TARNIX__ = {
    invoke(cmd, args) {
      return window.__tarnixHost(cmd, JSON.parse(JSON.stringify(args ?? {}))).then((r) =>
        'err' in r ? Promise.reject(r.err) : r.ok,
      );
    },
  };
};

export const STATUS_OK = {
  java_home: 'C:\\Program Files\\Java\\jdk-21',
  java_home_valid: true,
  current_alias: 'java21',
  java_in_path: 'C:\\Program Files\\Java\\jdk-21\\bin\\java.exe',
  java_version_output: 'openjdk version "21.0.2" 2024-01-16\nOpenJDK Runtime Environment (build 21.0.2+13-58)',
  is_elevated: true,
};

export const STATUS_NONE = {
  java_home: null,
  java_home_valid: false,
  current_alias: null,
  java_in_path: null,
  java_version_output: null,
  is_elevated: false,
};

// Sets up one suite: server and browser shared, a fresh context per page.
export function suite({ before, after }) {
  const state = {};
  before(async () => {
    state.server = await startServer();
    state.origin = `http://127.0.0.1:${state.server.address().port}`;
    state.browser = await launchBrowser();
    await mkdir(SHOT_DIR, { recursive: true });
  });
  after(async () => {
    await state.browser?.close();
    state.server?.close();
  });

  // Opens the page at a route. handlers maps a command name to a reply, a
  // function (args, n) giving one, fail(text) or later(). Unknown commands fail.
  async function open({ route = '/', handlers = {}, viewport = { width: 1100, height: 700 }, clock = false } = {}) {
    const context = await state.browser.newContext({ viewport });
    context.setDefaultTimeout(5000);
    await context.route('**/*', (r) =>
      r.request().url().startsWith(state.origin) ? r.continue() : r.abort('internetdisconnected'),
    );
    const page = await context.newPage();
    const calls = [];
    const counts = {};
    const h = { get_env_status: STATUS_OK, ...handlers };
    await page.exposeFunction('__tarnixHost', async (cmd, args) => {
      calls.push({ cmd, args });
      counts[cmd] = (counts[cmd] || 0) + 1;
      if (!(cmd in h)) return { err: `command ${cmd} not found` };
      return answer(h[cmd], args, counts[cmd]);
    });
    await page.addInitScript(BRIDGE_SCRIPT);
    if (clock) await page.clock.install({ time: new Date('2025-01-01T10:00:00Z') });
    await page.goto(`${state.origin}/index.html#${route}`);
    await page.waitForSelector('[data-testid="sidebar"]');
    if (clock) {
      // From here on page time moves only when a test moves it. The pause
      // must lie ahead of the page's clock, which keeps running until then;
      // on a slow machine the time read can already be past, so try again.
      for (let attempt = 1; ; attempt++) {
        const now = await page.evaluate(() => Date.now());
        try {
          await page.clock.pauseAt(now + 100);
          break;
        } catch (e) {
          if (attempt >= 5) throw e;
        }
      }
    }
    const called = (cmd) => calls.filter((c) => c.cmd === cmd);
    const toasts = () => page.locator('[data-toast]').allTextContents();
    const shot = (name) => page.screenshot({ path: join(SHOT_DIR, `${name}.png`) });
    const close = () => context.close();
    return { page, calls, called, handlers: h, toasts, shot, close };
  }

  return { open, state };
}

// Reads computed style properties of the first element matching a locator.
export function styleOf(locator, props) {
  return locator.first().evaluate((el, props) => {
    const cs = getComputedStyle(el);
    return Object.fromEntries(props.map((p) => [p, cs.getPropertyValue(p)]));
  }, props);
}

// Waits until a condition on the recorded calls holds.
export async function waitFor(fn, timeout = 3000) {
  const start = Date.now();
  while (!fn()) {
    if (Date.now() - start > timeout) throw new Error('condition not met in time');
    await new Promise((r) => setTimeout(r, 10));
  }
}

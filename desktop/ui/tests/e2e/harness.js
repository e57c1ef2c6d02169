// Shared set-up of the browser tests: a static server for the built page,
// headless Chromium, and a scripted bridge that records every call.
import { createServer } from 'node:http';
import { readFile, mkdir } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { join, extname, normalize, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const UI_DIR = join(here, '..', '..');
// The page under test: the folder the build embeds (the build passes it in),
// else the page's own build output.
const PAGE_DIR = resolve(process.env.TARNIX_PAGE_DIR || join(UI_DIR, 'dist'));
export const SHOT_DIR = process.env.TARNIX_SCREENSHOT_DIR || join(UI_DIR, 'test-output');

// Generous limits for anything a test waits for; a wait ends as soon as what
// it waits for happens, so these only matter when something never does.
const WAIT_MS = 30000;

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };

function startServer() {
  if (!existsSync(join(PAGE_DIR, 'index.html'))) {
    throw new Error(`${PAGE_DIR}/index.html is missing: run "npm run build" first`);
  }
  const server = createServer(async (req, res) => {
    let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path === '/' || path === '') path = '/index.html';
    const file = normalize(join(PAGE_DIR, path));
    if (!file.startsWith(PAGE_DIR)) {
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
    timeout: 120000,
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

// Runs in the page before its own script (and before a faked clock replaces
// the timers). It offers the page the command bridge and keeps, inside the
// page, a record of what the page did: every call it made (with the page's
// time) and whether its reply has arrived, and every toast ever shown (with
// the page's times of showing and leaving).
const PAGE_SCRIPT = () => {
  const nextFrame = window.requestAnimationFrame.bind(window);
  // The task after everything already queued: a message to ourselves (a
  // faked clock does not hold messages back).
  const nextTask = (r) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => r();
    channel.port2.postMessage(0);
  };
  const calls = [];
  const toasts = [];
  window.__harness = {
    calls,
    toasts,
    // Resolves once every task and frame already queued has run: what the
    // page was doing when this was asked for (replies that arrived, renders,
    // effects) is done. Uses the real timers, also under a faked clock.
    async idle() {
      for (let i = 0; i < 3; i++) await new Promise((r) => nextFrame(() => nextTask(r)));
    },
  };
  window.__TARNIX__ = {
    invoke(cmd, args) {
      const call = { cmd, args: JSON.parse(JSON.stringify(args ?? {})), at: Date.now(), settled: false };
      calls.push(call);
      return window.__tarnixHost(cmd, call.args, call.at).then((r) => {
        call.settled = true;
        return 'err' in r ? Promise.reject(r.err) : r.ok;
      });
    },
  };
  const shown = new Map();
  const record = () => {
    const now = Date.now();
    const present = new Set(document.querySelectorAll('[data-toast]'));
    for (const el of present) {
      if (shown.has(el)) continue;
      const toast = { type: el.dataset.toast, text: el.textContent, shownAt: now, leftAt: null };
      shown.set(el, toast);
      toasts.push(toast);
    }
    for (const [el, toast] of shown) {
      if (!present.has(el) && toast.leftAt === null) toast.leftAt = now;
    }
  };
  new MutationObserver(record).observe(document, { childList: true, subtree: true });
};

// The faked clock starts paused at this time; only a test moves it.
export const CLOCK_START = new Date('2025-01-01T10:00:00Z').getTime();
// Page time the harness lets pass after the first render of a page with a
// faked clock, so that the effects of the first render run.
export const FIRST_FRAME_MS = 100;

export const STATUS_OK = {
  java_home: 'C:\\Program Files\\Java\\jdk-21',
  java_home_valid: true,
  current_alias: 'java21',
  java_in_path: 'C:\\Program Files\\Java\\jdk-21\\bin\\java.exe',
  java_version_output: 'openjdk version "21.0.2" 2024-01-16\nOpenJDK Runtime Environment (build 21.0.2+13-58)',
  is_elevated: true,
};

// One configured JDK as list_versions answers it; `extra` overrides fields.
export const jdk = (alias, extra = {}) => ({
  alias,
  path: `C:\\Program Files\\Java\\${alias}`,
  detected_version: '21.0.2',
  vendor: 'Eclipse Adoptium',
  is_current: false,
  is_valid: true,
  ...extra,
});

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
  // With `clock`, the page's clock is faked from before the page loads and
  // stands still: timers fire only when the test moves it (tick, clockTo).
  async function open({ route = '/', handlers = {}, viewport = { width: 1100, height: 700 }, clock = false } = {}) {
    const context = await state.browser.newContext({ viewport });
    context.setDefaultTimeout(WAIT_MS);
    const blocked = [];
    await context.route('**/*', (r) => {
      if (r.request().url().startsWith(state.origin)) return r.continue();
      blocked.push(r.request().url());
      return r.abort('internetdisconnected');
    });
    const calls = [];
    const counts = {};
    const h = { get_env_status: STATUS_OK, ...handlers };
    await context.exposeFunction('__tarnixHost', async (cmd, args, at) => {
      calls.push({ cmd, args, at });
      counts[cmd] = (counts[cmd] || 0) + 1;
      recorded();
      if (!(cmd in h)) return { err: `command ${cmd} not found` };
      return answer(h[cmd], args, counts[cmd]);
    });
    await context.addInitScript(PAGE_SCRIPT);
    if (clock) {
      // Installed and paused before any page exists, so the page's first
      // script already sees the paused clock.
      await context.clock.install({ time: CLOCK_START });
      await context.clock.pauseAt(CLOCK_START);
    }
    const page = await context.newPage();
    await page.goto(`${state.origin}/index.html#${route}`);
    await page.waitForSelector('[data-testid="sidebar"]');
    if (clock) await page.clock.runFor(FIRST_FRAME_MS);

    const called = (cmd) => calls.filter((c) => c.cmd === cmd);
    // Every call the page has made so far has reached the scripted bridge.
    const synced = async () => {
      const made = await page.evaluate(() => window.__harness.calls.length);
      await waitFor(() => calls.length >= made);
    };
    // Barrier before checking that something did NOT happen: everything the
    // page had to do is done and every call it made is recorded.
    const idle = async () => {
      await page.evaluate(() => window.__harness.idle());
      await synced();
    };
    // Waits until the reply to the n-th call of cmd has reached the page and
    // the page has handled it.
    const settled = async (cmd, n = 1) => {
      await page.waitForFunction(
        ([cmd, n]) => window.__harness.calls.filter((c) => c.cmd === cmd)[n - 1]?.settled,
        [cmd, n],
      );
      await idle();
    };
    const now = () => page.evaluate(() => Date.now());
    // Moves the faked clock on by ms (firing every timer due), then records.
    const tick = async (ms) => {
      await page.clock.runFor(ms);
      await synced();
    };
    // Moves the faked clock to the page time `at`.
    const clockTo = async (at) => {
      const t = await now();
      if (at < t) throw new Error(`the clock is already at ${t}, past ${at}`);
      await tick(at - t);
    };
    // Every toast shown since the page loaded, in order, also those gone.
    const toastLog = () => page.evaluate(() => window.__harness.toasts.map((t) => ({ ...t })));
    const toasts = async () => (await toastLog()).map((t) => t.text);
    // Waits until a toast with this text (and type, when given) has been shown.
    const toast = (text, type) =>
      page.waitForFunction(
        ([text, type]) => window.__harness.toasts.some((t) => t.text === text && (!type || t.type === type)),
        [text, type],
      );
    // Waits until n toasts (of the type, when given) have been shown.
    const toastCount = (n, type) =>
      page.waitForFunction(
        ([n, type]) => window.__harness.toasts.filter((t) => !type || t.type === type).length >= n,
        [n, type],
      );
    const shot = (name) => page.screenshot({ path: join(SHOT_DIR, `${name}.png`) });
    const close = () => context.close();
    return {
      page,
      calls,
      called,
      handlers: h,
      blocked,
      synced,
      idle,
      settled,
      now,
      tick,
      clockTo,
      toasts,
      toastLog,
      toast,
      toastCount,
      shot,
      close,
    };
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

// Waits until the entry animations of the elements matching a locator have
// ended (their boxes are then where they stay).
export function animationsDone(locator) {
  return locator.evaluateAll((els) =>
    Promise.all(els.flatMap((el) => el.getAnimations({ subtree: true })).map((a) => a.finished)),
  );
}

// Conditions waiting for the scripted bridge to record another call.
const waiting = new Set();
const recorded = () => {
  for (const check of [...waiting]) check();
};

// Waits until a condition on the recorded calls holds: it is checked now and
// again after every call the scripted bridge records.
export function waitFor(fn, timeout = WAIT_MS) {
  return new Promise((resolve, reject) => {
    const check = () => {
      if (!fn()) return;
      waiting.delete(check);
      clearTimeout(giveUp);
      resolve();
    };
    const giveUp = setTimeout(() => {
      waiting.delete(check);
      reject(new Error('condition not met in time'));
    }, timeout);
    waiting.add(check);
    check();
  });
}

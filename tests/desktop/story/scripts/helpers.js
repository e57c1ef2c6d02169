// Put before every story step: ways to find, wait for and press what a user
// sees. A step fails with a plain reason when something does not appear.
const text = (el) => (el ? el.innerText.replace(/\s+/g, ' ').trim() : null);
const all = (selector, root = document) => [...root.querySelectorAll(selector)];
const main = () => document.querySelector('main') || document.body;
// The task after everything already queued: a message to ourselves.
const nextTask = () =>
  new Promise((r) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => r();
    channel.port2.postMessage(0);
  });
// One turn of the page: the next frame, then the task after it.
const turn = () => new Promise((r) => requestAnimationFrame(() => nextTask().then(r)));

// Waits until probe() gives something, looking again after every change to
// the page and every frame drawn. The limit is generous: it only ends a
// story in which something never appears.
function until(what, probe, ms = 60000) {
  return new Promise((resolve, reject) => {
    let done = false;
    let observer = null;
    let giveUp = null;
    const finish = (settle, value) => {
      done = true;
      if (observer) observer.disconnect();
      if (giveUp !== null) clearTimeout(giveUp);
      settle(value);
    };
    const look = () => {
      if (done) return;
      let found;
      try {
        found = probe();
      } catch (e) {
        finish(reject, e);
        return;
      }
      if (found) finish(resolve, found);
    };
    const everyFrame = () => {
      look();
      if (!done) requestAnimationFrame(everyFrame);
    };
    look();
    if (done) return;
    observer = new MutationObserver(look);
    observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
    requestAnimationFrame(everyFrame);
    giveUp = setTimeout(
      () => finish(reject, new Error('timed out waiting for ' + what + ' on ' + location.hash + ': ' + text(main()))),
      ms,
    );
  });
}

// A button by its visible text (exact, or a pattern) or by its tooltip.
function buttonIn(root, label) {
  return all('button', root).find((b) => {
    const t = text(b);
    return label instanceof RegExp ? label.test(t) : t === label || b.title === label;
  });
}

// Presses a button once it is shown and enabled.
async function press(label, root = document) {
  const b = await until('the button ' + label, () => {
    const found = buttonIn(typeof root === 'function' ? root() : root, label);
    return found && !found.disabled && found;
  });
  b.click();
  return b;
}

// Opens a screen by its sidebar item and waits for its title.
async function open(item, title = item) {
  const link = await until('the sidebar item ' + item, () => all('[data-testid="sidebar"] a').find((a) => text(a) === item));
  link.click();
  await until('the screen ' + title, () => text(document.querySelector('main h1')) === title);
}

// Every toast shown since the page loaded, in order, as [type, message].
if (!window.__storyToasts) {
  window.__storyToasts = [];
  const seen = new WeakSet();
  const record = () => {
    for (const t of all('[data-toast]')) {
      if (seen.has(t)) continue;
      seen.add(t);
      window.__storyToasts.push([t.dataset.toast, text(t)]);
    }
  };
  new MutationObserver(record).observe(document.body, { childList: true, subtree: true });
  record();
}
const toastsFrom = (start) => window.__storyToasts.slice(start);
async function toast(type, message) {
  return until('the ' + type + ' toast "' + message + '"', () =>
    window.__storyToasts.some(([t, m]) => t === type && m === message),
  );
}

// Lets the last changes end their animations and paint before the driver
// takes its screenshot (spinners, which never end, aside).
async function settle() {
  const ending = document.getAnimations().filter((a) => a.effect?.getComputedTiming().iterations !== Infinity);
  await Promise.all(ending.map((a) => a.finished.catch(() => {})));
  await turn();
  await turn();
}

// Where an element is drawn, in whole CSS pixels of the page (covering it).
function rectOf(el) {
  const r = el.getBoundingClientRect();
  const x = Math.floor(r.left);
  const y = Math.floor(r.top);
  return { x, y, width: Math.ceil(r.right) - x, height: Math.ceil(r.bottom) - y };
}

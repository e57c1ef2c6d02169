// Other origins, files and new windows are refused; the page stays. Each
// attempt is looked at once the host has been asked about it, so a refusal
// is told apart from a navigation that has not happened yet.
const invoke = window.__TARNIX__.invoke;
// Waits until the host has been asked about uri and answers the page again
// (while the window itself loads something, the host refuses the page's
// calls until it has turned that load down).
const asked = async (uri) => {
  const end = Date.now() + 60000;
  for (;;) {
    const seen = await invoke('driver_navigations').catch((e) => {
      if (!String(e).startsWith('Request refused')) throw e;
      return [];
    });
    if (seen.some((n) => n.uri === uri)) return;
    if (Date.now() > end) throw new Error('the host was never asked about ' + uri);
  }
};
const before = location.href;
const popup = window.open('https://example.com/', '_blank');
location.href = 'https://example.com/';
await asked('https://example.com/');
// A file dropped on the window: the window itself is asked to show it.
await invoke('driver_load_uri', { uri: 'file:///etc/hostname' });
await asked('file:///etc/hostname');
const frame = document.createElement('iframe');
frame.src = 'https://example.com/?frame';
document.body.appendChild(frame);
await asked('https://example.com/?frame');
let frameHref;
try { frameHref = frame.contentWindow.location.href; } catch (e) { frameHref = 'cross-origin: ' + e.name; }
frame.remove();
return {
  before,
  after: location.href,
  popupBlocked: popup === null,
  frameHref,
  bridge: typeof window.__TARNIX__.invoke,
  stillAnswers: await window.__TARNIX__.invoke('get_suggested_alias', { path: '/opt/jdk-17' }).catch((e) => 'error: ' + e),
  navigations: await invoke('driver_navigations'),
  loads: await invoke('driver_loads'),
};

// Other origins, files and new windows are refused; the page stays.
const before = location.href;
const popup = window.open('https://example.com/', '_blank');
location.href = 'https://example.com/';
await new Promise((r) => setTimeout(r, 400));
location.href = 'file:///etc/hostname';
await new Promise((r) => setTimeout(r, 400));
const frame = document.createElement('iframe');
frame.src = 'https://example.com/';
document.body.appendChild(frame);
await new Promise((r) => setTimeout(r, 600));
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
};

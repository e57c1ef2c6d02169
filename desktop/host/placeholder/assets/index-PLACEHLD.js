// Stand-in page of the desk, used until the real page is built: it shows the
// logo and the answer of one command through the bridge.
const root = document.getElementById('root');
const logo = document.createElement('img');
logo.src = new URL('./app-logo-PLACEHLD.png', import.meta.url).href;
logo.width = 96;
logo.height = 96;
logo.alt = '';
const title = document.createElement('h1');
title.textContent = 'Tarnix Desk';
const note = document.createElement('p');
note.textContent = 'Placeholder page: the real page has not been built into this program.';
const out = document.createElement('pre');
out.id = 'bridge-answer';
out.textContent = 'get_env_status: waiting for the bridge...';
root.append(logo, title, note, out);

window.__TARNIX__.invoke('get_env_status', {}).then(
  (status) => { out.textContent = 'get_env_status: ' + JSON.stringify(status, null, 2); },
  (error) => { out.textContent = 'get_env_status failed: ' + error; },
);

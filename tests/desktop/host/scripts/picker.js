// The folder picker opens without holding up the page: other commands are
// answered while it is open. (It stays open for the screenshot.)
const invoke = window.__TARNIX__.invoke;
let settled = false;
invoke('plugin:dialog|open', { options: { directory: true, title: 'Select JDK root folder' } })
  .then(() => { settled = true; }, () => { settled = true; });
await new Promise((r) => setTimeout(r, 500));
const whileOpen = await invoke('no_such_command').catch((e) => e);
return { whileOpen, settled };

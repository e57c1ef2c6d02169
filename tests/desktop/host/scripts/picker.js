// The folder picker opens without holding up the page: other commands are
// answered while it is open. (It stays open for the screenshot.)
const invoke = window.__TARNIX__.invoke;
const title = 'Select JDK root folder';
const pickerShown = async () => (await invoke('driver_windows')).some((w) => w.title === title && w.visible);
let settled = false;
invoke('plugin:dialog|open', { options: { directory: true, title } })
  .then(() => { settled = true; }, () => { settled = true; });
const end = Date.now() + 60000;
while (!(await pickerShown())) {
  if (Date.now() > end) throw new Error('the folder picker never showed');
}
const whileOpen = await invoke('no_such_command').catch((e) => e);
return { whileOpen, settled, stillOpen: await pickerShown() };

// Commands through the page's bridge: answers, errors, refusals, order.
const invoke = window.__TARNIX__.invoke;
const settle = (p) => p.then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
const order = [];
await Promise.all(['first', 'second', 'third'].map((n) => invoke('order_' + n).catch((e) => order.push(e))));
// A reply's members arrive in the order the command layer wrote them, on
// every call.
const envKeys = [];
for (let i = 0; i < 3; i++) envKeys.push(Object.keys(await invoke('get_env_status')));
return {
  envKeys,
  suggested: await settle(invoke('get_suggested_alias', { path: '/opt/jdk-21', version: '21.0.2' })),
  missingArgument: await settle(invoke('use_jdk', {})),
  defaultArguments: await settle(invoke('use_jdk')),
  unknown: await settle(invoke('no_such_command')),
  refusedSave: await settle(invoke('plugin:dialog|save', {})),
  refusedMessage: await settle(invoke('plugin:dialog|message', { message: 'hi' })),
  refusedTitle: await settle(invoke('plugin:window|set_title', { title: 'Changed' })),
  refusedExecute: await settle(invoke('plugin:shell|execute', { program: 'sh' })),
  outOfScope: await settle(invoke('plugin:shell|open', { path: 'relative/folder' })),
  missingPath: await settle(invoke('plugin:shell|open', { path: '/nonexistent/tarnix-desk-test' })),
  // Drive paths name files of this machine (below the desk's current folder):
  // programs and other things that are no folder or document first, then a
  // folder, a document and a link to the folder.
  refused: await Promise.all(
    [
      'C:\\Opened\\run.exe',
      'C:\\Opened\\report.pdf.x',
      'C:\\Opened\\notes.exe\u200b',
      'C:\\Opened\\launcher.desktop',
      'C:\\Opened\\script.txt',
      'C:\\Opened\\linked.txt',
      'C:\\Opened\\linked.json',
      '/proc/self/exe',
      '/dev/tty',
    ].map((path) => settle(invoke('plugin:shell|open', { path }))),
  ),
  openedBackslashes: await settle(invoke('plugin:shell|open', { path: 'C:\\Opened\\jdk-21' })),
  openedSlashes: await settle(invoke('plugin:shell|open', { path: 'C:/Opened/jdk-21' })),
  openedDocument: await settle(invoke('plugin:shell|open', { path: 'C:\\Opened\\config.json' })),
  openedFolderLink: await settle(invoke('plugin:shell|open', { path: 'C:\\Opened\\current' })),
  order,
  title: document.title,
};

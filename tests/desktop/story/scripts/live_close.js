// An add whose java the test holds; the test closes the window meanwhile, so
// this step never ends on its own.
window.__TARNIX__.invoke('add_jdk', { alias: 'added', path: SLOW2 });
await new Promise(() => {});

// Two requests at once: a Verify whose java the test holds, then a list of
// the versions; the order in which they are answered.
const answered = [];
const verify = window.__TARNIX__.invoke('verify_jdk', { alias: 'slow' }).then(() => answered.push('verify_jdk'));
const list = window.__TARNIX__.invoke('list_versions').then(() => answered.push('list_versions'));
await Promise.all([verify, list]);
return answered;

// A Verify whose java the test holds, an add waiting behind it, then a
// reload: the add belongs to the document that is gone.
window.__TARNIX__.invoke('verify_jdk', { alias: 'slow' });
window.__TARNIX__.invoke('add_jdk', { alias: 'dropped', path: SLOW2 });
setTimeout(() => location.reload(), 0);
return 'reloading';

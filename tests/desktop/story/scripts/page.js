// Which page the desk shows: the real one has the sidebar.
const real = await until('the sidebar', () => document.querySelector('[data-testid="sidebar"]'), 3000).then(() => true, () => false);
return { real, title: document.title, text: text(document.body).slice(0, 200) };

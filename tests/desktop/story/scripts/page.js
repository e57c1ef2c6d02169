// Which page the desk shows: the real one draws the sidebar, the placeholder
// page its note. Waits for either, then tells which.
await until('the page to draw', () => document.querySelector('[data-testid="sidebar"]') || /Placeholder page/.test(text(document.body) || ''));
const real = !!document.querySelector('[data-testid="sidebar"]');
return { real, title: document.title, text: text(document.body).slice(0, 200) };

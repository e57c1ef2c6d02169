// The Settings screen shows where the configuration lives.
await open('Settings');
const path = await until('the config path', () => text(document.querySelector('[data-testid="config-path"]')));
const result = { path, adminNotice: /Administrator mode is off/.test(text(main())), text: text(main()) };
await settle();
return result;

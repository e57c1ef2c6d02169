import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { suite, styleOf } from './harness.js';

const { open } = suite({ before, after });

const LIST = [
  {
    alias: 'java17',
    path: 'C:\\Program Files\\Java\\jdk-17',
    detected_version: '17.0.9',
    vendor: 'Eclipse Adoptium',
    is_current: false,
    is_valid: true,
  },
];

// Ends the colour transitions at once, so that styles read are the final ones.
const settle = (page) => page.evaluate(() => document.getAnimations().forEach((a) => a.finish()));

test('the Remove button draws its trash can in red over its ghost look, and turns pale red under the pointer', async () => {
  const { page, close } = await open({ route: '/versions', handlers: { list_versions: LIST } });
  const row = page.locator('[data-row="java17"]');
  const remove = row.locator('[data-remove]');
  await remove.waitFor();
  assert.equal((await styleOf(remove.locator('svg'), ['color'])).color, 'rgb(239, 68, 68)');
  await remove.hover();
  await settle(page);
  assert.equal((await styleOf(remove, ['background-color']))['background-color'], 'rgb(254, 242, 242)');

  // The ghost buttons beside it keep the ghost look.
  const verify = row.locator('button[title="Verify JDK"]');
  assert.equal((await styleOf(verify, ['color'])).color, 'rgb(109, 116, 129)');
  await verify.hover();
  await settle(page);
  assert.equal((await styleOf(verify, ['background-color']))['background-color'], 'rgba(255, 255, 255, 0.4)');
  await close();
});

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { healthOf } from '../../src/lib/health.js';
import { isCurrentItem, matchRoute, pathFromHash } from '../../src/lib/routes.js';
import { appendToast, makeToastId, withoutToast } from '../../src/lib/toasts.js';
import {
  addAllToast,
  configuredLine,
  counts,
  errorText,
  isBlank,
  isWarningReply,
  newRecords,
  validJdkNote,
} from '../../src/lib/text.js';

test('health rule', () => {
  const base = { java_home: 'C:\\jdk', java_home_valid: true, java_in_path: 'C:\\jdk\\bin\\java.exe' };
  const cases = [
    [null, 'inactive'],
    [undefined, 'inactive'],
    [base, 'ok'],
    [{ ...base, java_in_path: null }, 'warning'],
    [{ ...base, java_in_path: '' }, 'warning'],
    [{ ...base, java_home_valid: false }, 'error'],
    [{ ...base, java_home: '' }, 'error'],
    [{ ...base, java_home: null, java_home_valid: true }, 'error'],
  ];
  for (const [status, want] of cases) assert.equal(healthOf(status), want, JSON.stringify(status));
});

test('routes and the current navigation item', () => {
  assert.equal(pathFromHash(''), '/');
  assert.equal(pathFromHash('#'), '/');
  assert.equal(pathFromHash('#/scan'), '/scan');
  const match = [
    ['/', '/'],
    ['/versions', '/versions'],
    ['/versions/', '/versions'],
    ['/VERSIONS', '/versions'],
    ['/Doctor/', '/doctor'],
    ['/versions//', null],
    ['/versions/x', null],
    ['/diagnostics', null],
    ['versions', null],
  ];
  const routes = ['/', '/versions', '/scan', '/doctor', '/settings'].map((path) => ({ path }));
  for (const [path, want] of match) assert.equal(matchRoute(routes, path)?.path ?? null, want, path);
  const current = [
    ['/', '/', true],
    ['/', '/versions', false],
    ['/', '//', false],
    ['/versions', '/versions', true],
    ['/versions', '/versions/', true],
    ['/versions', '/versions/a', true],
    ['/versions', '/VERSIONS', true],
    ['/versions', '/versionsx', false],
    ['/scan', '/', false],
  ];
  for (const [to, path, want] of current) assert.equal(isCurrentItem(to, path), want, `${to} ${path}`);
});

test('toast ids and list operations', () => {
  assert.equal(makeToastId(1700000000000, 0.25), '1700000000000-0.25');
  assert.match(makeToastId(), /^\d{13}-0\.\d+$|^\d{13}-0$/);
  const a = { id: 'a' };
  const b = { id: 'b' };
  const list = appendToast(appendToast([], a), b);
  assert.deepEqual(list, [a, b]);
  assert.deepEqual(withoutToast(list, 'a'), [b]);
  assert.equal(withoutToast(list, 'zzz'), list, 'an unknown id changes nothing');
});

test('texts built from replies', () => {
  assert.deepEqual([0, 1, 2].map(configuredLine), ['0 JDKs configured', '1 JDK configured', '2 JDKs configured']);
  assert.equal(errorText('plain'), 'plain');
  assert.equal(errorText(new Error('from error')), 'from error');
  assert.equal(errorText(42), '42');
  assert.deepEqual([null, '', 'warn', 5].map(isWarningReply), [false, false, true, false]);
  assert.equal(addAllToast(['java17', 'java21']), 'Added 2 JDK(s): java17, java21');
  assert.equal(addAllToast([]), 'Added 0 JDK(s): ');
  assert.equal(validJdkNote({ ver: null, vendor: null }), 'Valid JDK — Unknown ');
  assert.equal(validJdkNote({ ver: '21.0.2', vendor: 'Eclipse Adoptium' }), 'Valid JDK — Eclipse Adoptium 21.0.2');
  assert.deepEqual(['', '  \t', ' a '].map(isBlank), [true, true, false]);
  const found = [
    { path: 'a', already_configured: false },
    { path: 'b', already_configured: true },
    { path: 'c', already_configured: false },
  ];
  assert.deepEqual(
    newRecords(found, new Set(['a'])).map((j) => j.path),
    ['c'],
  );
  assert.deepEqual(
    counts([{ status: 'Ok' }, { status: 'Warning' }, { status: 'Ok' }, { status: 'Error' }, { status: 'ok' }]),
    { ok: 2, warning: 1, error: 1 },
  );
});

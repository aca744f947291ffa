// The page's own logic: the terms record, the automatic lock, the recovery
// code, and the vault, whose files must open on the desktop and back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { termsPending } from '../src/platform/webStorage';
import { lockDelayMs, watchInactivity, checkIntervalMs } from '../src/platform/autoLock';
import { newRecoveryCode, normaliseRecoveryCode, Vault, VaultError, type StoredRecord } from '../src/platform/vault';
import { cli, fixtures, requireFile } from './paths';

test('terms are pending unless version 2 or later is stored', () => {
  const cases: [string | null | undefined, boolean][] = [
    [undefined, true], [null, true], ['', true], ['not json', true], ['[2]', true], ['{}', true],
    ['{"version": 0}', true], ['{"version": 1}', true], ['{"version": 2.5}', true], ['{"version": null}', true],
    ['{"version": 2, "le": "2026-01-01T00:00:00.000Z"}', false], ['{"version": "3"}', false], ['{"version": 7}', false],
  ];
  for (const [stored, pending] of cases) assert.equal(termsPending(stored), pending, String(stored));
});

test('the automatic lock fires once the delay has passed without activity, never at 0', () => {
  assert.deepEqual([5, 0, -1, NaN, Infinity, '5', null].map(lockDelayMs), [300_000, 0, 0, 0, 0, 0, 0]);
  let now = 0;
  let tick: () => void = () => {};
  const listeners = new Map<string, () => void>();
  const target = { addEventListener: (t: string, l: () => void) => listeners.set(t, l),
                   removeEventListener: (t: string) => listeners.delete(t) };
  const clock = { now: () => now, setInterval: (cb: () => void) => { tick = cb; return 1; }, clearInterval: () => {} };
  let locks = 0;
  const stop = watchInactivity(true, 5, () => ++locks, target, clock);
  for (now = 0; now < 300_000; now += checkIntervalMs) tick();
  assert.equal(locks, 0);
  listeners.get('keydown')!();  // activity at 5 min restarts the wait
  now += checkIntervalMs;
  tick();
  assert.equal(locks, 0);
  now += 300_000;
  tick();
  assert.equal(locks, 1);
  stop();
  assert.equal(listeners.size, 0);
  assert.equal(watchInactivity(true, 0, () => ++locks, target, clock)(), undefined);
  assert.equal(listeners.size, 0);
});

test('a recovery code reads the same however it is typed', () => {
  const code = newRecoveryCode(new Uint8Array(30).map((_, i) => i * 7));
  assert.match(code, /^([0-9A-HJKMNP-TV-Z]{5}-){5}[0-9A-HJKMNP-TV-Z]{5}$/);
  const normal = code.replaceAll('-', '');
  for (const typed of [code.toLowerCase(), code.replaceAll('-', ' '), normal.replaceAll('0', 'O').replaceAll('1', 'l')]) {
    assert.equal(normaliseRecoveryCode(typed), normal);
  }
  assert.equal(normaliseRecoveryCode('iIlL oO u-Ü'), '111100');
});

function memorySettings() {
  const values = new Map<string, unknown>();
  return { values, get: async (k: string) => structuredClone(values.get(k)), put: async (k: string, v: unknown) => void values.set(k, structuredClone(v)) };
}

test('the vault: setup, lock, unlock, password change and recovery', async () => {
  const settings = memorySettings();
  const vault = new Vault(settings, 1000);
  const saved: StoredRecord[] = [];
  const plain = { id: 'patient-1', updatedAt: 't', nodes: [] };
  const code = await vault.setup('correct horse', true, {
    readAllDossiers: async () => [plain],
    saveDossier: async (r) => saved.push(await vault.sealRecord(r)),
  });
  assert.ok(code);
  assert.equal(saved[0].vault, 1);
  assert.equal(saved[0].nodes, undefined);
  assert.deepEqual(await vault.unsealRecord(saved[0]), plain);

  vault.lock();
  await assert.rejects(vault.unsealRecord(saved[0]), (e: VaultError) => e.key === 'coffre.err.dossierChiffre');
  await assert.rejects(vault.sealRecord(plain), (e: VaultError) => e.key === 'coffre.err.ecritureVerrouillee');
  assert.equal(await vault.unlock('wrong'), false);
  assert.equal(await vault.unlock('correct horse'), true);

  assert.equal(await vault.changePassword('correct horse', 'battery staple'), true);
  vault.lock();
  assert.equal(await vault.unlock('correct horse'), false);
  assert.equal(await vault.testRecoveryCode(code!.toLowerCase().replaceAll('-', '')), true);
  assert.equal(await vault.resetPasswordWithRecoveryCode(code!, 'new password'), true);
  assert.deepEqual(await vault.unsealRecord(saved[0]), plain);

  const second = await vault.generateRecoveryCode('new password');
  assert.equal(await vault.testRecoveryCode(code!), false);
  assert.equal(await vault.testRecoveryCode(second!), true);
  assert.equal(await vault.removeRecoveryCode(), true);
  assert.equal(await vault.hasRecoveryCode(), false);
});

test('an export sealed here opens on the desktop, and one sealed there opens here', async () => {
  requireFile(cli);
  const vault = new Vault(memorySettings(), 1000);
  await vault.setup('mot de passe', false, { readAllDossiers: async () => [], saveDossier: async () => undefined });
  const text = readFileSync(join(fixtures, 'vault', 'export-sample.json'), 'utf8');
  const wrapper = await vault.sealExport(text);
  assert.equal(JSON.parse(wrapper).vault, 2);
  const opened = execFileSync(cli, ['open', '-', '--password-stdin'], { input: `mot de passe\n${wrapper}`, encoding: 'utf8' });
  assert.deepEqual(JSON.parse(opened), JSON.parse(text));

  // The desktop's wrapper, under a password this browser never knew.
  const sealed = execFileSync(cli, ['seal', join(fixtures, 'vault', 'export-sample.json'), '--password-stdin'],
                              { input: 'autre secret\n', encoding: 'utf8' });
  const other = new Vault(memorySettings(), 1000);
  await assert.rejects(other.openEncryptedFile(JSON.parse(sealed), async () => null),
                       (e: VaultError) => e.key === 'coffre.err.importChiffre');
  await assert.rejects(other.openEncryptedFile(JSON.parse(sealed), async () => 'faux'),
                       (e: VaultError) => e.key === 'coffre.err.dechiffrement');
  assert.equal(await other.openEncryptedFile(JSON.parse(sealed), async () => 'autre secret'), text);
});

// A walk through the page in Debian's Chromium, headless, as a new user:
// terms, vault setup and recovery code, home, a new dossier and its drawing,
// a restored backup, settings, lock (wrong password, recovery mode, unlock), deletion; in
// French and English, at 1280×800 and 900×600. Every screen is
// photographed into web/shots and scanned with axe-core (no serious or
// critical violation allowed).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { AddressInfo } from 'node:net';
import type { Server } from 'node:http';
import puppeteer, { type Page } from 'puppeteer-core';
import { root } from './paths';
// @ts-expect-error: a plain script of ours, without types
import { serve } from '../scripts/serve.mjs';

const chromium = process.env.GENOGRAMME_CHROMIUM ?? '/usr/bin/chromium';
const shots = join(root, 'web', 'shots');
const password = 'Vardelune-2026!';

async function accessibility(page: Page, where: string) {
  await page.addScriptTag({ path: join(root, 'web', 'node_modules', 'axe-core', 'axe.min.js') });
  const problems = await page.evaluate(async () => {
    const axe = (globalThis as unknown as { axe: { run(c: Document): Promise<{ violations: { id: string; impact: string; nodes: { target: string[] }[] }[] }> } }).axe;
    const result = await axe.run(document);
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(problems, [], where);
}

async function walk(page: Page, base: string, lang: string, width: number, height: number) {
  const prefix = `${lang}-${width}x${height}`;
  const shot = async (name: string) => {
    await page.screenshot({ path: join(shots, `${prefix}-${name}.png`) });
    await accessibility(page, `${prefix} ${name}`);
  };
  const click = async (selector: string) => (await page.waitForSelector(selector, { visible: true }))!.click();
  await page.setViewport({ width, height });
  await page.setBypassCSP(true);
  await page.evaluateOnNewDocument((code: string) => localStorage.setItem('genogramme-langue', code), lang);
  await page.goto(base);

  await page.waitForSelector('#terms-title');
  assert.equal(await page.$eval('.terms-foot button', (b) => (b as HTMLButtonElement).disabled), true);
  await shot('terms');
  await click('.terms-foot input[type=checkbox]');
  await click('.terms-foot button');

  await page.waitForSelector('#portal-title');
  await shot('vault-setup');
  const fields = await page.$$('.portal input[type=password]');
  await fields[0].type(password);
  await fields[1].type(password);
  await click('.portal button[type=submit]');
  await page.waitForSelector('#code-title', { timeout: 60_000 });
  const code = await page.$eval('.code-box', (e) => e.textContent ?? '');
  assert.match(code, /^([0-9A-Z]{5}-){5}[0-9A-Z]{5}$/);
  await shot('recovery-code');
  // What the print button prints: the emergency sheet alone.
  await page.pdf({ path: join(shots, `${prefix}-emergency-sheet.pdf`), format: 'A4' });
  await click('.dialog button.primary');

  await page.waitForSelector('.home-head');
  await shot('home-empty');
  await click('[data-visite="accueil-nouveau-dossier"]');
  await page.type('[data-visite="accueil-formulaire"] input', 'Zoé');
  const inputs = await page.$$('[data-visite="accueil-formulaire"] input');
  await inputs[1].type('Lefèvre');
  await inputs[2].type('hier');
  await shot('home-form');
  await inputs[2].click({ count: 3 });
  await inputs[2].type('vers 1984');
  await click('[data-visite="accueil-formulaire"] button[type=submit]');
  await page.waitForSelector('.canvas svg');
  await shot('dossier');
  await click('.dossier-bar button');

  await page.waitForSelector('.card.dossier');
  // A backup restored beside it (the desktop's export of a family).
  const picker = await page.$('input[type=file]');
  await (picker as unknown as { uploadFile(path: string): Promise<void> }).uploadFile(
    join(root, 'tests', 'fixtures', 'exchange', 'famille-export.json'));
  await page.waitForFunction(() => document.querySelectorAll('.card.dossier').length === 2);
  await shot('home-list');
  await click('[data-visite="accueil-reglages"]');
  await page.waitForSelector('.settings');
  await shot('settings');
  await click('[data-visite="accueil-reglages"]');

  await click('.home-head nav button:first-child');
  await page.waitForSelector('.lock input[type=password]');
  await shot('lock');
  await page.type('.lock input[type=password]', 'pas le bon');
  await click('.lock button[type=submit]');
  await page.waitForSelector('#lock-error', { timeout: 60_000 });
  await shot('lock-wrong');
  await click('.lock button.link');
  await page.waitForSelector('.lock input.mono');
  await shot('lock-recovery');
  await click('.lock button.link');
  await page.type('.lock input[type=password]', password);
  await click('.lock button[type=submit]');

  await page.waitForSelector('.card.dossier', { timeout: 60_000 });
  await click('.bin');
  await page.waitForSelector('#confirm-question');
  await shot('confirm-delete');
  await click('.dialog button.primary');
  await page.waitForFunction(() => document.querySelectorAll('.card.dossier').length === 1);
}

test('a new user walks through every screen of the page', { timeout: 600_000 }, async () => {
  mkdirSync(shots, { recursive: true });
  const server = (await serve(join(root, 'web', 'dist'), 0)) as Server;
  const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
  const browser = await puppeteer.launch({
    executablePath: chromium,
    userDataDir: mkdtempSync(join(tmpdir(), 'geno-chromium-')),
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    for (const lang of ['fr', 'en']) {
      for (const [width, height] of [[1280, 800], [900, 600]]) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        const errors: string[] = [];
        page.on('pageerror', (e) => errors.push(String(e)));
        await walk(page, base, lang, width, height);
        assert.deepEqual(errors, []);
        await context.close();
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
});

// The module gives what the desktop's command line gives, on the same files:
// the layout (each stage), the drawing as SVG (French and English, with legend, events
// and anonymity), and the same refusals for bad files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { cli, fixtures, moduleCore, requireFile } from './paths';
import { Vault } from '../src/platform/vault';
import { restoreBackup } from '../src/platform/restore';

const documents = ['notation/family.json', 'exchange/famille.json', 'exchange/famille-export.json', 'legacy-record.json',
                   'clinical/analysis-family.json', 'clinical/layers-family.json', 'kinship-cousins.json',
                   'dossier-canvas-bookkeeping.json'];
const drawings: { lang: string; args: string[]; options: object }[] = [
  { lang: 'fr', args: [], options: {} },
  { lang: 'en', args: ['--legend', '--events'], options: { legend: true, events: true } },
  { lang: 'fr', args: ['--legend', '--anonymise', 'codes'], options: { legend: true, anonymise: 'codes' } },
  { lang: 'en', args: ['--anonymise', 'initiales'], options: { anonymise: 'initiales' } },
];

test('layout and SVG equal the command line\'s', async () => {
  requireFile(cli);
  const core = await moduleCore();
  const out = mkdtempSync(join(tmpdir(), 'geno-web-'));
  // The example family too, as the command line writes it.
  const example = join(out, 'example.json');
  writeFileSync(example, execFileSync(cli, ['example'], { encoding: 'utf8' }));
  for (const file of [...documents.map((name) => join(fixtures, name)), example]) {
    const name = file;
    const text = readFileSync(file, 'utf8');
    // Couple labels take room by the width of their words: the layout, too,
    // depends on the language.
    for (const lang of ['fr', 'en']) {
      core.setLanguage(lang);
      for (const stage of ['', 'written-search', 'written-placement'] as const) {
        const native = JSON.parse(execFileSync(cli, ['--lang', lang, 'layout', file, ...(stage ? [`--${stage}`] : [])],
                                               { encoding: 'utf8' }));
        const mine = core.layout(text, stage);
        assert.equal(mine.ok, true, name);
        assert.deepEqual(mine.layout, native, `layout of ${name}, ${lang} ${stage}`);
      }
    }
    for (const { lang, args, options } of drawings) {
      const svgFile = join(out, 'drawing.svg');
      execFileSync(cli, ['--lang', lang, 'render', file, '--svg', svgFile, ...args]);
      assert.ok(core.setLanguage(lang));
      const drawn = core.svg(text, options);
      assert.equal(drawn.svg, readFileSync(svgFile, 'utf8'), `${name} ${lang} ${args.join(' ')}`);
    }
  }
});

test('bad files are refused with the command line\'s words', async () => {
  const core = await moduleCore();
  const out = mkdtempSync(join(tmpdir(), 'geno-web-'));
  const bad = ['not json at all', '[]', '{"version": 99, "nodes": []}', '{"nodes": "many"}',
               JSON.stringify({ version: 6, nodes: [{ id: 'a', type: 'genogram' }], edges: [{ id: 'e', source: 'a' }] })];
  for (const lang of ['fr', 'en']) {
    core.setLanguage(lang);
    for (const [i, text] of bad.entries()) {
      const file = join(out, `bad-${i}.json`);
      writeFileSync(file, text);
      const native = spawnSync(cli, ['--lang', lang, 'validate', file], { encoding: 'utf8' });
      const mine = core.validate(text);
      assert.equal(native.status === 0, mine.ok, `${lang}: ${text}`);
      if (!mine.ok) assert.equal(mine.message, native.stderr.trimEnd(), `${lang}: ${text}`);
    }
  }
});

test('a backup restores through the core\'s flow: questions, password, refusals', async () => {
  const core = await moduleCore();
  core.setLanguage('fr');
  const vault = new Vault({ get: async () => undefined, put: async () => {} }, 1000);
  const file = join(fixtures, 'exchange', 'famille-export.json');
  const text = readFileSync(file, 'utf8');
  const sealed = execFileSync(cli, ['seal', file, '--password-stdin'], { input: 'secret-de-cabinet\n', encoding: 'utf8' });
  const altered = text.replace(/"checksum": "[0-9a-f]+"/, '"checksum": "00000000"');
  assert.notEqual(altered, text);
  const cases: { name: string; text: string; confirms: boolean[]; password: string | null; restored: boolean;
                 message: string; asked: string[] }[] = [
    { name: 'plain', text, confirms: [], password: null, restored: true, message: '', asked: [] },
    { name: 'checksum refused', text: altered, confirms: [false], password: null, restored: false, message: '',
      asked: ['confirm'] },
    { name: 'checksum accepted', text: altered, confirms: [true], password: null, restored: true, message: '',
      asked: ['confirm'] },
    { name: 'sealed', text: sealed, confirms: [], password: 'secret-de-cabinet', restored: true, message: '',
      asked: ['password'] },
    { name: 'wrong password', text: sealed, confirms: [], password: 'faux', restored: false,
      message: core.t('accueil.restaurer.illisible'), asked: ['password'] },
    { name: 'not JSON', text: '{', confirms: [], password: null, restored: false,
      message: core.t('accueil.restaurer.illisible'), asked: [] },
    { name: 'invalid', text: '{"version": 6, "nodes": "x", "edges": []}', confirms: [], password: null, restored: false,
      message: '', asked: [] },
  ];
  for (const c of cases) {
    const asked: string[] = [];
    const confirms = [...c.confirms];
    const saved: Record<string, unknown>[] = [];
    const outcome = await restoreBackup(c.text, core, vault, { saveDossier: async (r) => (saved.push(r), r) }, {
      confirm: async () => (asked.push('confirm'), confirms.shift() ?? false),
      password: async () => (asked.push('password'), c.password),
    });
    assert.equal(outcome.restored, c.restored, c.name);
    assert.deepEqual(asked, c.asked, c.name);
    if (c.name === 'invalid') assert.match(outcome.message, /^Restauration impossible : /, c.name);
    else assert.equal(outcome.message, c.message, c.name);
    assert.equal(saved.length, c.restored ? 1 : 0, c.name);
    if (c.restored) {
      assert.match(String(saved[0].id), /^patient-\d+-[0-9a-z]{1,6}$/, c.name);
      assert.equal(saved[0].firstName, JSON.parse(text).firstName, c.name);
    }
  }
});

test('the core\'s editor, driven from the page: an edit, a refusal, undo, redo, and what it saves', async () => {
  const core = await moduleCore();
  core.setLanguage('fr');
  const record = core.newDossierRecord({ firstName: 'Zoé', lastName: 'Lefèvre', birthDate: 'vers 1984' }, 0.5, '2026-01-01T00:00:00.000Z');
  const session = core.openEditor(record);
  try {
    const state = () => JSON.parse(session.state());
    const persons = () => (JSON.parse(session.record()).nodes as { type: string }[]).filter((n) => n.type === 'genogram').length;
    session.selectPerson('patient');
    const added = JSON.parse(session.addRelative('pere', JSON.stringify({ firstName: 'Jean' })));
    assert.equal(added.changed, true);
    assert.equal(added.alert, null);
    assert.equal(persons(), 2);
    session.selectPerson('patient');
    assert.equal(JSON.parse(session.addRelative('mere', '{}')).changed, true);
    assert.equal(persons(), 3);
    // A third parent is refused with the desktop's words, and nothing changes.
    session.selectPerson('patient');
    const refused = JSON.parse(session.addRelative('pere', JSON.stringify({ firstName: 'Paul' })));
    assert.equal(refused.changed, false);
    assert.match(refused.alert, /deux parents/);
    assert.equal(persons(), 3);
    session.undo();
    assert.equal(state().canUndo, true);
    session.undo();
    assert.equal(persons(), 1);
    session.redo();
    assert.equal(persons(), 2);

    // What it saves reads back on the desktop and draws the same there.
    const out = mkdtempSync(join(tmpdir(), 'geno-editor-'));
    const saved = join(out, 'saved.json');
    writeFileSync(saved, session.record());
    const svgFile = join(out, 'saved.svg');
    execFileSync(cli, ['render', saved, '--svg', svgFile]);
    assert.equal(session.svg(), readFileSync(svgFile, 'utf8'));
  } finally {
    session.delete();
  }
});

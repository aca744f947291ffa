// The module's language rules come from the browser's Intl, the desktop's
// from ICU: both builds of one oracle answer the same questions, and must
// agree on French and English (collation, plurals, long dates, case mapping,
// folding, decomposition, ill-formed UTF-8 included).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { nativeOracle, requireFile, wasmOracle } from './paths';

const hex = (text: string) => Buffer.from(text, 'utf8').toString('hex');
const langs = ['fr', 'en'];
const texts = ['ÉLODIE', 'élodie', 'Straße', 'ΣΑΣ ΟΔΟΣ', 'İstanbul', 'ﬁn', 'Ǆemal', 'Åsa', 'ñandú', '한글', 'Ꭰꭰ', ''];
const illFormed = ['ff', 'c3', 'e280', 'eda080', 'f4908080', '41c328', 'c0af'];
const pairs: [string, string][] = [
  ['a', 'B'], ['é', 'e'], ['e', 'é'], ['Émile', 'emile'], ['côte', 'coté'], ['cote', 'côte'], ['Zoé', 'zoe'],
  ['', 'a'], ['ß', 'ss'], ['œuvre', 'oeuvre'], ['P2', 'P10'], ['dossier 9', 'dossier 10'], ['Ødegaard', 'Oz'],
  ['2026-03-05T10:00:00.000Z', '2026-03-05T09:00:00.000Z'], ['l’été', "l'ete"], ['Ñ', 'N'],
];

function cases(): object[] {
  const list: object[] = [];
  for (const lang of langs) {
    for (const n of [0, 0.5, 1, 1.5, 2, 3, 21, 100.5, 1e6, 1.5e6, 2e6, 1e7]) list.push({ op: 'plural', lang, n });
    for (const [a, b] of pairs) {
      for (const numeric of [false, true]) list.push({ op: 'compare', lang, a: hex(a), b: hex(b), numeric });
    }
    for (const bytes of illFormed) list.push({ op: 'compare', lang, a: bytes, b: hex('a'), numeric: false });
    for (const [y, m, d] of [[5, 1, 2], [987, 3, 5], [1000, 12, 31], [1999, 7, 14], [2026, 8, 19], [2026, 2, 1]]) {
      list.push({ op: 'longDate', lang, y, m, d });
    }
  }
  for (const op of ['lower', 'upper', 'nfd']) {
    for (const text of texts) list.push({ op, a: hex(text) });
    for (const bytes of illFormed) list.push({ op, a: bytes });
  }
  const codePoints = [0x41, 0xc9, 0xdf, 0x130, 0x131, 0x17f, 0x1c4, 0x1c5, 0x345, 0x390, 0x3a3, 0x3c2, 0x1e9e, 0x1f88,
                      0x1fbe, 0x212a, 0x2126, 0x13a0, 0x13f8, 0xab70, 0x10400, 0x1e900, 0xff21];
  for (const c of codePoints) list.push({ op: 'fold', c });
  return list;
}

test('the Intl bridge answers as ICU does', () => {
  const file = join(mkdtempSync(join(tmpdir(), 'geno-intl-')), 'cases.json');
  writeFileSync(file, JSON.stringify(cases()));
  const icu = JSON.parse(execFileSync(requireFile(nativeOracle), [file], { encoding: 'utf8' }));
  const intl = JSON.parse(execFileSync(process.execPath, ['--no-experimental-fetch', requireFile(wasmOracle), file],
                                       { encoding: 'utf8' }));
  const questions = cases();
  assert.equal(intl.length, icu.length);
  for (let i = 0; i < icu.length; ++i) assert.deepEqual(intl[i], icu[i], JSON.stringify(questions[i]));
});

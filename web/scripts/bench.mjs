// Median times of the module's layout and SVG drawing of one genogram file,
// beside the native command line's own layout time (layout --measures).
//
//   node scripts/bench.mjs FILE [RUNS]       (after the build; RUNS default 15)

import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const [file, runsText] = process.argv.slice(2);
const runs = Number(runsText ?? 15);
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const time = (work) => {
  const start = performance.now();
  work();
  return performance.now() - start;
};

const factory = createRequire(import.meta.url)(join(web, 'dist-tests', 'genogramme.cjs'));
const m = await factory({ wasmBinary: readFileSync(join(web, 'dist', 'genogramme.wasm')) });
const text = readFileSync(file, 'utf8');
m.layout(text, '');
m.svg(text, '{}');
const layout = median(Array.from({ length: runs }, () => time(() => m.layout(text, ''))));
const svg = median(Array.from({ length: runs }, () => time(() => m.svg(text, '{}'))));
const cli = process.env.GENOGRAMME_CLI ?? join(web, '..', 'build', 'src', 'cli', 'genogramme-cli');
const native = median(Array.from({ length: runs }, () =>
  JSON.parse(execFileSync(cli, ['layout', file, '--measures'], { encoding: 'utf8' })).measures.milliseconds));
console.log(`module: layout ${layout.toFixed(1)} ms, read + layout + SVG ${svg.toFixed(1)} ms (median of ${runs}); ` +
            `native layout ${native.toFixed(1)} ms`);

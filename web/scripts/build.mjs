// Builds the site into web/dist: the page bundle (esbuild), the core module
// (genogramme.js + .wasm, from the WebAssembly build), the styles with the
// desktop theme's colours, the manifest and the licences; and the tests into
// web/dist-tests.
//
//   node scripts/build.mjs            (GENOGRAMME_WASM_DIR: where genogramme.js is,
//                                      default ../build-wasm/web/module)

import { build } from 'esbuild';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const root = resolve(web, '..');
const dist = join(web, 'dist');
const wasmDir = process.env.GENOGRAMME_WASM_DIR ?? join(root, 'build-wasm', 'web', 'module');
const version = /project\(genogramme VERSION ([0-9.]+)/.exec(readFileSync(join(root, 'CMakeLists.txt'), 'utf8'))[1];

rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });

// The desktop theme's palette (src/app/kit/theme.h) as CSS custom properties:
// kInkSoft becomes --ink-soft.
function themeTokens() {
  const header = readFileSync(join(root, 'src', 'app', 'kit', 'theme.h'), 'utf8');
  const lines = [];
  for (const [, name, value] of header.matchAll(/constexpr const char\* k(\w+) = "([^"]+)";/g)) {
    lines.push(`  --${name.replace(/([a-z])([A-Z])/g, '$1-$2').toLowerCase()}: ${value};`);
  }
  if (lines.length === 0) throw new Error('no colours found in theme.h');
  return `/* Made by scripts/build.mjs from the desktop theme; do not edit. */\n:root {\n${lines.join('\n')}\n}\n`;
}

const define = { __VERSION__: JSON.stringify(version) };
const common = { bundle: true, target: 'es2022', jsx: 'automatic', jsxImportSource: 'preact', define, logLevel: 'warning' };

await build({ ...common, entryPoints: [join(web, 'src', 'main.tsx')], outfile: join(dist, 'app.js'), format: 'esm',
              minify: true, sourcemap: true });

for (const file of ['genogramme.js', 'genogramme.wasm']) {
  const from = join(wasmDir, file);
  if (!existsSync(from)) throw new Error(`${from} is missing: build the WebAssembly module first (scripts/web.sh)`);
  copyFileSync(from, join(dist, file));
}
for (const file of readdirSync(join(web, 'static'))) copyFileSync(join(web, 'static', file), join(dist, file));
copyFileSync(join(root, 'resources', 'icons', 'genogramme.svg'), join(dist, 'icon.svg'));
writeFileSync(join(dist, 'tokens.css'), themeTokens());
const licence = (path) => readFileSync(path, 'utf8').trim();
writeFileSync(join(dist, 'THIRD-PARTY-LICENSES.md'), [
  '# Third-party licences', '',
  '## Preact', '', licence(join(web, 'node_modules', 'preact', 'LICENSE')), '',
  '## nlohmann/json', '', licence('/usr/share/doc/nlohmann-json3-dev/copyright'), '',
  '## Emscripten (libc++, musl)', '', licence('/usr/share/doc/emscripten/copyright'), ''].join('\n'));

// Tests: each web/test/*.test.ts(x) as an ES module for node's test runner.
const tests = readdirSync(join(web, 'test')).filter((f) => /\.test\.tsx?$/.test(f));
rmSync(join(web, 'dist-tests'), { recursive: true, force: true });
await build({ ...common, entryPoints: tests.map((f) => join(web, 'test', f)), outdir: join(web, 'dist-tests'),
              outExtension: { '.js': '.mjs' }, format: 'esm', platform: 'node', packages: 'external' });
// The module for the tests' require(): this folder's package is an ES module one.
copyFileSync(join(dist, 'genogramme.js'), join(web, 'dist-tests', 'genogramme.cjs'));
console.log(`site in ${dist}, ${tests.length} test files`);

// Where the web tests find the programs they compare with: the native build
// (CLI and ICU oracle) and the WebAssembly build, from the repository root.
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { join, resolve } from 'node:path';
import { loadCore, type Core, type ModuleFactory } from '../src/core';

export const root = resolve(fileURLToPath(new URL('.', import.meta.url)), '..', '..');
export const cli = process.env.GENOGRAMME_CLI ?? join(root, 'build', 'src', 'cli', 'genogramme-cli');
export const nativeOracle = process.env.GENOGRAMME_ORACLE ?? join(root, 'build', 'tests', 'web', 'locale_rules_oracle');
export const wasmOracle = join(process.env.GENOGRAMME_WASM_BUILD ?? join(root, 'build-wasm'), 'tests', 'web',
                               'locale_rules_oracle.js');
export const fixtures = join(root, 'tests', 'fixtures');

export function requireFile(path: string): string {
  if (!existsSync(path)) throw new Error(`${path} is missing: run scripts/test.sh, which builds it`);
  return path;
}

// The module as the page loads it, its .wasm handed over directly (node's
// own fetch cannot read a local file).
export async function moduleCore(): Promise<Core> {
  const dist = join(root, 'web', 'dist');
  const factory = createRequire(import.meta.url)(requireFile(join(root, 'web', 'dist-tests', 'genogramme.cjs'))) as ModuleFactory;
  return loadCore(factory, { wasmBinary: readFileSync(join(dist, 'genogramme.wasm')) });
}

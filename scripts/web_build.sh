#!/usr/bin/env bash
# Builds the browser program: the core compiled to WebAssembly (build-wasm/,
# with Debian's Emscripten), the npm packages of web/ (from its lockfile), and
# the site in web/dist. Sourced by web.sh and test.sh; not meant to be called
# alone. Expects the packages of setup.sh.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WASM_DIR="${GENOGRAMME_WASM_BUILD:-$ROOT/build-wasm}"

# Emscripten's optimiser needs acorn, which Debian keeps outside node's own path.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
if [[ ! -f "$WASM_DIR/build.ninja" ]]; then
  emcmake cmake -S "$ROOT" -B "$WASM_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$WASM_DIR" --parallel "$(nproc)"

# Reinstalled only when the lockfile changed since the last install.
if [[ ! -f "$ROOT/web/node_modules/.package-lock.json" || "$ROOT/web/package-lock.json" -nt "$ROOT/web/node_modules/.package-lock.json" ]]; then
  (cd "$ROOT/web" && npm ci --no-audit --no-fund)
fi
(cd "$ROOT/web" && GENOGRAMME_WASM_DIR="$WASM_DIR/web/module" node scripts/build.mjs)

#!/usr/bin/env bash
# Sets up, builds and runs every unit and offscreen GUI test, then builds the
# browser program and runs its tests (page logic, the module against the
# command line and ICU, a walk in headless Chromium).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/web_packages.sh"
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
source "$(dirname "${BASH_SOURCE[0]}")/web_build.sh"
(cd "$ROOT/web" && npx tsc --noEmit -p . && GENOGRAMME_CLI="$BUILD_DIR/src/cli/genogramme-cli" \
  GENOGRAMME_ORACLE="$BUILD_DIR/tests/web/locale_rules_oracle" GENOGRAMME_WASM_BUILD="$WASM_DIR" \
  node --test dist-tests/)

#!/usr/bin/env bash
# Sets up and builds the browser program, then serves it on 127.0.0.1 for a
# person to open (and install) in a browser:  scripts/web.sh [PORT]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/web_packages.sh"
GENOGRAMME_PACKAGES_ONLY=1 source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
source "$(dirname "${BASH_SOURCE[0]}")/web_build.sh"
exec node "$ROOT/web/scripts/serve.mjs" "${1:-8034}"

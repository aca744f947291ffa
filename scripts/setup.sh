#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), configures and
# builds. Sourced by run.sh and test.sh; not meant to be called alone.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${GENOGRAMME_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libicu-dev nlohmann-json3-dev libsqlite3-dev libssl-dev libsodium-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  poppler-utils
)
# Callers that need more (scripts/package.sh) name it here.
PACKAGES+=(${GENOGRAMME_EXTRA_PACKAGES[@]+"${GENOGRAMME_EXTRA_PACKAGES[@]}"})

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Some build packages are missing. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

# scripts/web.sh needs the packages only: it builds the browser program alone.
if [[ -n "${GENOGRAMME_PACKAGES_ONLY:-}" ]]; then return 0; fi

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${GENOGRAMME_CMAKE_ARGS[@]+"${GENOGRAMME_CMAKE_ARGS[@]}"} >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

#!/usr/bin/env bash
# The Debian packages the browser program needs beyond the desktop's: the
# core compiled to WebAssembly (emscripten; acorn for its optimiser when the
# node on the path is not Debian's), the page built with node and walked in
# Chromium. Sourced by test.sh and web.sh before setup.sh.
GENOGRAMME_EXTRA_PACKAGES=(emscripten node-acorn chromium)
# Debian's node and npm, unless a node is installed already (node packages
# from elsewhere carry their own npm and refuse Debian's).
if ! command -v node >/dev/null; then GENOGRAMME_EXTRA_PACKAGES+=(nodejs); fi
if ! command -v npm >/dev/null; then GENOGRAMME_EXTRA_PACKAGES+=(npm); fi

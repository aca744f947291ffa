#!/usr/bin/env bash
# Builds the Debian package of Génogramme with CPack and checks it:
#
#   scripts/package.sh            builds build-package/genogramme_<version>_amd64.deb
#   scripts/package.sh --install  then installs it with apt (as root) and asks
#                                 the installed program for its version
#
# The build sets up like scripts/run.sh (missing Debian packages installed
# with apt-get when run as root), plus the packaging tools: dpkg-dev for the
# library dependencies, lintian, desktop-file-utils and appstream.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
install_after=false
case "${1:-}" in
  "") ;;
  --install) install_after=true ;;
  *) echo "usage: scripts/package.sh [--install]" >&2; exit 2 ;;
esac

export GENOGRAMME_BUILD_DIR="${GENOGRAMME_PACKAGE_DIR:-$ROOT/build-package}"
GENOGRAMME_EXTRA_PACKAGES=(dpkg-dev lintian desktop-file-utils appstream)
# The program alone (no tests), compiled as the ordinary build is (so that
# ccache serves its objects), linked with read-only relocations.
GENOGRAMME_CMAKE_ARGS=(
  -DGENOGRAMME_BUILD_TESTS=OFF
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now"
)
# shellcheck source=setup.sh
source "$ROOT/scripts/setup.sh"

cd "$BUILD_DIR"
cpack -G DEB >/dev/null
package="$(ls -t "$BUILD_DIR"/genogramme_*.deb | head -n 1)"

echo "Checking the desktop entry, the AppStream data and the package"
desktop-file-validate package-files/*.desktop
# --no-net: the addresses it names (screenshot, home page) are the maker's
# site, not reachable from a build machine.
appstreamcli validate --no-net package-files/*.metainfo.xml
lintian --fail-on error --no-tag-display-limit "$package"
# What the program loads at run time is not found by the library scan: the
# package must name it itself.
depends="$(dpkg-deb --field "$package" Depends)"
for needed in qt6-qpa-plugins fonts-dejavu-core qt6-translations-l10n; do
  if [[ ", $depends," != *", $needed"[\ ,]* ]]; then
    echo "The package does not depend on $needed (Depends: $depends)" >&2
    exit 1
  fi
done

if $install_after; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y "$package"
  genogramme --version
  genogramme-cli --version
fi
echo "Package: $package"

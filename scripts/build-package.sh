#!/usr/bin/env bash
# Builds the Debian package of Quillon from the checkout: installs what is
# missing, makes the release build (the same one ./run makes, in
# build-release) and packs it with CPack. The last line printed is the path
# of the .deb.
#
#     scripts/build-package.sh
set -euo pipefail
QLN_TOP=$(cd "$(dirname "$0")/.." && pwd)
export QLN_TOP
. "$QLN_TOP/scripts/setup.sh"
qln_install_missing "${QLN_PACKAGES[@]}" "${QLN_PACKAGE_PACKAGES[@]}"
qln_install_npm
build="$QLN_TOP/build-release"
qln_build "$build" -DCMAKE_BUILD_TYPE=Release -DQLN_TESTS=OFF -DQLN_BENCH=OFF >&2
rm -f "$build"/packages/quillon_*.deb
(cd "$build" && cpack -G DEB --config CPackConfig.cmake) >&2
ls "$build"/packages/quillon_*.deb

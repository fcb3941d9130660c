#!/usr/bin/env bash
# Builds Folivane and makes its Debian package (build/package/folivane_VERSION_ARCH.deb, or
# under $FOLIVANE_BUILD_DIR), from the same install rules as `cmake --install`.
# Install it with: sudo apt-get install ./build/package/folivane_*.deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FOLIVANE_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
cd "$build"
timeout 1800 cpack --config "$build/CPackConfig.cmake" -B "$build/package"
ls -l "$build"/package/folivane_*.deb

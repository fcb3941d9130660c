#!/usr/bin/env bash
# Builds Folivane and runs it: the window when there is a display, otherwise the bundled sample
# documents are converted headlessly and the folder with their PNG pages is printed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FOLIVANE_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/bin/folivane" "$@"
fi
out="${FOLIVANE_OUT:-$HOME/Folivane-samples}"
status=0
"$build/bin/folivane-cli" --out "$out" "$build/bin/Samples" || status=$?
echo "PNG pages of the sample documents are in: $out"
exit $status

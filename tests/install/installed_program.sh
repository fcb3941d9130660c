#!/usr/bin/env bash
# Installs the build into a throw-away root and converts the installed samples with the installed
# command line: everything the programs look for beside themselves must be installed with them.
# Usage: installed_program.sh BUILD_DIR SAMPLE_PAGES_TSV
set -euo pipefail
build="$1"
pages_tsv="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr/local >/dev/null
app="$root/usr/local/lib/folivane"
for f in folivane folivane-cli folivane-engine libfolivane-engine-uno.so HAND-M.CUR drag.ico; do
  [ -e "$app/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -e "$root/usr/local/share/applications/folivane.desktop" ] || { echo "no desktop entry"; exit 1; }
for f in folivane folivane-cli; do
  [ -x "$root/usr/local/bin/$f" ] || { echo "not on the search path: $f"; exit 1; }
done
"$root/usr/local/bin/folivane-cli" --out "$root/out" "$app/Samples"
expected=$(awk -F'\t' '{s+=$2} END{print s}' "$pages_tsv")
written=$(find "$root/out" -name '*.png' | wc -l)
[ "$written" -eq "$expected" ] || { echo "wrote $written page images, expected $expected"; exit 1; }
echo "installed program converted the samples: $written pages"

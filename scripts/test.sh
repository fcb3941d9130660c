#!/usr/bin/env bash
# Builds Folivane and runs the whole test suite (headless).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FOLIVANE_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
corpus="${FOLIVANE_CORPUS_DIR:-$(sed -n 's/^FOLIVANE_CORPUS_DIR:PATH=//p' "$build/CMakeCache.txt")}"
if [ ! -f "$corpus/corpus.tsv" ]; then
  echo "No test corpus at $corpus: the corpus suites are reported as skipped (FOLIVANE_CORPUS_DIR names another folder)."
fi
cd "$build"
ctest --output-on-failure -j 2 "$@"

#!/usr/bin/env bash
# Converts every document LibreOffice can open from the corpus at 96 dpi twice: with folivane-cli,
# and with the pipeline a user would otherwise use (soffice --convert-to pdf, then pdftoppm -png).
# Prints both wall times, the ratio, pages per second and peak memory.
# Usage: bench/convert_vs_pipeline.sh [BUILD_DIR] [CORPUS_DIR]
# Needs: a build (BUILD_DIR/bin/folivane-cli, default ./build) and the corpus (CORPUS_DIR, else
# $FOLIVANE_CORPUS_DIR, else ../shared/corpus: corpus.tsv and the documents it lists). Without
# either it says what is missing and exits with 2. soffice gets $FOLIVANE_OFFICE_TIMEOUT seconds (1800).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/corpus.sh"
source "$root/scripts/lib/office.sh"
build="${1:-$root/build}"
corpus="$(corpus_dir "${2:-}")"
if [ ! -x "$build/bin/folivane-cli" ]; then
  echo "convert_vs_pipeline needs a build: $build/bin/folivane-cli is missing (bash scripts/build.sh makes it)." >&2
  exit 2
fi
corpus_present "$corpus" || { echo "convert_vs_pipeline needs the corpus." >&2; exit 2; }
export FOLIVANE_OFFICE_TIMEOUT="${FOLIVANE_OFFICE_TIMEOUT:-1800}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mapfile -t docs < <(corpus_convertible "$corpus" | cut -f1)
if [ ${#docs[@]} -eq 0 ]; then
  echo "$corpus/corpus.tsv lists no document LibreOffice can convert." >&2
  exit 2
fi
paths=()
for d in "${docs[@]}"; do paths+=("$corpus/$d"); done
expected=$(corpus_convertible "$corpus" | awk -F'\t' '{s += $2} END {print s}')

measure() { # label, command...: runs it under /usr/bin/time, prints seconds and peak KiB
  local label="$1"; shift
  /usr/bin/time -f "%e %M" -o "$work/$label.time" "$@" >"$work/$label.log" 2>&1 || true
}

# Warm both engines' profiles once so neither pays a first-start cost in the measurement.
"$build/bin/folivane-cli" --out "$work/warm" "${paths[0]}" >/dev/null 2>&1 || true
office_convert "$work/lo-profile" pdf "$work/warm" "${paths[0]}" || true

measure ours "$build/bin/folivane-cli" --out "$work/ours" "${paths[@]}"
ours_pages=$(find "$work/ours" -name '*.png' | wc -l)

pipeline() {
  mkdir -p "$work/pdf" "$work/theirs"
  office_convert "$work/lo-profile" pdf "$work/pdf" "$@"
  for pdf in "$work"/pdf/*.pdf; do
    timeout 600 pdftoppm -r 96 -png "$pdf" "$work/theirs/$(basename "$pdf" .pdf)"
  done
}
export -f pipeline office_convert office_run; export work
measure theirs bash -c 'pipeline "$@"' _ "${paths[@]}"
theirs_pages=$(find "$work/theirs" -name '*.png' | wc -l)

read -r ours_s ours_kb <"$work/ours.time"
read -r theirs_s theirs_kb <"$work/theirs.time"
echo "documents: ${#paths[@]}, pages expected (LibreOffice's count): $expected"
printf 'folivane-cli:              %7.2f s  %4d pages  %6.1f pages/s  peak RSS %6.1f MiB (largest process)\n' \
  "$ours_s" "$ours_pages" "$(echo "$ours_pages / $ours_s" | bc -l)" "$(echo "$ours_kb / 1024" | bc -l)"
printf 'soffice pdf + pdftoppm:    %7.2f s  %4d pages  %6.1f pages/s  peak RSS %6.1f MiB\n' \
  "$theirs_s" "$theirs_pages" "$(echo "$theirs_pages / $theirs_s" | bc -l)" "$(echo "$theirs_kb / 1024" | bc -l)"
printf 'ratio ours / theirs (time): %.3f  (speed-up %.1fx)\n' "$(echo "$ours_s / $theirs_s" | bc -l)" "$(echo "$theirs_s / $ours_s" | bc -l)"

#!/usr/bin/env bash
# Converts every document LibreOffice can open from the corpus at 96 dpi twice: with folivane-cli,
# and with the pipeline a user would otherwise use (soffice --convert-to pdf, then pdftoppm -png).
# Prints both wall times, the ratio, pages per second and peak memory.
# Usage: bench/convert_vs_pipeline.sh [BUILD_DIR] [CORPUS_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
corpus="${2:-$root/../shared/corpus}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The convertible documents: those with a LibreOffice page count that are not deliberately broken.
mapfile -t docs < <(awk -F'\t' 'NR==1{for(i=1;i<=NF;i++)c[$i]=i; next}
  $c["lo_pages"]!="" && $c["notes"] !~ /^BAD INPUT/ {print $c["file"]}' "$corpus/corpus.tsv")
paths=()
for d in "${docs[@]}"; do paths+=("$corpus/$d"); done
expected=$(awk -F'\t' 'NR==1{for(i=1;i<=NF;i++)c[$i]=i; next}
  $c["lo_pages"]!="" && $c["notes"] !~ /^BAD INPUT/ {s+=$c["lo_pages"]} END{print s}' "$corpus/corpus.tsv")

measure() { # label, command...: runs it under /usr/bin/time, prints seconds and peak KiB
  local label="$1"; shift
  /usr/bin/time -f "%e %M" -o "$work/$label.time" "$@" >"$work/$label.log" 2>&1 || true
}

# Warm both engines' profiles once so neither pays a first-start cost in the measurement.
"$build/bin/folivane-cli" --out "$work/warm" "${paths[0]}" >/dev/null 2>&1 || true
soffice --headless "-env:UserInstallation=file://$work/lo-profile" --convert-to pdf --outdir "$work/warm" "${paths[0]}" >/dev/null 2>&1 || true

measure ours "$build/bin/folivane-cli" --out "$work/ours" "${paths[@]}"
ours_pages=$(find "$work/ours" -name '*.png' | wc -l)

pipeline() {
  mkdir -p "$work/pdf" "$work/theirs"
  soffice --headless "-env:UserInstallation=file://$work/lo-profile" --convert-to pdf --outdir "$work/pdf" "$@" >/dev/null 2>&1
  for pdf in "$work"/pdf/*.pdf; do
    pdftoppm -r 96 -png "$pdf" "$work/theirs/$(basename "$pdf" .pdf)"
  done
}
export -f pipeline; export work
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

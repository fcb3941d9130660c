#!/usr/bin/env bash
# Converts every document LibreOffice can open from the corpus at 96 dpi: with folivane-cli at
# --jobs 1 and at --jobs 2, and with the pipeline a user would otherwise use (soffice
# --convert-to pdf, then pdftoppm -png). Prints, in one run: each side's wall time, pages and
# pages per second, the ratio ours / theirs, the peak memory of our engine workers together and
# of each whole process tree, and checks that every side produced the same number of pages and
# that --jobs 2 wrote the same files as --jobs 1 (saying which differ in bytes), and where our
# time went, stage by stage (FOLIVANE_STAGE_TIMES). Exits with 1 when a check fails.
#
# Memory is the resident set size (RSS) summed over processes, sampled every 100 ms from /proc
# by bench/tree_memory (ps would take a fifth of a core from the side it measures):
# "workers" sums the folivane-engine processes (LibreOffice runs inside them), "tree" the command
# with all its descendants (folivane-cli and its workers; soffice, soffice.bin and pdftoppm).
# Shared pages count once per process, so the sums are upper bounds.
#
# Usage: bench/convert_vs_pipeline.sh [BUILD_DIR] [CORPUS_DIR]
# Needs: a build (BUILD_DIR/bin/folivane-cli, default ./build) and the corpus (CORPUS_DIR, else
# $FOLIVANE_CORPUS_DIR, else ../shared/corpus: corpus.tsv and the documents it lists). Without
# either it says what is missing and exits with 2. soffice gets $FOLIVANE_OFFICE_TIMEOUT seconds
# (1800), each pdftoppm 600 s, each folivane-cli run 3600 s.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/corpus.sh"
source "$root/scripts/lib/office.sh"
build="${1:-$root/build}"
corpus="$(corpus_dir "${2:-}")"
if [ ! -x "$build/bin/folivane-cli" ] || [ ! -x "$build/bin/tree_memory" ]; then
  echo "convert_vs_pipeline needs a build: $build/bin/folivane-cli or $build/bin/tree_memory is missing (bash scripts/build.sh makes them)." >&2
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

# measure LABEL COMMAND...: runs the command; writes "SECONDS TREE_PEAK_KIB WORKERS_PEAK_KIB" to
# $work/LABEL.measure and its output to $work/LABEL.log.
measure() {
  local label="$1"; shift
  local start end pid sampler tree_peak workers_peak
  start=$(date +%s.%N)
  "$@" >"$work/$label.log" 2>&1 &
  pid=$!
  "$build/bin/tree_memory" "$pid" >"$work/$label.memory" &
  sampler=$!
  wait "$pid" || true
  end=$(date +%s.%N)
  wait "$sampler" || true
  read -r tree_peak workers_peak <"$work/$label.memory" || { tree_peak=0; workers_peak=0; }
  echo "$(echo "$end - $start" | bc -l) $tree_peak $workers_peak" >"$work/$label.measure"
}

ours() { # JOBS OUT_DIR
  FOLIVANE_STAGE_TIMES=1 timeout --kill-after=15 3600 "$build/bin/folivane-cli" --jobs "$1" --out "$2" "${paths[@]}"
}

pipeline() {
  mkdir -p "$work/pdf" "$work/theirs"
  office_convert "$work/lo-profile" pdf "$work/pdf" "$@"
  for pdf in "$work"/pdf/*.pdf; do
    timeout 600 pdftoppm -r 96 -png "$pdf" "$work/theirs/$(basename "$pdf" .pdf)"
  done
}
export -f pipeline office_convert office_run; export work

# Warm both sides' profiles (two workers' for ours) so that no side pays a first start.
timeout 600 "$build/bin/folivane-cli" --jobs 2 --out "$work/warm" "${paths[@]:0:2}" >/dev/null 2>&1 || true
office_convert "$work/lo-profile" pdf "$work/warm" "${paths[0]}" || true

measure jobs1 ours 1 "$work/jobs1"
measure jobs2 ours 2 "$work/jobs2"
measure theirs bash -c 'pipeline "$@"' _ "${paths[@]}"

count() { find "$1" -name '*.png' 2>/dev/null | wc -l; }
jobs1_pages=$(count "$work/jobs1")
jobs2_pages=$(count "$work/jobs2")
theirs_pages=$(count "$work/theirs")
read -r jobs1_s jobs1_tree jobs1_workers <"$work/jobs1.measure"
read -r jobs2_s jobs2_tree jobs2_workers <"$work/jobs2.measure"
read -r theirs_s theirs_tree _ <"$work/theirs.measure"

mib() { echo "$1 / 1024" | bc -l; }
line() { # LABEL SECONDS PAGES TREE_KIB [WORKERS_KIB]
  printf '%-26s %7.2f s  %4d pages  %6.1f pages/s  peak RSS: tree %6.1f MiB' "$1" "$2" "$3" "$(echo "$3 / $2" | bc -l)" "$(mib "$4")"
  if [ -n "${5:-}" ]; then printf ', workers together %6.1f MiB' "$(mib "$5")"; fi
  printf '\n'
}

echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo), $(uname -r)"
echo "documents: ${#paths[@]}, pages expected (LibreOffice's count): $expected, at 96 dpi"
line "folivane-cli --jobs 1:" "$jobs1_s" "$jobs1_pages" "$jobs1_tree" "$jobs1_workers"
line "folivane-cli --jobs 2:" "$jobs2_s" "$jobs2_pages" "$jobs2_tree" "$jobs2_workers"
line "soffice pdf + pdftoppm:" "$theirs_s" "$theirs_pages" "$theirs_tree"
printf 'ratio ours / theirs (time): %.3f with --jobs 2, %.3f with --jobs 1 (speed-up %.1fx, %.1fx)\n' \
  "$(echo "$jobs2_s / $theirs_s" | bc -l)" "$(echo "$jobs1_s / $theirs_s" | bc -l)" \
  "$(echo "$theirs_s / $jobs2_s" | bc -l)" "$(echo "$theirs_s / $jobs1_s" | bc -l)"

# Where our time went: engine requests (load and lay out, paint, selection and indents), PNG
# encoding on the writer threads, and the document loop waiting for the encoder.
for j in 1 2; do
  printf -- '--jobs %s %s\n' "$j" "$(grep -h '^stages' "$work/jobs$j.log" || echo 'stages: not reported')"
done

status=0
if [ "$jobs1_pages" -eq "$theirs_pages" ] && [ "$jobs2_pages" -eq "$theirs_pages" ]; then
  echo "check: both sides produced $theirs_pages pages"
else
  echo "check FAILED: pages differ: --jobs 1 $jobs1_pages, --jobs 2 $jobs2_pages, pipeline $theirs_pages"
  status=1
fi
# The same files, and the same bytes in each but for what LibreOffice itself draws differently
# from one run to the next (a time field; a hairline's anti-aliasing): listed, not failed.
if [ "$(cd "$work/jobs1" && find . -name '*.png' | sort)" != "$(cd "$work/jobs2" && find . -name '*.png' | sort)" ]; then
  echo "check FAILED: --jobs 2 and --jobs 1 wrote different files"
  status=1
else
  mapfile -t differing < <(cd "$work/jobs1" && find . -name '*.png' | sort | while read -r f; do
    cmp -s "$f" "$work/jobs2/$f" || echo "${f#./}"; done)
  echo "check: --jobs 2 wrote the same $jobs1_pages files as --jobs 1, $((jobs1_pages - ${#differing[@]})) of them byte for byte"
  if [ ${#differing[@]} -gt 0 ]; then
    echo "  differing bytes (LibreOffice's run-to-run variation; two --jobs 1 runs differ alike): ${differing[*]}"
  fi
fi
exit "$status"

#!/usr/bin/env bash
# Converts every document LibreOffice can open from the corpus at one resolution (96 dpi, or
# $FOLIVANE_BENCH_DPI: the figures are quoted at 96, 150, 300 and 600): with folivane-cli at
# --jobs 1 and at --jobs 2, and with the two routes a user would otherwise script, both on both
# cores: two soffice processes (--convert-to pdf, half of the documents each), then every PDF
# drawn by pdftoppm -png, or by MuPDF's `mutool draw`, two at a time through GNU parallel.
# Prints, in one run: each side's wall time, CPU time (user + system of the whole process tree,
# as the kernel accounts it) with its system part, minor page faults per page, pages, CPU per
# page and peak memory; the ratios ours / theirs; the
# CPU split by stage (FOLIVANE_STAGE_TIMES on our side, each route's steps on the other); and
# checks that every side produced the same number of pages and that --jobs 2 wrote the same
# files as --jobs 1 (saying which differ in bytes). Exits with 1 when a check fails. Then
# $FOLIVANE_BENCH_PAIRS (3) more pairs, --jobs 2 and the whole MuPDF route (its PDFs made again)
# in turn, and each pair's ratios with their median: one run of either side can be lucky.
#
# Memory: "tree" is the resident set size (RSS) summed over the command and all its descendants,
# "workers" over the folivane-engine processes (LibreOffice runs inside them), sampled every
# 100 ms from /proc by bench/tree_memory (ps would take a fifth of a core from the side it
# measures); shared pages count once per process, so the sums are upper bounds. "largest" is
# /usr/bin/time's maximum resident set size: that of the largest single process.
#
# Usage: bench/convert_vs_pipeline.sh [BUILD_DIR] [CORPUS_DIR]
# Needs: a build (BUILD_DIR/bin/folivane-cli, default ./build) and the corpus (CORPUS_DIR, else
# $FOLIVANE_CORPUS_DIR, else ../shared/corpus: corpus.tsv and the documents it lists). Without
# either it says what is missing and exits with 2. Installs mupdf-tools when missing (for this
# benchmark only). Each soffice gets $FOLIVANE_OFFICE_TIMEOUT seconds (1800), each pdftoppm and
# mutool 600 s, each folivane-cli run 3600 s.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/corpus.sh"
source "$root/scripts/lib/office.sh"
source "$root/scripts/lib/bench_tools.sh"
build="${1:-$root/build}"
corpus="$(corpus_dir "${2:-}")"
dpi="${FOLIVANE_BENCH_DPI:-96}"
# pdftoppm takes a quarter of an hour at 300 dpi and more above: FOLIVANE_BENCH_PDFTOPPM=0 leaves it out.
with_pdftoppm="${FOLIVANE_BENCH_PDFTOPPM:-1}"
if [ ! -x "$build/bin/folivane-cli" ] || [ ! -x "$build/bin/tree_memory" ]; then
  echo "convert_vs_pipeline needs a build: $build/bin/folivane-cli or $build/bin/tree_memory is missing (bash scripts/build.sh makes them)." >&2
  exit 2
fi
corpus_present "$corpus" || { echo "convert_vs_pipeline needs the corpus." >&2; exit 2; }
bench_tools convert_vs_pipeline mutool parallel pdftoppm /usr/bin/time || exit 2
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

# measure LABEL COMMAND...: runs the command; writes "WALL_S CPU_S TREE_PEAK_KIB WORKERS_PEAK_KIB
# LARGEST_KIB SYSTEM_S MINOR_FAULTS" to $work/LABEL.measure and its output to $work/LABEL.log.
measure() {
  local label="$1"; shift
  local start end pid sampler tree_peak workers_peak
  start=$(date +%s.%N)
  /usr/bin/time -o "$work/$label.time" -f '%U %S %M %R' bash -c '"$@"' _ "$@" >"$work/$label.log" 2>&1 &
  pid=$!
  "$build/bin/tree_memory" "$pid" >"$work/$label.memory" &
  sampler=$!
  wait "$pid" || true
  end=$(date +%s.%N)
  wait "$sampler" || true
  read -r tree_peak workers_peak <"$work/$label.memory" || { tree_peak=0; workers_peak=0; }
  read -r user system largest faults < <(tail -n 1 "$work/$label.time") || { user=0; system=0; largest=0; faults=0; }
  echo "$(echo "$end - $start" | bc -l) $(echo "$user + $system" | bc -l) $tree_peak $workers_peak $largest $system $faults" >"$work/$label.measure"
}

ours() { # JOBS OUT_DIR DOCUMENT...
  FOLIVANE_STAGE_TIMES=1 timeout --kill-after=15 3600 "$build/bin/folivane-cli" --dpi "$dpi" --jobs "$1" --out "$2" "${@:3}"
}

# The PDFs for both routes: two soffice processes, each on its own profile and half the list.
to_pdf() {
  mkdir -p "$work/pdf"
  local half=$(( ($# + 1) / 2 ))
  office_convert "$work/lo-profile-1" pdf "$work/pdf" "${@:1:half}" &
  local first=$!
  local status=0
  office_convert "$work/lo-profile-2" pdf "$work/pdf" "${@:half+1}" || status=$?
  wait "$first" || status=$?
  return "$status"
}
draw_pdftoppm() { # PDF OUT_DIR
  timeout 600 pdftoppm -r "$dpi" -png "$1" "$2/$(basename "$1" .pdf)"
}
draw_mutool() { # PDF OUT_DIR
  timeout 600 mutool draw -q -r "$dpi" -o "$2/$(basename "$1" .pdf)-%d.png" "$1"
}
draw_all() { # DRAWER OUT_DIR
  mkdir -p "$2"
  find "$work/pdf" -name '*.pdf' -print0 | SHELL=/bin/bash parallel --will-cite -0 --jobs 2 "$1" {} "$2"
}
# The MuPDF route as a whole, for the pairs: PDFs made afresh, then drawn.
mupdf_route() { # OUT_DIR DOCUMENT...
  rm -rf "$work/pdf" "$1"
  to_pdf "${@:2}" && draw_all draw_mutool "$1"
}
export -f ours to_pdf draw_all draw_pdftoppm draw_mutool mupdf_route office_convert office_run; export work build dpi

# Warm every side's profiles (two workers' for ours) so that no side pays a first start.
timeout 600 "$build/bin/folivane-cli" --jobs 2 --out "$work/warm" "${paths[@]:0:2}" >/dev/null 2>&1 || true
office_convert "$work/lo-profile-1" pdf "$work/warm" "${paths[0]}" || true
office_convert "$work/lo-profile-2" pdf "$work/warm" "${paths[1]}" || true

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
measure jobs1 ours 1 "$work/jobs1" "${paths[@]}"
measure jobs2 ours 2 "$work/jobs2" "${paths[@]}"
measure pdf to_pdf "${paths[@]}"
if [ "$with_pdftoppm" = 1 ]; then measure pdftoppm draw_all draw_pdftoppm "$work/pdftoppm"; else echo "0 0 0 0 0 0 0" >"$work/pdftoppm.measure"; mkdir -p "$work/pdftoppm"; fi
measure mutool draw_all draw_mutool "$work/mutool"

count() { find "$1" -name '*.png' 2>/dev/null | wc -l; }
declare -A pages wall cpu tree workers largest sys faults
for side in jobs1 jobs2 pdf pdftoppm mutool; do
  read -r "wall[$side]" "cpu[$side]" "tree[$side]" "workers[$side]" "largest[$side]" "sys[$side]" "faults[$side]" <"$work/$side.measure"
done
for side in jobs1 jobs2 pdftoppm mutool; do pages[$side]=$(count "$work/$side"); done
[ "$with_pdftoppm" = 1 ] || pages[pdftoppm]=${pages[mutool]}
# A route is its PDF step and its drawing step, one after the other.
for side in pdftoppm mutool; do
  wall[$side]=$(echo "${wall[pdf]} + ${wall[$side]}" | bc -l)
  cpu[$side]=$(echo "${cpu[pdf]} + ${cpu[$side]}" | bc -l)
  sys[$side]=$(echo "${sys[pdf]} + ${sys[$side]}" | bc -l)
  faults[$side]=$(( faults[pdf] + faults[$side] ))
  [ "${tree[pdf]}" -gt "${tree[$side]}" ] && tree[$side]=${tree[pdf]}
  [ "${largest[pdf]}" -gt "${largest[$side]}" ] && largest[$side]=${largest[pdf]}
done

mib() { echo "$1 / 1024" | bc -l; }
line() { # LABEL SIDE
  local s="$2"
  printf '%-34s %7.2f s  CPU %7.2f s (system %6.2f s, %4.1f%%)  %4d pages  %6.1f CPU ms/page  %6.0f faults/page  peak RSS MiB: tree %6.1f, largest %6.1f' "$1" "${wall[$s]}" \
    "${cpu[$s]}" "${sys[$s]}" "$(echo "100 * ${sys[$s]} / ${cpu[$s]}" | bc -l)" "${pages[$s]}" "$(echo "1000 * ${cpu[$s]} / ${pages[$s]}" | bc -l)" \
    "$(echo "${faults[$s]} / ${pages[$s]}" | bc -l)" "$(mib "${tree[$s]}")" "$(mib "${largest[$s]}")"
  if [ "${workers[$s]}" -gt 0 ]; then printf ', workers %6.1f' "$(mib "${workers[$s]}")"; fi
  printf '\n'
}
ratio() { printf '%.3f' "$(echo "$1 / $2" | bc -l)"; }
ratio_pdftoppm() { if [ "$with_pdftoppm" = 1 ]; then ratio "$1" "$2"; else printf 'n/a'; fi; }

echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo), $(uname -r); load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "documents: ${#paths[@]}, pages expected (LibreOffice's count): $expected, at $dpi dpi"
line "folivane-cli --jobs 1:" jobs1
line "folivane-cli --jobs 2:" jobs2
if [ "$with_pdftoppm" = 1 ]; then line "2 x soffice pdf + pdftoppm (par.):" pdftoppm; else echo "2 x soffice pdf + pdftoppm (par.):  left out (FOLIVANE_BENCH_PDFTOPPM=0)"; fi
line "2 x soffice pdf + mutool (par.):" mutool
printf 'ratio ours (--jobs 2) / theirs, wall: %s against mutool, %s against pdftoppm; CPU: %s, %s\n' \
  "$(ratio "${wall[jobs2]}" "${wall[mutool]}")" "$(ratio_pdftoppm "${wall[jobs2]}" "${wall[pdftoppm]}")" \
  "$(ratio "${cpu[jobs2]}" "${cpu[mutool]}")" "$(ratio_pdftoppm "${cpu[jobs2]}" "${cpu[pdftoppm]}")"

# Where the time went. Ours: engine requests (open; layout to the end; the print to PDF, as the
# engine reports it; drawing a page and sending its pixels; selection and indents) with the
# engine worker's CPU, and PNG encoding on the writer threads (its filter and deflate parts).
for j in 1 2; do
  grep -h '^stage' "$work/jobs$j.log" | sed "s/^/--jobs $j /" || echo "--jobs $j stages: not reported"
  # The same CPU line per page: "load 7.1 ms, ..." (encode's parts after it).
  grep -h '^stage CPU' "$work/jobs$j.log" | sed 's/^[^:]*: //' | tr ',(' '\n\n' | tr -d ')' |
    awk -v pages="${pages[jobs$j]}" -v j="$j" 'NF && pages > 0 {n++; printf "%s%s %.1f ms", (n > 1 ? ", " : "--jobs " j " stage CPU per page: "), $1, 1000 * $2 / pages} END {if (n) print ""}' || true
done
per_page() { echo "1000 * $1 / ${pages[mutool]}" | bc -l; }
printf 'routes, CPU: soffice x2 (load, layout, PDF export) %.2f s (wall %.2f s); pdftoppm (draw, encode) %.2f s; mutool (draw, encode) %.2f s\n' \
  "${cpu[pdf]}" "${wall[pdf]}" "$(echo "${cpu[pdftoppm]} - ${cpu[pdf]}" | bc -l)" "$(echo "${cpu[mutool]} - ${cpu[pdf]}" | bc -l)"
printf 'routes, CPU per page: soffice x2 %.1f ms; pdftoppm %.1f ms; mutool %.1f ms\n' "$(per_page "${cpu[pdf]}")" \
  "$(per_page "$(echo "${cpu[pdftoppm]} - ${cpu[pdf]}" | bc -l)")" "$(per_page "$(echo "${cpu[mutool]} - ${cpu[pdf]}" | bc -l)")"

status=0
if [ "${pages[jobs1]}" -eq "${pages[mutool]}" ] && [ "${pages[jobs2]}" -eq "${pages[mutool]}" ] && [ "${pages[pdftoppm]}" -eq "${pages[mutool]}" ]; then
  echo "check: every side produced ${pages[mutool]} pages"
else
  echo "check FAILED: pages differ: --jobs 1 ${pages[jobs1]}, --jobs 2 ${pages[jobs2]}, pdftoppm ${pages[pdftoppm]}, mutool ${pages[mutool]}"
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
  echo "check: --jobs 2 wrote the same ${pages[jobs1]} files as --jobs 1, $((pages[jobs1] - ${#differing[@]})) of them byte for byte"
  if [ ${#differing[@]} -gt 0 ]; then
    echo "  differing bytes (LibreOffice's run-to-run variation; two --jobs 1 runs differ alike): ${differing[*]}"
  fi
fi
pairs="${FOLIVANE_BENCH_PAIRS:-3}"
if [ "$pairs" -gt 0 ]; then
  median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
  : >"$work/pairs"
  for i in $(seq "$pairs"); do
    rm -rf "$work/pair-ours"
    measure pair-ours ours 2 "$work/pair-ours" "${paths[@]}"
    measure pair-route mupdf_route "$work/pair-route" "${paths[@]}"
    read -r ow oc _ <"$work/pair-ours.measure"
    read -r rw rc _ <"$work/pair-route.measure"
    printf 'pair %d: --jobs 2 %6.2f s (CPU %6.2f s), MuPDF route %6.2f s (CPU %6.2f s): wall %s, CPU %s\n' "$i" "$ow" "$oc" "$rw" "$rc" \
      "$(ratio "$ow" "$rw")" "$(ratio "$oc" "$rc")"
    echo "$(ratio "$ow" "$rw") $(ratio "$oc" "$rc")" >>"$work/pairs"
  done
  printf 'median of %d pairs, ours (--jobs 2) / MuPDF route: wall %s, CPU %s\n' "$pairs" \
    "$(cut -d' ' -f1 "$work/pairs" | median)" "$(cut -d' ' -f2 "$work/pairs" | median)"
fi
if [ -n "${FOLIVANE_BENCH_KEEP:-}" ]; then
  mkdir -p "$FOLIVANE_BENCH_KEEP" && cp -r "$work/jobs1" "$work/jobs2" "$FOLIVANE_BENCH_KEEP/"
  echo "kept: --jobs 1 and --jobs 2 pages in $FOLIVANE_BENCH_KEEP"
fi
exit "$status"

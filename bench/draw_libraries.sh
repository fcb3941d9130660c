#!/usr/bin/env bash
# Which library draws LibreOffice's printed PDFs fastest: the corpus is exported to PDF once
# (soffice, with the engine's settings for pictures), then every page is drawn at 96 dpi, one process at a time, by Poppler's Splash
# backend (pdftoppm, what the engine links), Poppler's Cairo backend (pdftocairo) and MuPDF
# (mutool draw), each writing uncompressed pixels so that no PNG encoder is timed. Prints each
# library's CPU seconds (user + system, /usr/bin/time) and CPU ms per page, and their ratios to
# Splash; checks that every library drew the same number of pages. Then, where it was built
# (BUILD_DIR/bin/pdf_draw_bench, which needs MuPDF's library: see bench/CMakeLists.txt), the same
# PDFs drawn in one process by the engine's own code and by MuPDF's library, with no program
# start and no file written, and how far apart their pixels are.
#
# Usage: bench/draw_libraries.sh [BUILD_DIR] [CORPUS_DIR]
# Needs the corpus (CORPUS_DIR, else $FOLIVANE_CORPUS_DIR, else ../shared/corpus); without it it
# says so and exits with 2. Installs mupdf-tools when missing (for this benchmark only). soffice
# gets $FOLIVANE_OFFICE_TIMEOUT seconds (1800), each drawing command 600 s. Pages at 96 dpi, or
# $FOLIVANE_BENCH_DPI.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib/corpus.sh"
source "$root/scripts/lib/office.sh"
source "$root/scripts/lib/bench_tools.sh"
build="${1:-$root/build}"
corpus="$(corpus_dir "${2:-}")"
dpi="${FOLIVANE_BENCH_DPI:-96}"
corpus_present "$corpus" || { echo "draw_libraries needs the corpus." >&2; exit 2; }
bench_tools draw_libraries mutool pdftoppm pdftocairo /usr/bin/time || exit 2
export FOLIVANE_OFFICE_TIMEOUT="${FOLIVANE_OFFICE_TIMEOUT:-1800}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mapfile -t docs < <(corpus_convertible "$corpus" | cut -f1)
paths=()
for d in "${docs[@]}"; do paths+=("$corpus/$d"); done
# Printed as the engine prints them: pictures at their own resolution, compressed without loss.
as_printed='pdf:writer_pdf_Export:{"ReduceImageResolution":{"type":"boolean","value":"false"},"UseLosslessCompression":{"type":"boolean","value":"true"}}'
office_convert "$work/profile" "$as_printed" "$work/pdf" "${paths[@]}"

# Each library draws every PDF into its own folder, page by page; the pixels are thrown away
# after each document so the folder stays small.
# (Poppler says so of LibreOffice's links without a proper rectangle, which draw nothing either way.)
splash() { timeout 600 pdftoppm -r "$dpi" "$1" "$2/p" 2> >(grep -v "Bad bounding box for annotation" >&2); }
cairo() { timeout 600 pdftocairo -r "$dpi" -tiff -tiffcompression none "$1" "$2/p" 2> >(grep -v "Bad bounding box for annotation" >&2); }
# (This Debian build of mutool says on every start that it has no colour management.)
mupdf() { timeout 600 mutool draw -q -r "$dpi" -o "$2/p-%d.pnm" "$1" 2> >(grep -v "ICC support is not available" >&2); }

declare -A cpu pages
for library in splash cairo mupdf; do
  out="$work/$library"
  mkdir -p "$out"
  total=0 count=0
  for pdf in "$work"/pdf/*.pdf; do
    /usr/bin/time -o "$work/time" -f '%U %S' bash -c "$(declare -f "$library"); dpi=$dpi; $library \"\$1\" \"\$2\"" _ "$pdf" "$out" \
      || echo "$library failed on $(basename "$pdf")" >&2
    read -r user system <"$work/time"
    total=$(echo "$total + $user + $system" | bc -l)
    count=$((count + $(find "$out" -type f | wc -l)))
    find "$out" -type f -delete
  done
  cpu[$library]=$total
  pages[$library]=$count
done

echo "PDFs: ${#paths[@]} documents exported by soffice; drawn at $dpi dpi, one process at a time"
for library in splash cairo mupdf; do
  printf '%-28s CPU %7.2f s  %4d pages  %6.1f CPU ms/page  ratio to Splash %.3f\n' \
    "$(case $library in splash) echo "Poppler Splash (pdftoppm)";; cairo) echo "Poppler Cairo (pdftocairo)";; mupdf) echo "MuPDF (mutool draw)";; esac)" \
    "${cpu[$library]}" "${pages[$library]}" "$(echo "1000 * ${cpu[$library]} / ${pages[$library]}" | bc -l)" \
    "$(echo "${cpu[$library]} / ${cpu[splash]}" | bc -l)"
done
if [ "${pages[splash]}" -eq "${pages[cairo]}" ] && [ "${pages[splash]}" -eq "${pages[mupdf]}" ]; then
  echo "check: every library drew ${pages[splash]} pages"
else
  echo "check FAILED: pages differ: Splash ${pages[splash]}, Cairo ${pages[cairo]}, MuPDF ${pages[mupdf]}"
  exit 1
fi
if [ -x "$build/bin/pdf_draw_bench" ]; then
  timeout 1200 "$build/bin/pdf_draw_bench" "$dpi" "$work"/pdf/*.pdf
else
  echo "In one process: not measured ($build/bin/pdf_draw_bench is not built: it needs MuPDF's library, see bench/CMakeLists.txt)."
fi

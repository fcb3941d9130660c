#!/usr/bin/env bash
# LibreOffice's own rendering of the corpus, made once per build: each convertible document as a
# PDF (soffice --convert-to pdf, a private profile) and pages.tsv with its page count and its first
# page's size in points. Tests compare our page counts, page sizes and page images with it, on the
# same machine and fonts.
# Usage: make_reference.sh CORPUS_DIR OUT_DIR ($FOLIVANE_CORPUS_DIR, when set, overrides CORPUS_DIR)
# Exits with 77 (skipped) when there is no corpus.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/lib/corpus.sh"
source "$here/../../scripts/lib/office.sh"
corpus="${FOLIVANE_CORPUS_DIR:-$1}"
out="$2"
corpus_present "$corpus" || { echo "SKIPPED: no corpus reference to make."; exit 77; }
mkdir -p "$out"
# Remade when the corpus list changes, another corpus is used, or the list lacks the page sizes.
if [ -s "$out/pages.tsv" ] && [ "$out/pages.tsv" -nt "$corpus/corpus.tsv" ] &&
  [ "$(head -n1 "$out/pages.tsv" | awk -F'\t' '{print NF}')" = 3 ] &&
  [ "$(cat "$out/corpus-dir" 2>/dev/null)" = "$corpus" ]; then
  exit 0
fi
mapfile -t docs < <(corpus_convertible "$corpus" | cut -f1)
if [ ${#docs[@]} -eq 0 ]; then
  echo "$corpus/corpus.tsv lists no document LibreOffice can convert." >&2
  exit 1
fi
paths=()
for d in "${docs[@]}"; do paths+=("$corpus/$d"); done
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
# Every document in one start; the limit is for all of them together.
FOLIVANE_OFFICE_TIMEOUT="${FOLIVANE_OFFICE_TIMEOUT:-750}" office_convert "$profile" pdf "$out" "${paths[@]}"
tmp="$out/pages.tsv.new"
: >"$tmp"
missing=()
for d in "${docs[@]}"; do
  pages="$(pdf_pages "$out/${d%.*}.pdf")"
  size="$(pdf_first_page_size "$out/${d%.*}.pdf")"
  [ -n "$pages" ] || missing+=("$d")
  printf '%s\t%s\t%s\n' "$d" "${pages:-0}" "${size:-0x0}" >>"$tmp"
done
if [ ${#missing[@]} -gt 0 ]; then
  # Recorded as 0 pages: the tests then fail on those documents alone.
  echo "LibreOffice made no PDF of: ${missing[*]}" >&2
fi
echo "$corpus" >"$out/corpus-dir"
mv "$tmp" "$out/pages.tsv"
echo "LibreOffice's PDF export of ${#docs[@]} corpus documents is in $out"

#!/usr/bin/env bash
# LibreOffice's own rendering of the corpus, made once per build: each convertible document as a
# PDF (soffice --convert-to pdf, a private profile) and pages.tsv with its page count. Tests compare
# our page counts and page images with it, on the same machine and fonts.
# Usage: make_reference.sh CORPUS_DIR OUT_DIR
set -euo pipefail
corpus="$1"
out="$2"
mkdir -p "$out"
if [ -s "$out/pages.tsv" ] && [ "$out/pages.tsv" -nt "$corpus/corpus.tsv" ]; then
  exit 0
fi
mapfile -t docs < <(awk -F'\t' 'NR==1{for(i=1;i<=NF;i++)c[$i]=i; next}
  $c["lo_pages"]!="" && $c["notes"] !~ /^BAD INPUT/ {print $c["file"]}' "$corpus/corpus.tsv")
paths=()
for d in "${docs[@]}"; do paths+=("$corpus/$d"); done
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
soffice --headless --norestore "-env:UserInstallation=file://$profile" --convert-to pdf --outdir "$out" "${paths[@]}" >/dev/null 2>&1
tmp="$out/pages.tsv.new"
: >"$tmp"
for d in "${docs[@]}"; do
  pdf="$out/${d%.*}.pdf"
  pages=$(pdfinfo "$pdf" 2>/dev/null | awk '/^Pages:/{print $2}')
  printf '%s\t%s\n' "$d" "${pages:-0}" >>"$tmp"
done
mv "$tmp" "$out/pages.tsv"

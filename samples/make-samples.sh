#!/usr/bin/env bash
# Makes the sample documents in samples/documents from their sources in samples/src with
# LibreOffice, and records each one's page count (from LibreOffice's PDF export) in
# samples/pages.tsv. The results are committed, so building never needs this script; run it
# again after changing a source.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../scripts/lib/office.sh"
src="$here/src"
out="$here/documents"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
profile="$work/profile"

# source (in src/)              result (in documents/)     filter
conversions=(
  "letter.fodt                  letter.docx                docx:MS Word 2007 XML"
  "illustrated-report.fodt      illustrated-report.docx    docx:MS Word 2007 XML"
  "mixed-page-sizes.fodt        mixed-page-sizes.odt       odt:writer8"
  "meeting-minutes.fodt         meeting-minutes.doc        doc:MS Word 97"
  "japanese-notice.fodt         japanese-notice.docx       docx:MS Word 2007 XML"
)

rm -rf "$out"
mkdir -p "$out" "$work/in" "$work/out"
# The report's chart is kept as an SVG file of its own and embedded here.
sed "s|@CHART_SVG_BASE64@|$(base64 -w0 "$src/leaf-chart.svg")|" "$src/illustrated-report.fodt" > "$work/in/illustrated-report.fodt"

for line in "${conversions[@]}"; do
  read -r source result filter <<<"$line"
  input="$work/in/$source"
  [ -f "$input" ] || cp "$src/$source" "$input"
  office_convert "$profile" "$filter" "$work/out" "$input"
  mv "$work/out/${source%.*}.${result##*.}" "$out/$result"
done
# Rich text is its own source.
cp "$src/crumble-recipe.rtf" "$out/crumble-recipe.rtf"

printf 'name\tpages\n' > "$here/pages.tsv"
for doc in "$out"/*; do
  name="$(basename "$doc")"
  office_convert "$profile" pdf "$work/pdf" "$doc"
  pages="$(pdf_pages "$work/pdf/${name%.*}.pdf")"
  [ -n "$pages" ] || { echo "LibreOffice's PDF export of $name failed" >&2; exit 1; }
  printf '%s\t%s\n' "$name" "$pages" >> "$here/pages.tsv"
done
cat "$here/pages.tsv"

# The test corpus for scripts: real documents beside corpus.tsv, which lists each file with
# LibreOffice's page count (lo_pages) and notes ("BAD INPUT ..." for deliberately broken files).
# tests/support/corpus.h reads the same list for C++. Source this file.

# corpus_dir [DIR]: the corpus folder: DIR when given, else $FOLIVANE_CORPUS_DIR, else ../shared/corpus
# beside the source tree.
corpus_dir() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  echo "${1:-${FOLIVANE_CORPUS_DIR:-$root/../shared/corpus}}"
}

# corpus_present DIR: true when DIR holds corpus.tsv; otherwise says which folder is missing.
corpus_present() {
  if [ -f "$1/corpus.tsv" ]; then
    return 0
  fi
  echo "The corpus folder $1 is missing (no corpus.tsv there); set FOLIVANE_CORPUS_DIR to a corpus." >&2
  return 1
}

# corpus_convertible DIR: "FILE<TAB>PAGES" for every document LibreOffice can open (a page count)
# that is not a deliberately bad input.
corpus_convertible() {
  awk -F'\t' 'NR == 1 {for (i = 1; i <= NF; i++) column[$i] = i; next}
    $column["lo_pages"] ~ /^[0-9]+$/ && $column["notes"] !~ /^BAD INPUT/ {print $column["file"] "\t" $column["lo_pages"]}' \
    "$1/corpus.tsv"
}

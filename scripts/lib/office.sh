# LibreOffice for scripts: headless, on a private profile (a LibreOffice the user has open is
# neither used nor disturbed) and under a time limit, because a soffice that waits for something
# never ends by itself. Source this file; the limit is $FOLIVANE_OFFICE_TIMEOUT seconds (300).

# office_run PROFILE_DIR ARGUMENT...: runs soffice with these arguments; its output is shown only
# when it fails. Returns soffice's status, or fails with a message when the limit was reached.
office_run() {
  local profile="$1"
  shift
  local limit="${FOLIVANE_OFFICE_TIMEOUT:-300}"
  local log status=0
  log="$(mktemp)"
  # timeout signals soffice's whole process group, so soffice.bin goes too.
  timeout --kill-after=15 "$limit" soffice "-env:UserInstallation=file://$profile" --headless --norestore --nologo \
    "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "LibreOffice did not finish within $limit s and was stopped (FOLIVANE_OFFICE_TIMEOUT sets the limit): soffice $*" >&2
  elif [ "$status" -ne 0 ]; then
    echo "LibreOffice failed with status $status: soffice $*" >&2
    cat "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}

# office_convert PROFILE_DIR FILTER OUT_DIR DOCUMENT...: soffice --convert-to FILTER for the
# documents, all in one start. With no documents it fails at once: soffice given none never ends.
office_convert() {
  local profile="$1" filter="$2" out="$3"
  shift 3
  if [ "$#" -eq 0 ]; then
    echo "office_convert: no documents to convert to $filter; LibreOffice is not started." >&2
    return 1
  fi
  office_run "$profile" --convert-to "$filter" --outdir "$out" "$@"
}

# pdf_first_page_size PDF: the first page's size in points, "WIDTHxHEIGHT" as pdfinfo reads it, or
# nothing when the file is missing or unreadable.
pdf_first_page_size() {
  [ -f "$1" ] || return 0
  timeout 60 pdfinfo -f 1 -l 1 "$1" 2>/dev/null | awk '/^Page +1 size:/ {print $4 "x" $6; exit}'
}

# pdf_pages PDF: the page count pdfinfo reads, or nothing when the file is missing or unreadable.
pdf_pages() {
  [ -f "$1" ] || return 0
  timeout 60 pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'
}

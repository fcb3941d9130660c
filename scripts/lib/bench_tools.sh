# The outside tools a benchmark compares against or measures with. Source this file.

# bench_tools SCRIPT TOOL...: installs mupdf-tools when mutool is missing (benchmarks only: the
# program never uses it), then fails with a message naming SCRIPT when any TOOL is missing.
bench_tools() {
  local script="$1" tool sudo=""
  shift
  if ! command -v mutool >/dev/null 2>&1; then
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing mupdf-tools for MuPDF." >&2
    DEBIAN_FRONTEND=noninteractive timeout 600 $sudo apt-get install -y --no-install-recommends mupdf-tools >&2
  fi
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$script needs $tool (bash scripts/install-deps.sh; mupdf-tools)." >&2; return 2; }
  done
}

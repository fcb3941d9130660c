#!/usr/bin/env bash
# The memory of many jobs on few cores: folivane-cli with --jobs far above the cores, at 600 dpi,
# on the project's own multi-page documents (copies, so every job has work). Prints the largest
# resident size of the folivane-cli process itself (where the page pictures wait for the encoder;
# /usr/bin/time's "Maximum resident set size"), with the jobs, the cores and the pages written.
# The pictures it holds are bounded by the cores, not the jobs: an A4 page at 600 dpi is 4961 x
# 7016 pixels, about 104 MB as RGB, and at most two per core are held at once.
#
# Usage: bench/jobs_memory.sh [BUILD_DIR] [JOBS] [DPI]   (defaults: ./build, 16, 600)
# Each run gets 3600 s.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
jobs="${2:-16}"
dpi="${3:-600}"
[ -x "$build/bin/folivane-cli" ] || { echo "jobs_memory needs a build: $build/bin/folivane-cli is missing (bash scripts/build.sh)." >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "jobs_memory needs /usr/bin/time (Debian package time)." >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out"
for i in $(seq 1 "$jobs"); do
  cp "$root/tests/fixtures/documents/report.odt" "$work/in/report$i.odt"
done
/usr/bin/time -v -o "$work/time.txt" timeout 3600 "$build/bin/folivane-cli" --quiet --jobs "$jobs" --dpi "$dpi" \
  --out "$work/out" "$work/in" 2>"$work/err.txt" || { cat "$work/err.txt" >&2; exit 1; }
peak_kb="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")"
wall="$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")"
pages="$(find "$work/out" -name '*.png' | wc -l)"
echo "jobs $jobs on $(nproc) cores at $dpi dpi: $pages pages in $wall; folivane-cli peak resident size $((peak_kb / 1024)) MiB"

#!/usr/bin/env bash
# The Debian package made by CPack from the install rules.
#   build:    makes it (as scripts/package.sh does) into OUT_DIR
#   contents: its files in their Debian places, its control fields and dependencies
#   install:  (root only) apt-get install ./folivane_*.deb gives working programs, manuals and
#             completion; apt-get remove takes them away again. Every apt/dpkg has a time limit.
# Usage: debian_package.sh build|contents|install BUILD_DIR OUT_DIR
set -euo pipefail
mode="$1"
build="$2"
out="$3"

fail() { echo "FAIL: $*"; exit 1; }

if [ "$mode" = build ]; then
  rm -rf "$out"
  mkdir -p "$out"
  timeout 900 cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 \
    || { cat "$out/cpack.log"; fail "cpack did not make the package (status $?; 124: not within 900 s)"; }
  rm -rf "$out/_CPack_Packages"
  ls "$out"/folivane_*.deb
  exit 0
fi

debs=("$out"/folivane_*.deb)
deb="${debs[0]}"
[ -f "$deb" ] || fail "no package in $out (debian_package_build makes it)"

if [ "$mode" = contents ]; then
  listing="$(timeout 60 dpkg-deb --contents "$deb" | awk '{ sub(/^\./, "", $6); print $6 }')"
  for path in /usr/bin/folivane /usr/bin/folivane-cli /usr/lib/folivane/folivane /usr/lib/folivane/folivane-cli \
              /usr/lib/folivane/folivane-engine /usr/lib/folivane/libfolivane-engine-uno.so /usr/lib/folivane/HAND-M.CUR \
              /usr/lib/folivane/Samples/letter.docx /usr/share/applications/folivane.desktop \
              /usr/share/icons/hicolor/48x48/apps/folivane.png /usr/share/man/man1/folivane.1.gz \
              /usr/share/man/man1/folivane-cli.1.gz /usr/share/bash-completion/completions/folivane-cli \
              /usr/share/doc/folivane/examples/slurm-array.sbatch /usr/share/doc/folivane/examples/kubernetes-indexed-job.yaml; do
    grep -qx "$path" <<<"$listing" || fail "the package does not hold $path"
  done
  if grep -q '^/usr/local' <<<"$listing"; then fail "the package installs under /usr/local"; fi
  [ "$(dpkg-deb --field "$deb" Package)" = folivane ] || fail "package name is not folivane"
  depends="$(dpkg-deb --field "$deb" Depends)"
  # Found by dpkg-shlibdeps from the programs' libraries, and named for what is loaded at run time.
  for want in libqt6widgets6 libpoppler libjemalloc2 libc6 libreoffice-writer libreoffice-core; do
    grep -q "$want" <<<"$depends" || fail "Depends lacks $want: $depends"
  done
  # The manuals are what man reads: folivane-cli(1) made from the program's own help.
  manual="$(mktemp -d)"
  trap 'rm -rf "$manual"' EXIT
  dpkg-deb --extract "$deb" "$manual"
  cli_page="$(zcat "$manual/usr/share/man/man1/folivane-cli.1.gz")"
  for text in '^\.TH FOLIVANE-CLI "1"' '\\-\\-render' '\\-\\-shard' 'JOB_COMPLETIONS' 'SEE ALSO'; do
    grep -q -- "$text" <<<"$cli_page" || fail "folivane-cli(1) lacks $text"
  done
  grep -q '\\-\\-version' <(zcat "$manual/usr/share/man/man1/folivane.1.gz") || fail "folivane(1) lacks --version"
  if command -v groff >/dev/null; then
    for page in folivane folivane-cli; do
      warnings="$(zcat "$manual/usr/share/man/man1/$page.1.gz" | timeout 60 groff -man -Tutf8 -ww -z 2>&1)"
      [ -z "$warnings" ] || fail "$page(1) does not format cleanly: $warnings"
    done
  fi
  echo "package $(basename "$deb"): files in place; Depends: $depends"
  exit 0
fi

[ "$mode" = install ] || fail "unknown mode $mode"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: installing the package with apt-get needs root (CI runs the suite as root)."
  exit 77
fi
if dpkg-query -W -f='${Status}' folivane 2>/dev/null | grep -q "install ok installed"; then
  echo "SKIPPED: a folivane package is installed on this machine already; the test does not replace it."
  exit 77
fi
export DEBIAN_FRONTEND=noninteractive
apt=(apt-get -y -q -o DPkg::Lock::Timeout=120 -o Dpkg::Options::=--force-confold)
work="$(mktemp -d)"
cleanup() {
  timeout 300 "${apt[@]}" purge folivane >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$deb" "$work/"
chmod 755 "$work"
chmod 644 "$work"/*.deb
(cd "$work" && timeout 600 "${apt[@]}" install --no-install-recommends ./"$(basename "$deb")") \
  || fail "apt-get install of the package failed (status $?; 124: not within 600 s)"

version="$(timeout 60 /usr/bin/folivane-cli --version)" || fail "folivane-cli --version failed"
[ "$version" = "folivane-cli $(dpkg-query -W -f='${Version}' folivane)" ] || fail "folivane-cli --version said '$version'"
echo "installed: $version"
# The installed program converts an installed sample with its installed engine.
HOME="$work/home" timeout 300 /usr/bin/folivane-cli --quiet --out "$work/out" /usr/lib/folivane/Samples/letter.docx \
  || fail "the installed folivane-cli did not convert a sample"
ls "$work/out"/letter_1.png >/dev/null || fail "no page image from the installed folivane-cli"
if command -v man >/dev/null; then
  [ "$(man -w folivane-cli)" = /usr/share/man/man1/folivane-cli.1.gz ] || fail "man does not find folivane-cli(1)"
  MANPAGER=cat MANWIDTH=80 timeout 60 man folivane-cli 2>/dev/null | grep -q -- '--shard' || fail "man folivane-cli shows no manual"
fi
completion="$(timeout 30 bash --norc --noprofile -c '
  source /usr/share/bash-completion/completions/folivane-cli
  COMP_WORDS=(folivane-cli --render ""); COMP_CWORD=2
  _folivane_cli; echo "${COMPREPLY[*]}"')"
[ "$completion" = "auto tiles print" ] || fail "the installed completion offered '$completion' after --render"

timeout 300 "${apt[@]}" remove folivane || fail "apt-get remove folivane failed (status $?)"
for gone in /usr/bin/folivane-cli /usr/lib/folivane/folivane-engine /usr/share/man/man1/folivane-cli.1.gz; do
  [ ! -e "$gone" ] || fail "$gone is still there after apt-get remove"
done
echo "the package installs, works and removes cleanly"

#!/usr/bin/env bash
# Installs the build into a throw-away root and uses the installed programs as a user would:
# the command line converts the installed samples, and the window program, started the way its
# menu entry starts it for "Open with", lists the files it was given.
# Usage: installed_program.sh BUILD_DIR SAMPLE_PAGES_TSV PROBE_PLUGIN_DIR
set -euo pipefail
build="$1"
pages_tsv="$2"
plugins="$3"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr/local >/dev/null
app="$root/usr/local/lib/folivane"
for f in folivane folivane-cli folivane-engine libfolivane-engine-uno.so HAND-M.CUR drag.ico; do
  [ -e "$app/$f" ] || { echo "not installed: $f"; exit 1; }
done
desktop="$root/usr/local/share/applications/folivane.desktop"
[ -e "$desktop" ] || { echo "no desktop entry"; exit 1; }
for f in folivane folivane-cli; do
  [ -x "$root/usr/local/bin/$f" ] || { echo "not on the search path: $f"; exit 1; }
done
"$root/usr/local/bin/folivane-cli" --out "$root/out" "$app/Samples"
expected=$(awk -F'\t' '{s+=$2} END{print s}' "$pages_tsv")
written=$(find "$root/out" -name '*.png' | wc -l)
[ "$written" -eq "$expected" ] || { echo "wrote $written page images, expected $expected"; exit 1; }
echo "installed program converted the samples: $written pages"

# The menu entry offers Folivane for word-processor documents and hands it the chosen files.
grep -qx 'Exec=folivane %F' "$desktop" || { echo "desktop entry: Exec is not 'folivane %F'"; exit 1; }
mime=";$(sed -n 's/^MimeType=//p' "$desktop")"
for type in application/msword application/vnd.openxmlformats-officedocument.wordprocessingml.document \
            application/vnd.oasis.opendocument.text application/rtf application/msword-template \
            application/vnd.openxmlformats-officedocument.wordprocessingml.template \
            application/vnd.oasis.opendocument.text-template; do
  case "$mime" in *";$type;"*) ;; *) echo "desktop entry: no MimeType $type"; exit 1 ;; esac
done
# One main category, or menus show the entry twice.
main=$(sed -n 's/^Categories=//p' "$desktop" | tr ';' '\n' |
       grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility' || true)
[ "$main" -eq 1 ] || { echo "desktop entry: $main main categories"; exit 1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop"
fi

# Started as the menu entry starts it (its Exec line, %F replaced by the files), the installed
# window program lists the files after its start-up checks, a folder as the documents of its tree.
docs="$root/documents"
mkdir -p "$docs/folder/sub" "$root/home"
cp "$app/Samples/letter.docx" "$docs/letter.docx"
cp "$app/Samples/crumble-recipe.rtf" "$docs/a recipe.rtf"
cp "$app/Samples/meeting-minutes.doc" "$docs/folder/minutes.doc"
cp "$app/Samples/mixed-page-sizes.odt" "$docs/folder/sub/sizes.odt"
files=("$docs/letter.docx" "$docs/a recipe.rtf" "$docs/folder")
command=()
set -f
for word in $(sed -n 's/^Exec=//p' "$desktop"); do
  if [ "$word" = "%F" ]; then command+=("${files[@]}"); else command+=("$word"); fi
done
set +f
listed="$root/listed.txt"
status=0
HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" XDG_CACHE_HOME="$root/home/.cache" \
  PATH="$root/usr/local/bin:$PATH" QT_QPA_PLATFORM=offscreen \
  QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=folivanelistprobe FOLIVANE_LIST_PROBE_OUT="$listed" \
  timeout 300 "${command[@]}" || status=$?
[ "$status" -eq 0 ] || { echo "the installed window program ended with status $status (124: no window within 300 s)"; exit 1; }
printf '%s\n' "$docs/letter.docx" "$docs/a recipe.rtf" "$docs/folder/minutes.doc" "$docs/folder/sub/sizes.odt" > "$root/want.txt"
diff -u "$root/want.txt" "$listed" || { echo "the window did not list the files it was given"; exit 1; }
echo "installed window program listed the files given on its command line"

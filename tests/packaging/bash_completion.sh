#!/usr/bin/env bash
# folivane-cli's bash completion completes what it should, as bash calls it on Tab: options,
# the fixed values of --render and --shard, folders and document files, reports after --summarize.
# Usage: bash_completion.sh COMPLETION_SCRIPT
set -euo pipefail
script="$(realpath "$1")"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/sub folder"
touch "$dir/letter.docx" "$dir/Notes.ODT" "$dir/notes.txt" "$dir/run.jsonl" "$dir/old.DOC"
cd "$dir"

# The words as bash splits the line "$1", the cursor at its end; prints the candidates sorted.
complete_line()
{
    timeout 30 bash --norc --noprofile -c '
        source "$1"
        read -ra COMP_WORDS <<<"$2"
        [[ $2 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="$2" COMP_POINT=${#2}
        _folivane_cli folivane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]:-}"
        printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$script" "$1"
}

failed=0
expect()
{
    local got
    got="$(complete_line "$1" | paste -sd' ')"
    if [ "$got" != "$2" ]; then
        echo "FAIL: '$1' completed to '$got', expected '$2'"
        failed=1
    else
        echo "ok: '$1' -> $got"
    fi
}

expect "folivane-cli --ren" "--render"
expect "folivane-cli --fo" "--follow-links"
expect "folivane-cli --re" "--render --replace-stale --report --resume"
expect "folivane-cli --render " "auto print tiles"
expect "folivane-cli --render t" "tiles"
expect "folivane-cli --render=p" "print"
expect "folivane-cli --shard a" "auto"
expect "folivane-cli --out s" "sub folder"
expect "folivane-cli --out DIR " "Notes.ODT letter.docx old.DOC sub folder"
expect "folivane-cli --out DIR l" "letter.docx"
expect "folivane-cli --summarize r" "run.jsonl"
expect "folivane-cli --jobs " ""

# Registered for the command, as bash-completion loads it by the command's name.
registered="$(timeout 30 bash --norc --noprofile -c 'source "$1"; complete -p folivane-cli' _ "$script")"
[ "$registered" = "complete -F _folivane_cli folivane-cli" ] || { echo "FAIL: registered as '$registered'"; failed=1; }
exit "$failed"

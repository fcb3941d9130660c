# bash completion for folivane-cli                                      -*- shell-script -*-
# Options, their fixed values, folders, and files with the extensions folivane-cli converts.
# Stands alone: works with or without the bash-completion package's helpers.

_folivane_cli()
{
    local cur="${COMP_WORDS[COMP_CWORD]}" prev=""
    ((COMP_CWORD > 0)) && prev="${COMP_WORDS[COMP_CWORD - 1]}"
    local documents='@(doc|docx|docm|dot|dotx|dotm|odt|ott|fodt|rtf|sxw|wpd|wps|DOC|DOCX|DOCM|DOT|DOTX|DOTM|ODT|OTT|FODT|RTF|SXW|WPD|WPS)'
    local options='--out --beside --dpi --width --height --timeout --max-time --max-memory --render --pages --report --from --null --shard --resume --replace-stale --follow-links
        --jobs --quiet --summarize --help --version'
    local IFS=$'\n'
    COMPREPLY=()

    # An option's value (also when given as --option=value).
    if [[ $cur == --*=* ]]; then
        prev="${cur%%=*}"
        cur="${cur#*=}"
    fi
    case "$prev" in
        --render)
            COMPREPLY=($(compgen -W $'auto\ntiles\nprint' -- "$cur")); return ;;
        --shard)
            COMPREPLY=($(compgen -W 'auto' -- "$cur")); return ;;
        -o | --out)
            COMPREPLY=($(compgen -d -- "$cur")); compopt -o filenames 2>/dev/null; return ;;
        --report | --from | --resume)
            COMPREPLY=($(compgen -f -- "$cur")); compopt -o filenames 2>/dev/null; return ;;
        --dpi)
            COMPREPLY=($(compgen -W $'72\n96\n150\n200\n300\n600' -- "$cur")); return ;;
        --jobs | --timeout | --max-time | --max-memory | --pages | --width | --height)
            return ;;
    esac

    if [[ $cur == -* ]]; then
        IFS=$' \t\n'
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # Reports for --summarize, documents and folders otherwise.
    local word summarize=""
    for word in "${COMP_WORDS[@]}"; do
        [[ $word == --summarize ]] && summarize=1
    done
    compopt -o filenames 2>/dev/null
    if [[ -n $summarize ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi
    local extglob_was_on=0
    shopt -q extglob && extglob_was_on=1
    shopt -s extglob
    COMPREPLY=($(compgen -d -- "$cur"; compgen -f -X "!*.$documents" -- "$cur"))
    ((extglob_was_on)) || shopt -u extglob
}
complete -F _folivane_cli folivane-cli

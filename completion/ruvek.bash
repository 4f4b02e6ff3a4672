# Bash completion for ruvek: its options, the .ps and .eps files (and the
# folders on the way to them), the words --encode takes, and the help
# requests '?' and '??' quoted, as the shell would otherwise expand them.

_ruvek() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local options="-h --help --version -k --keep-comments -w --width -q --quiet
        --each -j --jobs --encode --decode --"
    COMPREPLY=()

    # "--encode=WORD": readline splits the word at the "=".
    if [[ $prev == = && ${COMP_WORDS[COMP_CWORD-2]} == --encode ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'auto none ascii85 flate' -- "$cur")
        return
    fi
    case $prev in
        --encode)
            mapfile -t COMPREPLY < <(compgen -W 'auto none ascii85 flate' -- "$cur")
            return ;;
        -w | --width | -j | --jobs)
            return ;;  # a number
    esac

    local i decode=0 options_end=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --) options_end=1 ;;
            --decode) decode=1 ;;
        esac
    done

    if ((!options_end)) && [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    # The help requests stand alone, and only quoted are they what ruvek sees.
    if ((COMP_CWORD == 1)) && [[ $cur == \?* || $cur == \'* || $cur == \"* || $cur == \\\?* ]]; then
        local word=${cur#[\'\"\\]}
        if [[ $word == '' || $word == \? || $word == \?\? ]]; then
            if [[ $word == \?\? ]]; then
                COMPREPLY=("'??'")
            else
                COMPREPLY=("'?'" "'??'")
            fi
            return
        fi
    fi

    compopt -o filenames 2>/dev/null
    local name
    while IFS= read -r name; do
        if [[ -d $name ]]; then
            COMPREPLY+=("$name")
        elif ((decode)) || [[ ${name,,} == *.ps || ${name,,} == *.eps ]]; then
            COMPREPLY+=("$name")
        fi
    done < <(compgen -f -- "$cur")
}

complete -F _ruvek ruvek

# Bash completion for ruvek: its options; as an input every file (a
# directory file or a file without extension may be one), the .ps and .eps
# files first; as the output the output forms (-, .out, folders, .out
# files); the words --encode takes, and the help requests '?' and '??'
# quoted, as the shell would otherwise expand them.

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

    # How many names stand before the word: the input is the first, unless
    # every name is an input (--each) or any name may be given (--decode).
    local i decode=0 each=0 options_end=0 names=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        if ((options_end)); then
            ((names++))
            continue
        fi
        case ${COMP_WORDS[i]} in
            --) options_end=1 ;;
            --decode) decode=1 ;;
            --each) each=1 ;;
            # The value after it ("-w 60", or "--width=60" split at "=").
            -w | --width | -j | --jobs | --encode)
                [[ ${COMP_WORDS[i+1]} == = ]] && ((i++))
                ((i++)) ;;
            -?*) ;;
            *) ((names++)) ;;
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
    local -a first=() rest=()
    if ((decode || each || names == 0)); then
        # Any file may be an input; PostScript first, kept in that order
        # where bash allows it (nosort).
        compopt -o nosort 2>/dev/null
        while IFS= read -r name; do
            if [[ ! -d $name && (${name,,} == *.ps || ${name,,} == *.eps) ]]; then
                first+=("$name")
            else
                rest+=("$name")
            fi
        done < <(compgen -f -- "$cur")
        COMPREPLY=("${first[@]}" "${rest[@]}")
        return
    fi
    # The output: standard output (after the input alone), an extension,
    # a folder to write into, or an output file's name.
    ((names == 1)) && [[ -z $cur ]] && COMPREPLY+=(-)
    [[ .out == "$cur"* ]] && COMPREPLY+=(.out)
    while IFS= read -r name; do
        if [[ -d $name || ${name,,} == *.out ]]; then
            COMPREPLY+=("$name")
        fi
    done < <(compgen -f -- "$cur")
}

complete -F _ruvek ruvek

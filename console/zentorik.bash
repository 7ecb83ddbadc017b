# bash completion for zentorik: its options and the names of its commands,
# the options and files of zentorik compare, and the options of zentorik time.
# The options of zentorik, of zentorik compare and of zentorik time, written
# from the option tables (console/options/program_table.cpp, compare_table.cpp and
# time_table.cpp) when the program is built: edit them there.
_zentorik_compare() {
    local compare_options="--alpha --alpha= --threshold --threshold= --format --format= --json --lang --lang= --output --output= -h --help --"
    if [[ $prev == --format ]]; then
        COMPREPLY=($(compgen -W "text json csv markdown" -- "$cur"))
        return
    fi
    if [[ $cur == --format=* ]]; then
        COMPREPLY=($(compgen -W "--format=text --format=json --format=csv --format=markdown" -- "$cur"))
        return
    fi
    if [[ $prev == --lang ]]; then
        COMPREPLY=($(compgen -W "ru en" -- "$cur"))
        return
    fi
    if [[ $cur == --lang=* ]]; then
        COMPREPLY=($(compgen -W "--lang=ru --lang=en" -- "$cur"))
        return
    fi
    if [[ $prev == --alpha || $cur == --alpha=* ]]; then
        COMPREPLY=()
        return
    fi
    if [[ $prev == --threshold || $cur == --threshold=* ]]; then
        COMPREPLY=()
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$compare_options" -- "$cur"))
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
    else
        # The two files of records.
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

_zentorik_time() {
    local time_options="--from --from= --set --set= --cpu --cpu= --repeat --repeat= --json --format --format= --lang --lang= -h --help --"
    if [[ $prev == --format ]]; then
        COMPREPLY=($(compgen -W "text json csv prometheus" -- "$cur"))
        return
    fi
    if [[ $cur == --format=* ]]; then
        COMPREPLY=($(compgen -W "--format=text --format=json --format=csv --format=prometheus" -- "$cur"))
        return
    fi
    if [[ $prev == --cpu ]]; then
        COMPREPLY=($(compgen -W "all performance efficiency one-per-core" -- "$cur"))
        return
    fi
    if [[ $cur == --cpu=* ]]; then
        COMPREPLY=($(compgen -W "--cpu=all --cpu=performance --cpu=efficiency --cpu=one-per-core" -- "$cur"))
        return
    fi
    if [[ $prev == --lang ]]; then
        COMPREPLY=($(compgen -W "ru en" -- "$cur"))
        return
    fi
    if [[ $cur == --lang=* ]]; then
        COMPREPLY=($(compgen -W "--lang=ru --lang=en" -- "$cur"))
        return
    fi
    if [[ $prev == --repeat || $cur == --repeat=* ]]; then
        COMPREPLY=()
        return
    fi
    if [[ $prev == --set || $cur == --set=* ]]; then
        COMPREPLY=()
        return
    fi
    if [[ $prev == --from ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$time_options" -- "$cur"))
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
    else
        # An instruction, in the user's own words.
        COMPREPLY=()
    fi
}

_zentorik() {
    local cur prev word
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    # Where COMP_WORDBREAKS holds "=" (bash's default), "--format=c" comes
    # as three words, "--format", "=" and "c", and what is offered replaces
    # the "c" alone: the value is then completed as after a bare option,
    # joined set where it was not.
    local joined=
    if [[ $cur == = ]]; then
        cur= joined=1
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD-2]} joined=1
    fi
    # compare or time opens the line (after --lang and its language at most):
    # the rest is its own.
    local first=1
    while [[ ${COMP_WORDS[first]-} == --lang || ${COMP_WORDS[first]-} == --lang=* ]] && ((first < COMP_CWORD)); do
        if [[ ${COMP_WORDS[first]} == --lang=* ]]; then
            first=$((first + 1))
        elif [[ ${COMP_WORDS[first+1]-} == = ]]; then
            first=$((first + 3))
        else
            first=$((first + 2))
        fi
    done
    if ((first < COMP_CWORD)) && [[ ${COMP_WORDS[first]} == compare ]]; then
        _zentorik_compare
        return
    fi
    if ((first < COMP_CWORD)) && [[ ${COMP_WORDS[first]} == time ]]; then
        _zentorik_time
        return
    fi
    local names="or-asm or-compiled frequency takt mips flops core-clock"
    local options="--repeat --repeat= --json --format --format= --summary --cpu --cpu= --info --precise --precise= --lang --lang= --raw --output --output= -h --help --version --"

    # After an option that takes a word, its words.
    if [[ $prev == --format ]]; then
        COMPREPLY=($(compgen -W "text json csv prometheus" -- "$cur"))
        return
    fi
    if [[ $cur == --format=* ]]; then
        COMPREPLY=($(compgen -W "--format=text --format=json --format=csv --format=prometheus" -- "$cur"))
        return
    fi
    # A count is the user's: there is nothing to offer. After a bare
    # optional count's option the next word may be its count or a
    # command: the commands are offered, as anywhere else.
    if [[ $prev == --repeat || $cur == --repeat=* ]]; then
        COMPREPLY=()
        return
    fi
    if [[ $cur == --precise=* || -n $joined && $prev == --precise ]]; then
        COMPREPLY=()
        return
    fi
    # A CPU list: numbers are the user's; its words are offered.
    if [[ $prev == --cpu ]]; then
        COMPREPLY=($(compgen -W "all performance efficiency one-per-core" -- "$cur"))
        return
    fi
    if [[ $cur == --cpu=* ]]; then
        COMPREPLY=($(compgen -W "--cpu=all --cpu=performance --cpu=efficiency --cpu=one-per-core" -- "$cur"))
        return
    fi
    # A file's name: the files here.
    if [[ $prev == --output ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi
    # A language follows.
    if [[ $prev == --lang ]]; then
        COMPREPLY=($(compgen -W "ru en" -- "$cur"))
        return
    fi
    if [[ $cur == --lang=* ]]; then
        COMPREPLY=($(compgen -W "--lang=ru --lang=en" -- "$cur"))
        return
    fi
    # After "--" every word is a command.
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        if [[ $word == -- ]]; then
            COMPREPLY=($(compgen -W "$names" -- "$cur"))
            return
        fi
    done
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        # A form that takes its value in the same word: no space after it.
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
    elif ((COMP_CWORD == first)); then
        COMPREPLY=($(compgen -W "$names compare time" -- "$cur"))
    else
        COMPREPLY=($(compgen -W "$names" -- "$cur"))
    fi
}
complete -F _zentorik zentorik

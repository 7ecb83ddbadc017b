#!/usr/bin/env bash
# The bash completion script against the program's own --help: it offers
# every option form and every command name the help lists, and the right
# ones after --repeat and after "--".
# Usage: completion_test.sh ZENTORIK COMPLETION_SCRIPT
set -u
zentorik=$1
source "$2"

sorted() { tr ' ' '\n' | grep -v '^$' | sort | tr '\n' ' '; }

complete_words() {  # the words typed so far, the last one being completed
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _zentorik
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sorted
}

help=$("$zentorik" --lang en --help)  # the headings it reads are the English ones
help_names=$(sed -n '/^Commands/,/^$/p' <<<"$help" | awk '$2 ~ /^([0-9]+|-)$/ {print $1}' | sorted)
help_options=$(sed -n '/^Options:/,/^$/p' <<<"$help" | grep -o -- ' -[-a-z=]*' | sorted)

failed=0
expect() {  # label, expected words (any order), words typed
    local label=$1 expected
    expected=$(sorted <<<"$2")
    shift 2
    local got
    got=$(complete_words "$@")
    if [[ $got == "$expected" ]]; then
        echo "$label: ok"
    else
        echo "$label: offered '$got', expected '$expected'"
        failed=$((failed + 1))
    fi
}

[[ -n $help_names && -n $help_options ]] || { echo "no names or options read from --help"; exit 1; }
expect "every name the help lists, and compare and time first" "$help_names compare time" zentorik ""
expect "every name the help lists" "$help_names" zentorik takt ""
expect "every option form the help lists" "$help_options" zentorik -
expect "a name by its start" "or-asm or-compiled" zentorik takt or-
expect "an option by its start" "--repeat --repeat=" zentorik --re
expect "nothing for the count after --repeat" "" zentorik --repeat ""
expect "nothing for the count in --repeat=" "" zentorik --repeat=
expect "the list's words after --cpu" "all one-per-core performance efficiency" zentorik --cpu ""
expect "no word for a CPU number" "" zentorik --cpu 1
expect "names after --precise, whose count is optional" "$help_names" zentorik --precise ""
expect "compare after a language" "compare" zentorik --lang en comp
expect "nothing for the count in --precise=" "" zentorik --precise=
expect "a list's word by its start in --cpu=" "--cpu=one-per-core" zentorik --cpu=o
expect "the formats after --format" "text json csv prometheus" zentorik --format ""
expect "a format by its start in --format=" "--format=csv" zentorik --format=c
expect "the languages in --lang=" "--lang=ru --lang=en" zentorik --lang=
# Bash splits a word at "=" (it is in COMP_WORDBREAKS by default): typing
# "--format=c" gives the words "--format", "=" and "c", and what is offered
# replaces the value alone.
expect "the formats after a split --format=" "text json csv prometheus" zentorik --format =
expect "a format by its start after a split --format=" "csv" zentorik takt --format = c
expect "the languages after a split --lang=" "ru en" zentorik --lang =
expect "the list's words after a split --cpu=" "all one-per-core performance efficiency" zentorik --cpu =
expect "a list's word by its start after a split --cpu=" "one-per-core" zentorik --cpu = o
expect "nothing for the count after a split --repeat=" "" zentorik --repeat =
expect "nothing for the count after a split --precise=" "" zentorik --precise =
expect "names after a split --lang=ru" "$help_names compare time" zentorik --lang = ru ""
expect "after --, names only" "" zentorik -- --
expect "after --, names" "frequency flops" zentorik -- f
compare_help=$("$zentorik" --lang en compare --help)
compare_options=$(sed -n '/^Options:/,/^$/p' <<<"$compare_help" | grep -o -- ' -[-a-z=]*' | sort -u | sorted)
[[ -n $compare_options ]] || { echo "no options read from compare --help"; exit 1; }
expect "every option form compare's help lists" "$compare_options --" zentorik compare -
expect "compare's formats" "text json csv markdown" zentorik compare --format ""
expect "nothing for compare's level" "" zentorik compare --alpha ""
expect "compare's formats after a split --format=" "text json csv markdown" zentorik compare --format =
expect "compare's format by its start after a split --format=" "markdown" zentorik --lang = ru compare --format = m
expect "compare's languages after a split --lang=" "ru en" zentorik compare --lang =
expect "compare's languages in --lang=" "--lang=ru --lang=en" zentorik compare --lang=
expect "nothing for compare's level after a split --alpha=" "" zentorik compare --alpha =
time_help=$("$zentorik" --lang en time --help)
time_options=$(sed -n '/^Options:/,/^$/p' <<<"$time_help" | grep -o -- ' -[-a-z=]*' | sort -u | sorted)
[[ -n $time_options ]] || { echo "no options read from time --help"; exit 1; }
expect "every option form time's help lists" "$time_options --" zentorik time -
expect "time's formats" "text json csv prometheus" zentorik --lang en time --format ""
expect "time's CPU words in --cpu=" "--cpu=one-per-core" zentorik time --cpu=o
expect "nothing for time's count" "" zentorik time --repeat ""
expect "nothing for time's register" "" zentorik time --set ""
expect "nothing for an instruction" "" zentorik time ""
scratch=$(mktemp -d)
touch "$scratch/before.jsonl" "$scratch/after.jsonl"
expect "compare's files" "$scratch/after.jsonl" zentorik --lang=ru compare "$scratch/before.jsonl" "$scratch/a"
rm -r "$scratch"
echo "$failed failed"
[[ $failed -eq 0 ]]

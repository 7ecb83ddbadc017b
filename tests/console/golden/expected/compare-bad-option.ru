status: 2
--- standard output

--- standard error
zentorik: compare: неизвестная опция '--bogus'; опции: --alpha A, --threshold PCT, --format F, --json, --lang LANG, --output FILE, --help и --
Подробнее: 'zentorik compare --help'.

status: 2
--- standard output

--- standard error
zentorik: неизвестная опция '--bogus'; опции: --repeat N, --json, --format F, --summary, --precise [K], --raw, --cpu СПИСОК, --lang ЯЗЫК, --info, --output ФАЙЛ, --help, --version и --
Подробнее: 'zentorik --help'.

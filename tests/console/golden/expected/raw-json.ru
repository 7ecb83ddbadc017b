status: 2
--- standard output

--- standard error
zentorik: опцию '--raw' нельзя сочетать с '--json', текст которой в UTF-8
Подробнее: 'zentorik --help'.

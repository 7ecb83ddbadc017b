status: 2
--- standard output

--- standard error
zentorik: опцию '--raw' нельзя сочетать с '--format csv', текст которого в UTF-8
Подробнее: 'zentorik --help'.

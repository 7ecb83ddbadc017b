status: 2
--- standard output

--- standard error
zentorik: опции '--repeat' нужно число от 1 до 1000000
Подробнее: 'zentorik --help'.

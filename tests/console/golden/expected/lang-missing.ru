status: 2
--- standard output

--- standard error
zentorik: опции '--lang' нужен язык: ru или en
Подробнее: 'zentorik --help'.

status: 2
--- standard output

--- standard error
zentorik: опции '--format' нужен один из форматов text, json, csv, prometheus
Подробнее: 'zentorik --help'.

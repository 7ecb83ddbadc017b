status: 2
--- standard output

--- standard error
zentorik: опции '--cpu' нужен список процессоров, например 0,2-5, или all
Подробнее: 'zentorik --help'.

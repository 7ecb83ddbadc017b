status: 2
--- standard output

--- standard error
zentorik: список процессоров '3-1': '3-1' идёт в обратном порядке
Подробнее: 'zentorik --help'.

status: 2
--- standard output

--- standard error
zentorik: список процессоров '1': процессор 1 недоступен этому процессу; ему доступен только процессор 0
Подробнее: 'zentorik --help'.

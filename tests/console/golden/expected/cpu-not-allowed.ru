status: 2
--- standard output

--- standard error
zentorik: список процессоров '9999': процессор 9999 недоступен этому процессу; ему доступны процессоры 0-1
Подробнее: 'zentorik --help'.

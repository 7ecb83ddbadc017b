status: 2
--- standard output

--- standard error
zentorik: список процессоров '': пуст; укажите процессоры, например 0,2-5, или all
Подробнее: 'zentorik --help'.

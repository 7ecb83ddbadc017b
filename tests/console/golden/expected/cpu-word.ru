status: 2
--- standard output

--- standard error
zentorik: список процессоров 'x': 'x' - не номер процессора и не диапазон вида 2-5
Подробнее: 'zentorik --help'.

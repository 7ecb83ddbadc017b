status: 2
--- standard output

--- standard error
zentorik: список процессоров '0,0': процессор 0 указан дважды
Подробнее: 'zentorik --help'.

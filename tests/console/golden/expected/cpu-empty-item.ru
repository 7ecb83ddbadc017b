status: 2
--- standard output

--- standard error
zentorik: список процессоров '0,,1': содержит пустой элемент
Подробнее: 'zentorik --help'.

status: 2
--- standard output

--- standard error
zentorik: значение опции precise '10001' - не десятичное число от 1 до 10000
Подробнее: 'zentorik --help'.

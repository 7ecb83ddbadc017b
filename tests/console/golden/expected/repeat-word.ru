status: 2
--- standard output

--- standard error
zentorik: значение опции repeat 'x' - не десятичное число от 1 до 1000000
Подробнее: 'zentorik --help'.

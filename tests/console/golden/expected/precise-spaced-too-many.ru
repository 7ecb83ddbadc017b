status: 2
--- standard output

--- standard error
zentorik: число precise '10001' не десятичное число от 1 до 10000
Подробнее: 'zentorik --help'.

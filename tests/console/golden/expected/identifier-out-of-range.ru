status: 2
--- standard output

--- standard error
zentorik: идентификатор '65536' вне диапазона; идентификатор - десятичное число от 0 до 65535
Подробнее: 'zentorik --help'.

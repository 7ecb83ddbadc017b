status: 2
--- standard output

--- standard error
zentorik: compare: опции '--alpha' нужен уровень между 0 и 1, например 0.05, а не '2'
Подробнее: 'zentorik compare --help'.

status: 0
--- standard output

--- standard error
zentorik: ничего не измерено: ни одна из данных команд не связана с измерением

status: 2
--- standard output

--- standard error
zentorik: без команд опция '--info' выводит описание только в формате text или json, а не '--format prometheus'
Подробнее: 'zentorik --help'.

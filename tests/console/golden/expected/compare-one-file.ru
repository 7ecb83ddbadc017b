status: 2
--- standard output

--- standard error
zentorik: команде compare нужны два файла, ДО и ПОСЛЕ; дано: 1
Подробнее: 'zentorik compare --help'.

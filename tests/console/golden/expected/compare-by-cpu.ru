status: 2
--- standard output

--- standard error
zentorik: compare: run.jsonl:1: запись 'block' раньше записи контекста: это не начало запуска

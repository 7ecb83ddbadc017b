status: 2
--- standard output

--- standard error
zentorik: не удаётся прочитать 'no-such-file.jsonl': Нет такого файла или каталога

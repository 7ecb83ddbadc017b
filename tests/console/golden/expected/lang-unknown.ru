status: 2
--- standard output

--- standard error
zentorik: язык 'de' не ru и не en
Подробнее: 'zentorik --help'.

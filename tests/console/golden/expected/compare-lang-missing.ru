status: 2
--- standard output

--- standard error
zentorik: язык '' не ru и не en
Подробнее: 'zentorik compare --help'.

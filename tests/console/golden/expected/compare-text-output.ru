status: 2
--- standard output

--- standard error
zentorik: compare: text-output.txt:1: не запись JSON: не значение JSON в позиции 1

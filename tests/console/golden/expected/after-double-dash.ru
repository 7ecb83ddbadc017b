status: 2
--- standard output

--- standard error
zentorik: неизвестная команда '--help'; команда - одна из or-asm, or-compiled, frequency, takt, mips, flops, core-clock или десятичный идентификатор от 0 до 65535
Подробнее: 'zentorik --help'.

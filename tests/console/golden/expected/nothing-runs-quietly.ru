status: 0
--- standard output

--- standard error
zentorik: ни одна команда не имеет идентификатора 0; он ничего не запускает

status: 0
--- standard output

--- standard error

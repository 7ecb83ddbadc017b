status: 0
--- standard output
zentorik 1.0.0

--- standard error

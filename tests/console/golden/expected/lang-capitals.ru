status: 2
--- standard output

--- standard error
zentorik: unknown option '--bogus'; options are --repeat N, --json, --format F, --summary, --precise [K], --raw, --cpu LIST, --lang LANG, --info, --output FILE, --help, --version and --
Try 'zentorik --help'.

status: 2
--- standard output

--- standard error
zentorik: неизвестный формат 'JSONL'; формат - один из text, json, csv, prometheus
Подробнее: 'zentorik --help'.

#!/usr/bin/env bash
# zentorik time from the outside: each refusal one line on standard error,
# nothing on standard output, status 2 and nothing run, even beside an
# instruction that would have been timed; a fault when probed the same;
# a timed instruction's two figures, in text and as a JSON record.
#   time_test.sh ZENTORIK SCHEMA
set -u
zentorik=$1
schema=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

refused() {  # refused WHAT-THE-LINE-SAYS ARGUMENT...
  local says=$1
  shift
  LC_ALL=C "$zentorik" --lang en time "$@" >"$scratch/out" 2>"$scratch/err"
  local status=$?
  [ $status -eq 2 ] || fail "time $*: status $status, not 2"
  [ ! -s "$scratch/out" ] || fail "time $*: wrote $(head -c 200 "$scratch/out")"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "time $*: not one line: $(cat "$scratch/err")"
  grep -q -- "$says" "$scratch/err" || fail "time $*: '$(cat "$scratch/err")' does not say '$says'"
}

refused "unknown mnemonic 'frobnicate'" 'frobnicate rax'
refused "no encoding" 'add rax, xmm0'
refused "privileged" 'hlt'
refused "privileged" 'rdmsr'
refused "flow of control" 'jmp rax'
refused "system's state" 'syscall'
refused "stack pointer" 'push rax'
refused "x87" 'fadd st0, st1'
refused "faulted when probed: illegal instruction" 'ud2'
refused "faulted when probed: general protection" 'movaps xmm0, [rax+1]'
refused "faulted when probed: division error" --set rcx=0 'div ecx'
# A feature this processor lacks, named: the first of these whose set it
# lacks (XOP, FMA4, TBM, AVX512-FP16; a processor with all four has none to show).
for insn in 'vpcmov xmm0, xmm1, xmm2, xmm3' 'vfmaddps xmm0, xmm1, xmm2, xmm3' 'blcfill rax, rbx' 'vaddph zmm0, zmm1, zmm2'; do
  if LC_ALL=C "$zentorik" --lang en time "$insn" 2>&1 >/dev/null | grep -q "this processor lacks"; then
    refused "this processor lacks .* (by CPUID)" "$insn"
    break
  fi
done
# Nothing runs where one of several is refused: the good one is not timed.
refused "privileged" 'add rax, rbx' 'hlt'
# A wrong command line: its line and the hint to --help, as the program's own.
wrong() {  # wrong WHAT-THE-LINE-SAYS ARGUMENT...
  local says=$1
  shift
  LC_ALL=C "$zentorik" --lang en time "$@" >"$scratch/out" 2>"$scratch/err"
  local status=$?
  [ $status -eq 2 ] || fail "time $*: status $status, not 2"
  [ ! -s "$scratch/out" ] || fail "time $*: wrote $(head -c 200 "$scratch/out")"
  head -1 "$scratch/err" | grep -q -- "$says" || fail "time $*: '$(cat "$scratch/err")' does not say '$says'"
  grep -q -- "time --help" "$scratch/err" || fail "time $*: no hint to --help"
}
wrong "--set wants" --set xmm0=1 'add rax, rbx'
wrong "--set wants" --set rcx=seven 'div ecx'
wrong "unknown option" --bogus 'add rax, rbx'
wrong "--repeat wants" --repeat 0 'add rax, rbx'
wrong "name an instruction" --repeat 3

# A file of lines, comments and blank lines skipped.
printf '# two instructions\n\nadd rax, rbx   # the chain\nhlt\n' >"$scratch/list"
refused "'hlt'" --from "$scratch/list"

LC_ALL=C "$zentorik" --lang en time --help >"$scratch/out" 2>&1 || fail "time --help: status $?"
grep -q -- "--set REG=VALUE" "$scratch/out" || fail "time --help does not name --set"

LC_ALL=C "$zentorik" --lang en time --repeat 3 --set rbx=5 'add rax, rbx' >"$scratch/out" 2>"$scratch/err" ||
  fail "time 'add rax, rbx': status $? ($(cat "$scratch/err"))"
grep -q '^  latency .* clocks .* ns' "$scratch/out" || fail "no latency line: $(cat "$scratch/out")"
grep -q '^  throughput .* clocks .* ns' "$scratch/out" || fail "no throughput line: $(cat "$scratch/out")"
grep -q 'operand values: rax=7, rbx=5' "$scratch/out" || fail "values not told: $(cat "$scratch/out")"

# JSON: the context record, one record per instruction, the end record, each
# valid by the records' schema; two runs read back by zentorik compare.
for side in before after; do
  LC_ALL=C "$zentorik" time --json --repeat 3 'popcnt rax, rbx' 'mov [rbx], rax' >"$scratch/$side.jsonl" 2>"$scratch/err" ||
    fail "time --json: status $? ($(cat "$scratch/err"))"
done
/usr/bin/python3 - "$scratch/before.jsonl" "$schema" <<'PY' || fail "time --json: $(cat "$scratch/before.jsonl")"
import json, sys
import jsonschema
records = [json.loads(line) for line in open(sys.argv[1])]
validator = jsonschema.Draft202012Validator(json.load(open(sys.argv[2])))
for r in records:
    validator.validate(r)
assert [r["type"] for r in records] == ["context", "instruction", "instruction", "end"], records
popcnt, store = records[1], records[2]
assert popcnt["instruction"] == "popcnt rax, rbx" and popcnt["bytes"] == "f3 48 0f b8 c3", popcnt
assert popcnt["latency"]["chain"] == "source" and popcnt["latency"]["runs"] == 3, popcnt
assert popcnt["values"] == {"rax": 7, "rbx": 7}, popcnt
assert store["latency"] is None and store["values"]["rbx"] == "data", store
assert records[0]["run"]["precise"] == 3 and records[-1]["complete"] is True, records
PY
LC_ALL=C "$zentorik" --lang en compare "$scratch/before.jsonl" "$scratch/after.jsonl" >"$scratch/out" 2>"$scratch/err"
[ $? -le 1 ] || fail "compare of two time runs: $(cat "$scratch/err")"
for figure in "time: popcnt rax, rbx latency" "time: popcnt rax, rbx throughput" "time: mov \[rbx\], rax throughput"; do
  grep -q "$figure" "$scratch/out" || fail "compare does not show '$figure': $(cat "$scratch/out")"
done
! grep -q "mov \[rbx\], rax latency" "$scratch/out" || fail "compare shows a latency never measured"

# CSV through Python's csv module, Prometheus through prometheus_client's parser.
LC_ALL=C "$zentorik" time --format csv --repeat 3 'popcnt rax, rbx' 'mov [rbx], rax' >"$scratch/out" 2>"$scratch/err" ||
  fail "time --format csv: status $? ($(cat "$scratch/err"))"
/usr/bin/python3 - "$scratch/out" <<'PY' || fail "time --format csv: $(cat "$scratch/out")"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
assert [(r["instruction"], r["figure"]) for r in rows] == [
    ("popcnt rax, rbx", "latency"), ("popcnt rax, rbx", "throughput"), ("mov [rbx], rax", "throughput")], rows
assert rows[0]["chain"] == "source" and rows[0]["runs"] == "3" and float(rows[0]["core_clocks"]) > 0, rows
PY
LC_ALL=C "$zentorik" time --format prometheus --repeat 3 'popcnt rax, rbx' >"$scratch/out" 2>"$scratch/err" ||
  fail "time --format prometheus: status $? ($(cat "$scratch/err"))"
/usr/bin/python3 - "$scratch/out" <<'PY' || fail "time --format prometheus: $(cat "$scratch/out")"
import sys
from prometheus_client.parser import text_string_to_metric_families
samples = [s for family in text_string_to_metric_families(open(sys.argv[1]).read()) for s in family.samples]
names = sorted({(s.name, s.labels["figure"]) for s in samples})
assert names == [("zentorik_instruction_core_clocks", "latency"), ("zentorik_instruction_core_clocks", "throughput"),
                 ("zentorik_instruction_seconds", "latency"), ("zentorik_instruction_seconds", "throughput")], names
assert all(s.labels["instruction"] == "popcnt rax, rbx" and s.value > 0 for s in samples), samples
PY
wrong "--format is one of" --format yaml 'add rax, rbx'

[ $failures -eq 0 ] && echo "time: all cases pass"
exit $((failures > 0))

#!/usr/bin/env python3
"""The machine formats' numbers do not follow the locale.

Under de_DE.UTF-8 and ru_RU.UTF-8 a program that took its number formats
from the environment would write a decimal comma and group thousands (with
'.' or a no-break space). JSON, CSV and Prometheus readers take neither, so
the console writes (and reads) numbers the same under every locale as under
C.UTF-8: a '.' before the decimals, no grouping. Each run sets the
environment whole (`env -i`, PATH and the locale variables meant), since
the machine's own may be anything. The language is held fixed with --lang:
in Russian the text is Russian by design, and that is not what is checked.

    locale_test.py ZENTORIK

Exits 77 (skipped) where a locale is not generated on this machine
(scripts/install-deps.sh generates them), unless ZENTORIK_REQUIRE_LOCALES is
set, as the test command sets it: there a missing locale is a failure.
"""
import csv
import io
import json
import locale
import os
import re
import subprocess
import sys

SOURCE = os.path.dirname(os.path.abspath(__file__))
BEFORE = os.path.join(SOURCE, "golden", "before.jsonl")
AFTER = os.path.join(SOURCE, "golden", "after.jsonl")
LOCALES = ["de_DE.UTF-8", "ru_RU.UTF-8"]
BASELINE = "C.UTF-8"

# A number as C's printf writes it, and as JSON, CSV readers and
# Prometheus' parser take it.
C_NUMBER = re.compile(r"-?\d+(\.\d+)?([eE][-+]?\d+)?")
PROMETHEUS_VALUE = re.compile(r"[-+]?\d+(\.\d+)?([eE][-+]?\d+)?|NaN|[-+]Inf")
# A decimal comma or a grouped thousand inside a line of text.
LOCAL_NUMBER = re.compile(r"\d,\d|\d[.\u00a0\u202f ]\d{3}[.\u00a0\u202f ]\d{3}")
CSV_NUMERIC = {"round", "cpu", "id", "line", "value", "spread", "k", "core_clocks", "spread_percent",
               "designed", "started_at"}


def environment(name):
    return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": name, "LANG": name}


def run(program, args, name):
    done = subprocess.run([program] + args, env=environment(name), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=240)
    return done.stdout.decode("utf-8"), done.returncode


def locale_missing(name):
    """None where the locale is there and writes numbers its own way (so a
    program that followed it would show it), else why not."""
    try:
        locale.setlocale(locale.LC_ALL, name)
    except locale.Error:
        return f"the locale {name} is not generated on this machine"
    try:
        if locale.localeconv()["decimal_point"] != ",":
            return f"the locale {name} does not write a decimal comma"
    finally:
        locale.setlocale(locale.LC_ALL, "C")
    return None


class Failures(list):
    def expect(self, condition, message):
        if not condition:
            self.append(message)


def shape(value):
    """A record's structure: its keys and lengths, with every number, null
    and truth value alike (a measurement decides which it is)."""
    if isinstance(value, dict):
        return {k: shape(v) for k, v in value.items()}
    if isinstance(value, list):
        return [shape(v) for v in value]
    if isinstance(value, str):
        return value
    return "value"


def check_json(out, baseline, name, f):
    try:
        records = [json.loads(line) for line in out.splitlines()]
        base = [json.loads(line) for line in baseline.splitlines()]
    except json.JSONDecodeError as e:
        f.append(f"{name}: --json: not JSON: {e}")
        return
    # Beyond the context (the machine itself, read anew each run), every
    # record has the same keys and as many values as under C: a decimal
    # comma in an array would make two numbers of one.
    mask = lambda r: re.sub(r"\d+", "N", json.dumps(shape(r), ensure_ascii=False))
    got = [mask(r) for r in records if r.get("type") != "context"]
    want = [mask(r) for r in base if r.get("type") != "context"]
    f.expect(got == want, f"{name}: --json records differ in shape from {BASELINE}'s:\n  {got}\n  {want}")
    for r in records:
        for line in r.get("lines", []):
            f.expect(not LOCAL_NUMBER.search(line), f"{name}: a block's line has a local number: {line!r}")


def check_csv(out, name, f):
    rows = list(csv.reader(io.StringIO(out, newline="")))
    f.expect(len(rows) > 1, f"{name}: --format csv wrote no rows")
    if not rows:
        return
    header = rows[0]
    for row in rows[1:]:
        f.expect(len(row) == len(header), f"{name}: a CSV row has {len(row)} fields, the header {len(header)}: {row}")
        for column, field in zip(header, row):
            if column in CSV_NUMERIC and field:
                f.expect(C_NUMBER.fullmatch(field), f"{name}: CSV {column} is {field!r}")


def check_prometheus(out, name, f):
    samples = [line for line in out.splitlines() if line and not line.startswith("#")]
    f.expect(samples, f"{name}: --format prometheus wrote no samples")
    for line in samples:
        value = line.rsplit(" ", 1)[-1]
        f.expect(PROMETHEUS_VALUE.fullmatch(value), f"{name}: Prometheus sample value {value!r} in {line!r}")


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: locale_test.py ZENTORIK")
    program = sys.argv[1]
    missing = [why for why in map(locale_missing, LOCALES) if why]
    if missing:
        print("; ".join(missing) + " (scripts/install-deps.sh linux generates it)")
        if os.environ.get("ZENTORIK_REQUIRE_LOCALES"):
            sys.exit(1)
        print("skipped")
        sys.exit(77)

    f = Failures()
    # Numbers read back and written again, from recorded runs: byte for byte
    # the output C.UTF-8 gives, in every format of compare.
    for form in ("text", "json", "csv", "markdown"):
        args = ["compare", "--lang", "en", "--format", form, BEFORE, AFTER]
        want, status = run(program, args, BASELINE)
        f.expect(status in (0, 1) and want, f"compare --format {form} under {BASELINE}: status {status}")
        for name in LOCALES:
            got, _ = run(program, args, name)
            f.expect(got == want, f"{name}: compare --format {form} differs from {BASELINE}'s:\n{got}")

    # A measured run, cheap: the formats' numbers as C writes them.
    measured = ["--lang", "ru", "--precise", "--summary", "takt"]
    baseline_json, _ = run(program, ["--json"] + measured, BASELINE)
    for name in [BASELINE] + LOCALES:
        out, status = run(program, ["--json"] + measured, name)
        f.expect(status == 0, f"{name}: --json exited {status}")
        check_json(out, baseline_json, name, f)
        out, status = run(program, ["--format", "csv"] + measured, name)
        f.expect(status == 0, f"{name}: --format csv exited {status}")
        check_csv(out, name, f)
        out, status = run(program, ["--format", "prometheus"] + measured, name)
        f.expect(status == 0, f"{name}: --format prometheus exited {status}")
        check_prometheus(out, name, f)
        out, status = run(program, ["--info", "--json"], name)
        try:
            json.loads(out)
        except json.JSONDecodeError as e:
            f.append(f"{name}: --info --json is not JSON: {e}")

    if f:
        print("\n".join(f), file=sys.stderr)
        sys.exit(1)
    print(f"the machine formats' numbers are the same under {', '.join(LOCALES)} as under {BASELINE}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The console's records and exports, read back by the parsers the people who
load them use: every JSON record against the JSON Schema (jsonschema), the
CSV through Python's csv module and the Prometheus exposition through
prometheus_client's own text parser.

Usage: formats_test.py ZENTORIK RENDER_FORMATS SCHEMA

RENDER_FORMATS writes one fixed run in each format, so that the CSV and the
exposition can be held against the JSON of the very same values; the real
program's output is held against the schema and against itself.
"""

import csv
import io
import json
import math
import os
import re
import signal
import subprocess
import sys
import time
import unittest

import jsonschema
from prometheus_client.parser import text_string_to_metric_families

# The messages these tests read are the English ones; the language comes
# from the locale, so each run names it.
ENGLISH = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
ENGLISH["LANG"] = "en_US.UTF-8"

ZENTORIK = RENDER = SCHEMA = None
# The Windows console under Wine, through its script (tests/console/windows.cmake).
WINDOWS_CONSOLE = bool(os.environ.get("ZENTORIK_CONSOLE_NAME"))

# A unit as a Prometheus name ends, and the factor to it (console/output/prometheus.cpp).
BASE = {"MHz": ("hertz", 1e6), "ns": ("seconds", 1e-9), "MIPS": ("instructions_per_second", 1e6),
        "MFLOPS": ("operations_per_second", 1e6), "per clock": ("per_clock", 1)}


def output(*words, program=None):
    done = subprocess.run([program or ZENTORIK, *words], capture_output=True, timeout=280, env=ENGLISH)
    if done.returncode != 0:
        raise AssertionError("exit %d: %s" % (done.returncode, done.stderr.decode()))
    return done.stdout.decode("utf-8")


def output_and_pid(*words):
    """The program's standard output, and the identifier of the process that wrote it."""
    child = subprocess.Popen([ZENTORIK, *words], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENGLISH)
    out, err = child.communicate(timeout=280)
    if child.returncode != 0:
        raise AssertionError("exit %d: %s" % (child.returncode, err.decode()))
    return out.decode("utf-8"), child.pid


def records(text):
    return [json.loads(line) for line in text.splitlines()]


def same(a, b):
    """Two readings alike, null and an empty cell standing for one that is not finite."""
    if a is None or b is None or (isinstance(a, float) and not math.isfinite(a)):
        return a is None and b is None
    return math.isclose(a, b, rel_tol=1e-12, abs_tol=0)


def two_cpus():
    allowed = sorted(os.sched_getaffinity(0))
    return allowed[:2] if len(allowed) > 1 else allowed


class Schema(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(SCHEMA) as f:
            schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schema)
        cls.validator = jsonschema.Draft202012Validator(schema)
        cls.cpus = two_cpus()
        cls.full = records(output("--json", "--repeat", "2", "--precise", "--summary", "--info",
                                 "--cpu", ",".join(map(str, cls.cpus))))

    def valid(self, record):
        errors = [e.message for e in self.validator.iter_errors(record)]
        self.assertEqual(errors, [], record)

    def test_every_record_of_a_full_run_is_valid_and_every_kind_is_there(self):
        for record in self.full:
            self.valid(record)
        kinds = [r["type"] for r in self.full]
        self.assertEqual(kinds[0], "context")
        self.assertEqual(kinds.count("context"), 1)
        self.assertEqual(kinds[-3:], ["clock_answer", "summary", "end"])
        self.assertEqual(kinds.count("block"), 7 * 2 * len(self.cpus))
        self.assertGreater(kinds.count("precise"), 0)
        self.assertTrue(self.full[-2]["summary"])
        context, end = self.full[0], self.full[-1]
        # When the run began and ended, on the wall clock, and that it ran
        # to its end.
        self.assertTrue(end["complete"])
        self.assertLess(abs(context["started_at"] - time.time()), 3600, context["started_at"])
        self.assertLessEqual(context["started_at"] + end["seconds"], end["ended_at"])
        self.assertEqual(context["run"]["cpus"], self.cpus)
        self.assertEqual((context["run"]["repeat"], context["run"]["precise"]), (2, 21))
        self.assertEqual([p["cpu"] for p in context["measurement_cpus"]], self.cpus)

    def test_the_fixed_runs_clock_answer_is_valid(self):
        # What a real run rarely writes: a CPU whose clock nothing read
        # clean, beside one from core-clock and one from careful scopes.
        [answer] = [r for r in records(output("json", program=RENDER)) if r["type"] == "clock_answer"]
        self.valid(answer)

    def test_a_comparison_of_two_real_runs_is_valid_records(self):
        # The full run over two CPUs against itself, and against the same
        # run's figures on one CPU (the first CPU's rounds alone).
        import tempfile
        with tempfile.TemporaryDirectory() as scratch:
            full = os.path.join(scratch, "full.jsonl")
            with open(full, "w") as f:
                f.write("".join(json.dumps(r) + "\n" for r in self.full))
            done = subprocess.run([ZENTORIK, "compare", "--json", full, full], capture_output=True, timeout=60,
                                  env=ENGLISH)
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            compared = records(done.stdout.decode("utf-8"))
            for record in compared:
                self.valid(record)
            kinds = [r["type"] for r in compared]
            self.assertEqual((kinds[0], kinds[-1]), ("comparison", "comparison_verdict"))
            rows = [r for r in compared if r["type"] == "comparison_row"]
            # Every value line of every block, CPU by CPU (a run on one CPU,
            # where this process may run on one alone, is compared as a whole),
            # and the careful figures.
            by_cpu = len(self.cpus) > 1
            lines = {(b["cpu"] if by_cpu else None, b["name"], x["line"])
                     for b in self.full if b["type"] == "block" for x in b["readings"]}
            self.assertEqual({(r["cpu"], r["name"], r["line"]) for r in rows if r["source"] == "block"}, lines)
            self.assertTrue(any(r["source"] == "precise_core_clocks" for r in rows))
            self.assertFalse(any(r["changed"] for r in rows))
            self.assertEqual(compared[0]["differences"], [])

    def test_info_alone_is_a_context_record_of_no_run(self):
        [context] = records(output("--info", "--json"))
        self.valid(context)
        self.assertIsNone(context["run"])
        self.assertLess(abs(context["started_at"] - time.time()), 3600, context["started_at"])

    def test_records_cut_short_by_sigterm_end_with_a_record_that_says_so(self):
        # Six measurements, about three seconds: under Wine on a busy machine
        # a Ctrl-C can take the better part of a second to land, and it must
        # land before the run's end.
        order = ["frequency", "takt", "mips", "flops", "or-asm", "or-compiled"]
        child = subprocess.Popen([ZENTORIK, "--json"] + order, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 env=ENGLISH)
        # A JSON run's context is its first record, written just before the
        # first measurement; the signal comes while the run is measuring.
        first = child.stdout.readline()
        time.sleep(0.8)
        stop, status = (signal.SIGINT, 130) if WINDOWS_CONSOLE else (signal.SIGTERM, 143)
        child.send_signal(stop)
        out, err = child.communicate(timeout=60)
        self.assertEqual(child.returncode, status, err)
        written = records((first + out).decode("utf-8"))
        for record in written:
            self.valid(record)
        self.assertEqual([r["type"] for r in written if r["type"] != "block"], ["context", "end"])
        # Even where the signal came after the last block (a slow start, a
        # busy machine), the run did not end on its own: it says so.
        self.assertIs(written[-1]["complete"], False)
        # compare sees it for what it is, whether blocks are missing or only
        # the end record tells.
        import tempfile
        with tempfile.TemporaryDirectory() as scratch:
            cut = os.path.join(scratch, "cut.jsonl")
            with open(cut, "wb") as f:
                f.write(first + out)
            done = subprocess.run([ZENTORIK, "compare", cut, cut], capture_output=True, timeout=60, env=ENGLISH)
            self.assertEqual(done.returncode, 2, done)
            self.assertIn(b"the run was interrupted", done.stderr)

    def test_blocks_and_careful_figures_say_their_round_cpu_and_value_line(self):
        blocks = {(b["cpu"], b["round"], b["name"]): b for b in self.full if b["type"] == "block"}
        self.assertEqual({(c, r) for c, r, _ in blocks}, {(c, r) for c in self.cpus for r in (1, 2)})
        for block in blocks.values():
            self.assertEqual([r["value"] for r in block["readings"]], block["values"])
            self.assertEqual([r["line"] for r in block["readings"]], list(range(1, len(block["values"]) + 1)))
            # core-clock's spread, printed in its line, is in its reading too
            self.assertEqual("spread" in block["readings"][0], block["name"] == "core-clock", block)
        precise = [r for r in self.full if r["type"] == "precise"]
        keys = [(r["cpu"], r["round"], r["name"], r["quantity"]) for r in precise]
        self.assertEqual(len(keys), len(set(keys)), "two careful figures of one name, round and CPU")
        for row in precise:
            self.assertEqual(row["k"], 21)
            block = blocks[(row["cpu"], row["round"], row["name"])]
            self.assertEqual(row["id"], block["id"])
            if row["line"] is None:
                self.assertIsNone(row["designed"])
                self.assertIsNone(row["label"])
                continue
            reading = block["readings"][row["line"] - 1]
            self.assertEqual(row["designed"], reading["value"])
            self.assertEqual((row["label"], row["designed_unit"]), (reading["label"], reading["unit"]))


# The host and run render_formats names (tests/console/render_formats.cpp),
# and the form, stable name and chains of each of its careful figures. The
# odd one's form says "throughput, 3 chains" and ends in "latency" of its
# own: its fields, not its sentence, say it is a latency of one chain.
RUN_LABELS = {"host": 'bench "7"', "run": "1798076621-4242"}
ODD_FORM = 'OR "AL", BL throughput, 3 chains,\r\nlatency\\'
ODD_QUANTITY = ODD_FORM + " latency"
FIXED_FIGURES = {"OR AL, BL latency": ("OR AL, BL", "latency", ""),
                 "OR [v], 0xAAAA throughput, 16 dwords": ("OR [v], 0xAAAA", "throughput", "16"),
                 "core clock": ("", "core_clock", ""),
                 "ADD/SUB chain, instructions per core clock": ("ADD/SUB", "per_clock", ""),
                 "ADD/SUB chain": ("ADD/SUB", "rate", ""), ODD_QUANTITY: (ODD_FORM, "latency", "")}

# Every careful figure of every command as a fleet groups them: command, the
# value line it stands beside ("" for none) and its name, on any build; the
# throughputs' chains differ by build and are a label of their own.
EVERY_FIGURE = sorted([
    ("or-asm", "1", "latency"), ("or-asm", "1", "throughput"), ("or-asm", "2", "latency"),
    ("or-asm", "2", "throughput"), ("or-asm", "3", "latency"), ("or-asm", "3", "throughput"),
    ("or-compiled", "2", "latency"), ("or-compiled", "2", "throughput"), ("or-compiled", "3", "latency"),
    ("or-compiled", "3", "throughput"), ("frequency", "1", "counter_rate"), ("frequency", "", "core_clock"),
    ("takt", "1", "counter_period"), ("takt", "", "core_clock_period"), ("mips", "1", "rate"),
    ("mips", "", "per_clock"), ("flops", "1", "latency"), ("flops", "1", "throughput")])


class FixedRun(unittest.TestCase):
    """One fixed run in all three formats: the same values through three parsers."""

    @classmethod
    def setUpClass(cls):
        # The blocks and careful figures apart from the run's clock answer,
        # which has a test of its own.
        everything = records(output("json", program=RENDER))
        cls.json = [r for r in everything if r["type"] != "clock_answer"]
        [cls.json_answer] = [r for r in everything if r["type"] == "clock_answer"]
        cls.csv_all = list(csv.DictReader(io.StringIO(output("csv", program=RENDER), newline="")))
        cls.csv = [r for r in cls.csv_all if r["type"] != "clock_answer"]
        cls.csv_answer = [r for r in cls.csv_all if r["type"] == "clock_answer"]
        cls.families = {f.name: f for f in text_string_to_metric_families(output("prometheus", program=RENDER))}

    def json_values(self):
        """(type, round, cpu, name, line or quantity) -> value, unit, clamped."""
        values = {}
        for r in self.json:
            if r["type"] == "block":
                for reading in r["readings"]:
                    values[("block", r["round"], r["cpu"], r["name"], reading["label"])] = (
                        reading["value"], reading["unit"], reading["clamped"])
            else:
                values[("precise", r["round"], r["cpu"], r["name"], r["quantity"])] = (
                    r["precise"], r["unit"], None, r["clean"])
        return values

    def test_a_withheld_figure_is_null_and_not_clean_in_every_format(self):
        withheld = [r for r in self.json if r["type"] == "precise" and not r["clean"]]
        self.assertEqual([r["quantity"] for r in withheld], ["OR [v], 0xAAAA throughput, 16 dwords"])
        self.assertEqual([withheld[0][k] for k in ("precise", "core_clocks", "spread_percent")], [None] * 3)
        self.assertEqual(withheld[0]["designed"], 1.25e-3)  # the designed reading beside it stands
        [row] = [r for r in self.csv if r["type"] == "precise" and r["clean"] == "false"]
        self.assertEqual((row["quantity"], row["value"], row["core_clocks"]), (withheld[0]["quantity"], "", ""))
        clean = {s.labels["quantity"]: s.value for s in self.families["zentorik_precise_clean"].samples}
        self.assertEqual(clean[withheld[0]["quantity"]], 0)
        self.assertEqual(sorted(clean.values()), [0, 1, 1, 1, 1, 1])

    def test_each_help_line_says_its_unit_in_words_a_reader_can_read(self):
        # A figure per core clock is an instruction count, which its name's
        # "per_clock" leaves to be said.
        helps = {name: f.documentation for name, f in self.families.items()}
        self.assertEqual(helps["zentorik_precise_per_clock"],
                         "A careful figure beside the designed readings, in instructions per core clock.")
        for name, text in helps.items():
            self.assertNotRegex(text, r"\bin per\b|_", name)

    def test_the_csv_reads_back_to_the_json_values(self):
        expected = self.json_values()
        got = {}
        for row in self.csv:
            what = row["label"] if row["type"] == "block" else row["quantity"]
            value = float(row["value"]) if row["value"] else None
            clamped = {"true": True, "false": False, "": None}[row["clamped"]]
            key = (row["type"], int(row["round"]), int(row["cpu"]), row["name"], what)
            got[key] = (value, row["unit"], clamped)
            if row["type"] == "precise":
                got[key] += ({"true": True, "false": False}[row["clean"]],)
            else:
                self.assertEqual(row["clean"], "", row)
        self.assertEqual(got.keys(), expected.keys())
        for key, (value, unit, clamped, *clean) in expected.items():
            self.assertTrue(same(value, got[key][0]), (key, value, got[key]))
            self.assertEqual((unit, clamped, *clean), got[key][1:], key)
        self.assertEqual(len(self.csv), len(expected))  # one row a value
        spread = [r for r in self.csv if r["spread"]]
        self.assertEqual([(r["name"], float(r["spread"])) for r in spread], [("core-clock", 10.39707196101881)])
        self.assertEqual({r["k"] for r in self.csv if r["type"] == "precise"}, {"21"})

    def test_a_careful_row_ends_in_the_designed_reading_it_stands_beside(self):
        # The columns a fleet reads by position stay where they were; the
        # designed reading comes after them, empty where JSON has none to give.
        header = next(csv.reader(io.StringIO(output("csv", program=RENDER), newline="")))
        self.assertEqual(header[:18], ["type", "round", "cpu", "id", "name", "line", "label", "value", "unit", "clamped",
                                  "spread", "k", "quantity", "core_clocks", "spread_percent", "clean", "designed",
                                  "designed_off"])
        # whether the designed reading is off, as JSON says it: empty where
        # JSON has null (no value line), and in every block row
        off = {(r["round"], r["cpu"], r["name"], r["quantity"]): r["designed_off"] for r in self.json
               if r["type"] == "precise"}
        cell = {None: "", True: "true", False: "false"}
        self.assertIn(True, off.values())
        for row in self.csv:
            if row["type"] == "block":
                self.assertEqual(row["designed_off"], "", row)
            else:
                key = (int(row["round"]), int(row["cpu"]), row["name"], row["quantity"])
                self.assertEqual(row["designed_off"], cell[off[key]], row)
        designed = {(r["round"], r["cpu"], r["name"], r["quantity"]): r["designed"] if r["line"] is not None else None
                    for r in self.json if r["type"] == "precise"}
        got = {}
        for row in self.csv:
            if row["type"] == "block":
                self.assertEqual(row["designed"], "", row)
                continue
            key = (int(row["round"]), int(row["cpu"]), row["name"], row["quantity"])
            got[key] = float(row["designed"]) if row["designed"] else None
        self.assertEqual(got.keys(), designed.keys())
        for key, value in designed.items():
            self.assertTrue(same(value, got[key]), (key, value, got[key]))
        # beside a value line: a reading of 0 is a cell, the clamped rate
        # (null in JSON) an empty one, and so is a figure beside no line
        cells = {(r["name"], r["quantity"]): r["designed"] for r in self.csv if r["type"] == "precise"}
        self.assertEqual(cells[("or-asm", "OR AL, BL latency")], "0")
        self.assertEqual(cells[("or-asm", "OR [v], 0xAAAA throughput, 16 dwords")], "0.00125")
        self.assertEqual(cells[("mips", "ADD/SUB chain")], "")
        self.assertEqual(cells[("frequency", "core clock")], "")

    def test_every_row_ends_in_the_runs_context(self):
        # After every column a fleet reads by position: which processor,
        # which build, which machine and when, the same on each row.
        header = next(csv.reader(io.StringIO(output("csv", program=RENDER), newline="")))
        self.assertEqual(header[-4:], ["brand", "version", "host", "started_at"])
        self.assertEqual({(r["brand"], r["version"], r["host"], r["started_at"]) for r in self.csv},
                         {('AMD "EPYC", 7B13', "1.0.0", "node-7", "1798076594.25")})

    def test_cells_with_a_quote_a_comma_and_a_line_break_read_back_whole(self):
        # RFC 4180: such a cell is quoted and its quotes doubled; Python's csv
        # reads it back to the very text, and the row keeps its every column.
        odd = [r for r in self.csv if r["name"] == 'odd, "quoted"']
        self.assertEqual([r["type"] for r in odd], ["block", "precise"])
        self.assertEqual(odd[0]["label"], 'odd, "quoted" 1: a "quoted" OR, then\r\na new line')
        self.assertEqual(odd[1]["quantity"], ODD_QUANTITY)
        self.assertEqual(odd[1]["label"], odd[0]["label"])
        header = next(csv.reader(io.StringIO(output("csv", program=RENDER), newline="")))
        self.assertTrue(all(None not in r and len(r) == len(header) for r in self.csv_all))
        # and the same texts as Prometheus labels, escaped
        quantities = {s.labels["quantity"] for s in self.families["zentorik_precise_seconds"].samples}
        self.assertIn(ODD_QUANTITY, quantities)

    def test_the_exposition_parses_back_to_the_json_values_in_base_units(self):
        samples = {}
        for family in self.families.values():
            self.assertEqual(family.type, "gauge", family.name)
            for s in family.samples:
                samples[(s.name, tuple(sorted(s.labels.items())))] = s.value
        for r in self.json:
            if r["type"] == "block":
                for reading in r["readings"]:
                    suffix, factor = BASE[reading["unit"]]
                    quantity = reading["label"].split(": ", 1)[1] if ": " in reading["label"] else r["name"]
                    labels = tuple(sorted({**RUN_LABELS, "cpu": str(r["cpu"]), "command": r["name"],
                                           "line": str(reading["line"]), "quantity": quantity}.items()))
                    value = samples[("zentorik_reading_" + suffix, labels)]
                    self.assertEqual(samples[("zentorik_reading_clamped", labels)], 1 if reading["clamped"] else 0)
                    if reading["value"] is not None:
                        self.assertTrue(math.isclose(value, reading["value"] * factor, rel_tol=1e-12), labels)
                    elif r["name"] == "mips":
                        self.assertEqual(value, math.inf)  # the clamped rate, which JSON writes as null
                    else:
                        self.assertTrue(math.isnan(value), labels)
                    if "spread" in reading:
                        self.assertTrue(math.isclose(samples[("zentorik_reading_spread_" + suffix, labels)],
                                                     reading["spread"] * factor, rel_tol=1e-12))
            else:
                suffix, factor = BASE[r["unit"]]
                form, figure, chains = FIXED_FIGURES[r["quantity"]]
                labels = tuple(sorted({**RUN_LABELS, "cpu": str(r["cpu"]), "command": r["name"],
                                       "line": "" if r["line"] is None else str(r["line"]),
                                       "quantity": r["quantity"], "form": form, "figure": figure,
                                       "chains": chains}.items()))
                self.assertEqual(samples[("zentorik_precise_clean", labels)], 1 if r["clean"] else 0)
                # beside a value line, whether the designed reading is off, as
                # JSON says; beside none, no sample, as JSON's null
                off = samples.get(("zentorik_precise_designed_off", labels))
                self.assertEqual(off, None if r["designed_off"] is None else 1 if r["designed_off"] else 0, labels)
                if not r["clean"]:  # withheld: NaN, as JSON's null
                    for name in ("zentorik_precise_" + suffix, "zentorik_precise_core_clocks",
                                 "zentorik_precise_spread_ratio"):
                        self.assertTrue(math.isnan(samples[(name, labels)]), (name, labels))
                    continue
                self.assertTrue(math.isclose(samples[("zentorik_precise_" + suffix, labels)], r["precise"] * factor,
                                             rel_tol=1e-12), labels)
                self.assertTrue(math.isclose(samples[("zentorik_precise_core_clocks", labels)], r["core_clocks"],
                                             rel_tol=1e-12))
                self.assertTrue(math.isclose(samples[("zentorik_precise_spread_ratio", labels)],
                                             r["spread_percent"] / 100, rel_tol=1e-12))
        [info] = self.families["zentorik_info"].samples
        self.assertEqual(info.labels["brand"], 'AMD "EPYC" \\ 7B13')
        run = tuple(sorted(RUN_LABELS.items()))
        self.assertEqual(samples[("zentorik_counter_hertz", run)], 2596.12e6)
        self.assertEqual(samples[("zentorik_precise_runs", run)], 21)

    def test_the_clock_answer_is_the_same_in_every_format(self):
        # A CPU's clock from core-clock, one the median of three careful
        # scopes (its own spread none, their range beside it), one read
        # clean by nothing; and the counter's rate, once.
        answer = self.json_answer
        self.assertEqual((answer["round"], answer["cpu"], answer["unit"], answer["counter_rate"]),
                         (None, None, "MHz", 2596.0961))
        self.assertEqual([(c["cpu"], c["source"], c["core_clock"], c["spread"], c["readings"], c["lowest"],
                           c["highest"]) for c in answer["cpus"]],
                         [(0, "core-clock", 4279.920783528809, 10.39707196101881, 1, None, None),
                          (3, "careful", 4301.5, None, 3, 4290.25, 4310.0), (5, None, None, None, 0, None, None)])
        # CSV: the counter's row, then one a CPU, the source in the label
        # column and clean false where nothing read the clock clean.
        self.assertEqual([(r["cpu"], r["quantity"], r["label"], r["value"], r["unit"], r["spread"], r["clean"])
                          for r in self.csv_answer],
                         [("", "counter rate", "", "2596.0961", "MHz", "", ""),
                          ("0", "core clock", "core-clock", "4279.920783528809", "MHz", "10.39707196101881", "true"),
                          ("3", "core clock", "careful", "4301.5", "MHz", "", "true"),
                          ("5", "core clock", "", "", "MHz", "", "false")])
        self.assertEqual(self.csv_all[-len(self.csv_answer):], self.csv_answer)  # after the careful rows
        # Prometheus: hertz, each CPU with a clock labelled by its source.
        run = tuple(sorted(RUN_LABELS.items()))
        [counter] = self.families["zentorik_counter_rate_hertz"].samples
        self.assertEqual((tuple(sorted(counter.labels.items())), counter.value), (run, 2596.0961e6))
        clocks = {(s.labels["cpu"], s.labels["source"]): s.value
                  for s in self.families["zentorik_core_clock_hertz"].samples}
        self.assertEqual(clocks.keys(), {("0", "core-clock"), ("3", "careful")})
        for c in answer["cpus"][:2]:
            self.assertTrue(math.isclose(clocks[(str(c["cpu"]), c["source"])], c["core_clock"] * 1e6, rel_tol=1e-12))
        spreads = {s.labels["cpu"]: s.value for s in self.families["zentorik_core_clock_spread_hertz"].samples}
        self.assertEqual(spreads.keys(), {"0"})
        self.assertTrue(math.isclose(spreads["0"], 10.39707196101881e6, rel_tol=1e-12))
        readings = {s.labels["cpu"]: s.value for s in self.families["zentorik_core_clock_readings"].samples}
        self.assertEqual(readings, {"0": 1, "3": 3})

    def test_every_series_names_the_host_and_the_run_it_comes_from(self):
        # Two runs' files side by side in one textfile collector, or two
        # hosts' gathered to one exporter, never name the same series.
        for family in self.families.values():
            for s in family.samples:
                self.assertEqual({k: s.labels.get(k) for k in RUN_LABELS}, RUN_LABELS, (s.name, s.labels))
        [info] = self.families["zentorik_info"].samples
        self.assertEqual(set(info.labels), {"host", "run", "vendor", "brand", "version"})

    def test_a_careful_figure_has_a_name_and_chains_that_hold_on_every_build(self):
        got = {s.labels["quantity"]: (s.labels["line"], s.labels["form"], s.labels["figure"], s.labels["chains"])
               for s in self.families["zentorik_precise_clean"].samples}
        self.assertEqual(got, {q: (line,) + FIXED_FIGURES[q] for q, line in (
            ("OR AL, BL latency", "1"), ("OR [v], 0xAAAA throughput, 16 dwords", "3"), ("core clock", ""),
            ("ADD/SUB chain, instructions per core clock", ""), ("ADD/SUB chain", "1"), (ODD_QUANTITY, "1"))})
        # JSON gives the same fields as keys of their own.
        self.assertEqual({r["quantity"]: (r["form"], r["kind"], "" if r["chains"] is None else str(r["chains"]))
                          for r in self.json if r["type"] == "precise"}, FIXED_FIGURES)


class RealRun(unittest.TestCase):
    """The real program's CSV and exposition, whole: every command, every value."""

    def test_csv_and_exposition_of_every_command(self):
        rows = list(csv.DictReader(io.StringIO(output("--format", "csv"), newline="")))
        # The main job: the blocks, then the careful report's rows.
        blocks = [r for r in rows if r["type"] == "block"]
        self.assertEqual([r["name"] for r in blocks],
                         ["or-asm"] * 3 + ["or-compiled"] * 3 + ["frequency", "takt", "mips", "flops", "core-clock"])
        self.assertEqual(rows[:len(blocks)], blocks)
        # Every reading written, but an infinite one (a rate whose difference
        # was clamped), which CSV leaves empty and marks clamped.
        self.assertTrue(all(r["value"] or r["clamped"] == "true" for r in blocks), blocks)
        # Then the run's clock answer: the counter's rate the careful figures
        # read, and the core's clock as core-clock read it.
        answer = [r for r in rows if r["type"] == "clock_answer"]
        careful = rows[len(blocks):len(rows) - len(answer)]
        self.assertTrue(careful and all(r["type"] == "precise" for r in careful), rows)
        self.assertEqual(rows[len(rows) - len(answer):], answer)
        self.assertEqual([(r["quantity"], r["label"]) for r in answer],
                         [("counter rate", ""), ("core clock", "core-clock")])
        self.assertEqual(answer[1]["value"], blocks[-1]["value"])
        self.assertEqual((answer[1]["cpu"], answer[1]["spread"]), (blocks[-1]["cpu"], blocks[-1]["spread"]))
        started = time.time()
        text, pid = output_and_pid("--format=prometheus", "--precise=3")
        ended = time.time()
        families = {f.name: f for f in text_string_to_metric_families(text)}
        # Every series says the host (uname's, as --info gives it) and the
        # run: the second it started in and its process.
        runs = {(s.labels["host"], s.labels["run"]) for f in families.values() for s in f.samples}
        [(host, run)] = runs
        self.assertRegex(run, r"^[0-9]+-[0-9]+$")
        second, process = run.split("-")
        self.assertTrue(math.floor(started) <= int(second) <= ended, (run, started, ended))
        if WINDOWS_CONSOLE:
            # Under Wine, through its script: another process, numbered as
            # Windows numbers them, on a computer named after this machine.
            self.assertEqual(host.lower(), os.uname().nodename.lower())
        else:
            self.assertEqual((host, int(process)), (os.uname().nodename, pid))
        # The careful figures by names that hold on every build, the chains
        # beside them: digits where the quantity says them, for a throughput.
        careful = families["zentorik_precise_clean"].samples
        self.assertEqual(sorted((s.labels["command"], s.labels["line"], s.labels["figure"]) for s in careful),
                         EVERY_FIGURE)
        for s in careful:
            chains = s.labels["chains"]
            if s.labels["figure"] == "throughput":
                self.assertRegex(s.labels["quantity"], r"throughput, %s (chains|dwords)$" % chains)
            else:
                self.assertEqual(chains, "", s.labels)
        commands = {s.labels["command"] for name, f in families.items() if name.startswith("zentorik_reading_")
                    for s in f.samples}
        self.assertEqual(commands, {"or-asm", "or-compiled", "frequency", "takt", "mips", "flops", "core-clock"})
        self.assertEqual(families["zentorik_run_complete"].samples[0].value, 1)
        self.assertIn("zentorik_precise_seconds", families)
        self.assertEqual([s.labels["source"] for s in families["zentorik_core_clock_hertz"].samples], ["core-clock"])
        self.assertEqual(len(families["zentorik_counter_rate_hertz"].samples), 1)
        # A family's samples stand together, after its HELP and TYPE lines,
        # as the exposition format asks.
        names = [line.split("{")[0].split(" ")[0] for line in text.splitlines() if not line.startswith("#")]
        self.assertEqual(names, sorted(names, key=names.index))

    def test_csv_rows_carry_the_context_json_gives_the_same_run(self):
        # The same kind of run in both formats: the brand and host of JSON's
        # context on every CSV row, the version --version gives, and a start
        # time read as JSON's is, within the run.
        [context] = [r for r in records(output("--json", "takt")) if r["type"] == "context"]
        version = output("--version").split()[-1]
        before = time.time()
        rows = list(csv.DictReader(io.StringIO(output("--format", "csv", "takt", "--precise=3"), newline="")))
        after = time.time()
        self.assertEqual({r["type"] for r in rows}, {"block", "precise", "clock_answer"})
        # JSON's context names the build --version names, as CSV does.
        self.assertEqual(context["version"], version)
        for row in rows:
            self.assertEqual((row["brand"], row["version"], row["host"]),
                             (context["brand"], version, context["host"]), row)
        self.assertEqual(len({r["started_at"] for r in rows}), 1)
        started = float(rows[0]["started_at"])
        self.assertTrue(before - 1 <= started <= after, (before, started, after))
        self.assertIsInstance(context["started_at"], float)

    def test_an_exposition_cut_short_by_sigterm_says_so_and_holds_what_was_measured(self):
        # systemd stopping the timer's service: the measurement under way
        # finishes, and the file still parses.
        # Six measurements, about three seconds: under Wine on a busy machine
        # a Ctrl-C can take the better part of a second to land, and it must
        # land before the run's end.
        order = ["frequency", "takt", "mips", "flops", "or-asm", "or-compiled"]
        child = subprocess.Popen([ZENTORIK, "--format", "prometheus"] + order,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENGLISH)
        # The context line comes just before the first measurement; the
        # signal is sent while the run is measuring, whichever measurement a
        # slow start or a busy machine has it in by then.
        first = child.stderr.readline()
        time.sleep(0.8)
        # Windows has no SIGTERM: there it is Ctrl-C that stops a run.
        stop, status = (signal.SIGINT, 130) if WINDOWS_CONSOLE else (signal.SIGTERM, 143)
        child.send_signal(stop)
        out, err = child.communicate(timeout=60)
        err = first + err
        self.assertEqual(child.returncode, status, err)
        families = {f.name: f for f in text_string_to_metric_families(out.decode())}
        self.assertEqual(families["zentorik_run_complete"].samples[0].value, 0)
        measured = {s.labels["command"] for f in families.values() if f.name.startswith("zentorik_reading_")
                    for s in f.samples}
        # The exposition holds exactly what the note says was measured: the
        # commands before the first one left undone.
        undone = re.search(rb"left undone: (?:1 measurement|\d+ measurements) from ([a-z-]+) in round", err)
        done = order[:order.index(undone.group(1).decode())] if undone else order
        if not undone:
            self.assertIn(b"nothing was left undone", err)
        self.assertIn("frequency", done, err)  # the signal came during a measurement
        self.assertEqual(measured, set(done), err)


if __name__ == "__main__":
    ZENTORIK, RENDER, SCHEMA = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main()

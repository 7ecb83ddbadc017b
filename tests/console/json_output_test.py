#!/usr/bin/env python3
"""The console program's JSON output, read by Python's own json module.

Usage: json_output_test.py ZENTORIK

Runs the built program with --json (with --summary, with --precise) and
holds every object against the lines it stands for.
"""

import json
import math
import subprocess
import sys
import unittest

BINARY = None

# The measurements' own printf formats for the value lines, by name.
FORMATS = {"frequency": "%0.0f", "mips": "%1.0f", "flops": "%f", "core-clock": "%0.1f"}


def run(*words):
    done = subprocess.run([BINARY] + list(words), capture_output=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError("exit %d: %s" % (done.returncode, done.stderr.decode()))
    text = done.stdout.decode("utf-8")
    assert text.endswith("\n"), text
    records = [json.loads(line) for line in text.splitlines()]
    # Every JSON run opens with its context; the records that follow it are
    # what the tests below look at.
    assert records[0]["type"] == "context", records[0]
    # ...and closes with the end record of a run that ran to its end.
    end = records[-1]
    assert set(end) == {"type", "round", "cpu", "complete", "ended_at", "seconds"}, end
    assert (end["type"], end["complete"]) == ("end", True), end
    assert records[0]["started_at"] <= end["ended_at"] and end["seconds"] > 0, (records[0]["started_at"], end)
    return records[1:-1]


def printed_number(line):
    """The word before the unit: the number a value line prints first."""
    words = line.replace(",", " ").split()
    for i, word in enumerate(words):
        if word in ("равно", "равна"):
            return words[i + 1]
    raise AssertionError("no value in %r" % line)


class Blocks(unittest.TestCase):
    def check_block(self, block, name, ident, values):
        # The keys scripts read before records said their type, and the new ones beside them.
        self.assertEqual(set(block), {"type", "round", "id", "cpu", "name", "title", "lines", "values",
                                      "readings"})
        self.assertEqual(block["type"], "block")
        self.assertEqual([r["value"] for r in block["readings"]], block["values"])
        self.assertEqual(block["id"], ident)
        self.assertEqual(block["name"], name)
        self.assertEqual(block["title"], block["lines"][0])
        self.assertTrue(block["title"].startswith("**** "))
        self.assertEqual(block["lines"][-1], "")
        self.assertEqual(len(block["lines"]), values + 2)
        self.assertEqual(len(block["values"]), values)
        for value, reading, line in zip(block["values"], block["readings"], block["lines"][1:-1]):
            if value is None:
                # A rate whose difference was clamped is infinite: null in JSON,
                # marked clamped, "inf" in its line (the 32-bit Windows
                # console's FLOPS here, now and then).
                self.assertTrue(reading["clamped"], block)
                self.assertEqual(printed_number(line), "inf", line)
                continue
            self.assertIsInstance(value, (int, float))
            self.assertEqual(printed_number(line), FORMATS.get(name, "%1.4f") % value, line)

    def test_one_object_per_block_then_the_summary(self):
        objects = run("--json", "--summary", "or-asm", "40003", "frequency", "flops", "core-clock")
        self.assertEqual(len(objects), 6)  # four blocks, the clocks' answer and the summary
        expected = [("or-asm", 40009, 3), ("frequency", 40001, 1), ("flops", 40012, 1),
                    ("core-clock", None, 1)]
        readings = []
        for block, (name, ident, values) in zip(objects, expected):
            self.check_block(block, name, ident, values)
            readings += block["values"]

        # The run's one core clock is core-clock's reading; no careful
        # figures ran, so no counter rate of theirs.
        answer = objects[4]
        self.assertEqual((answer["type"], answer["counter_rate"], answer["unit"]), ("clock_answer", None, "MHz"))
        [cpu] = answer["cpus"]
        self.assertEqual((cpu["source"], cpu["core_clock"], cpu["readings"]),
                         ("core-clock", objects[3]["values"][0], 1))
        self.assertEqual(cpu["spread"], objects[3]["readings"][0]["spread"])
        self.assertEqual(cpu["cpu"], objects[3]["cpu"])

        rows = objects[5]["summary"]
        self.assertEqual(len(rows), 6)
        self.assertEqual([r["unit"] for r in rows], ["ns", "ns", "ns", "MHz", "MFLOPS", "MHz"])
        self.assertEqual([r["line"] for r in rows], [1, 2, 3, 1, 1, 1])
        self.assertEqual(rows[5]["id"], None)
        self.assertEqual(rows[5]["name"], "core-clock")
        for row, reading in zip(rows, readings):
            self.assertEqual(row["count"], 1)
            # An infinite reading is counted as clamped and ordered nowhere: null.
            self.assertEqual((row["minimum"], row["median"], row["maximum"]), (reading,) * 3)
            self.assertEqual(row["clamped"] > 0, reading is None or reading == 0, row)


class Precise(unittest.TestCase):
    ROW_KEYS = {"name", "cpu", "quantity", "designed", "precise", "unit", "core_clocks", "spread_percent",
                "type", "round", "id", "k", "line", "label", "designed_unit", "clean", "designed_off", "form",
                "kind", "chains"}

    def test_rows_after_the_blocks_beside_the_designed_readings(self):
        objects = run("--json", "--precise=3", "mips", "core-clock", "takt")
        blocks, rows, [answer] = objects[:3], objects[3:-1], objects[-1:]
        self.assertEqual([b["name"] for b in blocks], ["mips", "core-clock", "takt"])
        self.assertTrue(rows)
        for row in rows:
            self.assertEqual(set(row), self.ROW_KEYS)
            if not row["clean"]:  # withheld where the system let other work into most of its runs
                self.assertEqual((row["precise"], row["core_clocks"], row["spread_percent"]), (None,) * 3, row)
                continue
            self.assertGreater(row["precise"], 0, row)
            self.assertGreater(row["core_clocks"], 0, row)
            self.assertGreaterEqual(row["spread_percent"], 0, row)
        self.assertNotIn("core-clock", [r["name"] for r in rows])  # no figures of its own
        by_quantity = {(r["name"], r["quantity"]): r for r in rows}
        # Each figure's own fields, which its quantity is made of.
        self.assertEqual(sorted((r["name"], r["form"], r["kind"], r["chains"]) for r in rows),
                         [("mips", "ADD/SUB", "per_clock", None), ("mips", "ADD/SUB", "rate", None),
                          ("takt", "", "core_clock_period", None), ("takt", "", "counter_period", None)])

        chain = by_quantity[("mips", "ADD/SUB chain")]
        self.assertEqual(chain["designed"], blocks[0]["values"][0])
        self.assertEqual(chain["unit"], "MIPS")
        per_clock = by_quantity[("mips", "ADD/SUB chain, instructions per core clock")]
        self.assertIsNone(per_clock["designed"])
        self.assertAlmostEqual(per_clock["precise"] * chain["core_clocks"], 1.0, places=9)

        period = by_quantity[("takt", "counter period over the measured interval")]
        self.assertEqual(period["designed"], blocks[2]["values"][0])
        core = by_quantity[("takt", "core clock period")]
        # One counter tick in core clocks: the counter's period over the core's.
        self.assertAlmostEqual(period["core_clocks"], period["precise"] / core["precise"], places=9)
        # The run's answer: core-clock's reading, and the counter's rate the
        # last careful figures (takt's) read.
        self.assertEqual(answer["type"], "clock_answer")
        self.assertAlmostEqual(answer["counter_rate"], 1000 / period["precise"], places=6)
        self.assertEqual([(c["source"], c["core_clock"]) for c in answer["cpus"]],
                         [("core-clock", blocks[1]["values"][0])])


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main()

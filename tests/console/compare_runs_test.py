#!/usr/bin/env python3
"""zentorik compare on real runs of this machine: runs under the test tree's
load script (tests/load/under-load.sh) against quiet ones, and quiet runs
against quiet ones. The runs of the two sides alternate, so that whatever
else the machine does over the minute both sides share it; the core's clock
moves between runs, and only what the load does is told apart from it.

Usage: compare_runs_test.py ZENTORIK UNDER_LOAD_SCRIPT [--repeat N] [--cpu C]

--repeat runs the whole test N times and counts the failures: a developer's
check that it holds on a healthy machine, quiet or busy. --cpu runs it on
CPU C instead of the middle one it may use, so that several checks can run
side by side.
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

ZENTORIK = UNDER_LOAD = None
ENGLISH = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
ENGLISH["LANG"] = "en_US.UTF-8"
PAIRS = 10
CPU = None


def cpu():
    """One CPU for every run, so the two sides differ in the load alone."""
    if CPU is not None:
        return CPU
    allowed = sorted(os.sched_getaffinity(0))
    return str(allowed[len(allowed) // 2])


def without_raise(command):
    """The command as a process the priority raise is refused to: as root,
    without CAP_SYS_NICE (the raise is what keeps the load out of a pair).
    Anyone else has no raise to lose."""
    if os.geteuid() != 0:
        return command
    return ["setpriv", "--bounding-set=-sys_nice", "--inh-caps=-sys_nice", "--", *command]


def append(path, command):
    done = subprocess.run(command, capture_output=True, timeout=300, env=ENGLISH)
    if done.returncode != 0:
        raise AssertionError("exit %d: %s" % (done.returncode, done.stderr.decode()))
    with open(path, "ab") as f:
        f.write(done.stdout)


def compare(before, after, *options):
    done = subprocess.run([ZENTORIK, "compare", "--json", *options, before, after], capture_output=True,
                          timeout=60, env=ENGLISH)
    records = [json.loads(line) for line in done.stdout.decode("utf-8").splitlines()]
    return done.returncode, done.stderr.decode(), records


class RealRuns(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.addCleanup(self.scratch.cleanup)

    def path(self, name):
        return os.path.join(self.scratch.name, name)

    def test_a_loaded_side_is_compared_with_a_quiet_one_whole(self):
        quiet, loaded = self.path("quiet.jsonl"), self.path("loaded.jsonl")
        # The load script kept to the measured CPU: its spinners share that
        # CPU whatever the rest of the machine does. The quiet side keeps the
        # raise where it is granted (root): on a machine busy with other work
        # its CPU is then still its own, and only the loaded side shares one.
        # A designed pair times itself again when it was disturbed, so the
        # load may or may not leave a change the test can see: how much the
        # spinners take between the pair's re-timings is the machine's. What
        # holds on any machine is the comparison itself: the rows matched and
        # tested, the verdict and the exit status saying the same, and the
        # sides' conditions told apart.
        where = cpu()
        run = [ZENTORIK, "--cpu", where, "--repeat", "3", "--json", "mips"]
        for _ in range(PAIRS):
            append(quiet, run)
            append(loaded, ["taskset", "-c", where, "bash", UNDER_LOAD, "--limit", "120", *without_raise(run)])
        status, err, records = compare(quiet, loaded)
        self.assertIn(status, (0, 1), err)
        [mips] = [r for r in records if r["type"] == "comparison_row" and r["source"] == "block"]
        self.assertEqual(mips["name"], "mips")
        self.assertTrue(mips["tested"], mips)
        self.assertEqual(records[-1]["verdict"], "changed" if status == 1 else "unchanged", records[-1])
        self.assertEqual(mips["changed"], status == 1, mips)
        if os.geteuid() == 0:
            self.assertIn("priority raise", [d["what"] for d in records[0]["differences"]], records[0])

    def test_two_quiet_sides_have_the_same_careful_latencies(self):
        first, second = self.path("first.jsonl"), self.path("second.jsonl")
        run = [ZENTORIK, "--cpu", cpu(), "--json", "--precise", "or-asm"]
        for _ in range(PAIRS):
            append(first, run)
            append(second, run)
        # Each side is one process's runs after another's: the level is held
        # at 0.001 a figure, so that the dozen figures tested at once give a
        # false change in well under one test run in a hundred.
        status, err, records = compare(first, second, "--alpha", "0.001")
        self.assertIn(status, (0, 1), err)
        latencies = [r for r in records if r["type"] == "comparison_row" and r["source"] == "precise_core_clocks"
                     and r["quantity"].endswith("latency")]
        self.assertEqual(len(latencies), 3, records)
        for row in latencies:
            self.assertTrue(row["tested"], row)
            self.assertFalse(row["changed"], row)
        self.assertEqual(records[0]["differences"], [], records[0])


if __name__ == "__main__":
    ZENTORIK, UNDER_LOAD = sys.argv.pop(1), sys.argv.pop(1)
    repeat = 1
    while len(sys.argv) > 2 and sys.argv[1] in ("--repeat", "--cpu"):
        if sys.argv[1] == "--repeat":
            repeat = int(sys.argv[2])
        else:
            CPU = sys.argv[2]
        del sys.argv[1:3]
    if repeat == 1:
        unittest.main()
    failures = 0
    for i in range(repeat):
        result = unittest.main(exit=False, argv=[sys.argv[0], "-q"]).result
        failures += len(result.failures) + len(result.errors)
        print("round %d: %d failures so far" % (i + 1, failures), flush=True)
    sys.exit(1 if failures else 0)

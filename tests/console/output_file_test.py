#!/usr/bin/env python3
"""--output FILE: the results (and compare's comparison) written through a new file in FILE's folder and
renamed over FILE, whole, when the run ends or is interrupted; removed, with
FILE left as it was, where the run cannot go on.

  output_file_test.py ZENTORIK
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest

from prometheus_client.parser import text_string_to_metric_families

ZENTORIK = None
ENGLISH = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
ENGLISH["LANG"] = "en_US.UTF-8"
OLD = b"zentorik_run_complete 1\n"  # the last run's file, as a collector reads it


def run(*words):
    return subprocess.run([ZENTORIK, *words], capture_output=True, timeout=280, env=ENGLISH)


def figures_masked(data):
    """The output with every number one mark: two runs' readings differ, their
    lines and keys do not."""
    return re.sub(rb"[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?", b"#", data)


class OutputFile(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="zentorik-output-")
        self.file = os.path.join(self.folder, "zentorik.prom")

    def tearDown(self):
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        os.rmdir(self.folder)

    def test_the_file_holds_what_standard_output_would_in_every_format(self):
        mask = os.umask(0)
        os.umask(mask)
        for words, exact in ((["takt"], False), (["--json", "takt"], False), (["--format", "csv", "takt"], False),
                             (["--format=prometheus", "takt"], False), (["--help"], True),
                             (["--lang", "ru", "--version"], True)):
            with self.subTest(words=words):
                with open(self.file, "wb") as f:
                    f.write(OLD)
                written = run("--output", self.file, *words)
                self.assertEqual((written.returncode, written.stdout), (0, b""), written.stderr)
                printed = run(*words)
                with open(self.file, "rb") as f:
                    got = f.read()
                if exact:
                    self.assertEqual(got, printed.stdout)
                else:
                    self.assertEqual(figures_masked(got), figures_masked(printed.stdout))
                # The new file renamed over the old one, with a new file's
                # mode, and nothing else left in the folder.
                self.assertEqual(os.listdir(self.folder), ["zentorik.prom"])
                self.assertEqual(os.stat(self.file).st_mode & 0o777, 0o666 & ~mask)

    def test_compare_writes_its_comparison_to_the_file_or_leaves_the_old_one(self):
        runs = []
        for side in ("before", "after"):
            runs.append(os.path.join(self.folder, side + ".json"))
            with open(runs[-1], "wb") as f:
                f.write(run("--json", "takt").stdout)
        names = sorted(os.listdir(self.folder) + ["zentorik.prom"])
        for words, status in ((runs, (0, 1)), ([runs[0], os.path.join(self.folder, "none.json")], (2,))):
            with self.subTest(words=words):
                with open(self.file, "wb") as f:
                    f.write(OLD)
                written = run("compare", "--output", self.file, *words)
                self.assertIn(written.returncode, status, written.stderr)
                self.assertEqual(written.stdout, b"")
                printed = run("compare", *words)
                with open(self.file, "rb") as f:
                    self.assertEqual(f.read(), printed.stdout if written.returncode != 2 else OLD)
                self.assertEqual(sorted(os.listdir(self.folder)), names)

    def test_sigterm_puts_the_interrupted_exposition_in_place_of_the_old_file(self):
        with open(self.file, "wb") as f:
            f.write(OLD)
        child = subprocess.Popen([ZENTORIK, "--format", "prometheus", "--output", self.file, "frequency", "takt"],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENGLISH)
        # The context line comes just before the first measurement: the file
        # is open by then, and the old one still stands beside it.
        first = child.stderr.readline()
        with open(self.file, "rb") as f:
            self.assertEqual(f.read(), OLD, first)
        written = [n for n in os.listdir(self.folder) if n != "zentorik.prom"]
        self.assertEqual(len(written), 1, written)
        # Hidden, and not a *.prom a collector would read half of.
        self.assertTrue(written[0].startswith(".zentorik.prom.") and not written[0].endswith(".prom"), written)
        child.send_signal(signal.SIGTERM)
        out, err = child.communicate(timeout=60)
        self.assertEqual((child.returncode, out), (143, b""), first + err)
        self.assertEqual(os.listdir(self.folder), ["zentorik.prom"])
        with open(self.file, encoding="utf-8") as f:
            families = {family.name: family for family in text_string_to_metric_families(f.read())}
        self.assertEqual(families["zentorik_run_complete"].samples[0].value, 0)

    def test_a_file_that_cannot_be_written_or_a_run_that_cannot_start_leaves_the_folder_as_it_was(self):
        with open(self.file, "wb") as f:
            f.write(OLD)
        cases = [
            # (where, the words after it, exit status, the message's start)
            (os.path.join(self.folder, "none", "zentorik.prom"), ["takt"], 1, "zentorik: cannot write the results to"),
            (os.path.join(self.file, "zentorik.prom"), ["takt"], 1, "zentorik: cannot write the results to"),
            (self.folder, ["takt"], 1, "zentorik: cannot write the results to"),
            # A command line found wrong once the file is open: it goes.
            (self.file, ["--cpu", "1000000", "takt"], 2, "zentorik: "),
            ("", ["takt"], 2, "zentorik: option '--output' needs the name of a file"),
        ]
        if os.geteuid() != 0:  # root writes in any folder
            locked = os.path.join(self.folder, "locked")
            os.mkdir(locked, 0o555)
            self.addCleanup(os.rmdir, locked)
            cases.append((os.path.join(locked, "zentorik.prom"), ["takt"], 1, "zentorik: cannot write the results to"))
        before = sorted(os.listdir(self.folder))
        for where, words, status, message in cases:
            with self.subTest(where=where, words=words):
                done = run("--output=" + where, *words)
                self.assertEqual((done.returncode, done.stdout), (status, b""), done.stderr)
                lines = done.stderr.decode().splitlines()
                self.assertTrue(lines and lines[0].startswith(message), lines)
                # One line, and a usage error's hint after it.
                self.assertEqual(len(lines), 1 if status == 1 else 2, lines)
                self.assertEqual(sorted(os.listdir(self.folder)), before)
                with open(self.file, "rb") as f:
                    self.assertEqual(f.read(), OLD)


if __name__ == "__main__":
    ZENTORIK = sys.argv[1]
    del sys.argv[1]
    unittest.main()

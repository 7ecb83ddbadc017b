#!/usr/bin/env python3
"""--output FILE: the results (and compare's comparison) written through a new file in FILE's folder and
renamed over FILE, whole, when the run ends or is interrupted; removed, with
FILE left as it was, where the run cannot go on.

  output_file_test.py ZENTORIK
"""
import csv
import io
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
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
        shutil.rmtree(self.folder)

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

    def test_each_kind_of_file_is_written_as_a_user_expects_of_it(self):
        """A link is followed and what it names replaced in its own folder; a
        device or a FIFO is written to as a redirect writes, and stays what it
        was; a folder or a socket is refused before anything runs."""
        printed = run("--version").stdout
        target = os.path.join(self.folder, "target.txt")
        elsewhere = os.path.join(self.folder, "elsewhere")
        os.mkdir(elsewhere)
        read = {}

        def fifo(path):
            os.mkfifo(path)

            def drain():
                with open(path, "rb") as f:
                    read[path] = f.read()

            reader = threading.Thread(target=drain, daemon=True)
            reader.start()
            return reader

        def link_to_file(path):
            with open(target, "wb") as f:
                f.write(OLD)
            os.symlink("target.txt", path)

        def device(path):
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))  # /dev/null's numbers

        # (name, made by, what the name is after the run, where the results are)
        cases = [
            ("fifo", fifo, stat.S_ISFIFO, "read"),
            ("link", link_to_file, stat.S_ISLNK, target),
            # A link that names no file yet: the file is created through it.
            ("dangling", lambda p: os.symlink(os.path.join("elsewhere", "new.txt"), p), stat.S_ISLNK,
             os.path.join(elsewhere, "new.txt")),
        ]
        if os.geteuid() == 0:  # only root makes device nodes
            cases.append(("null", device, stat.S_ISCHR, None))
        for name, make, kind, results in cases:
            with self.subTest(name=name):
                path = os.path.join(self.folder, name)
                reader = make(path)
                done = run("--output", path, "--version")
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
                self.assertTrue(kind(os.lstat(path).st_mode), oct(os.lstat(path).st_mode))
                if results == "read":
                    reader.join(30)
                    self.assertEqual(read[path], printed)
                elif results:
                    self.assertTrue(stat.S_ISREG(os.lstat(results).st_mode))
                    with open(results, "rb") as f:
                        self.assertEqual(f.read(), printed)
                # No temporary left anywhere, and none made beside a device.
                hidden = [n for d in (self.folder, elsewhere) for n in os.listdir(d) if n.startswith(".")]
                self.assertEqual(hidden, [])
        # A folder or a socket takes no results: refused before the run.
        sock = socket.socket(socket.AF_UNIX)
        self.addCleanup(sock.close)
        sock.bind(os.path.join(self.folder, "socket"))
        for name, error in (("elsewhere", "Is a directory"), ("socket", "No such device or address")):
            with self.subTest(name=name):
                done = run("--output", os.path.join(self.folder, name), "takt")
                self.assertEqual((done.returncode, done.stdout), (1, b""), done.stderr)
                self.assertEqual(done.stderr.decode().splitlines(),
                                 ["zentorik: cannot write the results to '%s': %s" % (os.path.join(self.folder, name), error)])

    def test_an_interrupted_text_or_csv_file_says_so_at_its_end(self):
        """The file is read later, away from the note on standard error: its
        own last line (the text's, in the run's language) or row (CSV's, for
        a script) says the run was cut short."""
        cases = [
            # (words, what the file's last line must be; None: CSV's row)
            ([], "The run was interrupted: these results are a part of what was asked for."),
            (["--lang", "ru"], "Запуск был прерван: здесь лишь часть заданных результатов."),
            (["--format", "csv"], None),
        ]
        for words, last in cases:
            with self.subTest(words=words):
                child = subprocess.Popen([ZENTORIK, *words, "--output", self.file, "frequency", "takt", "mips"],
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=ENGLISH)
                # The context line comes just before the first measurement.
                first = child.stderr.readline()
                child.send_signal(signal.SIGTERM)
                out, err = child.communicate(timeout=60)
                self.assertEqual((child.returncode, out), (143, b""), first + err)
                with open(self.file, encoding="utf-8", newline="") as f:
                    text = f.read()
                if last is not None:
                    self.assertEqual(text.splitlines()[-1], last)
                    # Said once, at the end only.
                    self.assertEqual(text.count(last), 1)
                else:
                    rows = list(csv.DictReader(io.StringIO(text)))
                    self.assertEqual([r["type"] for r in rows].count("interrupted"), 1, rows)
                    self.assertEqual(rows[-1]["type"], "interrupted")
                    self.assertEqual(rows[-1]["version"], rows[0]["version"])
                # A complete run has no such line or row.
                done = run(*words, "--output", self.file, "takt")
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(self.file, encoding="utf-8", newline="") as f:
                    text = f.read()
                if last is not None:
                    self.assertNotIn(last, text)
                else:
                    self.assertNotIn("interrupted", [r["type"] for r in csv.DictReader(io.StringIO(text))])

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

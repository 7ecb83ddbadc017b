#!/usr/bin/env python3
"""The fleet's path end to end: the program's --output files read by a real
node_exporter's textfile collector, scraped over HTTP and held series by
series against the files.

Usage: node_exporter_test.py ZENTORIK

Debian's prometheus-node-exporter (scripts/install-deps.sh installs it) is
started on 127.0.0.1 on a free port, with only its textfile collector, on a
folder of its own. In turn: a complete run's file, an interrupted run's file
beside it, a second host's file beside both, and --info in Prometheus'
format, which is refused and writes nothing. After each, every zentorik_*
sample of every file is in the scrape with the same labels and value, and
the collector reports no scrape error. Exits with 77 (a skip) where the
exporter is not installed.
"""

import math
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

from prometheus_client.parser import text_string_to_metric_families

EXPORTER = "/usr/bin/prometheus-node-exporter"
SKIP = 77
ZENTORIK = None

# The messages read here are the English ones; the language comes from the
# locale, so each run names it.
ENGLISH = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
ENGLISH["LANG"] = "en_US.UTF-8"
# Quick commands: a few seconds a run, careful figures included.
QUICK = ["--format", "prometheus", "--precise", "3", "frequency", "takt"]
# The HTTP client asks the exporter on this machine itself, whatever proxy
# the environment names.
DIRECT = urllib.request.build_opener(urllib.request.ProxyHandler({}))


def samples(text):
    """(name, labels) -> value of every sample in an exposition."""
    out = {}
    for family in text_string_to_metric_families(text):
        for s in family.samples:
            key = (s.name, tuple(sorted(s.labels.items())))
            assert key not in out, "a series twice: %r" % (key,)
            out[key] = s.value
    return out


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Exporter:
    """node_exporter with its textfile collector alone, on a folder."""

    def __init__(self, folder, log):
        self.folder, self.log, self.process, self.url = folder, log, None, None

    def start(self):
        # A port found free may be taken again before the exporter binds it:
        # then it exits at once, and another port is tried.
        for _ in range(10):
            port = free_port()
            self.url = "http://127.0.0.1:%d/metrics" % port
            self.process = subprocess.Popen(
                [EXPORTER, "--web.listen-address=127.0.0.1:%d" % port, "--collector.disable-defaults",
                 "--collector.textfile", "--collector.textfile.directory=" + self.folder,
                 "--web.disable-exporter-metrics"],
                stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
            if self.answers():
                return
            self.stop()
        raise AssertionError("node_exporter did not start; its log:\n" + self.log_text())

    def answers(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            try:
                with DIRECT.open(self.url, timeout=5) as reply:
                    return reply.status == 200
            except (urllib.error.URLError, ConnectionError, socket.timeout):
                time.sleep(0.05)
        return False

    def scrape(self):
        with DIRECT.open(self.url, timeout=30) as reply:
            if reply.status != 200:
                raise AssertionError("scrape answered %d" % reply.status)
            return reply.read().decode("utf-8")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()  # the exporter this test started, by its pid
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def log_text(self):
        self.log.flush()
        with open(self.log.name, errors="replace") as f:
            return f.read()


class TextfileCollector(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.mkdtemp(prefix="zentorik-node-exporter-")
        cls.folder = os.path.join(cls.top, "textfile")
        os.mkdir(cls.folder)
        cls.log = open(os.path.join(cls.top, "node_exporter.log"), "w+")
        cls.exporter = Exporter(cls.folder, cls.log)
        cls.exporter.start()

    @classmethod
    def tearDownClass(cls):
        cls.exporter.stop()
        cls.log.close()
        shutil.rmtree(cls.top)

    def file(self, name):
        return os.path.join(self.folder, name)

    def run_zentorik(self, *words):
        done = subprocess.run([ZENTORIK, *words], capture_output=True, timeout=280, env=ENGLISH)
        return done.returncode, done.stderr.decode()

    def scraped_as_written(self, names):
        """The scrape against the files `names`, which must be all the folder holds."""
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(names))
        text = self.exporter.scrape()
        got = samples(text)
        context = "node_exporter's log:\n" + self.exporter.log_text()
        self.assertEqual(got.get(("node_textfile_scrape_error", ())), 0, context)
        mtimes = {dict(labels)["file"] for (name, labels) in got if name == "node_textfile_mtime_seconds"}
        self.assertEqual(mtimes, {self.file(n) for n in names}, context)
        written, twice = {}, set()
        for name in names:
            with open(self.file(name)) as f:
                one = samples(f.read())
            twice |= set(one) & set(written)
            written.update(one)
        for key, value in written.items():
            self.assertIn(key, got, context)
            if math.isnan(value):
                self.assertTrue(math.isnan(got[key]), key)
            else:
                self.assertEqual(got[key], value, key)
        # and nothing of the program's but what the files hold, no two of
        # which name the same series
        self.assertEqual({k for k in got if k[0].startswith("zentorik_")}, set(written))
        self.assertEqual(twice, set())
        return got

    def series(self, got, name):
        return {labels: value for (n, labels), value in got.items() if n == name}

    def test_the_fleet_path(self):
        # (a) A complete run, as the systemd recipe of docs/fleet.md runs it.
        status, err = self.run_zentorik(*QUICK, "--output", self.file("a.prom"))
        self.assertEqual(status, 0, err)
        got = self.scraped_as_written(["a.prom"])
        [complete] = self.series(got, "zentorik_run_complete").values()
        self.assertEqual(complete, 1)
        self.assertTrue(self.series(got, "zentorik_precise_seconds"))

        # (b) A run stopped by SIGTERM, beside it: its file is put in place,
        # says the run did not complete, and the first run's series stand.
        child = subprocess.Popen([ZENTORIK, "--format", "prometheus", "--output", self.file("b.prom"),
                                  "frequency", "takt", "mips", "flops"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=ENGLISH)
        # The context line comes just before the first measurement.
        first = child.stderr.readline()
        child.send_signal(signal.SIGTERM)
        err = first + child.communicate(timeout=60)[1]
        self.assertEqual(child.returncode, 128 + signal.SIGTERM, err.decode())
        got = self.scraped_as_written(["a.prom", "b.prom"])
        runs = {dict(labels)["run"]: value for labels, value in self.series(got, "zentorik_run_complete").items()}
        self.assertEqual(sorted(runs.values()), [0, 1], runs)

        # (c) Another host's file gathered beside them: a host's run written
        # by a real run, its host label made that of a second machine.
        status, err = self.run_zentorik(*QUICK, "--output", self.file("c.tmp"))
        self.assertEqual(status, 0, err)
        with open(self.file("c.tmp")) as f:
            text = f.read()
        host = 'host="%s"' % os.uname().nodename
        self.assertIn(host, text)
        with open(self.file("c.prom"), "w") as f:
            f.write(text.replace(host, 'host="zentorik-second-host"'))
        os.remove(self.file("c.tmp"))
        got = self.scraped_as_written(["a.prom", "b.prom", "c.prom"])
        hosts = {dict(labels)["host"] for labels in self.series(got, "zentorik_info")}
        self.assertEqual(hosts, {os.uname().nodename, "zentorik-second-host"})

        # (d) --info in Prometheus' format is refused before anything is
        # written: no file, no temporary one, and the scrape as it was.
        status, err = self.run_zentorik("--info", "--format", "prometheus", "--output", self.file("d.prom"))
        self.assertEqual(status, 2, err)
        def collected(scrape):
            return {k: v for k, v in scrape.items() if k[0].startswith(("zentorik_", "node_textfile_"))}
        self.assertEqual(collected(self.scraped_as_written(["a.prom", "b.prom", "c.prom"])), collected(got))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    ZENTORIK = sys.argv.pop(1)
    if not os.access(EXPORTER, os.X_OK):
        print("SKIP: %s is not installed (Debian package prometheus-node-exporter; "
              "scripts/install-deps.sh installs it)" % EXPORTER)
        sys.exit(SKIP)
    unittest.main()

#!/usr/bin/env python3
"""--output's file of the Windows console when its run is stopped: a Ctrl-C
puts the interrupted results in place of the old file; a SIGTERM (which Wine
turns into the end of the process, as closing the console does on Windows)
leaves the old file as it was and no new one beside it.

  output_signal_wine_test.py ZENTORIK_CLI_WRAPPER
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

WRAPPER = None
OLD = b"the last run's file\n"


def program_of(wrapper):
    """The zentorik-cli.exe process the wrapper `wrapper` started, found by
    the mark it puts in the program's environment."""
    mark = b"ZENTORIK_WINE_RUN_MARK=%d" % wrapper.pid
    for _ in range(600):
        for name in os.listdir("/proc"):
            if not name.isdigit():
                continue
            try:
                with open("/proc/%s/comm" % name, "rb") as f:
                    if not f.read().startswith(b"zentorik-cli"):
                        continue
                with open("/proc/%s/environ" % name, "rb") as f:
                    if mark in f.read().split(b"\0"):
                        return int(name)
            except OSError:
                continue
        time.sleep(0.1)
    raise AssertionError("zentorik-cli.exe never started")


class StoppedRun(unittest.TestCase):
    def test_ctrl_c_puts_the_results_in_place_and_sigterm_leaves_the_old_file(self):
        env = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
        env["LANG"] = "en_US.UTF-8"
        # (what stops it, and whether the results replace the old file)
        for stop, replaced in ((signal.SIGINT, True), (signal.SIGTERM, False)):
            with self.subTest(stop=stop.name):
                folder = tempfile.mkdtemp(prefix="zentorik-wine-output-")
                self.addCleanup(shutil.rmtree, folder)
                path = os.path.join(folder, "r.txt")
                with open(path, "wb") as f:
                    f.write(OLD)
                # A Linux path is one Wine takes (Z: is the root).
                wrapper = subprocess.Popen([WRAPPER, "--output", path, "--repeat", "1000", "frequency"],
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
                first = wrapper.stderr.readline()  # the context line: the new file is open
                program = program_of(wrapper)
                self.assertEqual(len(os.listdir(folder)), 2, (first, os.listdir(folder)))
                if stop == signal.SIGINT:
                    wrapper.send_signal(signal.SIGINT)  # passed on as Ctrl-C
                else:
                    os.kill(program, signal.SIGTERM)
                out, err = wrapper.communicate(timeout=120)
                self.assertEqual(out, b"")
                self.assertEqual(os.listdir(folder), ["r.txt"], first + err)
                with open(path, "rb") as f:
                    text = f.read()
                if replaced:
                    self.assertEqual(wrapper.returncode, 130, err)
                    self.assertTrue(text.rstrip().endswith(b"The run was interrupted: these results are a part "
                                                           b"of what was asked for."), text)
                else:
                    self.assertEqual(text, OLD)


if __name__ == "__main__":
    WRAPPER = sys.argv.pop(1)
    unittest.main()

#!/usr/bin/env python3
"""The console's --info and --cpu JSON, read with a real JSON parser and held
against what this process can see of the machine itself."""
import json
import os
import subprocess
import sys
import unittest

ZENTORIK = sys.argv.pop(1) if len(sys.argv) > 1 else "zentorik"


def run(*args):
    done = subprocess.run([ZENTORIK, *args], capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError(f"exit {done.returncode}: {done.stderr}")
    return done.stdout


def cpuinfo_field(name):
    with open("/proc/cpuinfo") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key.strip() == name:
                return value.strip()
    return None


class Info(unittest.TestCase):
    def test_one_object_that_agrees_with_the_kernel(self):
        out = run("--info", "--json")
        self.assertEqual(out.count("\n"), 1)
        info = json.loads(out)
        self.assertEqual(info["vendor"], cpuinfo_field("vendor_id"))
        self.assertEqual(info["family"], int(cpuinfo_field("cpu family")))
        self.assertEqual(info["model"], int(cpuinfo_field("model")))
        self.assertEqual(info["stepping"], int(cpuinfo_field("stepping")))
        # The kernel's name for the processor is the system's view; CPUID's
        # brand, which a guest's hypervisor may give otherwise, is held
        # against CPUID read by another program (identity_test.py).
        self.assertEqual(info["system_model_name"], cpuinfo_field("model name"))
        self.assertEqual(info["system_flags"], cpuinfo_field("flags").split())
        self.assertIsInstance(info["brand"], str)
        self.assertEqual(info["logical_cpus"], os.cpu_count())
        self.assertEqual(info["allowed_cpus"], sorted(os.sched_getaffinity(0)))
        self.assertEqual(info["os"], os.uname().sysname)
        self.assertEqual(info["kernel_release"], os.uname().release)
        # The calibration is a rate, or null with the reason it is missing.
        mhz = info["kernel_calibration_mhz"]
        self.assertTrue(mhz is None or 100 < mhz < 10000, mhz)
        self.assertTrue(info["kernel_calibration_source"])
        [placement] = info["measurement_cpus"]
        self.assertTrue(placement["pinned"])
        self.assertEqual(placement["cpus_allowed_list"], str(placement["cpu"]))
        self.assertEqual(placement["running_on"], placement["cpu"])
        raise_ = info["priority_raise"]
        self.assertIsInstance(raise_["granted"], bool)
        self.assertEqual("noisier" in raise_["text"], not raise_["granted"])

    def test_a_refused_raise_is_said_plainly(self):
        # In a user namespace of its own the process holds no privilege over
        # the machine's scheduler, so the raise a measurement asks for fails.
        try:
            done = subprocess.run(["unshare", "--user", ZENTORIK, "--info", "--json"],
                                  capture_output=True, text=True, timeout=60)
        except FileNotFoundError:
            self.skipTest("no unshare")
        if done.returncode != 0:
            self.skipTest(f"no user namespace here: {done.stderr.strip()}")
        raise_ = json.loads(done.stdout)["priority_raise"]
        self.assertFalse(raise_["granted"])
        self.assertTrue(raise_["text"].startswith("refused"), raise_["text"])
        self.assertIn("readings are noisier", raise_["text"])

    def test_one_placement_per_listed_cpu(self):
        cpus = sorted(os.sched_getaffinity(0))[-2:][::-1]
        info = json.loads(run("--info", "--json", "--cpu", ",".join(map(str, cpus))))
        self.assertEqual([p["cpu"] for p in info["measurement_cpus"]], cpus)
        for p in info["measurement_cpus"]:
            self.assertEqual(p["cpus_allowed_list"], str(p["cpu"]))
            self.assertEqual(p["running_on"], p["cpu"])


class CpuLabels(unittest.TestCase):
    def test_every_block_and_summary_row_says_its_cpu(self):
        cpus = sorted(os.sched_getaffinity(0))[:2]
        objects = [json.loads(line) for line in
                   run("--json", "--summary", "--cpu", ",".join(map(str, cpus)), "takt").splitlines()]
        blocks, summary = objects[1:-2], objects[-2]["summary"]
        self.assertEqual([(b["cpu"], b["name"]) for b in blocks], [(c, "takt") for c in cpus])
        self.assertEqual([(row["cpu"], row["count"]) for row in summary], [(c, 1) for c in cpus])
        for row in summary:
            self.assertEqual(row["mad"], 0)  # one reading
            self.assertEqual(row["clamped"], 0)

    def test_precise_rows_say_their_cpu(self):
        cpus = sorted(os.sched_getaffinity(0))[-2:]
        objects = [json.loads(line) for line in
                   run("--json", "--precise=3", "--cpu", ",".join(map(str, cpus)), "takt").splitlines()]
        blocks = [o for o in objects if "lines" in o]
        rows = [o for o in objects if "quantity" in o]
        self.assertEqual([b["cpu"] for b in blocks], cpus)
        self.assertTrue(rows)
        self.assertEqual(sorted({r["cpu"] for r in rows}), cpus)
        # Each CPU's rows together, in the order the CPUs ran.
        self.assertEqual([r["cpu"] for r in rows], sorted((r["cpu"] for r in rows), key=cpus.index))

    def test_without_a_list_the_blocks_name_the_starting_cpu(self):
        [context, block, end] = [json.loads(line) for line in run("--json", "frequency").splitlines()]
        self.assertEqual(context["measurement_cpus"][0]["cpu"], block["cpu"])
        self.assertIn(block["cpu"], os.sched_getaffinity(0))


if __name__ == "__main__":
    unittest.main()

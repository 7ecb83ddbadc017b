#!/usr/bin/env python3
"""--info --json's processor identity held against what Linux says of this
machine: lscpu's caches (sizes, ways, sets, instances), the count of
packages, cores and threads from lscpu's CPU table, the flags of
/proc/cpuinfo that the program's feature table names too, the microcode
revision, and sysfs's package of each CPU. The same checks hold the Windows
console under Wine, whose GetLogicalProcessorInformationEx is the system
it asks there.

Usage: identity_test.py ZENTORIK [--windows]
"""
import json
import os
import re
import subprocess
import sys
import unittest

ZENTORIK = sys.argv.pop(1) if len(sys.argv) > 1 else "zentorik"
WINDOWS = "--windows" in sys.argv
if WINDOWS:
    sys.argv.remove("--windows")
ENGLISH = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
ENGLISH["LANG"] = "en_US.UTF-8"

# The table's names that /proc/cpuinfo spells otherwise.
KERNEL_NAMES = {"sse3": "pni", "lzcnt": "abm", "invariant_tsc": "nonstop_tsc", "hybrid": "hybrid_cpu"}
# Flags the kernel sets of its own knowledge too: AMD's family 12h and later
# have an always running APIC timer whatever leaf 6 says.
SET_BY_THE_KERNEL = {"arat"}
# Features the kernel mirrors from CPUID as they are, whatever it enables:
# where CPUID has one, /proc/cpuinfo names it.
MIRRORED = ["tsc", "mmx", "sse", "sse2", "sse3", "ssse3", "sse4_1", "sse4_2", "popcnt", "aes", "pclmulqdq",
            "lm", "rdtscp", "hypervisor", "invariant_tsc", "movbe", "rdrand"]


def run(*args):
    done = subprocess.run([ZENTORIK, *args], capture_output=True, timeout=300, env=ENGLISH)
    if done.returncode != 0:
        raise AssertionError("exit %d: %s" % (done.returncode, done.stderr.decode()))
    return done.stdout.decode("utf-8")


def kernel_flags():
    with open("/proc/cpuinfo") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key.strip() == "flags":
                return set(value.split())
    return set()


def cpuinfo_field(name):
    with open("/proc/cpuinfo") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key.strip() == name:
                return value.strip()
    return None


def help_features():
    """The feature names --help lists, the table the program reads them by."""
    text = run("--help")
    start = text.index("The instruction-set features --info looks for, by CPUID:\n")
    lines = text[start:].splitlines()[1:]
    names = []
    for line in lines:
        if not line.startswith("  "):
            break
        names += line.split()
    return names


class Identity(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.info = json.loads(run("--info", "--json"))
        cls.allowed = sorted(os.sched_getaffinity(0))

    def test_caches_are_what_lscpu_reads(self):
        done = subprocess.run(["lscpu", "-J", "-B", "-C"], capture_output=True, text=True)
        if done.returncode != 0 or not done.stdout.strip():
            self.skipTest("lscpu gives no caches here")
        theirs = {(c["level"], c["type"].lower()): c for c in json.loads(done.stdout)["caches"]}
        ours = {(c["level"], c["type"]): c for c in self.info["caches"]}
        self.assertEqual(sorted(ours), sorted(theirs))
        # The program counts the caches of the CPUs it reads, the ones this
        # process may run on; lscpu's sums are of every CPU. Where those
        # differ, the instances lscpu's table puts among the CPUs read.
        among = self.cache_instances_among(self.allowed)
        for key, cache in theirs.items():
            mine = ours[key]
            one, total = int(cache["one-size"]), int(cache["all-size"])
            instances = among.get(cache["name"]) if among is not None else None
            with self.subTest(cache=cache["name"]):
                if instances is None:
                    self.assertEqual(mine["total_size"], total)
                else:
                    self.assertEqual(mine["instances"], instances)
                if len(mine["kinds"]) == 1:
                    [kind] = mine["kinds"]
                    self.assertEqual(kind["size"], one)
                    self.assertEqual(kind["ways"], cache["ways"])
                    self.assertEqual(kind["sets"], cache["sets"])
                    self.assertEqual(mine["instances"], total // one if instances is None else instances)
                    self.assertEqual(mine["total_size"], one * mine["instances"])

    @staticmethod
    def cache_instances_among(cpus):
        """Per cache name, how many instances lscpu's CPU table puts among
        these CPUs; None where they are every CPU it lists, or it has no
        table."""
        done = subprocess.run(["lscpu", "-p=CPU,CACHE"], capture_output=True, text=True)
        if done.returncode != 0:
            return None
        header, rows = None, []
        for line in done.stdout.splitlines():
            if line.startswith("# CPU"):
                header = line[2:].split(",")
            elif line and not line.startswith("#"):
                rows.append(line.split(","))
        if header is None or {int(r[0]) for r in rows} == set(cpus):
            return None
        return {name: len({r[column] for r in rows if int(r[0]) in cpus and r[column] != ""})
                for column, name in enumerate(header) if re.fullmatch(r"L\d[di]?", name)}

    def test_each_cpu_shares_its_caches_with_the_cpus_lscpu_says(self):
        done = subprocess.run(["lscpu", "-p=CPU,CACHE"], capture_output=True, text=True)
        if done.returncode != 0:
            self.skipTest("lscpu gives no cache table here")
        header, rows = None, []
        for line in done.stdout.splitlines():
            if line.startswith("# CPU"):
                header = line[2:].split(",")
            elif line and not line.startswith("#"):
                rows.append(line.split(","))
        self.assertIsNotNone(header)

        def groups(ids):  # CPU -> the set of CPUs with the same id
            together = {}
            for cpu, key in ids.items():
                together.setdefault(key, set()).add(cpu)
            return {cpu: together[key] for cpu, key in ids.items()}

        ours = {p["cpu"]: p["cache_instances"] for p in self.info["logical_processors"]}
        for column, name in enumerate(header):
            if not re.fullmatch(r"L\d[di]?", name):
                continue
            theirs = {int(r[0]): r[column] for r in rows if int(r[0]) in ours and r[column] != ""}
            with self.subTest(cache=name):
                self.assertEqual(groups({cpu: ours[cpu][name] for cpu in theirs}), groups(theirs))

    def test_packages_cores_and_threads_are_what_lscpu_counts(self):
        table = subprocess.run(["lscpu", "-p=CPU,CORE,SOCKET"], capture_output=True, text=True, check=True).stdout
        cores, packages = {}, set()
        for line in table.splitlines():
            if line.startswith("#"):
                continue
            cpu, core, socket = (int(x) if x else -1 for x in line.split(","))
            if cpu in self.allowed:
                cores.setdefault((socket, core), []).append(cpu)
                packages.add(socket)
        topology = self.info["topology"]
        self.assertEqual(topology["logical"], len(self.allowed))
        self.assertEqual(topology["packages"], len(packages))
        self.assertEqual(topology["cores"], len(cores))
        self.assertEqual(topology["threads_per_core"], max(len(c) for c in cores.values()))
        # The system's grouping, asked of the system itself, agrees.
        self.assertIs(topology["system_agrees"], True, topology["disagreements"])
        self.assertEqual([p["cpu"] for p in self.info["logical_processors"]], self.allowed)
        self.assertTrue(all(p["read"] for p in self.info["logical_processors"]))

    def test_each_cpu_sits_in_the_package_sysfs_names(self):
        if WINDOWS:
            self.skipTest("the Windows console numbers packages in the system's own order")
        for p in self.info["logical_processors"]:
            path = "/sys/devices/system/cpu/cpu%d/topology/physical_package_id" % p["cpu"]
            with open(path) as f:
                self.assertEqual(p["system_package"], int(f.read()), p["cpu"])

    def test_features_agree_with_the_kernels_flags(self):
        table = help_features()
        self.assertIn("avx2", table)
        self.assertIn("invariant_tsc", table)
        flags = kernel_flags()
        ours = set(self.info["features"])
        self.assertTrue(ours <= set(table), ours - set(table))
        for name in table:
            kernel = KERNEL_NAMES.get(name, name)
            # The kernel names a flag only where CPUID has it.
            if kernel in flags and name not in SET_BY_THE_KERNEL:
                self.assertIn(name, ours, "the kernel says %s" % kernel)
        for name in MIRRORED:
            if name in ours:
                self.assertIn(KERNEL_NAMES.get(name, name), flags, name)

    def test_the_microcode_is_the_systems(self):
        if WINDOWS:
            # Wine's registry has no Update Revision; where it has, a number.
            self.assertTrue(self.info["microcode"] is None or re.fullmatch(r"0x[0-9A-F]+", self.info["microcode"]))
            return
        self.assertEqual(self.info["microcode"], cpuinfo_field("microcode"))

    def test_the_text_says_the_same(self):
        text = run("--info")
        lines = {line[:24].strip(): line[24:] for line in text.splitlines() if line[:24].strip()}
        topology = self.info["topology"]
        self.assertIn("packages: %d, cores: %d, threads per core: %d" %
                      (topology["packages"], topology["cores"], topology["threads_per_core"]), lines["topology"])
        self.assertIn("the system agrees", lines["topology"])
        l1d = [c for c in self.info["caches"] if c["level"] == 1 and c["type"] == "data"]
        if l1d:
            self.assertRegex(lines["caches"], r"^L1d: .*\(instances: %d\)$" % l1d[0]["instances"])
        for p in self.info["logical_processors"]:
            self.assertIn("core %d, thread %d, APIC ID %d" % (p["core"], p["thread"], p["apic_id"]),
                          lines["CPU %d" % p["cpu"]])


class CpuWords(unittest.TestCase):
    def test_one_per_core_names_the_first_cpu_of_each_core(self):
        info = json.loads(run("--info", "--json"))
        first = {}
        for p in info["logical_processors"]:
            first.setdefault((p["package"], p["core"]), p["cpu"])
        context = json.loads(run("--json", "--cpu", "one-per-core", "--info").splitlines()[0])
        self.assertIsNone(context["run"])
        self.assertEqual([m["cpu"] for m in context["measurement_cpus"]], sorted(first.values()))

    def test_a_kind_of_core_where_there_is_one_kind_is_a_wrong_command_line(self):
        info = json.loads(run("--info", "--json"))
        if info["core_types"]:
            self.skipTest("this processor has two kinds of core")
        done = subprocess.run([ZENTORIK, "--cpu", "efficiency", "takt"], capture_output=True, timeout=60, env=ENGLISH)
        self.assertEqual(done.returncode, 2)
        self.assertIn(b": CPU list 'efficiency': this processor has cores of one kind only", done.stderr)
        self.assertEqual(done.stdout, b"")


if __name__ == "__main__":
    unittest.main()

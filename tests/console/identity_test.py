#!/usr/bin/env python3
"""--info --json's two views of the processor, each held against its own
kind of source. What the system says (system_caches, topology.system, each
CPU's system place and cache sharing, system_flags, system_model_name, the
microcode) against what Linux says of this machine: lscpu's caches and CPU
table, /proc/cpuinfo, sysfs. What CPUID tells the process (brand, features,
caches, each CPU's APIC ID) against a CPUID reading of its own, the cpuid
tool's raw dump (cpuid_raw.py). Across the two views only where this
machine's own sources agree; where they differ, the text must show it. The
same checks hold the Windows console under Wine, whose
GetLogicalProcessorInformationEx is the system it asks there.

Usage: identity_test.py ZENTORIK [--windows]
"""
import json
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cpuid_raw  # noqa: E402

ZENTORIK = sys.argv.pop(1) if len(sys.argv) > 1 else "zentorik"
WINDOWS = "--windows" in sys.argv
if WINDOWS:
    sys.argv.remove("--windows")
ENGLISH = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
ENGLISH["LANG"] = "en_US.UTF-8"

# The table's names that /proc/cpuinfo spells otherwise.
# None: a feature the kernel has no flag for.
KERNEL_NAMES = {"sse3": "pni", "lzcnt": "abm", "invariant_tsc": "nonstop_tsc", "hybrid": "hybrid_cpu",
                "avx10": None}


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


def lscpu_cache_ids():
    """{"L1d": {cpu: that CPU's instance}, ...} from lscpu's CPU table."""
    done = subprocess.run(["lscpu", "-p=CPU,CACHE"], capture_output=True, text=True)
    header, ids = None, {}
    for line in done.stdout.splitlines():
        if line.startswith("# CPU"):
            header = line[2:].split(",")
        elif line and not line.startswith("#") and header:
            row = line.split(",")
            for column, name in enumerate(header):
                if re.fullmatch(r"L\d[di]?", name) and row[column] != "":
                    ids.setdefault(name, {})[int(row[0])] = row[column]
    return ids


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

    def test_the_systems_caches_are_what_lscpu_reads(self):
        done = subprocess.run(["lscpu", "-J", "-B", "-C"], capture_output=True, text=True)
        if done.returncode != 0:
            self.skipTest("lscpu gives no caches here")
        listed = json.loads(done.stdout)["caches"] if done.stdout.strip() else []
        if not listed:
            # A guest whose kernel lists none: the caches shown are CPUID's,
            # and the text says so.
            self.assertIsNone(self.info["system_caches"])
            if self.info["caches"]:
                self.assertIn("as CPUID describes them; the system lists no caches", run("--info"))
            return
        if WINDOWS:
            # Wine's caches are its own; lscpu's are Linux's.
            return
        theirs = {(c["level"], c["type"].lower()): c for c in listed}
        ours = {(c["level"], c["type"]): c for c in self.info["system_caches"]}
        self.assertEqual(sorted(ours), sorted(theirs))
        # The instances the CPUs this process may run on have, as lscpu's
        # table numbers them: the program reads those CPUs only.
        instances = {}
        for name, ids in lscpu_cache_ids().items():
            instances[name] = len({ids[cpu] for cpu in self.allowed if cpu in ids})
        for key, cache in theirs.items():
            mine = ours[key]
            one = int(cache["one-size"])
            with self.subTest(cache=cache["name"]):
                self.assertEqual(mine["instances"], instances[cache["name"]])
                if len(mine["kinds"]) == 1:
                    [kind] = mine["kinds"]
                    self.assertEqual(kind["size"], one)
                    self.assertEqual(kind["ways"], cache["ways"])
                    self.assertEqual(kind["sets"], cache["sets"])
                    self.assertEqual(mine["total_size"], one * mine["instances"])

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

        if WINDOWS or self.info["system_caches"] is None:
            self.skipTest("the system lists no caches here")
        ours = {p["cpu"]: p["system_cache_instances"] for p in self.info["logical_processors"]}
        for column, name in enumerate(header):
            if not re.fullmatch(r"L\d[di]?", name):
                continue
            theirs = {int(r[0]): r[column] for r in rows if int(r[0]) in ours and r[column] != ""}
            with self.subTest(cache=name):
                self.assertEqual(groups({cpu: ours[cpu][name] for cpu in theirs}), groups(theirs))

    def test_the_systems_packages_cores_and_threads_are_what_lscpu_counts(self):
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
        counts = {"packages": len(packages), "cores": len(cores),
                  "threads_per_core": max(len(c) for c in cores.values())}
        self.assertEqual(topology["system"], counts)
        self.assertEqual([p["cpu"] for p in self.info["logical_processors"]], self.allowed)
        self.assertTrue(all(p["read"] for p in self.info["logical_processors"]))
        # Across the views: where CPUID's counts are the system's, they
        # agree; where not (a guest's CPUID), the text says both.
        cpuid = {k: topology[k] for k in counts}
        text = run("--info")
        if cpuid == counts and not topology["disagreements"]:
            self.assertIs(topology["system_agrees"], True)
            self.assertIn("the system agrees", text)
        else:
            self.assertIs(topology["system_agrees"], False)
            self.assertIn("the system schedules %d package" % counts["packages"], text)
            self.assertIn("CPUID's %s describes %d package" % (topology["source"], cpuid["packages"]), text)

    def test_each_cpu_sits_in_the_package_sysfs_names(self):
        if WINDOWS:
            self.skipTest("the Windows console numbers packages in the system's own order")
        for p in self.info["logical_processors"]:
            path = "/sys/devices/system/cpu/cpu%d/topology/physical_package_id" % p["cpu"]
            with open(path) as f:
                self.assertEqual(p["system_package"], int(f.read()), p["cpu"])

    def test_the_systems_flags_are_the_kernels(self):
        if WINDOWS:
            self.assertIsNone(self.info["system_flags"])
            return
        self.assertEqual(self.info["system_flags"], cpuinfo_field("flags").split())
        self.assertEqual(self.info["system_model_name"], cpuinfo_field("model name"))

    def test_where_the_kernel_lists_a_feature_cpuid_does_not_give_the_text_says_so(self):
        if WINDOWS:
            self.skipTest("Windows lists no flags")
        table = help_features()
        self.assertIn("avx2", table)
        flags, ours = kernel_flags(), set(self.info["features"])
        self.assertTrue(ours <= set(table), ours - set(table))
        text = run("--info")
        start = text.index("\nfeatures")
        block = text[start:text.index("\nhypervisor", start)]
        shown = block.split("the system lists, CPUID lacks:")[1] if "the system lists, CPUID lacks:" in block else ""
        shown = shown.split("CPUID gives, the system lacks:")[0].split()
        for name in table:
            kernel = KERNEL_NAMES.get(name, name)
            if kernel and kernel in flags and name not in ours:
                self.assertIn(name, shown, "the kernel lists %s" % kernel)

    def test_the_microcode_is_the_systems(self):
        if WINDOWS:
            # Wine's registry has no Update Revision; where it has, a number.
            self.assertTrue(self.info["microcode"] is None or re.fullmatch(r"0x[0-9A-F]+", self.info["microcode"]))
            return
        if cpuinfo_field("microcode") is not None:
            self.assertEqual(self.info["microcode"], cpuinfo_field("microcode"))
            return
        try:
            with open("/sys/devices/system/cpu/cpu0/microcode/version") as f:
                self.assertEqual(self.info["microcode"], f.read().strip())
        except OSError:
            self.assertIsNone(self.info["microcode"])

    def test_the_text_says_the_same(self):
        text = run("--info")
        lines = {line[:24].strip(): line[24:] for line in text.splitlines() if line[:24].strip()}
        topology = self.info["topology"]
        acting = topology["system"] or topology
        self.assertIn("packages: %d, cores: %d, threads per core: %d" %
                      (acting["packages"], acting["cores"], acting["threads_per_core"]), lines["topology"])
        l1d = [c for c in self.info["caches"] if c["level"] == 1 and c["type"] == "data"]
        if l1d:
            self.assertRegex(lines["caches"], r"^L1d: .*\(instances: %d\)$" % l1d[0]["instances"])
        for p in self.info["logical_processors"]:
            self.assertIn("core %d, thread %d, APIC ID %d" % (p["core"], p["thread"], p["apic_id"]),
                          lines["CPU %d" % p["cpu"]])


@unittest.skipUnless(cpuid_raw.available() and not WINDOWS, "no cpuid tool to read CPUID with")
class CpuidView(unittest.TestCase):
    """The CPUID view against CPUID read by another program on each CPU this
    process may run on."""

    @classmethod
    def setUpClass(cls):
        cls.info = json.loads(run("--info", "--json"))
        cls.leaves = {cpu: cpuid_raw.read(cpu) for cpu in sorted(os.sched_getaffinity(0))}

    def test_identity_brand_and_features(self):
        leaves = self.leaves[min(self.leaves)]
        self.assertEqual(self.info["vendor"], cpuid_raw.vendor(leaves))
        self.assertEqual(self.info["brand"], cpuid_raw.brand(leaves))
        self.assertEqual((self.info["family"], self.info["model"], self.info["stepping"]), cpuid_raw.signature(leaves))
        for name in cpuid_raw.BITS:
            with self.subTest(feature=name):
                self.assertEqual(name in self.info["features"], cpuid_raw.has(leaves, name))
        self.assertEqual(self.info["rdtscp"], cpuid_raw.has(leaves, "rdtscp"))
        self.assertEqual(self.info["invariant_counter"], cpuid_raw.has(leaves, "invariant_tsc"))
        self.assertEqual(self.info["hypervisor"], cpuid_raw.has(leaves, "hypervisor"))
        # Each CPU's L1d is a kind the summary counts (a hybrid has two).
        l1d = [c for c in self.info["caches"] if c["level"] == 1 and c["type"] == "data"]
        kinds = {k["size"] for k in l1d[0]["kinds"]} if l1d else set()
        self.assertEqual(kinds, {cpuid_raw.l1d_size(one) for one in self.leaves.values()} - {None})

    def test_each_cpus_apic_id(self):
        ours = {p["cpu"]: p["apic_id"] for p in self.info["logical_processors"]}
        self.assertEqual(ours, {cpu: cpuid_raw.apic_id(leaves) for cpu, leaves in self.leaves.items()})

    def test_the_brand_across_the_views(self):
        text = run("--info")
        brand = cpuid_raw.brand(self.leaves[min(self.leaves)])
        model = cpuinfo_field("model name")
        if model == brand:
            self.assertIn("\nbrand                   %s\n" % brand, text)
        else:
            self.assertIn("CPUID's brand string: %s\n" % brand, text)
            self.assertIn("the system's model name: %s\n" % model, text)


class CpuWords(unittest.TestCase):
    def test_one_per_core_names_the_first_cpu_of_each_core(self):
        info = json.loads(run("--info", "--json"))
        # The system's cores where it places the CPUs, CPUID's where not.
        first = {}
        for p in info["logical_processors"]:
            system = p["system_package"] is not None and p["system_core"] is not None
            core = ("system", p["system_package"], p["system_core"]) if system else ("cpuid", p["package"], p["core"])
            first.setdefault(core, p["cpu"])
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

"""A reading of CPUID that is not the program's: the cpuid tool's raw dump
(`cpuid -1 -r`, the Debian package cpuid) of one CPU, run pinned to it, and
the few fields the identity tests hold the program against, decoded here
from the vendors' documents."""
import os
import re
import shutil
import subprocess

LINE = re.compile(r"\s*0x([0-9a-f]{8}) 0x([0-9a-f]{2}): eax=0x([0-9a-f]{8}) ebx=0x([0-9a-f]{8}) "
                  r"ecx=0x([0-9a-f]{8}) edx=0x([0-9a-f]{8})")


def available():
    return shutil.which("cpuid") is not None


def read(cpu):
    """{(leaf, subleaf): (eax, ebx, ecx, edx)} of CPU `cpu`."""
    done = subprocess.run(["cpuid", "-1", "-r"], capture_output=True, text=True, timeout=60, check=True,
                          preexec_fn=lambda: os.sched_setaffinity(0, {cpu}))
    leaves = {}
    for line in done.stdout.splitlines():
        m = LINE.match(line)
        if m:
            leaf, sub, *regs = (int(x, 16) for x in m.groups())
            leaves[(leaf, sub)] = tuple(regs)
    return leaves


def leaf(leaves, n, sub=0):
    basic = leaves.get((0, 0), (0,) * 4)[0]
    extended = leaves.get((0x80000000, 0), (0,) * 4)[0]
    if (n < 0x80000000 and n > basic) or (n >= 0x80000000 and n > extended):
        return (0, 0, 0, 0)
    return leaves.get((n, sub), (0, 0, 0, 0))


def text(*words):
    return b"".join(w.to_bytes(4, "little") for w in words).decode("latin-1")


def vendor(leaves):
    _, b, c, d = leaf(leaves, 0)
    return text(b, d, c)


def brand(leaves):
    words = []
    for n in (0x80000002, 0x80000003, 0x80000004):
        words += leaf(leaves, n)
    return text(*words).split("\0")[0].strip()


def signature(leaves):
    """family, model, stepping as the vendors combine the fields."""
    a = leaf(leaves, 1)[0]
    family, model = (a >> 8) & 0xF, (a >> 4) & 0xF
    if family == 0xF:
        family += (a >> 20) & 0xFF
    if family in (6,) or family >= 0xF:
        model |= ((a >> 16) & 0xF) << 4
    return family, model, a & 0xF


# A few of the program's features by their documented bits: leaf, subleaf,
# register (0 eax .. 3 edx), bit.
BITS = {"tsc": (1, 0, 3, 4), "sse2": (1, 0, 3, 26), "sse3": (1, 0, 2, 0), "popcnt": (1, 0, 2, 23),
        "x2apic": (1, 0, 2, 21), "tsc_deadline_timer": (1, 0, 2, 24), "aes": (1, 0, 2, 25),
        "hypervisor": (1, 0, 2, 31), "avx2": (7, 0, 1, 5), "avx512f": (7, 0, 1, 16),
        "rdtscp": (0x80000001, 0, 3, 27), "lm": (0x80000001, 0, 3, 29), "invariant_tsc": (0x80000007, 0, 3, 8)}


def has(leaves, feature):
    n, sub, reg, bit = BITS[feature]
    return bool(leaf(leaves, n, sub)[reg] >> bit & 1)


def apic_id(leaves):
    """The ID the program places a CPU by: the extended topology leaf's
    x2APIC ID, else AMD's 0x8000001E EAX with the topology extensions,
    else leaf 1's initial APIC ID."""
    for n in (0x1F, 0xB):
        if leaf(leaves, n)[1] != 0:
            return leaf(leaves, n)[3]
    if leaf(leaves, 0x80000001)[2] >> 22 & 1 and leaf(leaves, 0x80000000)[0] >= 0x8000001E:
        return leaf(leaves, 0x8000001E)[0]
    return leaf(leaves, 1)[1] >> 24


def l1d_size(leaves):
    """The L1 data cache's bytes: leaf 4 (Intel), else 0x8000001D with the
    topology extensions, else AMD's legacy 0x80000005 ECX; None without."""
    deterministic = []
    if leaf(leaves, 4)[0] & 0x1F:
        deterministic = [leaf(leaves, 4, s) for s in range(16)]
    elif leaf(leaves, 0x80000001)[2] >> 22 & 1:
        deterministic = [leaf(leaves, 0x8000001D, s) for s in range(16)]
    for a, b, c, _ in deterministic:
        if a & 0x1F == 0:
            break
        if a & 0x1F == 1 and (a >> 5) & 7 == 1:
            return ((b >> 22) + 1) * (((b >> 12) & 0x3FF) + 1) * ((b & 0xFFF) + 1) * (c + 1)
    kib = leaf(leaves, 0x80000005)[2] >> 24
    return kib * 1024 if kib else None

#!/usr/bin/env python3
"""The console's output held to the bytes recorded for it.

Every text the program writes that no measurement changes is recorded in
tests/console/golden/: the help, the version, each wrong command line, a run
that measures nothing, and `compare` of two recorded runs in every format, in
both languages. What a measurement writes is recorded through the renderers
(golden_render): a real two-CPU run's blocks, careful rows and summary in
every format and language, and a machine's identity as --info gives it.

    golden_test.py ZENTORIK GOLDEN_RENDER GOLDEN_DIR [--record]

--record writes the files anew instead of comparing; a change of output is
then a change of those files, seen in review.
"""
import difflib
import errno
import locale
import os
import subprocess
import sys

RU = {"LANG": "C"}  # a locale that names no language: the program's own Russian
EN = {"LANG": "en_US.UTF-8"}

# name, arguments and, where the output depends on the CPUs the process may
# run on, the affinity it is run with; each command line in both languages
# unless it names one itself.
PROGRAM_CASES = [
    ("help", ["--help"]),
    ("help-short", ["-h", "takt"]),
    ("version", ["--version"]),
    ("help-over-error-free-run", ["--repeat", "3", "--help"]),
    ("unknown-option", ["--bogus"]),
    ("unknown-option-control", ["--x\x01y"]),
    ("unknown-command", ["frequencies"]),
    ("identifier-out-of-range", ["65536"]),
    ("repeat-missing", ["--repeat"]),
    ("repeat-zero", ["--repeat", "0"]),
    ("repeat-word", ["--repeat=x"]),
    ("repeat-too-many", ["--repeat", "1000001"]),
    ("repeat-sign", ["--repeat", "+3"]),
    ("precise-too-many", ["--precise=10001"]),
    ("precise-empty", ["--precise="]),
    ("precise-spaced-too-many", ["--precise", "10001", "takt"]),
    ("format-missing", ["--format"]),
    ("format-unknown", ["--format", "xml"]),
    ("format-joined-unknown", ["--format=JSONL"]),
    ("raw-json", ["--raw", "--json", "takt"]),
    ("raw-csv", ["--raw", "--format=csv", "takt"]),
    ("cpu-missing", ["--cpu"]),
    ("cpu-empty", ["--cpu", "", "takt"]),
    ("cpu-word", ["--cpu", "x", "takt"]),
    ("cpu-backwards", ["--cpu", "3-1", "takt"]),
    ("cpu-twice", ["--cpu", "0,0", "takt"], {0}),
    ("cpu-empty-item", ["--cpu", "0,,1", "takt"]),
    ("cpu-not-allowed", ["--cpu", "9999", "takt"], {0, 1}),
    ("cpu-not-allowed-one", ["--cpu", "1", "takt"], {0}),
    ("lang-missing", ["--lang"]),
    ("lang-unknown", ["--lang", "de"]),
    ("lang-capitals", ["--lang=EN", "--bogus"]),
    ("info-csv", ["--info", "--format", "csv"]),
    ("info-prometheus", ["--info", "--format=prometheus"]),
    ("nothing-runs-json", ["--json", "0", "65535"]),
    ("nothing-runs-precise", ["--precise", "0"]),
    ("nothing-runs-quietly", ["0"]),
    ("after-double-dash", ["--", "--help"]),
    ("compare-help", ["compare", "--help"]),
    ("compare-lang-missing", ["compare", "--lang"]),
]

COMPARE_FORMATS = [[], ["--format", "json"], ["--format", "csv"], ["--format", "markdown"]]


def compare_cases(golden):
    before = os.path.join(golden, "before.jsonl")
    after = os.path.join(golden, "after.jsonl")
    run = os.path.join(golden, "run.jsonl")
    cases = []
    for fmt in COMPARE_FORMATS:
        name = "compare-" + (fmt[1] if fmt else "text")
        cases.append((name, ["compare"] + fmt + [before, after]))
    cases += [
        ("compare-alpha-threshold", ["compare", "--alpha", "0.001", "--threshold", "5", before, after]),
        ("compare-same", ["compare", before, before]),
        ("compare-by-cpu", ["compare", "--json", run, run]),
        ("compare-missing-file", ["compare", before, os.path.join(golden, "no-such-file.jsonl")]),
        ("compare-one-file", ["compare", before]),
        ("compare-bad-alpha", ["compare", "--alpha", "2", before, after]),
        ("compare-bad-option", ["compare", "--bogus", before, after]),
        ("compare-text-output", ["compare", before, os.path.join(golden, "text-output.txt")]),
    ]
    return cases


RENDER_SCENES = ["text-ru", "text-en", "raw", "one-cpu", "json", "csv", "prometheus", "info-ru", "info-en",
                 "info-json", "context-ru", "context-en"]


# The C library's text of a missing file, as recorded (in Russian, for the
# Russian runs) and as this machine's C library says it: in English where it
# has no Russian locale generated or no translations, as the program then does.
RECORDED_ENOENT = "Нет такого файла или каталога".encode("utf-8")


def local_enoent():
    try:
        locale.setlocale(locale.LC_MESSAGES, "ru_RU.UTF-8")
    except locale.Error:
        return os.strerror(errno.ENOENT).encode("utf-8")
    try:
        return os.strerror(errno.ENOENT).encode("utf-8")
    finally:
        locale.setlocale(locale.LC_MESSAGES, "C")


def may_run_on(cpus):
    """Whether the system lets a process run on these CPUs. The test sets a
    case's affinity itself, so the CPUs its caller allowed it do not matter:
    only a CPU offline, or outside the CPUs of the test's cgroup, keeps a
    case from running."""
    before = os.sched_getaffinity(0)
    try:
        os.sched_setaffinity(0, cpus)
    except OSError:
        return False
    os.sched_setaffinity(0, before)
    return True


def run(argv, env, cwd, cpus=None):
    environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANGUAGE"}
    environment.update(env)
    pin = (lambda: os.sched_setaffinity(0, cpus)) if cpus else None
    p = subprocess.run(argv, env=environment, cwd=cwd, capture_output=True, timeout=120, preexec_fn=pin)
    return (b"status: %d\n--- standard output\n" % p.returncode + p.stdout + b"\n--- standard error\n" + p.stderr)


def main():
    args = [a for a in sys.argv[1:] if a != "--record"]
    record = "--record" in sys.argv
    if len(args) != 3:
        sys.exit(__doc__)
    zentorik, render, golden = (os.path.abspath(a) for a in args)
    recorded = {}
    skipped = []
    for name, argv, *pinned in PROGRAM_CASES + compare_cases(golden):
        cpus = pinned[0] if pinned else None
        if cpus and not may_run_on(cpus):
            skipped += [name + ".ru", name + ".en"]  # this machine does not let it run on those CPUs
            continue
        for lang, env in (("ru", RU), ("en", EN)):
            # Paths as the test gives them would differ by checkout: the
            # program runs where the files are, and is given their names.
            argv = [os.path.basename(a) if a.startswith(golden) else a for a in argv]
            recorded["%s.%s" % (name, lang)] = run([zentorik] + argv, env, golden, cpus)
    for scene in RENDER_SCENES:
        recorded["render-" + scene] = run([render, "run.jsonl", scene], RU, golden)
    expected_dir = os.path.join(golden, "expected")
    failed = []
    if record:
        os.makedirs(expected_dir, exist_ok=True)
        for name in os.listdir(expected_dir):
            if name not in skipped:
                os.remove(os.path.join(expected_dir, name))
    for name, got in sorted(recorded.items()):
        path = os.path.join(expected_dir, name)
        if record:
            with open(path, "wb") as f:
                f.write(got)
            continue
        try:
            with open(path, "rb") as f:
                want = f.read()
        except FileNotFoundError:
            failed.append(name + " (no recorded output)")
            continue
        want = want.replace(RECORDED_ENOENT, local_enoent())
        if got != want:
            failed.append(name)
            diff = difflib.unified_diff(want.decode("utf-8", "replace").splitlines(),
                                        got.decode("utf-8", "replace").splitlines(),
                                        "recorded/" + name, "now/" + name, lineterm="", n=2)
            print("\n".join(list(diff)[:60]))
    if not record:
        stale = sorted(set(os.listdir(expected_dir)) - set(recorded) - set(skipped))
        if skipped:
            print("not run, the CPUs they are run on not allowed here: " + ", ".join(skipped))
        failed += [name + " (recorded, no longer produced)" for name in stale]
    if failed:
        print("differ from the recorded output: " + ", ".join(failed))
        return 1
    print("%d outputs %s" % (len(recorded), "recorded" if record else "as recorded"))
    return 0


if __name__ == "__main__":
    sys.exit(main())

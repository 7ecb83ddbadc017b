#!/usr/bin/env python3
"""The timed-loop checker on saved listings of the core.

listings/ holds 'objdump -dr -M intel' output of the core as the Linux
x86-64 and the 32-bit Windows builds made it (the members harness, clock,
rates, orsuites, coreclock, precise and warmup, in that order; rebuild a
listing with that command when the loops change on purpose). The checker must
accept both, and reject every mutation in mutations/ with the fault the
mutation expects.

A mutation file names its base listing, the function it edits and the fault
line it expects (a part of it). Its edits are diff-like hunks, separated by
blank lines, matched within the function with blanks collapsed: '=' lines are
kept, '-' lines removed, '+' lines put in their place. 'replace: OLD => NEW'
lines rewrite text throughout the function.
"""

import glob
import io
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import check_timed_loops as checker  # noqa: E402

LISTINGS = {"elf64-x86-64.lst": 64, "pe-i386.lst": 32}


def read_listing(name):
    with open(os.path.join(HERE, "listings", name)) as f:
        return f.read()


def faults_of(text, bits):
    faults, _ = checker.check_listing(checker.parse_listing(text), bits)
    return faults


def collapse(line):
    return " ".join(line.split())


class Mutation:
    def __init__(self, path):
        self.fields, self.hunks, self.replacements = {}, [], []
        hunk = []
        with open(path) as f:
            for line in f.read().splitlines():
                if line[:1] in ("=", "-", "+"):
                    hunk.append((line[0], line[1:]))
                    continue
                if hunk:
                    self.hunks.append(hunk)
                    hunk = []
                key, _, value = line.partition(": ")
                if key == "replace":
                    old, new = value.split(" => ")
                    self.replacements.append((old, new))
                elif line and not line.startswith("#"):
                    self.fields[key] = value
        if hunk:
            self.hunks.append(hunk)
        self.base, self.function, self.expect = (
            self.fields["base"], self.fields["function"], self.fields["expect"])

    def apply(self, text):
        lines = text.splitlines()
        start = lines.index(next(l for l in lines if l.endswith(" <%s>:" % self.function))) + 1
        end = next((i for i in range(start, len(lines))
                    if checker.FUNCTION_LINE.match(lines[i]) or "file format" in lines[i]),
                   len(lines))
        body = lines[start:end]
        for hunk in self.hunks:
            old = [collapse(t) for kind, t in hunk if kind in "=-"]
            new = [t for kind, t in hunk if kind in "=+"]
            at = next((i for i in range(len(body))
                       if [collapse(l) for l in body[i:i + len(old)]] == old), None)
            if at is None:
                raise AssertionError("%s: no lines %s in %s" % (self.base, old, self.function))
            body[at:at + len(old)] = new
        for old, new in self.replacements:
            if not any(old in l for l in body):
                raise AssertionError("%s: no '%s' in %s" % (self.base, old, self.function))
            body = [l.replace(old, new) for l in body]
        return "\n".join(lines[:start] + body + lines[end:])


def mutations():
    paths = sorted(glob.glob(os.path.join(HERE, "mutations", "*.txt")))
    assert paths, "no mutations found"
    return [(os.path.basename(p), Mutation(p)) for p in paths]


class SavedBuilds(unittest.TestCase):
    def test_accepts_the_listings_as_built(self):
        for name, bits in LISTINGS.items():
            with self.subTest(listing=name):
                self.assertEqual(faults_of(read_listing(name), bits), [])

    def test_rejects_a_listing_of_the_other_width(self):
        self.assertEqual(faults_of(read_listing("pe-i386.lst"), 64),
                         ["the objects are pe-i386, not 64-bit x86"])


class Mutations(unittest.TestCase):
    def test_each_mutation_is_rejected_with_its_fault(self):
        for name, mutation in mutations():
            with self.subTest(mutation=name):
                faults = faults_of(mutation.apply(read_listing(mutation.base)),
                                   LISTINGS[mutation.base])
                self.assertTrue(any(mutation.expect in f for f in faults),
                                "expected a fault with\n  %s\ngot\n  %s"
                                % (mutation.expect, "\n  ".join(faults) or "none"))

    def test_the_command_fails_on_a_mutated_listing(self):
        name, mutation = mutations()[0]
        with tempfile.NamedTemporaryFile("w", suffix=".lst", delete=False) as f:
            f.write(mutation.apply(read_listing(mutation.base)))
        try:
            out = io.StringIO()
            with redirect_stdout(out):
                status = checker.main(["--listing", f.name, "--bits",
                                       str(LISTINGS[mutation.base])])
        finally:
            os.unlink(f.name)
        self.assertEqual(status, 1)
        self.assertIn(mutation.expect, out.getvalue())


if __name__ == "__main__":
    unittest.main()

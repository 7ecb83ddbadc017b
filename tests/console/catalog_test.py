#!/usr/bin/env python3
"""The console's message catalogs against its sources: every message the
console marks (Tr, N_) is in both catalogs, translated, with the same
printf directives in the same order as its msgid, and msgfmt --check
passes on each catalog. A message missing from one, or a translation that
drops or swaps a directive, fails here, not in a user's terminal.

Usage: catalog_test.py SOURCE_DIR
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = sys.argv.pop(1) if len(sys.argv) > 1 else "."
sys.path.insert(0, os.path.join(SOURCE, "console", "i18n", "po"))
import catalog  # noqa: E402  the build's own reader of the catalogs

CATALOGS = {name: os.path.join(SOURCE, "console", "i18n", "po", name + ".po") for name in ("ru", "en")}
DIRECTIVE = re.compile(r"%[-+ #0']*(?:\*|\d+)?(?:\.(?:\*|\d+))?(?:hh|h|ll|l|j|z|t|L)?[diouxXeEfFgGaAcsp%]")


def directives(text):
    return [d for d in DIRECTIVE.findall(text) if d != "%%"]


def marked_messages():
    # The console's folders, and the platform and the machine's identity
    # below it, whose facts carry marked texts of their own (where a figure
    # was read, a core's kind).
    sources = sorted(glob.glob(os.path.join(SOURCE, "console", "**", "*.cpp"), recursive=True) +
                     glob.glob(os.path.join(SOURCE, "platform", "*.cpp")) +
                     glob.glob(os.path.join(SOURCE, "identity", "**", "*.cpp"), recursive=True))
    with tempfile.TemporaryDirectory() as scratch:
        pot = os.path.join(scratch, "messages.pot")
        subprocess.run(["xgettext", "--keyword=Tr", "--keyword=N_", "--keyword=TrN:1,2", "--keyword=Counted:2,3", "--language=C++",
                        "--from-code=UTF-8", "--no-location", "-o", pot] + sources, check=True)
        return set(catalog.read_po(pot))


def unit_names():
    """The units the core declares for its figures (core/units.h), which the
    tables write in the current language."""
    with open(os.path.join(SOURCE, "core", "units.h"), encoding="utf-8") as source:
        return set(re.findall(r'constexpr const char\* kUnit\w+ = "([^"]+)"', source.read()))


class Catalogs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.marked = marked_messages()
        cls.catalogs = {name: catalog.read_po(path) for name, path in CATALOGS.items()}

    def test_msgfmt_checks_each_catalog(self):
        for name, path in CATALOGS.items():
            run = subprocess.run(["msgfmt", "--check", "-o", os.devnull, path],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, name + ": " + run.stderr)

    def test_every_marked_message_is_translated_in_both(self):
        self.assertGreater(len(self.marked), 50)  # the reader found the messages at all
        for name, messages in self.catalogs.items():
            missing = sorted(m for m in self.marked if not messages.get(m))
            self.assertEqual(missing, [], name + " lacks these messages")

    def test_every_unit_the_core_gives_is_translated_in_both(self):
        # Texts the core writes in English and the tables look up. The careful
        # figures' names the core composes from their fields, and the console's
        # own tests ask the catalogs for each (FiguresOf).
        names = unit_names()
        self.assertGreaterEqual(len(names), 5)
        for name, messages in self.catalogs.items():
            missing = sorted(n for n in names if not messages.get(n))
            self.assertEqual(missing, [], "%s lacks these units" % name)

    def test_both_catalogs_hold_the_same_messages(self):
        self.assertEqual(set(self.catalogs["ru"]), set(self.catalogs["en"]))

    def test_every_translation_keeps_the_directives_of_its_msgid(self):
        for name, messages in self.catalogs.items():
            for msgid, msgstr in messages.items():
                # Each plural form as much as a message of one.
                for form in msgstr.split(catalog.PLURAL_SEPARATOR):
                    self.assertEqual(directives(form), directives(msgid), "%s: %r" % (name, msgid))

    def test_the_directive_reader_sees_a_dropped_or_swapped_one(self):
        # The comparison above is only as good as this reader.
        self.assertEqual(directives("CPU %d: %s, %llu of %zu at %.1f MHz, 100%%"),
                         ["%d", "%s", "%llu", "%zu", "%.1f"])
        self.assertNotEqual(directives("%s then %d"), directives("%d then %s"))


if __name__ == "__main__":
    unittest.main()

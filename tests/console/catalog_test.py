#!/usr/bin/env python3
"""The console's message catalogs against its sources: every message the
console marks (Tr, N_) is translated in every catalog but English's, the
language the messages are written in, whose catalog holds only what says
otherwise; every translation keeps the printf directives of its msgid in
the same order; every block's designed texts are translated in every
language but the program's own; each catalog's plural rule is one the
generator reads; and msgfmt --check passes on each catalog. A message
missing from one, a stale one, or a translation that drops or swaps a
directive, fails here, not in a user's terminal.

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

PO = os.path.join(SOURCE, "console", "i18n", "po")
CATALOGS = {os.path.basename(path)[:-3]: path for path in sorted(glob.glob(os.path.join(PO, "*.po")))}
OWN, SOURCE_LANGUAGE = "ru", "en"  # the designed blocks' language; the messages'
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
        subprocess.run(["xgettext", "--keyword=Tr", "--keyword=N_", "--keyword=TrN:1,2", "--keyword=Counted:2,3",
                        "--keyword=TrIn:1c,2", "--language=C++",
                        "--from-code=UTF-8", "--no-location", "-o", pot] + sources, check=True)
        return set(catalog.read_po(pot))


def careful_figure_name(text):
    """Whether a message is a name the careful figures compose from their
    fields (FigureIdentity::Quantity in core/precise.cpp): an instruction's
    latency or throughput, a chain's rate, or a clock's figure. The console's
    own tests ask the catalogs for every name either build composes."""
    whole = {"counter rate over the measured interval", "counter period over the measured interval",
             "core clock", "core clock period"}
    return text in whole or re.fullmatch(
        r".+ (latency|throughput, \d+ (chains|dwords)|chain|chain, instructions per core clock)", text) is not None


def unit_names():
    """The units the core declares for its figures (core/units.h), which the
    tables write in the current language."""
    with open(os.path.join(SOURCE, "core", "units.h"), encoding="utf-8") as source:
        return set(re.findall(r'constexpr const char\* kUnit\w+ = "([^"]+)"', source.read()))


def c_strings(text):
    """{name: text} of the constant strings a core file defines."""
    return {name: catalog.unquote(value)
            for name, value in re.findall(r'const char (k\w+)\[\] = "((?:[^"\\]|\\.)*)";', text)}


def command_abouts():
    """What --help says of each command the menu lacks (the command table's
    own English, which it looks up)."""
    with open(os.path.join(SOURCE, "core", "commands.cpp"), encoding="utf-8") as source:
        return set(re.findall(r'\{"[\w-]+", \w+, \w+, (?:nullptr|"[^"]*"), \w+,\s*"([^"]*)",', source.read()))


def designed_blocks():
    """{command: (caption, [value lines' formats])} from the core's command
    table, and the titles the core's texts give the blocks."""
    with open(os.path.join(SOURCE, "core", "texts.cpp"), encoding="utf-8") as source:
        texts = c_strings(source.read())
    with open(os.path.join(SOURCE, "core", "commands.cpp"), encoding="utf-8") as source:
        commands = source.read()
    formats = {line: texts[format]
               for line, format in re.findall(r'const ValueLine (k\w+)\{(?:nullptr|"[^"]*"), \w+, (k\w+),', commands)}
    blocks = {}
    for name, caption, lines in re.findall(
            r'\{"([\w-]+)", \w+, \w+, (nullptr|"[^"]*"), \w+,\s*(?:nullptr|"[^"]*"),\s*\{([^}]*)\}', commands):
        blocks[name] = (None if caption == "nullptr" else caption[1:-1],
                        [formats[line.strip().lstrip("&")] for line in lines.split(",")])
    titles = {text for name, text in texts.items() if name.endswith("Title")}
    return blocks, titles


def in_block(key, blocks):
    """Whether a catalog's key is a block's text: in its command's context.
    Messages of other contexts are the console's own, as any other."""
    return key.split(catalog.CONTEXT_SEPARATOR)[0] in blocks if catalog.CONTEXT_SEPARATOR in key else False


class Catalogs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.marked = marked_messages()
        cls.catalogs = {name: catalog.read_po(path) for name, path in CATALOGS.items()}

    def test_msgfmt_checks_each_catalog(self):
        # The console tests' third language too: a catalog as a translator
        # would write one.
        third = os.path.join(SOURCE, "tests", "console", "fixtures", "xx.po")
        for name, path in list(CATALOGS.items()) + [("xx", third)]:
            run = subprocess.run(["msgfmt", "--check", "-o", os.devnull, path],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, name + ": " + run.stderr)

    def translated(self):
        """The catalogs that must translate every message."""
        return {name: messages for name, messages in self.catalogs.items() if name != SOURCE_LANGUAGE}

    def test_the_program_has_its_own_language_and_the_messages(self):
        self.assertIn(OWN, self.catalogs)
        self.assertIn(SOURCE_LANGUAGE, self.catalogs)
        self.assertGreaterEqual(len(self.translated()), 1)

    def test_every_marked_message_is_translated_but_in_english(self):
        self.assertGreater(len(self.marked), 50)  # the reader found the messages at all
        for name, messages in self.translated().items():
            missing = sorted(m for m in self.marked if not messages.get(m))
            self.assertEqual(missing, [], name + " lacks these messages")

    def test_every_unit_the_core_gives_is_translated_but_in_english(self):
        # Texts the core writes in English and the tables look up. The careful
        # figures' names the core composes from their fields, and the console's
        # own tests ask the catalogs for each (FiguresOf).
        names = unit_names()
        self.assertGreaterEqual(len(names), 5)
        for name, messages in self.translated().items():
            missing = sorted(n for n in names if not messages.get(n))
            self.assertEqual(missing, [], "%s lacks these units" % name)

    def test_no_catalog_holds_a_message_the_sources_lack(self):
        self.assertGreaterEqual(len(command_abouts()), 1)
        known = self.marked | unit_names() | command_abouts()
        blocks, _ = designed_blocks()
        for name, messages in self.catalogs.items():
            # The blocks' texts, in their commands' contexts, are held to the
            # core's by the test of the blocks.
            stale = sorted(m for m in messages if not in_block(m, blocks) and m not in known
                           and not careful_figure_name(m))
            self.assertEqual(stale, [], name + " holds messages no source marks")

    def test_english_holds_only_what_its_msgid_does_not_say(self):
        # The program prints the msgid where a catalog has no text: an
        # English entry that repeats it is one more place to keep in step.
        for entry in catalog.read_entries(CATALOGS[SOURCE_LANGUAGE]):
            if not entry["msgid"]:
                continue
            if "msgid_plural" in entry:
                self.assertNotEqual(catalog.plural_forms(entry), [entry["msgid"], entry["msgid_plural"]],
                                    entry["msgid"])
            else:
                self.assertNotEqual(entry.get("msgstr"), entry["msgid"])

    def test_every_block_is_translated_but_in_the_programs_own_language(self):
        blocks, titles = designed_blocks()
        self.assertEqual(len(blocks), 7, sorted(blocks))  # the reader found the command table
        self.assertGreaterEqual(len(titles), 7)
        for name, messages in self.catalogs.items():
            in_blocks = {m for m in messages if in_block(m, blocks)}
            if name == OWN:
                # Its blocks are the core's own lines, byte for byte.
                self.assertEqual(in_blocks, set(), name)
                continue
            wanted = set()
            for command, (caption, formats) in blocks.items():
                key = command + catalog.CONTEXT_SEPARATOR
                wanted |= {key + text for text in formats + ([caption] if caption else [])}
                # The block's title: one of the core's, one per command.
                own_titles = [m for m in in_blocks if m.startswith(key) and m[len(key):] in titles]
                self.assertEqual(len(own_titles), 1, "%s: %s" % (name, command))
                wanted |= set(own_titles)
            self.assertEqual(sorted(m for m in wanted if not messages.get(m)), [], name + " lacks these")
            self.assertEqual(sorted(in_blocks - wanted), [], name + " holds texts no block has")

    def test_the_frequency_line_names_the_harness_interval(self):
        with open(os.path.join(SOURCE, "core", "harness.h"), encoding="utf-8") as source:
            interval = re.search(r"kIntervalMs = (\d+);", source.read()).group(1)
        blocks, _ = designed_blocks()
        line = self.catalogs[SOURCE_LANGUAGE]["frequency" + catalog.CONTEXT_SEPARATOR + blocks["frequency"][1][0]]
        self.assertIn(" %s ms " % interval, line)

    def test_each_catalog_names_its_language_and_its_plural_rule(self):
        for name, path in CATALOGS.items():
            code, rule, _ = catalog.language(path)
            self.assertEqual(code, name)
            self.assertGreaterEqual(rule.count, 1)
            # The rule gives each number one of the forms it says there are.
            self.assertTrue(all(0 <= rule.of(n) < rule.count for n in range(0, 1000)), name)
        russian = catalog.language(CATALOGS[OWN])[1]
        self.assertEqual([russian.of(n) for n in (0, 1, 2, 4, 5, 11, 12, 14, 21, 22, 25, 101, 111, 112, 1000)],
                         [2, 0, 1, 1, 2, 2, 2, 2, 0, 1, 2, 0, 2, 2, 2])

    def test_the_plural_reader_takes_gettexts_rules_and_nothing_else(self):
        # A rule as it is written compiles into C++ that C++ reads as the
        # rule was read: every operation in its own parentheses.
        rule = catalog.PluralRule("nplurals=3; plural=n==1 ? 0 : n%10>=2 && n%10<=4 ? 1 : 2;")
        self.assertEqual(rule.cpp(), "((n == 1ULL) ? 0ULL : ((((n % 10ULL) >= 2ULL) && ((n % 10ULL) <= 4ULL)) "
                                     "? 1ULL : 2ULL))")
        self.assertEqual([rule.of(n) for n in (1, 2, 4, 5, 12, 22)], [0, 1, 1, 2, 1, 1])
        self.assertEqual(catalog.PluralRule("nplurals=1; plural=0;").cpp(), "0ULL")
        self.assertEqual(catalog.PluralRule("nplurals=2; plural=!(n == 1 || 2 - n * 1 / 1 > 3);").of(0), 1)
        for text in ("nplurals=2; plural=n != 1 ? system(0) : 1;", "nplurals=2; plural=(n != 1;",
                     "nplurals=2; plural=n = 1;", "nplurals=2;", "plural=n != 1;", "nplurals=0; plural=0;",
                     "nplurals=2; plural=n != 1 ? 1;", None):
            with self.assertRaises(ValueError, msg=text):
                catalog.PluralRule(text)

    def test_every_translation_keeps_the_directives_of_its_msgid(self):
        for name, messages in self.catalogs.items():
            for key, msgstr in messages.items():
                msgid = key.split(catalog.CONTEXT_SEPARATOR)[-1]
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

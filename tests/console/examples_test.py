#!/usr/bin/env python3
"""The examples README.md and docs/*.md show, run against the built program.

An example is a fenced block whose info string is `console`: each line that
starts with "$ " is a command, and the lines after it, up to the next
command or the end of the block, are what it prints on standard output.
Other blocks (set-up commands, runs recorded on one machine, output that
needs minutes of measuring) are not run. Every command runs under bash in
the source tree with a clean environment (`env -i` with PATH, the program
first on it as `zentorik`), so it speaks the program's own language unless
the example says otherwise, and its standard error is not compared.

What the program prints is held to the example's text exactly, but for the
numbers, which measurements move: a number matches a number of the same
shape (sign, digits before the point, as many decimals as shown; in JSON,
CSV and Prometheus output, where the count of digits follows the value,
any number, null, true or false, as a measurement decides), and the spaces around a number or between columns
match any run of spaces, since aligned columns follow the numbers' widths.
Trailing spaces and a CSV line's CR are not compared.

    examples_test.py ZENTORIK SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

OPENING = re.compile(r"^(?P<indent>[ \t]*)```console[ \t]*$")
CLOSING = re.compile(r"^[ \t]*```[ \t]*$")
# A number where it stands on its own: not the digit of a word ("L1d",
# "x86_64") nor the tail of another number; its sign only where no word or
# digit stands right before it ("2-5" is two numbers and a dash).
NUMBER = re.compile(r"(?<![\w.])(?P<sign>[-+]?)(?<![\w.]\d)(?P<int>\d+)(?:\.(?P<frac>\d+))?"
                    r"(?P<exp>[eE][-+]?\d+)?(?![\w])", re.ASCII)
ANY_NUMBER = r"(?:[-+]?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?|null|NaN|[-+]Inf)"
# In the machine formats a measurement also decides between a number and
# null (a figure withheld), and whether a figure ran clean: those words are
# values as its numbers are.
MACHINE_VALUE = re.compile(NUMBER.pattern + r"|(?<![\w.])(?:true|false|null)(?![\w])", re.ASCII)
ANY_VALUE = r"(?:" + ANY_NUMBER + r"|true|false)"
MACHINE_FORMAT = re.compile(r"--json\b|--format[ =](?:json|csv|prometheus)\b")


class Example:
    def __init__(self, path, line, command, shown):
        self.path, self.line, self.command, self.shown = path, line, command, shown

    def where(self):
        return f"{self.path}:{self.line}"

    def machine_format(self):
        return bool(MACHINE_FORMAT.search(self.command))


def examples_of(path, text):
    """The console examples of one Markdown file, in order."""
    found = []
    lines = text.split("\n")
    at = 0
    while at < len(lines):
        opening = OPENING.match(lines[at])
        at += 1
        if not opening:
            continue
        indent = len(opening.group("indent"))
        example = None
        while at < len(lines) and not CLOSING.match(lines[at]):
            line = lines[at][indent:] if lines[at][:indent].strip() == "" else lines[at]
            at += 1
            if line.startswith("$ "):
                example = Example(path, at, line[2:].strip(), [])
                found.append(example)
            elif example is None:
                raise SystemExit(f"{path}:{at}: a console block must start with a '$ ' command line")
            else:
                example.shown.append(line)
        at += 1
    return found


def comparable(lines):
    out = [line.rstrip("\r").rstrip() for line in lines]
    while out and out[-1] == "":
        out.pop()
    return out


def line_pattern(shown, machine):
    """The regular expression a printed line must match in full."""
    out, at = [], 0
    for number in (MACHINE_VALUE if machine else NUMBER).finditer(shown):
        out.append(literal(shown[at:number.start()], after_number=at > 0, before_number=True,
                           line_start=at == 0))
        out.append(number_pattern(number, machine))
        at = number.end()
    out.append(literal(shown[at:], after_number=at > 0, before_number=False, line_start=at == 0))
    return "".join(out)


def number_pattern(number, machine):
    if machine:
        return ANY_VALUE
    piece = (r"[-+]" if number.group("sign") else "") + r"\d+"
    if number.group("frac") is not None:
        piece += r"\.\d{%d}" % len(number.group("frac"))
    if number.group("exp"):
        piece += r"[eE][-+]?\d+"
    return piece


def literal(text, after_number, before_number, line_start):
    """The text between numbers: exact, but for its runs of spaces that
    border a number or stand between columns. A line's own indentation
    stays exact, unless it is the padding of a number right-aligned."""
    pieces = re.split(r"( +)", text)  # words and runs of spaces, alternating
    out = ""
    for i, piece in enumerate(pieces):
        if not piece:
            continue
        if piece[0] != " ":
            out += re.escape(piece)
            continue
        leading = i == 1 and pieces[0] == ""
        trailing = i == len(pieces) - 2 and pieces[-1] == ""
        if leading and line_start:
            stretch = trailing and before_number
        else:
            stretch = len(piece) > 1 or (leading and after_number) or (trailing and before_number)
        out += " +" if stretch else piece
    return out


def mismatch(example, printed):
    """None where the printed lines match the example, else what differs."""
    shown = comparable(example.shown)
    printed = comparable(printed)
    machine = example.machine_format()
    for i in range(max(len(shown), len(printed))):
        want = shown[i] if i < len(shown) else None
        got = printed[i] if i < len(printed) else None
        if want is None or got is None or not re.fullmatch(line_pattern(want, machine), got, re.ASCII):
            return (f"line {i + 1} of its output differs\n"
                    f"    shown:   {want if want is not None else '(no more lines)'}\n"
                    f"    printed: {got if got is not None else '(no more lines)'}")
    return None


def run(example, program_dir, source_dir):
    env = {"PATH": f"{program_dir}:/usr/local/bin:/usr/bin:/bin", "HOME": program_dir}
    done = subprocess.run(["bash", "-c", example.command],
                          cwd=source_dir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=180)
    return done.stdout.decode("utf-8", errors="replace").split("\n"), done.stderr.decode("utf-8", errors="replace")


def stale_copies(example):
    """The example spoilt three ways a stale example is: a word, a number's
    shape, a line fewer. The matcher must tell each from what was printed."""
    shown = list(example.shown)
    copies = []
    for i, line in enumerate(shown):
        word = re.search(r"[A-Za-zА-Яа-я]{3,}", line)
        if word:
            spoilt = line[:word.start()] + word.group(0) + "s" + line[word.end():]
            copies.append(("a word changed", shown[:i] + [spoilt] + shown[i + 1:]))
            break
    if not example.machine_format():
        for i, line in enumerate(shown):
            number = NUMBER.search(line)
            if number:
                spoilt = line[:number.end()] + ".5" + line[number.end():] if number.group("frac") is None \
                    else line[:number.end()] + "5" + line[number.end():]
                copies.append(("a number's shape changed", shown[:i] + [spoilt] + shown[i + 1:]))
                break
    if len(comparable(shown)) > 1:
        copies.append(("a line left out", comparable(shown)[:-1]))
    return copies


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__.split("\n\n")[-1].strip())
    program, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    pages = ["README.md"] + sorted(os.path.join("docs", name) for name in os.listdir(os.path.join(source_dir, "docs"))
                                   if name.endswith(".md"))
    examples = []
    for page in pages:
        with open(os.path.join(source_dir, page), encoding="utf-8") as f:
            examples += examples_of(page, f.read())
    failures = []
    if not any(e.path == "README.md" for e in examples):
        failures.append("README.md shows no console example (a ```console block)")

    checked_stale = set()
    with tempfile.TemporaryDirectory() as program_dir:
        os.symlink(program, os.path.join(program_dir, "zentorik"))
        for example in examples:
            if not re.match(r"zentorik(\s|$)", example.command):
                failures.append(f"{example.where()}: '{example.command}' is not a zentorik command; "
                                "set-up commands go in a block of another kind")
                continue
            printed, errors = run(example, program_dir, source_dir)
            differs = mismatch(example, printed)
            print(f"{example.where()}: $ {example.command}: {'differs' if differs else 'as shown'}")
            if differs:
                failures.append(f"{example.where()}: $ {example.command}\n  {differs}"
                                + (f"\n  standard error: {errors.strip()}" if errors.strip() else ""))
                continue
            # The matcher itself, on examples that matched: each way of going
            # stale, once for the text and once for a machine format.
            kind = example.machine_format()
            if kind in checked_stale:
                continue
            for how, spoilt in stale_copies(example):
                checked_stale.add(kind)
                copy = Example(example.path, example.line, example.command, spoilt)
                if mismatch(copy, printed) is None:
                    failures.append(f"{example.where()}: the example with {how} still matched what was printed")
    if len(checked_stale) < 2:
        failures.append("no example of the text and of a machine format to check the matcher against")

    print(f"{len(examples)} examples in {len(pages)} pages")
    if failures:
        print("\n".join(["", "stale examples:"] + failures), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()

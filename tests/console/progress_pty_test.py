#!/usr/bin/env python3
"""The progress line on a real pseudo-terminal of a given width.

Runs the console program with standard error on a pseudo-terminal (its
controlling terminal, as in a shell) and standard output on /dev/null, feeds
everything it wrote there through a small terminal model (autowrap as xterm
does it, lines cut on a resize), and holds what the terminal shows afterwards
against what it must show:

  * no progress text is ever wider than the terminal: nothing wraps before
    the first newline;
  * afterwards no progress text is left on the screen, only the program's
    last line when it was interrupted;
  * on a terminal of unknown or tiny width nothing is drawn at all.

Usage: progress_pty_test.py ZENTORIK
"""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time

MESSAGE = "zentorik: interrupted after"
SHORT = ["--repeat", "2", "takt"]                # "... about 1 s left"
LONG = ["--repeat", "1000000", "or-compiled"]    # "... about 6 d 03 h left"


class Terminal:
    """What a terminal of `columns` shows: printable text, CR, LF, autowrap
    with the cursor waiting in the last column. Anything else is a fault."""

    def __init__(self, columns):
        self.columns = columns
        self.rows = [[]]
        self.row = self.col = 0
        self.pending_wrap = False
        self.fed = 0  # characters fed so far
        self.wraps = []  # where in the stream the cursor wrapped
        self.wrapped_rows = set()  # the rows the cursor came to by wrapping
        self.unexpected = []

    def resize(self, columns):
        self.columns = columns
        self.rows = [r[:columns] for r in self.rows]
        self.col = min(self.col, columns - 1)
        self.pending_wrap = False

    def _put(self, ch):
        if self.pending_wrap:
            self.pending_wrap = False
            self._newline()
            self.wraps.append(self.fed)
            self.wrapped_rows.add(self.row)
        line = self.rows[self.row]
        line.extend(" " * (self.col + 1 - len(line)))
        line[self.col] = ch
        if self.col == self.columns - 1:
            self.pending_wrap = True
        else:
            self.col += 1

    def _newline(self):
        self.row += 1
        self.col = 0
        if self.row == len(self.rows):
            self.rows.append([])

    def feed(self, text):
        for ch in text:
            self.fed += 1
            if ch == "\r":
                self.col, self.pending_wrap = 0, False
            elif ch == "\n":
                self.pending_wrap = False
                self.row += 1
                if self.row == len(self.rows):
                    self.rows.append([])
            elif ch >= " " and ch != "\x7f":
                self._put(ch)
            else:
                self.unexpected.append(repr(ch))

    def screen(self):
        return ["".join(r).rstrip() for r in self.rows]

    def text(self):
        """The screen's words: the rows the terminal wrapped run together, as
        one wrapped line reads, the others a space apart."""
        joined = ""
        for i, r in enumerate(self.rows):
            joined += ("" if i in self.wrapped_rows else "\n") + "".join(r)
        return words(joined)


def words(text):
    return " ".join(text.split())


NOTE = "zentorik:"  # a note wrapped to a narrow terminal may break right after it


def without_notes(raw, state):
    """Splits what the program wrote into what the terminal model is fed and
    what is held back: whole lines of the run's notes (its context line, its
    warnings, each wrapped to the terminal's width onto lines of its own) are
    dropped, since they are written between drawings, and only the drawings
    and the program's last line are this test's. A line that may be a note
    is held until it is whole. `state["note"]` says whether the last line
    dropped was a note's, whose next lines may go on with it: a line that
    opens with neither a drawing's CR nor the note's prefix."""
    fed = ""
    while raw:
        # The last line, wrapped at its spaces to a narrow terminal, may
        # break anywhere in its opening words: told by them, not by its line.
        if state.get("message"):
            fed, raw = fed + raw, ""
            break
        if raw.startswith(NOTE):
            opening = words(raw)[:len(MESSAGE)]
            if opening == MESSAGE:
                state["message"] = True
                continue
            if MESSAGE.startswith(opening) and len(opening) < len(MESSAGE):
                break
        going_on = state["note"] and not raw.startswith("\r") and not raw.startswith(NOTE) and \
            not NOTE.startswith(raw)
        if raw.startswith(NOTE) or NOTE.startswith(raw) or going_on:
            newline = raw.find("\n")
            if newline == -1:
                break
            line = raw[:newline + 1]
            state["note"] = not line.startswith(MESSAGE)
            if line.startswith(MESSAGE):
                fed += line
            raw = raw[newline + 1:]
            continue
        state["note"] = False
        at = raw.find(NOTE)
        cut = at if at != -1 else len(raw)
        if at == -1:
            for k in range(min(len(raw), len(NOTE) - 1), 0, -1):
                if NOTE.startswith(raw[-k:]):
                    cut = len(raw) - k
                    break
        fed, raw = fed + raw[:cut], raw[cut:]
        if at == -1:
            break
    return fed, raw


def set_size(fd, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))


def run(binary, args, columns, interrupt_after, resize_to=None, interrupt_seconds=None):
    """Returns (terminal, everything written, exit status). Ctrl-C goes to the
    program once it has drawn `interrupt_after` times, or after
    `interrupt_seconds`; a terminal of unknown width is shown 80 wide."""
    master, slave = pty.openpty()
    set_size(master, columns)

    def controlling_terminal():
        os.setsid()
        fcntl.ioctl(2, termios.TIOCSCTTY, 0)

    devnull = os.open(os.devnull, os.O_RDWR)
    # The messages in English, as MESSAGE is written, whatever the machine's locale.
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
    environment["LANG"] = "en_US.UTF-8"
    child = subprocess.Popen([binary] + args, stdin=devnull, stdout=devnull, stderr=slave,
                             preexec_fn=controlling_terminal, close_fds=True, env=environment)
    os.close(slave)
    os.close(devnull)
    terminal, written, held, notes = Terminal(columns or 80), "", "", {"note": False}
    started = time.monotonic()
    draws, interrupted, resized, draws_at_resize = 0, False, False, 0
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            try:
                data = os.read(master, 4096).decode("utf-8", "replace")
            except OSError:  # EIO: the program and its terminal end are gone
                break
            if not data:
                break
            data, held = without_notes(held + data, notes)
            written += data
            terminal.feed(data)
            # A drawing is a carriage return and text; a line cleared
            # (a carriage return, spaces, a carriage return) draws nothing.
            # With the program and this reader on one CPU, the clearing
            # after a resize can come alone, and must not count.
            draws = len(re.findall(r"\r[^\r ]", written))
        if resize_to and not resized and draws >= 1:
            set_size(master, resize_to)  # the kernel sends SIGWINCH
            terminal.resize(resize_to)
            resized, draws_at_resize = True, draws
        # Where the terminal is resized, the drawings are counted from the
        # resize on: on a busy machine this reader can find several drawings
        # at once, all made at the old width, and a count from the start
        # would interrupt before any drawing at the new width.
        counted = draws - draws_at_resize if resize_to else draws
        due = (interrupt_after and (resized or not resize_to) and counted >= interrupt_after) or (
            interrupt_seconds and time.monotonic() - started >= interrupt_seconds)
        if due and not interrupted:
            child.send_signal(signal.SIGINT)
            interrupted = True
    else:
        child.kill()
    status = child.wait()
    written += held
    terminal.feed(held)
    os.close(master)
    return terminal, written, status


CASES = [
    # label, arguments, columns, draws before Ctrl-C (0: runs to its end;
    # counted from the resize where there is one), resized to, a pattern the
    # drawing must hold (the days left follow the
    # machine's speed: about 6 on an idle one, more on a loaded one)
    ("short text, 80 columns", SHORT, 80, 0, None, "0/2 done, now takt, about 1 s left"),
    ("short text, 50 columns", SHORT, 50, 0, None, "0/2 done, now takt, about 1 s left"),
    ("short text, 40 columns", SHORT, 40, 0, None, "0/2 done, now takt, about 1 s left"),
    ("short text, 20 columns", SHORT, 20, 0, None, "0/2 takt, 1 s left"),
    ("long text, 80 columns", LONG, 80, 2, None, r"done, now or-compiled, about \d+ d \d\d h left"),
    ("long text, 50 columns", LONG, 50, 2, None, r"/1000000 or-compiled, \d+ d \d\d h left"),
    ("long text, 30 columns", LONG, 30, 2, None, r"/1000000, \d+ d \d\d h left"),
    ("long text, 16 columns", LONG, 16, 2, None, r"\r\d+ d \d\d h left"),
    ("long text, 80 columns narrowed to 22", LONG, 80, 2, 22, r"/1000000, \d+ d \d\d h\b(?! left)"),
    ("unknown width", LONG, 0, 0, None, None),
    ("tiny width", LONG, 5, 0, None, None),
]




def check(binary, case):
    label, args, columns, interrupt_after, resize_to, drawn = case
    interrupted = bool(interrupt_after) or drawn is None
    # Where nothing is drawn there are no drawings to count: Ctrl-C once the
    # first measurement has had time to start.
    terminal, written, status = run(binary, args, columns, interrupt_after, resize_to,
                                    0.8 if drawn is None else None)
    faults = []
    found = re.search(r"\s+".join(map(re.escape, MESSAGE.split())), written)
    end = found.start() if found else len(written)
    progress = written[:end]
    if status != (130 if interrupted else 0):
        faults.append("exit status %d, expected %d" % (status, 130 if interrupted else 0))
    shown = [row for row in terminal.screen() if row]
    last_line = written[end:].strip()
    if interrupted and not (words(last_line).startswith(MESSAGE) and terminal.text() == words(last_line)):
        faults.append("the screen holds %r, not the last line alone" % shown)
    # Broken at its spaces only, into lines the terminal need not wrap: a
    # word cut by the terminal's own wrap reads as two. (Of unknown width,
    # the terminal wraps it as it must.)
    cut = [line for line in last_line.splitlines() if len(line) > columns and " " in line.strip()]
    if interrupted and columns and cut:
        faults.append("the last line runs past the terminal's width: %r" % cut)
    if not interrupted and shown:
        faults.append("the screen still holds %r" % shown)
    wrapped = [w for w in terminal.wraps if w <= end]
    if wrapped:
        faults.append("the progress line wrapped %d times" % len(wrapped))
    if terminal.unexpected:
        faults.append("control characters %s" % ", ".join(terminal.unexpected))
    if drawn is None and progress:
        faults.append("drew %r on a terminal %d columns wide" % (progress, columns))
    if drawn is not None and not re.search(drawn, progress):
        faults.append("never drew %r: %r" % (drawn, progress))
    return faults


def main():
    binary = sys.argv[1]
    failed = 0
    for case in CASES:
        faults = check(binary, case)
        print("%s: %s" % (case[0], "; ".join(faults) if faults else "ok"))
        failed += bool(faults)
    print("%d of %d cases failed" % (failed, len(CASES)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Reads the timed loops back out of the measurement core as it was built.

Disassembles the core's static library with the toolchain's objdump (Intel
syntax, relocations shown) and holds every timed region, from its opening
RDTSC to its closing RDTSC, against the loop tables of the measurements:

  * the frame: ECX loaded from N's memory slot just before the opening read,
    the start reading stored as two consecutive dwords, LOOP (E2 cb) back to
    the first instruction of the body, the closing read directly after it,
    subtracted in 64 bits and stored back;
  * the loop inside one 64-byte line: the body's first instruction and the
    LOOP's last byte in the same line, since a loop that crosses one runs
    at another rate (the offsets are section-relative, and a section that
    holds the aligned statements is itself aligned to 64 bytes);
  * the body: exactly the listed instructions in order, the variables memory
    operands with one slot per variable in every loop of the measurement, the
    immediates that must be full 32-bit ones encoded so, nothing addressed
    through the stack pointer between a PUSH and its POP;
  * the loops' number and order (which of a pair runs first), each pair back
    to back inside a priority scope of its own with no line appended while it
    is open, the one reference interval taken in the first scope;
  * N and the other starting values stored in their slots before the first
    loop that reads them, and not written again outside the loops;
  * the reference interval: two bare reads with nothing between them but the
    stores of the start reading and the sleep call;
  * the warm-up: one call of it in each pair's scope, after the scope was
    entered and after the reference interval where one is taken there,
    before the pair's first loop and never between its loops; the warm-up
    itself reads no counter and calls nothing;
  * the thread's marks, which tell whether the system switched the thread
    out during a pair: one mark between the warm-up and the pair's first
    loop, one question after its last loop and before the scope is left,
    neither between the loops; and the pair timed again from the warm-up
    on, by a branch after the question back to the warm-up, not to the
    reference interval or the scope's entry.

Usage:
    check_timed_loops.py --objdump OBJDUMP --bits 64 LIBRARY
    check_timed_loops.py --listing FILE --bits 32        (a saved listing)

Exits 0 when every loop is as listed; otherwise 1, with one line per fault,
each naming the function and the loop.
"""

import argparse
import re
import subprocess
import sys

# ---- What the loops must be ---------------------------------------------------


class Step:
    """One expected instruction in Intel syntax: {name} stands for a memory
    operand, bound to one slot for the whole function; {name+4} for the dword
    after it; {cx} for the build's loop counter register (RCX in 64-bit code).
    imm32: the immediate must be encoded as a full 32-bit one."""

    def __init__(self, pattern, imm32=False):
        self.pattern = pattern
        self.imm32 = imm32

    def __str__(self):
        return self.pattern


def imm32(pattern):
    return Step(pattern, imm32=True)


def steps(*patterns):
    return [p if isinstance(p, Step) else Step(p) for p in patterns]


class Loop:
    def __init__(self, name, *body):
        self.name = name
        self.body = steps(*body)


class Measurement:
    """loops: in the order they run; pairs: the loops that share a priority
    scope, run back to back; starts: the value each named slot is given
    before the first loop that reads it (n is N, the iteration count)."""

    def __init__(self, n=None, loops=(), pairs=(), starts=None):
        self.loops = list(loops)
        self.pairs = list(pairs)
        self.starts = dict(starts or {})
        if n is not None:
            self.starts["n"] = n


def or_suite(stages):
    loops = []
    for number, (baseline, measured) in enumerate(stages, 1):
        loops.append(Loop("stage %d baseline" % number, *baseline))
        loops.append(Loop("stage %d measured" % number, *measured))
    return loops


MEASUREMENTS = {
    "TestAsm": Measurement(
        n=0x1FFFFF,
        loops=or_suite([
            (["inc al", "inc bl"],
             ["inc al", "inc bl", "or al,bl"]),
            (["inc ebx"],
             ["inc ebx", imm32("or ebx,0xaaaa")]),
            (["inc DWORD PTR {v}"],
             ["inc DWORD PTR {v}", imm32("or DWORD PTR {v},0xaaaa")]),
        ]),
        pairs=[(0, 1), (2, 3), (4, 5)],
        starts={"v": 10}),
    "TestCpp": Measurement(
        n=0x2FFFF,
        loops=or_suite([
            ([imm32("mov DWORD PTR {x},0x0")],
             [imm32("mov DWORD PTR {x},0xfafa")]),
            (["inc DWORD PTR {a}", imm32("mov DWORD PTR {b},0x0")],
             ["inc DWORD PTR {a}", "mov edx,DWORD PTR {a}", imm32("or edx,0xf0f0"),
              "mov DWORD PTR {b},edx"]),
            (["inc DWORD PTR {a}", "inc DWORD PTR {b}", imm32("mov DWORD PTR {c},0x0"),
              "push {cx}", "pop {cx}"],
             ["inc DWORD PTR {a}", "inc DWORD PTR {b}", "push {cx}", "mov ecx,DWORD PTR {a}",
              "or ecx,DWORD PTR {b}", "mov DWORD PTR {c},ecx", "pop {cx}"]),
        ]),
        pairs=[(0, 1), (2, 3), (4, 5)]),
    "TestMips": Measurement(
        n=0x1FFFFF,
        loops=[Loop("baseline", "add eax,ebx", "sub eax,edx"),
               Loop("measured", "add eax,ebx", "sub eax,edx", "add eax,ebx", "sub eax,edx")],
        pairs=[(0, 1)]),
    "TestFlops": Measurement(
        n=1,
        loops=[Loop("measured", "fld DWORD PTR {a}", "fld DWORD PTR {b}", "fadd st,st(1)",
                    "fst DWORD PTR {a}"),
               Loop("baseline", "fld DWORD PTR {a}", "fld DWORD PTR {b}", "fst DWORD PTR {a}")],
        pairs=[(0, 1)],
        starts={"a": 0x3F10D021, "b": 0x3EE9A663}),
    # The clock measurements time no loop: they read the counter only through
    # the reference interval.
    "TestFrequency": Measurement(),
    "TestTakt": Measurement(),
}

FRAME_OPEN = steps("mov ecx,DWORD PTR {n}", "rdtsc", "mov DWORD PTR {cnt},eax",
                   "mov DWORD PTR {cnt+4},edx")
FRAME_CLOSE = steps("rdtsc", "sub eax,DWORD PTR {cnt}", "sbb edx,DWORD PTR {cnt+4}",
                    "mov DWORD PTR {cnt},eax", "mov DWORD PTR {cnt+4},edx")

# Opcode and ModRM reg field of the forms with a 32-bit immediate: OR r/m32,
# imm32 is 81 /1 (83 /1 would carry a sign-extended byte); MOV r/m32, imm32
# is C7 /0.
IMM32_FORMS = {"or": (0x81, 1), "mov": (0xC7, 0)}

# The line a timed loop must fit in, as the statements align themselves.
LINE = 64

INTERVAL, SLEEP = "ReferenceInterval", "PlatformSleep"
WARM_UP = "WarmCore"
# The mark before a pair and the question after it: was the thread switched out?
MARK, AGAIN = "PlatformMarkThread", "TimeAgain"
# The careful measurements beside the designed ones read the counter in
# frames of their own (unrolled chains, counter reads paired with the system's
# clock); they keep to no designed loop table, so they are named here, one by
# one, and left out of the check. Any other function that reads the counter
# is still a fault.
OWN_FRAMES = {
    "CoreClockChain", "MarkCounter",
    "OrByteLatencyFew", "OrByteLatencyMany", "OrByteThroughputFew", "OrByteThroughputMany",
    "OrImmLatencyFew", "OrImmLatencyMany", "OrImmThroughputFew", "OrImmThroughputMany",
    "OrRegLatencyFew", "OrRegLatencyMany", "OrRegThroughputFew", "OrRegThroughputMany",
    "OrMemLatencyFew", "OrMemLatencyMany", "OrMemThroughputFew", "OrMemThroughputMany",
    "AddSubFew", "AddSubMany",
    "FaddLatencyFew", "FaddLatencyMany", "FaddThroughputFew", "FaddThroughputMany",
}
SCOPE_ENTER, SCOPE_LEAVE = "EnterPriorityScope", "LeavePriorityScope"
SCOPE_CALLS = (SCOPE_ENTER, SCOPE_LEAVE)
LINE_CALLS = ("AddText", "AddValue", "AddEmpty", "AddBlock", "AddStr")
# Calls the sanitizers and the stack protector add; not the program's own.
INSTRUMENTATION = re.compile(r"^_*(asan|ubsan|sanitizer|stack_chk)")

# ---- The listing -----------------------------------------------------------------


class Insn:
    def __init__(self, addr, code, text):
        self.addr = addr
        self.code = code  # every byte, the continuation lines' included
        self.text = text  # blanks collapsed, objdump's annotations dropped
        self.mnemonic, _, rest = text.partition(" ")
        self.operands = split_operands(rest)
        self.symbol = None  # what a relocation at this instruction names

    def __str__(self):
        return "'%s' at 0x%x" % (self.text, self.addr)


class Function:
    def __init__(self, symbol):
        self.symbol = symbol
        self.name = plain_name(symbol)
        self.insns = []


class Listing:
    def __init__(self):
        self.formats = set()
        self.functions = []


def split_operands(text):
    operands, depth, current = [], 0, ""
    for ch in text:
        depth += (ch in "[(") - (ch in "])")
        if ch == "," and depth == 0:
            operands.append(current)
            current = ""
        else:
            current += ch
    return operands + [current] if current else operands


def plain_name(symbol):
    """TestAsm for _Z7TestAsmv and for 32-bit Windows' __Z7TestAsmv, StageTime
    for _ZN12_GLOBAL__N_19StageTimeEjjdj; a C name as it stands."""
    m = re.match(r"_{1,2}Z(N?)", symbol)
    if not m:
        return symbol
    name, rest = symbol, symbol[m.end():]
    while True:
        length = re.match(r"\d+", rest)
        if not length:
            return name
        end = length.end() + int(length.group())
        name, rest = rest[length.end():end], rest[end:]
        if not m.group(1):
            return name


FORMAT_LINE = re.compile(r"file format (\S+)")
FUNCTION_LINE = re.compile(r"^[0-9a-f]+ <(.+)>:$")
# "  4a:\t01 d8   \tadd    eax,ebx", "   d:\t00 " (more bytes of a long
# instruction) or "\t\t\t7e: R_X86_64_PLT32\tname-0x4" (a relocation).
ADDRESS_LINE = re.compile(r"^\s*([0-9a-f]+):\s+(.*)$")
CODE = re.compile(r"^((?:[0-9a-f]{2} )*[0-9a-f]{2})(?:\s+(\S.*))?$")


def normalize(text):
    text = re.sub(r"\s+#.*$", "", text)  # "# 31 <f+0x31>" after rip-relative operands
    text = re.sub(r"\s*<[^>]*>", "", text)  # "<f+0x51>" after branch targets
    return " ".join(text.split())


def parse_listing(text):
    listing, function = Listing(), None
    for line in text.splitlines():
        line = line.rstrip()
        m = FORMAT_LINE.search(line)
        if m:
            listing.formats.add(m.group(1))
            function = None
            continue
        m = FUNCTION_LINE.match(line)
        if m:
            function = Function(m.group(1))
            listing.functions.append(function)
            continue
        m = ADDRESS_LINE.match(line)
        if not m or function is None:
            continue
        code = CODE.match(m.group(2))
        if code and code.group(2):
            raw = [int(b, 16) for b in code.group(1).split()]
            function.insns.append(Insn(int(m.group(1), 16), raw, normalize(code.group(2))))
        elif code and function.insns:
            function.insns[-1].code += [int(b, 16) for b in code.group(1).split()]
        elif function.insns and len(m.group(2).split()) == 2:
            symbol = m.group(2).split()[1]
            function.insns[-1].symbol = re.sub(r"[-+]0x[0-9a-f]+$", "", symbol)
    return listing


def bits_of(listing_format):
    return {"elf64-x86-64": 64, "pe-x86-64": 64, "pei-x86-64": 64,
            "elf32-i386": 32, "pe-i386": 32, "pei-i386": 32}.get(listing_format)


def called(insn):
    """The function a call, or a tail call's jump, goes to; None for a branch
    inside the function and for instrumentation."""
    if insn.mnemonic in ("call", "jmp") and insn.symbol:
        if not INSTRUMENTATION.match(insn.symbol.lstrip("_")):
            return plain_name(insn.symbol)
    return None


def shown(insns):
    """Instructions as a line, a call by the function it calls."""
    return "; ".join("%s %s" % (i.mnemonic, called(i)) if called(i) else i.text for i in insns)


def hex_bytes(code):
    return " ".join("%02x" % b for b in code)


# ---- Memory slots -------------------------------------------------------------------

SIZES = {"BYTE": 1, "WORD": 2, "DWORD": 4, "QWORD": 8, "TBYTE": 10, "XMMWORD": 16,
         "YMMWORD": 32}
# Instructions that only read their first operand.
READS_FIRST = {"cmp", "test", "push", "fld", "fild", "fcom", "fcomp", "ficom", "bt", "call",
               "jmp", "lea", "nop"}


class Slot:
    """A memory operand as registers plus displacement, so that [rsp+0x24] is
    seen as the dword after [rsp+0x20]."""

    def __init__(self, operand, regs=None, disp=0, size=4):
        if operand is None:
            self.regs, self.disp, self.size = regs, disp, size
            return
        m = re.match(r"^(?:(\w+) PTR )?(?:\w+:)?\[([^\]]+)\]$", operand)
        if not m:
            raise ValueError(operand)
        self.size = SIZES.get(m.group(1), 16)  # the widest write, where objdump says none
        regs, self.disp = [], 0
        for sign, term in re.findall(r"([+-]?)([^+-]+)", m.group(2)):
            if re.match(r"^(0x[0-9a-f]+|\d+)$", term):
                self.disp += -int(term, 0) if sign == "-" else int(term, 0)
            else:
                regs.append(term)
        self.regs = tuple(regs)

    def shifted(self, by):
        return Slot(None, self.regs, self.disp + by, self.size)

    def same(self, other):
        return self.regs == other.regs and self.disp == other.disp

    def overlaps(self, other):
        return (self.regs == other.regs and self.disp < other.disp + other.size
                and other.disp < self.disp + self.size)

    def __str__(self):
        return "[%s%s]" % ("+".join(self.regs), "%+#x" % self.disp if self.disp else "")


def written_slot(insn):
    """The memory an instruction writes through its first operand, or None."""
    if not insn.operands or insn.mnemonic in READS_FIRST or "[" not in insn.operands[0]:
        return None
    try:
        return Slot(insn.operands[0])
    except ValueError:
        return None


def slots_used(insns):
    for insn in insns:
        for op in insn.operands:
            if "[" in op:
                try:
                    yield Slot(op)
                except ValueError:
                    pass


# ---- Matching ------------------------------------------------------------------------


class Fault(Exception):
    pass


class Bindings:
    """The slot each operand name stands for, one table per function."""

    def __init__(self):
        self.slots = {}

    def bind(self, name, operand):
        name, _, offset = name.partition("+")
        slot = Slot(operand)
        if offset:
            expected = self.slots[name].shifted(int(offset))
            if not slot.same(expected):
                raise Fault("%s is not %s, the dword after %s's %s"
                            % (slot, expected, name, self.slots[name]))
        elif name in self.slots:
            if not slot.same(self.slots[name]):
                raise Fault("%s is not %s's slot %s" % (slot, name, self.slots[name]))
        else:
            for other, known in self.slots.items():
                if slot.same(known):
                    raise Fault("%s for %s is %s's slot" % (slot, name, other))
            self.slots[name] = slot


def match_step(step, insn, bindings, bits):
    """Raises Fault unless the instruction is the step."""
    pattern = step.pattern.replace("{cx}", "rcx" if bits == 64 else "ecx")
    names = re.findall(r"\{([\w+]+)\}", pattern)
    pieces = re.split(r"\{[\w+]+\}", pattern)
    regex = re.escape(pieces[0]) + "".join(r"(\[[^\]]+\])" + re.escape(p) for p in pieces[1:])
    m = re.fullmatch(regex, insn.text)
    if not m:
        raise Fault("expected '%s', found %s" % (pattern, insn))
    for name, address in zip(names, m.groups()):
        operand = next(op for op in insn.operands if op.endswith(address))
        try:
            bindings.bind(name, operand)
        except Fault as e:
            raise Fault("%s: %s" % (insn, e))
    if step.imm32:
        opcode, reg = IMM32_FORMS[insn.mnemonic]
        value = int(insn.operands[-1], 16).to_bytes(4, "little")
        code = insn.code[1:] if bits == 64 and 0x40 <= insn.code[0] <= 0x4F else insn.code
        if not (len(code) >= 6 and code[0] == opcode and (code[1] >> 3) & 7 == reg
                and bytes(code[-4:]) == value):
            raise Fault("%s is encoded %s, not %02x /%d with a 32-bit immediate"
                        % (insn, hex_bytes(insn.code), opcode, reg))


def check_loop(fn, loop, opening, closing, bindings, bits):
    """One timed region, from the mov ecx before its opening read to the
    stores after its closing read."""
    insns = fn.insns
    body = opening + len(FRAME_OPEN) - 1
    region = "; the timed region holds: " + shown(insns[opening + 1:closing])
    expected = FRAME_OPEN + loop.body + [Step("loop")] + FRAME_CLOSE
    found = insns[max(opening - 1, 0):closing + len(FRAME_CLOSE)]
    if opening == 0:
        raise Fault("nothing loads ECX before the opening rdtsc" + region)
    for k, step in enumerate(expected):
        if k >= len(found):
            raise Fault("the function ends where '%s' is expected" % step + region)
        try:
            if step.pattern == "loop":
                check_loop_instruction(found[k], insns[body])
            else:
                match_step(step, found[k], bindings, bits)
        except Fault as e:
            raise Fault(str(e) + region)
    check_loop_line(insns[body], insns[body + len(loop.body)])
    # Between a PUSH and its POP the stack pointer is a slot lower than the
    # compiler took it to be when it chose the operands.
    sp, pushed = ("rsp" if bits == 64 else "esp"), False
    for insn in insns[body:closing - 1]:
        pushed = insn.mnemonic == "push" or (pushed and insn.mnemonic != "pop")
        if insn.mnemonic != "push" and pushed and any(
                sp in op for op in insn.operands if "[" in op):
            raise Fault("%s addresses memory through %s between the PUSH and the POP%s"
                        % (insn, sp, region))


def check_loop_instruction(insn, first):
    if insn.mnemonic != "loop":
        raise Fault("expected 'loop', found %s" % insn)
    if insn.code[0] != 0xE2 or len(insn.code) != 2:
        # With an address-size prefix LOOP would count in CX, or in ECX in
        # 64-bit code.
        raise Fault("%s is encoded %s, not e2 cb" % (insn, hex_bytes(insn.code)))
    if int(insn.operands[0], 16) != first.addr:
        raise Fault("%s does not go back to the body's first instruction, %s" % (insn, first))


def check_loop_line(first, loop):
    """The whole loop, from the body's first byte to the LOOP's last, fetched
    from one 64-byte line: a one-clock loop that crosses a line takes two."""
    last = loop.addr + len(loop.code) - 1
    if first.addr // LINE != last // LINE:
        raise Fault("the loop crosses a %d-byte line at 0x%x: its first instruction %s,"
                    " the last byte 0x%x of %s" % (LINE, last // LINE * LINE, first, last, loop))


def timed_regions(fn):
    reads = [i for i, insn in enumerate(fn.insns) if insn.mnemonic == "rdtsc"]
    if len(reads) % 2:
        raise Fault("%d rdtsc, an odd number" % len(reads))
    return list(zip(reads[0::2], reads[1::2]))


def check_scopes(fn, measurement, regions):
    """Each pair runs back to back in a priority scope of its own, no line is
    appended while the scope is open, and the one reference interval is taken
    in the first scope, before the first loop."""
    faults = []
    calls = [(i, called(insn)) for i, insn in enumerate(fn.insns) if called(insn)]
    scope_calls = [(i, name) for i, name in calls if name in SCOPE_CALLS]

    def last_scope_call_before(k):
        found = [c for c in scope_calls if c[0] < k]
        return found[-1] if found else (None, None)

    def first_scope_call_after(k):
        found = [c for c in scope_calls if c[0] > k]
        return found[0] if found else (None, None)

    for pair in measurement.pairs:
        first, last = regions[pair[0]][0], regions[pair[-1]][1]
        names = " and ".join(measurement.loops[r].name for r in pair)
        enter, entered = last_scope_call_before(first)
        leave, left = first_scope_call_after(last)
        if entered != SCOPE_ENTER or left != SCOPE_LEAVE:
            faults.append("the %s loops are not inside a priority scope of their own" % names)
            continue
        for i, name in calls:
            if first < i < last and name in SCOPE_CALLS + (WARM_UP, MARK, AGAIN):
                faults.append("%s at 0x%x, between the %s loops"
                              % (name, fn.insns[i].addr, names))
            if enter < i < leave and name in LINE_CALLS:
                faults.append("%s at 0x%x, while the scope of the %s loops is open"
                              % (name, fn.insns[i].addr, names))
        # The core is warmed after the last sleep before the pair: the
        # scope's settle sleep, or the reference interval taken in the scope.
        slept = max([enter] + [i for i, name in calls if name == INTERVAL and enter < i < first])
        warm = [i for i, name in calls if name == WARM_UP and enter < i < first]
        if len(warm) != 1 or warm[0] < slept:
            faults.append("%d calls of %s between the last sleep at 0x%x and the %s loops,"
                          " expected 1" % (len([i for i in warm if i > slept]), WARM_UP,
                                           fn.insns[slept].addr, names))
            continue
        faults += check_marks(fn, calls, names, enter, slept, warm[0], first, last, leave)
    if not regions:
        return faults  # a clock measurement, whose interval may be taken in a helper
    intervals = [i for i, name in calls if name == INTERVAL]
    if len(intervals) != 1:
        faults.append("%d calls of %s, expected 1" % (len(intervals), INTERVAL))
    elif not (intervals[0] < regions[0][0]
              and last_scope_call_before(intervals[0]) == last_scope_call_before(regions[0][0])):
        faults.append("%s at 0x%x is not taken in the first loops' scope, before them"
                      % (INTERVAL, fn.insns[intervals[0]].addr))
    return faults


def check_marks(fn, calls, names, enter, slept, warm, first, last, leave):
    """The mark comes after the warm-up and before the pair's first counter
    read, the question after its last and before the scope is left; a pair
    timed again goes back to the warm-up, after the last sleep before it."""
    faults = []
    marks = [i for i, name in calls if name == MARK and enter < i < first]
    if len(marks) != 1 or marks[0] < warm:
        faults.append("%d calls of %s between %s at 0x%x and the %s loops, expected 1"
                      % (len([i for i in marks if i > warm]), MARK, WARM_UP,
                         fn.insns[warm].addr, names))
    if any(i < warm for i in marks):
        faults.append("%s at 0x%x, before %s: the mark must follow the warm-up"
                      % (MARK, fn.insns[min(marks)].addr, WARM_UP))
    again = [i for i, name in calls if name == AGAIN and last < i < leave]
    if len(again) != 1:
        faults.append("%d calls of %s between the %s loops and the scope's end, expected 1"
                      % (len(again), AGAIN, names))
        return faults
    # The branch that follows the question and goes back before the pair.
    start, back = fn.insns[first].addr, None
    for insn in fn.insns[again[0] + 1:leave]:
        if insn.mnemonic.startswith("j") and insn.operands and re.match(
                r"^[0-9a-f]+$", insn.operands[0]) and int(insn.operands[0], 16) < start:
            back = insn
            break
    if back is None:
        faults.append("no branch after %s at 0x%x goes back to time the %s loops again"
                      % (AGAIN, fn.insns[again[0]].addr, names))
        return faults
    target = int(back.operands[0], 16)
    if not fn.insns[slept].addr < target <= fn.insns[warm].addr:
        faults.append("%s goes back to 0x%x, not to %s at 0x%x after the last sleep at 0x%x"
                      % (back, target, WARM_UP, fn.insns[warm].addr, fn.insns[slept].addr))
    return faults


def check_starts(fn, measurement, regions, bindings):
    """Each slot with a starting value is given it before the first loop that
    uses the slot, and is written afterwards only by the loops themselves."""
    faults = []
    for name, value in sorted(measurement.starts.items()):
        slot = bindings.slots[name]
        users = [r for r, (o, c) in enumerate(regions)
                 if any(s.same(slot) for s in slots_used(fn.insns[o - 1:c]))]
        first = regions[users[0]][0] - 1  # the mov ecx of the first loop
        store = next((i for i in reversed(fn.insns[:first])
                      if written_slot(i) and written_slot(i).overlaps(slot)), None)
        given = "mov DWORD PTR %s,%#x" % (slot, value)
        if store is None or store.text != given or not written_slot(store).same(slot):
            faults.append("%s %s is not given %#x before the %s loop: the nearest store is %s,"
                          " expected '%s'" % (name, slot, value, measurement.loops[users[0]].name,
                                              store or "none", given))
            continue
        for i in range(first, regions[users[-1]][0]):
            written = written_slot(fn.insns[i])
            if written and written.overlaps(slot) and not any(o < i < c for o, c in regions):
                faults.append("%s %s is written again between its loops, by %s"
                              % (name, slot, fn.insns[i]))
    return faults


def check_measurement(fn, measurement, bits):
    """Returns the faults, each a line naming the function and the loop, and
    what was found."""
    try:
        regions = timed_regions(fn)
    except Fault as e:
        return ["%s: %s" % (fn.name, e)], None
    if len(regions) != len(measurement.loops):
        names = ", ".join(l.name for l in measurement.loops) or "none"
        return ["%s: %d timed loops, expected %d (%s)"
                % (fn.name, len(regions), len(measurement.loops), names)], None
    faults, bindings = [], Bindings()
    for number, (loop, (opening, closing)) in enumerate(zip(measurement.loops, regions), 1):
        try:
            check_loop(fn, loop, opening, closing, bindings, bits)
        except Fault as e:
            faults.append("%s, %s loop (timed loop %d of %d): %s"
                          % (fn.name, loop.name, number, len(regions), e))
    if not faults:
        starts = check_starts(fn, measurement, regions, bindings)
        faults += ["%s: %s" % (fn.name, f) for f in starts]
    faults += ["%s: %s" % (fn.name, f) for f in check_scopes(fn, measurement, regions)]
    if not regions:
        return faults, "%s: no counter read of its own" % fn.name
    slots = ", ".join("%s %s" % (k, v) for k, v in sorted(bindings.slots.items()))
    loops = ", ".join("%s at 0x%x" % (l.name, fn.insns[o].addr)
                      for l, (o, c) in zip(measurement.loops, regions))
    return faults, "%s: %s; %s" % (fn.name, loops, slots)


def check_reference_interval(fn, bits):
    """Two bare reads; between them the stores of the start reading and the
    sleep call with what passes its argument, nothing else."""
    try:
        regions = timed_regions(fn)
        if len(regions) != 1:
            raise Fault("%d rdtsc, expected 2" % (2 * len(regions)))
        opening, closing = regions[0]
        insns, bindings = fn.insns, Bindings()
        for k, step in enumerate(FRAME_OPEN[1:]):
            match_step(step, insns[opening + k], bindings, bits)
        for k, step in enumerate(FRAME_CLOSE):
            if closing + k >= len(insns):
                raise Fault("the function ends where '%s' is expected" % step)
            match_step(step, insns[closing + k], bindings, bits)
        between = insns[opening + len(FRAME_OPEN) - 1:closing]
        calls = [k for k, insn in enumerate(between) if insn.mnemonic == "call"]
        if len(calls) != 1 or called(between[calls[0]]) != SLEEP:
            raise Fault("between the reads: %s; expected one call of %s"
                        % (shown(between), SLEEP))
        sp = "rsp" if bits == 64 else "esp"
        for k, insn in enumerate(between):
            passes_argument = insn.mnemonic in ("mov", "lea") or (
                k < calls[0] and insn.mnemonic == "push")
            restores_stack = (k > calls[0] and insn.mnemonic in ("add", "sub")
                              and insn.operands[0] == sp)
            if k != calls[0] and not (passes_argument or restores_stack):
                raise Fault("%s between the reads, beside the sleep" % insn)
    except Fault as e:
        return ["%s: %s" % (fn.name, e)], None
    return [], "%s: two reads at 0x%x and 0x%x around the sleep; counter %s" % (
        fn.name, insns[opening].addr, insns[closing].addr, bindings.slots["cnt"])


def check_warm_up(fn):
    """A spin on the core alone: no counter read, no call of any kind."""
    faults = ["%s: %s, but the warm-up must read no counter" % (fn.name, insn)
              for insn in fn.insns if insn.mnemonic in ("rdtsc", "rdtscp")]
    faults += ["%s: %s, but the warm-up must call nothing" % (fn.name, insn)
               for insn in fn.insns if called(insn) or insn.mnemonic == "syscall"]
    if faults:
        return faults, None
    return [], "%s: %d instructions, no counter read, no call" % (fn.name, len(fn.insns))


def check_listing(listing, bits):
    """Returns the faults and, when there are none, a line per function."""
    formats = sorted(listing.formats)
    if not formats or any(bits_of(f) != bits for f in formats):
        return ["the objects are %s, not %d-bit x86" % (", ".join(formats) or "missing", bits)], []
    by_name = {}
    for fn in listing.functions:
        by_name.setdefault(fn.name, []).append(fn)
    faults = ["%s: %d definitions in the library, expected 1" % (name, len(by_name.get(name, [])))
              for name in list(MEASUREMENTS) + [INTERVAL, WARM_UP]
              if len(by_name.get(name, [])) != 1]
    if faults:
        return faults, []
    report = []
    for name, measurement in MEASUREMENTS.items():
        found, line = check_measurement(by_name[name][0], measurement, bits)
        faults += found
        report.append(line)
    found, line = check_reference_interval(by_name[INTERVAL][0], bits)
    faults += found
    report.append(line)
    found, line = check_warm_up(by_name[WARM_UP][0])
    faults += found
    report.append(line)
    for fn in listing.functions:
        if fn.name not in MEASUREMENTS and fn.name not in (INTERVAL, WARM_UP) and \
                fn.name not in OWN_FRAMES and any(
                insn.mnemonic == "rdtsc" for insn in fn.insns):
            faults.append("%s: reads the counter, but is no measurement this test knows"
                          % fn.name)
    return faults, report


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--objdump", help="the toolchain's objdump, run on LIBRARY")
    source.add_argument("--listing", help="a saved 'objdump -dr -M intel' listing")
    parser.add_argument("library", nargs="?")
    args = parser.parse_args(argv)
    if args.objdump:
        if not args.library:
            parser.error("LIBRARY is needed with --objdump")
        run = subprocess.run([args.objdump, "-dr", "-M", "intel", args.library],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             universal_newlines=True)
        if run.returncode != 0:
            print("%s -dr -M intel %s failed:\n%s" % (args.objdump, args.library, run.stderr))
            return 1
        text = run.stdout
    else:
        with open(args.listing) as f:
            text = f.read()
    listing = parse_listing(text)
    faults, report = check_listing(listing, args.bits)
    for line in faults or report:
        print(line)
    if faults:
        return 1
    print("%d-bit core (%s): every timed loop is its frame and its table's body"
          % (args.bits, ", ".join(sorted(listing.formats))))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Compiles the console's message catalogs into the program: reads one .po
file per language and writes a C++ file with one table of every message,
sorted by its key (as strcmp orders them), and each language's texts beside
it in the same order.

    catalog.py [--name NAME] OUTPUT PO...

The languages come in the order of the PO files given; each is named by its
catalog's "Language" header and speaks its numbers by the catalog's own
"Plural-Forms" rule, compiled here into a C++ function. NAME is the table's
name (kProgramCatalogs by default; a test builds a table of its own).

A message a catalog lacks gets "" there, which the program reads as the
msgid itself: the messages are written in English, so the English catalog
holds only what says otherwise (its plural forms, the blocks). A message
with plural forms (msgid_plural, msgstr[0], msgstr[1], ...) is keyed by its
singular msgid, its forms one after another, each ended by a NUL and the
last by two. A message with a context (msgctxt) is keyed, as gettext keys
it, by the context, an EOT and the msgid."""
import re
import sys

PLURAL_SEPARATOR = "\0"
CONTEXT_SEPARATOR = "\x04"


def unquote(text):
    """A PO string's contents, its escapes read as C reads them."""
    out, i = [], 0
    escapes = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in escapes:
            out.append(escapes[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def read_entries(path):
    """Every entry as a dict of its fields (msgctxt, msgid, msgid_plural,
    msgstr, msgstr[0], ...), fuzzy ones left out; the header included."""
    entries, field, current, fuzzy = [], None, {}, False

    def close():
        nonlocal current, fuzzy
        if "msgid" in current and not fuzzy:
            entries.append(current)
        current, fuzzy = {}, False

    with open(path, encoding="utf-8") as po:
        for line in po:
            line = line.strip()
            if not line:
                close()
                field = None
            elif line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            elif line.startswith("#"):
                continue
            elif line.startswith("msgctxt "):
                if "msgid" in current:
                    close()
                field = "msgctxt"
                current[field] = unquote(line[8:].strip()[1:-1])
            elif line.startswith("msgid "):
                if "msgid" in current:
                    close()
                field = "msgid"
                current[field] = unquote(line[6:].strip()[1:-1])
            elif line.startswith("msgid_plural "):
                field = "msgid_plural"
                current[field] = unquote(line[13:].strip()[1:-1])
            elif line.startswith("msgstr "):
                field = "msgstr"
                current[field] = unquote(line[7:].strip()[1:-1])
            elif line.startswith("msgstr["):
                field = line[:line.index("]") + 1]
                current[field] = unquote(line[len(field):].strip()[1:-1])
            elif line.startswith('"') and field:
                current[field] += unquote(line[1:-1])
    close()
    return entries


def key(entry):
    """The entry's key in the program's table: its msgid, after its context."""
    if "msgctxt" in entry:
        return entry["msgctxt"] + CONTEXT_SEPARATOR + entry["msgid"]
    return entry["msgid"]


def plural_forms(entry):
    return [entry[k] for k in sorted((k for k in entry if k.startswith("msgstr[")), key=lambda k: int(k[7:-1]))]


def read_po(path):
    """{key: msgstr} of every entry but the header. A plural entry's msgstr
    is its forms joined by NULs (PLURAL_SEPARATOR), none of them empty, or
    "" where any is."""
    out = {}
    for entry in read_entries(path):
        if not entry["msgid"]:
            continue
        if "msgid_plural" in entry:
            forms = plural_forms(entry)
            out[key(entry)] = PLURAL_SEPARATOR.join(forms) if forms and all(forms) else ""
        else:
            out[key(entry)] = entry.get("msgstr", "")
    return out


def header(path):
    """The catalog's header fields ("Language", "Plural-Forms", ...)."""
    for entry in read_entries(path):
        if entry["msgid"] == "" and "msgctxt" not in entry:
            fields = {}
            for line in entry.get("msgstr", "").split("\n"):
                name, colon, value = line.partition(":")
                if colon:
                    fields[name.strip()] = value.strip()
            return fields
    return {}


class PluralRule:
    """A Plural-Forms rule, "nplurals=N; plural=EXPR;", EXPR being the C
    expression of n gettext takes: integers, n, ! * / % + - < > <= >= == !=
    && || ?: and parentheses. It is read here whole, so that a catalog
    whose rule is not one of these fails the build instead of compiling
    into something else; it is then written out as C++ (cpp()) or worked
    out for a number (of())."""

    TOKEN = re.compile(r"\s*(?:(\d+)|(n)|(<=|>=|==|!=|&&|\|\||[!*/%+\-<>?:()]))")
    BINARY = [["||"], ["&&"], ["==", "!="], ["<", ">", "<=", ">="], ["+", "-"], ["*", "/", "%"]]

    def __init__(self, text):
        match = re.fullmatch(r"\s*nplurals\s*=\s*(\d+)\s*;\s*plural\s*=\s*(.+?)\s*;?\s*", text or "")
        if not match:
            raise ValueError("Plural-Forms is not 'nplurals=N; plural=EXPR;': %r" % text)
        self.count = int(match.group(1))
        if self.count < 1:
            raise ValueError("Plural-Forms: nplurals must be at least 1")
        self.tokens, at, expression = [], 0, match.group(2)
        while at < len(expression):
            token = self.TOKEN.match(expression, at)
            if not token:
                raise ValueError("Plural-Forms: cannot read %r" % expression[at:])
            self.tokens.append(token.group(token.lastindex))
            at = token.end()
        self.at = 0
        self.tree = self.conditional()
        if self.at != len(self.tokens):
            raise ValueError("Plural-Forms: %r left over" % " ".join(self.tokens[self.at:]))

    def peek(self):
        return self.tokens[self.at] if self.at < len(self.tokens) else None

    def take(self, expected=None):
        token = self.peek()
        if token is None or (expected and token != expected):
            raise ValueError("Plural-Forms: %s expected" % (expected or "more"))
        self.at += 1
        return token

    def conditional(self):
        test = self.binary(0)
        if self.peek() != "?":
            return test
        self.take("?")
        then = self.conditional()
        self.take(":")
        return ("?:", test, then, self.conditional())

    def binary(self, level):
        if level == len(self.BINARY):
            return self.unary()
        left = self.binary(level + 1)
        while self.peek() in self.BINARY[level]:
            operator = self.take()
            left = (operator, left, self.binary(level + 1))
        return left

    def unary(self):
        token = self.take()
        if token == "!":
            return ("!", self.unary())
        if token == "(":
            inner = self.conditional()
            self.take(")")
            return inner
        if token == "n" or token.isdigit():
            return token
        raise ValueError("Plural-Forms: %r where a value belongs" % token)

    def cpp(self, node=None):
        """The rule as a C++ expression of `unsigned long long n`."""
        node = self.tree if node is None else node
        if isinstance(node, str):
            return node if node == "n" else node + "ULL"
        if node[0] == "!":
            return "!%s" % self.cpp(node[1])
        # Every operation in parentheses of its own: C++ reads it as the
        # tree was read, whatever the precedence of its operators.
        if node[0] == "?:":
            return "(%s ? %s : %s)" % tuple(self.cpp(n) for n in node[1:])
        return "(%s %s %s)" % (self.cpp(node[1]), node[0], self.cpp(node[2]))

    def of(self, n, node=None):
        """The form the rule gives `n`, worked out as C works out the rule
        (unsigned arithmetic, integer division, a truth is 1)."""
        node = self.tree if node is None else node
        if isinstance(node, str):
            return n if node == "n" else int(node)
        if node[0] == "!":
            return int(not self.of(n, node[1]))
        if node[0] == "?:":
            return self.of(n, node[2]) if self.of(n, node[1]) else self.of(n, node[3])
        a, b = self.of(n, node[1]), self.of(n, node[2])
        mask = (1 << 64) - 1
        return {"||": lambda: int(bool(a) or bool(b)), "&&": lambda: int(bool(a) and bool(b)),
                "==": lambda: int(a == b), "!=": lambda: int(a != b), "<": lambda: int(a < b),
                ">": lambda: int(a > b), "<=": lambda: int(a <= b), ">=": lambda: int(a >= b),
                "+": lambda: (a + b) & mask, "-": lambda: (a - b) & mask, "*": lambda: (a * b) & mask,
                "/": lambda: a // b, "%": lambda: a % b}[node[0]]()


def literal(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\0":
            out.append("\\000")  # three digits: never read together with a digit after it
        elif ch == CONTEXT_SEPARATOR:
            out.append("\\004")
        elif ch == "?":
            out.append("\\?")  # never a trigraph
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def forms(text):
    """A plural entry's forms with the second NUL that ends them."""
    return text + PLURAL_SEPARATOR if PLURAL_SEPARATOR in text else text


def language(path):
    """(code, rule, messages) of one catalog."""
    fields = header(path)
    code = fields.get("Language", "")
    if not re.fullmatch(r"[a-z]{2,3}", code):
        raise ValueError("%s: its Language header names no language: %r" % (path, code))
    return code, PluralRule(fields.get("Plural-Forms")), read_po(path)


def generate(paths, name="kProgramCatalogs"):
    languages = [language(path) for path in paths]
    codes = [code for code, _, _ in languages]
    if len(set(codes)) != len(codes):
        raise ValueError("a language given twice: %s" % " ".join(codes))
    ids = sorted(set().union(*(set(messages) for _, _, messages in languages)), key=lambda m: m.encode("utf-8"))
    out = ["// Made by po/catalog.py from %s; not to be edited." % ", ".join(c + ".po" for c in codes),
           '#include "i18n/language.h"', "", "namespace console {", "", "namespace {", "",
           "const char* const kMessages[] = {"]
    out += ["    %s," % literal(m) for m in ids]
    out.append("};")
    for code, rule, messages in languages:
        # A rule of one form does not look at n.
        unused = "" if "n" in rule.tokens else "static_cast<void>(n); "
        out += ["", "// %s: nplurals=%d" % (code, rule.count),
                "size_t Plural_%s(unsigned long long n) { %sreturn static_cast<size_t>(%s); }"
                % (code, unused, rule.cpp()),
                "const char* const kTexts_%s[] = {" % code]
        out += ["    %s," % literal(forms(messages.get(m, ""))) for m in ids]
        out.append("};")
    out += ["", "const Language kLanguages[] = {"]
    out += ['    {"%s", %d, Plural_%s, kTexts_%s},' % (code, rule.count, code, code) for code, rule, _ in languages]
    out += ["};", "", "}  // namespace", "",
            "extern const Catalogs %s = {kMessages, sizeof kMessages / sizeof kMessages[0], kLanguages," % name,
            "    sizeof kLanguages / sizeof kLanguages[0]};", "",
            "}  // namespace console", ""]
    return "\n".join(out)


def main(arguments):
    name = "kProgramCatalogs"
    if arguments[:1] == ["--name"]:
        name, arguments = arguments[1], arguments[2:]
    output, paths = arguments[0], arguments[1:]
    text = generate(paths, name)
    with open(output, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main(sys.argv[1:])

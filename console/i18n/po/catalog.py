#!/usr/bin/env python3
"""Compiles the console's message catalogs into the program: reads
po/ru.po and po/en.po and writes one C++ table of every message, sorted by
msgid (as strcmp orders them), with its Russian and its English text.

    catalog.py RU_PO EN_PO OUTPUT

A message one catalog lacks gets "" there, which the program reads as the
msgid itself; the catalog test is what fails on it. A message with plural
forms (msgid_plural, msgstr[0], msgstr[1], ...) is keyed by its singular
msgid, its forms one after another, each ended by a NUL and the last by two
(the program picks one by the language's plural rule, TrN)."""
import sys

PLURAL_SEPARATOR = "\0"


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


def read_po(path):
    """{msgid: msgstr} of every entry but the header; fuzzy ones count as none.
    A plural entry's msgstr is its forms joined by NULs (PLURAL_SEPARATOR),
    none of them empty, or "" where any is."""
    entries, field, current, fuzzy = {}, None, {}, False

    def close():
        nonlocal current, fuzzy
        if "msgid" in current and current["msgid"] and not fuzzy:
            if "msgid_plural" in current:
                forms = [current[k] for k in sorted(k for k in current if k.startswith("msgstr["))]
                entries[current["msgid"]] = PLURAL_SEPARATOR.join(forms) if forms and all(forms) else ""
            else:
                entries[current["msgid"]] = current.get("msgstr", "")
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
        elif ch == "?":
            out.append("\\?")  # never a trigraph
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def forms(text):
    """A plural entry's forms with the second NUL that ends them."""
    return text + PLURAL_SEPARATOR if PLURAL_SEPARATOR in text else text


def main(ru_path, en_path, output):
    russian, english = read_po(ru_path), read_po(en_path)
    ids = sorted(set(russian) | set(english), key=lambda m: m.encode("utf-8"))
    rows = [
        "    {%s,\n     %s,\n     %s}," % (literal(m), literal(forms(russian.get(m, ""))), literal(forms(english.get(m, ""))))
        for m in ids
    ]
    text = ("// Made by po/catalog.py from po/ru.po and po/en.po; not to be edited.\n"
            "const CatalogEntry kCatalog[] = {\n" + "\n".join(rows) + "\n};\n")
    with open(output, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main(*sys.argv[1:4])

#!/usr/bin/env python3
"""The resources of the built zentorik.exe, read from the file on the build
host, with no Windows and no Wine: menu 101 in Russian as win/MyMenu.rc
writes it, with the command identifiers of core/menu_ids.h; the manifest and
the version resource of this version; the icon.

  check_resources.py ZENTORIK.EXE VERSION

Prints one line per fault and exits 1 if there is any. (The UI tests read
the same resources through Windows' own calls, where the .exe can run.)
"""
import os
import re
import struct
import sys

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RT_ICON, RT_MENU, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 4, 14, 16, 24
MF_POPUP, MF_END = 0x10, 0x80
LANG_RUSSIAN = 0x419


def resources(data):
    """{(type, id, language): bytes} of a PE image's resource tree (IDs only:
    this program names none of its resources)."""
    if data[:2] != b"MZ":
        raise ValueError("not a PE image")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    # The data directories follow the optional header's fields: PE32+
    # (magic 0x20B) has 16 bytes more of them than PE32.
    directories = optional + (112 if struct.unpack_from("<H", data, optional)[0] == 0x20B else 96)
    rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)  # entry 2: resources
    table = []
    for i in range(sections):
        at = optional + optional_size + 40 * i
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
        table.append((address, max(size, raw_size), raw))

    def offset(address):
        for start, size, raw in table:
            if start <= address < start + size:
                return raw + address - start
        raise ValueError("address %#x is in no section" % address)

    base = offset(rva)
    found = {}

    def walk(at, path):
        names, ids = struct.unpack_from("<HH", data, base + at + 12)
        for n in range(names + ids):
            key, value = struct.unpack_from("<II", data, base + at + 16 + 8 * n)
            if value & 0x80000000:
                walk(value & 0x7FFFFFFF, path + (key,))
            else:
                address, size = struct.unpack_from("<II", data, base + value)
                found[path + (key,)] = data[offset(address):offset(address) + size]

    walk(0, ())
    return found


def utf16z(data, at):
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[at:end].decode("utf-16-le"), end + 2


def menu_items(data):
    """A MENU resource as [(popup caption, [(item caption, identifier)])]."""
    version, header = struct.unpack_from("<HH", data, 0)
    at = 4 + header
    popups = []
    while at < len(data):
        flags, = struct.unpack_from("<H", data, at)
        if not flags & MF_POPUP:
            raise ValueError("a top-level item that is not a popup")
        caption, at = utf16z(data, at + 2)
        items = []
        while True:
            item_flags, identifier = struct.unpack_from("<HH", data, at)
            text, at = utf16z(data, at + 4)
            items.append((text, identifier))
            if item_flags & MF_END:
                break
        popups.append((caption, items))
        if flags & MF_END:
            break
    return popups


def script_menu():
    """Menu 101 as win/MyMenu.rc writes it, the identifiers by their values."""
    with open(os.path.join(REPO, "core", "menu_ids.h")) as f:
        ids = {m.group(1): int(m.group(2)) for m in re.finditer(r"#define\s+(IDM_\w+)\s+(\d+)", f.read())}
    with open(os.path.join(REPO, "win", "MyMenu.rc"), encoding="utf-8") as f:
        script = f.read()
    popups = []
    for line in script.split("IDR_MAINMENU MENU", 1)[1].splitlines():
        popup = re.match(r'\s*POPUP "([^"]*)"', line)
        item = re.match(r'\s*MENUITEM "([^"]*)",\s*(\w+)', line)
        if popup:
            popups.append((popup.group(1), []))
        elif item:
            popups[-1][1].append((item.group(1), ids[item.group(2)]))
        elif line.strip() == "END" and not line.startswith(" "):
            break
    return popups


def version_strings(data):
    """The values of a VERSIONINFO's string table, by name."""
    text = data.decode("utf-16-le", "replace")
    values = {}
    for name in ("FileVersion", "ProductVersion", "OriginalFilename", "ProductName"):
        at = text.find(name + "\0")
        if at >= 0:
            start = at + len(name) + 1
            while start < len(text) and text[start] == "\0":  # padding to a 32-bit boundary
                start += 1
            values[name] = text[start:text.index("\0", start)]
    return values


def check(exe, version):
    with open(exe, "rb") as f:
        found = resources(f.read())
    faults = []
    by_type = {}
    for (kind, ident, language), data in found.items():
        by_type.setdefault(kind, {})[(ident, language)] = data
    menu = by_type.get(RT_MENU, {})
    if list(menu) != [(101, LANG_RUSSIAN)]:
        faults.append("menus %s, not 101 in Russian alone" % sorted(menu))
    else:
        got, want = menu_items(menu[(101, LANG_RUSSIAN)]), script_menu()
        if got != want:
            faults.append("menu 101 holds %s, win/MyMenu.rc %s" % (got, want))
    manifest = b"".join(by_type.get(RT_MANIFEST, {}).values())
    if list(by_type.get(RT_MANIFEST, {})) != [(1, 0)] or b"asInvoker" not in manifest or \
            ('version="%s.0"' % version).encode() not in manifest:
        faults.append("no manifest 1 of version %s.0 that runs asInvoker" % version)
    versions = by_type.get(RT_VERSION, {})
    strings = version_strings(versions.get((1, 0), b""))
    want = {"FileVersion": version, "ProductVersion": version, "OriginalFilename": "zentorik.exe",
            "ProductName": "Zentorik"}
    if strings != want:
        faults.append("version resource 1 says %s, not %s" % (strings, want))
    groups = by_type.get(RT_GROUP_ICON, {})
    if list(groups) != [(1, 0)] or not by_type.get(RT_ICON):
        faults.append("icon groups %s, icons %d: not icon 1" % (sorted(groups), len(by_type.get(RT_ICON, {}))))
    return faults


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    faults = check(*argv)
    for fault in faults:
        print("resources: " + fault)
    if not faults:
        print("resources: menu 101, the manifest, version %s and the icon are there" % argv[1])
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

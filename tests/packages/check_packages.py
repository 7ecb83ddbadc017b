#!/usr/bin/env python3
"""Checks the release packages that scripts/package.sh left in one folder.

  check_packages.py PACKAGES --console ZENTORIK [--windows BUILD-TREE...]

PACKAGES holds SHA256SUMS and the packages; ZENTORIK is the console program
of the Linux build tree the .deb and the .tar.gz were made from (its
`--version` gives the number every package must carry). The .deb is what
Debian expects: what `cmake --install` installs, its manual page and
changelog compressed by gzip -9n, the changelog's first entry of this
version and signed by the package's Maintainer, who has an address. The
.tar.gz holds the same files under one folder, with README.md and LICENSE at
its top. Each Windows build tree is one whose UI tests ran: its ZIP must hold
exactly zentorik.exe, zentorik-cli.exe, README.txt, LICENSE.txt and the records'
JSON Schema as the source holds it, and each .exe must
be, byte for byte, the stripped program those tests start. Without Windows
trees, the Linux packages alone are checked. Prints one line per failed
check and exits 1 if there is any.
"""
import argparse
import gzip
import hashlib
import os
import re
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The records' JSON Schema, as console/ holds it and the packages install it.
SCHEMA = "zentorik-records.schema.json"
PACKAGE_SUFFIXES = (".deb", ".tar.gz", ".zip")


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def version_line(program):
    """What `program --version` prints, and the number in it."""
    out = run([program, "--version"])
    line = out.stdout.strip()
    return out.returncode, line, line.split()[-1] if line else ""


def pe_facts(data):
    """Machine, COFF symbol table and section names of a PE image."""
    if data[:2] != b"MZ":
        return None
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        return None
    machine, sections, _, symtab, symbols, optional, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    first = pe + 24 + optional
    names = []
    for i in range(sections):
        name = data[first + 40 * i:first + 40 * i + 8].rstrip(b"\0").decode("latin-1")
        if name.startswith("/"):
            # A long name (.eh_frame, .debug_info) is an offset into the
            # string table, which follows the symbols.
            at = symtab + 18 * symbols + int(name[1:])
            name = data[at:data.index(b"\0", at)].decode("latin-1")
        names.append(name)
    # The optional header's Subsystem: 2 a window's program, 3 a console's.
    subsystem = struct.unpack_from("<H", data, pe + 24 + 68)[0]
    return {"machine": machine, "symbols": symbols, "symtab": symtab, "sections": names,
            "subsystem": subsystem}


def check_sums(c, folder):
    sums = os.path.join(folder, "SHA256SUMS")
    if not c.expect(os.path.isfile(sums), "SHA256SUMS is missing"):
        return
    out = run(["sha256sum", "-c", "--strict", "SHA256SUMS"], cwd=folder)
    c.expect(out.returncode == 0, "sha256sum -c SHA256SUMS fails:\n" + out.stdout + out.stderr)
    with open(sums) as f:
        listed = sorted(line.split(None, 1)[1].strip().lstrip("*") for line in f if line.strip())
    present = sorted(n for n in os.listdir(folder) if n.endswith(PACKAGE_SUFFIXES))
    c.expect(listed == present, f"SHA256SUMS names {listed}, the folder holds {present}")


# The programs of a Windows package: where the build leaves the shipped copy,
# the test program that starts that very file, the PE subsystem it must be
# built for and the file name its version resource gives.
WINDOWS_PROGRAMS = (
    ("zentorik.exe", ("win", "release"), ("tests", "win", "ui_tests.exe"), 2),
    ("zentorik-cli.exe", ("console", "release"), ("tests", "console", "zentorik-cli"), 3),
)


def check_windows_program(c, tree, exe_name, where, tester, subsystem):
    """The shipped copy of one program: a stripped PE image of the right
    subsystem with its version resource, the file its tests start. Gives
    its bytes and its bits, or None."""
    exe = os.path.join(tree, *where, exe_name)
    with open(exe, "rb") as f:
        shipped = f.read()
    facts = pe_facts(shipped)
    if not c.expect(facts is not None, f"{exe} is not a PE image"):
        return None
    bits = {0x14C: 32, 0x8664: 64}.get(facts["machine"])
    if not c.expect(bits is not None, f"{exe}: machine {facts['machine']:#x}"):
        return None
    c.expect(facts["subsystem"] == subsystem, f"{exe}: subsystem {facts['subsystem']}, not {subsystem}")
    # Stripped: no COFF symbol table and no debugging sections.
    c.expect(facts["symbols"] == 0, f"{exe} keeps a symbol table of {facts['symbols']} entries")
    c.expect(not any(s.startswith(".debug") for s in facts["sections"]),
             f"{exe} keeps debugging sections: {facts['sections']}")
    c.expect("OriginalFilename".encode("utf-16-le") in shipped and exe_name.encode("utf-16-le") in shipped,
             f"{exe} has no version resource naming {exe_name}")
    tests = os.path.join(tree, *tester)
    with open(tests, "rb") as f:
        c.expect(exe.encode() in f.read(), f"{tests} does not start {exe}")
    return shipped, bits


def check_windows(c, folder, tree, version):
    tree = os.path.abspath(tree)
    shipped = {}
    for exe_name, where, tester, subsystem in WINDOWS_PROGRAMS:
        facts = check_windows_program(c, tree, exe_name, where, tester, subsystem)
        if facts is None:
            return
        shipped[exe_name], bits = facts
    name = f"zentorik-{version}-win{bits}.zip"
    path = os.path.join(folder, name)
    if not c.expect(os.path.isfile(path), f"{name} is missing"):
        return
    top = name[:-len(".zip")]
    with zipfile.ZipFile(path) as z:
        files = sorted(i.filename for i in z.infolist() if not i.is_dir())
        want = sorted(f"{top}/{n}" for n in (*shipped, "README.txt", "LICENSE.txt", SCHEMA))
        if not c.expect(files == want, f"{name} holds {files}, not {want}"):
            return
        for exe_name, data in shipped.items():
            packed = z.read(f"{top}/{exe_name}")
            c.expect(sha256(packed) == sha256(data),
                     f"{name}: {exe_name} {sha256(packed)} is not the tested one {sha256(data)}")
        with open(os.path.join(REPO, "console", SCHEMA), "rb") as f:
            c.expect(z.read(f"{top}/{SCHEMA}") == f.read(), f"{name}: {SCHEMA} is not console/{SCHEMA}")
        # The two texts with Windows line ends.
        with open(os.path.join(REPO, "LICENSE"), "rb") as f:
            c.expect(z.read(f"{top}/LICENSE.txt") == f.read().replace(b"\n", b"\r\n"),
                     f"{name}: LICENSE.txt is not LICENSE with CRLF line ends")
        raw_readme = z.read(f"{top}/README.txt")
        # Notepad takes a text without a byte order mark for the ANSI code
        # page, and shows the menu's Russian names as other letters.
        c.expect(raw_readme.startswith(b"\xef\xbb\xbf"), f"{name}: README.txt has no UTF-8 byte order mark")
        readme = raw_readme.decode("utf-8-sig")
        c.expect(readme.count("\n") == readme.count("\r\n"), f"{name}: README.txt has bare LF line ends")
        c.expect(f"Zentorik {version} for Windows ({bits}-bit)" in readme and "@" not in readme,
                 f"{name}: README.txt does not name version {version}, {bits}-bit")
        # Which program is which, and how the console is run.
        c.expect("zentorik-cli.exe" in readme and readme.count("zentorik-cli ") >= 3,
                 f"{name}: README.txt does not say how to run zentorik-cli.exe")


def gzip_9n_problem(data, name):
    """Why `data` is not what gzip -9n makes, or None. -n leaves the name and
    the time stamp out of the header (so a rebuild gives the same bytes); -9
    shows as the header's 'maximum compression' flag."""
    if data[:3] != b"\x1f\x8b\x08":
        return f"{name} is not gzip data"
    flags, mtime, xfl = data[3], struct.unpack_from("<I", data, 4)[0], data[8]
    if flags & 0x08 or mtime != 0:
        return f"{name} keeps a file name or time stamp in its gzip header (not gzip -n)"
    if xfl != 2:
        return f"{name} is not compressed at gzip's highest level (-9)"
    return None


# " -- Name <address>  Day, DD Mon YYYY HH:MM:SS +ZZZZ", the signature of a
# Debian changelog entry.
SIGNATURE = re.compile(r"^ -- (.+ <[^<>@\s]+@[^<>@\s]+>)  \w{3}, \d{1,2} \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4}$")


def check_debian_files(c, name, root, version, maintainer):
    """The manual page, the changelog and the records' schema of the unpacked
    .deb at `root`."""
    schema = os.path.join(root, "usr", "share", "zentorik", SCHEMA)
    if c.expect(os.path.isfile(schema), f"{name} has no /usr/share/zentorik/{SCHEMA}"):
        with open(schema, "rb") as got, open(os.path.join(REPO, "console", SCHEMA), "rb") as want:
            c.expect(got.read() == want.read(), f"{name}: /usr/share/zentorik/{SCHEMA} is not console/{SCHEMA}")
    doc = os.path.join(root, "usr", "share", "doc", "zentorik")
    c.expect(os.path.isfile(os.path.join(doc, "copyright")), f"{name} has no /usr/share/doc/zentorik/copyright")
    man = os.path.join(root, "usr", "share", "man")
    pages = sorted(os.path.relpath(os.path.join(d, n), man) for d, _, names in os.walk(man) for n in names)
    c.expect(pages == ["man1/zentorik.1.gz", "man5/zentorik-json.5.gz"],
             f"{name}: manual pages {pages}, not man1/zentorik.1.gz and man5/zentorik-json.5.gz")
    for what, path, source in (
            ("manual page", os.path.join(man, "man1", "zentorik.1.gz"), os.path.join(REPO, "console", "zentorik.1")),
            ("records' page", os.path.join(man, "man5", "zentorik-json.5.gz"),
             os.path.join(REPO, "console", "zentorik-json.5")),
            ("changelog", os.path.join(doc, "changelog.Debian.gz"), None)):
        if not c.expect(os.path.isfile(path), f"{name} has no {what} {os.path.relpath(path, root)}"):
            continue
        with open(path, "rb") as f:
            data = f.read()
        problem = gzip_9n_problem(data, f"{name}: the {what}")
        if not c.expect(problem is None, problem):
            continue
        text = gzip.decompress(data)
        if source:
            with open(source, "rb") as f:
                c.expect(text == f.read(), f"{name}: the {what} is not {os.path.relpath(source, REPO)}")
            continue
        lines = text.decode("utf-8", "replace").splitlines()
        head = lines[0] if lines else ""
        c.expect(head.startswith(f"zentorik ({version}) "),
                 f"{name}: the changelog's first entry is {head!r}, not of version {version}")
        signature = next((SIGNATURE.match(l) for l in lines if l.startswith(" -- ")), None)
        c.expect(signature is not None and signature.group(1) == maintainer,
                 f"{name}: the changelog's first entry is not signed by the Maintainer {maintainer!r}")


def installed_files(build, prefix="/usr"):
    """What `cmake --install` puts under `prefix`, as the .deb lists it."""
    with tempfile.TemporaryDirectory() as dest:
        out = run(["cmake", "--install", build, "--prefix", prefix],
                  env=dict(os.environ, DESTDIR=dest))
        if out.returncode != 0:
            return None
        return sorted("./" + os.path.relpath(os.path.join(d, n), dest)
                      for d, _, names in os.walk(dest) for n in names)


def build_tree(console):
    """The build tree of its console program, BUILD/console/zentorik."""
    return os.path.dirname(os.path.dirname(os.path.abspath(console)))


def check_deb(c, folder, console, version, line):
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    name = f"zentorik_{version}_{arch}.deb"
    path = os.path.join(folder, name)
    if not c.expect(os.path.isfile(path), f"{name} is missing"):
        return
    for field, want in (("Package", "zentorik"), ("Version", version), ("Architecture", arch)):
        got = run(["dpkg-deb", "--field", path, field]).stdout.strip()
        c.expect(got == want, f"{name}: {field} is {got!r}, not {want!r}")
    # A name and an address to write to, as Debian asks of a Maintainer.
    maintainer = run(["dpkg-deb", "--field", path, "Maintainer"]).stdout.strip()
    c.expect(re.fullmatch(r"[^<>]*\S <[^<>@\s]+@[^<>@\s]+\.[^<>@\s]+>", maintainer) is not None,
             f"{name}: Maintainer is {maintainer!r}, not a name and <address>")
    info = run(["dpkg-deb", "--info", path])
    c.expect(info.returncode == 0 and "Package: zentorik" in info.stdout, f"{name}: dpkg-deb --info fails")
    listing = run(["dpkg-deb", "--contents", path]).stdout.splitlines()
    files = sorted(l.split()[5] for l in listing if l.startswith("-"))
    c.expect("./usr/bin/zentorik" in files, f"{name} has no /usr/bin/zentorik: {files}")
    # Everything `cmake --install` installs (a manual page too, once there
    # is one) is in the package, and nothing else.
    want = installed_files(build_tree(console))
    c.expect(want is not None and files == want, f"{name} holds {files}; cmake --install: {want}")
    with tempfile.TemporaryDirectory() as root:
        c.expect(run(["dpkg-deb", "-x", path, root]).returncode == 0, f"dpkg-deb -x {name} fails")
        rc, got, _ = version_line(os.path.join(root, "usr", "bin", "zentorik"))
        c.expect(rc == 0 and got == line, f"{name}: its zentorik --version says {got!r} (status {rc})")
        check_debian_files(c, name, root, version, maintainer)


def check_tgz(c, folder, version, line, build):
    names = [n for n in os.listdir(folder) if n.startswith(f"zentorik-{version}-linux-") and n.endswith(".tar.gz")]
    if not c.expect(len(names) == 1, f"one zentorik-{version}-linux-*.tar.gz, found {names}"):
        return
    top = names[0][:-len(".tar.gz")]
    with tempfile.TemporaryDirectory() as root:
        with tarfile.open(os.path.join(folder, names[0])) as t:
            members = [m.name for m in t.getmembers()]
            c.expect(all(m == top or m.startswith(top + "/") for m in members),
                     f"{names[0]}: not all under {top}/: {members}")
            files = sorted("./" + m.name[len(top) + 1:] for m in t.getmembers() if m.isfile())
            t.extractall(root)
        # What `cmake --install` installs under the prefix, and at the top
        # the two texts someone who unpacks it reads first.
        installed = installed_files(build, "/")
        want = None if installed is None else sorted(installed + ["./LICENSE", "./README.md"])
        c.expect(files == want, f"{names[0]} holds {files}; cmake --install and the two texts: {want}")
        for text in ("README.md", "LICENSE"):
            packed = os.path.join(root, top, text)
            if c.expect(os.path.isfile(packed), f"{names[0]} has no {text} at its top"):
                with open(packed, "rb") as a, open(os.path.join(REPO, text), "rb") as b:
                    c.expect(a.read() == b.read(), f"{names[0]}: its {text} is not the repository's")
        rc, got, _ = version_line(os.path.join(root, top, "bin", "zentorik"))
        c.expect(rc == 0 and got == line, f"{names[0]}: its zentorik --version says {got!r} (status {rc})")


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("packages")
    p.add_argument("--console", required=True)
    p.add_argument("--windows", nargs="*", default=[])
    a = p.parse_args(argv)
    c = Checks()
    rc, line, version = version_line(a.console)
    if not c.expect(rc == 0 and version, f"{a.console} --version fails"):
        version = "?"
    check_sums(c, a.packages)
    check_deb(c, a.packages, a.console, version, line)
    check_tgz(c, a.packages, version, line, build_tree(a.console))
    for tree in a.windows:
        check_windows(c, a.packages, tree, version)
    for f in c.failures:
        print("package check: " + f)
    if not c.failures:
        print(f"package check: {len(os.listdir(a.packages)) - 1} packages of version {version} and SHA256SUMS are right")
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

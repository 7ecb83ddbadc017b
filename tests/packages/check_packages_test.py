#!/usr/bin/env python3
"""The package check against packages spoilt one way at a time.

  check_packages_test.py PACKAGES --console ZENTORIK [--windows BUILD-TREE...]

Takes the same arguments as check_packages.py, on packages that pass it;
copies them, spoils the copy in one way per case and expects the check to
fail, naming the fault. Without Windows trees, the ZIPs' cases are left out.
"""
import gzip
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_packages  # noqa: E402

ARGS = []


def one(folder, suffix):
    return os.path.join(folder, next(n for n in sorted(os.listdir(folder)) if n.endswith(suffix)))


def rewrite_zip(path, change):
    """Writes the ZIP again with change(entries) applied to {name: bytes}."""
    with zipfile.ZipFile(path) as z:
        entries = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
    change(entries)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries.items():
            z.writestr(name, data)


def resum(folder):
    names = sorted(n for n in os.listdir(folder) if n.endswith(check_packages.PACKAGE_SUFFIXES))
    with open(os.path.join(folder, "SHA256SUMS"), "w") as f:
        subprocess.run(["sha256sum", "--", *names], cwd=folder, stdout=f, check=True)


def extra_file(folder):
    rewrite_zip(one(folder, "win64.zip"), lambda e: e.update({next(iter(e)).split("/")[0] + "/notes.txt": b"x"}))
    resum(folder)


def swap_in_unstripped(folder, where, exe_name):
    """The first Windows tree's ZIP with the build's own, unstripped copy of
    one program in place of the shipped one."""
    tree = ARGS[ARGS.index("--windows") + 1]
    with open(os.path.join(tree, where, exe_name), "rb") as f:
        full = f.read()

    def swap(entries):
        entries[next(n for n in entries if n.endswith("/" + exe_name))] = full
    rewrite_zip(one(folder, f"{os.path.basename(os.path.normpath(tree))}.zip"), swap)
    resum(folder)


def unstripped_exe(folder):
    swap_in_unstripped(folder, "win", "zentorik.exe")


def unstripped_console(folder):
    swap_in_unstripped(folder, "console", "zentorik-cli.exe")


def console_left_out(folder):
    rewrite_zip(one(folder, "win32.zip"),
                lambda e: e.pop(next(n for n in e if n.endswith("/zentorik-cli.exe"))))
    resum(folder)


def changed_after_sums(folder):
    with open(one(folder, ".tar.gz"), "ab") as f:
        f.write(b"\0")


def deb_edit(folder, edit):
    deb = one(folder, ".deb")
    with tempfile.TemporaryDirectory() as root:
        subprocess.run(["dpkg-deb", "-R", deb, root], check=True)
        edit(root)
        subprocess.run(["dpkg-deb", "--root-owner-group", "-b", root, deb], check=True,
                       stdout=subprocess.DEVNULL)
    resum(folder)


def deb_file(root, *parts):
    return os.path.join(root, "usr", "share", *parts)


def deb_manual_uncompressed(folder):
    def edit(root):
        page = deb_file(root, "man", "man1", "zentorik.1")
        with open(page + ".gz", "rb") as f:
            text = gzip.decompress(f.read())
        os.remove(page + ".gz")
        with open(page, "wb") as f:
            f.write(text)
    deb_edit(folder, edit)


def recompress(path, **gzip_args):
    with open(path, "rb") as f:
        text = gzip.decompress(f.read())
    with open(path, "wb") as f:
        f.write(gzip.compress(text, **gzip_args))


def deb_manual_with_time_stamp(folder):
    # What plain gzip -9 writes: the time in the header.
    deb_edit(folder, lambda root: recompress(deb_file(root, "man", "man1", "zentorik.1.gz"),
                                             compresslevel=9, mtime=1766000000))


def deb_changelog_fast_compression(folder):
    deb_edit(folder, lambda root: recompress(deb_file(root, "doc", "zentorik", "changelog.Debian.gz"),
                                             compresslevel=1, mtime=0))


def deb_without_changelog(folder):
    deb_edit(folder, lambda root: os.remove(deb_file(root, "doc", "zentorik", "changelog.Debian.gz")))


def edit_changelog(root, change):
    path = deb_file(root, "doc", "zentorik", "changelog.Debian.gz")
    with open(path, "rb") as f:
        text = gzip.decompress(f.read()).decode()
    with open(path, "wb") as f:
        f.write(gzip.compress(change(text).encode(), compresslevel=9, mtime=0))


def deb_changelog_of_an_older_version(folder):
    # A version raised without an entry of its own.
    deb_edit(folder, lambda root: edit_changelog(root, lambda t: t.replace(" (", " (0.", 1)))


def deb_changelog_signed_by_another(folder):
    deb_edit(folder, lambda root: edit_changelog(root, lambda t: re.sub(r"(?m)^ -- .*?>  ", " -- A. N. Other <other@example.org>  ", t, count=1)))


def deb_control(root, change):
    control = os.path.join(root, "DEBIAN", "control")
    with open(control) as f:
        text = f.read()
    with open(control, "w") as f:
        f.write(change(text))


def deb_maintainer_without_address(folder):
    deb_edit(folder, lambda root: deb_control(root, lambda t: re.sub(r"(?m)^Maintainer: .*$", "Maintainer: the Zentorik developers", t)))


def tgz_rewrite(folder, keep):
    path = one(folder, ".tar.gz")
    with tarfile.open(path) as t:
        members = [(m, t.extractfile(m).read() if m.isfile() else None) for m in t.getmembers()]
    with tarfile.open(path, "w:gz") as t:
        for m, data in members:
            if keep(m):
                t.addfile(m, None if data is None else io.BytesIO(data))
    resum(folder)


def tgz_without_readme(folder):
    tgz_rewrite(folder, lambda m: not m.name.endswith("/README.md"))


def tgz_without_manual(folder):
    tgz_rewrite(folder, lambda m: not m.name.endswith("/zentorik.1.gz"))


def deb_without_licence(folder):
    deb_edit(folder, lambda root: os.remove(os.path.join(root, "usr", "share", "doc", "zentorik", "copyright")))


def deb_wrong_version(folder):
    deb_edit(folder, lambda root: deb_control(root, lambda t: t.replace("\nVersion: ", "\nVersion: 0.")))

def readme_without_bom(folder):
    def strip(entries):
        name = next(n for n in entries if n.endswith("/README.txt"))
        entries[name] = entries[name].removeprefix(b"\xef\xbb\xbf")
    rewrite_zip(one(folder, "win64.zip"), strip)
    resum(folder)


def deb_schema_of_another_version(folder):
    # Installed and listed by cmake --install as before, but not the one the
    # records follow.
    def edit(root):
        with open(deb_file(root, "zentorik", check_packages.SCHEMA), "ab") as f:
            f.write(b"\n")
    deb_edit(folder, edit)


def zip_schema_of_another_version(folder):
    def change(entries):
        name = next(n for n in entries if n.endswith("/" + check_packages.SCHEMA))
        entries[name] += b"\n"
    rewrite_zip(one(folder, "win64.zip"), change)
    resum(folder)


class SpoiltPackages(unittest.TestCase):
    def test_each_fault_is_named(self):
        cases = [
            (changed_after_sums, "sha256sum -c SHA256SUMS fails"),
            (deb_without_licence, "cmake --install"),
            (deb_wrong_version, "Version is"),
            (deb_manual_uncompressed, "not man1/zentorik.1.gz and man5/zentorik-json.5.gz"),
            (deb_manual_with_time_stamp, "time stamp in its gzip header"),
            (deb_changelog_fast_compression, "highest level"),
            (deb_without_changelog, "has no changelog"),
            (deb_changelog_of_an_older_version, "not of version"),
            (deb_changelog_signed_by_another, "not signed by the Maintainer"),
            (deb_maintainer_without_address, "Maintainer is"),
            (deb_schema_of_another_version, "zentorik-records.schema.json is not console/"),
            (tgz_without_readme, "has no README.md at its top"),
            (tgz_without_manual, "cmake --install and the two texts"),
        ]
        if "--windows" in ARGS:
            cases += [(extra_file, "holds"), (unstripped_exe, "is not the tested"),
                      (console_left_out, "holds"), (unstripped_console, "is not the tested"),
                      (readme_without_bom, "README.txt has no UTF-8 byte order mark"),
                      (zip_schema_of_another_version, "zentorik-records.schema.json is not console/")]
        with tempfile.TemporaryDirectory() as tmp:
            for spoil, message in cases:
                with self.subTest(spoil.__name__):
                    folder = os.path.join(tmp, spoil.__name__)
                    shutil.copytree(ARGS[0], folder)
                    spoil(folder)
                    out = subprocess.run([sys.executable, os.path.join(HERE, "check_packages.py"),
                                          folder, *ARGS[1:]], capture_output=True, text=True)
                    self.assertEqual(out.returncode, 1, out.stdout)
                    self.assertIn(message, out.stdout)

    def test_the_packages_as_made_pass(self):
        self.assertEqual(check_packages.main(ARGS), 0)


if __name__ == "__main__":
    ARGS = sys.argv[1:]
    unittest.main(argv=sys.argv[:1])

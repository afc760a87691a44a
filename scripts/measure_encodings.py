#!/usr/bin/env python3
"""Measures what fenmark_scan_file makes of books it should refuse and of books it must read.

None may be read as Chinese (GBK, Big5 or UTF-16), and all are counted that are refused
(FENMARK_E_ENCODING): Japanese manual pages in Shift-JIS (code page 932),
Korean ones in EUC-KR, French ones in Latin-1, German ones in Windows-1252 (each with at least 64
characters outside ASCII in its first 64 KiB: fewer are too little to tell), and binary files
(ELF programs, PNG images, ZIP archives, gzip files). Each case is also scanned as it was before,
through the baseline library, to show what the change prevents.

Read exactly as the baseline reads them (same result, encoding and headings, with both rule
sets): every book of the shared corpus and the toc-corpus, and the project's test books.

Run through scripts/measure-encodings.sh, which installs the texts and builds both libraries.
"""

import argparse
import ctypes
import gzip
import hashlib
import pathlib
import subprocess
import sys
import tempfile

E_ENCODING = -6
SAMPLE = 64 * 1024
ENCODINGS = ["utf-8", "utf-16be", "utf-16le", "gbk", "big5"]
LEGACY, EXTENDED = 0, 1  # fenmark_rules


class Heading(ctypes.Structure):
    _fields_ = [("text", ctypes.c_char_p), ("volume", ctypes.c_char_p),
                ("part", ctypes.c_char_p), ("level", ctypes.c_int),
                ("offset", ctypes.c_uint64), ("length", ctypes.c_uint64),
                ("line", ctypes.c_uint64)]


class Options(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("rules", ctypes.c_int), ("pause_us", ctypes.c_uint32)]


class Summary(ctypes.Structure):
    _fields_ = [("encoding", ctypes.c_int), ("bytes", ctypes.c_uint64),
                ("headings", ctypes.c_uint64)]


CALLBACK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(Heading), ctypes.c_void_p)


class Library:
    def __init__(self, path):
        self.lib = ctypes.CDLL(str(path))
        self.lib.fenmark_scan_file.restype = ctypes.c_int
        self.lib.fenmark_scan_file.argtypes = [ctypes.c_char_p, ctypes.POINTER(Options), CALLBACK,
                                               ctypes.c_void_p, ctypes.POINTER(Summary)]

    def scan(self, path, rules):
        """(result, encoding name, headings, digest of every heading)"""
        digest = hashlib.sha256()

        def keep(heading, _user):
            h = heading.contents
            digest.update(b"%s\0%s\0%s\0%d %d %d %d\n" % (h.text, h.volume, h.part, h.level,
                                                          h.offset, h.length, h.line))
            return 0

        options = Options(ctypes.sizeof(Options), rules, 0)
        summary = Summary()
        result = self.lib.fenmark_scan_file(str(path).encode(), ctypes.byref(options),
                                            CALLBACK(keep), None, ctypes.byref(summary))
        return result, ENCODINGS[summary.encoding], summary.headings, digest.hexdigest()


def man_text(path):
    raw = path.read_bytes()
    return (gzip.decompress(raw) if path.suffix == ".gz" else raw).decode("utf-8", "replace")


# language, manual directory, code page, Python codec
TEXTS = [("Japanese", "/usr/share/man/ja", "Shift-JIS", "cp932"),
         ("Korean", "/usr/share/man/ko", "EUC-KR", "euc_kr"),
         ("French", "/usr/share/man/fr", "Latin-1", "latin-1"),
         ("German", "/usr/share/man/de", "Windows-1252", "cp1252")]


def foreign_texts(scratch, limit):
    """(group, file) for each manual page with 64 or more non-ASCII characters in its sample."""
    for language, directory, name, codec in TEXTS:
        pages = sorted(p for p in pathlib.Path(directory).rglob("*") if p.is_file())[:limit]
        if not pages:
            sys.exit(f"measure-encodings: no manual pages in {directory}")
        for page in pages:
            data = man_text(page).encode(codec, "replace")
            bytes_per_character = 1 if codec in ("latin-1", "cp1252") else 2
            if sum(1 for b in data[:SAMPLE] if b >= 0x80) < 64 * bytes_per_character:
                continue
            out = scratch / f"{language}-{page.name}.txt"
            out.write_bytes(data)
            yield f"{language} ({name})", out


def binaries(limit):
    def first(pattern_dirs, suffixes, magic):
        found = []
        for directory in pattern_dirs:
            for p in sorted(pathlib.Path(directory).rglob("*")):
                if len(found) >= limit:
                    return found
                try:
                    if (p.is_file() and not p.is_symlink() and p.suffix in suffixes and
                            p.stat().st_size > 256 and p.open("rb").read(4).startswith(magic)):
                        found.append(p)
                except OSError:
                    pass
        return found

    yield from (("ELF programs", p) for p in first(["/usr/bin", "/usr/lib"], {"", ".so"},
                                                    b"\x7fELF"))
    yield from (("PNG images", p) for p in first(["/usr/share"], {".png"}, b"\x89PNG"))
    yield from (("ZIP archives", p) for p in first(["/usr/share", "/usr/lib"],
                                                    {".zip", ".jar", ".whl", ".epub"}, b"PK"))
    yield from (("gzip files", p) for p in first(["/usr/share/doc"], {".gz"}, b"\x1f\x8b"))


def chinese_books(shared, root, scratch):
    """Every book as published, and the shared ones also in the encodings they were not
    published in (UTF-16 without a mark, GBK; Big5 for the traditional ones)."""
    for directory in [shared / "toc-corpus", shared / "corpus", root / "tests/data/corpus",
                      root / "data/sample", root / "web/test/data"]:
        yield from sorted(directory.glob("*.txt"))
    for path in sorted((shared / "toc-corpus").glob("*.txt")) + sorted(
            (shared / "corpus").glob("*.txt")):
        raw = path.read_bytes()
        for codec in ("utf-8-sig", "utf-16", "gbk", "cp950"):
            try:
                text = raw.decode(codec)
                break
            except UnicodeDecodeError:
                pass
        else:
            continue
        targets = ["utf-16-le", "utf-16-be", "gbk"] + (["cp950"] if codec == "cp950" else [])
        for target in targets:
            if target == codec:
                continue
            out = scratch / f"{path.stem}.{target}.txt"
            out.write_bytes(text.encode(target, "replace"))
            yield out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lib", required=True)
    parser.add_argument("--baseline", required=True)
    parser.add_argument("--shared", required=True)
    parser.add_argument("--per-group", type=int, default=200)
    args = parser.parse_args()
    new, old = Library(args.lib), Library(args.baseline)
    root = pathlib.Path(__file__).resolve().parent.parent
    bad = 0

    def as_chinese(scan):
        return scan[0] >= 0 and scan[1] in ("gbk", "big5", "utf-16be", "utf-16le")

    print("Text in other encodings and binary files (first 64 KiB): none may be read as Chinese")
    print(f"{'group':28} {'files':>5} {'refused':>7} {'as Chinese':>10} {'as Chinese before':>17}")
    with tempfile.TemporaryDirectory() as scratch:
        groups = {}
        cases = list(foreign_texts(pathlib.Path(scratch), args.per_group)) + list(
            binaries(args.per_group))
        for group, path in cases:
            now = new.scan(path, EXTENDED)
            tally = groups.setdefault(group, [0, 0, 0, 0])
            tally[0] += 1
            tally[1] += now[0] == E_ENCODING
            tally[2] += as_chinese(now)
            tally[3] += as_chinese(old.scan(path, EXTENDED))
            if now[0] != E_ENCODING:
                print(f"  not refused: {group}: {path} (result {now[0]}, {now[1]})")
        for group, (files, refused, chinese, before) in groups.items():
            print(f"{group:28} {files:5} {refused:7} {chinese:10} {before:17}")
            bad += chinese

    print("\nRead as before: Chinese books, both rule sets")
    with tempfile.TemporaryDirectory() as scratch:
        books = list(chinese_books(pathlib.Path(args.shared), root, pathlib.Path(scratch)))
        same = 0
        for path in books:
            for rules in (LEGACY, EXTENDED):
                now, before = new.scan(path, rules), old.scan(path, rules)
                if now == before and now[0] == 0:
                    same += 1
                else:
                    bad += 1
                    print(f"  differs: {path.name} rules {rules}: {now[:3]} before {before[:3]}")
    print(f"{len(books)} books, {same} of {2 * len(books)} scans the same as before (result 0)")
    print("all as expected" if bad == 0 else f"{bad} unexpected")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

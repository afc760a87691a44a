"""The C library: found beside this package (or at FENMARK_LIBRARY), its types and prototypes."""

import ctypes
import os
import sys
from pathlib import Path

_NAME = {"win32": "fenmark.dll", "darwin": "libfenmark.dylib"}.get(sys.platform, "libfenmark.so")

ENCODINGS = ("utf-8", "utf-16be", "utf-16le", "gbk", "big5")  # by fenmark_encoding
LEVELS = ("volume", "part", "chapter", "section")  # by fenmark_level
RULES = {"legacy": 0, "extended": 1}  # fenmark_rules


class CHeading(ctypes.Structure):
    _fields_ = [
        ("text", ctypes.c_char_p),
        ("volume", ctypes.c_char_p),
        ("part", ctypes.c_char_p),
        ("level", ctypes.c_int),
        ("offset", ctypes.c_uint64),
        ("length", ctypes.c_uint64),
        ("line", ctypes.c_uint64),
        ("chapter", ctypes.c_char_p),
    ]


class COptions(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("rules", ctypes.c_int), ("pause_us", ctypes.c_uint32)]


class CSummary(ctypes.Structure):
    _fields_ = [("encoding", ctypes.c_int), ("bytes", ctypes.c_uint64),
                ("headings", ctypes.c_uint64)]


HEADING_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(CHeading), ctypes.c_void_p)


def path() -> str:
    return os.environ.get("FENMARK_LIBRARY") or str(Path(__file__).resolve().parent / _NAME)


def _load():
    try:
        lib = ctypes.CDLL(path())
    except OSError as error:
        raise ImportError(f"fenmark: cannot load its library ({error}); install the package, or "
                          "set FENMARK_LIBRARY to a built libfenmark") from error
    scan_tail = [ctypes.POINTER(COptions), HEADING_FN, ctypes.c_void_p, ctypes.POINTER(CSummary)]
    lib.fenmark_scan_file.argtypes = [ctypes.c_char_p] + scan_tail
    lib.fenmark_scan_file.restype = ctypes.c_int
    lib.fenmark_scan_memory.argtypes = [ctypes.c_char_p, ctypes.c_size_t] + scan_tail
    lib.fenmark_scan_memory.restype = ctypes.c_int
    lib.fenmark_error_message.argtypes = [ctypes.c_int]
    lib.fenmark_error_message.restype = ctypes.c_char_p
    lib.fenmark_version.argtypes = []
    lib.fenmark_version.restype = ctypes.c_char_p
    return lib


lib = _load()


def _has_extended_rules() -> bool:
    # A library without them refuses the options of an empty scan.
    options = COptions(ctypes.sizeof(COptions), RULES["extended"], 0)
    return lib.fenmark_scan_memory(b"", 0, ctypes.byref(options), HEADING_FN(), None, None) == 0


DEFAULT_RULES = "extended" if _has_extended_rules() else "legacy"

"""The C library: found beside this package (or at FENMARK_LIBRARY), its types and prototypes."""

import ctypes
import os
import sys
from pathlib import Path

_NAME = {"win32": "fenmark.dll", "darwin": "libfenmark.dylib"}.get(sys.platform, "libfenmark.so")

ENCODINGS = ("utf-8", "utf-16be", "utf-16le", "gbk", "big5")  # by fenmark_encoding
E_OPEN, E_READ = -2, -3  # FENMARK_E_OPEN, FENMARK_E_READ
LEVELS = ("volume", "part", "chapter", "section")  # by fenmark_level
RULES = {"extended": 0, "legacy": 1}  # fenmark_rules


class CHeading(ctypes.Structure):
    # The strings as addresses: a volume or part repeated heading after heading is one string in
    # the result, decoded once.
    _fields_ = [
        ("text", ctypes.c_void_p),
        ("volume", ctypes.c_void_p),
        ("part", ctypes.c_void_p),
        ("level", ctypes.c_int),
        ("offset", ctypes.c_uint64),
        ("length", ctypes.c_uint64),
        ("line", ctypes.c_uint64),
        ("chapter", ctypes.c_void_p),
    ]


class COptions(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("rules", ctypes.c_int), ("pause_us", ctypes.c_uint32)]


class CSummary(ctypes.Structure):
    _fields_ = [("encoding", ctypes.c_int), ("bytes", ctypes.c_uint64),
                ("headings", ctypes.c_uint64)]


class CResult(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("heading_size", ctypes.c_uint32),
                ("summary", CSummary), ("headings", ctypes.c_void_p)]



def path() -> str:
    return os.environ.get("FENMARK_LIBRARY") or str(Path(__file__).resolve().parent / _NAME)


def _load():
    try:
        lib = ctypes.CDLL(path())
    except OSError as error:
        raise ImportError(f"fenmark: cannot load its library ({error}); install the package, or "
                          "set FENMARK_LIBRARY to a built libfenmark") from error
    # Every heading in one call: ctypes lets go of the GIL for the whole scan, and no Python
    # runs until it returns.
    all_tail = [ctypes.POINTER(COptions), ctypes.POINTER(ctypes.POINTER(CResult))]
    lib.fenmark_scan_file_all.argtypes = [ctypes.c_char_p] + all_tail
    lib.fenmark_scan_file_all.restype = ctypes.c_int
    lib.fenmark_scan_memory_all.argtypes = [ctypes.c_void_p, ctypes.c_size_t] + all_tail
    lib.fenmark_scan_memory_all.restype = ctypes.c_int
    lib.fenmark_result_free.argtypes = [ctypes.POINTER(CResult)]
    lib.fenmark_result_free.restype = None
    lib.fenmark_error_message.argtypes = [ctypes.c_int]
    lib.fenmark_error_message.restype = ctypes.c_char_p
    lib.fenmark_version.argtypes = []
    lib.fenmark_version.restype = ctypes.c_char_p
    return lib


lib = _load()


DEFAULT_RULES = "extended"

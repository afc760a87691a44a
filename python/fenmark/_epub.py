"""to_epub(): a book as an EPUB whose table of contents is its headings, by the C library."""

import ctypes
import os
from typing import List, Optional, Union

from . import _library
from ._library import lib
from ._scan import Error, Source, _encode_path, _memory

WRITE_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p)
_options = ctypes.POINTER(_library.COptions)
lib.fenmark_epub_file.argtypes = [ctypes.c_char_p, ctypes.c_char_p, _options]
lib.fenmark_epub_file.restype = ctypes.c_int
lib.fenmark_epub_memory.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, _options,
                                    WRITE_FN, ctypes.c_void_p]
lib.fenmark_epub_memory.restype = ctypes.c_int

Target = Union[str, "os.PathLike[str]", None]


def to_epub(book: Source, out: Target = None, *, rules: Optional[str] = None,
            name: Optional[str] = None) -> Optional[bytes]:
    """Writes the EPUB of a book (a path, or its bytes) to the path out; with out None, returns
    the EPUB's bytes. name: the file name the title falls back on for a book given as bytes.
    """
    if rules is None:
        rules = _library.DEFAULT_RULES
    if rules not in _library.RULES:
        raise ValueError(f"rules must be one of {sorted(_library.RULES)}, not {rules!r}")
    options = _library.COptions(ctypes.sizeof(_library.COptions), _library.RULES[rules], 0)
    if out is not None and not isinstance(book, (bytes, bytearray, memoryview)):
        code = lib.fenmark_epub_file(_encode_path(book), _encode_path(out), ctypes.byref(options))
        if code != 0:
            raise Error(code, os.fspath(out) if code == _E_WRITE else os.fspath(book))
        return None
    if isinstance(book, (bytes, bytearray, memoryview)):
        data, size = _memory(book)
    else:
        with open(book, "rb") as f:
            data = f.read()
        size = len(data)
        name = name or os.fspath(book)
    pieces: List[bytes] = []

    def write(pointer, length, _user):
        pieces.append(ctypes.string_at(pointer, length))
        return 0

    code = lib.fenmark_epub_memory(data, size, (name or "").encode("utf-8"),
                                   ctypes.byref(options), WRITE_FN(write), None)
    if code != 0:
        raise Error(code, name)
    epub = b"".join(pieces)
    if out is None:
        return epub
    with open(out, "wb") as f:
        f.write(epub)
    return None


_E_WRITE = -7

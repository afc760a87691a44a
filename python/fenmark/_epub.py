"""to_epub(): a book as an EPUB whose table of contents is its headings, by the C library."""

import ctypes
import os
from typing import List, Optional

from ._errors import error_for
from ._library import COptions, lib
from ._scan import Path, Rules, Source, _c_path, _options

WRITE_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p)
lib.fenmark_epub_file.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(COptions)]
lib.fenmark_epub_file.restype = ctypes.c_int
lib.fenmark_epub_memory.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                    ctypes.POINTER(COptions), WRITE_FN, ctypes.c_void_p]
lib.fenmark_epub_memory.restype = ctypes.c_int
_E_WRITE = -7  # FENMARK_E_WRITE


def to_epub(book: Source, out: Optional[Path] = None, *, rules: Optional[Rules] = None,
            name: Optional[str] = None) -> Optional[bytes]:
    """Writes the EPUB of a book (a path, or its bytes) to the path out; with out None, returns
    the EPUB's bytes. name: the file name the title falls back on for a book given as bytes.
    """
    options = ctypes.byref(_options(rules))
    is_path = isinstance(book, (str, os.PathLike))
    if out is not None and is_path:
        book_path, book_name = _c_path(book)
        out_path, out_name = _c_path(out)
        code = lib.fenmark_epub_file(book_path, out_path, options)
        if code != 0:
            raise error_for(code, out_name if code == _E_WRITE else book_name)
        return None
    if not is_path:
        data = bytes(memoryview(book))
    else:
        with open(book, "rb") as f:
            data = f.read()
        name = name or os.fsdecode(os.fspath(book))
    pieces: List[bytes] = []

    def write(pointer, length, _user):
        pieces.append(ctypes.string_at(pointer, length))
        return 0

    code = lib.fenmark_epub_memory(data, len(data), (name or "").encode("utf-8"), options,
                                   WRITE_FN(write), None)
    if code != 0:
        raise error_for(code, None)
    epub = b"".join(pieces)
    if out is None:
        return epub
    with open(out, "wb") as f:
        f.write(epub)
    return None

"""scan() and detect(): one call of the C scanner over a file or bytes in memory."""

import ctypes
import mmap
import os
import sys
from dataclasses import dataclass
from typing import List, Literal, Optional, Tuple, Union

from . import _library
from ._errors import error_for
from ._library import lib

Rules = Literal["extended", "legacy"]
Level = Literal["volume", "part", "chapter", "section"]
Encoding = Literal["utf-8", "utf-16be", "utf-16le", "gbk", "big5"]
# A path is a str or an os.PathLike (of str or bytes); bytes-like objects and mmap are the book's
# content. A path given as bytes goes through path=.
Path = Union[str, "os.PathLike[str]", "os.PathLike[bytes]"]
Content = Union[bytes, bytearray, memoryview, mmap.mmap]  # or any other bytes-like object
Source = Union[Path, Content]


@dataclass(frozen=True)
class Heading:
    text: str
    volume: str  # the enclosing volume heading's text, "" when none
    part: str  # the enclosing part heading's text, "" when none
    level: Level
    offset: int  # byte offset of the heading's first character in the input
    length: int  # bytes to the end of its line, the line end excluded
    line: int  # 1-based
    chapter: str = ""  # a section's enclosing chapter heading's text, "" when none


def _c_path(path) -> Tuple[bytes, Union[str, bytes]]:
    """The bytes the library opens, and the name errors carry."""
    name = os.fspath(path)
    if not isinstance(name, (str, bytes)):
        raise TypeError(f"a path must be str, bytes or os.PathLike, not {type(path).__name__}")
    # As open() does: a NUL would cut the name short and open another file.
    if (b"\0" if isinstance(name, bytes) else "\0") in name:
        raise ValueError("embedded null byte")
    # POSIX opens the bytes as given, so undecodable names survive; Windows wants UTF-8.
    if sys.platform == "win32":
        return os.fsdecode(name).encode("utf-8"), name
    return os.fsencode(name), name


def _options(rules: Optional[str]):
    rules = _library.DEFAULT_RULES if rules is None else rules
    if rules not in _library.RULES:
        raise ValueError(f"rules must be one of {sorted(_library.RULES)}, not {rules!r}")
    return _library.COptions(ctypes.sizeof(_library.COptions), _library.RULES[rules], 0)


def _run(source, path, rules: Optional[str]):
    """One scan; returns the pointer to the library's result, or raises."""
    if (source is None) == (path is None):
        raise TypeError("give the book either as source or as path=")
    options = ctypes.byref(_options(rules))
    result = ctypes.POINTER(_library.CResult)()
    if path is None and not isinstance(source, (str, os.PathLike)):
        filename = None
        try:
            view = memoryview(source)
        except TypeError:
            raise TypeError("a book is a path (str, os.PathLike) or its content (bytes-like, "
                            f"mmap), not {type(source).__name__}") from None
        with view:
            size = view.nbytes
            # bytes are passed as they are; a read-only buffer of another kind has no address
            # ctypes hands out, so it is scanned as a copy.
            if isinstance(source, bytes) or view.readonly or not view.c_contiguous:
                data = source if isinstance(source, bytes) else view.tobytes()
            else:
                data = (ctypes.c_char * size).from_buffer(source)
        code = lib.fenmark_scan_memory_all(data, size, options, ctypes.byref(result))
        del data
    else:
        c_path, filename = _c_path(source if path is None else path)
        code = lib.fenmark_scan_file_all(c_path, options, ctypes.byref(result))
    if code < 0:
        raise error_for(code, filename)
    return result


def _headings(result) -> Tuple[List[Heading], Encoding]:
    r = result.contents
    step = r.heading_size  # the library's own size of a heading: it may have grown
    base = r.headings or 0
    texts = {0: "", None: ""}

    def text(address: Optional[int]) -> str:
        s = texts.get(address)
        if s is None:
            s = texts[address] = ctypes.string_at(address).decode("utf-8", "replace")
        return s

    # The GIL is held from here on: each Heading is made without the frozen dataclass's
    # field-by-field __init__, which would cost more than the scan's own share of the time.
    new, levels, headings = object.__new__, _library.LEVELS, []
    for k in range(r.summary.headings):
        h = _library.CHeading.from_address(base + k * step)
        heading = new(Heading)
        heading.__dict__.update(text=text(h.text), volume=text(h.volume), part=text(h.part),
                                level=levels[h.level], offset=h.offset, length=h.length,
                                line=h.line, chapter=text(h.chapter))
        headings.append(heading)
    return headings, _library.ENCODINGS[r.summary.encoding]


def scan_with_encoding(source: Optional[Source] = None, rules: Optional[Rules] = None, *,
                       path: Optional[Union[Path, bytes]] = None
                       ) -> Tuple[List[Heading], Encoding]:
    """scan() and detect() in one pass."""
    result = _run(source, path, rules)
    try:
        return _headings(result)
    finally:
        lib.fenmark_result_free(result)


def scan(source: Optional[Source] = None, rules: Optional[Rules] = None, *,
         path: Optional[Union[Path, bytes]] = None) -> List[Heading]:
    """The headings of a book: a path (str or os.PathLike), or its content (bytes, bytearray,
    memoryview, mmap); path= takes a path in any form, bytes too.

    rules: "extended" (the default) or "legacy", the legacy list's headings.
    Raises FileNotFoundError, PermissionError or another OSError (all fenmark.Error too) for a
    book that cannot be opened or read, fenmark.Error for the rest.
    """
    return scan_with_encoding(source, rules, path=path)[0]


def detect(source: Optional[Source] = None, *, path: Optional[Union[Path, bytes]] = None
           ) -> Encoding:
    """The book's encoding as a Python codec name: utf-8, utf-16le, utf-16be, gbk or big5."""
    result = _run(source, path, None)
    try:
        return _library.ENCODINGS[result.contents.summary.encoding]
    finally:
        lib.fenmark_result_free(result)


def version() -> str:
    """The C library's version, MAJOR.MINOR.PATCH."""
    return lib.fenmark_version().decode("ascii")




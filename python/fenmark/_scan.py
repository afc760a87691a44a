"""scan() and detect(): one pass of the C scanner over a file or bytes in memory."""

import ctypes
import os
import sys
from dataclasses import dataclass
from typing import List, Optional, Tuple, Union

from . import _library
from ._library import lib

Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview]


class Error(Exception):
    """A scan that failed; str() is the library's own message, .code its result code."""

    def __init__(self, code: int, filename: Optional[str] = None):
        super().__init__(lib.fenmark_error_message(code).decode("utf-8", "replace"))
        self.code = code
        self.filename = filename


@dataclass(frozen=True)
class Heading:
    text: str
    volume: str  # the enclosing volume heading's text, "" when none
    part: str  # the enclosing part heading's text, "" when none
    level: str  # "volume", "part", "chapter" or "section"
    offset: int  # byte offset of the heading's first character in the input
    length: int  # bytes to the end of its line, the line end excluded
    line: int  # 1-based
    chapter: str = ""  # a section's enclosing chapter heading's text, "" when none


def _text(raw: Optional[bytes]) -> str:
    return raw.decode("utf-8", "replace") if raw else ""


def _encode_path(path) -> bytes:
    # POSIX opens the bytes as given, so undecodable names survive; Windows wants UTF-8.
    if sys.platform == "win32":
        return os.fspath(path).encode("utf-8")
    return os.fsencode(path)


def _call(source: Source, rules: Optional[str], callback) -> int:
    """Runs one scan; returns the detected fenmark_encoding."""
    if rules is None:
        rules = _library.DEFAULT_RULES
    if rules not in _library.RULES:
        raise ValueError(f"rules must be one of {sorted(_library.RULES)}, not {rules!r}")
    options = _library.COptions(ctypes.sizeof(_library.COptions), _library.RULES[rules], 0)
    summary = _library.CSummary()
    if isinstance(source, (bytes, bytearray, memoryview)):
        filename = None
        data, size = _memory(source)
        code = lib.fenmark_scan_memory(data, size, ctypes.byref(options), callback, None,
                                       ctypes.byref(summary))
    else:
        filename = os.fspath(source)
        code = lib.fenmark_scan_file(_encode_path(source), ctypes.byref(options), callback, None,
                                     ctypes.byref(summary))
    if code < 0:
        raise Error(code, filename)
    return summary.encoding


def _memory(source):
    if isinstance(source, bytes):
        return source, len(source)
    view = memoryview(source).cast("B")
    if view.readonly:
        data = view.tobytes()
        return data, len(data)
    return (ctypes.c_char * view.nbytes).from_buffer(view), view.nbytes


def scan(source: Source, rules: Optional[str] = None) -> List[Heading]:
    """The headings of a book: a path (str or os.PathLike), or its bytes.

    rules: "extended" or "legacy"; by default the extended ones where the library has them.
    """
    return scan_with_encoding(source, rules)[0]


def scan_with_encoding(source: Source, rules: Optional[str] = None) -> Tuple[List[Heading], str]:
    """scan() and detect() in one pass."""
    headings: List[Heading] = []
    failure: List[BaseException] = []

    # An exception must not cross the C frames (ctypes would print and drop it): keep it, stop.
    def on_heading(pointer, _user):
        try:
            h = pointer.contents
            headings.append(Heading(_text(h.text), _text(h.volume), _text(h.part),
                                    _library.LEVELS[h.level], h.offset, h.length, h.line,
                                    _text(h.chapter)))
            return 0
        except BaseException as error:  # re-raised below, KeyboardInterrupt too
            failure.append(error)
            return 1

    encoding = _call(source, rules, _library.HEADING_FN(on_heading))
    if failure:
        raise failure[0]
    return headings, _library.ENCODINGS[encoding]


def detect(source: Source) -> str:
    """The book's encoding as a Python codec name: utf-8, utf-16le, utf-16be, gbk or big5."""
    return _library.ENCODINGS[_call(source, None, _library.HEADING_FN())]  # counts only


def version() -> str:
    """The C library's version, MAJOR.MINOR.PATCH."""
    return lib.fenmark_version().decode("ascii")

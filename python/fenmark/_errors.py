"""The exceptions of a failed scan: OSError subclasses for books that cannot be opened or read,
fenmark.Error for the rest; every one names its book, keeps the library's result code and
survives pickling (so a process pool hands it back)."""

import errno
import os
import stat
from typing import Optional, Union

from . import _library

PathArg = Union[str, bytes]


class Error(Exception):
    """A scan that failed: .code is the library's result code, .filename the book (None for
    bytes in memory). Open and read failures are also OSError subclasses."""

    # No class attribute for filename: it would hide OSError's own.
    code: int = -5  # FENMARK_E_INTERNAL


class BookNotFoundError(Error, FileNotFoundError):
    pass


class BookPermissionError(Error, PermissionError):
    pass


class BookIsADirectoryError(Error, IsADirectoryError):
    pass


class BookNotADirectoryError(Error, NotADirectoryError):
    pass


class BookOSError(Error, OSError):
    """Not a regular file, or a read that failed or found the book changing under the scan."""


_BY_ERRNO = {errno.ENOENT: BookNotFoundError, errno.EACCES: BookPermissionError,
             errno.EPERM: BookPermissionError, errno.EISDIR: BookIsADirectoryError,
             errno.ENOTDIR: BookNotADirectoryError}


def _open_errno(path: PathArg) -> int:
    """Why the book would not open, as an errno: the library reports only that it did not."""
    try:
        mode = os.stat(path).st_mode
    except OSError as error:
        return error.errno or errno.EIO
    if stat.S_ISDIR(mode):
        return errno.EISDIR
    if not stat.S_ISREG(mode):
        return errno.EINVAL  # a device or pipe is never opened
    try:
        with open(path, "rb"):
            pass
    except OSError as error:
        return error.errno or errno.EIO
    return errno.EIO


def error_for(code: int, filename: Optional[PathArg]) -> Error:
    message = _library.lib.fenmark_error_message(code).decode("utf-8", "replace")
    error: Error
    if filename is not None and code in (_library.E_OPEN, _library.E_READ):
        number = _open_errno(filename) if code == _library.E_OPEN else errno.EIO
        error = _BY_ERRNO.get(number, BookOSError)(number, message, filename)
    else:
        error = Error(message if filename is None else f"{message}: {os.fsdecode(filename)}")
        error.filename = filename
    error.code = code
    return error

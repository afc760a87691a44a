"""fenmark: the table of contents of plain-text Chinese novels, with exact byte offsets.

    >>> for h in fenmark.scan("book.txt"):
    ...     print(h.offset, h.line, h.level, h.text)
"""

from ._errors import Error
from ._scan import Encoding, Heading, Level, Rules, detect, scan, scan_with_encoding, version
from ._epub import to_epub

__all__ = ["Encoding", "Error", "Heading", "Level", "Rules", "detect", "scan",
           "scan_with_encoding", "to_epub", "version"]
__version__ = version()

"""Small made-up books, and the headings a scan must find in them, worked out from the text."""

from typing import List, NamedTuple, Optional, Tuple

# (line, level of the heading it is, or None). Indents and a TAB show the trimming (the extended
# rules end a heading at a TAB that a sentence follows); a part within
# a volume, and a new volume that ends the part, show the enclosing headings.
SIMPLIFIED: List[Tuple[str, Optional[str]]] = [
    ("第一卷 风起长安", "volume"),
    ("", None),
    ("第一章 初到长安", "chapter"),
    ("　　长安城的早晨很安静，街上的行人还不多，卖早点的小贩已经支起了摊子。", None),
    ("　　他站在城门口，望着远处青色的山，心里想着家中的老母亲和那条小河。", None),
    ("第一部 夜行", "part"),
    ("  第二章\t夜雨，客栈", "chapter"),
    ("　　夜里下起了雨，客栈的灯一盏一盏地灭了，只有楼下还传来说话的声音。", None),
    ("第二卷 云涌江南", "volume"),
    ("第三章 故人重逢", "chapter"),
    ("　　三年以后，他在江南的一座小城里又见到了那位故人，两人都老了许多。", None),
]

TRADITIONAL: List[Tuple[str, Optional[str]]] = [
    ("第一卷 風起長安", "volume"),
    ("", None),
    ("第一章 初到長安", "chapter"),
    ("　　長安城的早晨很安靜，街上的行人還不多，賣早點的小販已經支起了攤子。", None),
    ("　　他站在城門口，望著遠處青色的山，心裡想著家中的老母親和那條小河。", None),
    ("第一部 夜行", "part"),
    ("  第二章\t夜雨，客棧", "chapter"),
    ("　　夜裡下起了雨，客棧的燈一盞一盞地滅了，只有樓下還傳來說話的聲音。", None),
    ("第二卷 雲湧江南", "volume"),
    ("第三章 故人重逢", "chapter"),
    ("　　三年以後，他在江南的一座小城裡又見到了那位故人，兩人都老了許多。", None),
]

# Shorter than any sample a detector could want.
SHORT: List[Tuple[str, Optional[str]]] = [("第一章 开始", "chapter"), ("第二章 继续", "chapter")]

BOMS = {"utf-8": b"\xef\xbb\xbf", "utf-16le": b"\xff\xfe", "utf-16be": b"\xfe\xff"}


class Book(NamedTuple):
    encoding: str  # what detect() must say, a Python codec name
    bom: bool
    newline: str
    lines: List[Tuple[str, Optional[str]]]

    def data(self) -> bytes:
        text = "".join(line + self.newline for line, _ in self.lines)
        return (BOMS[self.encoding] if self.bom else b"") + text.encode(self.encoding)

    def headings(self) -> List[tuple]:
        """(text, volume, part, level, offset, length, line) of each heading."""
        size = lambda s: len(s.encode(self.encoding))  # noqa: E731
        offset = len(BOMS[self.encoding]) if self.bom else 0
        volume, part, found = "", "", []
        for number, (line, level) in enumerate(self.lines, 1):
            if level:
                text = line.strip().replace("\t", " ")
                # A heading's own fields name what encloses it: a volume none, a part its volume.
                enclosing = {"volume": ("", ""), "part": (volume, "")}.get(level, (volume, part))
                if level == "volume":
                    volume, part = text, ""
                elif level == "part":
                    part = text
                indent = len(line) - len(line.lstrip())
                found.append((text, *enclosing, level, offset + size(line[:indent]),
                              size(line[indent:]), number))
            offset += size(line + self.newline)
        return found


BOOKS = [
    Book("utf-8", False, "\n", SIMPLIFIED),
    Book("utf-8", True, "\r\n", SIMPLIFIED),
    Book("utf-16le", True, "\r\n", SIMPLIFIED),
    Book("utf-16be", True, "\n", SIMPLIFIED),
    Book("gbk", False, "\r\n", SIMPLIFIED),
    Book("big5", False, "\n", TRADITIONAL),
    Book("utf-8", False, "\n", SHORT),
    Book("utf-16le", True, "\n", SHORT),
]


def book_id(book: Book) -> str:
    newline = "crlf" if book.newline == "\r\n" else "lf"
    short = "-short" if book.lines is SHORT else ""
    return f"{book.encoding}{'-bom' if book.bom else ''}-{newline}{short}"

"""python -m fenmark BOOK...: the headings of books, printed as the fenmark tool prints them."""

import argparse
import json
import os
import sys

from . import Error, scan_with_encoding, version

# The tool's escapes: backslash, line breaks, TAB and the other control characters.
_ESCAPES = {c: f"\\u{c:04x}" for c in [*range(0x20), 0x7F]}
_ESCAPES.update({ord("\\"): "\\\\", ord("\n"): "\\n", ord("\r"): "\\r", ord("\t"): "\\t"})


def text_line(h) -> str:
    """offset TAB line TAB level TAB volume / part / text"""
    path = " / ".join(piece.translate(_ESCAPES) for piece in (h.volume, h.part, h.text) if piece)
    return f"{h.offset}\t{h.line}\t{h.level}\t{path}\n"


def json_object(h, encoding: str) -> str:
    fields = {"offset": h.offset, "length": h.length, "line": h.line, "level": h.level,
              "volume": h.volume, "part": h.part, "text": h.text, "chapter": h.chapter,
              "encoding": encoding}
    return json.dumps(fields, ensure_ascii=False)


def json_list(headings, encoding: str, indent: str = "") -> str:
    rows = [json_object(h, encoding) for h in headings]
    return "[\n" + ",\n".join(f"{indent}  {row}" for row in rows) + f"\n{indent}]" if rows else "[]"


def render(books, as_json: bool) -> str:
    """books: (name, headings, encoding) in the order given."""
    if as_json and len(books) == 1:
        return json_list(books[0][1], books[0][2]) + "\n"
    if as_json:
        entries = [f'{{"book": {json.dumps(name, ensure_ascii=False)}, "encoding": "{encoding}", '
                   f'"headings": {json_list(headings, encoding)}}}'
                   for name, headings, encoding in books]
        return "[\n" + ",\n".join(entries) + "\n]\n"
    if len(books) == 1:
        return "".join(text_line(h) for h in books[0][1])
    return "".join(f"== {name} ({encoding})\n" + "".join(text_line(h) for h in headings)
                   for name, headings, encoding in books)


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(
        prog="python -m fenmark",
        description="Finds the headings of plain-text Chinese novels (UTF-8, UTF-16, GBK or "
        "Big5). Per heading: the byte offset of its first character, its line, its level and "
        "volume / part / text. BOOK - reads standard input.",
        epilog="Exit status: 0 done, 1 a book could not be scanned (the others still are) or the "
        "output could not be written, 2 bad usage.")
    parser.add_argument("books", nargs="+", metavar="BOOK")
    parser.add_argument("--json", action="store_true", help="a JSON array of heading objects")
    parser.add_argument("--rules", choices=("extended", "legacy"),
                        help="heading rules (default: extended)")
    parser.add_argument("--version", action="version", version=f"fenmark {version()}")
    args = parser.parse_args(argv)
    if args.books.count("-") > 1:
        parser.error("standard input can be read once")
    books, status = [], 0
    for book in args.books:
        try:
            source = sys.stdin.buffer.read() if book == "-" else book
            headings, encoding = scan_with_encoding(source, rules=args.rules)
        except (Error, OSError, ValueError) as error:
            print(f"fenmark: cannot scan {book}: {error}", file=sys.stderr)
            status = 1
            continue
        books.append((book, headings, encoding))
    try:
        # UTF-8 whatever the locale, like the tool.
        sys.stdout.buffer.write(render(books, args.json).encode("utf-8"))
        sys.stdout.flush()
    except OSError as error:
        print(f"fenmark: cannot write the output: {os.strerror(error.errno or 0)}",
              file=sys.stderr)
        # Python's own flush at exit would fail again and print its traceback.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())

"""python -m fenmark BOOK: the headings of one book, printed as the fenmark tool prints them."""

import argparse
import json
import sys

from . import Error, scan_with_encoding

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


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(
        prog="python -m fenmark",
        description="Finds the headings of a plain-text Chinese novel (UTF-8, UTF-16, GBK or "
        "Big5). Per heading: the byte offset of its first character, its line, its level and "
        "volume / part / text.",
        epilog="Exit status: 0 done, 1 the book could not be scanned, 2 bad usage.")
    parser.add_argument("book")
    parser.add_argument("--json", action="store_true", help="a JSON array of heading objects")
    parser.add_argument("--rules", choices=("extended", "legacy"),
                        help="heading rules (default: extended, where the library has them)")
    args = parser.parse_args(argv)
    try:
        headings, encoding = scan_with_encoding(args.book, rules=args.rules)
    except Error as error:
        print(f"fenmark: cannot scan {args.book}: {error}", file=sys.stderr)
        return 1
    if args.json:
        rows = [json_object(h, encoding) for h in headings]
        out = "[\n  " + ",\n  ".join(rows) + "\n]\n" if rows else "[]\n"
    else:
        out = "".join(text_line(h) for h in headings)
    # UTF-8 whatever the locale, like the tool.
    sys.stdout.buffer.write(out.encode("utf-8"))
    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())

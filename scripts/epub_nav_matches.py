"""Checks that an EPUB's navigation is the tool's headings of its book, in order, after at most
one first entry (the book's title, for the text before the first heading); a book without
headings has numbered parts 1, 2, ... instead.

usage: python3 scripts/epub_nav_matches.py BOOK.epub HEADINGS.json
"""

import json
import re
import sys
import zipfile


def main(epub: str, headings_json: str) -> int:
    with zipfile.ZipFile(epub) as archive:
        nav = archive.read("OEBPS/nav.xhtml").decode("utf-8")
    labels = [re.sub(r"&(amp|lt|gt|quot);", lambda m: {"amp": "&", "lt": "<", "gt": ">",
                                                       "quot": '"'}[m.group(1)], label)
              for label in re.findall(r'<a href="[^"]+">([^<]*)</a>', nav)]
    with open(headings_json, encoding="utf-8") as f:
        texts = [h["text"] for h in json.load(f)]
    if not texts:
        ok = len(labels) == 1 or labels == [str(k + 1) for k in range(len(labels))]
    else:
        ok = labels[len(labels) - len(texts):] == texts and len(labels) - len(texts) in (0, 1)
    if not ok:
        print(f"{epub}: {len(labels)} entries against {len(texts)} headings", file=sys.stderr)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))

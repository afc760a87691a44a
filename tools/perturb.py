#!/usr/bin/env python3
"""The extended rules on the labelled books rewritten the ways real TXT files differ.

  tools/perturb.py [--corpus DIR] [--build DIR] [--only NAME,...] [--keep DIR]

Each book of the corpus is rewritten one way at a time (another encoding, CR LF line ends, no
indentation, indentation by ASCII spaces, no blank lines, a blank line between all paragraphs,
no blank line after a heading; or a few of them together), its labels carried over to the new
lines and bytes, and the variant scored with the corpus's score.py over `fenmark --json` (the encoding detected as a
reader's would be). Prints one Markdown row per variant: recall, false headings, books under
90 %, and the books that lose most against the book as it stands.
"""
import argparse, bisect, csv, os, re, shutil, subprocess, sys, tempfile

LINE_END = re.compile(r'\r\n|\r|\n|\u2029')
INDENT = ' \t\u3000\u00a0'
HEADING_KINDS = {'di', 'pro', 'num'}
ROW = re.compile(r'^(\S+)\texpected (\d+)\thits (\d+)\tfalse (\d+)\tentries (\d+)$')
CODECS = {'gbk': 'gbk', 'big5': 'big5', 'utf-8': 'utf-8', 'utf-8-bom': 'utf-8',
          'utf-16le-bom': 'utf-16-le'}
MARKS = {'utf-8-bom': b'\xef\xbb\xbf', 'utf-16le-bom': b'\xff\xfe'}


class Book:
    """A book as lines (text, line end) in its encoding, with its labels by line index."""

    def __init__(self, path, encoding, labels):
        raw = open(path, 'rb').read()
        self.encoding = encoding
        mark = MARKS.get(encoding, b'')
        if mark and raw.startswith(mark):
            raw = raw[len(mark):]
        text = raw.decode(CODECS[encoding], errors='surrogateescape' if 'utf-16' not in
                          CODECS[encoding] else 'strict')
        self.lines, self.ends = [], []
        at = 0
        for m in LINE_END.finditer(text):
            self.lines.append(text[at:m.start()])
            self.ends.append(m.group())
            at = m.end()
        self.lines.append(text[at:])
        self.ends.append('')
        # Labels by the line their first byte falls in (their line numbers are only names).
        codec, errors = CODECS[encoding], 'strict' if 'utf-16' in encoding else 'surrogateescape'
        starts, byte = [], len(mark)
        for line, end in zip(self.lines, self.ends):
            starts.append(byte)
            byte += len(line.encode(codec, errors)) + len(end.encode(codec))
        self.labels = {}
        for r in labels:
            i = bisect.bisect_right(starts, int(r['start'])) - 1
            self.labels[i] = r


def variant(book, name):
    """(encoding, lines, ends, new index of each kept old line) for one perturbation, or for
    several joined by '+' (no-indent+no-blank-lines)."""
    ways = set(name.split('+'))
    lines, ends, index = [], [], {}
    heading = {i for i, r in book.labels.items() if r['kind'] in HEADING_KINDS}
    n = len(book.lines)
    after_heading = False
    for i, (line, end) in enumerate(zip(book.lines, book.ends)):
        blank = line.strip(INDENT) == ''
        if 'no-blank-lines' in ways and blank and i not in book.labels:
            continue
        if 'no-blank-after-heading' in ways and blank and after_heading and i not in book.labels:
            continue
        after_heading = i in heading or (after_heading and blank)
        if 'no-indent' in ways:
            line = line.lstrip(INDENT)
        elif 'space-indent' in ways:
            stripped = line.lstrip(INDENT)
            if stripped and len(stripped) < len(line):
                line = '    ' + stripped
        if 'crlf' in ways and end:
            end = '\r\n'
        index[i] = len(lines)
        lines.append(line)
        ends.append(end)
        if ('blank-lines-added' in ways and not blank and i + 1 < n and
                book.lines[i + 1].strip(INDENT) != '' and end):
            lines.append('')
            ends.append(end)
    encoding = next((w for w in ways if w in CODECS), book.encoding)
    return encoding, lines, ends, index


def write(book, encoding, lines, ends, index, path, labels_path):
    codec = CODECS[encoding]
    # Bytes the book's own encoding did not decode go back as they were; in another encoding
    # such a book is left out.
    same = codec == CODECS[book.encoding] and 'utf-16' not in codec
    errors = 'surrogateescape' if same else 'strict'
    out = [MARKS.get(encoding, b'')]
    starts = []
    at = len(out[0])
    for line, end in zip(lines, ends):
        data = line.encode(codec, errors)
        starts.append((at, at + len(data)))
        out.append(data)
        out.append(end.encode(codec))
        at += len(data) + len(out[-1])
    with open(path, 'wb') as f:
        f.write(b''.join(out))
    with open(labels_path, 'w', newline='') as f:
        w = csv.writer(f, delimiter='\t', lineterminator='\n')
        w.writerow(['line', 'start', 'end', 'kind', 'text'])
        for i in sorted(book.labels):
            r = book.labels[i]
            s, e = starts[index[i]]
            w.writerow([int(r['line']) + index[i] - i, s, e, r['kind'], r['text']])


def score(corpus, tool, books_dir, books):
    out = subprocess.run([sys.executable, os.path.join(corpus, 'score.py'), '--books', books_dir,
                          '--labels', os.path.join(books_dir, 'labels'), '--tool', tool, *books],
                         capture_output=True, text=True, check=True).stdout
    rows = {}
    for line in out.splitlines():
        m = ROW.match(line)
        if m:
            rows[m.group(1)] = tuple(int(g) for g in m.groups()[1:])
    return rows


def summary(rows, base):
    e = sum(r[0] for r in rows.values())
    h = sum(r[1] for r in rows.values())
    f = sum(r[2] for r in rows.values())
    n = sum(r[3] for r in rows.values())
    under = sum(1 for r in rows.values() if r[0] and r[1] < 0.9 * r[0])
    losses = sorted(((base[b][1] - r[1], b) for b, r in rows.items() if b in base), reverse=True)
    worst = ', '.join(f'{b[:-4]} -{d}' for d, b in losses[:3] if d > 0) or '—'
    return (f'{100.0 * h / e:.1f} % ({h}/{e})', f'{f} ({100.0 * f / n if n else 0:.2f} %)',
            str(under), worst)


PERTURBATIONS = ['as-is', 'utf-8', 'gbk', 'big5', 'utf-16le-bom', 'crlf', 'no-indent',
                 'space-indent', 'no-blank-lines', 'blank-lines-added', 'no-blank-after-heading',
                 'no-indent+no-blank-lines', 'utf-16le-bom+crlf+space-indent']


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser()
    ap.add_argument('--corpus', default=os.path.join(root, '..', 'shared', 'toc-corpus'))
    ap.add_argument('--build', default=os.path.join(root, 'build'))
    ap.add_argument('--only', default='')
    ap.add_argument('--keep', help='write the variants under this directory and keep them')
    a = ap.parse_args()
    tool = f"{os.path.join(a.build, 'fenmark')} --json"
    manifest = list(csv.DictReader(open(os.path.join(a.corpus, 'MANIFEST.tsv')), delimiter='\t'))
    books = {}
    for r in manifest:
        labels = list(csv.DictReader(open(os.path.join(a.corpus, 'labels', r['file'] + '.tsv')),
                                     delimiter='\t'))
        books[r['file']] = Book(os.path.join(a.corpus, r['file']), r['encoding'], labels)
    wanted = [p for p in PERTURBATIONS if not a.only or p in a.only.split(',') or p == 'as-is']
    base = score(a.corpus, tool, a.corpus, list(books))
    print('| variant | books | recall | false (of entries) | books under 90 % | most lost |')
    print('|---|---|---|---|---|---|')
    for name in wanted:
        work = a.keep and os.path.join(a.keep, name) or tempfile.mkdtemp(prefix='perturb-')
        os.makedirs(os.path.join(work, 'labels'), exist_ok=True)
        done = []
        for file, book in books.items():
            encoding, lines, ends, index = variant(book, name)
            if any(w in CODECS for w in name.split('+')) and encoding == book.encoding:
                continue  # already in that encoding
            try:
                write(book, encoding, lines, ends, index, os.path.join(work, file),
                      os.path.join(work, 'labels', file + '.tsv'))
            except UnicodeEncodeError:
                continue  # the book holds characters the encoding lacks
            done.append(file)
        rows = score(a.corpus, tool, work, done) if done else {}
        if not a.keep:
            shutil.rmtree(work)
        if rows:
            print(f'| {name} | {len(rows)} | ' + ' | '.join(summary(rows, base)) + ' |')
        sys.stdout.flush()


if __name__ == '__main__':
    main()

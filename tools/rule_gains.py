#!/usr/bin/env python3
"""Per-book and per-rule figures of the extended rules on the labelled corpus, for HEADINGS.md.

  tools/rule_gains.py [--corpus DIR] [--build DIR]

Scores (with the corpus's score.py) the legacy rules (`fenmark --rules legacy --json`) and the
extended rules (`rules_harness`), then the extended rules with each rule switched off
(`rules_harness --off RULE`): a rule's gain is what the book loses without it, and the books it
gains on are those whose hits fall or whose false headings rise without it. Prints Markdown.
"""
import argparse, csv, os, re, subprocess

RULES = ['indent', 'wide', 'guards', 'decorations', 'prologue', 'numbered', 'shared',
         'standalone', 'spacing', 'contents', 'late', 'sections']
LINE = re.compile(r'^(\S+)\texpected (\d+)\thits (\d+)\tfalse (\d+)\tentries (\d+)$')


def score(corpus, tool, books):
    out = subprocess.run([os.path.join(corpus, 'score.py'), '--books', corpus, '--labels',
                          os.path.join(corpus, 'labels'), '--tool', tool, *books],
                         capture_output=True, text=True, check=True).stdout
    rows = {}
    for line in out.splitlines():
        m = LINE.match(line)
        if m:
            rows[m.group(1)] = tuple(int(g) for g in m.groups()[1:])
    return rows


def total(rows):
    e = sum(r[0] for r in rows.values())
    h = sum(r[1] for r in rows.values())
    f = sum(r[2] for r in rows.values())
    n = sum(r[3] for r in rows.values())
    return e, h, f, n


def pct(h, e):
    return f'{100.0 * h / e:.1f} %' if e else '—'


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser()
    ap.add_argument('--corpus', default=os.path.join(root, '..', 'shared', 'toc-corpus'))
    ap.add_argument('--build', default=os.path.join(root, 'build'))
    a = ap.parse_args()
    manifest = os.path.join(a.corpus, 'MANIFEST.tsv')
    books = [r['file'] for r in csv.DictReader(open(manifest), delimiter='\t')]
    harness = f"{os.path.join(a.build, 'rules_harness')} --manifest {manifest}"
    legacy = score(a.corpus, f"{os.path.join(a.build, 'fenmark')} --rules legacy --json", books)
    ext = score(a.corpus, harness, books)

    print('| book | expected | legacy hits | legacy false | extended hits | recall | false | entries |')
    print('|---|---|---|---|---|---|---|---|')
    for b in books:
        e, h, f, n = ext[b]
        print(f'| {b[:-4]} | {e} | {legacy[b][1]} | {legacy[b][2]} | {h} | {pct(h, e)} | {f} | {n} |')
    e, h, f, n = total(ext)
    le, lh, lf, _ = total(legacy)
    under = sum(1 for r in ext.values() if r[0] and r[1] < 0.95 * r[0])
    print(f'| **total** | **{e}** | **{lh} ({pct(lh, le)})** | **{lf}** | **{h}** | **{pct(h, e)}** '
          f'| **{f} ({100.0 * f / n:.2f} % of {n})** | **{n}** |')
    print(f'\nBooks under 95 %: {under}.\n')

    print('| rule switched off | recall | false | hits lost | false added | books it gains on |')
    print('|---|---|---|---|---|---|')
    for rule in RULES:
        off = score(a.corpus, f'{harness} --off {rule}', books)
        oe, oh, of, _ = total(off)
        gains = [b[:-4] for b in books if off[b][1] < ext[b][1] or off[b][2] > ext[b][2]]
        print(f'| {rule} | {pct(oh, oe)} | {of} | {h - oh} | {of - f} | {len(gains)}'
              f'{": " + ", ".join(gains) if 0 < len(gains) <= 6 else ""} |')


if __name__ == '__main__':
    main()

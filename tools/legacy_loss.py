#!/usr/bin/env python3
"""Checks that the extended rules keep every labelled heading the legacy rule finds.

  tools/legacy_loss.py [--corpus DIR] [--build DIR] [BOOK...]

For each book of the labelled corpus (DIR/MANIFEST.tsv, DIR/labels/BOOK.tsv; default
../shared/toc-corpus), runs `fenmark --rules legacy --json` and `fenmark --rules extended --json`
and lists each labelled heading line (di, pro, num) the legacy rules find and the extended rules
do not, with the named guard that turned it away (`rules_harness --guards`). A line lost with no
guard is a fault: the exit status is then 1. Prints one line per book with losses and a total.
"""
import argparse, bisect, csv, json, os, subprocess, sys

HEADING = ('di', 'pro', 'num')


def entries(cmd):
    out = subprocess.run(cmd, capture_output=True, check=True)
    return json.loads(out.stdout.decode('utf-8') or '[]')


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser()
    ap.add_argument('books', nargs='*')
    ap.add_argument('--corpus', default=os.path.join(root, '..', 'shared', 'toc-corpus'))
    ap.add_argument('--build', default=os.path.join(root, 'build'))
    a = ap.parse_args()
    manifest = os.path.join(a.corpus, 'MANIFEST.tsv')
    books = a.books or [r['file'] for r in csv.DictReader(open(manifest), delimiter='\t')]
    tool = os.path.join(a.build, 'fenmark')
    harness = os.path.join(a.build, 'rules_harness')
    found = kept = 0
    lost = {}
    faults = 0
    for book in books:
        path = os.path.join(a.corpus, book)
        rows = list(csv.DictReader(open(os.path.join(a.corpus, 'labels', book + '.tsv'),
                                        encoding='utf-8'), delimiter='\t'))
        labels = [(int(r['start']), int(r['end']), r['kind'], int(r['line']), r['text'])
                  for r in rows]
        starts = [l[0] for l in labels]

        def lines(ents):
            hit = set()
            for e in ents:
                i = bisect.bisect_right(starts, int(e['offset'])) - 1
                if i >= 0 and labels[i][0] <= int(e['offset']) <= labels[i][1]:
                    hit.add(i)
            return hit

        legacy = {i for i in lines(entries([tool, '--rules', 'legacy', '--json', path]))
                  if labels[i][2] in HEADING}
        extended = lines(entries([tool, '--rules', 'extended', '--json', path]))
        guards = {}
        for g in entries([harness, '--manifest', manifest, '--guards', path]):
            i = bisect.bisect_right(starts, int(g['offset'])) - 1
            if i >= 0 and labels[i][0] <= int(g['offset']) <= labels[i][1]:
                guards[i] = g['guard']
        found += len(legacy)
        kept += len(legacy & extended)
        for i in sorted(legacy - extended):
            guard = guards.get(i, 'none')
            lost[guard] = lost.get(guard, 0) + 1
            if guard == 'none':
                faults += 1
            print(f'{book}\tline {labels[i][3]}\t{guard}\t{labels[i][4].strip()}')
    by_guard = ', '.join(f'{g} {n}' for g, n in sorted(lost.items())) or 'none'
    print(f'legacy headings: {found} found by the legacy rules, {kept} kept by the extended rules, '
          f'{found - kept} turned away ({by_guard}), {faults} lost with no guard, books {len(books)}')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env bash
# Makes tests/data/corpus/ and data/sample/ from the novels in ../shared/corpus/.
#
# Each excerpt keeps the opening lines of several chapters (heading included), so that a file
# spans several 10240-byte blocks and holds several headings. The excerpts are then written in
# the encodings and line ends the library reads: NOVEL.ENCODING.EOL.txt.
#
# usage: tests/data/make_corpus.sh [CORPUS_DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
src=${1:-$root/../shared/corpus}
out=$root/tests/data/corpus
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C

# excerpt FILE MAXCHAPTERS BYTES_PER_CHAPTER KEEP_PREAMBLE: the first lines of each chapter.
excerpt() {
  awk -v max="$2" -v per="$3" -v pre="$4" '
    { sub(/^\357\273\277/, ""); sub(/\r$/, "") }
    /第(一|二|三|四|五|六|七|八|九|十)+(回|章)/ && length($0) < 200 {
      if (++n > max) exit
      taken = 0
    }
    (n == 0 && pre) || (n > 0 && taken < per) { print; taken += length($0) + 1 }
  ' "$1"
}

excerpt "$src/sanguo-utf8.txt" 6 8000 1 >"$tmp/sanguo"
excerpt "$src/xiyouji-utf8-bom.txt" 6 8000 1 >"$tmp/xiyouji"
# From the second chapter on, its heading at the very first byte of the file (the leading space
# dropped). The first chapter is left out because 一 (U+4E00) right after the marker has a zero
# byte that would make UTF-16 without a byte-order mark read as the wrong byte order.
awk '/^ 第二章/ { go = 1; sub(/^ /, "") } go' "$src/weicheng-utf8.txt" >"$tmp/weicheng.all"
excerpt "$tmp/weicheng.all" 6 8000 0 >"$tmp/weicheng"

# convert NOVEL ENCODING EOL
convert() {
  local text=$tmp/$1 file=$out/$1.$2.$3.txt
  if [ "$3" = crlf ]; then
    sed 's/$/\r/' "$text" >"$tmp/eol"
  else
    cp "$text" "$tmp/eol"
  fi
  case $2 in
    gbk) iconv -f UTF-8 -t CP936 "$tmp/eol" >"$file" ;;
    utf8) cp "$tmp/eol" "$file" ;;
    utf8-bom) { printf '\357\273\277'; cat "$tmp/eol"; } >"$file" ;;
    utf16le) iconv -f UTF-8 -t UTF-16LE "$tmp/eol" >"$file" ;;
    utf16le-bom) { printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$tmp/eol"; } >"$file" ;;
    utf16be) iconv -f UTF-8 -t UTF-16BE "$tmp/eol" >"$file" ;;
    utf16be-bom) { printf '\376\377'; iconv -f UTF-8 -t UTF-16BE "$tmp/eol"; } >"$file" ;;
  esac
}

rm -rf "$out"
mkdir -p "$out"
# Every encoding with both line ends, spread over the three novels.
convert sanguo utf8 lf
convert sanguo utf8-bom crlf
convert sanguo gbk crlf
convert sanguo utf16le crlf
convert sanguo utf16be-bom lf
convert xiyouji utf8-bom lf
convert xiyouji utf8 crlf
convert xiyouji gbk lf
convert xiyouji utf16le-bom lf
convert xiyouji utf16be crlf
convert weicheng utf8 lf
convert weicheng gbk lf
convert weicheng utf16le lf
convert weicheng utf16le-bom crlf
convert weicheng utf16be lf
convert weicheng utf16be-bom crlf

# A real GBK file, bytes untouched: the end of the book, whose candidates (。第二场, 的第二部分
# and the like) are no headings.
sed -n '1341,$p' "$src/huangyuanlang-gbk.txt" >"$out/huangyuanlang.gbk.lf.txt"

# The GBK files must decode with our code page 936 table to exactly the excerpt, each character
# back to the bytes it came from, or the offsets would not be exact.
python3 - "$root/data/codepages/cp936-decode.txt" "$out" "$tmp" <<'EOF'
import sys, pathlib
table, out, tmp = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
decode = {}
for line in open(table):
    if line.startswith('#') or not line.strip():
        continue
    seq, unit = line.split()[:2]
    decode[bytes.fromhex(seq)] = chr(int(unit, 16))
for f in sorted(out.glob('*.gbk.*.txt')):
    data, i, text = f.read_bytes(), 0, []
    while i < len(data):
        n = 1 if data[i] < 0x81 or data[i] == 0xFF else 2
        seq = data[i:i + n]
        if seq[0] < 0x80:
            text.append(chr(seq[0]))
        elif seq in decode:
            text.append(decode[seq])
        else:
            sys.exit(f'{f.name}: byte sequence {seq.hex()} at {i} is not in code page 936')
        i += n
    novel, eol = f.name.split('.')[0], f.name.split('.')[2]
    source = tmp / novel
    if source.exists():
        want = source.read_text('utf-8')
        if eol == 'crlf':
            want = want.replace('\n', '\r\n')
        if ''.join(text) != want:
            sys.exit(f'{f.name}: does not decode to its excerpt')
EOF

# The bundled sample: the opening of the first twelve chapters of Journey to the West, as
# distributed (UTF-8 with a byte-order mark, LF).
mkdir -p "$root/data/sample"
{ printf '\357\273\277'; excerpt "$src/xiyouji-utf8-bom.txt" 12 2500 1; } \
  >"$root/data/sample/xiyouji.txt"

ls -l "$out" "$root/data/sample"
du -sh "$out"

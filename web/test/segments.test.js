import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";

import { scan, decode } from "../index.node.js";
import { segments } from "../demo/segments.js";
import { booksIn, corpusDir, excerptDir } from "./support.js";

// The reader shows a book as its headings and the stretches between them, each decoded on its
// own: together they must be the whole book, with every cut where a line ends.
test("the reader's stretches and headings put together are the whole book", () => {
  for (const book of [...booksIn(corpusDir), ...booksIn(excerptDir)]) {
    const bytes = readFileSync(book);
    const { encoding, headings } = scan(bytes);
    const lineEndBefore = (at) =>
      encoding === "utf-16le" ? bytes[at - 2] === 0x0a && bytes[at - 1] === 0
      : encoding === "utf-16be" ? bytes[at - 2] === 0 && bytes[at - 1] === 0x0a
      : bytes[at - 1] === 0x0a;
    // Small pieces, so that every book is cut between its headings too.
    for (const piece of [1000, 1 << 20]) {
      const list = segments(bytes, encoding, headings, piece);
      let text = "";
      let at = 0;
      for (const s of list) {
        if (s.heading >= 0) {
          const h = headings[s.heading];
          assert.equal(h.offset, at, `${path.basename(book)}: the heading follows the stretch before`);
          text += decode(bytes.subarray(h.offset, h.offset + h.length), encoding);
          assert.equal(s.start, h.offset + h.length, path.basename(book));
        } else {
          assert.equal(s.start, at, `${path.basename(book)}: pieces follow each other`);
          assert.ok(at === 0 || lineEndBefore(at), `${path.basename(book)}: a cut at ${at}`);
        }
        text += decode(bytes.subarray(s.start, s.end), encoding);
        at = s.end;
      }
      assert.equal(at, bytes.length, path.basename(book));
      assert.equal(text, decode(bytes, encoding), `${path.basename(book)}, pieces of ${piece}`);
    }
  }
});

test("a book without headings, and an empty one", () => {
  const bytes = new TextEncoder().encode("一\n二\n三\n");
  assert.deepEqual(segments(bytes, "utf-8", [], 2),
                   [{ heading: -1, start: 0, end: 4 }, { heading: -1, start: 4, end: 8 },
                    { heading: -1, start: 8, end: 12 }]);
  assert.deepEqual(segments(new Uint8Array(0), "utf-8", []), []);
});

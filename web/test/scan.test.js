import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";

import { scan, decode, RULES } from "../index.node.js";
import { booksIn, commonFields, corpusDir, excerptDir, haveShared, nativeHeadings, sharedDir,
         skipUnlessModern } from "./support.js";

const nameEncodings = { utf8: "utf-8", utf16le: "utf-16le", utf16be: "utf-16be", gbk: "gbk",
                        big5: "big5" };
const committed = [...booksIn(corpusDir), ...booksIn(excerptDir)];

function compareWithNative(book, rules) {
  const { encoding, headings } = scan(readFileSync(book), { rules });
  const native = nativeHeadings(book, rules);
  const [theirs, ours] = commonFields(native, headings);
  assert.deepEqual(ours, theirs, `${path.basename(book)}, ${rules} rules`);
  for (const h of native) {
    if ("encoding" in h) assert.equal(encoding, h.encoding, path.basename(book));
  }
}

test("the encoding named in each committed excerpt's file name is detected", () => {
  for (const book of committed) {
    const named = path.basename(book).split(".")[1].replace(/-bom$/, "");
    assert.equal(scan(readFileSync(book)).encoding, nameEncodings[named], path.basename(book));
  }
});

test("committed excerpts: the same headings as the native tool", { skip: skipUnlessModern() },
     () => {
  for (const book of committed) {
    for (const rules of RULES) compareWithNative(book, rules);
  }
});

test("dev-set books: the same headings as the native tool",
     { skip: !haveShared ? `${sharedDir} is absent` : skipUnlessModern() }, () => {
  for (const book of booksIn(sharedDir)) {
    for (const rules of RULES) compareWithNative(book, rules);
  }
});

// The offset is the heading's first character and the length runs to its line's end; the text
// is what the rules keep of that line, so it starts the line.
test("each heading's bytes decode to its line, which starts with its text", () => {
  const books = haveShared ? [...committed, ...booksIn(sharedDir)] : committed;
  let seen = 0;
  for (const book of books) {
    const bytes = readFileSync(book);
    const { encoding, headings } = scan(bytes);
    for (const h of headings) {
      const shown = decode(bytes.subarray(h.offset, h.offset + h.length), encoding);
      const where = `${path.basename(book)} line ${h.line}`;
      assert.ok(shown.replace(/\s/g, "").startsWith(h.text.replace(/\s/g, "")), where);
      assert.equal(shown[0], h.text[0], where);
      assert.ok(!/[\r\n]/.test(shown), where);
      ++seen;
    }
  }
  assert.ok(seen > 0);
});

test("volume and part carry the enclosing headings", () => {
  for (const book of committed) {
    let volume = "";
    let part = "";
    for (const h of scan(readFileSync(book)).headings) {
      if (h.level === "volume") [volume, part] = [h.text, ""];
      if (h.level === "part") part = h.text;
      assert.equal(h.volume, volume, `${path.basename(book)} line ${h.line}`);
      assert.equal(h.part, part, `${path.basename(book)} line ${h.line}`);
    }
  }
});

test("an empty book and a book without headings", () => {
  assert.deepEqual(scan(new Uint8Array(0)).headings, []);
  assert.deepEqual(scan(new TextEncoder().encode("只有一行字，没有章节。\n")).headings, []);
});

test("a book in an encoding the library does not read is an error with its code", () => {
  const png = Uint8Array.from({ length: 2048 }, (_, i) => (i * 7919 + 13) % 256);
  const latin1 = Uint8Array.from(
    "Déjà l'été : à côté de la forêt, où naît la rivière.\n".repeat(10),
    (c) => c.charCodeAt(0),
  );
  for (const bytes of [png, latin1]) {
    assert.throws(() => scan(bytes), {
      code: -6,
      message: "fenmark: not a text encoding this library reads",
    });
  }
});

test("bad arguments are refused before the library sees them", () => {
  assert.throws(() => scan("第一章"), TypeError);
  assert.throws(() => scan(new Uint8Array(4), { rules: "strict" }), RangeError);
  assert.ok(RULES.includes("legacy"));
  assert.throws(() => decode(new Uint8Array(4), "latin1"), RangeError);
});

import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";

import { scan, decode } from "../index.node.js";
import { booksIn, corpusDir, excerptDir, haveShared, sharedDir } from "./support.js";

// The platform's decoders agree with the library's on well-formed text: what the page shows is
// what a browser would show, and the offsets index the same characters.
const whatwg = { "utf-8": "utf-8", "utf-16le": "utf-16le", "utf-16be": "utf-16be", gbk: "gbk",
                 big5: "big5" };

test("whole books decode as the platform's decoder has them", () => {
  const books = [...booksIn(corpusDir), ...booksIn(excerptDir)];
  if (haveShared) books.push(...booksIn(sharedDir));
  for (const book of books) {
    const bytes = readFileSync(book);
    const { encoding } = scan(bytes);
    const expected = new TextDecoder(whatwg[encoding]).decode(bytes);
    const shown = decode(bytes, encoding);
    if (shown !== expected) {
      let at = 0;
      while (shown[at] === expected[at]) ++at;
      assert.fail(`${path.basename(book)} (${encoding}) differs at unit ${at}: ` +
                  `${JSON.stringify(shown.slice(at, at + 8))} vs ` +
                  `${JSON.stringify(expected.slice(at, at + 8))}`);
    }
  }
});

test("a character cut by the end of the bytes is left out", () => {
  const cases = [
    ["gbk", [0xb5, 0xda, 0xd2, 0xbb, 0xd5], "第一"],
    ["big5", [0xb2, 0xc4, 0xa4, 0x40, 0xa6], "第一"],
    ["utf-8", [0xe7, 0xac, 0xac, 0xe4, 0xb8], "第"],
    ["utf-16le", [0x2c, 0x7b, 0x00], "第"],
    ["utf-16be", [0x7b, 0x2c, 0x4e], "第"],
  ];
  for (const [encoding, bytes, text] of cases) {
    assert.equal(decode(Uint8Array.from(bytes), encoding), text, encoding);
  }
});

test("a byte-order mark is not shown", () => {
  assert.equal(decode(Uint8Array.from([0xef, 0xbb, 0xbf, 0x41]), "utf-8"), "A");
  assert.equal(decode(Uint8Array.from([0xff, 0xfe, 0x41, 0x00]), "utf-16le"), "A");
});

// The reader page in Debian's Chromium: the tree against the native tool's list, a click on a
// chapter, and the screenshot the README shows.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { scan } from "../index.node.js";
import { corpusDir, excerptDir, haveShared, nativeHeadings, nativeIsModern, sharedDir,
         web } from "../test/support.js";
import { launchReader, openBook } from "../tools/chromium.mjs";

// GBK and Big5 books from the dev set, else committed excerpts: one without a heading, one of
// chapters, one with volumes for the screenshot.
const books = haveShared
  ? [[path.join(sharedDir, "huangyuanlang-gbk.txt"), "gbk"],
     [path.join(sharedDir, "b5-hongloumeng.txt"), "big5"],
     [path.join(sharedDir, "langyabang.txt"), "gbk", "screenshot"]]
  : [[path.join(corpusDir, "huangyuanlang.gbk.lf.txt"), "gbk"],
     [path.join(excerptDir, "hongloumeng.big5.txt"), "big5"],
     [path.join(corpusDir, "sanguo.gbk.crlf.txt"), "gbk", "screenshot"]];

let reader;
before(async () => {
  reader = await launchReader();
});
after(async () => {
  await reader?.close();
});

// The tree as the page shows it: each entry's text, offset and level, in order.
function treeOf(page) {
  return page.$$eval("#toc a", (links) => links.map((a) => ({
    text: a.textContent,
    offset: Number(a.dataset.offset),
    level: a.parentElement.className,
  })));
}

// Where the entry's parent entry is: volumes at the top, parts under volumes, chapters under the
// nearest part or volume before them.
function parentsOf(page) {
  return page.$$eval("#toc a", (links) => links.map((a) => {
    const parent = a.parentElement.parentElement.closest("li");
    return parent ? Number(parent.firstChild.dataset.index) : -1;
  }));
}

function expectedParents(headings) {
  let volume = -1;
  let part = -1;
  return headings.map((h, i) => {
    if (h.level === "volume") {
      [volume, part] = [i, -1];
      return -1;
    }
    if (h.level === "part") {
      part = i;
      return volume;
    }
    return part >= 0 ? part : volume;
  });
}

async function inView(page, selector) {
  return page.$eval(selector, (node) => {
    const r = node.getBoundingClientRect();
    const pane = document.getElementById("text").getBoundingClientRect();
    return r.top >= pane.top - 1 && r.bottom <= pane.bottom;
  });
}

for (const [book, encoding, screenshot] of books) {
  test(`reader: ${path.basename(book)}`, async () => {
    const page = await reader.context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await openBook(page, reader.origin, book);

    // Without the modern native tool, the package's own scan stands in: the tree is then
    // checked against the same module, not against the native list.
    const expected = nativeIsModern() ? nativeHeadings(book) : scan(readFileSync(book)).headings;
    assert.deepEqual(await treeOf(page),
                     expected.map((h) => ({ text: h.text, offset: h.offset, level: h.level })));
    assert.deepEqual(await parentsOf(page), expectedParents(expected));
    assert.equal(await page.getAttribute("body", "data-encoding"), encoding);
    assert.equal(Number(await page.getAttribute("body", "data-headings")), expected.length);
    const bytes = readFileSync(book);
    const decoder = new TextDecoder(encoding);

    if (expected.length === 0) {
      // The whole book is text: its start is shown as the book has it.
      await page.waitForFunction(() => !document.querySelector("#text .body").matches(".pending"));
      const shown = await page.$eval("#text .body", (b) => b.textContent.slice(0, 200));
      const book = decoder.decode(bytes.subarray(0, 2000)).replace(/\r\n?/g, "\n");
      assert.ok(shown.length > 0 && book.startsWith(shown));
    } else {
      // A chapter well down the book: its heading comes into view, its text after it.
      const target = expected.findLastIndex((h, i) => h.level === "chapter" &&
                                                      i <= expected.length * 0.7);
      await page.click(`#toc a[data-index="${target}"]`);
      await page.waitForFunction(
        (i) => !document.querySelector(`#h${i} + .body`).matches(".pending"), target);
      assert.equal(await page.textContent(`#h${target}`), expected[target].text);
      assert.ok(await inView(page, `#h${target}`), "the heading is in view");
      assert.equal(await page.getAttribute("#toc a.active", "data-index"), String(target));
      const shown = await page.$eval(`#h${target} + .body`, (b) => b.textContent.slice(0, 200));
      const from = expected[target].offset + expected[target].length;
      const book = decoder.decode(bytes.subarray(from, from + 2000)).replace(/\r\n?/g, "\n");
      assert.ok(book.replace(/^\n/, "").startsWith(shown));
    }

    // The README's picture comes from the dev-set book; an excerpt's goes to the temp dir.
    if (screenshot) {
      const file = haveShared ? path.join(web, "demo", "screenshot.png")
                              : path.join(tmpdir(), "fenmark-reader.png");
      await page.screenshot({ path: file });
    }
    assert.deepEqual(errors, []);
    await page.close();
  });
}

test("reader: a book dropped on the page, in UTF-16", async () => {
  const book = path.join(corpusDir, "weicheng.utf16be-bom.crlf.txt");
  const bytes = readFileSync(book);
  const page = await reader.context.newPage();
  await page.goto(`${reader.origin}/demo/`);
  const drop = await page.evaluateHandle((content) => {
    const data = new DataTransfer();
    data.items.add(new File([Uint8Array.from(content)], "dropped.txt", { type: "text/plain" }));
    return data;
  }, [...bytes]);
  await page.dispatchEvent("#text", "drop", { dataTransfer: drop });
  await page.waitForSelector("body[data-state=ready]");
  const { encoding, headings } = scan(bytes);
  assert.equal(await page.getAttribute("body", "data-encoding"), encoding);
  assert.deepEqual(await page.$$eval("#toc a", (links) => links.map((a) => a.textContent)),
                   headings.map((h) => h.text));
  assert.match(await page.textContent("#status"), new RegExp(`utf-16be, ${headings.length} headings`));
  await page.close();
});

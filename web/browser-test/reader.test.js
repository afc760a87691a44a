// The reader page in Debian's Chromium: contents against the native tool's list, chapters one
// at a time, a phone's width, night mode, search, the place kept across a reload, files that are
// no books, and an EPUB from the page that epubcheck passes. Also the README's screenshots.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { scan } from "../index.node.js";
import { corpusDir, excerptDir, haveShared, nativeHeadings, nativeIsModern, sharedDir,
         web } from "../test/support.js";
import { launchReader, openBook } from "../tools/chromium.mjs";

// GBK and Big5 books from the dev set, else committed excerpts: one without a heading, one of
// chapters, one with volumes for the screenshots.
const books = haveShared
  ? [[path.join(sharedDir, "huangyuanlang-gbk.txt"), "gbk"],
     [path.join(sharedDir, "b5-hongloumeng.txt"), "big5"],
     [path.join(sharedDir, "langyabang.txt"), "gbk", "screenshot"]]
  : [[path.join(corpusDir, "huangyuanlang.gbk.lf.txt"), "gbk"],
     [path.join(excerptDir, "hongloumeng.big5.txt"), "big5"],
     [path.join(corpusDir, "sanguo.gbk.crlf.txt"), "gbk", "screenshot"]];

const scratch = mkdtempSync(path.join(tmpdir(), "fenmark-reader-test-"));
let reader;
before(async () => {
  reader = await launchReader();
});
after(async () => {
  await reader?.close();
  rmSync(scratch, { recursive: true, force: true });
});

function writeBook(name, content) {
  const file = path.join(scratch, name);
  writeFileSync(file, content);
  return file;
}

// A book of 3 MB: 300 chapters of about 10 KB, a phrase only in the last one.
const PHRASE = "青铜门后的秘密";
function bigBook() {
  const paragraph = "　　山路很长，雨一直下着，他走了很久才看见远处的灯火，心里想着家中的老母亲。\n";
  let text = "";
  for (let k = 1; k <= 300; ++k) {
    text += `第${k}章 长路\n${paragraph.repeat(90)}`;
    if (k === 300) text += `　　原来${PHRASE}就在这里。\n${paragraph.repeat(3)}`;
  }
  return writeBook("big.txt", text);
}

async function newPage(options) {
  const page = await reader.context.newPage();
  if (options?.viewport) await page.setViewportSize(options.viewport);
  page.errors = [];
  page.on("pageerror", (e) => page.errors.push(e.message));
  return page;
}

const chapterShown = (page, index) =>
  page.waitForFunction((i) => document.body.dataset.chapter === String(i), index);

// The contents as the page shows them: per entry its text, offset, level and the index of the
// entry it is nested under (-1 at the top).
function treeOf(page) {
  return page.$$eval("#toc a", (links) => links.map((a) => {
    const parent = a.parentElement.parentElement.closest("li");
    return {
      text: a.textContent,
      offset: Number(a.dataset.offset),
      level: a.parentElement.className,
      parent: parent ? Number(parent.querySelector(":scope > a").dataset.index) : -1,
    };
  }));
}

// Volumes at the top, parts under volumes, chapters under the nearest part or volume.
function expectedParents(headings, first) {
  let volume = -1;
  let part = -1;
  return headings.map((h, i) => {
    if (h.level === "volume") {
      [volume, part] = [i + first, -1];
      return -1;
    }
    if (h.level === "part") {
      part = i + first;
      return volume;
    }
    return part >= 0 ? part : volume;
  });
}

for (const [book, encoding, screenshot] of books) {
  test(`reader: ${path.basename(book)}`, async () => {
    const page = await newPage();
    await openBook(page, reader.origin, book);
    // Without the modern native tool, the package's own scan stands in.
    const expected = nativeIsModern() ? nativeHeadings(book) : scan(readFileSync(book)).headings;
    assert.equal(await page.getAttribute("body", "data-encoding"), encoding);
    assert.equal(Number(await page.getAttribute("body", "data-headings")), expected.length);
    const tree = await treeOf(page);

    if (expected.length === 0) {
      // Numbered parts, said so on the page.
      assert.ok(tree.length > 1);
      assert.deepEqual(tree.map((e) => e.text), tree.map((e, k) => String(k + 1)));
      assert.match(await page.textContent("#notice"), /no headings.*numbered parts/);
      assert.equal(await page.textContent(".part-mark"), `1 / ${tree.length}`);
    } else {
      // The headings, in order and nested, after one entry for the text before the first.
      const first = tree.length - expected.length;
      assert.ok(first === 0 || first === 1);
      assert.deepEqual(tree.slice(first).map(({ text, offset, level }) => ({ text, offset, level })),
                       expected.map(({ text, offset, level }) => ({ text, offset, level })));
      assert.deepEqual(tree.slice(first).map((e) => e.parent), expectedParents(expected, first));
      // A chapter well down the book: its heading, then its first paragraph as the book has it.
      const target = expected.findLastIndex((h, i) => h.level === "chapter" &&
                                                      i <= expected.length * 0.7);
      await page.click(`#toc a[data-index="${target + first}"]`);
      await chapterShown(page, target + first);
      assert.equal(await page.textContent("#chapter .heading"), expected[target].text);
      assert.equal(await page.getAttribute("#toc a.active", "data-index"), String(target + first));
      const shown = await page.$eval("#chapter p", (p) => p.textContent.trim());
      const from = expected[target].offset + expected[target].length;
      const text = new TextDecoder(encoding).decode(readFileSync(book).subarray(from, from + 20000));
      assert.ok(shown.length > 0 && text.includes(shown), shown);
    }

    if (screenshot) {
      // The README's pictures come from the dev-set book; an excerpt's go to the temp dir.
      const dir = haveShared ? path.join(web, "demo") : scratch;
      await page.screenshot({ path: path.join(dir, "screenshot.png") });
      // A phone's width at night.
      await page.setViewportSize({ width: 390, height: 780 });
      await page.click("#theme");
      await page.waitForTimeout(400);  // the contents slide away
      await page.screenshot({ path: path.join(dir, "screenshot-narrow.png") });
      await page.evaluate(() => localStorage.removeItem("fenmark-theme"));
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test("reader: a book dropped on the page, in UTF-16", async () => {
  const book = path.join(corpusDir, "weicheng.utf16be-bom.crlf.txt");
  const bytes = readFileSync(book);
  const page = await newPage();
  await page.goto(`${reader.origin}/demo/`);
  const drop = await page.evaluateHandle((content) => {
    const data = new DataTransfer();
    data.items.add(new File([Uint8Array.from(content)], "dropped.txt", { type: "text/plain" }));
    return data;
  }, [...bytes]);
  await page.dispatchEvent("#text", "drop", { dataTransfer: drop });
  await page.waitForFunction(() => document.body.dataset.book === "dropped.txt" &&
                                   document.body.dataset.state === "ready");
  const { encoding, headings } = scan(bytes);
  assert.equal(await page.getAttribute("body", "data-encoding"), encoding);
  const labels = await page.$$eval("#toc a", (links) => links.map((a) => a.textContent));
  assert.deepEqual(labels.slice(labels.length - headings.length), headings.map((h) => h.text));
  assert.match(await page.textContent("#status"), new RegExp(`utf-16be, ${headings.length} headings`));
  await page.close();
});

test("reader: at 390 px the text holds 18 characters a line and the contents are a drawer",
     async () => {
  const page = await newPage({ viewport: { width: 390, height: 800 } });
  await openBook(page, reader.origin, path.join(corpusDir, "sanguo.gbk.crlf.txt"));
  await chapterShown(page, 0);
  const perLine = await page.$eval("#chapter p", (p) =>
    p.clientWidth / parseFloat(getComputedStyle(p).fontSize));
  assert.ok(perLine >= 18, `${perLine.toFixed(1)} characters a line`);
  const tocRight = () => page.$eval("#toc", (t) => t.getBoundingClientRect().right);
  assert.ok(await tocRight() <= 0, "the contents wait off screen");
  await page.click("#contents");
  await page.waitForFunction(() => document.getElementById("toc").getBoundingClientRect().left >= 0);
  await page.click('#toc a[data-index="2"]');
  await chapterShown(page, 2);
  await page.waitForFunction(() => document.getElementById("toc").getBoundingClientRect().right <= 0);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("reader: night mode follows the system and has a switch", async () => {
  const context = await reader.context.browser()?.newContext?.({ colorScheme: "dark" });
  const page = context ? await context.newPage() : await newPage();
  if (!context) await page.emulateMedia({ colorScheme: "dark" });
  await page.goto(`${reader.origin}/demo/`);
  const background = () => page.$eval("body", (b) => getComputedStyle(b).backgroundColor);
  const dark = (rgb) => rgb.match(/\d+/g).slice(0, 3).reduce((a, b) => a + Number(b), 0) < 200;
  await page.evaluate(() => localStorage.removeItem("fenmark-theme"));
  await page.reload();
  assert.equal(await page.getAttribute("html", "data-theme"), "dark");
  assert.ok(dark(await background()));
  await page.click("#theme");
  assert.equal(await page.getAttribute("html", "data-theme"), "light");
  assert.ok(!dark(await background()));
  await page.reload();
  assert.equal(await page.getAttribute("html", "data-theme"), "light", "the switch is kept");
  await page.evaluate(() => localStorage.removeItem("fenmark-theme"));
  await (context ?? page).close();
});

test("reader: search finds a phrase in the last chapter of a 3 MB book and jumps to it",
     async () => {
  const book = bigBook();
  assert.ok(readFileSync(book).length > 3e6);
  const page = await newPage();
  await openBook(page, reader.origin, book);
  await page.fill("#query", PHRASE);
  await page.press("#query", "Enter");
  await page.waitForSelector("#hits .hit");
  assert.equal(await page.getAttribute("body", "data-hits"), "1");
  await page.click("#hits .hit");
  await chapterShown(page, 299);
  assert.equal(await page.textContent("#chapter .heading"), "第300章 长路");
  assert.equal(await page.textContent("#chapter mark"), PHRASE);
  const visible = await page.$eval("#chapter mark", (m) => {
    const r = m.getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight;
  });
  assert.ok(visible, "the hit is in view");
  await page.close();
});

test("reader: next and previous chapter, and a reload returns to the same chapter", async () => {
  const page = await newPage();
  await openBook(page, reader.origin, path.join(corpusDir, "sanguo.gbk.crlf.txt"));
  await chapterShown(page, 0);
  await page.click("#next");
  await chapterShown(page, 1);
  await page.keyboard.press("ArrowRight");
  await chapterShown(page, 2);
  await page.keyboard.press("ArrowRight");
  await chapterShown(page, 3);
  await page.keyboard.press("ArrowLeft");
  await chapterShown(page, 2);
  const heading = await page.textContent("#chapter .heading");
  await page.waitForFunction(() => document.body.dataset.saved === "2");
  await page.reload();
  await page.waitForFunction(() => document.body.dataset.state === "ready");
  await chapterShown(page, 2);
  assert.equal(await page.textContent("#chapter .heading"), heading);
  assert.equal(await page.getAttribute("body", "data-book"), "sanguo.gbk.crlf.txt");
  await page.close();
});

test("reader: a volume folds and unfolds", async () => {
  const page = await newPage();
  const book = writeBook("volumes.txt",
    "第一卷 春\n第一章 起\n甲。\n第二章 承\n乙。\n第二卷 夏\n第三章 转\n丙。\n");
  await openBook(page, reader.origin, book);
  const shownEntries = () => page.$$eval("#toc a", (links) =>
    links.filter((a) => a.getClientRects().length > 0).map((a) => a.textContent));
  assert.deepEqual(await shownEntries(), ["第一卷 春", "第一章 起", "第二章 承", "第二卷 夏", "第三章 转"]);
  await page.click("#toc li.volume >> nth=0 >> button.fold");
  assert.deepEqual(await shownEntries(), ["第一卷 春", "第二卷 夏", "第三章 转"]);
  await page.click("#toc li.volume >> nth=0 >> button.fold");
  assert.equal((await shownEntries()).length, 5);
  await page.close();
});

test("reader: files that are no books are refused plainly", async () => {
  let seed = 7;
  const random = Uint8Array.from({ length: 50000 }, () => {
    seed = (seed * 1103515245 + 12345) >>> 0;
    return seed >>> 24;
  });
  const cases = [
    ["empty.txt", new Uint8Array(0), /empty/],
    ["image.txt", Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]),
     /PNG image/],
    ["program.txt", Uint8Array.from([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1, 0, ...new Array(200).fill(0)]),
     /ELF program/],
    ["noise.txt", random, /not text/],
  ];
  const page = await newPage();
  for (const [name, bytes, message] of cases) {
    await openBook(page, reader.origin, writeBook(name, bytes), undefined, true);
    assert.equal(await page.getAttribute("body", "data-state"), "refused", name);
    assert.match(await page.textContent("#status"), message, name);
    assert.equal(await page.$$eval("#chapter p", (p) => p.length), 0, name);
  }
  await page.close();
});

test("reader: the EPUB downloaded from the page passes epubcheck", async () => {
  const jar = "/usr/share/java/epubcheck.jar";
  assert.ok(existsSync(jar), "epubcheck is installed (scripts/install-web-deps.sh)");
  const page = await newPage();
  await openBook(page, reader.origin, path.join(corpusDir, "sanguo.gbk.crlf.txt"));
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  assert.equal(download.suggestedFilename(), "sanguo.gbk.crlf.epub");
  const file = path.join(scratch, "page.epub");
  await download.saveAs(file);
  const log = execFileSync("java", ["-jar", jar, file], { encoding: "utf8" });
  assert.match(log, /0 fatals \/ 0 errors \/ 0 warnings/, log);
  await page.close();
});

test("reader: opened from file:// it says why it cannot run", async () => {
  const page = await newPage();
  await page.goto(`file://${path.join(web, "demo", "index.html")}`);
  assert.equal(await page.getAttribute("body", "data-state"), "file");
  assert.match(await page.textContent("#status"), /file:\/\/.*serve/s);
  await page.close();
});

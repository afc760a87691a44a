// The book off the page's thread: its scan and chapters, each chapter's paragraphs, search
// through the whole book, and its EPUB, all by the library.
import { chapterXhtml, chapters, decode, init, scan, toEpub, RULES } from "../index.js";
import { emptyOrBinary, notText } from "./refuse.js";

// The library's result for a file in no encoding it reads.
const E_ENCODING = -6;
const SAMPLE = 64 * 1024;
const MAX_HITS = 500;

let book = { bytes: new Uint8Array(0), name: "", rules: "extended", encoding: "utf-8", plan: null };

function refuse(message) {
  self.postMessage({ type: "refused", message });
}

function open({ buffer, name, rules }) {
  const bytes = new Uint8Array(buffer);
  const early = emptyOrBinary(bytes);
  if (early) return refuse(early);
  const started = performance.now();
  let result;
  try {
    result = scan(bytes, { rules });
  } catch (e) {
    if (e.code === E_ENCODING || /encoding/.test(e.message)) return refuse(
      "This file is not text in an encoding this reader knows (UTF-8, UTF-16, GBK or Big5).");
    throw e;
  }
  const late = notText(decode(bytes.subarray(0, SAMPLE), result.encoding));
  if (late) return refuse(late);
  const plan = chapters(bytes, { name, rules });
  const ms = performance.now() - started;
  book = { bytes, name, rules, encoding: result.encoding, plan };
  self.postMessage({ type: "opened", encoding: result.encoding, headings: result.headings, plan,
                     size: bytes.length, ms });
}

// A chapter as its EPUB has it: the heading, then a paragraph per line with text (its
// indentation as text-indent); the paragraphs' text for search.
const ENTITIES = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"' };
const unescape = (html) => html.replace(/&(amp|lt|gt|quot);/g, (e) => ENTITIES[e]);

function chapterOf(index) {
  const xhtml = chapterXhtml(book.bytes, book.encoding, book.plan.chapters[index]);
  return xhtml.slice(xhtml.indexOf("<body>") + 6, xhtml.lastIndexOf("</body>"));
}

function paragraphsOf(index) {
  return [...chapterOf(index).matchAll(/<p[^>]*>(.*?)<\/p>/g)].map((m) => unescape(m[1]));
}

function search(query) {
  const hits = [];
  let total = 0;
  const chapterCount = book.plan.chapters.length;
  for (let k = 0; k < chapterCount; ++k) {
    paragraphsOf(k).forEach((p, i) => {
      for (let at = p.indexOf(query); at >= 0; at = p.indexOf(query, at + query.length)) {
        ++total;
        if (hits.length < MAX_HITS) {
          const from = Math.max(0, at - 16);
          hits.push({ chapter: k, paragraph: i, at, before: p.slice(from, at).trimStart(),
                      after: p.slice(at + query.length, at + query.length + 24) });
        }
      }
    });
  }
  return { hits, total };
}

self.onmessage = ({ data }) => {
  try {
    if (data.type === "open") {
      open(data);
    } else if (data.type === "chapter") {
      self.postMessage({ type: "chapter", index: data.index, body: chapterOf(data.index),
                         then: data.then });
    } else if (data.type === "search") {
      self.postMessage({ type: "hits", query: data.query, ...search(data.query) });
    } else if (data.type === "epub") {
      const epub = toEpub(book.bytes, { name: book.name, rules: book.rules });
      self.postMessage({ type: "epub", buffer: epub.buffer }, [epub.buffer]);
    }
  } catch (e) {
    self.postMessage({ type: "error", message: String(e.message ?? e) });
  }
};
init().then(
  () => self.postMessage({ type: "ready", rules: RULES }),
  (e) => self.postMessage({ type: "error", message: String(e.message ?? e) }));

// The EPUB writer for JavaScript, and the chapters it would make (which the reader page shows):
// the library's own code, as the tool's --epub.
import { _internals, ENCODINGS } from "./core.js";

const utf8 = new TextDecoder("utf-8");
const encoder = new TextEncoder();

function call(fn, book, { name = "", rules = "extended" } = {}) {
  const { wasm, ruleIds, toBytes } = _internals();
  const bytes = toBytes(book, "bytes");
  if (!(rules in ruleIds)) throw new RangeError(`fenmark: unknown rules ${rules}`);
  const nameBytes = encoder.encode(`${name}\0`);
  const at = wasm._malloc(Math.max(bytes.length, 1));
  const nameAt = wasm._malloc(nameBytes.length);
  if (at === 0 || nameAt === 0) throw new RangeError("fenmark: out of memory");
  try {
    wasm.HEAPU8.set(bytes, at);
    wasm.HEAPU8.set(nameBytes, nameAt);
    const code = wasm[fn](at, bytes.length, nameAt, ruleIds[rules]);
    if (code !== 0) {
      const error = new Error(`fenmark: ${wasm.UTF8ToString(wasm._fm_error_message(code))}`);
      error.code = code;
      throw error;
    }
    // The memory may have grown during the call: the view is taken after it.
    return wasm.HEAPU8.slice(wasm._fm_output(), wasm._fm_output() + wasm._fm_output_size());
  } finally {
    wasm._fm_output_release();
    wasm._free(nameAt);
    wasm._free(at);
  }
}

/** The EPUB of a book's bytes, as bytes. options.name: the file name the title falls back on. */
export function toEpub(bytes, options) {
  return call("_fm_epub", bytes, options);
}

/** The chapters of the book's EPUB: {title, language, numberedParts, chapters}. */
export function chapters(bytes, options) {
  return JSON.parse(utf8.decode(call("_fm_plan", bytes, options)));
}

/**
 * One chapter of chapters() as the XHTML document the EPUB holds: bytes are the book's, encoding
 * as scan() found it.
 */
export function chapterXhtml(book, encoding, chapter) {
  const id = ENCODINGS.indexOf(encoding);
  if (id < 0) throw new RangeError(`fenmark: unknown encoding ${encoding}`);
  const { wasm, toBytes } = _internals();
  const bytes = toBytes(book, "bytes");
  const part = bytes.subarray(chapter.start, chapter.end);
  const label = encoder.encode(`${chapter.label}\0`);
  const at = wasm._malloc(Math.max(part.length, 1));
  const labelAt = wasm._malloc(label.length);
  if (at === 0 || labelAt === 0) throw new RangeError("fenmark: out of memory");
  try {
    wasm.HEAPU8.set(part, at);
    wasm.HEAPU8.set(label, labelAt);
    const code = wasm._fm_chapter(at, part.length, id, chapter.level, labelAt);
    if (code !== 0) throw new Error(`fenmark: ${wasm.UTF8ToString(wasm._fm_error_message(code))}`);
    return utf8.decode(wasm.HEAPU8.subarray(wasm._fm_output(), wasm._fm_output() + wasm._fm_output_size()));
  } finally {
    wasm._fm_output_release();
    wasm._free(labelAt);
    wasm._free(at);
  }
}

// fenmark for JavaScript: the library's WebAssembly build, loaded once when this module is
// imported (top-level await), in Node and in browsers alike.
import createFenmarkModule from "./dist/fenmark-wasm.mjs";

export const ENCODINGS = ["utf-8", "utf-16be", "utf-16le", "gbk", "big5"];
export const LEVELS = ["volume", "part", "chapter", "section"];
const RULE_IDS = { legacy: 0, extended: 1 };
const WORDS_PER_HEADING = 15;

async function wasmBytes() {
  const url = new URL("./dist/fenmark-wasm.wasm", import.meta.url);
  if (url.protocol === "file:") {
    const { readFile } = await import("node:fs/promises");
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`fenmark: cannot load ${url}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The .wasm bytes are handed over here, so the generated loader never looks for them itself.
const wasm = await createFenmarkModule({ wasmBinary: await wasmBytes() });
const utf8 = new TextDecoder("utf-8");

/** The heading rules this build of the library knows; "extended" is the default where known. */
export const RULES = Object.keys(RULE_IDS).filter((r) => wasm._fm_has_rules(RULE_IDS[r]));
const defaultRules = RULES.includes("extended") ? "extended" : "legacy";
const utf16 = new TextDecoder("utf-16le");

function copyIn(bytes) {
  if (!(bytes instanceof Uint8Array)) throw new TypeError("fenmark: bytes must be a Uint8Array");
  // The module's memory is 32-bit, and its decoder counts in int.
  if (bytes.length > 0x7fffffff) throw new RangeError("fenmark: books of 2 GiB and more are refused");
  const at = wasm._malloc(Math.max(bytes.length, 1));
  if (at === 0) throw new RangeError("fenmark: out of memory");
  wasm.HEAPU8.set(bytes, at);
  return at;
}

function encodingId(encoding) {
  const id = ENCODINGS.indexOf(String(encoding).toLowerCase());
  if (id < 0) throw new RangeError(`fenmark: unknown encoding ${encoding}`);
  return id;
}

/** Finds the table of contents of a book's bytes. */
export function scan(bytes, { rules = defaultRules } = {}) {
  if (!RULES.includes(rules)) {
    throw new RangeError(`fenmark: rules ${rules} unknown to this build (${RULES.join(", ")})`);
  }
  const at = copyIn(bytes);
  try {
    const code = wasm._fm_scan(at, bytes.length, RULE_IDS[rules]);
    if (code < 0) {
      const message = `fenmark: ${wasm.UTF8ToString(wasm._fm_error_message(code))}`;
      throw Object.assign(new Error(message), { code });
    }
    // Views are taken after the scan: the memory may have grown during it.
    const count = wasm._fm_heading_count();
    const words = wasm.HEAPU32.subarray(wasm._fm_words() >>> 2,
                                        (wasm._fm_words() >>> 2) + count * WORDS_PER_HEADING);
    const pool = wasm.HEAPU8.subarray(wasm._fm_pool(), wasm._fm_pool() + wasm._fm_pool_size());
    const strings = new Map();
    const text = (start, length) => {
      const key = start * 4294967296 + length;
      let s = strings.get(key);
      if (s === undefined) strings.set(key, (s = utf8.decode(pool.subarray(start, start + length))));
      return s;
    };
    const wide = (k) => words[k] + words[k + 1] * 4294967296;
    const headings = new Array(count);
    for (let i = 0, k = 0; i < count; ++i, k += WORDS_PER_HEADING) {
      headings[i] = {
        text: text(words[k + 1], words[k + 2]),
        volume: text(words[k + 3], words[k + 4]),
        part: text(words[k + 5], words[k + 6]),
        level: LEVELS[words[k]],
        offset: wide(k + 7),
        length: wide(k + 9),
        line: wide(k + 11),
        chapter: text(words[k + 13], words[k + 14]),
      };
    }
    return { encoding: ENCODINGS[wasm._fm_encoding()], headings };
  } finally {
    wasm._fm_release();
    wasm._free(at);
  }
}

/** Decodes a book's bytes (or a stretch of them) for display, with the library's own decoders. */
export function decode(bytes, encoding) {
  const id = encodingId(encoding);
  const source = copyIn(bytes);
  // No byte gives more than one UTF-16 unit.
  const target = wasm._malloc(2 * bytes.length + 2);
  try {
    if (target === 0) throw new RangeError("fenmark: out of memory");
    const units = wasm._fm_decode(id, source, bytes.length, target);
    const s = utf16.decode(wasm.HEAPU8.subarray(target, target + 2 * units));
    // A byte-order mark is no part of the text shown.
    return s.charCodeAt(0) === 0xfeff ? s.slice(1) : s;
  } finally {
    wasm._free(target);
    wasm._free(source);
  }
}

export function version() {
  return wasm.UTF8ToString(wasm._fm_version());
}

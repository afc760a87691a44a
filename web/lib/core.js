// fenmark's WebAssembly build and the calls over it, the same in every environment. Nothing is
// loaded at import: init() loads the module, or the first call does where it can load it at once
// (Node); an entry point gives the ways it has to read the .wasm (setLoader).
import createSimd from "../dist/fenmark-wasm.mjs";
import createPlain from "../dist/fenmark-wasm-nosimd.mjs";

export const ENCODINGS = ["utf-8", "utf-16be", "utf-16le", "gbk", "big5"];
export const LEVELS = ["volume", "part", "chapter", "section"];
/** The heading rules; "extended" is the default. */
export const RULES = ["extended", "legacy"];
const RULE_IDS = { extended: 0, legacy: 1 };
const WORDS_PER_HEADING = 15;

// The smallest module with a SIMD instruction (i8x16.splat): valid only where SIMD is.
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
                                   0, 10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
const FILES = { true: "fenmark-wasm.wasm", false: "fenmark-wasm-nosimd.wasm" };

let wasm = null;
let pending = null;
/** Reads a .wasm over HTTP(S). */
export async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`fenmark: cannot load ${url}: HTTP ${response.status}`);
  return response.arrayBuffer();
}

let loader = { read: fetchBytes, readSync: null };

/** For the entry points: how .wasm files are read, asynchronously and (in Node) at once. */
export function setLoader(given) {
  loader = { ...loader, ...given };
}

function defaultURL(simd) {
  return new URL(`../dist/${FILES[simd]}`, import.meta.url);
}

function toBytes(data, what) {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new TypeError(`fenmark: ${what} must be a Uint8Array or an ArrayBuffer`);
}

// The generated loader instantiates through this hook, at once, from the compiled module.
function start(module, simd) {
  const m = {
    instantiateWasm(imports, done) {
      done(new WebAssembly.Instance(module, imports), module);
      return {};
    },
  };
  (simd ? createSimd : createPlain)(m);
  if (typeof m._fm_scan !== "function") throw new Error("fenmark: the module did not start");
  wasm = m;
  return { simd };
}

function chooseSimd(options) {
  return options.simd ?? WebAssembly.validate(SIMD_PROBE);
}

function urlFor(options, simd) {
  const given = options.wasmURL;
  if (typeof given === "function") return given(FILES[simd]);
  return given ?? defaultURL(simd);
}

/**
 * Loads the module; the first scan does it when not called (in Node). Options, at most one of
 * module (a WebAssembly.Module), wasm (its bytes) and wasmURL (a URL, or a function from the
 * file name, fenmark-wasm.wasm or fenmark-wasm-nosimd.wasm, to its URL); simd chooses the
 * build (default: whether the engine has SIMD). Resolves to { simd }. Later calls give the first
 * call's promise.
 */
export function init(options = {}) {
  if (pending) return pending;
  const simd = chooseSimd(options);
  pending = (async () => {
    let module = options.module;
    if (!module) {
      const bytes = options.wasm ?? (await loader.read(urlFor(options, simd)));
      module = await WebAssembly.compile(toBytes(bytes, "wasm"));
    }
    return start(module, simd);
  })();
  pending.catch(() => {
    pending = null;  // a failed load may be tried again
  });
  return pending;
}

function ready() {
  if (wasm) return wasm;
  if (!loader.readSync || pending) {
    throw new Error("fenmark: not loaded yet; await init() before the first scan");
  }
  const simd = chooseSimd({});
  const result = start(new WebAssembly.Module(loader.readSync(defaultURL(simd))), simd);
  pending = Promise.resolve(result);
  return wasm;
}

const utf8 = new TextDecoder("utf-8");
const utf16 = new TextDecoder("utf-16le");

function copyIn(m, bytes) {
  // The module's memory is 32-bit, and its decoder counts in int.
  if (bytes.length > 0x7fffffff) throw new RangeError("fenmark: books of 2 GiB and more are refused");
  const at = m._malloc(Math.max(bytes.length, 1));
  if (at === 0) throw new RangeError("fenmark: out of memory");
  m.HEAPU8.set(bytes, at);
  return at;
}

function encodingId(encoding) {
  const id = ENCODINGS.indexOf(String(encoding).toLowerCase());
  if (id < 0) throw new RangeError(`fenmark: unknown encoding ${encoding}`);
  return id;
}

/** Finds the table of contents of a book's bytes (a Uint8Array or an ArrayBuffer). */
export function scan(book, { rules = "extended" } = {}) {
  const bytes = toBytes(book, "bytes");
  if (!RULES.includes(rules)) {
    throw new RangeError(`fenmark: rules ${rules} unknown (${RULES.join(", ")})`);
  }
  const m = ready();
  const at = copyIn(m, bytes);
  try {
    const code = m._fm_scan(at, bytes.length, RULE_IDS[rules]);
    if (code < 0) {
      const message = `fenmark: ${m.UTF8ToString(m._fm_error_message(code))}`;
      throw Object.assign(new Error(message), { code });
    }
    // Views are taken after the scan: the memory may have grown during it.
    const count = m._fm_heading_count();
    const words = m.HEAPU32.subarray(m._fm_words() >>> 2,
                                     (m._fm_words() >>> 2) + count * WORDS_PER_HEADING);
    const pool = m.HEAPU8.subarray(m._fm_pool(), m._fm_pool() + m._fm_pool_size());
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
    return { encoding: ENCODINGS[m._fm_encoding()], headings };
  } finally {
    m._fm_release();
    m._free(at);
  }
}

/** Decodes a book's bytes (or a stretch of them) for display, with the library's own decoders. */
export function decode(book, encoding) {
  const bytes = toBytes(book, "bytes");
  const id = encodingId(encoding);
  const m = ready();
  const source = copyIn(m, bytes);
  // No byte gives more than one UTF-16 unit.
  const target = m._malloc(2 * bytes.length + 2);
  try {
    if (target === 0) throw new RangeError("fenmark: out of memory");
    const units = m._fm_decode(id, source, bytes.length, target);
    const s = utf16.decode(m.HEAPU8.subarray(target, target + 2 * units));
    // A byte-order mark is no part of the text shown.
    return s.charCodeAt(0) === 0xfeff ? s.slice(1) : s;
  } finally {
    m._free(target);
    m._free(source);
  }
}

/** @internal The loaded module and what the package's other calls share with these. */
export function _internals() {
  return { wasm: ready(), ruleIds: RULE_IDS, toBytes };
}

export function version() {
  const m = ready();
  return m.UTF8ToString(m._fm_version());
}

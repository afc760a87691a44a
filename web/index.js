// fenmark for browsers and bundlers: call `await init()` once before the first scan (it fetches
// dist/fenmark-wasm.wasm beside this package, or what init's options name).
export { ENCODINGS, LEVELS, RULES, decode, init, scan, version } from "./lib/core.js";
export { chapterXhtml, chapters, toEpub } from "./lib/epub.js";

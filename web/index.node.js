// fenmark for Node: the .wasm is read from the package's files, at the first call when init()
// was not called.
import { readFileSync } from "node:fs";
import { readFile } from "node:fs/promises";

import { fetchBytes, setLoader } from "./lib/core.js";

setLoader({
  read: (url) => (new URL(url).protocol === "file:" ? readFile(new URL(url)) : fetchBytes(url)),
  readSync: (url) => readFileSync(url),
});

export { ENCODINGS, LEVELS, RULES, decode, init, scan, version } from "./lib/core.js";
export { chapterXhtml, chapters, toEpub } from "./lib/epub.js";

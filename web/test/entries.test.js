// The package's entry points as their users load them: ES modules in Node (loaded at the first
// call) and in browsers (after init), CommonJS, each init option, the build without SIMD, and the
// one version.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";

import { scan, version } from "../index.node.js";
import { corpusDir, root, web } from "./support.js";

const book = path.join(corpusDir, "sanguo.gbk.crlf.txt");
const expected = scan(readFileSync(book));

// Runs a script in a fresh Node (so the module starts unloaded) in web/, where "fenmark" is this
// package; the script prints JSON.
function inFreshNode(script, type = "module") {
  const args = type === "module" ? ["--input-type=module", "-e", script] : ["-e", script];
  const out = execFileSync(process.execPath, args, { cwd: web, env: { ...process.env, BOOK: book } });
  return JSON.parse(out.toString("utf8"));
}

test("require() gives the same scan, at once", () => {
  const got = inFreshNode(`
    const fenmark = require("fenmark");
    const bytes = require("node:fs").readFileSync(process.env.BOOK);
    console.log(JSON.stringify({ result: fenmark.scan(bytes), version: fenmark.version() }));`,
  "commonjs");
  assert.deepEqual(got, { result: expected, version: version() });
});

test("each way of giving init the module loads it", () => {
  const ways = {
    default: "await init()",
    wasm: `await init({ wasm: readFileSync(new URL("./dist/" + file, base)) })`,
    arrayBuffer: `await init({ wasm: new Uint8Array(readFileSync(new URL("./dist/" + file, base))).buffer })`,
    module: `await init({ module: new WebAssembly.Module(readFileSync(new URL("./dist/" + file, base))) })`,
    wasmURL: `await init({ wasmURL: new URL("./dist/" + file, base) })`,
    wasmURLFunction: `await init({ wasmURL: (f) => new URL("./dist/" + f, base) })`,
  };
  for (const [way, call] of Object.entries(ways)) {
    const got = inFreshNode(`
      import { readFileSync } from "node:fs";
      import { pathToFileURL } from "node:url";
      import { init, scan } from "fenmark";
      const base = pathToFileURL(process.cwd() + "/");
      const file = "fenmark-wasm.wasm";
      const loaded = ${call};
      console.log(JSON.stringify({ loaded, result: scan(readFileSync(process.env.BOOK)) }));`);
    assert.deepEqual(got, { loaded: { simd: true }, result: expected }, way);
  }
});

test("the browser entry needs init first and has no Node imports", () => {
  const got = inFreshNode(`
    import { readFileSync } from "node:fs";
    import { init, scan } from "./index.js";
    let before = "";
    try { scan(new Uint8Array(4)); } catch (e) { before = e.message; }
    await init({ wasm: readFileSync("dist/fenmark-wasm.wasm") });
    console.log(JSON.stringify({ before, result: scan(readFileSync(process.env.BOOK)) }));`);
  assert.match(got.before, /init\(\)/);
  assert.deepEqual(got.result, expected);
  for (const file of ["index.js", "lib/core.js"]) {
    assert.doesNotMatch(readFileSync(path.join(web, file), "utf8"), /from "node:|import\("node:/,
                        file);
  }
});

test("an engine without SIMD gets the build without it, and the same headings", () => {
  const got = inFreshNode(`
    import { readFileSync } from "node:fs";
    WebAssembly.validate = () => false;  // what an engine without SIMD says of SIMD code
    const { init, scan } = await import("fenmark");
    const loaded = await init();
    console.log(JSON.stringify({ loaded, result: scan(readFileSync(process.env.BOOK)) }));`);
  assert.deepEqual(got, { loaded: { simd: false }, result: expected });
});

test("an ArrayBuffer or any view is taken as a Uint8Array is", () => {
  const bytes = readFileSync(book);
  const copy = new Uint8Array(bytes);
  assert.deepEqual(scan(copy.buffer), expected);
  const padded = new Uint8Array(copy.length + 7);
  padded.set(copy, 7);
  assert.deepEqual(scan(new DataView(padded.buffer, 7, copy.length)), expected);
  assert.throws(() => scan([1, 2, 3]), TypeError);
});

test("the package's version and license are the project's", () => {
  const manifest = JSON.parse(readFileSync(path.join(web, "package.json"), "utf8"));
  assert.equal(manifest.license, "MIT");
  assert.ok(manifest.files.includes("LICENSE"));
  assert.equal(readFileSync(path.join(web, "LICENSE"), "utf8"),
               readFileSync(path.join(root, "LICENSE"), "utf8"));
  const cmake = /project\(fenmark\s+VERSION\s+([0-9.]+)/.exec(
    readFileSync(path.join(root, "CMakeLists.txt"), "utf8"))[1];
  assert.equal(manifest.version, cmake);
  assert.equal(version(), cmake);
});

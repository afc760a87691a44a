// An app that imports "fenmark", bundled by esbuild for the browser (so the exports map must give
// an entry without Node's modules and without top-level await), run in Chromium.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync,
         writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

import { scan, version } from "../index.node.js";
import { corpusDir, web } from "../test/support.js";
import { launchReader } from "../tools/chromium.mjs";

const book = path.join(corpusDir, "sanguo.gbk.crlf.txt");
const out = path.join(web, "build-bundle");

let reader;
before(async () => {
  // The app in a project of its own, fenmark installed in its node_modules.
  const project = mkdtempSync(path.join(tmpdir(), "fenmark-app-"));
  mkdirSync(path.join(project, "node_modules"));
  symlinkSync(web, path.join(project, "node_modules", "fenmark"), "dir");
  copyFileSync(path.join(web, "browser-test", "bundle-app", "app.js"), path.join(project, "app.js"));
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out);
  // es2020 has no top-level await: esbuild refuses to bundle a package that uses it.
  execFileSync(path.join(web, "node_modules", ".bin", "esbuild"),
               ["app.js", "--bundle", "--platform=browser", "--format=esm", "--target=es2020",
                `--outfile=${path.join(out, "app.js")}`, "--log-level=warning"], { cwd: project });
  rmSync(project, { recursive: true, force: true });
  copyFileSync(book, path.join(out, "book.txt"));
  writeFileSync(path.join(out, "index.html"),
                '<!doctype html><meta charset="utf-8"><script type="module" src="app.js"></script>\n');
  reader = await launchReader();
});
after(async () => {
  await reader?.close();
});

test("the bundled app scans in Chromium as Node does", async () => {
  assert.doesNotMatch(readFileSync(path.join(out, "app.js"), "utf8"), /node:/);
  const page = await reader.context.newPage();
  await page.goto(`${reader.origin}/build-bundle/`);
  await page.waitForSelector("body[data-result]", { state: "attached", timeout: 60000 });
  const got = JSON.parse(await page.getAttribute("body", "data-result"));
  assert.deepEqual(got, { loaded: { simd: true }, version: version(), result: scan(readFileSync(book)) });
  await page.close();
});

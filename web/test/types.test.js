import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";

import * as fenmark from "../index.node.js";
import { web } from "./support.js";

// The declarations name what the module exports, no more and no less, and the string unions
// they give are the values the module produces.
test("index.d.ts declares the module's exports and values", () => {
  const types = readFileSync(path.join(web, "index.d.ts"), "utf8");
  const declared = [...types.matchAll(/^export (?:function|const) (\w+)/gm)].map((m) => m[1]);
  assert.deepEqual(declared.sort(), Object.keys(fenmark).sort());
  const union = (name) => [...types.match(new RegExp(`type ${name} = ([^;]+);`))[1]
    .matchAll(/"([^"]+)"/g)].map((m) => m[1]);
  assert.deepEqual(union("Encoding"), [...fenmark.ENCODINGS]);
  assert.deepEqual(union("Level"), [...fenmark.LEVELS]);
  for (const r of fenmark.RULES) assert.ok(union("Rules").includes(r), r);
});

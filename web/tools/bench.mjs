// The scan of one book in the WebAssembly module (Node, the same module the page uses) against
// the native tool's CPU time for the whole run.
// usage: node tools/bench.mjs BOOK [runs]
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";

import { scan } from "../index.node.js";
import { nativeTool } from "../test/support.js";

const [book, runsArg] = process.argv.slice(2);
if (!book) {
  console.error("usage: node tools/bench.mjs BOOK [runs]");
  process.exit(2);
}
const runs = Number(runsArg ?? 5);
const bytes = readFileSync(book);

function best(samples) {
  return Math.min(...samples);
}

const wasmCpu = [];
const wasmWall = [];
let headings = 0;
scan(bytes);  // the first run also grows the module's memory
for (let i = 0; i < runs; ++i) {
  const cpu = process.cpuUsage();
  const wall = performance.now();
  headings = scan(bytes).headings.length;
  wasmWall.push(performance.now() - wall);
  const used = process.cpuUsage(cpu);
  wasmCpu.push((used.user + used.system) / 1000);
}

const nativeCpu = [];
for (let i = 0; i < runs; ++i) {
  // bash's time reports the child's user and system time to the millisecond.
  const r = spawnSync("bash", ["-c", 'TIMEFORMAT="%3U %3S"; time "$0" --json "$1" >/dev/null',
                               nativeTool, book]);
  const [user, sys] = r.stderr.toString().trim().split("\n").pop().split(" ").map(Number);
  nativeCpu.push((user + sys) * 1000);
}

const mb = bytes.length / 1048576;
console.log(`${book}: ${mb.toFixed(1)} MB, ${headings} headings, best of ${runs}`);
console.log(`  wasm scan (Node ${process.version}): ${best(wasmCpu).toFixed(0)} ms CPU, ` +
            `${best(wasmWall).toFixed(0)} ms wall, ${(mb / best(wasmWall) * 1000).toFixed(0)} MB/s`);
console.log(`  native tool, whole process:  ${best(nativeCpu).toFixed(0)} ms CPU`);
console.log(`  ratio wasm / native: ${(best(wasmCpu) / best(nativeCpu)).toFixed(2)}`);

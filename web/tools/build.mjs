// Builds what the package and its tests need: the WebAssembly module (dist/) with Emscripten, with
// SIMD and without, the CommonJS entry (lib/fenmark.cjs, with esbuild), the package's LICENSE and its
// version (both the project's), and the native command-line tool the tests compare with (not with
// --wasm-only). The builds are incremental.
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import path from "node:path";

const web = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const root = path.dirname(web);

function fail(message) {
  console.error(`fenmark web build: ${message}`);
  process.exit(1);
}

function onPath(tool) {
  return spawnSync("sh", ["-c", `command -v ${tool}`], { stdio: "ignore" }).status === 0;
}

function run(command, args, env = process.env) {
  const r = spawnSync(command, args, { stdio: "inherit", env, cwd: web });
  if (r.status !== 0) fail(`${command} ${args.join(" ")} failed`);
}

for (const tool of ["emcmake", "emcc", "cmake", "ninja"]) {
  if (!onPath(tool)) fail(`${tool} not found; run scripts/install-web-deps.sh first`);
}
// Debian's emcc loads acorn from the system's Node modules for its optimizing passes.
const emEnv = {
  ...process.env,
  NODE_PATH: [process.env.NODE_PATH, "/usr/share/nodejs"].filter(Boolean).join(path.delimiter),
};
for (const simd of ["ON", "OFF"]) {
  const wasmBuild = path.join(web, simd === "ON" ? "build-wasm" : "build-wasm-nosimd");
  if (!existsSync(path.join(wasmBuild, "build.ninja"))) {
    run("emcmake", ["cmake", "-S", web, "-B", wasmBuild, "-G", "Ninja", "-Wno-dev",
                    "-DCMAKE_BUILD_TYPE=Release", "-DFENMARK_WERROR=ON",
                    `-DFENMARK_WASM_SIMD=${simd}`], emEnv);
  }
  run("cmake", ["--build", wasmBuild, "-j4"], emEnv);
}

// The one version is the project's (CMakeLists.txt); the package takes it.
const cmakeVersion = /project\(fenmark\s+VERSION\s+([0-9.]+)/.exec(
  readFileSync(path.join(root, "CMakeLists.txt"), "utf8"))[1];
const manifestPath = path.join(web, "package.json");
const manifest = readFileSync(manifestPath, "utf8");
const versioned = manifest.replace(/("version":\s*")[^"]*"/, `$1${cmakeVersion}"`);
if (versioned !== manifest) writeFileSync(manifestPath, versioned);
copyFileSync(path.join(root, "LICENSE"), path.join(web, "LICENSE"));

// CommonJS for require(): the Node entry bundled, its import.meta.url the bundle's own file.
run(path.join(web, "node_modules", ".bin", "esbuild"), [
  "index.node.js", "--bundle", "--platform=node", "--format=cjs", "--outfile=lib/fenmark.cjs",
  "--log-level=warning", "--define:import.meta.url=__fenmark_url",
  "--banner:js=const __fenmark_url = require(\"node:url\").pathToFileURL(__filename).href;"]);

if (!process.env.FENMARK_NATIVE && !process.argv.includes("--wasm-only")) {
  const nativeBuild = path.join(web, "build-native");
  if (!existsSync(path.join(nativeBuild, "build.ninja"))) {
    run("cmake", ["-S", root, "-B", nativeBuild, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                  "-DFENMARK_TESTS=OFF"]);
  }
  run("cmake", ["--build", nativeBuild, "-j4", "--target", "fenmark_cli"]);
}

// A small page's script that takes fenmark as an app does: import "fenmark", bundled for the
// browser; the .wasm files are where the page serves them.
import { init, scan, version } from "fenmark";

async function main() {
  const loaded = await init({ wasmURL: (file) => `/dist/${file}` });
  const bytes = await (await fetch("book.txt")).arrayBuffer();
  const result = scan(bytes);  // an ArrayBuffer as it comes
  document.body.dataset.result = JSON.stringify({ loaded, version: version(), result });
}

main().catch((e) => {
  document.body.dataset.result = JSON.stringify({ error: String(e.message ?? e) });
});

// Scans the book off the page's thread and decodes the stretches the page asks for.
import { scan, decode, init, RULES } from "../index.js";
import { segments } from "./segments.js";

let bytes = new Uint8Array(0);
let encoding = "utf-8";

self.onmessage = ({ data }) => {
  if (data.type === "open") {
    bytes = new Uint8Array(data.buffer);
    const started = performance.now();
    try {
      const result = scan(bytes, { rules: data.rules });
      const ms = performance.now() - started;
      encoding = result.encoding;
      self.postMessage({ type: "scanned", ...result, size: bytes.length, ms,
                         segments: segments(bytes, encoding, result.headings) });
    } catch (e) {
      self.postMessage({ type: "error", message: String(e.message ?? e) });
    }
  } else if (data.type === "text") {
    // Shown with one kind of line end; after a heading, without the line end that closes it.
    let text = decode(bytes.subarray(data.start, data.end), encoding).replace(/\r\n?/g, "\n");
    if (data.afterHeading && text.startsWith("\n")) text = text.slice(1);
    self.postMessage({ type: "text", id: data.id, text });
  }
};
init().then(
  () => self.postMessage({ type: "ready", rules: RULES }),
  (e) => self.postMessage({ type: "error", message: String(e.message ?? e) }));

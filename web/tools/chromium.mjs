// Debian's Chromium under playwright-core, with a fresh profile, and the page served from web/.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

import { serve } from "./serve.mjs";

function chromiumPath() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {
      // not this name
    }
  }
  throw new Error("no chromium on PATH; run scripts/install-web-deps.sh");
}

// Returns { context, origin, close }.
export async function launchReader() {
  const server = await serve(0);
  const profile = mkdtempSync(path.join(tmpdir(), "fenmark-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  let context;
  try {
    // Playwright hands the profile to Chromium as its --user-data-dir.
    context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath(), args, headless: true, viewport: { width: 1280, height: 800 },
    });
  } catch (e) {
    server.close();
    rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  return {
    context,
    origin: `http://127.0.0.1:${server.address().port}`,
    async close() {
      await context.close();
      server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the reader and gives it the book through its file picker; resolves once it is shown (or,
// with refused true, once it is refused).
export async function openBook(page, origin, book, timeout = 120000, refused = false) {
  await page.goto(`${origin}/demo/`);
  await page.setInputFiles("#file", book);
  // The page may be bringing back the last book: wait for this one.
  await page.waitForFunction((name) => document.body.dataset.book === name &&
    ["ready", "error", "refused"].includes(document.body.dataset.state), path.basename(book),
  { timeout });
  const state = await page.getAttribute("body", "data-state");
  if (state !== (refused ? "refused" : "ready")) throw new Error(`the reader says: ${await page.textContent("#status")}`);
}

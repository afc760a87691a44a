// The scan of one book in the reader page's worker in Chromium, and the longest task the page's
// own thread ran meanwhile (how responsive the page stayed).
// usage: node tools/bench-browser.mjs BOOK [runs]
import { launchReader, openBook } from "./chromium.mjs";

const [book, runsArg] = process.argv.slice(2);
if (!book) {
  console.error("usage: node tools/bench-browser.mjs BOOK [runs]");
  process.exit(2);
}
const reader = await launchReader();
try {
  const scans = [];
  let longest = 0;
  let toReady = Infinity;
  for (let i = 0; i < Number(runsArg ?? 3); ++i) {
    const page = await reader.context.newPage();
    await page.addInitScript(() => {
      window.longestTask = 0;
      window.longTasks = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) {
          window.longestTask = Math.max(window.longestTask, e.duration);
          window.longTasks.push([Math.round(e.startTime), Math.round(e.duration)]);
        }
      }).observe({ type: "longtask", buffered: true });
    });
    await openBook(page, reader.origin, book);
    toReady = Math.min(toReady, Number(await page.getAttribute("body", "data-shown-ms")));
    if (process.env.FENMARK_BENCH_TRACE) {
      console.log(await page.evaluate(() => JSON.stringify({
        marks: performance.getEntriesByType("mark").map((m) => [m.name, Math.round(m.startTime)]),
        longTasks: window.longTasks })));
    }
    scans.push(Number(await page.getAttribute("body", "data-scan-ms")));
    // Scrolling through the chapter shown.
    for (let k = 0; k < 20; ++k) await page.mouse.wheel(0, 4000);
    await page.waitForTimeout(300);
    longest = Math.max(longest, await page.evaluate(() => window.longestTask));
    console.log(await page.textContent("#status"));
    await page.close();
  }
  console.log(`worker scan, best of ${scans.length}: ${Math.min(...scans).toFixed(0)} ms; ` +
              `book shown ${toReady} ms after it was read (copy, scan, tree, text); ` +
              `longest main-thread task ${longest.toFixed(0)} ms`);
} finally {
  await reader.close();
}

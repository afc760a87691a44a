// The reader: the book goes to a worker that scans it and plans its chapters as its EPUB has
// them; the page shows one chapter at a time, with the contents beside it (a drawer on a narrow
// screen), search through the whole book, and the last book and place kept across reloads.
import { loadBook, loadPlace, saveBook, savePlace } from "./store.js";

const $ = (id) => document.getElementById(id);
const toc = $("toc");
const textPane = $("text");
const chapterBox = $("chapter");
const status = $("status");
const hitsBox = $("hits");
const notice = $("notice");
const rulesSelect = $("rules");
const LEVELS = ["volume", "part", "chapter", "section"];

let worker = null;
let book = null;  // { name, buffer, rules }
let view = null;  // { plan, links, chapter }

function setState(state, message) {
  document.body.dataset.state = state;
  if (message !== undefined) status.textContent = message;
}

// ---- settings: night mode and font size, by this browser ----

const dark = matchMedia("(prefers-color-scheme: dark)");
function applySettings() {
  const theme = localStorage.getItem("fenmark-theme") ?? (dark.matches ? "dark" : "light");
  document.documentElement.dataset.theme = theme;
  $("theme").setAttribute("aria-pressed", String(theme === "dark"));
  const size = Number(localStorage.getItem("fenmark-font-size") ?? 18);
  document.documentElement.style.setProperty("--text-size", `${size}px`);
}
dark.addEventListener("change", applySettings);
$("theme").addEventListener("click", () => {
  const next = document.documentElement.dataset.theme === "dark" ? "light" : "dark";
  localStorage.setItem("fenmark-theme", next);
  applySettings();
});
for (const [id, step] of [["smaller", -2], ["larger", 2]]) {
  $(id).addEventListener("click", () => {
    const size = Number(localStorage.getItem("fenmark-font-size") ?? 18) + step;
    localStorage.setItem("fenmark-font-size", String(Math.min(32, Math.max(12, size))));
    applySettings();
  });
}
applySettings();

// ---- the worker ----

function offerRules(rules) {
  if (rulesSelect.options.length > 0) return;
  const ordered = rules.includes("extended") ? ["extended", ...rules.filter((r) => r !== "extended")]
                                             : rules;
  rulesSelect.replaceChildren(...ordered.map((r) => new Option(r, r)));
}

const handlers = {
  opened: (data) => show(data),
  refused: ({ message }) => refused(message),
  chapter: (data) => render(data),
  hits: (data) => listHits(data),
  epub: ({ buffer }) => saveEpub(buffer),
  error: ({ message }) => setState("error", `Cannot read the book: ${message}`),
};

function startWorker() {
  worker?.terminate();
  worker = new Worker(new URL("worker.js", import.meta.url), { type: "module" });
  return new Promise((resolve) => {
    worker.onmessage = ({ data }) => {
      if (data.type === "ready") {
        offerRules(data.rules);
        resolve();
      } else {
        handlers[data.type]?.(data);
      }
    };
    worker.onerror = (e) => setState("error", `The reader failed: ${e.message}`);
  });
}

let pendingPlace = null;
let chosen = false;  // a book was picked or dropped: the last one is not brought back over it

async function open(name, buffer, place = null) {
  performance.mark("open");
  book = { name, buffer, rules: rulesSelect.value || "extended" };
  document.body.dataset.book = name;
  pendingPlace = place;
  view = null;
  delete document.body.dataset.shownMs;
  setState("scanning", `Reading ${name} (${(buffer.byteLength / 1048576).toFixed(1)} MB)…`);
  for (const id of ["query", "find", "download", "prev", "next"]) $(id).disabled = true;
  toc.replaceChildren();
  chapterBox.replaceChildren();
  hitsBox.hidden = true;
  notice.hidden = true;
  await startWorker();
  if (place?.rules && [...rulesSelect.options].some((o) => o.value === place.rules)) {
    rulesSelect.value = place.rules;
    book.rules = place.rules;
  }
  // The worker gets its own copy; the page keeps the book for a rescan with other rules.
  const copy = buffer.slice(0);
  worker.postMessage({ type: "open", buffer: copy, name, rules: book.rules }, [copy]);
}

function refused(message) {
  view = null;
  setState("refused", `${book.name}: ${message}`);
  document.body.dataset.headings = "";
}

// ---- contents ----

function entry(chapter, index) {
  const li = document.createElement("li");
  li.className = chapter.level >= 0 ? LEVELS[chapter.level] ?? "section" : "plain";
  const a = document.createElement("a");
  a.href = `#c${index}`;
  a.textContent = chapter.label;
  a.dataset.index = index;
  a.dataset.offset = chapter.start;
  li.append(a);
  return li;
}

// Nested as the EPUB's navigation nests them; an entry with entries under it folds.
function buildTree(chapters) {
  const top = document.createElement("ul");
  const lists = [top];
  const links = [];
  chapters.forEach((c, i) => {
    lists.length = c.depth + 1;
    const li = entry(c, i);
    links.push(li.firstChild);
    lists[c.depth].append(li);
    const next = chapters[i + 1];
    if (next && next.depth > c.depth) {
      const fold = document.createElement("button");
      fold.className = "fold";
      fold.setAttribute("aria-expanded", "true");
      fold.setAttribute("aria-label", `Fold ${c.label}`);
      li.prepend(fold);
      const ul = document.createElement("ul");
      li.append(ul);
      lists.push(ul);
    }
  });
  toc.replaceChildren(top);
  return links;
}

toc.addEventListener("click", (e) => {
  const fold = e.target.closest("button.fold");
  if (fold) {
    const open = fold.getAttribute("aria-expanded") !== "true";
    fold.setAttribute("aria-expanded", String(open));
    fold.parentElement.classList.toggle("folded", !open);
    return;
  }
  const a = e.target.closest("a");
  if (!a) return;
  e.preventDefault();
  closeDrawer();
  goTo(Number(a.dataset.index));
});

function show({ encoding, headings, plan, size, ms }) {
  view = { plan, links: buildTree(plan.chapters), chapter: -1 };
  document.body.dataset.encoding = encoding;
  document.body.dataset.headings = headings.length;
  document.body.dataset.chapters = plan.chapters.length;
  document.body.dataset.scanMs = ms.toFixed(1);
  if (plan.numberedParts) {
    notice.hidden = false;
    notice.textContent = `This book has no headings: it is shown in ${plan.chapters.length} ` +
      "numbered parts of 10–20 KB, cut where a paragraph ends (its EPUB has the same parts).";
  }
  for (const id of ["query", "find", "download"]) $(id).disabled = false;
  document.title = `${plan.title} – fenmark reader`;
  setState("ready", `${book.name}: ${encoding}, ${headings.length} headings, ` +
           `${(size / 1048576).toFixed(1)} MB read in ${ms.toFixed(0)} ms`);
  const place = pendingPlace;
  pendingPlace = null;
  const start = place && place.chapter < plan.chapters.length ? place.chapter : 0;
  goTo(start, { scroll: place?.scroll ?? 0 });
}

// ---- one chapter at a time ----

function goTo(index, then = { scroll: 0 }) {
  if (!view || index < 0 || index >= view.plan.chapters.length) return;
  worker.postMessage({ type: "chapter", index, then });
}

function render({ index, body, then }) {
  if (!view) return;
  // The chapter's own document from the engine: only its h1-h4 and p elements, text escaped.
  chapterBox.innerHTML = body;
  chapterBox.querySelector("h1, h2, h3, h4")?.classList.add("heading");
  chapterBox.querySelectorAll("p").forEach((p, i) => { p.dataset.i = i; });
  if (view.plan.numberedParts) {
    const mark = document.createElement("p");
    mark.className = "part-mark";
    mark.textContent = `${index + 1} / ${view.plan.chapters.length}`;
    chapterBox.prepend(mark);
  }
  chapterBox.lang = view.plan.language;
  view.chapter = index;
  document.body.dataset.chapter = index;
  $("prev").disabled = index === 0;
  $("next").disabled = index + 1 >= view.plan.chapters.length;
  $("where").textContent = `${index + 1} / ${view.plan.chapters.length}`;
  markEntry(index);
  if (!document.body.dataset.shownMs) {
    performance.mark("shown");
    document.body.dataset.shownMs =
      performance.measure("open to shown", "open", "shown").duration.toFixed(0);
  }
  if (then?.hit) {
    showHit(then.hit);
  } else {
    textPane.scrollTop = (then?.scroll ?? 0) * textPane.scrollHeight;
  }
  keepPlace();
}

function markEntry(index) {
  toc.querySelector("a.active")?.classList.remove("active");
  const a = view.links[index];
  if (!a) return;
  a.classList.add("active");
  // Unfold what holds it.
  for (let li = a.parentElement.parentElement.closest("li"); li;
       li = li.parentElement.closest("li")) {
    li.classList.remove("folded");
    li.querySelector(":scope > button.fold")?.setAttribute("aria-expanded", "true");
  }
  a.scrollIntoView({ block: "nearest" });
}

function showHit({ paragraph, at, length }) {
  const p = chapterBox.querySelector(`p[data-i="${paragraph}"]`);
  if (!p) return;
  const text = p.textContent;
  const mark = document.createElement("mark");
  mark.textContent = text.slice(at, at + length);
  p.replaceChildren(text.slice(0, at), mark, text.slice(at + length));
  mark.scrollIntoView({ block: "center" });
}

$("prev").addEventListener("click", () => view && goTo(view.chapter - 1));
$("next").addEventListener("click", () => view && goTo(view.chapter + 1));
document.addEventListener("keydown", (e) => {
  if (e.target.closest?.("input, select, textarea") || e.altKey || e.ctrlKey || e.metaKey) return;
  if (e.key === "ArrowRight" && view) goTo(view.chapter + 1);
  else if (e.key === "ArrowLeft" && view) goTo(view.chapter - 1);
  else if (e.key === "Escape") closeDrawer();
  else return;
  e.preventDefault();
});

// ---- the place, kept across reloads ----

let placeTimer = 0;
function keepPlace() {
  clearTimeout(placeTimer);
  placeTimer = setTimeout(() => {
    if (!view || view.chapter < 0) return;
    const scroll = textPane.scrollHeight > 0 ? textPane.scrollTop / textPane.scrollHeight : 0;
    savePlace({ name: book.name, size: book.buffer.byteLength, rules: book.rules,
                chapter: view.chapter, scroll }).then(() => {
      document.body.dataset.saved = view?.chapter ?? "";
    }, () => {});
  }, 150);
}
textPane.addEventListener("scroll", keepPlace, { passive: true });

// ---- search ----

$("search").addEventListener("submit", (e) => {
  e.preventDefault();
  const query = $("query").value.trim();
  if (!query || !view) return;
  setState("searching", `Searching for “${query}”…`);
  worker.postMessage({ type: "search", query });
});

function listHits({ query, hits, total }) {
  setState("ready", `${total} ${total === 1 ? "hit" : "hits"} for “${query}”`);
  const head = document.createElement("p");
  head.className = "hits-head";
  head.textContent = total > hits.length ? `${total} hits, the first ${hits.length} listed`
                                         : `${total} ${total === 1 ? "hit" : "hits"} for “${query}”`;
  const close = document.createElement("button");
  close.textContent = "Close";
  close.addEventListener("click", () => { hitsBox.hidden = true; });
  head.append(" ", close);
  const list = document.createElement("ol");
  for (const hit of hits) {
    const li = document.createElement("li");
    const button = document.createElement("button");
    button.className = "hit";
    const where = document.createElement("span");
    where.className = "hit-chapter";
    where.textContent = view.plan.chapters[hit.chapter].label;
    const mark = document.createElement("mark");
    mark.textContent = query;
    button.append(where, ` …${hit.before}`, mark, `${hit.after}…`);
    button.addEventListener("click", () => goTo(hit.chapter, {
      hit: { paragraph: hit.paragraph, at: hit.at, length: query.length } }));
    li.append(button);
    list.append(li);
  }
  hitsBox.replaceChildren(head, list);
  hitsBox.hidden = false;
  document.body.dataset.hits = total;
  hitsBox.scrollIntoView({ block: "start" });
}

// ---- EPUB ----

$("download").addEventListener("click", () => {
  setState("saving", "Writing the EPUB…");
  worker.postMessage({ type: "epub" });
});

function saveEpub(buffer) {
  const url = URL.createObjectURL(new Blob([buffer], { type: "application/epub+zip" }));
  const a = document.createElement("a");
  a.href = url;
  a.download = `${book.name.replace(/\.[^.]*$/, "") || "book"}.epub`;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
  setState("ready", `${a.download}: ${(buffer.byteLength / 1048576).toFixed(1)} MB`);
}

// ---- the drawer on narrow screens ----

function closeDrawer() {
  document.body.classList.remove("drawer");
  $("contents").setAttribute("aria-expanded", "false");
}
$("contents").addEventListener("click", () => {
  const open = !document.body.classList.contains("drawer");
  document.body.classList.toggle("drawer", open);
  $("contents").setAttribute("aria-expanded", String(open));
});

// ---- opening a book ----

async function openFile(file) {
  chosen = true;
  const buffer = await file.arrayBuffer();
  await open(file.name, buffer);
  saveBook({ name: file.name, buffer }).catch(() => {});
}

$("file").addEventListener("change", () => {
  const file = $("file").files[0];
  if (file) openFile(file);
});
rulesSelect.addEventListener("change", () => book && open(book.name, book.buffer));
window.addEventListener("dragover", (e) => {
  e.preventDefault();
  document.body.classList.add("dragging");
});
window.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
window.addEventListener("drop", (e) => {
  e.preventDefault();
  document.body.classList.remove("dragging");
  const file = e.dataTransfer.files[0];
  if (file) openFile(file);
});

// The last book, where the reader left it.
async function restore() {
  await startWorker();
  const [last, place] = await Promise.all([loadBook(), loadPlace()]);
  if (!last || chosen) return;
  const same = place && place.name === last.name && place.size === last.buffer.byteLength;
  open(last.name, last.buffer, same ? place : null);
}
restore();

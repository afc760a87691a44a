// The last book and where the reader was in it, kept in IndexedDB across reloads.
const DB = "fenmark-reader";
const STORE = "state";

function database() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function run(mode, action) {
  const db = await database();
  try {
    return await new Promise((resolve, reject) => {
      const tx = db.transaction(STORE, mode);
      const request = action(tx.objectStore(STORE));
      tx.oncomplete = () => resolve(request.result);
      tx.onerror = () => reject(tx.error);
    });
  } finally {
    db.close();
  }
}

// { name, buffer, rules }
export const saveBook = (book) => run("readwrite", (s) => s.put(book, "book"));
export const loadBook = () => run("readonly", (s) => s.get("book")).catch(() => undefined);
// { name, size, chapter, scroll }
export const savePlace = (place) => run("readwrite", (s) => s.put(place, "place"));
export const loadPlace = () => run("readonly", (s) => s.get("place")).catch(() => undefined);

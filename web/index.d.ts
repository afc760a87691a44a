export type Encoding = "utf-8" | "utf-16be" | "utf-16le" | "gbk" | "big5";
export type Level = "volume" | "part" | "chapter" | "section";

export interface Heading {
  /** The heading as it stands in the book, in UTF-8 JavaScript text. */
  text: string;
  /** The current volume's heading ("" before the first). */
  volume: string;
  /** The current part's heading ("" before the first, or after a new volume). */
  part: string;
  level: Level;
  /** Byte offset of the heading in the book. */
  offset: number;
  /** Byte length of the heading's text in the book. */
  length: number;
  /** Line number, counted from 1. */
  line: number;
  /** A section's chapter heading ("" for any other level, or before the first chapter). */
  chapter: string;
}

export interface ScanResult {
  encoding: Encoding;
  headings: Heading[];
}

export type Rules = "extended" | "legacy";

export interface ScanOptions {
  /** "extended" (the default) or "legacy", exactly the legacy list's headings. */
  rules?: Rules;
}

/** A book's bytes. */
export type Bytes = Uint8Array | ArrayBuffer;

/** The two builds' file names: with WebAssembly SIMD, and without for engines that lack it. */
export type WasmFile = "fenmark-wasm.wasm" | "fenmark-wasm-nosimd.wasm";

export interface InitOptions {
  /** The compiled module, of the build `simd` chooses. */
  module?: WebAssembly.Module;
  /** The .wasm file's bytes. */
  wasm?: Bytes;
  /** Where the .wasm file is, or where each build's file is (a bundler's asset URL). */
  wasmURL?: string | URL | ((file: WasmFile) => string | URL);
  /** The build with SIMD or without; by default whether the engine has SIMD. */
  simd?: boolean;
}

/**
 * Loads the WebAssembly module; by default dist/fenmark-wasm.wasm (or -nosimd) beside the
 * package. In Node the first call does it when init() was not called; in browsers await it before
 * the first call. Calls after the first give the first call's promise.
 */
export function init(options?: InitOptions): Promise<{ simd: boolean }>;

export const ENCODINGS: readonly Encoding[];
export const LEVELS: readonly Level[];
/** The heading rules: "extended" (the default) and "legacy". */
export const RULES: readonly Rules[];

/**
 * Finds the table of contents of a book's bytes. Throws a RangeError for rules the library does
 * not know, an Error for a library error, with the library's result in its `code` (-6: not a
 * text encoding the library reads, such as Shift-JIS, EUC-KR, Latin-1 or a binary file).
 */
export function scan(bytes: Bytes, options?: ScanOptions): ScanResult;

/**
 * Decodes a book's bytes, or the stretch between two offsets, for display. A leading byte-order
 * mark is dropped, and so is a character cut by the end of the bytes.
 */
export function decode(bytes: Bytes, encoding: Encoding): string;

/** The library's version. */
export function version(): string;

export interface EpubOptions extends ScanOptions {
  /** The book's file name, for the title when its first line names none. */
  name?: string;
}

/** The book as an EPUB 3 (with an EPUB 2 NCX) whose table of contents is its headings. */
export function toEpub(bytes: Uint8Array | ArrayBuffer, options?: EpubOptions): Uint8Array;

export interface Chapter {
  start: number;
  end: number;
  /** 0 volume, 1 part, 2 chapter, 3 section; -1 for front matter and numbered parts. */
  level: number;
  /** Its nesting in the navigation: a chapter under its part, a part under its volume. */
  depth: number;
  label: string;
}

/** The chapters of the book's EPUB: front matter, one per heading, or numbered parts. */
export function chapters(bytes: Uint8Array | ArrayBuffer, options?: EpubOptions): {
  title: string;
  language: string;
  numberedParts: boolean;
  chapters: Chapter[];
};

/** One chapter of chapters() as the XHTML document its EPUB holds. */
export function chapterXhtml(bytes: Uint8Array | ArrayBuffer, encoding: Encoding, chapter: Chapter): string;

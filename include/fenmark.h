/* fenmark: the table of contents of a plain-text Chinese novel.
 *
 * Two front ends over one engine:
 *
 * 1. The modern API (fenmark_scan_file, fenmark_scan_memory): reentrant and thread-safe, exact
 *    byte offsets, UTF-8 results through a callback, no temporary file, no pause unless asked.
 * 2. The legacy export FindAndCreateAuotBookMark, which e-book reader hosts on Windows call: it
 *    writes the list file "quill.txt" in the temporary directory.
 *
 * A heading is the marker U+7B2C (di), a run of numerals, one unit character (juan, ce: volume;
 * bu, ji (season): part; zhang, hui, jie, ji (collection): chapter) and the rest of its line;
 * the extended rules (FENMARK_RULES_EXTENDED) also find what readers expect in real books.
 *
 * This header is ASCII only, so that every compiler reads it the same whatever its code page.
 */
#ifndef FENMARK_H
#define FENMARK_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(FENMARK_BUILDING)
#define FENMARK_API __declspec(dllexport)
#elif defined(FENMARK_STATIC)
#define FENMARK_API
#else
#define FENMARK_API __declspec(dllimport)
#endif
#if defined(_M_IX86) || defined(__i386__)
#define FENMARK_CALL __stdcall
#define FENMARK_CDECL __cdecl
#else
#define FENMARK_CALL
#define FENMARK_CDECL
#endif
#else
#if defined(FENMARK_BUILDING)
#define FENMARK_API __attribute__((visibility("default")))
#else
#define FENMARK_API
#endif
#define FENMARK_CALL
#define FENMARK_CDECL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The modern API ------------------------------------------------------------------------
 *
 * All functions use the platform's C calling convention (cdecl on 32-bit Windows) and are
 * exported undecorated. Any number of scans may run at once, from any threads; no exception and
 * no signal leaves them; nothing is written but what the callback receives.
 */

typedef enum {
  FENMARK_UTF8 = 0,
  FENMARK_UTF16BE = 1,
  FENMARK_UTF16LE = 2,
  FENMARK_GBK = 3, /* code page 936, whatever the system's code page */
  FENMARK_BIG5 = 4 /* code page 950, likewise */
} fenmark_encoding;

typedef enum { FENMARK_VOLUME = 0, FENMARK_PART = 1, FENMARK_CHAPTER = 2 } fenmark_level;

typedef enum {
  FENMARK_RULES_LEGACY = 0,  /* exactly the legacy list's headings */
  FENMARK_RULES_EXTENDED = 1 /* what readers expect: indented, numbered and prologue headings too */
} fenmark_rules;

typedef struct {
  const char* text;   /* UTF-8: the heading's own text, trimmed, TAB as space */
  const char* volume; /* UTF-8: the current volume heading's text, "" when none */
  const char* part;   /* UTF-8: the current part heading's text, "" when none */
  fenmark_level level;
  uint64_t offset; /* exact byte offset in the file of the heading's first character */
  uint64_t length; /* bytes from offset to the end of the heading's line (line end excluded) */
  uint64_t line;   /* 1-based; a line ends at LF, CR LF, a lone CR or U+2029 */
} fenmark_heading;

typedef struct {
  uint32_t size; /* sizeof(fenmark_options), for later growth */
  fenmark_rules rules;
  uint32_t pause_us; /* pause after each block; 0 (the default) for none */
} fenmark_options;

/* Called once per heading, in the order of the book. The strings live until it returns and are
 * valid UTF-8 (a lone surrogate becomes U+FFFD). Nonzero stops the scan (result
 * FENMARK_STOPPED). */
typedef int (*fenmark_heading_fn)(const fenmark_heading* heading, void* user);

typedef struct {
  fenmark_encoding encoding; /* as detected */
  uint64_t bytes;            /* the book's size */
  uint64_t headings;         /* headings passed to the callback */
} fenmark_summary;

/* Results. */
#define FENMARK_OK 0            /* the whole book was scanned */
#define FENMARK_STOPPED 1       /* the callback asked to stop */
#define FENMARK_E_ARGUMENT (-1) /* a null path or data with a size, a bad options.size or rules */
#define FENMARK_E_OPEN (-2)     /* the file cannot be opened, or is no regular file */
#define FENMARK_E_READ (-3)     /* a read failed, or the file changed under the scan */
#define FENMARK_E_MEMORY (-4)   /* out of memory */
#define FENMARK_E_INTERNAL (-5)
#define FENMARK_E_WRITE (-7) /* the EPUB could not be written, or would pass the zip's limits */

/* Scans the book at path_utf8 (UTF-8; on Windows opened by its UTF-16 form, so every file name
 * works). options may be NULL (legacy rules, no pause); on_heading may be NULL (count only);
 * summary may be NULL, and is filled on every result but FENMARK_E_ARGUMENT. Files of any size;
 * memory is bounded by one block, not by the book. */
FENMARK_API int FENMARK_CDECL fenmark_scan_file(const char* path_utf8,
                                                const fenmark_options* options,
                                                fenmark_heading_fn on_heading, void* user,
                                                fenmark_summary* summary);

/* The same over size bytes at data (data may be NULL when size is 0). */
FENMARK_API int FENMARK_CDECL fenmark_scan_memory(const void* data, size_t size,
                                                  const fenmark_options* options,
                                                  fenmark_heading_fn on_heading, void* user,
                                                  fenmark_summary* summary);

/* Static English text for every result code, and for unknown codes. */
FENMARK_API const char* FENMARK_CDECL fenmark_error_message(int code);

/* "MAJOR.MINOR.PATCH" */
FENMARK_API const char* FENMARK_CDECL fenmark_version(void);

/* ---- EPUB ----------------------------------------------------------------------------------
 *
 * The book as an EPUB 3 (with an EPUB 2 NCX for older readers) whose table of contents is its
 * headings, found as fenmark_scan_file finds them with the given options:
 * - one XHTML document per heading, and one for the text before the first heading when it holds
 *   any, entered in the navigation under the book's title; volumes and parts nest their chapters;
 * - a book without headings is cut into numbered parts ("1", "2", ...) at the first paragraph end
 *   past 10 KiB (a paragraph past 20 KiB after a sentence end); none are headings;
 * - each line a paragraph, blank lines dropped, leading white space kept as text-indent; the
 *   heading as h1 (volume) to h4 (section); text in UTF-8, bytes that are not text as U+FFFD,
 *   control characters dropped;
 * - dc:title from a first line "<<title>>" (U+300A, U+300B) or the file name, dc:creator from a
 *   "zuozhe:" line (U+4F5C U+8005, then a colon) among the first 40 lines, dc:language zh-Hant
 *   for Big5 books and books written in traditional characters, else zh-Hans; dc:identifier a
 *   urn:uuid from the book's bytes, the same for the same bytes; dcterms:modified the time of
 *   writing.
 * The archive is written front to back, its entries stored; memory is bounded by the number of
 * headings, not by the book's size (a chapter of more than 4 MiB is read twice: once to measure
 * it). An archive of more than 4 GiB or 65535 documents is refused (FENMARK_E_WRITE). Results:
 * those of fenmark_scan_file, and FENMARK_E_WRITE.
 */

/* Receives the archive's bytes in order; nonzero stops the writing (result FENMARK_STOPPED). */
typedef int(FENMARK_CDECL* fenmark_write_fn)(const void* data, size_t size, void* user);

/* Writes the EPUB of the book at book_path_utf8 to epub_path_utf8 (both UTF-8), replacing any
 * file there; on failure no file is left at epub_path_utf8. The title falls back on the book's
 * file name. options may be NULL, as for fenmark_scan_file. */
FENMARK_API int FENMARK_CDECL fenmark_epub_file(const char* book_path_utf8,
                                                const char* epub_path_utf8,
                                                const fenmark_options* options);

/* The EPUB of the size bytes at data, given to write piece by piece. name_utf8, the book's
 * file name for the title, may be NULL. */
FENMARK_API int FENMARK_CDECL fenmark_epub_memory(const void* data, size_t size,
                                                  const char* name_utf8,
                                                  const fenmark_options* options,
                                                  fenmark_write_fn write, void* user);

/* ---- The legacy export ---------------------------------------------------------------------
 *
 * Detects the encoding of the book at inputPath from its first 100 bytes (ANSI books are
 * decoded with the system's code page, or Big5), finds every heading, and writes one line per
 * heading to the list file "quill.txt" in the user's temporary directory:
 *
 *     title (code page 936, spaces removed)  0x20 0x20  decimal byte offset  0x0D 0x0D 0x0A
 *
 * The offset is the heading's first byte less a bias: 0 for UTF-16, 1 for GBK and Big5, 3 for
 * UTF-8 (1 for a heading within three bytes of the end of a book that fits in one block).
 *
 * inputPath  zero-terminated path in the calling thread's ANSI code page (UTF-8 on POSIX).
 * outPath    caller's buffer of at least FENMARK_OUT_PATH_BYTES (518) bytes; receives the list
 *            file's path, zero-terminated, in the same code page. The empty string when no
 *            usable temporary directory exists. May be null: then nothing is copied.
 * Result     1 when the whole book was read and the list file is complete; 0 otherwise (the
 *            input cannot be opened, no list file could be made or written, the input is
 *            4 GiB or more).
 *
 * Calling convention: __stdcall on 32-bit Windows, exported undecorated (through fenmark.def)
 * as "FindAndCreateAuotBookMark"; the platform's C convention everywhere else. One list file
 * for every caller: call from one thread at a time.
 */

/* Room the caller must give outPath: 254 temp-path characters at two bytes, "quill.txt", zero. */
#define FENMARK_OUT_PATH_BYTES 518

FENMARK_API int FENMARK_CALL FindAndCreateAuotBookMark(const char* inputPath, char* outPath);

#ifdef __cplusplus
}
#endif

#endif /* FENMARK_H */

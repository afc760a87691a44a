// Why a file is no book to read, or null: an empty file, a known binary format by its first
// bytes, or text that is not text (controls, private-use and unpaired surrogate characters in
// what the library decoded of its start).

const MAGIC = [
  ["a PNG image", [0x89, 0x50, 0x4e, 0x47]],
  ["a JPEG image", [0xff, 0xd8, 0xff]],
  ["a GIF image", [0x47, 0x49, 0x46, 0x38]],
  ["a PDF document", [0x25, 0x50, 0x44, 0x46]],
  ["a ZIP archive (an EPUB, DOCX or the like)", [0x50, 0x4b, 0x03, 0x04]],
  ["a gzip archive", [0x1f, 0x8b]],
  ["a 7z archive", [0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c]],
  ["a RAR archive", [0x52, 0x61, 0x72, 0x21]],
  ["an ELF program", [0x7f, 0x45, 0x4c, 0x46]],
  ["a Windows program", [0x4d, 0x5a]],
  ["a RIFF media file", [0x52, 0x49, 0x46, 0x46]],
  ["an MP3 file", [0x49, 0x44, 0x33]],
];

export function emptyOrBinary(bytes) {
  if (bytes.length === 0) return "This file is empty: there is nothing to read.";
  for (const [what, magic] of MAGIC) {
    if (magic.length <= bytes.length && magic.every((b, k) => bytes[k] === b)) {
      return `This is ${what}, not a plain-text book.`;
    }
  }
  return null;
}

// More than this share of the sample's characters that no book holds: not text.
const MAX_NOT_TEXT = 0.005;

export function notText(sample) {
  let bad = 0;
  for (let k = 0; k < sample.length; ++k) {
    const c = sample.charCodeAt(k);
    if ((c < 0x20 && c !== 0x09 && c !== 0x0a && c !== 0x0d && c !== 0x0c) ||
        (c >= 0x7f && c <= 0x9f) || (c >= 0xe000 && c <= 0xf8ff) || c === 0xfffd) {
      ++bad;
    } else if (c >= 0xd800 && c <= 0xdbff) {
      const d = sample.charCodeAt(k + 1);
      if (d >= 0xdc00 && d <= 0xdfff) ++k;
      else ++bad;
    } else if (c >= 0xdc00 && c <= 0xdfff) {
      ++bad;
    }
  }
  return sample.length > 0 && bad / sample.length > MAX_NOT_TEXT
    ? "This file is not text in an encoding this reader knows (UTF-8, UTF-16, GBK or Big5)."
    : null;
}

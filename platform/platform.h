// The operating-system services the library uses, one interface over one backend per OS
// (platform/posix, platform/win32): files, the temporary directory, the pause and the list
// stream.
#pragma once

#include <cstdint>
#include <string>

namespace fenmark::platform {

// ---- paths: UTF-16 on Windows, bytes on POSIX ----

#if defined(_WIN32)
using PathString = std::u16string;
#else
using PathString = std::string;
#endif

// Paths cross the legacy export in the calling thread's ANSI code page (on POSIX the file
// name's bytes as they are).
PathString PathFromAnsi(const char* ansi);
std::string PathToAnsi(const PathString& path);
// dir, which ends in its separator, followed by an ASCII file name.
PathString JoinPath(const PathString& dir, const char* name);

// Whether two paths name one existing file, even one that this process holds open exclusively.
bool NameSameFile(const PathString& a, const PathString& b);

// ---- input file ----

using FileHandle = std::intptr_t;
inline constexpr FileHandle kInvalidFile = -1;  // INVALID_HANDLE_VALUE

// Opens an existing regular file read-only, after checking that the path names one (opening
// anything else may act on it). kInvalidFile on failure. OpenInputFile is the legacy export's:
// on Windows others may only read the file while it is open. OpenInputFileUtf8 is the modern
// API's: it takes a UTF-8 path (on Windows opened by its UTF-16 form, so every file name works)
// and lets others write, rename and delete the file meanwhile.
FileHandle OpenInputFile(const PathString& path);
FileHandle OpenInputFileUtf8(const char* path);
// Reads up to count bytes at offset, without a current position to move. False on a failed read.
bool ReadInputFileAt(FileHandle file, std::uint64_t offset, void* buffer, std::uint32_t count,
                     std::uint32_t* bytesRead);
// The whole size; false when it cannot be taken.
bool GetInputFileSize(FileHandle file, std::uint64_t* size);
// What changes when a file is written: its size and its modification and change times (in the
// file system's own units). Two equal stamps taken around a scan say that nothing wrote the file
// in between, as far as the file system's clock can tell.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  bool operator==(const FileStamp& o) const {
    return size == o.size && modified == o.modified && changed == o.changed;
  }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
bool GetInputFileStamp(FileHandle file, FileStamp* stamp);
void CloseInputFile(FileHandle file);

// ---- temporary directory (GetTempPathW with a 255-character buffer) ----

inline constexpr std::size_t kTempPathCapacity = 255;
// The directory's path ending in its separator, under 255 characters; false when there is none.
bool GetTempDirectory(PathString* path);

// ---- pause ----

// Gives up the processor for about the given time (the legacy export's pass: 1000 us).
void Pause(std::uint32_t microseconds);

// ---- the module (GetModuleHandleExW with GET_MODULE_HANDLE_EX_FLAG_PIN) ----

// Keeps the library loaded until the process ends, whatever FreeLibrary calls follow. The
// statically linked C++ runtime leaves memory and handles behind at each unload, so a host that
// loads and frees us per book would grow without end. Every export calls it first; it acts once.
void PinLibraryInMemory();

// ---- the system's ANSI code page, which the legacy export decodes ANSI books with ----

// Windows: the system's; POSIX has none and stands in 936, the library's home.
unsigned SystemAnsiCodePage();

// ---- one legacy run at a time in a process ----

// Held for the length of a legacy run: calls from several threads run one after the other.
class LegacyRunLock {
 public:
  LegacyRunLock();
  ~LegacyRunLock();
  LegacyRunLock(const LegacyRunLock&) = delete;
  LegacyRunLock& operator=(const LegacyRunLock&) = delete;
};

// ---- the list file: a text-mode stream (CStdioFile, mode w+t) ----

class ListStream {
 public:
  ListStream() = default;
  ListStream(const ListStream&) = delete;
  ListStream& operator=(const ListStream&) = delete;
  ~ListStream();  // closes quietly when Close was not called

  // Opens or creates the file for this run alone, its content left as it is: false when it
  // cannot be opened, or another run holds it.
  bool Create(const PathString& path);
  // Whether the open input is this very file.
  bool IsSameFile(FileHandle input) const;
  // Empties the file; false when that fails.
  bool Empty();
  // Appends bytes, each LF as CR LF.
  void Write(const std::string& bytes);
  // Flushes and closes. False when any write-out failed: the file is then incomplete.
  bool Close();

 private:
  struct Impl;
  Impl* impl_ = nullptr;
};

}  // namespace fenmark::platform

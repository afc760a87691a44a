// The input file as the Win32 API gives it. The legacy export shares its handle with readers
// only, so nobody can change the book while a run reads it; the modern API lets writers and
// deleters in too (a reader often opens a book a download is still writing) and finds a change
// by the book's size and times instead.
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace fenmark::platform {

namespace {

HANDLE ToHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

bool NameSameFile(const PathString& a, const PathString& b) {
  // No access asked for: the sharing of a file held open elsewhere does not stand in the way.
  auto open = [](const PathString& path) {
    return CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), 0,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  };
  const HANDLE first = open(a);
  const HANDLE second = open(b);
  BY_HANDLE_FILE_INFORMATION one;
  BY_HANDLE_FILE_INFORMATION two;
  const bool same =
      first != INVALID_HANDLE_VALUE && second != INVALID_HANDLE_VALUE &&
      GetFileInformationByHandle(first, &one) && GetFileInformationByHandle(second, &two) &&
      one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
      one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
  if (first != INVALID_HANDLE_VALUE) CloseHandle(first);
  if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
  return same;
}

namespace {

FileHandle OpenRegularFile(const PathString& path, DWORD sharing) {
  if (path.empty()) return kInvalidFile;
  const auto* name = reinterpret_cast<const wchar_t*>(path.c_str());
  // Only files are books, and opening a device or a pipe may act on it: the name is looked at
  // before it is opened.
  const DWORD attributes = GetFileAttributesW(name);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return kInvalidFile;
  }
  HANDLE file = CreateFileW(name, GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kInvalidFile;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return kInvalidFile;
  }
  return reinterpret_cast<FileHandle>(file);
}

}  // namespace

FileHandle OpenInputFile(const PathString& path) { return OpenRegularFile(path, FILE_SHARE_READ); }

FileHandle OpenInputFileUtf8(const char* path) {
  if (path == nullptr || *path == '\0') return kInvalidFile;
  const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (needed <= 1) return kInvalidFile;
  std::u16string wide(static_cast<std::size_t>(needed), u'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, reinterpret_cast<wchar_t*>(&wide[0]),
                      needed);
  wide.pop_back();
  return OpenRegularFile(wide, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

bool ReadInputFileAt(FileHandle file, std::uint64_t offset, void* buffer, std::uint32_t count,
                     std::uint32_t* bytesRead) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD done = 0;
  const BOOL ok = ReadFile(ToHandle(file), buffer, count, &done, &at);
  *bytesRead = done;
  // Reading at the end of the file reports EOF rather than success with no bytes.
  return ok != FALSE || GetLastError() == ERROR_HANDLE_EOF;
}

bool GetInputFileSize(FileHandle file, std::uint64_t* size) {
  LARGE_INTEGER whole;
  if (!GetFileSizeEx(ToHandle(file), &whole)) return false;
  *size = static_cast<std::uint64_t>(whole.QuadPart);
  return true;
}

bool GetInputFileStamp(FileHandle file, FileStamp* stamp) {
  FILE_BASIC_INFO times;
  if (!GetInputFileSize(file, &stamp->size) ||
      !GetFileInformationByHandleEx(ToHandle(file), FileBasicInfo, &times, sizeof times)) {
    return false;
  }
  stamp->modified = times.LastWriteTime.QuadPart;
  stamp->changed = times.ChangeTime.QuadPart;
  return true;
}

void CloseInputFile(FileHandle file) {
  if (file != kInvalidFile) CloseHandle(ToHandle(file));
}

}  // namespace fenmark::platform

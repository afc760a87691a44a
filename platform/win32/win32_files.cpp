// The input file as the Win32 API gives it: a handle shared with readers only, so nobody can
// change the book while a run reads it.
#include <windows.h>

#include "platform/platform.h"

namespace fenmark::platform {

namespace {

HANDLE ToHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

FileHandle OpenInputFile(const std::u16string& path) {
  HANDLE file =
      CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kInvalidFile;
  return reinterpret_cast<FileHandle>(file);
}

bool ReadInputFile(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* bytesRead) {
  DWORD done = 0;
  const BOOL ok = ReadFile(ToHandle(file), buffer, count, &done, nullptr);
  *bytesRead = done;
  return ok != FALSE;
}

std::uint32_t SeekInputFile(FileHandle file, std::int32_t distance, SeekOrigin origin) {
  const DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : FILE_CURRENT;
  // Without the high part the call refuses positions beyond 32 bits and returns
  // INVALID_SET_FILE_POINTER, which is kInvalidPosition.
  return SetFilePointer(ToHandle(file), distance, nullptr, method);
}

bool GetInputFileSize(FileHandle file, std::uint64_t* size) {
  LARGE_INTEGER whole;
  if (!GetFileSizeEx(ToHandle(file), &whole)) return false;
  *size = static_cast<std::uint64_t>(whole.QuadPart);
  return true;
}

void CloseInputFile(FileHandle file) { CloseHandle(ToHandle(file)); }

}  // namespace fenmark::platform

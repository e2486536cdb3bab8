// Resource libraries: data-only container files (language, graphics and icon libraries) opened
// with LoadLibraryW and read with the platform's resource calls. Never loaded as code.
//
// Container format, version 1 (all integers little-endian):
//
//   header, 32 bytes
//     0  8  magic "NBRES\r\n\x1a"
//     8  2  version (1)
//    10  2  header size (32)
//    12  4  entry count (at most 65536)
//    16  4  file size in bytes (the whole file; at most 256 MB)
//    20  4  CRC-32 (IEEE, as zlib) of the whole file with these four bytes taken as zero
//    24  8  zero
//   directory, entry count x 24 bytes, right after the header, sorted by (type, type name, id)
//   with no (type, type name, id) twice
//     0  4  integer type: RT_BITMAP 2, RT_STRING 6, RT_RCDATA 10, ... or 0 for a named type
//     4  8  type name for a named type: upper-case ASCII letters and digits, zero-padded
//           ("PNG", "TARGA", "JPEG", "GIF"); all zero for an integer type
//    12  4  resource id, 1 to 65535
//    16  4  data offset from the start of the file, a multiple of 8, at or after the directory
//    20  4  data size in bytes
//   data, each resource's bytes at its offset, inside the file; gaps are zero.
//
// What a resource holds: RT_BITMAP a complete .bmp file; "PNG", "JPEG", "GIF" and "TARGA" the
// file's bytes; RT_RCDATA any bytes; RT_STRING one text of the string table, UTF-8 without a
// terminator, under its 16-bit string id (not in blocks of 16). A file whose checksum, sizes,
// offsets, order or strings (valid UTF-8) do not hold is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u

// Loads a container by device path ("\program files\qorv\nimbrel\NB_ENU.dll"); a bare file name
// is looked for in "\windows" of the device. Loading a file twice gives the same handle and
// counts; FreeLibrary drops one count. Null with GetLastError: ERROR_MOD_NOT_FOUND,
// ERROR_BAD_FORMAT (not a container, damaged or truncated), ERROR_NOT_ENOUGH_MEMORY.
HMODULE LoadLibraryW(LPCWSTR fileName);
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
inline HMODULE LoadLibrary(LPCWSTR fileName) { return LoadLibraryW(fileName); }
inline HMODULE LoadLibraryEx(LPCWSTR fileName, HANDLE reserved, DWORD flags) {
  return LoadLibraryExW(fileName, reserved, flags);
}
BOOL FreeLibrary(HMODULE module);
// Null: the program's own module (no resources unless plat::SetProgramResources gave some).
// A name: a loaded container whose file name matches (case-insensitive), else null.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
inline HMODULE GetModuleHandle(LPCWSTR moduleName) { return GetModuleHandleW(moduleName); }

// name: MAKEINTRESOURCE(id) or "#123"; type: RT_* or a type name ("PNG", "TARGA", "JPEG",
// case-insensitive). A null module means the program's own module. Null when missing
// (ERROR_RESOURCE_TYPE_NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND).
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
inline HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type) {
  return FindResourceW(module, name, type);
}
DWORD SizeofResource(HMODULE module, HRSRC resource);
// The resource's bytes stay valid until the module is freed; LockResource gives their address.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resourceData);
BOOL FreeResource(HGLOBAL resourceData);

// Copies string `id` into buffer (at most bufferMax - 1 characters, then a terminator) and
// returns the characters copied, 0 when missing (buffer then holds an empty text). With
// bufferMax 0, *(const wchar_t**)buffer receives the read-only text, terminated, and the
// result is its length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax);
inline int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
  return LoadStringW(instance, id, buffer, bufferMax);
}

// An RT_BITMAP resource as a new 32-bit bitmap; the caller deletes it. Implemented by the
// imaging module (link nb_platform_imaging).
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
inline HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name) { return LoadBitmapW(instance, name); }

#ifndef ERROR_MOD_NOT_FOUND
#define ERROR_MOD_NOT_FOUND 126L
#endif
#ifndef ERROR_RESOURCE_DATA_NOT_FOUND
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#endif
#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif
#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

namespace plat {

// ---- the container format, for the builder and for checks -------------------------------------

struct ResourceKey {
  std::uint32_t type = 0;  // integer type, 0 for a named type
  std::string typeName;    // named type, upper case
  std::uint32_t id = 0;
};

struct ResourceItem {
  ResourceKey key;
  std::vector<std::uint8_t> data;
};

enum class ContainerError {
  Ok,
  TooShort,
  BadMagic,
  BadVersion,
  BadSize,
  BadChecksum,
  BadDirectory,
  BadEntry,
  BadString
};

// The bytes of a container holding `items` (in any order). False when two items share a key,
// an id is outside 1..65535, a type name is not 1-8 upper-case letters or digits, a string is
// not UTF-8 or the result would exceed the format's limits; *error says which item.
bool BuildContainer(std::vector<ResourceItem> items, std::vector<std::uint8_t>* out, std::string* error);

// Checks a container and lists its entries (offsets into `bytes`). verifyChecksum false is for
// fuzzing the structure checks.
struct ContainerEntry {
  ResourceKey key;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
};
ContainerError ParseContainer(std::span<const std::uint8_t> bytes, std::vector<ContainerEntry>* entries,
                              bool verifyChecksum = true);
const char* ContainerErrorText(ContainerError error);

// String table source: UTF-8 lines "id<TAB>text" ("\n" line breaks; "\r\n" too). In the text
// "\n", "\t", "\\" and "\r" are escapes; blank lines and lines starting with '#' are skipped.
// Ids 1..65535, each once. False with "line N: ..." in *error.
bool ParseStringTable(std::string_view source, std::vector<std::pair<std::uint32_t, std::wstring>>* out,
                      std::string* error);

// CRC-32 (IEEE polynomial, as zlib and PNG use it), continuing from `crc` (0 to start).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// Resources for the program's own module (GetModuleHandleW(nullptr)), from a container file
// (host path). False leaves the module empty.
bool SetProgramResources(const std::filesystem::path& hostPath);

// The raw bytes of a resource (empty when missing): for platform code that has no need of the
// handle dance.
std::span<const std::uint8_t> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type);

}  // namespace plat

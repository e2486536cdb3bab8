// Registry calls on the device's store, <device root>/registry.db.
//
// Two roots, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE. Key paths and value names compare
// case-insensitively and keep the case they were created with; values and subkeys enumerate in
// the order they were first written (a rewrite keeps the position). Only REG_DWORD and REG_SZ are
// stored; any other type is refused with ERROR_NOT_SUPPORTED.
//
// Sizes are in bytes of what the caller gets. WCHAR is wchar_t, 4 bytes here, so a REG_SZ of n
// characters has a size of (n + 1) * sizeof(WCHAR) = (n + 1) * 4 bytes, terminator included.
// Text is kept as UTF-8 in the store.
//
// Access rights are accepted and not enforced (as on the phone, where samDesired is ignored).
// RegDeleteKeyW deletes the key with all its subkeys and values.
// Key rows that another program wrote and that cannot be opened by their own name (an empty name,
// one with a backslash or NUL, a stored fold that is not its name's, a root or the row itself as
// the parent) are not listed as subkeys (RegEnumKeyExW, RegQueryInfoKeyW); each is logged once.
// So every walk of the tree by names ends.
// Every call is one short transaction; several processes may use one store at once. Reads may
// be answered from this process's caches, which every write by any process of the store makes
// void (a word in "<store>-gen" beside the store). The first read of a key reads all its values
// in one statement; the others are then answered from that read. A RegistryReadPass groups reads
// into one read transaction; a RegistrySnapshot is one that no write may end.
// Results are returned as LONG (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA,
// ERROR_NO_MORE_ITEMS, ERROR_KEY_DELETED, ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER,
// ERROR_NOT_SUPPORTED, ERROR_ACCESS_DENIED, ERROR_CANTOPEN, ERROR_CANTREAD, ERROR_CANTWRITE).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/types.h"

using REGSAM = DWORD;
using PFILETIME = FILETIME*;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

// Value types. Only REG_SZ and REG_DWORD are stored.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// Access rights.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_EXECUTE 0x20019u
#define KEY_ALL_ACCESS 0xF003Fu

// RegCreateKeyExW options and dispositions.
#define REG_OPTION_RESERVED 0x0000u
#define REG_OPTION_NON_VOLATILE 0x0000u
#define REG_OPTION_VOLATILE 0x0001u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

// Limits of names (characters, terminator excluded) and of stored text.
#define NB_REG_MAX_KEY_NAME 255u
#define NB_REG_MAX_VALUE_NAME 16383u
#define NB_REG_MAX_DATA_BYTES (1u << 20)

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition);
LONG RegCloseKey(HKEY hKey);

// lpData null with lpcbData set: size query. A buffer that is too small gives ERROR_MORE_DATA with
// the needed size in *lpcbData (and the type in *lpType); the buffer is then left untouched.
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
// REG_DWORD needs cbData == 4. REG_SZ takes up to cbData / sizeof(WCHAR) characters, stopping at the
// first terminator.
LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Deletes lpSubKey of hKey with everything below it. A root cannot be deleted.
LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);

// *lpcchValueName: capacity in characters including the terminator on input, length without it on
// output.
LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Keys have no class; the last-write time is reported as zero.
LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                   LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
// Name lengths in characters without terminator, data lengths in bytes.
LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      PFILETIME lpftLastWriteTime);

// Unsuffixed names, as the callers write them.
#define RegOpenKeyEx RegOpenKeyExW
#define RegCreateKeyEx RegCreateKeyExW
#define RegQueryValueEx RegQueryValueExW
#define RegSetValueEx RegSetValueExW
#define RegDeleteValue RegDeleteValueW
#define RegDeleteKey RegDeleteKeyW
#define RegEnumValue RegEnumValueW
#define RegEnumKeyEx RegEnumKeyExW
#define RegQueryInfoKey RegQueryInfoKeyW

namespace plat {

// The store file of the current device root.
std::filesystem::path RegistryStorePath();

// Closes this process's connection to the store (the next call reopens it). A change of
// plat::DeviceRoot() is noticed on its own; a store file deleted and made again under the same
// root (tests that empty their folder) needs this call.
void CloseRegistryStore();

// Groups the registry calls made by this thread into one transaction: either all of them are
// applied (Commit) or none (destruction without Commit). Other threads of the process wait until it
// ends. Calls that fail inside it do not end it.
class RegistryTransaction {
 public:
  RegistryTransaction();
  ~RegistryTransaction();
  RegistryTransaction(const RegistryTransaction&) = delete;
  RegistryTransaction& operator=(const RegistryTransaction&) = delete;

  // ERROR_SUCCESS when the transaction began.
  LONG Status() const;
  LONG Commit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Groups the reads that belong together (a location, the whole location list) into one read
// transaction: they see the store as it was at the first of them, whatever other processes write
// meanwhile (so a location that another process writes in one transaction is seen whole, before
// or after), and no read costs a lock of its own. Passes of every thread share the transaction
// while any is open; a write by this process ends it and the next read begins a new one. No
// lock is held between calls.
class RegistryReadPass {
 public:
  RegistryReadPass();
  ~RegistryReadPass();
  RegistryReadPass(const RegistryReadPass&) = delete;
  RegistryReadPass& operator=(const RegistryReadPass&) = delete;
};

// A read pass that holds one state of the store from its start to its end, for the registry calls
// made by this thread, without the write lock: other programs go on writing (they do not see it),
// and none of their changes shows in it. So that nothing ends it early, writes made inside it are
// refused (ERROR_ACCESS_DENIED) and other threads of the process wait until it ends. Nothing read
// in it is kept for reads after it.
class RegistrySnapshot {
 public:
  RegistrySnapshot();
  ~RegistrySnapshot();
  RegistrySnapshot(const RegistrySnapshot&) = delete;
  RegistrySnapshot& operator=(const RegistrySnapshot&) = delete;

  // ERROR_SUCCESS when the snapshot began (ERROR_NOT_SUPPORTED inside a RegistryTransaction).
  LONG Status() const;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  LONG status_ = ERROR_SUCCESS;
};

}  // namespace plat

#include "platform/registry/registry.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/registry/names.h"
#include "platform/registry/store.h"
#include "platform/sys/utf.h"

namespace plat::reg {
namespace {

// An open key: the key's row id in the store file it was opened in, and the path it was opened
// by. A key id taken from the cache is confirmed at the handle's first use, in the same read as
// that use where it can be: until then the open counts as not yet done, so a key deleted and made
// again by another process in between is the new key.
struct OpenKey {
  std::int64_t id;
  std::uint64_t epoch;
  std::int64_t base;
  std::int64_t unconfirmed;  // data version of the cache entry used; -1 once confirmed
  std::wstring cacheKey;     // the path as the cache names it (see CacheKeyOf)
};

// Guarded by the store's mutex, like everything else here.
std::unordered_map<std::uintptr_t, OpenKey>& Handles() {
  static auto* handles = new std::unordered_map<std::uintptr_t, OpenKey>();
  return *handles;
}
std::uintptr_t g_nextHandle = 0x10000;

// One registry call: holds the store's lock and the open store.
class Call {
 public:
  Call() : store(Store::Get()), lock_(store.Mutex()), status_(store.Ensure()) {}
  LONG Status() const { return status_; }
  Store& store;

 private:
  std::lock_guard<std::recursive_mutex> lock_;
  LONG status_;
};

HKEY NewHandle(const Call& call, OpenKey key) {
  const std::uintptr_t value = g_nextHandle;
  g_nextHandle += 8;
  key.epoch = call.store.Epoch();
  Handles()[value] = std::move(key);
  return reinterpret_cast<HKEY>(value);
}

// ERROR_SUCCESS when the key row is there, ERROR_KEY_DELETED when it is gone.
LONG KeyExists(Store& store, std::int64_t id) {
  sqlite3_stmt* stmt = store.Prepared(Sql::kKeyExists);
  if (!stmt) return ERROR_CANTREAD;
  Statement st(stmt);
  st.Bind(1, id);
  const int rc = st.Step();
  if (rc == SQLITE_ROW) return ERROR_SUCCESS;
  if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
  return store.StepError(rc, ERROR_CANTREAD);
}

LONG FindChild(Store& store, std::int64_t parent, const std::string& fold, std::int64_t* id) {
  sqlite3_stmt* stmt = store.Prepared(Sql::kFindChild);
  if (!stmt) return ERROR_CANTREAD;
  Statement st(stmt);
  st.Bind(1, parent);
  st.Bind(2, fold);
  const int rc = st.Step();
  if (rc == SQLITE_ROW) {
    *id = st.Int(0);
    return ERROR_SUCCESS;
  }
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  return store.StepError(rc, ERROR_CANTREAD);
}

LONG InsertKey(Store& store, std::int64_t parent, const std::wstring& name, const std::string& fold,
               std::int64_t* id) {
  sqlite3_stmt* stmt = store.Prepared(Sql::kInsertKey);
  if (!stmt) return ERROR_CANTWRITE;
  const std::string utf8 = WideToUtf8(name);
  Statement st(stmt);
  st.Bind(1, parent);
  st.Bind(2, utf8);
  st.Bind(3, fold);
  const int rc = st.Step();
  if (rc != SQLITE_DONE) return store.StepError(rc, ERROR_CANTWRITE);
  *id = sqlite3_last_insert_rowid(sqlite3_db_handle(stmt));
  return ERROR_SUCCESS;
}

// The cache's name of base\subKey: folded, without empty components. False when a component is
// longer than a key name may be.
bool CacheKeyOf(std::int64_t base, const wchar_t* subKey, std::wstring* out) {
  out->clear();
  out->reserve(64);
  wchar_t digits[24];
  int n = 0;
  for (auto v = static_cast<std::uint64_t>(base); n == 0 || v; v /= 10)
    digits[n++] = static_cast<wchar_t>(L'0' + v % 10);
  while (n) out->push_back(digits[--n]);
  if (!subKey) return true;
  size_t componentLength = 0;
  for (const wchar_t* p = subKey; *p; ++p) {
    if (*p == L'\\') {
      componentLength = 0;
      continue;
    }
    if (componentLength++ == 0) out->push_back(L'\\');
    if (componentLength > NB_REG_MAX_KEY_NAME) return false;
    out->push_back(FoldChar(*p));
  }
  return true;
}

LONG SplitSubKey(const wchar_t* subKey, std::vector<std::wstring>* parts) {
  if (!subKey) {
    parts->clear();
    return ERROR_SUCCESS;
  }
  return SplitKeyPath(subKey, parts) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// Finds base\subKey in the store; with create, adds the missing keys (the caller holds a write
// transaction). *created tells whether the last key was made.
LONG Walk(Store& store, std::int64_t base, const wchar_t* subKey, bool create, std::int64_t* id,
          bool* created) {
  if (created) *created = false;
  std::wstring cacheKey;
  if (!CacheKeyOf(base, subKey, &cacheKey)) return ERROR_INVALID_PARAMETER;
  const std::uint64_t stamp = store.Stamp();
  std::int64_t version = store.CheckDataVersion();
  bool upToDate = false;
  if (version >= 0 && store.PeekCachedKey(cacheKey, id, &version, &upToDate)) {
    if (!upToDate) store.CacheKey(cacheKey, *id, stamp);
    return ERROR_SUCCESS;
  }

  std::vector<std::wstring> parts;
  LONG rc = SplitSubKey(subKey, &parts);
  if (rc != ERROR_SUCCESS) return rc;
  // A child row under a deleted key would be unreachable: refuse before walking.
  if ((rc = KeyExists(store, base)) != ERROR_SUCCESS) return rc;
  std::int64_t current = base;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string fold = FoldName(parts[i]);
    std::int64_t next = 0;
    rc = FindChild(store, current, fold, &next);
    if (rc == ERROR_FILE_NOT_FOUND && create) {
      rc = InsertKey(store, current, parts[i], fold, &next);
      if (rc == ERROR_SUCCESS && created) *created = i + 1 == parts.size();
    }
    if (rc != ERROR_SUCCESS) return rc;
    current = next;
  }
  *id = current;
  if (version >= 0) store.CacheKey(cacheKey, current, stamp);
  return ERROR_SUCCESS;
}

// Looks the key of a handle up again by its path, after the store changed.
LONG Refind(Store& store, OpenKey* key) {
  key->unconfirmed = -1;
  std::int64_t id = 0;
  // Folding is idempotent, so the cache's name of the path finds the key as well.
  const wchar_t* path = std::wcschr(key->cacheKey.c_str(), L'\\');
  const LONG rc = Walk(store, key->base, path ? path : L"", false, &id, nullptr);
  if (rc == ERROR_FILE_NOT_FOUND) return ERROR_KEY_DELETED;
  if (rc != ERROR_SUCCESS) return rc;
  key->id = id;
  return ERROR_SUCCESS;
}

LONG Confirm(Store& store, OpenKey* key) {
  if (key->unconfirmed < 0) return ERROR_SUCCESS;
  const std::uint64_t stamp = store.Stamp();
  const std::int64_t version = store.CheckDataVersion();
  if (version >= 0 && version == key->unconfirmed) {
    key->unconfirmed = -1;
    store.CacheKey(key->cacheKey, key->id, stamp);
    return ERROR_SUCCESS;
  }
  return Refind(store, key);
}

OpenKey* LookupHandle(const Call& call, HKEY key) {
  auto it = Handles().find(reinterpret_cast<std::uintptr_t>(key));
  if (it == Handles().end() || it->second.epoch != call.store.Epoch()) return nullptr;
  return &it->second;
}

// The key id of a handle, confirmed.
LONG ResolveHandle(const Call& call, HKEY key, std::int64_t* id) {
  if (key == HKEY_CURRENT_USER) {
    *id = kCurrentUserId;
    return ERROR_SUCCESS;
  }
  if (key == HKEY_LOCAL_MACHINE) {
    *id = kLocalMachineId;
    return ERROR_SUCCESS;
  }
  OpenKey* open = LookupHandle(call, key);
  if (!open) return ERROR_INVALID_HANDLE;
  const LONG rc = Confirm(call.store, open);
  *id = open->id;
  return rc;
}

LONG ValueName(LPCWSTR name, std::wstring* out) {
  if (!name) {
    out->clear();
    return ERROR_SUCCESS;
  }
  const size_t length = std::wcslen(name);
  if (length > NB_REG_MAX_VALUE_NAME) return ERROR_INVALID_PARAMETER;
  out->assign(name, length);
  return ERROR_SUCCESS;
}

using Value = StoredValue;

DWORD SizeOf(const Value& v) {
  if (v.type == REG_DWORD) return sizeof(DWORD);
  if (v.type == REG_SZ) return static_cast<DWORD>((v.text.size() + 1) * sizeof(WCHAR));
  return 0;
}

void CopyOut(const Value& v, BYTE* out) {
  if (v.type == REG_DWORD) {
    std::memcpy(out, &v.number, sizeof(DWORD));
  } else if (v.type == REG_SZ) {
    std::memcpy(out, v.text.c_str(), (v.text.size() + 1) * sizeof(WCHAR));
  }
}

// A row of another type than the two stored ones reads as missing.
Value ReadValue(const Statement& st, int typeCol, int dataCol) {
  Value v;
  v.type = static_cast<DWORD>(st.Int(typeCol));
  if (v.type == REG_DWORD) {
    v.number = static_cast<DWORD>(st.Int(dataCol));
  } else if (v.type == REG_SZ) {
    v.text = Utf8ToWide(st.Text(dataCol));
  } else {
    v.type = REG_NONE;
  }
  return v;
}

// Hands a value to the caller's buffers by the rules of a value query.
LONG Deliver(const Value& v, LPDWORD type, LPBYTE data, LPDWORD cbData) {
  if (type) *type = v.type;
  const DWORD need = SizeOf(v);
  if (!cbData) return ERROR_SUCCESS;
  if (!data) {
    *cbData = need;
    return ERROR_SUCCESS;
  }
  if (*cbData < need) {
    *cbData = need;
    return ERROR_MORE_DATA;
  }
  CopyOut(v, data);
  *cbData = need;
  return ERROR_SUCCESS;
}

// Copies a name into a caller's buffer of *cch characters (terminator included).
LONG DeliverName(const std::wstring& name, LPWSTR out, LPDWORD cch) {
  if (name.size() + 1 > *cch) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *cch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

bool IsRoot(std::int64_t id) { return id == kCurrentUserId || id == kLocalMachineId; }

// Why a stored key row may not be listed as a subkey of its parent, or null when it may: every
// listed name must open that very row again. Rows that another program wrote into the store can
// break that (an empty name, one with a backslash or NUL, a fold that is not its name's, a root
// or the row itself as the parent), and a walk by names would go round in circles through them.
const char* UnlistableReason(std::int64_t id, std::int64_t parent, std::string_view name,
                             std::string_view fold, std::wstring* wide) {
  if (IsRoot(id)) return "a root as a subkey";
  if (id == parent) return "its own parent";
  if (name.empty()) return "an empty name";
  if (name.find('\0') != std::string_view::npos) return "a NUL in its name";
  if (name.find('\\') != std::string_view::npos) return "a backslash in its name";
  *wide = Utf8ToWide(name);
  if (wide->size() > NB_REG_MAX_KEY_NAME) return "a name longer than a key name may be";
  if (FoldName(*wide) != fold) return "a stored fold that does not match its name";
  return nullptr;
}

// One log line per skipped row and process.
void LogSkippedKey(std::int64_t id, std::int64_t parent, const char* reason) {
  static auto* logged = new std::unordered_set<std::int64_t>();
  if (logged->size() >= 4096) logged->clear();
  if (logged->insert(id).second)
    LogLine("key row %lld under row %lld skipped: %s", static_cast<long long>(id),
            static_cast<long long>(parent), reason);
}

// Calls visit with the name of each listable subkey of parent, in enumeration order, until it
// returns false.
template <class Visit>
LONG ForEachSubKey(Store& store, std::int64_t parent, Visit visit) {
  sqlite3_stmt* stmt = store.Prepared(Sql::kSubKeys);
  if (!stmt) return ERROR_CANTREAD;
  Statement st(stmt);
  st.Bind(1, parent);
  int rc;
  while ((rc = st.Step()) == SQLITE_ROW) {
    const std::int64_t id = st.Int(0);
    std::wstring name;
    if (const char* why = UnlistableReason(id, parent, st.Text(1), st.Text(2), &name)) {
      LogSkippedKey(id, parent, why);
      continue;
    }
    if (!visit(name)) return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_SUCCESS : store.StepError(rc, ERROR_CANTREAD);
}

// Every row below top, each once whatever parent links another program wrote (a cycle back to
// top or a root is cut there); the roots are never part of a tree.
LONG DeleteTree(Store& store, std::int64_t top) {
  std::vector<std::int64_t> tree{top};
  std::unordered_set<std::int64_t> seen{top};
  sqlite3_stmt* children = store.Prepared(Sql::kChildIds);
  sqlite3_stmt* values = store.Prepared(Sql::kDeleteKeyValues);
  sqlite3_stmt* row = store.Prepared(Sql::kDeleteKeyRow);
  if (!children || !values || !row) return ERROR_CANTWRITE;
  for (size_t i = 0; i < tree.size(); ++i) {
    Statement st(children);
    st.Bind(1, tree[i]);
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
      const std::int64_t child = st.Int(0);
      if (!IsRoot(child) && seen.insert(child).second) tree.push_back(child);
    }
    if (rc != SQLITE_DONE) return store.StepError(rc, ERROR_CANTWRITE);
  }
  for (std::int64_t id : tree) {
    for (sqlite3_stmt* stmt : {values, row}) {
      Statement st(stmt);
      st.Bind(1, id);
      const int rc = st.Step();
      if (rc != SQLITE_DONE) return store.StepError(rc, ERROR_CANTWRITE);
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace plat::reg

namespace plat::reg {
namespace {

LONG OpenOrCreate(HKEY hKey, LPCWSTR lpSubKey, bool create, PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t base = 0;
  LONG rc = ResolveHandle(call, hKey, &base);
  if (rc != ERROR_SUCCESS) return rc;
  OpenKey key{0, 0, base, -1, {}};
  if (!CacheKeyOf(base, lpSubKey, &key.cacheKey)) return ERROR_INVALID_PARAMETER;
  if (create) {
    bool created = false;
    rc = call.store.Write([&] { return Walk(call.store, base, lpSubKey, true, &key.id, &created); });
    if (rc != ERROR_SUCCESS) return rc;
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  } else {
    // Settings are read by opening the same few keys again and again: a cached id spares a read
    // here and is confirmed at the handle's first use.
    std::int64_t version = -1;
    bool upToDate = false;
    if (!call.store.PeekCachedKey(key.cacheKey, &key.id, &version, &upToDate) || version < 0) {
      rc = Walk(call.store, base, lpSubKey, false, &key.id, nullptr);
      if (rc != ERROR_SUCCESS) return rc;
      version = -1;
    }
    key.unconfirmed = upToDate ? -1 : version;
  }
  *phkResult = NewHandle(call, std::move(key));
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace plat::reg

using plat::reg::Call;
using plat::reg::Sql;
using plat::reg::Statement;

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  return plat::reg::OpenOrCreate(hKey, lpSubKey, false, phkResult, nullptr);
}

LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     PHKEY phkResult, LPDWORD lpdwDisposition) {
  return plat::reg::OpenOrCreate(hKey, lpSubKey, true, phkResult, lpdwDisposition);
}

LONG RegCloseKey(HKEY hKey) {
  if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::lock_guard<std::recursive_mutex> lock(plat::reg::Store::Get().Mutex());
  return plat::reg::Handles().erase(reinterpret_cast<std::uintptr_t>(hKey)) ? ERROR_SUCCESS
                                                                            : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  std::wstring name;
  LONG rc = plat::reg::ValueName(lpValueName, &name);
  if (rc != ERROR_SUCCESS) return rc;
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t id = 0;
  plat::reg::OpenKey* open = nullptr;
  if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE) {
    rc = plat::reg::ResolveHandle(call, hKey, &id);
  } else if ((open = plat::reg::LookupHandle(call, hKey)) == nullptr) {
    rc = ERROR_INVALID_HANDLE;
  } else {
    id = open->id;
  }
  if (rc != ERROR_SUCCESS) return rc;
  const std::string fold = plat::reg::FoldName(name);
  const bool confirmed = !open || open->unconfirmed < 0;
  plat::reg::StoredValue cached;
  if (confirmed && call.store.CachedValue(id, fold, &cached)) {
    if (cached.type == REG_NONE) return ERROR_FILE_NOT_FOUND;
    return plat::reg::Deliver(cached, lpType, lpData, lpcbData);
  }
  sqlite3_stmt* stmt = call.store.Prepared(Sql::kGetValue);
  if (!stmt) return ERROR_CANTREAD;
  for (;;) {
    const std::uint64_t stamp = call.store.Stamp();
    plat::reg::Value value;
    bool found = false;
    bool stale = false;
    bool keyExists = false;
    {
      Statement st(stmt);
      st.Bind(1, id);
      st.Bind(2, fold);
      const int step = st.Step();
      if (step != SQLITE_ROW) return call.store.StepError(step, ERROR_CANTREAD);
      if (open && open->unconfirmed >= 0) {
        const std::int64_t version = call.store.DataVersionInRead();
        call.store.NoteDataVersion(version);
        stale = version < 0 || version != open->unconfirmed;
        if (!stale) {
          open->unconfirmed = -1;
          call.store.CacheKey(open->cacheKey, id, stamp);
        }
      }
      if (st.ColumnType(0) != SQLITE_NULL && !stale) value = plat::reg::ReadValue(st, 0, 1);
      found = value.type != REG_NONE;
      keyExists = st.Int(2) != 0;
    }
    if (stale) {
      // The store changed since the cached id was current: find the key by its path (after
      // this read has ended, so that the lookup sees the change) and read again.
      if ((rc = plat::reg::Refind(call.store, open)) != ERROR_SUCCESS) return rc;
      id = open->id;
      continue;
    }
    if (!keyExists) return ERROR_KEY_DELETED;
    call.store.CacheValue(id, fold, stamp, value);
    if (!found) return ERROR_FILE_NOT_FOUND;
    return plat::reg::Deliver(value, lpType, lpData, lpcbData);
  }
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  if (dwType != REG_DWORD && dwType != REG_SZ) {
    plat::reg::LogLine("value type %u is not supported (only REG_DWORD and REG_SZ)", dwType);
    return ERROR_NOT_SUPPORTED;
  }
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  if (dwType == REG_DWORD && cbData != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
  if (cbData > NB_REG_MAX_DATA_BYTES) return ERROR_INVALID_PARAMETER;
  std::wstring name;
  LONG rc = plat::reg::ValueName(lpValueName, &name);
  if (rc != ERROR_SUCCESS) return rc;

  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t id = 0;
  if ((rc = plat::reg::ResolveHandle(call, hKey, &id)) != ERROR_SUCCESS) return rc;
  const std::string nameUtf8 = plat::WideToUtf8(name);
  const std::string fold = plat::reg::FoldName(name);
  std::string text;
  DWORD number = 0;
  if (dwType == REG_DWORD) {
    std::memcpy(&number, lpData, sizeof(DWORD));
  } else {
    // The caller's bytes need not be aligned for wchar_t.
    std::wstring wide(cbData / sizeof(WCHAR), L'\0');
    if (!wide.empty()) std::memcpy(wide.data(), lpData, wide.size() * sizeof(WCHAR));
    wide.resize(std::wcslen(wide.c_str()));
    text = plat::WideToUtf8(wide);
  }
  return call.store.Write([&]() -> LONG {
    LONG exists = plat::reg::KeyExists(call.store, id);
    if (exists != ERROR_SUCCESS) return exists;
    sqlite3_stmt* stmt = call.store.Prepared(Sql::kUpsertValue);
    if (!stmt) return ERROR_CANTWRITE;
    Statement st(stmt);
    st.Bind(1, id);
    st.Bind(2, nameUtf8);
    st.Bind(3, fold);
    st.Bind(4, static_cast<std::int64_t>(dwType));
    if (dwType == REG_DWORD) {
      st.Bind(5, static_cast<std::int64_t>(number));
    } else {
      st.Bind(5, text);
    }
    const int step = st.Step();
    return step == SQLITE_DONE ? ERROR_SUCCESS : call.store.StepError(step, ERROR_CANTWRITE);
  });
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  std::wstring name;
  LONG rc = plat::reg::ValueName(lpValueName, &name);
  if (rc != ERROR_SUCCESS) return rc;
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t id = 0;
  if ((rc = plat::reg::ResolveHandle(call, hKey, &id)) != ERROR_SUCCESS) return rc;
  const std::string fold = plat::reg::FoldName(name);
  return call.store.Write([&]() -> LONG {
    sqlite3_stmt* stmt = call.store.Prepared(Sql::kDeleteValue);
    if (!stmt) return ERROR_CANTWRITE;
    {
      Statement st(stmt);
      st.Bind(1, id);
      st.Bind(2, fold);
      const int step = st.Step();
      if (step != SQLITE_DONE) return call.store.StepError(step, ERROR_CANTWRITE);
    }
    if (call.store.Changes() > 0) return ERROR_SUCCESS;
    const LONG exists = plat::reg::KeyExists(call.store, id);
    return exists == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : exists;
  });
}

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t base = 0;
  LONG rc = plat::reg::ResolveHandle(call, hKey, &base);
  if (rc != ERROR_SUCCESS) return rc;
  rc = call.store.Write([&]() -> LONG {
    std::int64_t id = 0;
    LONG found = plat::reg::Walk(call.store, base, lpSubKey, false, &id, nullptr);
    if (found != ERROR_SUCCESS) return found;
    if (id == plat::reg::kCurrentUserId || id == plat::reg::kLocalMachineId) return ERROR_ACCESS_DENIED;
    return plat::reg::DeleteTree(call.store, id);
  });
  call.store.DropKeyCache();
  return rc;
}

namespace plat::reg {
namespace {

// Value dwIndex of a key (name, type, data), in the order the values were first written.
LONG EnumValueRow(HKEY hKey, DWORD index, std::wstring* name, Value* value) {
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t id = 0;
  LONG rc = ResolveHandle(call, hKey, &id);
  if (rc != ERROR_SUCCESS) return rc;
  sqlite3_stmt* stmt = call.store.Prepared(Sql::kEnumValue);
  if (!stmt) return ERROR_CANTREAD;
  Statement st(stmt);
  st.Bind(1, id);
  st.Bind(2, static_cast<std::int64_t>(index));
  const int step = st.Step();
  if (step == SQLITE_DONE) {
    rc = KeyExists(call.store, id);
    return rc == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : rc;
  }
  if (step != SQLITE_ROW) return call.store.StepError(step, ERROR_CANTREAD);
  *name = Utf8ToWide(st.Text(0));
  *value = ReadValue(st, 1, 2);
  return ERROR_SUCCESS;
}

// Subkey dwIndex of a key among its listable subkeys, in the order they were first written.
LONG EnumKeyRow(HKEY hKey, DWORD index, std::wstring* name) {
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t id = 0;
  LONG rc = ResolveHandle(call, hKey, &id);
  if (rc != ERROR_SUCCESS) return rc;
  DWORD seen = 0;
  bool found = false;
  rc = ForEachSubKey(call.store, id, [&](const std::wstring& subKey) {
    if (seen++ < index) return true;
    *name = subKey;
    found = true;
    return false;
  });
  if (rc != ERROR_SUCCESS || found) return rc;
  rc = KeyExists(call.store, id);
  return rc == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : rc;
}

}  // namespace
}  // namespace plat::reg

LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName) return ERROR_INVALID_PARAMETER;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  std::wstring name;
  plat::reg::Value value;
  LONG rc = plat::reg::EnumValueRow(hKey, dwIndex, &name, &value);
  if (rc != ERROR_SUCCESS) return rc;
  if ((rc = plat::reg::DeliverName(name, lpValueName, lpcchValueName)) != ERROR_SUCCESS) return rc;
  return plat::reg::Deliver(value, lpType, lpData, lpcbData);
}

LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  std::wstring name;
  LONG rc = plat::reg::EnumKeyRow(hKey, dwIndex, &name);
  if (rc != ERROR_SUCCESS) return rc;
  if ((rc = plat::reg::DeliverName(name, lpName, lpcchName)) != ERROR_SUCCESS) return rc;
  if (lpClass && lpcchClass) {
    if (*lpcchClass == 0) return ERROR_MORE_DATA;
    lpClass[0] = L'\0';
    *lpcchClass = 0;
  }
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      PFILETIME lpftLastWriteTime) {
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t id = 0;
  LONG rc = plat::reg::ResolveHandle(call, hKey, &id);
  if (rc != ERROR_SUCCESS) return rc;
  if ((rc = plat::reg::KeyExists(call.store, id)) != ERROR_SUCCESS) return rc;
  std::int64_t subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
  rc = plat::reg::ForEachSubKey(call.store, id, [&](const std::wstring& name) {
    ++subKeys;
    maxSubKey = std::max(maxSubKey, static_cast<std::int64_t>(name.size()));
    return true;
  });
  if (rc != ERROR_SUCCESS) return rc;
  {
    sqlite3_stmt* stmt = call.store.Prepared(Sql::kValueInfo);
    if (!stmt) return ERROR_CANTREAD;
    Statement st(stmt);
    st.Bind(1, id);
    st.Bind(2, static_cast<std::int64_t>(sizeof(WCHAR)));
    const int step = st.Step();
    if (step != SQLITE_ROW) return call.store.StepError(step, ERROR_CANTREAD);
    values = st.Int(0);
    maxName = st.Int(1);
    maxData = st.Int(2);
  }
  if (lpClass && lpcchClass) {
    if (*lpcchClass == 0) return ERROR_MORE_DATA;
    lpClass[0] = L'\0';
  }
  if (lpcchClass) *lpcchClass = 0;
  if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(subKeys);
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSubKey);
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = static_cast<DWORD>(values);
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = static_cast<DWORD>(maxName);
  if (lpcbMaxValueLen) *lpcbMaxValueLen = static_cast<DWORD>(maxData);
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

namespace plat {

struct RegistryTransaction::State {
  std::unique_lock<std::recursive_mutex> lock;
  LONG status = ERROR_SUCCESS;
  bool open = false;
};

RegistryTransaction::RegistryTransaction() : state_(std::make_unique<State>()) {
  reg::Store& store = reg::Store::Get();
  state_->lock = std::unique_lock<std::recursive_mutex>(store.Mutex());
  state_->status = store.Ensure();
  if (state_->status == ERROR_SUCCESS) state_->status = store.BeginOuter();
  state_->open = state_->status == ERROR_SUCCESS;
}

RegistryTransaction::~RegistryTransaction() {
  if (state_->open) reg::Store::Get().RollbackOuter();
}

LONG RegistryTransaction::Status() const { return state_->status; }

RegistrySnapshot::RegistrySnapshot() : lock_(reg::Store::Get().Mutex()) {
  reg::Store& store = reg::Store::Get();
  status_ = store.Ensure();
  if (status_ == ERROR_SUCCESS) status_ = store.BeginOuterRead();
}

RegistrySnapshot::~RegistrySnapshot() {
  if (status_ == ERROR_SUCCESS) reg::Store::Get().CommitOuter();
}

LONG RegistrySnapshot::Status() const { return status_; }

LONG RegistryTransaction::Commit() {
  if (!state_->open) return state_->status == ERROR_SUCCESS ? ERROR_INVALID_FUNCTION : state_->status;
  state_->open = false;
  return reg::Store::Get().CommitOuter();
}

}  // namespace plat

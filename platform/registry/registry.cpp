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

// Open keys by handle. A handle names a slot and the slot's generation at the open, so a closed
// handle never reaches the key that takes its slot next; a slot keeps its path's room for the
// next open. Guarded by the store's mutex, like everything else here.
class HandleTable {
 public:
  HKEY Open(const OpenKey& key) {
    std::uint32_t index = 0;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.key.id = key.id;
    slot.key.epoch = key.epoch;
    slot.key.base = key.base;
    slot.key.unconfirmed = key.unconfirmed;
    slot.key.cacheKey.assign(key.cacheKey);
    slot.open = true;
    // Above every root handle: the generation (never 0) fills the upper half.
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(slot.generation) << 32 |
                                  static_cast<std::uintptr_t>(index + 1) << 3);
  }
  OpenKey* Find(HKEY handle) {
    Slot* slot = SlotOf(handle);
    return slot ? &slot->key : nullptr;
  }
  bool Close(HKEY handle) {
    Slot* slot = SlotOf(handle);
    if (!slot) return false;
    slot->open = false;
    if (++slot->generation == 0) slot->generation = 1;
    free_.push_back(static_cast<std::uint32_t>(slot - slots_.data()));
    return true;
  }

 private:
  struct Slot {
    OpenKey key{};
    std::uint32_t generation = 1;
    bool open = false;
  };
  Slot* SlotOf(HKEY handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    const std::uintptr_t index = (value & 0xFFFFFFFFu) >> 3;
    if ((value & 7) != 0 || index == 0 || index > slots_.size()) return nullptr;
    Slot& slot = slots_[index - 1];
    if (!slot.open || slot.generation != value >> 32) return nullptr;
    return &slot;
  }
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

HandleTable& Handles() {
  static auto* handles = new HandleTable();
  return *handles;
}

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

HKEY NewHandle(const Call& call, OpenKey& key) {
  key.epoch = call.store.Epoch();
  return Handles().Open(key);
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
  const size_t length = subKey ? std::wcslen(subKey) : 0;
  // Digits, then at most a separator before every character.
  out->resize(24 + 2 * length);
  wchar_t* w = out->data();
  wchar_t digits[24];
  int n = 0;
  for (auto v = static_cast<std::uint64_t>(base); n == 0 || v; v /= 10)
    digits[n++] = static_cast<wchar_t>(L'0' + v % 10);
  while (n) *w++ = digits[--n];
  size_t componentLength = 0;
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = subKey[i];
    if (c == L'\\') {
      componentLength = 0;
      continue;
    }
    if (componentLength++ == 0) *w++ = L'\\';
    if (componentLength > NB_REG_MAX_KEY_NAME) return false;
    *w++ = c < 0x80 ? (c >= L'A' && c <= L'Z' ? c + 32 : c) : FoldChar(c);
  }
  out->resize(static_cast<size_t>(w - out->data()));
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
  const std::uint64_t stamp = store.ReadToken();
  std::int64_t version = store.CheckDataVersion();
  bool upToDate = false;
  if (version >= 0 && store.PeekCachedKey(cacheKey, id, &version, &upToDate)) {
    if (*id != Store::kMissingKey) {
      if (!upToDate) store.CacheKey(cacheKey, *id, stamp);
      return ERROR_SUCCESS;
    }
    if (upToDate && !create) return ERROR_FILE_NOT_FOUND;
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
    if (rc == ERROR_FILE_NOT_FOUND && version >= 0) store.CacheKey(cacheKey, Store::kMissingKey, stamp);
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
  const std::uint64_t stamp = store.ReadToken();
  const std::int64_t version = store.CheckDataVersion();
  if (version >= 0 && version == key->unconfirmed) {
    key->unconfirmed = -1;
    store.CacheKey(key->cacheKey, key->id, stamp);
    return ERROR_SUCCESS;
  }
  return Refind(store, key);
}

OpenKey* LookupHandle(const Call& call, HKEY key) {
  OpenKey* open = Handles().Find(key);
  return open && open->epoch == call.store.Epoch() ? open : nullptr;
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

ValueView ViewOf(const Value& v) { return ValueView{v.type, v.number, v.text}; }

DWORD SizeOf(const ValueView& v) {
  if (v.type == REG_DWORD) return sizeof(DWORD);
  if (v.type == REG_SZ) return static_cast<DWORD>((v.text.size() + 1) * sizeof(WCHAR));
  return 0;
}

void CopyOut(const ValueView& v, BYTE* out) {
  if (v.type == REG_DWORD) {
    std::memcpy(out, &v.number, sizeof(DWORD));
  } else if (v.type == REG_SZ) {
    std::memcpy(out, v.text.data(), v.text.size() * sizeof(WCHAR));
    const WCHAR terminator = 0;
    std::memcpy(out + v.text.size() * sizeof(WCHAR), &terminator, sizeof(WCHAR));
  }
}

// A row of another type than the two stored ones reads as missing.
DWORD TypeOf(const Statement& st, int typeCol) {
  const auto type = static_cast<DWORD>(st.Int(typeCol));
  return type == REG_DWORD || type == REG_SZ ? type : REG_NONE;
}

Value ReadValue(const Statement& st, int typeCol, int dataCol) {
  Value v;
  v.type = TypeOf(st, typeCol);
  if (v.type == REG_DWORD) {
    v.number = static_cast<DWORD>(st.Int(dataCol));
  } else if (v.type == REG_SZ) {
    v.text = Utf8ToWide(st.Text(dataCol));
  }
  return v;
}

// Hands a value to the caller's buffers by the rules of a value query.
LONG Deliver(const ValueView& v, LPDWORD type, LPBYTE data, LPDWORD cbData) {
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

// Reads all values of a key in one statement; a handle's cached id is confirmed in the same read.
// ERROR_KEY_DELETED when the key is gone.
LONG ReadSnapshot(Store& store, std::int64_t* id, OpenKey* open, KeySnapshot* out) {
  sqlite3_stmt* stmt = store.Prepared(Sql::kKeyValues);
  if (!stmt) return ERROR_CANTREAD;
  for (;;) {
    const std::uint64_t token = store.ReadToken();
    KeySnapshot snapshot;
    bool stale = false;
    bool any = false;
    {
      Statement st(stmt);
      st.Bind(1, *id);
      int step = st.Step();
      if (step == SQLITE_ROW && open && open->unconfirmed >= 0) {
        const std::int64_t version = store.DataVersionInRead();
        store.NoteDataVersion(version);
        stale = version < 0 || version != open->unconfirmed;
        if (!stale) {
          open->unconfirmed = -1;
          store.CacheKey(open->cacheKey, *id, token);
        }
      }
      while (!stale && step == SQLITE_ROW) {
        any = true;
        const DWORD type = TypeOf(st, 2);
        snapshot.Add(st.Text(0), st.Text(1), type, type == REG_DWORD ? static_cast<DWORD>(st.Int(3)) : 0,
                     type == REG_SZ ? st.Text(3) : std::string_view());
        step = st.Step();
      }
      if (!stale && step != SQLITE_DONE) return store.StepError(step, ERROR_CANTREAD);
    }
    LONG rc = ERROR_SUCCESS;
    if (stale) {
      // The store changed since the cached id was current: find the key by its path (after this
      // read has ended, so that the lookup sees the change) and read again.
      if ((rc = Refind(store, open)) != ERROR_SUCCESS) return rc;
      *id = open->id;
      continue;
    }
    if (!any) {
      // No values: the key itself must still be there.
      if (open && open->unconfirmed >= 0) {
        const std::int64_t before = open->id;
        if ((rc = Confirm(store, open)) != ERROR_SUCCESS) return rc;
        if (open->id != before) {
          *id = open->id;
          continue;
        }
      }
      if ((rc = KeyExists(store, *id)) != ERROR_SUCCESS) return rc;
    }
    snapshot.Index();
    *out = std::move(snapshot);
    return ERROR_SUCCESS;
  }
}

// The values of the key of hKey for one call: the kept snapshot while the read token holds, else
// one read now (and kept when nothing was written meanwhile, in local otherwise). *snapshot stays
// null when nothing may be kept now (inside a single call's write), or, for a query (!whole) in a
// write transaction, when no snapshot is at hand: writes there come one after the other, so a
// query reads its one value from the store rather than the whole key after every write.
LONG KeyValues(Call& call, HKEY hKey, bool whole, std::int64_t* id, KeySnapshot* local,
               const KeySnapshot** snapshot) {
  *snapshot = nullptr;
  OpenKey* open = nullptr;
  if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE) {
    LONG rc = ResolveHandle(call, hKey, id);
    if (rc != ERROR_SUCCESS) return rc;
  } else if ((open = LookupHandle(call, hKey)) == nullptr) {
    return ERROR_INVALID_HANDLE;
  } else {
    *id = open->id;
  }
  const std::uint64_t token = call.store.ReadToken();
  if (token == 0) return ERROR_SUCCESS;
  if (!open || open->unconfirmed < 0) {
    *snapshot = call.store.Snapshots().Find(*id, token);
    if (*snapshot) return ERROR_SUCCESS;
  }
  if (!whole && call.store.InOuter()) return ERROR_SUCCESS;
  LONG rc = ReadSnapshot(call.store, id, open, local);
  if (rc != ERROR_SUCCESS) return rc;
  if (call.store.CurrentToken() == token)
    *snapshot = call.store.Snapshots().Keep(*id, token, std::move(*local));
  if (!*snapshot) *snapshot = local;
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
  // Made in the same place every time, so that an open allocates nothing once warm.
  static OpenKey& key = *new OpenKey{};
  key.id = 0;
  key.base = base;
  key.unconfirmed = -1;
  if (!CacheKeyOf(base, lpSubKey, &key.cacheKey)) return ERROR_INVALID_PARAMETER;
  if (create) {
    bool created = false;
    rc = call.store.Write([&] { return Walk(call.store, base, lpSubKey, true, &key.id, &created); });
    if (rc != ERROR_SUCCESS) return rc;
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  } else {
    // Settings are read by opening the same few keys again and again: a cached id spares a read
    // here and is confirmed at the handle's first use. In a read pass the cache is judged by the
    // pass's view of the store.
    call.store.ReadToken();
    std::int64_t version = -1;
    bool upToDate = false;
    if (!call.store.PeekCachedKey(key.cacheKey, &key.id, &version, &upToDate) || version < 0 ||
        key.id == Store::kMissingKey) {
      if (upToDate && version >= 0 && key.id == Store::kMissingKey) return ERROR_FILE_NOT_FOUND;
      rc = Walk(call.store, base, lpSubKey, false, &key.id, nullptr);
      if (rc != ERROR_SUCCESS) return rc;
      version = -1;
    }
    key.unconfirmed = upToDate ? -1 : version;
  }
  *phkResult = NewHandle(call, key);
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
  return plat::reg::Handles().Close(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  const std::wstring_view name = lpValueName ? std::wstring_view(lpValueName) : std::wstring_view();
  if (name.size() > NB_REG_MAX_VALUE_NAME) return ERROR_INVALID_PARAMETER;
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t id = 0;
  plat::reg::KeySnapshot local;
  const plat::reg::KeySnapshot* snapshot = nullptr;
  LONG rc = plat::reg::KeyValues(call, hKey, false, &id, &local, &snapshot);
  if (rc != ERROR_SUCCESS) return rc;
  // Folded into the same room every time (the store's lock is held).
  static std::string& fold = *new std::string();
  plat::reg::FoldNameInto(name, &fold);
  if (snapshot) {
    const plat::reg::KeySnapshot::Entry* entry = snapshot->Find(fold);
    if (!entry || entry->type == REG_NONE) return ERROR_FILE_NOT_FOUND;
    return plat::reg::Deliver(snapshot->Value(*entry), lpType, lpData, lpcbData);
  }
  // Inside a write: the one value, as the transaction sees it.
  plat::reg::OpenKey* open = plat::reg::LookupHandle(call, hKey);
  sqlite3_stmt* stmt = call.store.Prepared(Sql::kGetValue);
  if (!stmt) return ERROR_CANTREAD;
  for (;;) {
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
        if (!stale) open->unconfirmed = -1;
      }
      if (st.ColumnType(0) != SQLITE_NULL && !stale) value = plat::reg::ReadValue(st, 0, 1);
      found = value.type != REG_NONE;
      keyExists = st.Int(2) != 0;
    }
    if (stale) {
      if ((rc = plat::reg::Refind(call.store, open)) != ERROR_SUCCESS) return rc;
      id = open->id;
      continue;
    }
    if (!keyExists) return ERROR_KEY_DELETED;
    if (!found) return ERROR_FILE_NOT_FOUND;
    return plat::reg::Deliver(plat::reg::ViewOf(value), lpType, lpData, lpcbData);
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
  {
    // A key's values are listed from one read of them, not one query per index.
    KeySnapshot local;
    const KeySnapshot* snapshot = nullptr;
    LONG rc = KeyValues(call, hKey, true, &id, &local, &snapshot);
    if (rc != ERROR_SUCCESS) return rc;
    if (snapshot) {
      if (index >= snapshot->Count()) return ERROR_NO_MORE_ITEMS;
      const KeySnapshot::Entry& entry = snapshot->At(index);
      *name = Utf8ToWide(snapshot->Name(entry));
      const ValueView view = snapshot->Value(entry);
      value->type = view.type;
      value->number = view.number;
      value->text.assign(view.text);
      return ERROR_SUCCESS;
    }
  }
  // When nothing may be kept (inside a single call's write, or with no write stamp): the one row.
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
  return plat::reg::Deliver(plat::reg::ViewOf(value), lpType, lpData, lpcbData);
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
  if (status_ == ERROR_SUCCESS) status_ = store.BeginSnapshot();
}

RegistrySnapshot::~RegistrySnapshot() {
  if (status_ == ERROR_SUCCESS) reg::Store::Get().EndSnapshot();
}

LONG RegistrySnapshot::Status() const { return status_; }

LONG RegistryTransaction::Commit() {
  if (!state_->open) return state_->status == ERROR_SUCCESS ? ERROR_INVALID_FUNCTION : state_->status;
  state_->open = false;
  return reg::Store::Get().CommitOuter();
}

RegistryReadPass::RegistryReadPass() {
  reg::Store& store = reg::Store::Get();
  std::lock_guard<std::recursive_mutex> lock(store.Mutex());
  store.BeginPass();
}

RegistryReadPass::~RegistryReadPass() {
  reg::Store& store = reg::Store::Get();
  std::lock_guard<std::recursive_mutex> lock(store.Mutex());
  store.EndPass();
}

}  // namespace plat

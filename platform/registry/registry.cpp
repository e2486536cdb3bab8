#include "platform/registry/registry.h"

#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/registry/names.h"
#include "platform/registry/store.h"
#include "platform/sys/utf.h"

namespace plat::reg {
namespace {

// An open key: the key's row id in the store file it was opened in.
struct OpenKey {
  std::int64_t id;
  std::uint64_t epoch;
  std::wstring path;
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

LONG ResolveHandle(const Call& call, HKEY key, std::int64_t* id, std::wstring* path) {
  if (key == HKEY_CURRENT_USER) {
    *id = kCurrentUserId;
    if (path) *path = L"HKEY_CURRENT_USER";
    return ERROR_SUCCESS;
  }
  if (key == HKEY_LOCAL_MACHINE) {
    *id = kLocalMachineId;
    if (path) *path = L"HKEY_LOCAL_MACHINE";
    return ERROR_SUCCESS;
  }
  auto it = Handles().find(reinterpret_cast<std::uintptr_t>(key));
  if (it == Handles().end() || it->second.epoch != call.store.Epoch()) return ERROR_INVALID_HANDLE;
  *id = it->second.id;
  if (path) *path = it->second.path;
  return ERROR_SUCCESS;
}

HKEY NewHandle(const Call& call, std::int64_t id, std::wstring path) {
  const std::uintptr_t value = g_nextHandle;
  g_nextHandle += 8;
  Handles()[value] = OpenKey{id, call.store.Epoch(), std::move(path)};
  return reinterpret_cast<HKEY>(value);
}

std::wstring JoinPath(std::wstring base, const std::vector<std::wstring>& parts) {
  for (const std::wstring& part : parts) {
    base += L'\\';
    base += part;
  }
  return base;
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

std::string CacheKeyOf(std::int64_t base, const std::vector<std::string>& folds) {
  std::string key = std::to_string(base);
  for (const std::string& f : folds) {
    key += '\\';
    key += f;
  }
  return key;
}

// Walks parts below base; with create, adds the missing keys (the caller holds a write
// transaction). *created tells whether the last key was made.
LONG Walk(Store& store, std::int64_t base, const std::vector<std::wstring>& parts, bool create, std::int64_t* id,
          bool* created) {
  std::vector<std::string> folds;
  folds.reserve(parts.size());
  for (const std::wstring& part : parts) folds.push_back(FoldName(part));
  const std::string cacheKey = CacheKeyOf(base, folds);
  if (created) *created = false;
  if (store.CachedKey(cacheKey, id)) return ERROR_SUCCESS;

  // A child row under a deleted key would be unreachable: refuse before walking.
  LONG rc = KeyExists(store, base);
  if (rc != ERROR_SUCCESS) return rc;
  std::int64_t current = base;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::int64_t next = 0;
    rc = FindChild(store, current, folds[i], &next);
    if (rc == ERROR_FILE_NOT_FOUND && create) {
      rc = InsertKey(store, current, parts[i], folds[i], &next);
      if (rc == ERROR_SUCCESS && created) *created = i + 1 == parts.size();
    }
    if (rc != ERROR_SUCCESS) return rc;
    current = next;
  }
  *id = current;
  store.CacheKey(cacheKey, current);
  return ERROR_SUCCESS;
}

LONG SplitSubKey(LPCWSTR subKey, std::vector<std::wstring>* parts) {
  if (!subKey) {
    parts->clear();
    return ERROR_SUCCESS;
  }
  return SplitKeyPath(subKey, parts) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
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

struct Value {
  DWORD type = REG_NONE;
  DWORD number = 0;
  std::wstring text;

  DWORD Size() const {
    if (type == REG_DWORD) return sizeof(DWORD);
    if (type == REG_SZ) return static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
    return 0;
  }
  void CopyTo(BYTE* out) const {
    if (type == REG_DWORD) {
      std::memcpy(out, &number, sizeof(DWORD));
    } else if (type == REG_SZ) {
      std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    }
  }
};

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
  const DWORD need = v.Size();
  if (!cbData) return ERROR_SUCCESS;
  if (!data) {
    *cbData = need;
    return ERROR_SUCCESS;
  }
  if (*cbData < need) {
    *cbData = need;
    return ERROR_MORE_DATA;
  }
  v.CopyTo(data);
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

LONG DeleteTree(Store& store, std::int64_t top) {
  std::vector<std::int64_t> tree{top};
  sqlite3_stmt* children = store.Prepared(Sql::kChildIds);
  sqlite3_stmt* values = store.Prepared(Sql::kDeleteKeyValues);
  sqlite3_stmt* row = store.Prepared(Sql::kDeleteKeyRow);
  if (!children || !values || !row) return ERROR_CANTWRITE;
  for (size_t i = 0; i < tree.size(); ++i) {
    Statement st(children);
    st.Bind(1, tree[i]);
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) tree.push_back(st.Int(0));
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

using plat::reg::Call;
using plat::reg::Sql;
using plat::reg::Statement;

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t base = 0;
  std::wstring basePath;
  LONG rc = plat::reg::ResolveHandle(call, hKey, &base, &basePath);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<std::wstring> parts;
  if ((rc = plat::reg::SplitSubKey(lpSubKey, &parts)) != ERROR_SUCCESS) return rc;
  std::int64_t id = 0;
  rc = plat::reg::Walk(call.store, base, parts, false, &id, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  *phkResult = plat::reg::NewHandle(call, id, plat::reg::JoinPath(std::move(basePath), parts));
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t base = 0;
  std::wstring basePath;
  LONG rc = plat::reg::ResolveHandle(call, hKey, &base, &basePath);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<std::wstring> parts;
  if ((rc = plat::reg::SplitSubKey(lpSubKey, &parts)) != ERROR_SUCCESS) return rc;
  std::int64_t id = 0;
  bool created = false;
  rc = call.store.Write([&] { return plat::reg::Walk(call.store, base, parts, true, &id, &created); });
  if (rc != ERROR_SUCCESS) return rc;
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = plat::reg::NewHandle(call, id, plat::reg::JoinPath(std::move(basePath), parts));
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
  if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::lock_guard<std::recursive_mutex> lock(plat::reg::Store::Get().Mutex());
  return plat::reg::Handles().erase(reinterpret_cast<std::uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t id = 0;
  LONG rc = plat::reg::ResolveHandle(call, hKey, &id, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  std::wstring name;
  if ((rc = plat::reg::ValueName(lpValueName, &name)) != ERROR_SUCCESS) return rc;
  const std::string fold = plat::reg::FoldName(name);
  plat::reg::Value value;
  {
    sqlite3_stmt* stmt = call.store.Prepared(Sql::kGetValue);
    if (!stmt) return ERROR_CANTREAD;
    Statement st(stmt);
    st.Bind(1, id);
    st.Bind(2, fold);
    const int step = st.Step();
    if (step == SQLITE_DONE) {
      rc = plat::reg::KeyExists(call.store, id);
      return rc == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : rc;
    }
    if (step != SQLITE_ROW) return call.store.StepError(step, ERROR_CANTREAD);
    value = plat::reg::ReadValue(st, 0, 1);
  }
  return plat::reg::Deliver(value, lpType, lpData, lpcbData);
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
  if ((rc = plat::reg::ResolveHandle(call, hKey, &id, nullptr)) != ERROR_SUCCESS) return rc;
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
  if ((rc = plat::reg::ResolveHandle(call, hKey, &id, nullptr)) != ERROR_SUCCESS) return rc;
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
  LONG rc = plat::reg::ResolveHandle(call, hKey, &base, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  std::vector<std::wstring> parts;
  if ((rc = plat::reg::SplitSubKey(lpSubKey, &parts)) != ERROR_SUCCESS) return rc;
  rc = call.store.Write([&]() -> LONG {
    std::int64_t id = 0;
    LONG found = plat::reg::Walk(call.store, base, parts, false, &id, nullptr);
    if (found != ERROR_SUCCESS) return found;
    if (id == plat::reg::kCurrentUserId || id == plat::reg::kLocalMachineId) return ERROR_ACCESS_DENIED;
    return plat::reg::DeleteTree(call.store, id);
  });
  call.store.DropKeyCache();
  return rc;
}

LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                   LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName) return ERROR_INVALID_PARAMETER;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t id = 0;
  LONG rc = plat::reg::ResolveHandle(call, hKey, &id, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  std::wstring name;
  plat::reg::Value value;
  {
    sqlite3_stmt* stmt = call.store.Prepared(Sql::kEnumValue);
    if (!stmt) return ERROR_CANTREAD;
    Statement st(stmt);
    st.Bind(1, id);
    st.Bind(2, static_cast<std::int64_t>(dwIndex));
    const int step = st.Step();
    if (step == SQLITE_DONE) {
      rc = plat::reg::KeyExists(call.store, id);
      return rc == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : rc;
    }
    if (step != SQLITE_ROW) return call.store.StepError(step, ERROR_CANTREAD);
    name = plat::Utf8ToWide(st.Text(0));
    value = plat::reg::ReadValue(st, 1, 2);
  }
  if ((rc = plat::reg::DeliverName(name, lpValueName, lpcchValueName)) != ERROR_SUCCESS) return rc;
  return plat::reg::Deliver(value, lpType, lpData, lpcbData);
}

LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  Call call;
  if (call.Status() != ERROR_SUCCESS) return call.Status();
  std::int64_t id = 0;
  LONG rc = plat::reg::ResolveHandle(call, hKey, &id, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  std::wstring name;
  {
    sqlite3_stmt* stmt = call.store.Prepared(Sql::kEnumKey);
    if (!stmt) return ERROR_CANTREAD;
    Statement st(stmt);
    st.Bind(1, id);
    st.Bind(2, static_cast<std::int64_t>(dwIndex));
    const int step = st.Step();
    if (step == SQLITE_DONE) {
      rc = plat::reg::KeyExists(call.store, id);
      return rc == ERROR_SUCCESS ? ERROR_NO_MORE_ITEMS : rc;
    }
    if (step != SQLITE_ROW) return call.store.StepError(step, ERROR_CANTREAD);
    name = plat::Utf8ToWide(st.Text(0));
  }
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
  LONG rc = plat::reg::ResolveHandle(call, hKey, &id, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  if ((rc = plat::reg::KeyExists(call.store, id)) != ERROR_SUCCESS) return rc;
  std::int64_t subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
  {
    sqlite3_stmt* stmt = call.store.Prepared(Sql::kSubKeyInfo);
    if (!stmt) return ERROR_CANTREAD;
    Statement st(stmt);
    st.Bind(1, id);
    const int step = st.Step();
    if (step != SQLITE_ROW) return call.store.StepError(step, ERROR_CANTREAD);
    subKeys = st.Int(0);
    maxSubKey = st.Int(1);
  }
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

LONG RegistryTransaction::Commit() {
  if (!state_->open) return state_->status == ERROR_SUCCESS ? ERROR_INVALID_FUNCTION : state_->status;
  state_->open = false;
  return reg::Store::Get().CommitOuter();
}

}  // namespace plat

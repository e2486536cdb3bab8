#include "platform/registry/store.h"

#include <pthread.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <system_error>
#include <thread>

#include "platform/registry/registry.h"
#include "platform/sys/device_root.h"

namespace plat::reg {
namespace {

// Long enough for another process's longest transaction (an import of a large file).
constexpr int kBusyTimeoutMs = 10000;

const char* SqlText(Sql which) {
  switch (which) {
    case Sql::kFindChild: return "SELECT id FROM keys WHERE parent=?1 AND fold=?2";
    case Sql::kInsertKey: return "INSERT INTO keys(parent,name,fold) VALUES(?1,?2,?3)";
    case Sql::kKeyExists: return "SELECT 1 FROM keys WHERE id=?1";
    case Sql::kGetValue: return "SELECT type,data FROM vals WHERE key=?1 AND fold=?2";
    case Sql::kUpsertValue:
      return "INSERT INTO vals(key,name,fold,type,data) VALUES(?1,?2,?3,?4,?5) "
             "ON CONFLICT(key,fold) DO UPDATE SET type=excluded.type,data=excluded.data";
    case Sql::kDeleteValue: return "DELETE FROM vals WHERE key=?1 AND fold=?2";
    case Sql::kEnumValue: return "SELECT name,type,data FROM vals WHERE key=?1 ORDER BY id LIMIT 1 OFFSET ?2";
    case Sql::kEnumKey: return "SELECT name FROM keys WHERE parent=?1 ORDER BY id LIMIT 1 OFFSET ?2";
    case Sql::kChildIds: return "SELECT id FROM keys WHERE parent=?1";
    case Sql::kDeleteKeyValues: return "DELETE FROM vals WHERE key=?1";
    case Sql::kDeleteKeyRow: return "DELETE FROM keys WHERE id=?1";
    case Sql::kSubKeyInfo: return "SELECT count(*),coalesce(max(length(name)),0) FROM keys WHERE parent=?1";
    case Sql::kValueInfo:
      return "SELECT count(*),coalesce(max(length(name)),0),"
             "coalesce(max(CASE WHEN type=1 THEN (length(data)+1)*?2 ELSE 4 END),0) FROM vals WHERE key=?1";
    case Sql::kDataVersion: return "PRAGMA data_version";
    case Sql::kBeginImmediate: return "BEGIN IMMEDIATE";
    case Sql::kCommit: return "COMMIT";
    case Sql::kRollback: return "ROLLBACK";
    case Sql::kSavepoint: return "SAVEPOINT nb_call";
    case Sql::kRelease: return "RELEASE nb_call";
    case Sql::kRollbackTo: return "ROLLBACK TO nb_call";
    case Sql::kCount: break;
  }
  return "";
}

// Keys and values keep their first-written row id, which gives the enumeration order; ids are
// never reused (AUTOINCREMENT), so a handle of a deleted key can never reach a newer key.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " fold TEXT NOT NULL,"
    " UNIQUE(parent,fold));"
    "CREATE INDEX IF NOT EXISTS keys_by_parent ON keys(parent);"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " fold TEXT NOT NULL,"
    " type INTEGER NOT NULL,"
    " data,"
    " UNIQUE(key,fold));"
    "CREATE INDEX IF NOT EXISTS vals_by_key ON vals(key);"
    "INSERT OR IGNORE INTO keys(id,parent,name,fold) VALUES(1,0,'HKEY_CURRENT_USER','hkey_current_user');"
    "INSERT OR IGNORE INTO keys(id,parent,name,fold) VALUES(2,0,'HKEY_LOCAL_MACHINE','hkey_local_machine');"
    "PRAGMA user_version=1;";

void ForkPrepare() { Store::Get().Mutex().lock(); }
void ForkParent() { Store::Get().Mutex().unlock(); }
void ForkChild() { Store::Get().OnForkChild(); }
void CloseAtExit() { Store::Get().Close(); }

// Runs a statement text that needs no parameters, waiting out a busy store.
int ExecText(sqlite3* db, const char* sql) {
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt < 50; ++attempt) {
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return rc;
}

}  // namespace

void LogLine(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("registry: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
}

Statement::~Statement() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string_view Statement::Text(int col) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  if (!text) return {};
  return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

Store& Store::Get() {
  // Never destroyed: registry calls made from other objects' destructors still work. The
  // connection itself is closed at exit.
  static Store* store = new Store();
  return *store;
}

Store::Store() {
  pthread_atfork(ForkPrepare, ForkParent, ForkChild);
  std::atexit(CloseAtExit);
}

void Store::OnForkChild() {
  // The lock taken before the fork belongs to a thread of the parent: unlocking it here would
  // fail, so the child starts with a fresh one.
  new (&mutex_) std::recursive_mutex();
  // A connection must not cross a fork: the child leaves the parent's alone and opens its own.
  forked_ = true;
}

LONG Store::Ensure() {
  if (forked_) {
    forked_ = false;
    db_ = nullptr;
    stmts_.fill(nullptr);
    outer_ = false;
  }
  if (outer_) return db_ ? ERROR_SUCCESS : ERROR_CANTOPEN;
  std::filesystem::path path = RegistryStorePath();
  if (db_ && path == path_) return ERROR_SUCCESS;
  return Open(path);
}

void Store::Close() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (forked_) return;
  for (sqlite3_stmt*& stmt : stmts_) {
    if (stmt) sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  outer_ = false;
  keyCache_.clear();
  dataVersion_ = -1;
}

LONG Store::Open(const std::filesystem::path& path) {
  Close();
  if (path != path_) {
    ++epoch_;
    path_ = path;
  }
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    LogLine("cannot open the store %s: %s", path.c_str(), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return ERROR_CANTOPEN;
  }
  db_ = db;
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  if (ExecText(db_, "PRAGMA journal_mode=WAL") != SQLITE_OK ||
      ExecText(db_, "PRAGMA synchronous=NORMAL") != SQLITE_OK || InitSchema() != ERROR_SUCCESS) {
    LogLine("cannot set up the store %s: %s", path.c_str(), sqlite3_errmsg(db_));
    Close();
    return ERROR_CANTOPEN;
  }
  return ERROR_SUCCESS;
}

LONG Store::InitSchema() {
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &check, nullptr) != SQLITE_OK) return ERROR_CANTOPEN;
  int rc = SQLITE_BUSY;
  for (int attempt = 0; attempt < 50 && (rc == SQLITE_BUSY || rc == SQLITE_LOCKED); ++attempt) {
    rc = sqlite3_step(check);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      sqlite3_reset(check);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  const bool ready = rc == SQLITE_ROW && sqlite3_column_int(check, 0) >= 1;
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) return ERROR_CANTOPEN;
  if (ready) return ERROR_SUCCESS;
  if (ExecText(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return ERROR_CANTOPEN;
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return ERROR_CANTOPEN;
  }
  return ERROR_SUCCESS;
}

sqlite3_stmt* Store::Prepared(Sql which) {
  sqlite3_stmt*& slot = stmts_[static_cast<size_t>(which)];
  if (!slot) {
    if (sqlite3_prepare_v3(db_, SqlText(which), -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
      LogLine("cannot prepare a statement: %s", sqlite3_errmsg(db_));
      slot = nullptr;
    }
  }
  return slot;
}

LONG Store::StepError(int rc, LONG code) {
  LogLine("store error %d: %s", rc, db_ ? sqlite3_errmsg(db_) : "no store");
  return code;
}

int Store::Changes() const { return sqlite3_changes(db_); }

bool Store::Exec(Sql which) {
  sqlite3_stmt* stmt = Prepared(which);
  if (!stmt) return false;
  Statement st(stmt);
  return st.Step() == SQLITE_DONE;
}

LONG Store::BeginWrite() {
  if (outer_) {
    // The outer transaction is gone when SQLite rolled it back on an error; nothing more may be
    // applied outside it.
    if (sqlite3_get_autocommit(db_)) return ERROR_CANTWRITE;
    return Exec(Sql::kSavepoint) ? ERROR_SUCCESS : StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
  }
  return Exec(Sql::kBeginImmediate) ? ERROR_SUCCESS : StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
}

LONG Store::EndWrite(LONG rc) {
  if (rc == ERROR_SUCCESS) {
    if (outer_) return Exec(Sql::kRelease) ? ERROR_SUCCESS : StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
    if (Exec(Sql::kCommit)) return ERROR_SUCCESS;
    rc = StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
  }
  // Rows created and rolled back may have left ids in the cache that a later key will reuse.
  keyCache_.clear();
  if (outer_) {
    if (!sqlite3_get_autocommit(db_)) {
      Exec(Sql::kRollbackTo);
      Exec(Sql::kRelease);
    }
  } else if (!sqlite3_get_autocommit(db_)) {
    Exec(Sql::kRollback);
  }
  return rc;
}

LONG Store::BeginOuter() {
  if (outer_) return ERROR_NOT_SUPPORTED;
  if (!Exec(Sql::kBeginImmediate)) return StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
  outer_ = true;
  return ERROR_SUCCESS;
}

LONG Store::CommitOuter() {
  if (!outer_) return ERROR_INVALID_FUNCTION;
  outer_ = false;
  if (sqlite3_get_autocommit(db_)) {
    keyCache_.clear();
    return ERROR_CANTWRITE;
  }
  if (Exec(Sql::kCommit)) return ERROR_SUCCESS;
  LONG rc = StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
  keyCache_.clear();
  if (!sqlite3_get_autocommit(db_)) Exec(Sql::kRollback);
  return rc;
}

void Store::RollbackOuter() {
  if (!outer_) return;
  outer_ = false;
  keyCache_.clear();
  if (!sqlite3_get_autocommit(db_)) Exec(Sql::kRollback);
}

void Store::CheckDataVersion() {
  sqlite3_stmt* stmt = Prepared(Sql::kDataVersion);
  if (!stmt) {
    keyCache_.clear();
    return;
  }
  Statement st(stmt);
  if (st.Step() != SQLITE_ROW) {
    keyCache_.clear();
    dataVersion_ = -1;
    return;
  }
  const std::int64_t version = st.Int(0);
  if (version != dataVersion_) {
    keyCache_.clear();
    dataVersion_ = version;
  }
}

bool Store::CachedKey(const std::string& path, std::int64_t* id) {
  CheckDataVersion();
  auto it = keyCache_.find(path);
  if (it == keyCache_.end()) return false;
  *id = it->second;
  return true;
}

void Store::CacheKey(const std::string& path, std::int64_t id) {
  // Bounded: a long-running program that opens many distinct keys must not grow without end.
  if (keyCache_.size() >= 4096) keyCache_.clear();
  keyCache_[path] = id;
}

}  // namespace plat::reg

namespace plat {

std::filesystem::path RegistryStorePath() { return DeviceRoot() / "registry.db"; }

void CloseRegistryStore() { reg::Store::Get().Close(); }

}  // namespace plat

#include "platform/registry/store.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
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
    case Sql::kFindChild:
      return "SELECT id FROM keys WHERE parent=?1 AND fold=?2";
    case Sql::kInsertKey:
      return "INSERT INTO keys(parent,name,fold) VALUES(?1,?2,?3)";
    case Sql::kKeyExists:
      return "SELECT 1 FROM keys WHERE id=?1";
    // One row always, so that the read stays open for a data version check in the same
    // transaction: the value's type and data (NULL when missing) and whether the key exists.
    case Sql::kGetValue:
      return "SELECT v.type,v.data,EXISTS(SELECT 1 FROM keys WHERE id=?1) "
             "FROM (SELECT 1) LEFT JOIN vals v ON v.key=?1 AND v.fold=?2";
    case Sql::kUpsertValue:
      return "INSERT INTO vals(key,name,fold,type,data) VALUES(?1,?2,?3,?4,?5) "
             "ON CONFLICT(key,fold) DO UPDATE SET type=excluded.type,data=excluded.data";
    case Sql::kDeleteValue:
      return "DELETE FROM vals WHERE key=?1 AND fold=?2";
    case Sql::kEnumValue:
      return "SELECT name,type,data FROM vals WHERE key=?1 ORDER BY id LIMIT 1 OFFSET ?2";
    // A key's values in enumeration order, from the key index without a sort.
    case Sql::kKeyValues:
      return "SELECT name,fold,type,data FROM vals WHERE key=?1 ORDER BY id";
    case Sql::kSubKeys:
      return "SELECT id,name,fold FROM keys WHERE parent=?1 ORDER BY id";
    case Sql::kChildIds:
      return "SELECT id FROM keys WHERE parent=?1";
    case Sql::kDeleteKeyValues:
      return "DELETE FROM vals WHERE key=?1";
    case Sql::kDeleteKeyRow:
      return "DELETE FROM keys WHERE id=?1";
    // A text that another program stored with a NUL in it is read whole, by its byte length (an
    // upper bound of its characters); length() would stop at the NUL.
    case Sql::kValueInfo:
      return "SELECT count(*),coalesce(max(length(name)),0),"
             "coalesce(max(CASE WHEN type<>1 THEN 4 WHEN instr(CAST(data AS BLOB),x'00')>0 "
             "THEN (length(CAST(data AS BLOB))+1)*?2 ELSE (length(data)+1)*?2 END),0) FROM vals WHERE key=?1";
    case Sql::kDataVersion:
      return "PRAGMA data_version";
    case Sql::kBeginImmediate:
      return "BEGIN IMMEDIATE";
    case Sql::kBeginRead:
      return "BEGIN";
    case Sql::kCommit:
      return "COMMIT";
    case Sql::kRollback:
      return "ROLLBACK";
    case Sql::kSavepoint:
      return "SAVEPOINT nb_call";
    case Sql::kRelease:
      return "RELEASE nb_call";
    case Sql::kRollbackTo:
      return "ROLLBACK TO nb_call";
    case Sql::kCount:
      break;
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
    stampBegin_ = 0;  // a write of the parent's is the parent's to end
    reading_ = false;
    passes_ = 0;  // the passes and snapshots of the parent's threads stay with the parent
    snapshotsOpen_ = 0;
  }
  // A transaction or a snapshot keeps its store to its end.
  if (outer_ || snapshotsOpen_ > 0) return db_ ? ERROR_SUCCESS : ERROR_CANTOPEN;
  if (db_ && IsDeviceRoot(root_)) return ERROR_SUCCESS;
  root_ = DeviceRoot();
  return Open(root_ / "registry.db");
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
  reading_ = false;
  StampEnd();
  UnmapStamp();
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
  int rc = sqlite3_open_v2(path.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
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
  MapStamp();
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
  if (snapshotsOpen_ > 0) return ERROR_ACCESS_DENIED;
  EndRead();
  if (outer_) {
    // The outer transaction is gone when SQLite rolled it back on an error; nothing more may be
    // applied outside it.
    if (sqlite3_get_autocommit(db_)) return ERROR_CANTWRITE;
    return Exec(Sql::kSavepoint) ? ERROR_SUCCESS : StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
  }
  if (!Exec(Sql::kBeginImmediate)) return StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
  StampBegin();
  return ERROR_SUCCESS;
}

LONG Store::EndWrite(LONG rc) {
  // Whatever the write did, what was read before it in the transaction is old now.
  if (outer_) writeToken_ = OwnToken();
  if (rc == ERROR_SUCCESS) {
    if (outer_) return Exec(Sql::kRelease) ? ERROR_SUCCESS : StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
    if (Exec(Sql::kCommit)) {
      StampEnd();
      return ERROR_SUCCESS;
    }
    rc = StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
  }
  // Rows created and rolled back may have left ids in the cache that a later key will reuse.
  keyCache_.clear();
  if (outer_) {
    if (!sqlite3_get_autocommit(db_)) {
      Exec(Sql::kRollbackTo);
      Exec(Sql::kRelease);
    }
    return rc;
  }
  if (!sqlite3_get_autocommit(db_)) Exec(Sql::kRollback);
  StampEnd();
  return rc;
}

LONG Store::BeginOuter() {
  if (outer_) return ERROR_NOT_SUPPORTED;
  if (snapshotsOpen_ > 0) return ERROR_ACCESS_DENIED;
  EndRead();
  if (!Exec(Sql::kBeginImmediate)) return StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
  StampBegin();
  outer_ = true;
  writeToken_ = OwnToken();
  return ERROR_SUCCESS;
}

LONG Store::CommitOuter() {
  if (!outer_) return ERROR_INVALID_FUNCTION;
  outer_ = false;
  LONG rc = ERROR_SUCCESS;
  if (sqlite3_get_autocommit(db_)) {
    rc = ERROR_CANTWRITE;
  } else if (!Exec(Sql::kCommit)) {
    rc = StepError(sqlite3_errcode(db_), ERROR_CANTWRITE);
    if (!sqlite3_get_autocommit(db_)) Exec(Sql::kRollback);
  }
  if (rc != ERROR_SUCCESS) keyCache_.clear();
  StampEnd();
  return rc;
}

void Store::RollbackOuter() {
  if (!outer_) return;
  outer_ = false;
  keyCache_.clear();
  if (!sqlite3_get_autocommit(db_)) Exec(Sql::kRollback);
  StampEnd();
}

std::int64_t Store::DataVersionInRead() {
  sqlite3_stmt* stmt = Prepared(Sql::kDataVersion);
  if (!stmt) return -1;
  Statement st(stmt);
  return st.Step() == SQLITE_ROW ? st.Int(0) : -1;
}

std::int64_t Store::CheckDataVersion() {
  sqlite3_stmt* stmt = Prepared(Sql::kDataVersion);
  std::int64_t version = -1;
  if (stmt) {
    Statement st(stmt);
    if (st.Step() == SQLITE_ROW) version = st.Int(0);
  }
  NoteDataVersion(version);
  return version;
}

void Store::NoteDataVersion(std::int64_t version) {
  if (version != dataVersion_) {
    keyCache_.clear();
    dataVersion_ = version;
  }
}

bool Store::PeekCachedKey(const std::wstring& path, std::int64_t* id, std::int64_t* version,
                          bool* current) const {
  auto it = keyCache_.find(path);
  if (it == keyCache_.end()) return false;
  *id = it->second.id;
  *version = dataVersion_;
  *current = it->second.stamp != 0 && it->second.stamp == CurrentToken();
  return true;
}

// The stamp file holds one 64-bit word; a page, so that it maps whole.
constexpr size_t kStampBytes = 4096;

void Store::MapStamp() {
  UnmapStamp();
  const std::string file = path_.native() + "-gen";
  // Never through a link: the word is written, and a link could point it at any file of the user.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    LogLine("no write stamp file %s (%s): reads are not cached", file.c_str(), std::strerror(errno));
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    ::close(fd);
    LogLine("write stamp file %s is not a regular file of ours: reads are not cached", file.c_str());
    return;
  }
  // Growing only: a file another process already uses keeps its word.
  if (info.st_size < static_cast<off_t>(kStampBytes) && ftruncate(fd, kStampBytes) != 0) {
    ::close(fd);
    LogLine("cannot size the write stamp file %s: reads are not cached", file.c_str());
    return;
  }
  void* mapped = mmap(nullptr, kStampBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) {
    LogLine("cannot map the write stamp file %s: reads are not cached", file.c_str());
    return;
  }
  stamp_ = static_cast<std::uint64_t*>(mapped);
}

void Store::UnmapStamp() {
  if (stamp_) munmap(stamp_, kStampBytes);
  stamp_ = nullptr;
  stampBegin_ = 0;
  snapshots_.Clear();
}

std::uint64_t Store::Stamp() const {
  if (!stamp_ || stampBegin_) return 0;
  const std::uint64_t value = std::atomic_ref<std::uint64_t>(*stamp_).load();
  return (value & 1) ? 0 : value + 2;
}

void Store::StampBegin() {
  if (!stamp_) return;
  // Called with the store's write lock held, so no other writer moves the word now. An odd word
  // left by a writer that died stays odd.
  std::atomic_ref<std::uint64_t> word(*stamp_);
  stampBegin_ = (word.load() | 1) + 2;
  word.store(stampBegin_);
}

void Store::StampEnd() {
  if (!stamp_ || !stampBegin_) return;
  // The write lock is already released: when the next writer has begun, the word is its own and
  // stays odd until that writer ends.
  std::uint64_t expected = stampBegin_;
  std::atomic_ref<std::uint64_t>(*stamp_).compare_exchange_strong(expected, stampBegin_ + 1);
  stampBegin_ = 0;
}

void Store::BeginPass() { ++passes_; }

void Store::EndPass() {
  if (passes_ > 0 && --passes_ == 0) EndRead();
}

LONG Store::BeginSnapshot() {
  if (outer_) return ERROR_NOT_SUPPORTED;
  // Joins the passes' read transaction when one is open: that is one state of the store too.
  if (!reading_) BeginRead();
  if (!reading_) return StepError(sqlite3_errcode(db_), ERROR_CANTREAD);
  ++passes_;
  ++snapshotsOpen_;
  // A token of its own: what the snapshot reads is not kept past it, whatever the stamp says.
  readToken_ = OwnToken();
  return ERROR_SUCCESS;
}

void Store::EndSnapshot() {
  if (snapshotsOpen_ == 0) return;
  --snapshotsOpen_;
  keyCache_.clear();
  EndPass();
}

std::uint64_t Store::CurrentToken() const {
  if (reading_) return readToken_;
  // In an outer transaction only this process writes, and every write moves the token on.
  if (outer_) return writeToken_;
  if (db_ && !sqlite3_get_autocommit(db_)) return 0;
  return Stamp();
}

std::uint64_t Store::OwnToken() {
  const std::uint64_t token = nextOwnToken_;
  nextOwnToken_ += 2;
  return token;
}

std::uint64_t Store::ReadToken() {
  if (passes_ > 0 && !reading_ && !outer_ && db_ && sqlite3_get_autocommit(db_)) BeginRead();
  return CurrentToken();
}

void Store::BeginRead() {
  const std::uint64_t before = Stamp();
  if (!Exec(Sql::kBeginRead)) return;
  // The transaction sees the store as its first read finds it. When no write began or ended
  // around that read, what it sees is what the stamp stands for, and what it reads holds beyond
  // the transaction for as long as the stamp stays.
  sqlite3_stmt* stmt = Prepared(Sql::kKeyExists);
  bool started = false;
  if (stmt) {
    Statement st(stmt);
    st.Bind(1, kCurrentUserId);
    started = st.Step() == SQLITE_ROW;
  }
  if (!started) {
    Exec(Sql::kRollback);
    return;
  }
  const std::uint64_t after = Stamp();
  reading_ = true;
  readToken_ = before != 0 && before == after ? before : OwnToken();
}

void Store::EndRead() {
  if (!reading_) return;
  reading_ = false;
  if (!sqlite3_get_autocommit(db_)) Exec(Sql::kCommit);
}

void Store::CacheKey(const std::wstring& path, std::int64_t id, std::uint64_t stamp) {
  // Bounded: a long-running program that opens many distinct keys must not grow without end.
  if (keyCache_.size() >= 4096) keyCache_.clear();
  const std::uint64_t kept = stamp != 0 && stamp == CurrentToken() ? stamp : 0;
  if (id == kMissingKey && kept == 0) {
    keyCache_.erase(path);
    return;
  }
  keyCache_[path] = KeyEntry{id, kept};
}

}  // namespace plat::reg

namespace plat {

std::filesystem::path RegistryStorePath() { return DeviceRoot() / "registry.db"; }

void CloseRegistryStore() { reg::Store::Get().Close(); }

}  // namespace plat

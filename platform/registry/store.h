// The process's connection to the registry store: opening, schema, cached statements and
// transactions. Every member is used with mutex held.
#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/types.h"

namespace plat::reg {

// Row ids of the two roots.
constexpr std::int64_t kCurrentUserId = 1;
constexpr std::int64_t kLocalMachineId = 2;

enum class Sql {
  kFindChild,
  kInsertKey,
  kKeyExists,
  kGetValue,
  kUpsertValue,
  kDeleteValue,
  kEnumValue,
  kEnumKey,
  kChildIds,
  kDeleteKeyValues,
  kDeleteKeyRow,
  kSubKeyInfo,
  kValueInfo,
  kDataVersion,
  kBeginImmediate,
  kCommit,
  kRollback,
  kSavepoint,
  kRelease,
  kRollbackTo,
  kCount
};

// One use of a cached statement; resets it and drops its bindings when it goes.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  // The text must outlive the statement's use.
  void Bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  int Step() { return sqlite3_step(stmt_); }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string_view Text(int col) const;
  int ColumnType(int col) const { return sqlite3_column_type(stmt_, col); }

 private:
  sqlite3_stmt* stmt_;
};

class Store {
 public:
  static Store& Get();

  std::recursive_mutex& Mutex() { return mutex_; }

  // Opens the store of the current device root, or reopens it when the root changed or the
  // process forked. ERROR_SUCCESS or ERROR_CANTOPEN.
  LONG Ensure();
  void Close();
  // Bumps whenever the store file changes: key handles from an earlier file are stale.
  std::uint64_t Epoch() const { return epoch_; }

  sqlite3_stmt* Prepared(Sql which);
  // A statement step that failed for another reason than "no row"; logs once per call site kind.
  LONG StepError(int rc, LONG code);
  // Rows changed by the last statement.
  int Changes() const;

  // Runs body in a write transaction (a savepoint inside an outer RegistryTransaction); commits
  // when body returns ERROR_SUCCESS, rolls back otherwise.
  template <class F>
  LONG Write(F&& body) {
    LONG rc = BeginWrite();
    if (rc != ERROR_SUCCESS) return rc;
    rc = body();
    return EndWrite(rc);
  }

  // Outer transactions (RegistryTransaction).
  LONG BeginOuter();
  LONG CommitOuter();
  void RollbackOuter();
  bool InOuter() const { return outer_; }

  // Path-to-id cache. Valid while no other connection has committed and this one deleted no key.
  bool CachedKey(const std::string& path, std::int64_t* id);
  void CacheKey(const std::string& path, std::int64_t id);
  void DropKeyCache() { keyCache_.clear(); }

  void OnForkChild();

 private:
  Store();
  LONG Open(const std::filesystem::path& path);
  LONG InitSchema();
  LONG BeginWrite();
  LONG EndWrite(LONG rc);
  bool Exec(Sql which);
  void CheckDataVersion();

  std::recursive_mutex mutex_;
  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  std::uint64_t epoch_ = 0;
  std::array<sqlite3_stmt*, static_cast<size_t>(Sql::kCount)> stmts_{};
  bool outer_ = false;
  bool forked_ = false;
  std::int64_t dataVersion_ = -1;
  std::unordered_map<std::string, std::int64_t> keyCache_;
};

// Logs a line of the registry layer to stderr.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat::reg

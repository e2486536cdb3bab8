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

#include "platform/registry/key_snapshots.h"
#include "platform/sys/log_line.h"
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
  kKeyValues,
  kSubKeys,
  kChildIds,
  kDeleteKeyValues,
  kDeleteKeyRow,
  kValueInfo,
  kDataVersion,
  kBeginImmediate,
  kBeginRead,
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
  // process forked. ERROR_SUCCESS or ERROR_CANTOPEN. Runs at every call: an unchanged root costs
  // a comparison, no new path.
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

  // Path-to-id cache. Its entries hold while no other connection has committed (the store's
  // data version is unchanged) and this one deleted no key.
  // Reads the data version (one read transaction) and drops the cache when it moved; returns it,
  // or -1 when it could not be read.
  std::int64_t CheckDataVersion();
  // The data version, read while another statement holds a read open: no transaction of its
  // own, and the version of what that statement sees. -1 on failure.
  std::int64_t DataVersionInRead();
  // The data version a query saw in its own transaction.
  void NoteDataVersion(std::int64_t version);
  // A lookup without touching the store: *version is the data version the cache stands for
  // (-1: unknown, the entry must be confirmed); *current tells that the entry is known to hold
  // now (see Stamp).
  bool PeekCachedKey(const std::wstring& path, std::int64_t* id, std::int64_t* version, bool* current) const;
  // stamp: Stamp() taken before the lookup that found the id. kMissingKey records that the path
  // names no key: settings are read from keys that were never written, and such an entry spares
  // that lookup for as long as the token it was made under holds (never beyond: the key may be
  // made by this connection, which moves no data version).
  void CacheKey(const std::wstring& path, std::int64_t id, std::uint64_t stamp);
  static constexpr std::int64_t kMissingKey = -1;
  void DropKeyCache() { keyCache_.clear(); }

  // Write stamp shared by every process of the store, in a small mapped file beside it: odd while
  // some process holds a write transaction, moved on by every write. What was read while it
  // stayed at one even value holds for as long as it stays there. 0: caches are not to be used
  // now (a write under way, or no stamp file).
  std::uint64_t Stamp() const;

  // Read passes (RegistryReadPass): while one is open anywhere in the process, reads run inside
  // one read transaction of this connection, begun at the first read and ended by the last pass's
  // end or by any write of this process (the next read then begins a new one).
  void BeginPass();
  void EndPass();
  // A snapshot (RegistrySnapshot) is a pass whose read transaction begins at once and that no
  // write of this process may end: while one is open, writes are refused (ERROR_ACCESS_DENIED).
  // Nothing read in it is kept beyond it. ERROR_NOT_SUPPORTED inside an outer transaction.
  LONG BeginSnapshot();
  void EndSnapshot();
  // What is read now may be kept for as long as this stays the token: in a pass, the read
  // transaction's own (begun here when needed); in an outer write transaction, one that each of
  // its writes renews; else Stamp(). 0 inside a single call's write, or when nothing may be kept.
  // Never a stamp for reads that no stamp vouches for.
  std::uint64_t ReadToken();
  // The same without beginning a read transaction.
  std::uint64_t CurrentToken() const;
  KeySnapshots& Snapshots() { return snapshots_; }

  void OnForkChild();

 private:
  Store();
  LONG Open(const std::filesystem::path& path);
  LONG InitSchema();
  LONG BeginWrite();
  LONG EndWrite(LONG rc);
  bool Exec(Sql which);
  void MapStamp();
  void UnmapStamp();
  void StampBegin();
  void StampEnd();
  void BeginRead();
  void EndRead();
  std::uint64_t OwnToken();

  std::recursive_mutex mutex_;
  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  std::filesystem::path root_;  // device root that path_ belongs to
  std::uint64_t epoch_ = 0;
  std::array<sqlite3_stmt*, static_cast<size_t>(Sql::kCount)> stmts_{};
  bool outer_ = false;
  bool forked_ = false;
  std::int64_t dataVersion_ = -1;
  struct KeyEntry {
    std::int64_t id;
    std::uint64_t stamp;
  };
  // Folded "<base id>\\<key>\\<key>" to key id.
  std::unordered_map<std::wstring, KeyEntry> keyCache_;

  std::uint64_t* stamp_ = nullptr;  // in the shared mapping
  std::uint64_t stampBegin_ = 0;    // the odd word this process wrote at the start of its write

  KeySnapshots snapshots_;

  int passes_ = 0;         // RegistryReadPass and RegistrySnapshot objects alive
  int snapshotsOpen_ = 0;  // RegistrySnapshot objects alive: writes are refused
  bool reading_ = false;   // the passes' read transaction is open
  std::uint64_t readToken_ = 0;
  std::uint64_t writeToken_ = 0;  // while outer_
  // Tokens that no stamp vouches for (read transactions begun while the stamp moved, outer write
  // transactions): odd, so never a stamp.
  std::uint64_t nextOwnToken_ = 1;
};

// The registry layer's lines on stderr.
inline constexpr LogArea LogLine{"registry"};

}  // namespace plat::reg

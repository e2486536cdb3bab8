/*
 * Gives tests direct SQL access to the registry's SQLite file, beside the registry's own
 * connection. The constructor closes that connection, has one registry call create the tables,
 * then opens the file and keeps the handle in db_. Without a handle, reads return -1 and
 * statements return an error text. PointRead keeps its prepared statement for later calls, and the
 * destructor frees it before it closes the connection.
 */
#include "platform/testing/raw_registry_store.h"

#include <sqlite3.h>

#include <cctype>

#include "platform/registry/registry.h"

namespace plat::test_os {
namespace {

sqlite3* Db(void* db) { return static_cast<sqlite3*>(db); }

}  // namespace

RawRegistryStore::RawRegistryStore() {
  plat::CloseRegistryStore();
  // The registry makes the store's tables first.
  if (RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return;
  sqlite3* db = nullptr;
  if (sqlite3_open(plat::RegistryStorePath().c_str(), &db) != SQLITE_OK) {
    // SQLite can hand out a handle even when opening failed, and it must be closed too; db_ stays
    // null.
    sqlite3_close(db);
    return;
  }
  sqlite3_busy_timeout(db, 10000);
  db_ = db;
}

RawRegistryStore::~RawRegistryStore() {
  // sqlite3_close refuses to close a connection that still has a prepared statement, so this goes
  // first. Both calls accept null.
  sqlite3_finalize(static_cast<sqlite3_stmt*>(pointRead_));
  sqlite3_close(Db(db_));
  plat::CloseRegistryStore();
}

std::string RawRegistryStore::Run(const std::string& sql) {
  if (db_ == nullptr) return "store not open";
  char* error = nullptr;
  const int rc = sqlite3_exec(Db(db_), sql.c_str(), nullptr, nullptr, &error);
  std::string message;
  if (rc != SQLITE_OK) message = error != nullptr ? error : sqlite3_errstr(rc);
  sqlite3_free(error);
  return message;
}

std::string RawRegistryStore::Exec(const std::string& sql) {
  std::string message = Run(sql);
  plat::CloseRegistryStore();
  return message;
}

void RawRegistryStore::SetBusyTimeout(int milliseconds) {
  if (db_ != nullptr) sqlite3_busy_timeout(Db(db_), milliseconds);
}

long long RawRegistryStore::KeyId(const std::string& path) {
  if (db_ == nullptr) return -1;
  // The walk starts at row 1, which is also the answer for an empty path.
  long long id = 1;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(start, end - start);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(Db(db_), "SELECT id FROM keys WHERE parent=?1 AND fold=?2", -1, &stmt, nullptr);
    sqlite3_bind_int64(stmt, 1, id);
    sqlite3_bind_text(stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    id = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    if (id < 0) return -1;
    // Steps past the separator. After "a\b\" start equals the size, so the trailing '\' adds no
    // empty component.
    start = end + 1;
  }
  return id;
}

long long RawRegistryStore::PointRead(long long keyId, const std::string& fold) {
  if (db_ == nullptr) return -1;
  auto* get = static_cast<sqlite3_stmt*>(pointRead_);
  if (get == nullptr) {
    if (sqlite3_prepare_v2(Db(db_), "SELECT type,data FROM vals WHERE key=?1 AND fold=?2", -1, &get,
                           nullptr) != SQLITE_OK)
      return -1;
    pointRead_ = get;
  }
  sqlite3_bind_int64(get, 1, keyId);
  // SQLite keeps the pointer and makes no copy; that is enough because the row is read before fold
  // can go away.
  sqlite3_bind_text(get, 2, fold.data(), static_cast<int>(fold.size()), SQLITE_STATIC);
  long long result = -1;
  if (sqlite3_step(get) == SQLITE_ROW) {
    if (sqlite3_column_int(get, 0) == REG_SZ) {
      // Asking for the text first makes sqlite3_column_bytes count its UTF-8 bytes.
      result = sqlite3_column_text(get, 1) != nullptr ? sqlite3_column_bytes(get, 1) : 0;
    } else {
      result = sqlite3_column_int64(get, 1);
    }
  }
  // Ends the read, so the kept statement holds no lock between calls.
  sqlite3_reset(get);
  return result;
}

}  // namespace plat::test_os

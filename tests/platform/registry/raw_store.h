// The store file written to directly, as another program could: rows that our own registry calls
// never make (cycles, empty names, folds that are not their names', NUL bytes in texts).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/registry/registry.h"

namespace nbtest {

// A second connection to the current device root's store. Each Exec commits on its own; the
// registry's own connection is closed after each, so that none of its caches outlives the change.
class RawStore {
 public:
  RawStore() {
    plat::CloseRegistryStore();
    // The registry makes the store's tables first.
    EXPECT_EQ(RegQueryInfoKeyW(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(sqlite3_open(plat::RegistryStorePath().c_str(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 10000);
  }
  ~RawStore() {
    sqlite3_close(db_);
    plat::CloseRegistryStore();
  }
  RawStore(const RawStore&) = delete;
  RawStore& operator=(const RawStore&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << sql;
    sqlite3_free(error);
    plat::CloseRegistryStore();
  }
  // The row id of the key HKCU\path (components separated by '\'), or -1.
  long long KeyId(const std::string& path) {
    long long id = 1;
    size_t start = 0;
    while (start < path.size()) {
      size_t end = path.find('\\', start);
      if (end == std::string::npos) end = path.size();
      std::string name = path.substr(start, end - start);
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db_, "SELECT id FROM keys WHERE parent=?1 AND fold=?2", -1, &stmt, nullptr);
      sqlite3_bind_int64(stmt, 1, id);
      sqlite3_bind_text(stmt, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      id = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
      sqlite3_finalize(stmt);
      if (id < 0) return -1;
      start = end + 1;
    }
    return id;
  }
  sqlite3* db() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace nbtest

// A second connection to the current device root's registry store, writing rows the way another
// program could: rows that our own registry calls never make (cycles, empty names, folds that are
// not their names', NUL bytes in texts), and locks held from outside. Tests only.
#pragma once

#include <string>

namespace plat::test_os {

class RawRegistryStore {
 public:
  // Opens the store after the registry made its tables; the registry's own connection is closed.
  RawRegistryStore();
  ~RawRegistryStore();
  RawRegistryStore(const RawRegistryStore&) = delete;
  RawRegistryStore& operator=(const RawRegistryStore&) = delete;

  bool IsOpen() const { return db_ != nullptr; }
  // Runs statements on this connection alone; an empty text when they succeeded, else the error.
  std::string Run(const std::string& sql);
  // Runs statements and then closes the registry's own connection, so no cache of it outlives
  // the change.
  std::string Exec(const std::string& sql);
  // How long a statement waits for a lock another connection holds.
  void SetBusyTimeout(int milliseconds);
  // The row id of the key HKCU\path (components separated by '\'), or -1.
  long long KeyId(const std::string& path);
  // One value read the way a plain SQLite program reads it: one prepared point query by the key's
  // row id and the value's folded name, a text taken as its bytes. The number, or the text's size
  // in bytes; -1 when there is no such value. The floor that registry reads are measured against.
  long long PointRead(long long keyId, const std::string& fold);

 private:
  void* db_ = nullptr;
  void* pointRead_ = nullptr;  // the prepared point query, made at the first PointRead
};

}  // namespace plat::test_os

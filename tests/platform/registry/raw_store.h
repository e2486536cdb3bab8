// The store written to directly, as another program could; a failed statement fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/raw_registry_store.h"

namespace nbtest {

class RawStore {
 public:
  RawStore() { EXPECT_TRUE(raw_.IsOpen()); }
  void Exec(const std::string& sql) { EXPECT_EQ(raw_.Exec(sql), "") << sql; }
  // On this connection alone, leaving the registry's own connection open.
  std::string Run(const std::string& sql) { return raw_.Run(sql); }
  void SetBusyTimeout(int milliseconds) { raw_.SetBusyTimeout(milliseconds); }
  long long KeyId(const std::string& path) { return raw_.KeyId(path); }

 private:
  plat::test_os::RawRegistryStore raw_;
};

}  // namespace nbtest

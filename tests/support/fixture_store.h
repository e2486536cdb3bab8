// Registry stores for benchmarks: a .reg fixture that holds one location, repeated for many.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folders.h"
#include "tools/nbreg/reg_file.h"

namespace nbtest {

// "LOC1000", "LOC1001", ...: count location codes.
std::vector<std::wstring> LocationCodes(int count);

// The changes of a .reg fixture that holds one location, made to hold one location per code:
// each key whose path contains `placeholder` comes once per code, with the placeholder replaced
// by the code; every other key once, before them. None, with the reason on stderr, when the file
// does not parse.
std::vector<nbreg::RegChange> ReplicateLocation(const std::filesystem::path& regFile,
                                                const std::wstring& placeholder,
                                                const std::vector<std::wstring>& codes);

// A device root of its own whose store holds the changes, for as long as the object lives (a
// benchmark keeps one for its whole run). No changes, or changes that do not apply (the reason
// goes to stderr), leave ok() false.
class FixtureStore {
 public:
  FixtureStore(const std::string& tag, const std::vector<nbreg::RegChange>& changes);
  bool ok() const { return ok_; }
  const std::filesystem::path& root() const { return root_.path(); }

 private:
  TestDeviceRoot root_;
  bool ok_ = false;
};

}  // namespace nbtest

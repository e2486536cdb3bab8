#include "tests/support/fixture_store.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace nbtest {

std::vector<std::wstring> LocationCodes(int count) {
  std::vector<std::wstring> codes;
  for (int i = 0; i < count; ++i) codes.push_back(L"LOC" + std::to_wstring(1000 + i));
  return codes;
}

bool ReplicateLocation(const std::filesystem::path& regFile, const std::wstring& placeholder,
                       const std::vector<std::wstring>& codes, std::vector<nbreg::RegChange>* changes,
                       std::string* error) {
  std::ifstream in(regFile, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(bytes);
  if (!in.good() && bytes.empty()) {
    *error = "cannot read " + regFile.string();
    return false;
  }
  if (!parsed.ok) {
    *error = regFile.string() + ":" + std::to_string(parsed.errorLine) + ": " + parsed.error;
    return false;
  }
  // A value goes to the key of the key line before it: keys move with their values.
  std::vector<std::vector<nbreg::RegChange>> shared, location;
  std::vector<std::vector<nbreg::RegChange>>* current = &shared;
  for (const nbreg::RegChange& change : parsed.changes) {
    const bool keyLine = change.kind == nbreg::RegChange::Kind::kCreateKey ||
                         change.kind == nbreg::RegChange::Kind::kDeleteKey;
    if (keyLine) {
      current = change.keyPath.find(placeholder) != std::wstring::npos ? &location : &shared;
      current->emplace_back();
    } else if (current->empty()) {
      current->emplace_back();
    }
    current->back().push_back(change);
  }
  changes->clear();
  for (const auto& key : shared) changes->insert(changes->end(), key.begin(), key.end());
  for (const std::wstring& code : codes) {
    for (const auto& key : location) {
      for (nbreg::RegChange change : key) {
        const size_t at = change.keyPath.find(placeholder);
        if (at != std::wstring::npos) change.keyPath.replace(at, placeholder.size(), code);
        changes->push_back(change);
      }
    }
  }
  return true;
}

FixtureStore::FixtureStore(const std::string& tag, const std::vector<nbreg::RegChange>& changes)
    : root_(tag) {
  std::string error;
  ok_ = nbreg::ApplyRegChanges(changes, &error);
  if (!ok_) std::fprintf(stderr, "fixture store: %s\n", error.c_str());
}

}  // namespace nbtest

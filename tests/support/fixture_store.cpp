/*
 * Multiplies a one-location .reg fixture into many locations and applies the result to a registry
 * store. ReplicateLocation sorts the parsed changes into shared and location groups and repeats
 * the second; FixtureStore applies such a list to the store of root_, which is set up before the
 * constructor body runs.
 */
#include "tests/support/fixture_store.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace nbtest {

// Numbers start at 1000, so the codes keep one length up to a count of 9000; a count of zero or
// less gives an empty list.
std::vector<std::wstring> LocationCodes(int count) {
  std::vector<std::wstring> codes;
  for (int i = 0; i < count; ++i) codes.push_back(L"LOC" + std::to_wstring(1000 + i));
  return codes;
}

std::vector<nbreg::RegChange> ReplicateLocation(const std::filesystem::path& regFile,
                                                const std::wstring& placeholder,
                                                const std::vector<std::wstring>& codes) {
  std::ifstream in(regFile, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const nbreg::ParsedRegFile parsed = nbreg::ParseRegFile(bytes);
  if (!parsed.ok) {
    std::fprintf(stderr, "fixture %s:%d: %s\n", regFile.c_str(), parsed.errorLine, parsed.error.c_str());
    return {};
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
      // Calling back() on an empty vector is undefined, so a change with no key line before it
      // opens a group first.
      current->emplace_back();
    }
    current->back().push_back(change);
  }
  std::vector<nbreg::RegChange> changes;
  for (const auto& key : shared) changes.insert(changes.end(), key.begin(), key.end());
  for (const std::wstring& code : codes) {
    for (const auto& key : location) {
      // Taken by value: the group must keep its placeholder for the next code.
      for (nbreg::RegChange change : key) {
        const size_t at = change.keyPath.find(placeholder);
        if (at != std::wstring::npos) change.keyPath.replace(at, placeholder.size(), code);
        changes.push_back(change);
      }
    }
  }
  return changes;
}

FixtureStore::FixtureStore(const std::string& tag, const std::vector<nbreg::RegChange>& changes)
    : root_(tag) {
  std::string error;
  // An empty list, as a failed parse returns, leaves ok_ false without a second message.
  ok_ = !changes.empty() && nbreg::ApplyRegChanges(changes, &error);
  if (!ok_ && !changes.empty()) std::fprintf(stderr, "fixture store: %s\n", error.c_str());
}

}  // namespace nbtest

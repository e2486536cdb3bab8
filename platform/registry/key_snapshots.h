// The values of keys as one statement read them, kept while the token they were read under holds
// (Store::ReadToken): a key read again costs no statement, and every value of one key comes from
// one read of the store. Used with the store's mutex held.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry/registry.h"

namespace plat::reg {

// A value as the store holds it; type REG_NONE for a value that is not there (or of a type that
// is not stored).
struct StoredValue {
  DWORD type = 0;
  DWORD number = 0;
  std::wstring text;
};

// A value as a query hands it out; the text outlives the call that asked for it.
struct ValueView {
  DWORD type = 0;
  DWORD number = 0;
  std::wstring_view text;
};

// One key's values in the order they were first written. Names and texts live in two buffers of
// the snapshot, so that a key of a hundred values costs a few allocations, not a few hundred.
class KeySnapshot {
 public:
  struct Entry {
    std::uint32_t name, nameLength;  // UTF-8 name as stored, in the byte buffer
    std::uint32_t fold, foldLength;
    std::uint32_t text, textLength;  // in the text buffer
    DWORD type;                      // REG_NONE for a type that is not stored
    DWORD number;
  };

  // Rows are added in enumeration order; Index() once the last is in.
  void Add(std::string_view name, std::string_view fold, DWORD type, DWORD number, std::string_view utf8Text);
  void Index();
  const Entry* Find(std::string_view fold) const;
  size_t Count() const { return entries_.size(); }
  const Entry& At(size_t index) const { return entries_[index]; }
  std::string_view Name(const Entry& e) const {
    return std::string_view(bytes_).substr(e.name, e.nameLength);
  }
  ValueView Value(const Entry& e) const {
    return ValueView{e.type, e.number, std::wstring_view(texts_).substr(e.text, e.textLength)};
  }

 private:
  std::string_view Fold(const Entry& e) const {
    return std::string_view(bytes_).substr(e.fold, e.foldLength);
  }
  std::vector<Entry> entries_;
  std::string bytes_;
  std::wstring texts_;
  // Open addressing over entries_ by fold: entry index + 1, 0 for an empty slot.
  std::vector<std::uint32_t> slots_;
};

class KeySnapshots {
 public:
  // The key's snapshot kept under token; null when there is none. A token other than the one kept
  // under drops every snapshot: they belong to another state of the store.
  const KeySnapshot* Find(std::int64_t key, std::uint64_t token);
  // Keeps the snapshot under token and returns it; null (and nothing kept) for token 0.
  const KeySnapshot* Keep(std::int64_t key, std::uint64_t token, KeySnapshot&& snapshot);
  void Clear();

 private:
  std::uint64_t token_ = 0;
  std::unordered_map<std::int64_t, KeySnapshot> keys_;
  size_t values_ = 0;
};

}  // namespace plat::reg

/*
 * Packs a key's values into a searchable snapshot and keeps such snapshots while the read token
 * stays the same. Add fills the shared buffers, Index then builds the hash table that lookups by
 * fold probe, and Keep moves the finished snapshot into the map. A pointer handed out by the cache
 * holds until that key is kept again or the cache is cleared, which a call with another token also
 * does.
 */
#include "platform/registry/key_snapshots.h"

#include <functional>

#include "platform/sys/utf.h"

namespace plat::reg {
namespace {

// A long-running program that reads many large keys must not grow without end: past this many
// values everything kept goes.
constexpr size_t kMaxKeptValues = 262144;

std::uint32_t Append(std::string& buffer, std::string_view bytes) {
  const auto at = static_cast<std::uint32_t>(buffer.size());
  buffer.append(bytes);
  return at;
}

// Stored text is UTF-8; nearly all of it is ASCII, widened here without a conversion of its own.
void AppendWide(std::wstring& buffer, std::string_view utf8) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      // Nothing has been appended yet, so the whole text is converted, not just the part from this
      // byte on.
      buffer.append(Utf8ToWide(utf8));
      return;
    }
  }
  buffer.append(utf8.begin(), utf8.end());
}

}  // namespace

void KeySnapshot::Add(std::string_view name, std::string_view fold, DWORD type, DWORD number,
                      std::string_view utf8Text) {
  Entry e{};
  e.name = Append(bytes_, name);
  e.nameLength = static_cast<std::uint32_t>(name.size());
  e.fold = Append(bytes_, fold);
  e.foldLength = static_cast<std::uint32_t>(fold.size());
  e.type = type;
  e.number = number;
  e.text = static_cast<std::uint32_t>(texts_.size());
  if (type == REG_SZ) {
    const size_t start = texts_.size();
    AppendWide(texts_, utf8Text);
    e.textLength = static_cast<std::uint32_t>(texts_.size() - start);
  }
  entries_.push_back(e);
}

void KeySnapshot::Index() {
  // A power of two, so that a mask can wrap the probe, and at least twice the entries, so that an
  // empty slot ends it: 5 entries take 16 slots, as 8 is less than 10.
  size_t size = 8;
  while (size < entries_.size() * 2) size *= 2;
  slots_.assign(size, 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t at = std::hash<std::string_view>()(Fold(entries_[i])) & (size - 1);
    while (slots_[at] != 0) at = (at + 1) & (size - 1);
    slots_[at] = static_cast<std::uint32_t>(i + 1);
  }
}

const KeySnapshot::Entry* KeySnapshot::Find(std::string_view fold) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t at = std::hash<std::string_view>()(fold) & mask; slots_[at] != 0; at = (at + 1) & mask) {
    const Entry& e = entries_[slots_[at] - 1];
    if (Fold(e) == fold) return &e;
  }
  return nullptr;
}

const KeySnapshot* KeySnapshots::Find(std::int64_t key, std::uint64_t token) {
  if (token != token_) {
    Clear();
    token_ = token;
    return nullptr;
  }
  if (token == 0) return nullptr;
  auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : &it->second;
}

const KeySnapshot* KeySnapshots::Keep(std::int64_t key, std::uint64_t token, KeySnapshot&& snapshot) {
  if (token == 0) return nullptr;
  // The sum still counts a snapshot that this one would replace, so the limit can clear a little
  // early; a single snapshot above the limit is kept alone.
  if (token != token_ || values_ + snapshot.Count() > kMaxKeptValues) {
    Clear();
    token_ = token;
  }
  auto [it, added] = keys_.try_emplace(key);
  if (!added) values_ -= it->second.Count();
  it->second = std::move(snapshot);
  values_ += it->second.Count();
  return &it->second;
}

void KeySnapshots::Clear() {
  keys_.clear();
  values_ = 0;
  token_ = 0;
}

}  // namespace plat::reg

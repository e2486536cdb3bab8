// The resource container format (see res.h): writing, checking, and the string table source.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <set>
#include <tuple>

#include "platform/res/res.h"
#include "platform/sys/utf.h"

namespace plat {

namespace {

// Packs resources into one byte buffer, checks and indexes such a buffer, and reads string table
// source text. The buffer is a 32-byte header, a directory of 24-byte entries in strict key order,
// then the payloads at offsets that are multiples of 8. BuildContainer validates and sorts its
// items before laying them out, and ParseContainer holds the finished bytes to the same key, order
// and size rules, giving entries that refer to payloads by offset and size instead of copying
// them. ParseStringTable stands apart and yields id and wide text pairs.
constexpr char kMagic[8] = {'N', 'B', 'R', 'E', 'S', '\r', '\n', '\x1a'};
constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kEntrySize = 24;
constexpr std::size_t kMaxEntries = 65536;
constexpr std::uint64_t kMaxFileSize = 256ull * 1024 * 1024;
constexpr std::uint32_t kStringType = 6;

// Each slot holds its index after eight single-bit steps, low bit first, so that Crc32 can take a
// whole byte at once. Slot 128 shifts down to 1 in seven steps, and the eighth makes it
// 0xEDB88320.
std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

// Assembled byte by byte, low byte first, so neither the host's byte order nor the alignment of p
// matters: 78 56 34 12 reads as 0x12345678. The caller must have checked that four bytes are
// there.
std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The limit of 8 is the width of the name field in a directory entry.
bool ValidTypeName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The one ordering that both the writer's sort and the reader's order check use. Named types have
// type 0 and so come before the numbered ones. The tie holds references into k, which must outlive
// it.
auto KeyTie(const ResourceKey& k) { return std::tie(k.type, k.typeName, k.id); }

std::string Describe(const ResourceKey& key) {
  std::string type = key.type ? std::to_string(key.type) : key.typeName;
  return "resource " + type + "/" + std::to_string(key.id);
}

}  // namespace

// Inverting on entry and on exit lets a result be passed back in as crc: the checksum of A,
// continued over B, equals that of A and B joined. ParseContainer depends on this.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  crc = ~crc;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

const char* ContainerErrorText(ContainerError error) {
  switch (error) {
    case ContainerError::Ok:
      return "ok";
    case ContainerError::TooShort:
      return "shorter than its header";
    case ContainerError::BadMagic:
      return "not a resource container";
    case ContainerError::BadVersion:
      return "unknown container version";
    case ContainerError::BadSize:
      return "file size does not match its header (truncated?)";
    case ContainerError::BadChecksum:
      return "checksum mismatch (damaged)";
    case ContainerError::BadDirectory:
      return "directory out of bounds or out of order";
    case ContainerError::BadEntry:
      return "an entry's type, id, offset or size is invalid";
    case ContainerError::BadString:
      return "a string is not valid UTF-8";
  }
  return "unknown error";
}

// The items are taken by value because they are sorted here. All checks on them come before out is
// first written; error may be null.
bool BuildContainer(std::vector<ResourceItem> items, std::vector<std::uint8_t>* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (items.size() > kMaxEntries) return fail("too many resources");
  for (const auto& item : items) {
    const ResourceKey& k = item.key;
    if (k.id < 1 || k.id > 0xFFFF) return fail(Describe(k) + ": id outside 1..65535");
    // A type is given either by number, 1 to 65535 with an empty name, or by name with the number
    // 0, never both.
    if (k.type == 0 ? !ValidTypeName(k.typeName) : (k.type > 0xFFFF || !k.typeName.empty()))
      return fail(Describe(k) + ": bad type (names are 1-8 upper-case letters or digits)");
    if (k.type == kStringType && !IsValidUtf8(item.data)) return fail(Describe(k) + ": not UTF-8");
    if (item.data.size() > kMaxFileSize) return fail(Describe(k) + ": too large");
  }
  std::sort(items.begin(), items.end(),
            [](const ResourceItem& a, const ResourceItem& b) { return KeyTie(a.key) < KeyTie(b.key); });
  // After the sort, equal keys are neighbours, so one pass finds every duplicate.
  for (std::size_t i = 1; i < items.size(); ++i)
    if (KeyTie(items[i - 1].key) == KeyTie(items[i].key))
      return fail(Describe(items[i].key) + ": given twice");

  // Rounds up to a multiple of 8: 33 becomes 40, and 40 stays.
  auto align = [](std::uint64_t v) { return (v + 7) & ~std::uint64_t{7}; };
  // With three items the directory ends at 32 + 72 = 104, where the first payload starts; if that
  // has 10 bytes, the next starts at 120.
  std::uint64_t cursor = align(kHeaderSize + kEntrySize * items.size());
  std::vector<std::uint64_t> offsets;
  for (const auto& item : items) {
    offsets.push_back(cursor);
    cursor = align(cursor + item.data.size());
  }
  // This limit also keeps every offset, size and the total within the 32-bit fields they are cast
  // to below.
  if (cursor > kMaxFileSize) return fail("container would exceed 256 MB");
  try {
    // The zero fill is part of the format: it supplies the padding, the unused name bytes, the
    // header words at 24 and 28 that the reader requires to be zero, and the blank checksum field.
    out->assign(static_cast<std::size_t>(cursor), 0);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
  std::uint8_t* p = out->data();
  std::memcpy(p, kMagic, 8);
  Put16(p + 8, kVersion);
  Put16(p + 10, kHeaderSize);
  Put32(p + 12, static_cast<std::uint32_t>(items.size()));
  Put32(p + 16, static_cast<std::uint32_t>(cursor));
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::uint8_t* e = p + kHeaderSize + kEntrySize * i;
    const ResourceKey& k = items[i].key;
    Put32(e, k.type);
    std::memcpy(e + 4, k.typeName.data(), k.typeName.size());
    Put32(e + 12, k.id);
    Put32(e + 16, static_cast<std::uint32_t>(offsets[i]));
    Put32(e + 20, static_cast<std::uint32_t>(items[i].data.size()));
    if (!items[i].data.empty()) std::memcpy(p + offsets[i], items[i].data.data(), items[i].data.size());
  }
  // Must come last: it covers the whole buffer while its own four bytes are still zero.
  Put32(p + 20, Crc32(*out));
  return true;
}

// Offsets in the entries count from the start of b. After an error, entries may still hold those
// accepted before the bad one.
ContainerError ParseContainer(std::span<const std::uint8_t> b, std::vector<ContainerEntry>* entries,
                              bool verifyChecksum) {
  entries->clear();
  if (b.size() < kHeaderSize) return ContainerError::TooShort;
  if (std::memcmp(b.data(), kMagic, 8) != 0) return ContainerError::BadMagic;
  if (Get16(&b[8]) != kVersion || Get16(&b[10]) != kHeaderSize) return ContainerError::BadVersion;
  const std::uint32_t count = Get32(&b[12]);
  const std::uint32_t fileSize = Get32(&b[16]);
  if (fileSize != b.size() || fileSize > kMaxFileSize || Get32(&b[24]) != 0 || Get32(&b[28]) != 0)
    return ContainerError::BadSize;
  if (verifyChecksum) {
    // Zeros take the place of the stored checksum, as when it was computed, so the bytes need not
    // be copied or changed.
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    std::uint32_t crc = Crc32(b.subspan(0, 20));
    crc = Crc32(zero, crc);
    crc = Crc32(b.subspan(24), crc);
    if (crc != Get32(&b[20])) return ContainerError::BadChecksum;
  }
  if (count > kMaxEntries) return ContainerError::BadDirectory;
  // Checked before the reserve and the loop, so a large count neither allocates much nor leads to
  // reads past the end.
  const std::uint64_t directoryEnd = kHeaderSize + std::uint64_t{kEntrySize} * count;
  if (directoryEnd > fileSize) return ContainerError::BadDirectory;
  try {
    entries->reserve(count);
  } catch (const std::bad_alloc&) {
    return ContainerError::BadDirectory;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = &b[kHeaderSize + kEntrySize * i];
    ContainerEntry entry;
    entry.key.type = Get32(e);
    const char* name = reinterpret_cast<const char*>(e + 4);
    // A name of exactly 8 characters has no terminating NUL.
    const std::size_t nameLength = strnlen(name, 8);
    // Only zeros may follow the first NUL, which leaves each name a single encoding.
    for (std::size_t k = nameLength; k < 8; ++k)
      if (name[k] != 0) return ContainerError::BadEntry;
    entry.key.typeName.assign(name, nameLength);
    entry.key.id = Get32(e + 12);
    entry.offset = Get32(e + 16);
    entry.size = Get32(e + 20);
    const ResourceKey& k = entry.key;
    if (k.type == 0 ? !ValidTypeName(k.typeName) : (k.type > 0xFFFF || !k.typeName.empty()))
      return ContainerError::BadEntry;
    if (k.id < 1 || k.id > 0xFFFF) return ContainerError::BadEntry;
    // The sum is made in 64 bits: offset 0xFFFFFFF8 with size 16 would wrap to 8 in 32 bits and
    // pass.
    if (entry.offset % 8 != 0 || entry.offset < directoryEnd ||
        std::uint64_t{entry.offset} + entry.size > fileSize)
      return ContainerError::BadEntry;
    // Strictly ascending, so a repeated key is refused as well.
    if (!entries->empty() && !(KeyTie(entries->back().key) < KeyTie(entry.key)))
      return ContainerError::BadDirectory;
    if (k.type == kStringType && !IsValidUtf8(b.subspan(entry.offset, entry.size)))
      return ContainerError::BadString;
    entries->push_back(std::move(entry));
  }
  return ContainerError::Ok;
}

// Each line is an id, a tab and the text; pairs come out in source order. After an error, out
// keeps the lines read before it.
bool ParseStringTable(std::string_view source, std::vector<std::pair<std::uint32_t, std::wstring>>* out,
                      std::string* error) {
  out->clear();
  if (source.size() >= 3 && source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  std::set<std::uint32_t> seen;
  std::size_t lineNumber = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (!source.empty()) {
    // Counts blank and comment lines too, so that messages match the source.
    ++lineNumber;
    const std::size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    // The last line may lack its newline.
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return fail("no tab between id and text");
    const std::string_view idText = line.substr(0, tab);
    // At most five digits, so stoul cannot overflow; 99999 gets through here and fails the range
    // check. Leading zeros are accepted, so 00012 and 12 are the same id.
    if (idText.empty() || idText.size() > 5 ||
        !std::all_of(idText.begin(), idText.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return fail("id is not a number");
    const std::uint32_t id = static_cast<std::uint32_t>(std::stoul(std::string(idText)));
    if (id < 1 || id > 0xFFFF) return fail("id outside 1..65535");
    if (!seen.insert(id).second) return fail("id " + std::to_string(id) + " given twice");
    std::string text;
    // Only the first tab separates; later ones belong to the text, which may be empty.
    const std::string_view raw = line.substr(tab + 1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        text += raw[i];
        continue;
      }
      // Steps onto the escaped character, so a doubled backslash followed by n gives a backslash
      // and an n, not a newline.
      if (++i == raw.size()) return fail("'\\' at the end of the line");
      switch (raw[i]) {
        case 'n':
          text += '\n';
          break;
        case 't':
          text += '\t';
          break;
        case 'r':
          text += '\r';
          break;
        case '\\':
          text += '\\';
          break;
        default:
          return fail(std::string("unknown escape '\\") + raw[i] + "'");
      }
    }
    if (!IsValidUtf8({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}))
      return fail("text is not UTF-8");
    out->emplace_back(id, Utf8ToWide(text));
  }
  return true;
}

}  // namespace plat

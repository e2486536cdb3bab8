/*
 * Packs resource files into one library and prints what a library holds. CollectFolder and
 * CollectManifest differ in how they find each type, id and path, but both hand over to AddStrings
 * and AddFile and so produce the same kind of item list. BuildLibrary passes that list to the
 * container code and writes the bytes; ListLibrary reads such a file back entry by entry. A check
 * that fails returns false with its message in *error, which ends the work.
 */
#include "tools/nbres/nbres_build.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/imaging/imaging.h"
#include "platform/sys/utf.h"

namespace nbres {

namespace fs = std::filesystem;

namespace {

// Type 0 is kept for types known by name, so key.type alone tells the two kinds apart.
constexpr std::uint32_t kBitmap = 2, kString = 6, kRcData = 10;

bool ReadAll(const fs::path& path, std::vector<std::uint8_t>* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path.string() + ": cannot be read";
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// "BITMAP", "RCDATA" or a named type, from a folder or manifest word.
bool KeyForType(std::string word, plat::ResourceKey* key, std::string* error) {
  // Folders png and PNG thus give the same type, and CheckFormat can compare names directly. The
  // unsigned char parameter keeps std::toupper defined for bytes above 127.
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::toupper(c); });
  if (word == "BITMAP") {
    key->type = kBitmap;
  } else if (word == "RCDATA") {
    key->type = kRcData;
  } else if (!word.empty() && word.size() <= 8 &&
             std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isalnum(c); })) {
    key->type = 0;
    key->typeName = word;
  } else {
    *error = "\"" + word + "\" is not a resource type (BITMAP, RCDATA or up to 8 letters and digits)";
    return false;
  }
  return true;
}

// Five digits at most, so std::stoul cannot overflow: 99999 is the largest it sees, and the range
// test refuses it. Leading zeros pass, so "007" is 7. *id is also written when out of range.
bool ParseId(const std::string& text, std::uint32_t* id) {
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
  *id = static_cast<std::uint32_t>(std::stoul(text));
  return *id >= 1 && *id <= 0xFFFF;
}

// The data must be what its type says, so that a misplaced file fails the build, not a draw.
bool CheckFormat(const plat::ResourceKey& key, const std::vector<std::uint8_t>& data, const fs::path& from,
                 std::string* error) {
  // Unknown here means nothing to compare: RCDATA and names without a branch below pass, and TARGA
  // has only its length tested.
  plat::ImageFormat wanted = plat::ImageFormat::Unknown;
  if (key.type == kBitmap)
    wanted = plat::ImageFormat::Bmp;
  else if (key.typeName == "PNG")
    wanted = plat::ImageFormat::Png;
  else if (key.typeName == "JPEG")
    wanted = plat::ImageFormat::Jpeg;
  else if (key.typeName == "GIF")
    wanted = plat::ImageFormat::Gif;
  else if (key.typeName == "TARGA" && data.size() < 18) {
    *error = from.string() + ": too short for a TGA file";
    return false;
  }
  if (wanted != plat::ImageFormat::Unknown && plat::DetectImageFormat(data) != wanted) {
    *error = from.string() + ": not a " + (key.type == kBitmap ? std::string("BMP") : key.typeName) + " file";
    return false;
  }
  return true;
}

// Each string becomes an item of its own, stored as UTF-8 without an added terminator. The table
// is parsed in full first, so a table that fails to parse adds no items.
bool AddStrings(const fs::path& path, std::vector<plat::ResourceItem>* items, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadAll(path, &bytes, error)) return false;
  std::vector<std::pair<std::uint32_t, std::wstring>> table;
  std::string why;
  if (!plat::ParseStringTable({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, &table, &why)) {
    *error = path.string() + ": " + why;
    return false;
  }
  for (auto& [id, text] : table) {
    plat::ResourceItem item;
    item.key.type = kString;
    item.key.id = id;
    const std::string utf8 = plat::WideToUtf8(text);
    item.data.assign(utf8.begin(), utf8.end());
    items->push_back(std::move(item));
  }
  return true;
}

bool AddFile(plat::ResourceKey key, const fs::path& path, std::vector<plat::ResourceItem>* items,
             std::string* error) {
  plat::ResourceItem item;
  item.key = std::move(key);
  if (!ReadAll(path, &item.data, error) || !CheckFormat(item.key, item.data, path, error)) return false;
  items->push_back(std::move(item));
  return true;
}

// Leaves out dot files and names that start with README in any case, such as readme.md, at both
// folder levels.
bool Skipped(const fs::path& path) {
  const std::string name = path.filename().string();
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return name.empty() || name[0] == '.' || upper.rfind("README", 0) == 0;
}

// Directory iteration has no defined order; sorting gives the same tree the same item order each
// time.
std::vector<fs::path> SortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(folder)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool CollectFolder(const fs::path& folder, std::vector<plat::ResourceItem>* items, std::string* error) {
  for (const fs::path& entry : SortedEntries(folder)) {
    if (Skipped(entry)) continue;
    if (fs::is_regular_file(entry)) {
      if (entry.filename() != "strings.txt") {
        *error = entry.string() + ": unexpected file (only strings.txt and type folders belong here)";
        return false;
      }
      if (!AddStrings(entry, items, error)) return false;
      continue;
    }
    if (!fs::is_directory(entry)) continue;
    plat::ResourceKey typeKey;
    if (!KeyForType(entry.filename().string(), &typeKey, error)) {
      *error = entry.string() + ": " + *error;
      return false;
    }
    for (const fs::path& file : SortedEntries(entry)) {
      if (Skipped(file)) continue;
      const std::string name = file.filename().string();
      // The id is the part before the first dot, so 108.bmp and 108.old.bmp both give 108; without
      // a dot the whole name counts.
      plat::ResourceKey key = typeKey;
      if (!fs::is_regular_file(file) || !ParseId(name.substr(0, name.find('.')), &key.id)) {
        *error = file.string() + ": the name must be a resource id from 1 to 65535 (\"108.bmp\")";
        return false;
      }
      if (!AddFile(key, file, items, error)) return false;
    }
  }
  return true;
}

bool CollectManifest(const fs::path& manifest, std::vector<plat::ResourceItem>* items, std::string* error) {
  std::ifstream in(manifest);
  if (!in) {
    *error = manifest.string() + ": cannot be read";
    return false;
  }
  const fs::path base = manifest.parent_path();
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // For CR LF files: rest() trims only blanks and tabs, so the carriage return would become part
    // of the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // Words separated by blanks; the path is the rest of the line and may hold blanks.
    std::size_t pos = first;
    // Moves pos behind the word it returns, so the calls below depend on their order; at the end
    // of the line it returns an empty text. Example: for PNG 108 art/my logo.png it gives PNG,
    // then 108, and rest() gives art/my logo.png.
    auto word = [&]() {
      const std::size_t begin = line.find_first_not_of(" \t", pos);
      if (begin == std::string::npos) return std::string();
      const std::size_t stop = std::min(line.find_first_of(" \t", begin), line.size());
      pos = stop;
      return line.substr(begin, stop - begin);
    };
    auto rest = [&]() {
      const std::size_t begin = line.find_first_not_of(" \t", pos);
      if (begin == std::string::npos) return std::string();
      return line.substr(begin, line.find_last_not_of(" \t") + 1 - begin);
    };
    auto where = [&](const std::string& why) {
      *error = manifest.string() + ":" + std::to_string(number) + ": " + why;
      return false;
    };
    const std::string type = word();
    if (type == "strings") {
      const std::string path = rest();
      if (path.empty()) return where("strings needs a file");
      // Paths start from the manifest's folder, not the current one; an absolute path replaces
      // base.
      if (!AddStrings(base / path, items, error)) return false;
      continue;
    }
    plat::ResourceKey key;
    std::string why;
    if (!KeyForType(type, &key, &why)) return where(why);
    const std::string id = word();
    if (!ParseId(id, &key.id)) return where("\"" + id + "\" is not a resource id from 1 to 65535");
    const std::string path = rest();
    if (path.empty()) return where("no file given");
    if (!AddFile(key, base / path, items, error)) return false;
  }
  return true;
}

}  // namespace

bool CollectSources(const fs::path& source, std::vector<plat::ResourceItem>* items, std::string* error) {
  items->clear();
  std::error_code ec;
  // With ec, a missing source makes both tests false instead of throwing, and so reaches the
  // message at the end.
  if (fs::is_directory(source, ec)) return CollectFolder(source, items, error);
  if (fs::is_regular_file(source, ec)) return CollectManifest(source, items, error);
  *error = source.string() + ": no such folder or manifest";
  return false;
}

bool BuildLibrary(const fs::path& source, const fs::path& output, std::string* error) {
  std::vector<plat::ResourceItem> items;
  if (!CollectSources(source, &items, error)) return false;
  std::vector<std::uint8_t> bytes;
  if (!plat::BuildContainer(std::move(items), &bytes, error)) return false;
  std::error_code ec;
  if (output.has_parent_path()) fs::create_directories(output.parent_path(), ec);
  // Written beside the output and renamed at the end, so a failed write leaves an existing library
  // as it was.
  const fs::path temporary = output.string() + ".tmp";
  {
    // The inner scope closes the file before the rename, which some systems refuse for an open
    // file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test covers them
    // too.
    if (!out.flush()) {
      *error = temporary.string() + ": cannot be written";
      return false;
    }
  }
  fs::rename(temporary, output, ec);
  if (ec) {
    *error = output.string() + ": " + ec.message();
    // Overwrites ec, so the message has to be built before this.
    fs::remove(temporary, ec);
    return false;
  }
  return true;
}

bool ListLibrary(const fs::path& library, std::string* listing, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadAll(library, &bytes, error)) return false;
  std::vector<plat::ContainerEntry> entries;
  const plat::ContainerError result = plat::ParseContainer(bytes, &entries);
  if (result != plat::ContainerError::Ok) {
    *error = library.string() + ": " + plat::ContainerErrorText(result);
    return false;
  }
  std::ostringstream out;
  for (const auto& e : entries) {
    // Other nonzero types show as their number, and type 0 shows its name.
    const std::string type = e.key.type == kBitmap   ? "BITMAP"
                             : e.key.type == kString ? "STRING"
                             : e.key.type == kRcData ? "RCDATA"
                             : e.key.type            ? std::to_string(e.key.type)
                                                     : e.key.typeName;
    out << type << ' ' << e.key.id << ' ' << e.size;
    // Line breaks, tabs and backslashes are escaped to keep an entry on one line; the doubled
    // backslash tells a stored backslash and n from a real line break. e.size counts bytes, not
    // characters.
    if (e.key.type == kString) {
      out << ' ';
      for (std::uint32_t i = 0; i < e.size; ++i) {
        const char c = static_cast<char>(bytes[e.offset + i]);
        if (c == '\n')
          out << "\\n";
        else if (c == '\t')
          out << "\\t";
        else if (c == '\r')
          out << "\\r";
        else if (c == '\\')
          out << "\\\\";
        else
          out << c;
      }
    }
    out << '\n';
  }
  *listing = out.str();
  return true;
}

}  // namespace nbres

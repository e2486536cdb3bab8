/*
 * Finds icon sets in a folder and writes them to the registry. FindIconSets tries the folder
 * itself and then its direct subfolders; for each, FindSet looks at the first library by name and,
 * if that yields nothing, at loose test pictures. The size and type it finds are joined with the
 * folder's name and device path. RegisterIconSet is a separate step, so a search alone changes
 * nothing in the registry.
 */
#include "tools/nbupdater/icon_install.h"

#include <algorithm>
#include <cwchar>
#include <fstream>
#include <span>

#include "core/registry_access.h"
#include "core/updater_contract.h"
#include "platform/imaging/imaging.h"
#include "platform/res/res.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/utf.h"
#include "platform/sys/wcrt.h"

namespace nbupdater {

namespace {

namespace fs = std::filesystem;

// A macro and not a constant, because adjacent literals join: followed by L"\\Sizes" it forms the
// path of the subkey.
#define NB_ICON_SETS_KEY NB_REG_KEY L"\\Icons"
constexpr int kTestIcon = 1001;
// The size given to a loose test icon whose width cannot be read.
constexpr DWORD kUnknownSize = 32;
constexpr DWORD kTypeBmp = 1, kTypeTga = 2, kTypePng = 3;

std::wstring NameOf(const fs::path& path) { return plat::Utf8ToWide(path.filename().string()); }

// The entries of a folder sorted by name without case, as the programs' folder search lists them.
std::vector<fs::path> SortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list, not an error.
  for (const auto& entry : fs::directory_iterator(folder, ec)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
    const int c = plat::CompareNoCase(NameOf(a), NameOf(b));
    // Names that differ only in case compare equal above; the exact name then decides, so the
    // order does not depend on how the disk lists them.
    return c != 0 ? c < 0 : a.filename() < b.filename();
  });
  return entries;
}

bool EndsWithNoCase(const std::wstring& name, const wchar_t* suffix) {
  const size_t n = std::wcslen(suffix);
  // The length test comes first, since for a shorter name the subtraction would wrap around.
  return name.size() >= n && plat::EqualsNoCase(std::wstring_view(name).substr(name.size() - n), suffix);
}

// The width of a TGA picture from its header (bytes 12-13), 0 when it cannot be read.
DWORD TgaWidth(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[18] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return 0;
  // Low byte first: 0x40 and 0x01 give 64 + 256 = 320.
  return static_cast<DWORD>(header[12] | header[13] << 8);
}

// A width of 0 tells the caller that the picture could not be decoded.
DWORD DecodedWidth(std::span<const std::uint8_t> bytes) {
  plat::DecodedImage image;
  return plat::DecodeImage(bytes, &image) == plat::DecodeResult::Ok ? static_cast<DWORD>(image.width) : 0;
}

// A library whose test icon loads: its size and type.
bool TestLibrary(const fs::path& path, FoundIconSet* set) {
  HMODULE library = LoadLibraryW(plat::HostToDevicePath(path).c_str());
  if (library == nullptr) return false;
  DWORD width = 0, type = 0;
  const wchar_t* id = MAKEINTRESOURCEW(kTestIcon);
  // The first kind present decides: a bitmap that does not decode leaves the width 0 and the
  // library fails, without a try at PNG or TARGA.
  if (std::span<const std::uint8_t> bmp = plat::ResourceBytes(library, id, RT_BITMAP); !bmp.empty()) {
    width = DecodedWidth(bmp);
    type = kTypeBmp;
  } else if (std::span<const std::uint8_t> png = plat::ResourceBytes(library, id, L"PNG"); !png.empty()) {
    width = DecodedWidth(png);
    type = kTypePng;
  } else if (std::span<const std::uint8_t> tga = plat::ResourceBytes(library, id, L"TARGA");
             tga.size() >= 18) {
    // Read straight from the header, which is why at least 18 bytes are asked for.
    width = static_cast<DWORD>(tga[12] | tga[13] << 8);
    type = kTypeTga;
  }
  // Comes after the widths are read, as the spans point into the loaded library.
  FreeLibrary(library);
  if (type == 0 || width == 0) return false;
  // Filled in only on success, so a failed library leaves the set as it was for the loose files.
  set->size = width;
  set->type = type;
  return true;
}

bool FindSet(const fs::path& folder, FoundIconSet* set) {
  const std::vector<fs::path> entries = SortedEntries(folder);
  for (const fs::path& entry : entries) {
    // A folder whose name ends in ".dll" is passed over and does not use up the one try.
    if (fs::is_directory(entry) || !EndsWithNoCase(NameOf(entry), L".dll")) continue;
    if (TestLibrary(entry, set)) return true;
    break;  // only the first library counts, as in the programs
  }
  struct Kind {
    const wchar_t* file;
    DWORD type;
  };
  // The order is the preference: with both 1.png and 1.bmp present, the set is of type PNG.
  for (const Kind kind : {Kind{L"1.png", kTypePng}, Kind{L"1.bmp", kTypeBmp}, Kind{L"1.tga", kTypeTga}}) {
    const auto test = std::find_if(entries.begin(), entries.end(), [&](const fs::path& e) {
      return plat::EqualsNoCase(NameOf(e), kind.file);
    });
    if (test == entries.end()) continue;
    DWORD width = 0;
    if (kind.type == kTypeTga) {
      width = TgaWidth(*test);
    } else {
      plat::DecodedImage image;
      if (plat::DecodeImageFile(*test, &image) == plat::DecodeResult::Ok)
        width = static_cast<DWORD>(image.width);
    }
    // Unlike a library, a loose test icon counts even when it cannot be read; it then gets the
    // size 32.
    set->size = width > 0 ? width : kUnknownSize;
    set->type = kind.type;
    return true;
  }
  return false;
}

}  // namespace

std::vector<FoundIconSet> FindIconSets(const fs::path& hostFolder) {
  // The folder itself goes first, then its subfolders by name; deeper levels are not searched.
  std::vector<fs::path> candidates{hostFolder};
  for (const fs::path& entry : SortedEntries(hostFolder))
    if (fs::is_directory(entry)) candidates.push_back(entry);
  std::vector<FoundIconSet> sets;
  for (const fs::path& folder : candidates) {
    FoundIconSet set;
    if (!FindSet(folder, &set)) continue;
    set.name = NameOf(folder);
    set.folder = plat::HostToDevicePath(folder);
    sets.push_back(set);
  }
  return sets;
}

void RegisterIconSet(const FoundIconSet& set) {
  // The set's name is the value name under all three keys, which ties folder, size and type
  // together.
  RegCreateWriteString(NB_ICON_SETS_KEY, set.name.c_str(), set.folder.c_str());
  RegCreateWriteDword(NB_ICON_SETS_KEY L"\\Sizes", set.name.c_str(), set.size);
  RegCreateWriteDword(NB_ICON_SETS_KEY L"\\TGA", set.name.c_str(), set.type);
}

}  // namespace nbupdater

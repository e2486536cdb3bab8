// The skin parser on whatever the fuzzer makes, in both encodings, with the pages it names
// served from a folder the fuzzer fills.
//
// Input: one flags byte, then up to four files separated by 0x1E: "\a.nbc" (the skin loaded),
// "\p1.nbx", "\p2.nbx" and "\sub\p3.nbx". Flags: bit 0 writes each file as UTF-16LE (every
// byte one unit, after a byte-order mark when bit 2 is set) instead of as its bytes; bit 1
// loads on a high-resolution screen.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/nimbrel_options.h"
#include "platform/sys/device_root.h"
#include "skin/skin_dump.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_object_nested.h"

namespace {

// A folder of its own, in memory where the system has such a folder, removed at exit.
struct FuzzFolder {
  FuzzFolder() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    path = base / ("nb_fuzz_skin_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path / "sub");
    plat::SetDeviceRoot(path);
  }
  ~FuzzFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

const std::filesystem::path& Folder() {
  static const FuzzFolder folder;
  return folder.path;
}

void WriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size,
               std::uint8_t flags) {
  std::string bytes;
  if (flags & 1) {
    if (flags & 4) bytes = "\xFF\xFE";
    for (std::size_t i = 0; i < size; ++i) {
      bytes.push_back(static_cast<char>(data[i]));
      bytes.push_back('\0');
    }
  } else {
    bytes.assign(reinterpret_cast<const char*>(data), size);
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every query a painter or a view makes of a parsed tree.
void Walk(CSkinLayout* layout, int depth) {
  if (depth > 40) std::abort();  // the tree can never be deeper than the nesting limit allows
  layout->GetContentHeight();
  int width = 0, height = 0;
  layout->GetReferenceSize(&width, &height);
  for (const auto& object : layout->m_objects)
    if (object) object->GetObjectIndex();
  for (const auto& window : layout->m_nestedWindows)
    for (const auto& page : window->m_pages) Walk(page.get(), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::filesystem::path& folder = Folder();
  const std::uint8_t flags = data[0];
  const char* const names[] = {"a.nbc", "p1.nbx", "p2.nbx", "sub/p3.nbx"};
  std::size_t start = 1;
  for (const char* name : names) {
    std::size_t end = start;
    while (end < size && data[end] != 0x1E) ++end;
    WriteFile(folder / name, data + start, end - start, flags);
    start = end < size ? end + 1 : size;
  }

  const int dpi = flags & 2 ? 192 : 96;
  g_dpiX = g_dpiY = dpi;
  g_dpiBase = 96;
  g_isHighDpi = dpi >= 140;
  {
    CSkinLayout layout(nullptr, 0, nullptr);
    layout.SetSkinFile(L"\\a.nbc", false);
    layout.LoadSkin(RECT{0, 0, g_isHighDpi ? 480 : 240, g_isHighDpi ? 640 : 320}, g_isHighDpi, false, false,
                    false);
    Walk(&layout, 0);
    layout.SelectNestedPage(1, 1);
    layout.AnyObjectAccepts(268);
    DumpSkinLayout(&layout);
  }
  return 0;
}

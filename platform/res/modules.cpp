// Loaded resource containers and the platform's resource calls on them.
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>

#include "platform/res/res.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/utf.h"

namespace {

constexpr std::uint64_t kMaxFile = 256ull * 1024 * 1024;

// The address of an element in Module::resources is what callers hold as HRSRC, and data points
// into the owning Module::bytes, so neither outlives the module.
struct Resource {
  plat::ResourceKey key;
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

// A Module's address is its HMODULE. Once OpenContainer has filled it, bytes and resources must
// not grow or be reordered, since a reallocation would leave Resource::data and the HRSRC values
// dangling.
struct Module {
  std::filesystem::path hostPath;
  std::wstring fileName;  // lower case, for GetModuleHandleW
  std::vector<std::uint8_t> bytes;
  std::vector<Resource> resources;  // in key order
  std::map<std::uint32_t, std::wstring> strings;
  int refs = 1;
};

// Find's binary search needs the resources in this order. Named types have type 0 and so come
// before integer types: (0, "PNG", 5) precedes (2, "", 1). The tuple holds references, so k must
// outlive it.
auto KeyTie(const plat::ResourceKey& k) { return std::tie(k.type, k.typeName, k.id); }

// The mutex guards both members and the reference counts. unique_ptr keeps a Module at a fixed
// address while the vector grows or shrinks, which the handles rely on.
struct Registry {
  std::mutex mutex;
  std::vector<std::unique_ptr<Module>> loaded;
  std::unique_ptr<Module> program = std::make_unique<Module>();
};

Registry& Modules() {
  // Never destroyed: resource pointers may be used by static destructors elsewhere.
  static auto* registry = new Registry();
  return *registry;
}

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

// Caller holds the mutex.
Module* ModuleOf(HMODULE handle) {
  Registry& r = Modules();
  if (handle == nullptr) return r.program.get();
  for (auto& m : r.loaded)
    if (reinterpret_cast<HMODULE>(m.get()) == handle) return m.get();
  if (reinterpret_cast<HMODULE>(r.program.get()) == handle) return r.program.get();
  return nullptr;
}

// The module that holds the resource, or null for a handle that is not one of ours.
const Resource* ResourceOf(HMODULE module, HRSRC handle) {
  Registry& r = Modules();
  auto* wanted = reinterpret_cast<const Resource*>(handle);
  // Tests whether wanted is the exact start of an element in this module's array. std::less orders
  // even pointers into different arrays, where a plain < is unspecified, and the remainder test
  // turns away an address in the middle of an element.
  auto holds = [&](Module* m) {
    if (m->resources.empty()) return false;
    const Resource* first = m->resources.data();
    const Resource* last = first + m->resources.size();
    return !std::less<const Resource*>()(wanted, first) && std::less<const Resource*>()(wanted, last) &&
           (reinterpret_cast<std::uintptr_t>(wanted) - reinterpret_cast<std::uintptr_t>(first)) %
                   sizeof(Resource) ==
               0;
  };
  Module* candidates[2] = {nullptr, nullptr};
  if (module != nullptr) {
    candidates[0] = ModuleOf(module);
  } else {
    // A null module: the resource's own module, whichever it is.
    for (auto& m : r.loaded)
      if (holds(m.get())) candidates[0] = m.get();
    candidates[1] = r.program.get();
  }
  for (Module* m : candidates)
    if (m != nullptr && holds(m)) return wanted;
  return nullptr;
}

// Takes both spellings of an id: MAKEINTRESOURCE(123) and "#123" give 123. Zero is refused in
// either form, which also covers a null pointer, since it reads as integer 0.
bool ParseId(LPCWSTR name, std::uint32_t* id) {
  if (IS_INTRESOURCE(name)) {
    *id = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    return *id != 0;
  }
  if (name[0] != L'#' || name[1] == 0) return false;
  std::uint32_t v = 0;
  for (const wchar_t* p = name + 1; *p; ++p) {
    // Testing v before the multiplication keeps it from wrapping: v is at most 65535 there, so the
    // result is at most 655359. "#70000" gets through the loop as 70000 and fails the final range
    // check.
    if (*p < L'0' || *p > L'9' || v > 0xFFFF) return false;
    v = v * 10 + static_cast<std::uint32_t>(*p - L'0');
  }
  *id = v;
  return v >= 1 && v <= 0xFFFF;
}

// Expects a fresh key: the integer path leaves typeName untouched, and a leftover name would make
// Find miss. RT_RCDATA and "#10" both give type 10, while "png" gives type 0 with "PNG".
bool ParseType(LPCWSTR type, plat::ResourceKey* key) {
  if (type == nullptr) return false;
  if (IS_INTRESOURCE(type) || type[0] == L'#') return ParseId(type, &key->type);
  std::string name;
  for (const wchar_t* p = type; *p; ++p) {
    if (name.size() == 8 || *p > 127 || !std::iswalnum(static_cast<wint_t>(*p))) return false;
    name += static_cast<char>(std::towupper(static_cast<wint_t>(*p)));
  }
  if (name.empty()) return false;
  key->type = 0;
  key->typeName = name;
  return true;
}

const Resource* Find(const Module& m, const plat::ResourceKey& key) {
  auto it = std::lower_bound(
      m.resources.begin(), m.resources.end(), key,
      [](const Resource& r, const plat::ResourceKey& k) { return KeyTie(r.key) < KeyTie(k); });
  if (it == m.resources.end() || KeyTie(it->key) != KeyTie(key)) return nullptr;
  return &*it;
}

bool ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>* bytes, DWORD* error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rbe"), &std::fclose);
  if (!file) {
    *error = ERROR_MOD_NOT_FOUND;
    return false;
  }
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (got == 0) break;
    if (bytes->size() + got > kMaxFile) {
      *error = ERROR_BAD_FORMAT;
      return false;
    }
    try {
      bytes->insert(bytes->end(), chunk, chunk + got);
    } catch (const std::bad_alloc&) {
      *error = ERROR_NOT_ENOUGH_MEMORY;
      return false;
    }
  }
  // fread returns 0 at the end of the file and on an error alike; ferror tells a complete file
  // from a cut one.
  if (std::ferror(file.get())) {
    *error = ERROR_CANTREAD;
    return false;
  }
  return true;
}

// A module from a container file; null with *error set.
std::unique_ptr<Module> OpenContainer(const std::filesystem::path& host, DWORD* error) {
  auto module = std::make_unique<Module>();
  if (!ReadFile(host, &module->bytes, error)) return nullptr;
  std::vector<plat::ContainerEntry> entries;
  if (plat::ParseContainer(module->bytes, &entries) != plat::ContainerError::Ok) {
    *error = ERROR_BAD_FORMAT;
    return nullptr;
  }
  try {
    module->resources.reserve(entries.size());
    for (auto& e : entries) {
      Resource r;
      r.key = std::move(e.key);
      // Entry offsets count from the start of the file, which is also the start of bytes. The
      // address stays good because bytes is complete by now.
      r.data = module->bytes.data() + e.offset;
      r.size = e.size;
      if (r.key.type == 6)
        module->strings[r.key.id] = plat::Utf8ToWide({reinterpret_cast<const char*>(r.data), r.size});
      module->resources.push_back(std::move(r));
    }
  } catch (const std::bad_alloc&) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  module->hostPath = host;
  module->fileName = Lower(host.filename().wstring());
  return module;
}

// The bytes behind a resource handle; false (and the last error) for a handle that is not one.
bool LookupResource(HMODULE module, HRSRC handle, std::span<const std::uint8_t>* bytes) {
  Registry& r = Modules();
  // The lock covers the lookup alone. The span still points into the module afterwards, so the
  // caller must keep the module loaded while using it.
  std::lock_guard lock(r.mutex);
  const Resource* found = ResourceOf(module, handle);
  if (found == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *bytes = {found->data, found->size};
  return true;
}

}  // namespace

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD) {
  if (fileName == nullptr || fileName[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::wstring devicePath(fileName);
  if (devicePath.find_first_of(L"\\/") == std::wstring::npos) devicePath = L"\\windows\\" + devicePath;
  std::filesystem::path host;
  if (!plat::ResolveDevicePath(devicePath, &host)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::error_code ec;
  // Symbolic links and different spellings are reduced to one path, because comparing hostPath is
  // what makes a second load share the first handle. If this fails, the resolved path is used as
  // it is.
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(host, ec);
  if (!ec) host = canonical;
  Registry& r = Modules();
  {
    std::lock_guard lock(r.mutex);
    for (auto& m : r.loaded)
      if (m->hostPath == host) {
        ++m->refs;
        return reinterpret_cast<HMODULE>(m.get());
      }
  }
  // The file is read and parsed without the lock so that other resource calls need not wait for
  // it. If the second search finds a match, the module built here is discarded with its
  // unique_ptr.
  DWORD error = 0;
  std::unique_ptr<Module> module = OpenContainer(host, &error);
  if (!module) {
    SetLastError(error);
    return nullptr;
  }
  std::lock_guard lock(r.mutex);
  for (auto& m : r.loaded)  // another thread may have loaded it meanwhile
    if (m->hostPath == host) {
      ++m->refs;
      return reinterpret_cast<HMODULE>(m.get());
    }
  auto* handle = reinterpret_cast<HMODULE>(module.get());
  r.loaded.push_back(std::move(module));
  return handle;
}

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE handle) {
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  for (auto it = r.loaded.begin(); it != r.loaded.end(); ++it)
    if (reinterpret_cast<HMODULE>(it->get()) == handle) {
      // At zero the module goes with its bytes and strings, so its resource handles, LoadResource
      // addresses and LoadStringW texts become invalid. The erase also invalidates the iterator,
      // hence the immediate return.
      if (--(*it)->refs == 0) r.loaded.erase(it);
      return TRUE;
    }
  // The program's module is not counted and cannot be unloaded; freeing it succeeds without
  // effect.
  if (handle != nullptr && handle == reinterpret_cast<HMODULE>(r.program.get())) return TRUE;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  if (moduleName == nullptr) return reinterpret_cast<HMODULE>(r.program.get());
  // A directory in moduleName is ignored, and of two containers with the same file name the one
  // loaded earlier wins. The returned handle adds no reference.
  const std::wstring wanted = Lower(plat::DeviceFileName(moduleName));
  for (auto& m : r.loaded)
    if (m->fileName == wanted) return reinterpret_cast<HMODULE>(m.get());
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HRSRC FindResourceW(HMODULE handle, LPCWSTR name, LPCWSTR type) {
  plat::ResourceKey key;
  if (!ParseType(type, &key)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (name == nullptr || !ParseId(name, &key.id)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  Module* module = ModuleOf(handle);
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (const Resource* found = Find(*module, key))
    return reinterpret_cast<HRSRC>(const_cast<Resource*>(found));
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

DWORD SizeofResource(HMODULE module, HRSRC handle) {
  std::span<const std::uint8_t> bytes;
  return LookupResource(module, handle, &bytes) ? static_cast<DWORD>(bytes.size()) : 0;
}

HGLOBAL LoadResource(HMODULE module, HRSRC handle) {
  std::span<const std::uint8_t> bytes;
  return LookupResource(module, handle, &bytes) ? const_cast<std::uint8_t*>(bytes.data()) : nullptr;
}

LPVOID LockResource(HGLOBAL data) { return data; }

// Nothing to release: the bytes belong to the module and go with it.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferMax) {
  if (buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  const Module* module = ModuleOf(instance);
  const std::wstring* text = nullptr;
  if (module != nullptr) {
    auto it = module->strings.find(id);
    if (it != module->strings.end()) text = &it->second;
  }
  // In this mode buffer is really the address of a pointer, so it must not receive characters;
  // when the string is missing it is left untouched.
  if (bufferMax == 0) {
    if (text == nullptr) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    }
    *reinterpret_cast<const wchar_t**>(buffer) = text->c_str();
    return static_cast<int>(text->size());
  }
  if (bufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (text == nullptr) {
    buffer[0] = 0;
    SetLastError(module ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_INVALID_HANDLE);
    return 0;
  }
  // One place is kept for the terminator: "Cancel" with bufferMax 4 copies 3 characters, "Can",
  // and returns 3. With bufferMax 1 just the terminator is written.
  const std::size_t n = std::min<std::size_t>(text->size(), static_cast<std::size_t>(bufferMax - 1));
  std::copy_n(text->data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

namespace plat {

// Replaces what the program's module held, on failure too, so earlier resource handles and bytes
// from it become invalid. Moving the vectors keeps their buffers, so the new Resource::data
// pointers stay correct.
bool SetProgramResources(const std::filesystem::path& hostPath) {
  DWORD error = 0;
  std::unique_ptr<Module> module = OpenContainer(hostPath, &error);
  Registry& r = Modules();
  std::lock_guard lock(r.mutex);
  // The handle stays the same object; only its contents change.
  *r.program = module ? std::move(*module) : Module{};
  return module != nullptr;
}

std::span<const std::uint8_t> ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type) {
  // The two calls lock one after the other; holding the mutex here would deadlock, as std::mutex
  // is not recursive.
  HRSRC found = FindResourceW(module, name, type);
  std::span<const std::uint8_t> bytes;
  if (found == nullptr || !LookupResource(module, found, &bytes)) return {};
  return bytes;
}

}  // namespace plat

// Scoped helpers: an object that holds one platform resource and gives it back when it goes out
// of scope, on every return path. Code above the platform uses them for everything that must be
// paired, never a hand-written close at each exit:
//
//   plat::ScopedHandle file(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
//   if (!file) return false;                   // nothing was opened, nothing to close
//   ReadFile(file.Get(), buffer, size, &read, nullptr);
//   return true;                               // CloseHandle here
//
// For a call that hands the resource back through a pointer, pass Receive() (it first gives back
// what the helper held): RegOpenKeyExW(root, path, 0, KEY_READ, key.Receive()).
// Release() hands the resource over to a caller that keeps it; Reset(h) gives back the old one and
// takes h. Copying is refused, moving hands the resource over.
//
// This header holds the template and the kernel objects; the others sit beside their calls:
//   plat::ScopedKey            platform/registry/scoped_key.h   RegCloseKey
//   plat::ScopedGdiObject<T>   platform/gdi/scoped_gdi.h        DeleteObject
//   plat::ScopedDC             platform/gdi/scoped_gdi.h        DeleteDC
//   plat::SelectedObject       platform/gdi/scoped_gdi.h        SelectObject of the previous object
//   plat::ScopedPaint          platform/win/scoped_paint.h      BeginPaint / EndPaint
// A helper belongs to one thread at a time, as the resource does.
#pragma once

#include <utility>

#include "platform/sys/files.h"
#include "platform/sys/handle.h"
#include "platform/types.h"

namespace plat {

// Traits: `Handle` its type, Empty() the value that holds nothing, Valid(h) whether h needs
// closing, Close(h) the call that gives it back.
template <typename Traits>
class Scoped {
 public:
  using Handle = typename Traits::Handle;

  Scoped() = default;
  explicit Scoped(Handle h) : h_(h) {}
  ~Scoped() { Reset(); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  Scoped(Scoped&& o) noexcept : h_(o.Release()) {}
  Scoped& operator=(Scoped&& o) noexcept {
    if (this != &o) Reset(o.Release());
    return *this;
  }

  Handle Get() const { return h_; }
  explicit operator bool() const { return Traits::Valid(h_); }

  // Gives back what is held, takes h.
  void Reset(Handle h = Traits::Empty()) {
    if (Traits::Valid(h_)) Traits::Close(h_);
    h_ = h;
  }
  // Lets go without giving back: the caller owns it now.
  Handle Release() { return std::exchange(h_, Traits::Empty()); }
  // For an out parameter: gives back what is held and returns where the new one goes.
  Handle* Receive() {
    Reset();
    return &h_;
  }

 private:
  Handle h_ = Traits::Empty();
};

// A kernel object (file, event, thread, process): CloseHandle. Both null and
// INVALID_HANDLE_VALUE (what CreateFileW returns on failure) hold nothing.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle Empty() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { CloseHandle(h); }
};
using ScopedHandle = Scoped<KernelHandleTraits>;

// A search of FindFirstFileW: FindClose.
struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(Handle h) { FindClose(h); }
};
using ScopedFindHandle = Scoped<FindHandleTraits>;

}  // namespace plat

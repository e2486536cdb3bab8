// One handle table for every kernel object (files, events, threads, processes), so that
// CloseHandle and the waits work on any of them.
#pragma once

#include <memory>

#include "platform/types.h"

namespace plat {

struct KernelObject {
  virtual ~KernelObject() = default;
};

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
// Drops the table's reference; false when the handle is unknown.
bool ReleaseHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace plat

BOOL CloseHandle(HANDLE handle);

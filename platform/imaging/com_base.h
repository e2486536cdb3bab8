// Reference counting and interface lookup for the imaging objects.
#pragma once

#include <atomic>

#include "platform/imaging/imaging.h"

namespace plat::imaging_detail {

template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == OwnIid()) {
      this->AddRef();
      *out = static_cast<Interface*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ~ComObject() override = default;
  virtual const IID& OwnIid() const = 0;

 private:
  std::atomic<ULONG> m_refs{1};
};

// The block that GlobalLock returned `address` for, or null.
HGLOBAL GlobalHandleOf(const void* address);
// Grows an unlocked block, keeping its bytes; false when locked or memory is short.
bool GlobalGrow(HGLOBAL block, std::size_t bytes);

}  // namespace plat::imaging_detail

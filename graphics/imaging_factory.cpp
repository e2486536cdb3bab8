/*
 * Creates and releases the shared imaging factory under one lock, so that two callers at once
 * cannot create it twice.
 */
#include "graphics/imaging_factory.h"

#include <mutex>

IImagingFactory* g_imagingFactory = nullptr;

namespace {

std::mutex& FactoryLock() {
  // Built on first use, so the lock also works for callers that run during static initialisation.
  static std::mutex lock;
  return lock;
}

}  // namespace

bool CreateImagingFactory() {
  std::lock_guard lock(FactoryLock());
  if (g_imagingFactory != nullptr) return true;
  IImagingFactory* factory = nullptr;
  if (CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                       reinterpret_cast<void**>(&factory)) != S_OK)
    return false;
  g_imagingFactory = factory;
  return factory != nullptr;
}

void ReleaseImagingFactory() {
  std::lock_guard lock(FactoryLock());
  if (g_imagingFactory == nullptr) return;
  g_imagingFactory->Release();
  g_imagingFactory = nullptr;
}

// Movable memory blocks and the stream over one.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/imaging/com_base.h"
#include "platform/imaging/imaging.h"

namespace {

// One GiB, 1,073,741,824 bytes: GlobalAlloc and GlobalGrow both refuse a larger size.
constexpr std::size_t kMaxBlock = std::size_t{1} << 30;

// `size` is the size asked for, so it is 0 for an empty block although one byte is allocated.
// `locks` counts GlobalLock calls not yet undone.
struct Block {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
  int locks = 0;
};

// Guards the table and the fields of its blocks. It is not recursive, so code holding it must use
// Find and not the Global functions, which take it themselves.
std::mutex g_blocksMutex;
// Key: the handle. Movable blocks are named by their Block, fixed ones by their bytes.
std::unordered_map<void*, std::unique_ptr<Block>>& Blocks() {
  // Never destroyed, so static objects that release streams or blocks during exit still find the
  // table.
  static auto* blocks = new std::unordered_map<void*, std::unique_ptr<Block>>();
  return *blocks;
}

// The caller holds g_blocksMutex. The result is good only until the entry is erased.
Block* Find(HGLOBAL handle) {
  auto it = Blocks().find(handle);
  return it == Blocks().end() ? nullptr : it->second.get();
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  if (bytes > kMaxBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto block = std::make_unique<Block>();
  block->data.reset(new (std::nothrow) std::uint8_t[std::max<std::size_t>(bytes, 1)]);
  if (!block->data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (flags & GMEM_ZEROINIT) std::memset(block->data.get(), 0, std::max<std::size_t>(bytes, 1));
  block->size = bytes;
  // Read before the move below empties `block`. Moving the unique_ptr leaves the Block where it
  // is, so its address stays valid as the handle.
  HGLOBAL handle = (flags & GMEM_MOVEABLE) ? static_cast<HGLOBAL>(block.get()) : block->data.get();
  std::lock_guard lock(g_blocksMutex);
  Blocks().emplace(handle, std::move(block));
  return handle;
}

LPVOID GlobalLock(HGLOBAL handle) {
  std::lock_guard lock(g_blocksMutex);
  Block* block = Find(handle);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The address is used after the mutex is released; the count is what keeps GlobalGrow from
  // replacing the bytes meanwhile.
  ++block->locks;
  return block->data.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  std::lock_guard lock(g_blocksMutex);
  Block* block = Find(handle);
  if (block == nullptr || block->locks == 0) return FALSE;
  // TRUE means still locked: after two locks the first unlock gives TRUE and the second FALSE.
  return --block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  std::lock_guard lock(g_blocksMutex);
  // Erasing the entry frees the Block and its bytes, whatever the lock count. Success returns
  // null, failure the handle itself.
  if (Blocks().erase(handle) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return handle;
  }
  return nullptr;
}

size_t GlobalSize(HGLOBAL handle) {
  std::lock_guard lock(g_blocksMutex);
  Block* block = Find(handle);
  return block ? block->size : 0;
}

namespace plat::imaging_detail {

// Matches only the first byte's address, not one inside the block, by a walk over the whole table.
HGLOBAL GlobalHandleOf(const void* address) {
  std::lock_guard lock(g_blocksMutex);
  for (auto& [handle, block] : Blocks())
    if (block->data.get() == address) return handle;
  return nullptr;
}

bool GlobalGrow(HGLOBAL handle, std::size_t bytes) {
  std::lock_guard lock(g_blocksMutex);
  Block* block = Find(handle);
  // Growing moves the bytes, so it is refused while someone may hold their address: when locked,
  // or when fixed, where the handle is that address.
  if (block == nullptr || block->locks > 0 || bytes > kMaxBlock || handle != static_cast<HGLOBAL>(block))
    return false;
  if (bytes <= block->size) return true;
  std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[bytes]);
  if (!grown) return false;
  std::memcpy(grown.get(), block->data.get(), block->size);
  // Growing from 10 to 16 bytes copies 10 and zeroes 6, so a write after a seek past the end
  // leaves zeros in the gap.
  std::memset(grown.get() + block->size, 0, bytes - block->size);
  block->data = std::move(grown);
  block->size = bytes;
  return true;
}

namespace {

// Keeps only a position; the bytes and the size are looked up in the block at each call, so
// changes made through the handle show here.
class HGlobalStream final : public ComObject<IStream> {
 public:
  HGlobalStream(HGLOBAL block, bool deleteOnRelease, bool growable)
      : m_block(block), m_deleteOnRelease(deleteOnRelease), m_growable(growable) {}

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (read) *read = 0;
    if (buffer == nullptr && count > 0) return E_POINTER;
    const std::size_t size = GlobalSize(m_block);
    auto* data = static_cast<const std::uint8_t*>(GlobalLock(m_block));
    if (data == nullptr) return E_FAIL;
    // At position 90 of 100 a read of 20 gives 10 bytes and S_FALSE; at or past the end it gives
    // none.
    const std::size_t n = m_position >= size ? 0 : std::min<std::size_t>(count, size - m_position);
    if (n) std::memcpy(buffer, data + m_position, n);
    GlobalUnlock(m_block);
    m_position += n;
    if (read) *read = static_cast<ULONG>(n);
    return n == count ? S_OK : S_FALSE;
  }

  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    if (written) *written = 0;
    if (buffer == nullptr && count > 0) return E_POINTER;
    const std::uint64_t end = m_position + count;
    // Growth must precede GlobalLock, since a locked block cannot grow. When the data does not
    // fit, nothing is written and the position stays.
    if (end > GlobalSize(m_block) && (!m_growable || !GlobalGrow(m_block, static_cast<std::size_t>(end))))
      return STG_E_MEDIUMFULL;
    auto* data = static_cast<std::uint8_t*>(GlobalLock(m_block));
    if (data == nullptr) return E_FAIL;
    if (count) std::memcpy(data + m_position, buffer, count);
    GlobalUnlock(m_block);
    m_position = end;
    if (written) *written = count;
    return S_OK;
  }

  HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) override {
    long long base = 0;
    if (origin == STREAM_SEEK_CUR)
      base = static_cast<long long>(m_position);
    else if (origin == STREAM_SEEK_END)
      base = static_cast<long long>(GlobalSize(m_block));
    else if (origin != STREAM_SEEK_SET)
      return STG_E_INVALIDFUNCTION;
    // A position past the end is accepted; only one before the start is refused, leaving the old
    // position.
    if ((move < 0 && base + move < 0)) return STG_E_INVALIDFUNCTION;
    m_position = static_cast<std::uint64_t>(base + move);
    if (newPosition) *newPosition = m_position;
    return S_OK;
  }

  HRESULT GetSize(ULONGLONG* size) override {
    if (size == nullptr) return E_POINTER;
    *size = GlobalSize(m_block);
    return S_OK;
  }

 protected:
  const IID& OwnIid() const override { return IID_IStream; }

 private:
  ~HGlobalStream() override {
    if (m_deleteOnRelease) GlobalFree(m_block);
  }

  HGLOBAL m_block;
  bool m_deleteOnRelease;
  bool m_growable;
  std::uint64_t m_position = 0;
};

}  // namespace

}  // namespace plat::imaging_detail

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // Only a block made here may grow; a caller's block keeps its size, and writes past its end
  // fail.
  bool growable = false;
  if (block == nullptr) {
    block = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (block == nullptr) return E_OUTOFMEMORY;
    growable = true;
  } else if (GlobalLock(block) == nullptr) {
    return E_INVALIDARG;
  } else {
    // The lock only tested the handle. It has to be undone, or the count would never return to
    // zero.
    GlobalUnlock(block);
  }
  auto* stream =
      new (std::nothrow) plat::imaging_detail::HGlobalStream(block, deleteOnRelease != FALSE, growable);
  if (stream == nullptr) {
    // A caller's block stays the caller's when creation fails.
    if (growable) GlobalFree(block);
    return E_OUTOFMEMORY;
  }
  *out = stream;
  return S_OK;
}

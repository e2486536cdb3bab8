/*
 * Holds row pictures in vectors indexed by row, with the item state of each row's last drawing
 * alongside. Prepare must return true for the current row count before Slot is called, since Slot
 * indexes the vectors unchecked. The pointer that Slot refers to is empty when the row has to be
 * painted, and a later Free or resizing Prepare leaves the reference dangling.
 */
#include "views/list_row_cache.h"

#include <new>

namespace {
constexpr DWORD kNoState = 0xFFFFFFFFu;
}  // namespace

void CListRowCache::Free() {
  plain_.clear();
  highlighted_.clear();
  states_.clear();
  length_ = 0;
}

void CListRowCache::FreeRow(int index) {
  if (index < 0 || index >= length_) return;
  const auto at = static_cast<size_t>(index);
  if (at < plain_.size()) plain_[at].reset();
  if (at < highlighted_.size()) highlighted_[at].reset();
}

bool CListRowCache::Prepare(int count) {
  if (count != length_) Free();
  length_ = count < 0 ? 0 : count;
  const auto size = static_cast<size_t>(length_);
  try {
    if (plain_.size() != size) plain_.resize(size);
    if (highlightedSet_ && highlighted_.size() != size) highlighted_.resize(size);
    if (states_.size() != size) states_.assign(size, kNoState);
  } catch (const std::bad_alloc&) {
    Free();
    return false;
  }
  return true;
}

std::unique_ptr<TMyHdc>& CListRowCache::Slot(int index, UINT state) {
  const auto at = static_cast<size_t>(index);
  if (highlightedSet_) {
    states_[at] = state;
    return state != 0 ? highlighted_[at] : plain_[at];
  }
  // A new row holds kNoState, so its first drawing just records the state.
  if (states_[at] != state) {
    plain_[at].reset();
    states_[at] = state;
  }
  return plain_[at];
}

int CListRowCache::PictureCount() const {
  int n = 0;
  for (const auto& p : plain_) n += p ? 1 : 0;
  for (const auto& p : highlighted_) n += p ? 1 : 0;
  return n;
}

// The painted rows of an owner-drawn list: one picture per row, a second set for rows drawn
// with a non-zero item state (so that moving the selection does not repaint rows) or a single
// set whose picture goes when the row's state changes, and the state each row was last drawn
// with. The arrays are sized for the list's item count and freed as a whole when it changes.
//
// Owned by its view; every call is made under the view's lock (the UI thread paints, a reset
// through the data worker's path frees).
#pragma once

#include <memory>
#include <vector>

#include "graphics/my_hdc.h"
#include "platform/types.h"

class CListRowCache {
 public:
  // highlightedSet: the second set for rows with a non-zero state (the forecast views);
  // otherwise one set whose picture is dropped at a state change (the maps overview).
  explicit CListRowCache(bool highlightedSet) : highlightedSet_(highlightedSet) {}

  // Every picture and the arrays; the length becomes 0.
  void Free();
  // The pictures of one row, both sets; nothing outside the arrays.
  void FreeRow(int index);
  // Arrays for count rows: when count differs from the length, everything is freed first;
  // missing arrays are made (pictures empty, states all bits set). False when they cannot be.
  bool Prepare(int count);
  // The slot a row drawn with `state` uses (index below Length()): the state is recorded and
  // the set chosen by it, or, with one set, the row's picture is dropped when the state differs.
  std::unique_ptr<TMyHdc>& Slot(int index, UINT state);

  int Length() const { return length_; }
  // How many pictures are held, for tests and benchmarks.
  int PictureCount() const;

 private:
  bool highlightedSet_;
  std::vector<std::unique_ptr<TMyHdc>> plain_;
  std::vector<std::unique_ptr<TMyHdc>> highlighted_;
  std::vector<DWORD> states_;
  int length_ = 0;
};

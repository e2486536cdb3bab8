// The keypad focus walk between touch objects: through sub-view children and the active branch
// of conditionals, in file order forward or in reverse.
#include "core/auto_lock.h"
#include "skin/skin_layout.h"
#include "skin/skin_object.h"
#include "skin/skin_object_conditional.h"
#include "skin/skin_object_subview.h"

namespace {

// Objects placed beyond the layout's last rectangle are off screen and take no focus.
bool IsVisible(const CSkinObject& object) {
  // An object without an owner has no rectangle to be measured against, so it counts as visible. A
  // position equal to the right or bottom edge still passes.
  const CSkinLayout* owner = object.m_owner;
  return owner == nullptr ||
         (object.m_x <= owner->m_lastRect.right && object.m_y <= owner->m_lastRect.bottom);
}

bool IsTouchTarget(const CSkinObject& object) {
  // The kind is tested first because the cast is valid only for that class. A sub-view with an
  // empty command has nothing to trigger and is passed over.
  return object.GetType() == kSkinKindSubViewWithTouch &&
         !static_cast<const CSkinObjectSubViewWithTouch&>(object).m_command.IsEmpty();
}

CSkinLayout* ActiveBranchOf(CSkinObject& object) {
  return static_cast<CSkinObjectConditional&>(object).ActiveBranch();
}

}  // namespace

// Searches depth first and returns an object index, not a slot number. In either direction a
// sub-view's child is searched before the sub-view itself, so the sub-view is only the answer when
// nothing inside it is. An object out of view is skipped with everything inside it.
int CSkinLayout::FindEdgeTouchObject(bool forward) {
  CAutoLock guard(m_lock);
  const int count = static_cast<int>(m_objects.size());
  for (int n = 0; n < count; ++n) {
    CSkinObject* object = m_objects[forward ? n : count - 1 - n].get();
    if (object == nullptr || !IsVisible(*object)) continue;
    if (object->GetType() == kSkinKindSubViewWithTouch) {
      auto* touch = static_cast<CSkinObjectSubViewWithTouch*>(object);
      if (touch->m_child) {
        const int found = touch->m_child->FindEdgeTouchObject(forward);
        if (found >= 0) return found;
      }
      if (!touch->m_command.IsEmpty()) return object->GetObjectIndex();
    } else if (object->GetType() == kSkinKindConditional) {
      CSkinLayout* branch = ActiveBranchOf(*object);
      const int found = branch ? branch->FindEdgeTouchObject(forward) : -1;
      if (found >= 0) return found;
    }
  }
  return -1;
}

// Finds the slot that answers to the index, lets the layout inside it try first, and only when
// that has no further target walks on among the slot's neighbours. The recursion thus climbs out
// one level at a time.
int CSkinLayout::FindNextTouchObject(int index, bool forward) {
  if (index < 0) return FindEdgeTouchObject(forward);
  CAutoLock guard(m_lock);
  const int count = static_cast<int>(m_objects.size());
  for (int i = 0; i < count; ++i) {
    CSkinObject* object = m_objects[i].get();
    if (object == nullptr || !object->HasObjectIndex(index)) continue;
    CSkinLayout* inner = nullptr;
    if (object->GetType() == kSkinKindSubViewWithTouch) {
      inner = static_cast<CSkinObjectSubViewWithTouch*>(object)->m_child.get();
    } else if (object->GetType() == kSkinKindConditional) {
      inner = ActiveBranchOf(*object);
    }
    if (inner) {
      const int found = inner->FindNextTouchObject(index, forward);
      if (found >= 0) return found;
    }
    const int step = forward ? 1 : -1;
    for (int j = i + step; j >= 0 && j < count; j += step) {
      CSkinObject* neighbour = m_objects[j].get();
      // This leaves only the neighbour loop; the outer loop then tries later slots that answer to
      // the index. With indices 4, 4, 5 in a row, going forward from 4 stops at the second 4, and
      // the next outer pass starts there and reaches 5.
      if (neighbour == nullptr || neighbour->GetObjectIndex() == index) break;
      if (!IsVisible(*neighbour)) continue;
      if (IsTouchTarget(*neighbour)) return neighbour->GetObjectIndex();
      if (neighbour->GetType() == kSkinKindConditional) {
        CSkinLayout* branch = ActiveBranchOf(*neighbour);
        // An index of -1 turns this into an edge search, so a backward walk enters the branch at
        // its last target.
        const int found = branch ? branch->FindNextTouchObject(-1, forward) : -1;
        if (found >= 0) return found;
      }
    }
  }
  return -1;
}

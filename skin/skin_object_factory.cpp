/*
 * Turns a kind number into a newly allocated skin object. CreateSkinObject passes its arguments to
 * Make, whose switch picks the class, and returns the result as a unique_ptr, so the caller owns
 * it. The layout pointer just goes on to the object's constructor.
 */
#include "skin/skin_object_factory.h"

#include <new>

#include "skin/skin_object_command.h"
#include "skin/skin_object_conditional.h"
#include "skin/skin_object_draw.h"
#include "skin/skin_object_graph.h"
#include "skin/skin_object_image.h"
#include "skin/skin_object_location.h"
#include "skin/skin_object_placeholder.h"
#include "skin/skin_object_select.h"
#include "skin/skin_object_subview.h"
#include "skin/skin_object_text.h"

namespace {

// With nothrow, a failed allocation gives null in place of an exception. That null becomes an
// empty unique_ptr, so callers have to check before use.
CSkinObject* Make(int kind, CSkinLayout* owner, int skinLine, bool touchOnly) {
  switch (kind) {
    case kSkinKindTime:
      return new (std::nothrow) CSkinObjectTime(owner, skinLine);
    case kSkinKindText:
      return new (std::nothrow) CSkinObjectText(owner, skinLine);
    case kSkinKindSelectCurrent:
      return new (std::nothrow) CSkinObjectSelectCurrent(owner, skinLine);
    case kSkinKindSelectForecast:
      return new (std::nothrow) CSkinObjectSelectForecast(owner, skinLine);
    case kSkinKindSelectHistorical:
      return new (std::nothrow) CSkinObjectSelectHistorical(owner, skinLine);
    case kSkinKindSkipFirstForecast:
      return new (std::nothrow) CSkinObjectSkipFirstForecast(owner, skinLine);
    case kSkinKindSubViewWithTouch:
      // touchOnly reaches just this class and the placeholder; the other cases drop it.
      return new (std::nothrow) CSkinObjectSubViewWithTouch(owner, skinLine, touchOnly);
    case kSkinKindImage:
      return new (std::nothrow) CSkinObjectImage(owner, skinLine);
    case kSkinKindGraph:
      return new (std::nothrow) CSkinObjectGraph(owner, skinLine);
    case kSkinKindCommand:
      return new (std::nothrow) CSkinObjectCommand(owner, skinLine);
    case kSkinKindCustom:
      return new (std::nothrow) CSkinObjectCustom(owner, skinLine);
    case kSkinKindDraw:
      return new (std::nothrow) CSkinObjectDraw(owner, skinLine);
    case kSkinKindConditional:
      return new (std::nothrow) CSkinObjectConditional(owner, skinLine);
    case kSkinKindLocation:
      return new (std::nothrow) CSkinObjectLocation(owner, skinLine);
    default:
      // A kind without a case above still gets an object, and the number is passed along because
      // this class serves whatever kinds are left. A new class needs its own case or its kind ends
      // up here.
      return new (std::nothrow) CSkinObjectPlaceholder(kind, owner, skinLine, touchOnly);
  }
}

}  // namespace

std::unique_ptr<CSkinObject> CreateSkinObject(int kind, CSkinLayout* owner, int skinLine, bool touchOnly) {
  return std::unique_ptr<CSkinObject>(Make(kind, owner, skinLine, touchOnly));
}

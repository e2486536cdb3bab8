#include "skin/skin_object_factory.h"

#include <new>

#include "skin/skin_object_conditional.h"
#include "skin/skin_object_placeholder.h"

std::unique_ptr<CSkinObject> CreateSkinObject(int kind, CSkinLayout* owner, int skinLine, bool touchOnly) {
  if (kind == kSkinKindConditional)
    return std::unique_ptr<CSkinObject>(new (std::nothrow) CSkinObjectConditional(owner, skinLine));
  return std::unique_ptr<CSkinObject>(new (std::nothrow)
                                          CSkinObjectPlaceholder(kind, owner, skinLine, touchOnly));
}

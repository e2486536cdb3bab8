// The rounding blend of one 8-bit channel shared by the alpha draws and the translucent shapes:
// (t + (t >> 8)) >> 8 with t = source x alpha + destination x (255 - alpha) + 128.
#pragma once

#include "platform/types.h"

inline BYTE BlendChannel(unsigned source, unsigned destination, unsigned alpha) {
  const unsigned t = source * alpha + destination * (255u - alpha) + 128u;
  return static_cast<BYTE>((t + (t >> 8)) >> 8);
}

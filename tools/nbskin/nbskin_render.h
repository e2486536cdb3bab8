// The render verb of nbskin: a skin painted for a location of the device under NIMBREL_ROOT,
// saved as a PNG, its touch regions printed.
#pragma once

#include <string>

#include "platform/types.h"
#include "tools/nbskin/nbskin_cli.h"

namespace nbskin {

struct RenderRequest {
  std::string file;  // a host path under the device root, or a device path ("\...")
  int location = 0;
  int width = 0;
  int height = 0;
  std::string out;       // the PNG
  bool hasTime = false;  // else now
  SYSTEMTIME utc{};
};

// "YYYY-MM-DD HH:MM" or "YYYY-MM-DDTHH:MM" (UTC); false for anything else.
bool ParseRenderTime(const std::string& text, SYSTEMTIME* utc);

// Exit code 0 when the skin loaded and painted, 1 when it did not (the error screen is saved)
// or the device has no such location, 2 when the file or the output cannot be used.
CliResult RunRender(const RenderRequest& request);

}  // namespace nbskin

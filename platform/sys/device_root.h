// The folder that stands for the phone's file system.
#pragma once

#include <filesystem>

namespace plat {

// $NIMBREL_ROOT, else $XDG_DATA_HOME/nimbrel/device, else ~/.local/share/nimbrel/device.
// A root set by SetDeviceRoot (tests, --root) wins over both.
std::filesystem::path DeviceRoot();
// Whether DeviceRoot() is root now, without making a new path (for checks at every call).
bool IsDeviceRoot(const std::filesystem::path& root);
void SetDeviceRoot(const std::filesystem::path& root);

}  // namespace plat

// Device paths ("\program files\qorv\nimbrel\cache\1.PNG") on the host, under plat::DeviceRoot().
// Rules:
//  - "\" and "/" both separate; repeated separators collapse; a leading separator is optional
//    (the device has no current folder, so every path starts at the root); a trailing one is
//    ignored.
//  - "." is dropped; ".." removes the previous component. A ".." at the root is refused (the
//    whole path fails to resolve), so "..\..\x" can never name "\x" or anything outside the root.
//  - Each component takes its exact name when that exists, else the first existing name that
//    matches it case-insensitively (sorted order, so the choice is stable); a missing component
//    and everything after it keep the case they were given, so a new file lands in the existing
//    folders with their case.
//  - Embedded NULs and components longer than 255 bytes (UTF-8) are refused.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The normalised components of a device path, or false when the path is refused.
bool SplitDevicePath(std::wstring_view devicePath, std::vector<std::wstring>* components);

// The host path for a device path; false when refused. The root itself resolves for "\" or "".
bool ResolveDevicePath(std::wstring_view devicePath, std::filesystem::path* hostPath);
// Same, returning an empty path when refused.
std::filesystem::path DevicePathToHost(std::wstring_view devicePath);

// For logs: "\a\b" for a host path under the device root; any other path as it is.
std::wstring HostToDevicePath(const std::filesystem::path& hostPath);

// A device path's last component and its parent ("\a\b\c.txt" -> "\a\b", "c.txt").
std::wstring DeviceParentPath(std::wstring_view devicePath);
std::wstring DeviceFileName(std::wstring_view devicePath);

}  // namespace plat

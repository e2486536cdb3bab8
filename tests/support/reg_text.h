// .reg texts and files applied to the registry store of the current device root, failing the
// running test when they do not parse or apply.
#pragma once

#include <filesystem>
#include <string>

namespace nbtest {

// Applies a whole .reg text to the store in one go.
void ApplyRegText(const std::string& text);
// The body of a .reg text (sections and values), without its header line.
void ApplyRegBody(const std::string& body);
// The same for a .reg file.
void ApplyRegFile(const std::filesystem::path& path);

}  // namespace nbtest

// The per-user runtime folder shared by our processes: $NIMBREL_RUNTIME_DIR when set (tests),
// else $XDG_RUNTIME_DIR/nimbrel, else /tmp/nimbrel-<uid>. Created with mode 0700; a folder that
// is not ours, is a symlink or is open to others is refused (empty path, logged to stderr).
#pragma once

#include <filesystem>
#include <string>

namespace plat {

std::filesystem::path RuntimeDir();
// Whether RuntimeDir() is the folder native names, without making a new path (for checks at
// every message).
bool IsRuntimeDir(const std::string& native);

}  // namespace plat

// The skin path that a second start hands to the running instance inside WM_COPYDATA: UTF-16LE
// with its terminator, (length + 1) x 2 bytes, dwData the id of "Brevix Location and Skin
// Changed".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ipc/message.h"

// Longest path taken, in UTF-16 units with the terminator.
constexpr size_t kMaxHandedOverPathUnits = MAX_PATH;

std::vector<std::uint8_t> EncodeSkinPath(const wchar_t* path);
// The path when data is a hand-over: dwData checked first, cbData at least 4 and even, at most
// cbData / 2 units read, a terminator within them and within the path limit, the text not empty.
bool DecodeSkinPath(const COPYDATASTRUCT* data, UINT handOverId, std::wstring* path);

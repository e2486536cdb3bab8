// The skin parser: reads a skin file, or a block of one, into a CSkinLayout. See the notes at
// the top of skin_parser.cpp for the file format and the parser's states.
#pragma once

#include <optional>
#include <string>

#include "platform/gdi/gdi.h"

class CSkinLayout;
class CSkinLineReader;

// Object slots of a skin file and of a block conditional; a one-line conditional allows 1.
constexpr int kSkinMaxSlots = 999999;
// Layouts nested deeper than this are not parsed.
constexpr int kSkinMaxDepth = 16;

// Parses lines of file into layout (cleared first) until ";END" or ";ELSE", the slot maximum or
// the end of the file. parentRect and highRes are handed to every object; lineCounter is
// advanced by every line read. Returns a copy of the line that ended the parse when the layout
// received at least one object, else none. endLine, when given, receives that line in either
// case (empty when nothing was read).
std::optional<std::wstring> ProcessSkin(CSkinLayout* layout, CSkinLineReader* file, RECT& parentRect,
                                        bool& highRes, int& lineCounter, int maxSlots,
                                        std::wstring* endLine = nullptr);

// A parsed skin as text, for skin authors (the nbskin tool) and the tests: one line per layout,
// nested window, page and object, two blanks of indent per nesting level.
//
//   layout "<file>" <settings>            the layout given
//     <kind> line <n> at x,y size w h ...  an object: kind id, skin line, position, style and
//                                          the kind's own settings
//     empty                                an empty object slot
//     window <id> line <n> at x,y ...      a nested window, then its pages:
//       page "<file>" <settings>
//     14 line <n> ... if "<condition>" ... a conditional, then its branches:
//       then <settings> / else <settings>
//
// Layout settings appear only where they differ from an empty layout's.
#pragma once

#include <string>

class CSkinLayout;

std::wstring DumpSkinLayout(CSkinLayout* layout);

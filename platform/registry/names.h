// Name rules of the store: case folding and key-path splitting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::reg {

// Simple lower-case mapping of one code point: ASCII, Latin-1, Latin Extended-A and Additional,
// Greek, Cyrillic, Armenian and the full-width Latin letters. Fixed here rather than taken from the
// C library so that every process folds alike whatever its locale.
wchar_t FoldChar(wchar_t c);
// UTF-8 of the folded name: the form names are compared by in the store.
std::string FoldName(std::wstring_view name);
// The same into *out, reusing its room.
void FoldNameInto(std::wstring_view name, std::string* out);

// Splits a key path at '\' (empty components are skipped). False when a component is longer than
// the key-name limit.
bool SplitKeyPath(std::wstring_view path, std::vector<std::wstring>* parts);

}  // namespace plat::reg

// What the custom view's files share.
#pragma once

#include <cwchar>

namespace custom_view {

constexpr const wchar_t* kSkinsFolder = L"Skins";
constexpr const wchar_t* kDefaultSkinFolder = L"47002";

inline bool Contains(const wchar_t* text, const wchar_t* part) { return std::wcsstr(text, part) != nullptr; }

}  // namespace custom_view

// The flag word in front of an alert text ("4194304|Snow") and the caller's mask that selects
// alerts by it.
#pragma once

#include "platform/types.h"

// Flag word of a text without one: both kinds.
constexpr DWORD kAlertFlagsDefault = 0xC00000u;
// The only bits of the flag word in use.
constexpr DWORD kAlertFlagBits = 0xC00000u;
// The '|' ending a flag word is looked for within this many characters.
constexpr int kAlertFlagSearchChars = 1000;

// The message part of text; *flags receives the flag word. A flag word is a decimal number
// (optional blanks and sign first) followed directly by '|' within the first
// kAlertFlagSearchChars characters; any other text is all message, with kAlertFlagsDefault.
// Null text gives an empty message.
const wchar_t* SplitAlertFlags(const wchar_t* text, DWORD* flags);

// Mask 0 selects nothing, -1 everything, any other mask an alert sharing a bit of
// kAlertFlagBits with it.
bool AlertMaskSelects(int mask, DWORD flags);

// The METAR map's station label pictures, kept by what they show: a rebuild of the map after new
// data or another selection mostly has the same labels, and copying a kept picture is much
// cheaper than measuring, shaping and drawing its text again.
//
// A picture is reused only for the same text, selected form, text colour and screen resolution
// (which fixes the font's size); the least recently used ones beyond what the map needs are
// dropped. Used under the view's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/my_hdc.h"

class MetarLabelPictures {
 public:
  // Replaces the picture in slot with the label of text (the selected form with bright): a copy
  // of the kept one when there is one, else rendered and kept. The slot is left empty when no
  // picture can be made.
  void Make(HDC reference, TMyHdc** slot, const std::wstring& text, bool bright);
  // Keeps the `count` most recently used pictures.
  void Trim(size_t count);
  void Clear() { entries_.clear(); }
  size_t Count() const { return entries_.size(); }

 private:
  struct Key {
    std::wstring text;
    bool bright = false;
    COLORREF textColour = 0;
    int dpiX = 0;
    int dpiY = 0;
    int dpiBase = 0;
    bool highDpi = false;
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    std::unique_ptr<TMyHdc> picture;
    std::uint64_t lastUse = 0;
  };
  static Key KeyOf(const std::wstring& text, bool bright);

  std::vector<Entry> entries_;
  std::uint64_t uses_ = 0;
};

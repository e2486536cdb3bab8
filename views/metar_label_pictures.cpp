/*
 * Fills a picture slot by copying a kept picture whose key matches, or by rendering the label and
 * then keeping a copy of it. The slot and the store own separate pictures, so trimming the store
 * leaves those already handed out intact. Each use stamps an entry from a rising counter, and Trim
 * sorts by that stamp.
 */
#include "views/metar_label_pictures.h"

#include <algorithm>
#include <new>

#include "core/nimbrel_options.h"
#include "graphics/my_font.h"
#include "platform/win/winuser.h"
#include "views/view_helpers.h"

namespace {

// A new picture holding a copy of source; null when it cannot be made.
TMyHdc* CopyOf(HDC reference, const TMyHdc& source) {
  auto copy = std::unique_ptr<TMyHdc>(new (std::nothrow) TMyHdc());
  if (!copy || !copy->Create(reference, source.width, source.height, false)) return nullptr;
  BitBlt(copy->hdc, 0, 0, source.width, source.height, source.hdc, 0, 0, SRCCOPY);
  return copy.release();
}

}  // namespace

MetarLabelPictures::Key MetarLabelPictures::KeyOf(const std::wstring& text, bool bright) {
  return Key{text,       bright, GetSysColor(bright ? COLOR_WINDOWTEXT : COLOR_HIGHLIGHTTEXT),
             g_dpiX,     g_dpiY, g_dpiBase,
             g_isHighDpi};
}

void MetarLabelPictures::Make(HDC reference, TMyHdc** slot, const std::wstring& text, bool bright) {
  if (slot == nullptr) return;
  // The slot must hold null or a picture made with new, because it is deleted here before the
  // replacement is looked up.
  delete *slot;
  *slot = nullptr;
  Key key = KeyOf(text, bright);
  const auto kept =
      std::find_if(entries_.begin(), entries_.end(), [&key](const Entry& entry) { return entry.key == key; });
  if (kept != entries_.end()) {
    kept->lastUse = ++uses_;
    *slot = CopyOf(reference, *kept->picture);
    return;
  }
  {
    // The label is measured with the label font in the reference DC.
    TMyFont font(reference, g_isHighDpi ? -6.0f : -7.0f);
    CreateLabelBitmap(reference, slot, text.c_str(), bright);
  }
  // A failed rendering is not kept, so the next call with this text renders again.
  if (*slot == nullptr || !(*slot)->IsValid()) return;
  std::unique_ptr<TMyHdc> picture(CopyOf(reference, **slot));
  if (picture) entries_.push_back(Entry{std::move(key), std::move(picture), ++uses_});
}

void MetarLabelPictures::Trim(size_t count) {
  if (entries_.size() <= count) return;
  // Newest first: with count 2 and stamps 5, 9 and 7, the resize keeps 9 and 7.
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.lastUse > b.lastUse; });
  entries_.resize(count);
}

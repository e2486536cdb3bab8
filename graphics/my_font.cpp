/*
 * Turns a size into a font description, makes the font or takes it from a keeper, and selects it
 * into a DC. Negative sizes are codes looked up in a table; sizes from 0 up are points converted
 * at the screen's resolution. Release puts the earlier font back before it lets go of the current
 * one.
 */
#include "graphics/my_font.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "core/debug_log.h"
#include "core/nimbrel_options.h"

namespace {

struct SizeCode {
  int code;
  int pixels;  // at 96 dpi
  int lineHeight;
};

constexpr SizeCode kSizeCodes[] = {
    {-5, 6, 5}, {-6, 7, 6}, {-7, 8, 7}, {-9, 10, 9}, {-10, 11, 10}, {-12, 13, 8},
};
constexpr SizeCode kOtherCode = {0, 9, 8};

const SizeCode& LookUpCode(float size) {
  for (const SizeCode& c : kSizeCodes) {
    // Exact comparison works because float holds these small whole numbers exactly; a size between
    // codes, such as -5.5, falls to kOtherCode.
    if (size == static_cast<float>(c.code)) return c;
  }
  return kOtherCode;
}

constexpr wchar_t kDefaultFace[] = L"Tahoma";

}  // namespace

int FontSizeToLineHeight(float size) {
  if (size >= 0.0f) return static_cast<int>(size + 2.0f);
  return LookUpCode(size).lineHeight;
}

HFONT CKeptFont::Get(const LOGFONTW& logFont) {
  // Compares every byte, including those after the face name's end, so callers must zero the
  // structure first, as TMyFont::Create does.
  if (m_font != nullptr && std::memcmp(&m_logFont, &logFont, sizeof logFont) == 0) return m_font;
  Clear();
  m_font = CreateFontIndirectW(&logFont);
  if (m_font != nullptr) m_logFont = logFont;
  return m_font;
}

void CKeptFont::Clear() {
  if (m_font != nullptr) DeleteObject(m_font);
  m_font = nullptr;
  m_logFont = LOGFONTW{};
}

TMyFont::TMyFont(HDC dc, float size, int weight, const wchar_t* face, int angle, bool italic, bool underline,
                 CKeptFont* kept)
    : hdc(dc), m_kept(kept) {
  Create(size, weight, face, angle, italic, underline);
}

bool TMyFont::Init(HDC dc, float size) {
  hdc = dc;
  return Create(size, FW_NORMAL, nullptr, 0, false, false);
}

bool TMyFont::Create(float size, int weight, const wchar_t* face, int angle, bool italic, bool underline) {
  logFont = LOGFONTW{};
  if (size < 0.0f) {
    // A negative height asks GDI for the character height without internal leading. Code -5 at 120
    // dpi gives 7.5, cut to -7.
    logFont.lfHeight = -static_cast<LONG>(static_cast<float>(LookUpCode(size).pixels) * g_dpiY / 96.0f);
  } else {
    // The 0.9 makes the cut to a whole number round fractions up in size: 10 points at 96 dpi give
    // -13.33, then -14.23, so -14, while 9 points stay at -12.
    logFont.lfHeight = static_cast<LONG>(-(static_cast<double>(size) * g_dpiY) / 72.0 - 0.9);
  }
  logFont.lfQuality = logFont.lfHeight > -9 && !g_isHighDpi ? CLEARTYPE_QUALITY : DEFAULT_QUALITY;
  logFont.lfCharSet = DEFAULT_CHARSET;
  int degrees = angle < 0 ? angle + 360 : angle;
  degrees %= 360;
  // In tenths of a degree: an angle of -90 becomes 270 and is stored as 2700.
  logFont.lfEscapement = logFont.lfOrientation = degrees * 10;
  logFont.lfWeight = weight;
  logFont.lfItalic = italic ? 1 : 0;
  logFont.lfUnderline = underline ? 1 : 0;
  const wchar_t* chosen = face != nullptr && std::wcslen(face) >= 2 ? face : kDefaultFace;
  std::wcsncpy(logFont.lfFaceName, chosen, LF_FACESIZE - 1);
  logFont.lfFaceName[LF_FACESIZE - 1] = 0;

  // Must come before the keeper is asked, since Get may delete the old font, which should no
  // longer be selected by then.
  Release();
  font = m_kept != nullptr ? m_kept->Get(logFont) : CreateFontIndirectW(&logFont);
  if (font == nullptr) {
    Log(L"Failed to load font \"%s\" - error %d", logFont.lfFaceName, static_cast<int>(GetLastError()));
  } else {
    HGDIOBJ replaced = SelectObject(hdc, font);
    if (previousFont == nullptr) previousFont = static_cast<HFONT>(replaced);
  }

  const int h = FontSizeToLineHeight(size);
  if (g_dpiBase >= 1) {
    // Adding 48, half of 96, rounds to the nearest pixel: a line height of 10 at 120 dpi gives 13.
    const int scaled = (std::abs(h) * g_dpiY + 48) / 96;
    lineHeight = h < 0 ? -scaled : scaled;
  } else {
    lineHeight = h;
  }
  return true;
}

void TMyFont::Release() {
  if (previousFont != nullptr) {
    SelectObject(hdc, previousFont);
    previousFont = nullptr;
  }
  if (font != nullptr) {
    // A kept font belongs to its keeper, which deletes it.
    if (m_kept == nullptr) DeleteObject(font);
    font = nullptr;
  }
}

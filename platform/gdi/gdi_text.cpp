// Fonts and text on Pango. Every measurement and every draw of a font goes through the same
// Pango context (one per antialiasing class) with integer-hinted metrics, so the extents that
// the measuring calls report are the advances that drawing uses.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi_canvas.h"
#include "platform/gdi/gdi_text_masks.h"
#include "platform/sys/device_paths.h"
#include "platform/sys/utf.h"

namespace plat::gdi {

// The values index TextSystem::contexts and go into the font key as a digit, so they must stay in
// step with the `modes` array in Build.
enum class Aa { None = 0, Gray = 1, Subpixel = 2 };

// A font's resolved size and metrics; fonts of the same description share them.
struct FontMetrics {
  int em = 0;
  int ascent = 0;
  int descent = 0;
  int avgWidth = 0;
  int maxWidth = 0;
};

// What Resolve worked out for one Font object. It stays valid while its generation matches that of
// the TextSystem and, for fonts of height 0, while the DPI is the same.
struct FontCache {
  unsigned generation = 0;
  int dpi = 0;
  Aa aa = Aa::Gray;
  // Owned here and freed by the destructor; layouts made by NewLayout are given it as their font.
  PangoFontDescription* desc = nullptr;
  std::string family;
  std::string key;  // what the layouts of this font depend on, less the text
  int em = 0;
  int ascent = 0;
  int descent = 0;
  int avgWidth = 0;
  int maxWidth = 0;
  ~FontCache() {
    if (desc) pango_font_description_free(desc);
  }
};

// Both are defined below FontCache, where that type is complete.
Font::Font() : Object(Kind::Font) {}
Font::~Font() = default;

namespace {

struct TextSystem {
  // Made once and kept when the fonts change; the contexts are made anew by each Build.
  PangoFontMap* map = nullptr;
  PangoContext* contexts[3] = {nullptr, nullptr, nullptr};
  // Starts at 1 so that a FontCache left at its default of 0 does not pass as current.
  unsigned generation = 1;
  std::set<std::string> familiesLower;
  // Leads from the lower-case name to the spelling that the font map reports, so a face is found
  // whatever its case.
  std::map<std::string, std::string> familyByLower;
  std::map<std::string, int> appFonts;  // host path -> add count
  // Shaping a text is the dear part of measuring it, and views measure the same words and
  // labels again and again (wrapping, then drawing), each time with a new font object: widths
  // and metrics are kept by font description until the fonts change. Bounded; cleared when full.
  static constexpr std::size_t kMaxCached = 16384;
  // Keyed by FontCache::key followed by the UTF-8 text. The keys do not hold the generation, so
  // the map must be emptied when the fonts change.
  std::unordered_map<std::string, int> widths;
  std::unordered_map<std::string, FontMetrics> metrics;
  TextMasks masks;

  // Runs at first use and after every change of fonts. The old contexts are released first, then
  // one is made for each antialiasing class, and the family tables are filled again.
  void Build() {
    for (PangoContext*& c : contexts) {
      if (c) g_object_unref(c);
      c = nullptr;
    }
    // The FreeType map is preferred; where Cairo lacks it, the platform's default map serves.
    if (!map) map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map) map = pango_cairo_font_map_new();
    const cairo_antialias_t modes[3] = {CAIRO_ANTIALIAS_NONE, CAIRO_ANTIALIAS_GRAY, CAIRO_ANTIALIAS_SUBPIXEL};
    for (int i = 0; i < 3; ++i) {
      PangoContext* c = pango_font_map_create_context(map);
      cairo_font_options_t* o = cairo_font_options_create();
      cairo_font_options_set_antialias(o, modes[i]);
      // Hinted metrics round glyph advances to whole pixels, which the integer widths reported by
      // the measuring calls rely on.
      cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
      cairo_font_options_set_hint_style(
          o, modes[i] == CAIRO_ANTIALIAS_NONE ? CAIRO_HINT_STYLE_FULL : CAIRO_HINT_STYLE_SLIGHT);
      if (modes[i] == CAIRO_ANTIALIAS_SUBPIXEL)
        cairo_font_options_set_subpixel_order(o, CAIRO_SUBPIXEL_ORDER_RGB);
      pango_cairo_context_set_font_options(c, o);
      cairo_font_options_destroy(o);
      // Font sizes are set as absolute pixel sizes, so this resolution does not scale them; screen
      // DPI enters in Resolve alone.
      pango_cairo_context_set_resolution(c, 96);
      contexts[i] = c;
    }
    familiesLower.clear();
    familyByLower.clear();
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(map, &families, &n);
    for (int i = 0; i < n; ++i) {
      std::string name = pango_font_family_get_name(families[i]);
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      familiesLower.insert(lower);
      // emplace keeps the first of two families whose names differ only by case.
      familyByLower.emplace(lower, name);
    }
    // Only the array belongs to the caller; the families in it belong to the map.
    g_free(families);
  }

  // The font map is told first, so that Build lists the new set of families. Raising the
  // generation makes every FontCache stale, and the three stores are emptied because their entries
  // were measured or rendered with the old fonts.
  void FontsChanged() {
    if (map && PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    ++generation;
    widths.clear();
    metrics.clear();
    masks.Clear();
    Build();
  }
};

// Built on first call and deliberately left allocated, so no destructor runs for it at exit.
// Callers hold the drawing lock.
TextSystem& Text() {
  static TextSystem* t = [] {
    auto* s = new TextSystem();
    s->Build();
    return s;
  }();
  return *t;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), ::tolower);
  return s;
}

// Faces of the phone that this host lacks take the nearest installed family.
std::string MapFace(const WCHAR* face) {
  TextSystem& ts = Text();
  // The face name may fill its array without a terminator, so the length is bounded by the array.
  std::wstring w(face, wcsnlen(face, LF_FACESIZE));
  std::string name = WideToUtf8(w);
  std::string lower = Lower(name);
  // An installed family wins over the substitutes and is returned in its own spelling.
  auto it = ts.familyByLower.find(lower);
  if (!name.empty() && it != ts.familyByLower.end()) return it->second;
  auto has = [&](const char* f) { return ts.familiesLower.count(Lower(f)) != 0; };
  // Takes the first option that is installed, or the generic family that Fontconfig can resolve on
  // its own.
  auto pick = [&](std::initializer_list<const char*> options) -> std::string {
    for (const char* f : options)
      if (has(f)) return f;
    return "sans-serif";
  };
  auto contains = [&](const char* part) { return lower.find(part) != std::string::npos; };
  // The order of the tests matters: "Courier New" goes to the monospaced faces, and a name with
  // both "serif" and "sans", like "MS Sans Serif", falls through to the sans faces. So does an
  // empty name.
  if (contains("courier") || contains("mono") || contains("console") || contains("consolas"))
    return pick({"Liberation Mono", "DejaVu Sans Mono"});
  if (contains("times") || contains("georgia") || contains("serif") || contains("roman"))
    if (!contains("sans")) return pick({"Liberation Serif", "DejaVu Serif"});
  return pick({"Liberation Sans", "DejaVu Sans"});
}

Aa AaOf(BYTE quality) {
  switch (quality) {
    case NONANTIALIASED_QUALITY:
      return Aa::None;
    case CLEARTYPE_QUALITY:
    case CLEARTYPE_COMPAT_QUALITY:
      return Aa::Subpixel;
    default:
      return Aa::Gray;
  }
}

PangoContext* ContextOf(const FontCache& fc) { return Text().contexts[int(fc.aa)]; }

// UTF-8 of a wide text with the byte offset of every character (and one past the end).
struct Utf8Text {
  std::string bytes;
  // Has one entry more than the text has characters, so offsets[i] and offsets[i + 1] bound
  // character i.
  std::vector<int> offsets;
};

// Each wide character becomes one code point. The text "a", U+00E9, U+20AC takes 1, 2 and 3 bytes
// and gives the offsets 0, 1, 3 and 6.
Utf8Text ToUtf8(std::wstring_view w) {
  Utf8Text t;
  t.offsets.reserve(w.size() + 1);
  for (wchar_t wc : w) {
    t.offsets.push_back(static_cast<int>(t.bytes.size()));
    auto c = static_cast<std::uint32_t>(wc);
    // Zero, surrogates and values past the Unicode range become U+FFFD. The bytes stay valid UTF-8
    // for Pango, and the character count does not change, which GetTextExtentExPointW needs for
    // its indexes.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      t.bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      t.bytes += static_cast<char>(0xC0 | (c >> 6));
      t.bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      t.bytes += static_cast<char>(0xE0 | (c >> 12));
      t.bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      t.bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      t.bytes += static_cast<char>(0xF0 | (c >> 18));
      t.bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      t.bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      t.bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  t.offsets.push_back(static_cast<int>(t.bytes.size()));
  return t;
}

// Sole owner of one layout reference. Copying is ruled out because two owners would release it
// twice.
struct LayoutPtr {
  PangoLayout* p = nullptr;
  explicit LayoutPtr(PangoLayout* l) : p(l) {}
  ~LayoutPtr() {
    if (p) g_object_unref(p);
  }
  LayoutPtr(const LayoutPtr&) = delete;
  LayoutPtr& operator=(const LayoutPtr&) = delete;
};

// The caller owns the returned layout and wraps it in LayoutPtr. Measuring and drawing both come
// through here, so they shape a text in the same way.
PangoLayout* NewLayout(const Font& font, const FontCache& fc, const std::string& utf8) {
  PangoLayout* l = pango_layout_new(ContextOf(fc));
  pango_layout_set_font_description(l, fc.desc);
  pango_layout_set_single_paragraph_mode(l, TRUE);
  if (font.lf.lfUnderline || font.lf.lfStrikeOut) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.lf.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.lf.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(l, attrs);
    // The layout holds its own reference to the list, so ours is given up.
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(l, utf8.data(), static_cast<int>(utf8.size()));
  return l;
}

// Any of the results may be null when not wanted. Pango counts 1024 units to a pixel and fractions
// are rounded up: 10445 units, about 10.2 pixels, give 11.
void LogicalSize(PangoLayout* l, int* width, int* baseline, int* height) {
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  if (width) *width = PANGO_PIXELS_CEIL(logical.width);
  if (baseline) *baseline = PANGO_PIXELS_CEIL(pango_layout_get_baseline(l));
  if (height) *height = PANGO_PIXELS_CEIL(logical.height);
}

// Returns the font's cached state or builds it anew. The reference belongs to the font and ends
// when a later call replaces the cache, so it must not be kept past the current drawing call.
FontCache& Resolve(Font& font, int dpi) {
  TextSystem& ts = Text();
  // A height of 0 asks for the default size, the one case that is worked out from the DPI.
  bool dpiMatters = font.lf.lfHeight == 0;
  if (font.cache && font.cache->generation == ts.generation && (!dpiMatters || font.cache->dpi == dpi))
    return *font.cache;
  auto fc = std::make_unique<FontCache>();
  fc->generation = ts.generation;
  fc->dpi = dpi;
  fc->aa = AaOf(font.lf.lfQuality);
  fc->family = MapFace(font.lf.lfFaceName);
  fc->desc = pango_font_description_new();
  pango_font_description_set_family(fc->desc, fc->family.c_str());
  int weight = font.lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(font.lf.lfWeight, 100, 1000);
  pango_font_description_set_weight(fc->desc, static_cast<PangoWeight>(weight));
  pango_font_description_set_style(fc->desc, font.lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // The key holds whatever changes the look of a text apart from its size, which is added once it
  // is known. The separator keeps neighbouring fields from running together.
  fc->key = fc->family + '\x1f' + std::to_string(weight) + '\x1f' + (font.lf.lfItalic ? 'i' : 'n') +
            (font.lf.lfUnderline ? 'u' : '-') + (font.lf.lfStrikeOut ? 's' : '-') +
            static_cast<char>('0' + static_cast<int>(fc->aa));
  // Holds the height as requested, since the em is not known yet. The DPI is put in as 0 unless
  // the height is 0, so other fonts share their entry across DPI values.
  const std::string metricsKey = fc->key + '\x1f' + std::to_string(font.lf.lfHeight) + '\x1f' +
                                 std::to_string(font.lf.lfHeight == 0 ? dpi : 0);
  // With known metrics just the size has to be set and no layout is shaped. The key must be
  // completed in the same form as at the end of the function, or equal fonts would not share
  // widths and masks.
  if (auto known = ts.metrics.find(metricsKey); known != ts.metrics.end()) {
    const FontMetrics& m = known->second;
    pango_font_description_set_absolute_size(fc->desc, double(m.em) * PANGO_SCALE);
    fc->em = m.em;
    fc->ascent = m.ascent;
    fc->descent = m.descent;
    fc->avgWidth = m.avgWidth;
    fc->maxWidth = m.maxWidth;
    fc->key += '\x1f' + std::to_string(fc->em) + '\x1f';
    font.cache = std::move(fc);
    return *font.cache;
  }
  const int kRef = 100;
  // Sets the size before shaping, because NewLayout reads it from the description. The descent is
  // what remains of the height below the baseline, so ascent plus descent gives the line height.
  auto measure = [&](int em) {
    pango_font_description_set_absolute_size(fc->desc, double(em) * PANGO_SCALE);
    fc->em = em;
    LayoutPtr l(NewLayout(font, *fc, "Xg"));
    int baseline = 0, height = 0;
    LogicalSize(l.p, nullptr, &baseline, &height);
    fc->ascent = baseline;
    fc->descent = std::max(0, height - baseline);
  };
  LONG h = font.lf.lfHeight;
  if (h < 0) {
    // A negative height is the character height itself, so it becomes the em directly, up to 4096
    // pixels.
    measure(std::min<int>(-h, 4096));
  } else if (h > 0) {
    // A cell height: find the character height whose ascent plus descent gives it.
    measure(kRef);
    // Measures at 100 pixels and scales: if the cell is 115 there, a wanted height of 23 gives an
    // em of 23 * 100 / 115 = 20.
    int cell = std::max(1, fc->ascent + fc->descent);
    int em = std::max(1, static_cast<int>(std::lround(double(std::min<LONG>(h, 4096)) * kRef / cell)));
    // Rounding in the estimate or in the hinted metrics can make the cell too tall, so the em then
    // goes down by one until the cell fits or the em is 1.
    measure(em);
    while (em > 1 && fc->ascent + fc->descent > h) measure(--em);
  } else {
    // 12 pixels at 96 DPI, 24 at 192.
    measure(std::max(1, 12 * dpi / 96));
  }
  {
    // These need the final em, so they come after the size search. The widths of "x" and "W" stand
    // for the average and the widest character.
    LayoutPtr x(NewLayout(font, *fc, "x"));
    LogicalSize(x.p, &fc->avgWidth, nullptr, nullptr);
    LayoutPtr w(NewLayout(font, *fc, "W"));
    LogicalSize(w.p, &fc->maxWidth, nullptr, nullptr);
  }
  if (ts.metrics.size() >= TextSystem::kMaxCached) ts.metrics.clear();
  ts.metrics.emplace(metricsKey, FontMetrics{fc->em, fc->ascent, fc->descent, fc->avgWidth, fc->maxWidth});
  // Adding the em last lets fonts asked for by different heights share widths and masks when they
  // end up at the same size.
  fc->key += '\x1f' + std::to_string(fc->em) + '\x1f';
  font.cache = std::move(fc);
  return *font.cache;
}

int LineHeight(const FontCache& fc) { return fc.ascent + fc.descent; }

// Looks the width up before shaping anything. The font key ends in a separator, so em 12 with the
// text "3" cannot be taken for em 1 with the text "23".
int TextWidth(const Font& font, const FontCache& fc, std::wstring_view text) {
  if (text.empty()) return 0;
  Utf8Text u = ToUtf8(text);
  TextSystem& ts = Text();
  std::string key = fc.key + u.bytes;
  if (auto known = ts.widths.find(key); known != ts.widths.end()) return known->second;
  LayoutPtr l(NewLayout(font, fc, u.bytes));
  int w = 0;
  LogicalSize(l.p, &w, nullptr, nullptr);
  if (ts.widths.size() >= TextSystem::kMaxCached) ts.widths.clear();
  ts.widths.emplace(std::move(key), w);
  return w;
}

// lfEscapement is in tenths of a degree, so 900 gives -pi/2. The sign is turned because y grows
// downwards on the surface.
double Angle(const Font& font) {
  return -(font.lf.lfEscapement % 3600) * M_PI / 1800.0;  // counter-clockwise on screen
}

std::atomic<bool> g_useMasks{true};

// Bounds of a line's cell turned by a about (x, y), with room for overhangs of italic and bold
// glyphs: what a draw of the line may touch.
RECT LineBounds(const FontCache& fc, int width, double a, double x, double y) {
  int h = LineHeight(fc);
  // The margin on every side is half the em plus 2 pixels: 12 for an em of 20.
  double m = fc.em / 2.0 + 2;
  double cx[4] = {-m, width + m, width + m, -m}, cy[4] = {-m, -m, h + m, h + m};
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  // Turns the four corners of the enlarged cell about (x, y) and keeps their extremes, which gives
  // an upright box round the turned one.
  for (int i = 0; i < 4; ++i) {
    double px = x + cx[i] * std::cos(a) - cy[i] * std::sin(a);
    double py = y + cx[i] * std::sin(a) + cy[i] * std::cos(a);
    minX = std::min(minX, px);
    maxX = std::max(maxX, px);
    minY = std::min(minY, py);
    maxY = std::max(maxY, py);
  }
  // Converting a double outside the range of LONG is undefined, so the value is first held to plus
  // or minus 2^30.
  auto fit = [](double v) { return static_cast<LONG>(std::clamp(v, -1073741824.0, 1073741824.0)); };
  return RECT{fit(std::floor(minX)), fit(std::floor(minY)), fit(std::ceil(maxX) + 1),
              fit(std::ceil(maxY) + 1)};
}

// Pango draws a character that no font covers as a box with its code in it, not as a glyph of the
// font. RenderMask leaves lines with such characters to the full drawing.
bool HasUnknownGlyphs(PangoLayoutLine* line) {
  for (GSList* run = line->runs; run; run = run->next) {
    const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(run->data)->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i)
      if (glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) return true;
  }
  return false;
}

// The coverage of the line drawn at its cell, rendered as a draw onto the target would render
// it; a mask without an image when the line is to be drawn the full way.
std::unique_ptr<TextMask> RenderMask(const Font& font, const FontCache& fc, const std::string& utf8) {
  auto mask = std::make_unique<TextMask>();
  LayoutPtr l(NewLayout(font, fc, utf8));
  LogicalSize(l.p, &mask->width, nullptr, nullptr);
  PangoLayoutLine* line = pango_layout_get_line_readonly(l.p, 0);
  // The box is relative to the cell's top-left, so its left and top are negative: -12 for an em of
  // 20.
  mask->box = LineBounds(fc, mask->width, 0.0, 0.0, 0.0);
  const int w = mask->box.right - mask->box.left, h = mask->box.bottom - mask->box.top;
  // The mask goes back with its width and box but no image, which the caller reads as "draw in
  // full". The size limit of 1 << 22 pixels is that of a 2048 by 2048 image.
  if (!line || HasUnknownGlyphs(line) || w <= 0 || h <= 0 || std::int64_t(w) * h > (1 << 22)) return mask;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
  // Cairo's stride is a multiple of four, so the division loses nothing: 10 pixels take a stride
  // of 12 bytes and 3 elements a row.
  mask->bits.assign(std::size_t(stride / 4) * std::size_t(h), 0);
  auto* data = reinterpret_cast<unsigned char*>(mask->bits.data());
  cairo_surface_t* surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_A8, w, h, stride);
  cairo_t* cr = cairo_create(surface);
  // The same setting as in Canvas, and the baseline below lies at the ascent as in DrawLine, so
  // the glyphs come out as in a full draw.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_translate(cr, -mask->box.left, -mask->box.top);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, 0, fc.ascent);
  pango_cairo_show_layout_line(cr, line);
  // The status has to be read while the context still exists.
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // Finishing the surface completes the drawing and ends Cairo's use of the memory, which the mask
  // keeps.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  if (!ok) return mask;
  // Starts inside out, so the first row with ink sets all the edges. If no row has any, left stays
  // beyond right and the ink box is stored as empty.
  RECT ink{w, h, 0, 0};
  for (int row = 0; row < h; ++row) {
    const unsigned char* p = data + std::ptrdiff_t(row) * stride;
    // Finds the first covered column and the one past the last. Blank rows are passed over so that
    // they do not widen the box.
    int first = 0, last = w;
    while (first < w && p[first] == 0) ++first;
    if (first == w) continue;
    while (last > first && p[last - 1] == 0) --last;
    ink = RECT{std::min<LONG>(ink.left, first), std::min<LONG>(ink.top, row), std::max<LONG>(ink.right, last),
               row + 1};
  }
  mask->ink = ink.left < ink.right ? ink : RECT{0, 0, 0, 0};
  // The image refers to the mask's own bits and does not copy them, so they must not be resized
  // while the image is in use.
  mask->image = pixman_image_create_bits(PIXMAN_a8, w, h, mask->bits.data(), stride);
  return mask;
}

// Draws the line from its kept mask when a mask gives the same pixels here; false when it must be
// drawn the full way. Subpixel glyphs are filtered beyond the ink box that Cairo clips by, so that
// a clip which holds their ink lets them spill a pixel past it: they are always drawn in full.
bool DrawLineFromMask(Dc& dc, const Target& t, const Font& font, FontCache& fc, const std::string& utf8,
                      double x, double y, const RECT* clip, bool opaque) {
  if (!g_useMasks.load() || fc.aa == Aa::Subpixel || font.lf.lfEscapement % 3600 != 0 ||
      font.lf.lfUnderline || font.lf.lfStrikeOut)
    return false;
  const Bitmap& b = *t.bitmap;
  // Blending works on 32-bit pixels in top-down rows, with a row length in whole pixels. Other
  // bitmaps take the way through Canvas.
  if (b.bpp != 32 || !b.topDown || b.rowBytes % 4 != 0) return false;
  constexpr double kFar = 1 << 24;
  // The mask was rendered at a whole pixel position and fits no fractional one. The distance limit
  // keeps the integer sums below from overflowing.
  if (x != std::floor(x) || y != std::floor(y) || std::fabs(x) > kFar || std::fabs(y) > kFar) return false;
  TextSystem& ts = Text();
  // Built in the same room every time (the drawing lock is held).
  static std::string& key = *new std::string();
  key.assign(fc.key);
  key += '\x1e';
  key += utf8;
  const TextMask* mask = ts.masks.Find(key);
  // The first draw of a text just leaves a marker and goes the full way, so texts drawn once cost
  // no mask. The second draw renders the mask in place of the marker, and later ones reuse it.
  if (!mask) {
    auto seen = std::make_unique<TextMask>();
    seen->seenOnce = true;
    ts.masks.Keep(key, std::move(seen));
    return false;
  }
  if (mask->seenOnce) mask = ts.masks.Keep(key, RenderMask(font, fc, utf8));
  // A mask without an image stays in the store as a lasting "no", so RenderMask is not tried again
  // for this text.
  if (!mask->image) return false;
  const int left = static_cast<int>(x), top = static_cast<int>(y);
  RECT bounds{left + mask->box.left, top + mask->box.top, left + mask->box.right, top + mask->box.bottom};
  // Nothing is visible, which counts as done: returning false would make the caller repeat the
  // work the full way.
  if (clip && !IntersectRects(&bounds, bounds, *clip)) return true;
  const std::vector<RECT> rects = ClipTo(t, bounds);
  if (rects.empty()) return true;
  if (opaque) {
    // The background covers the cell alone and not the margin round it, just as the full way does,
    // and it must be laid down before the text is blended on.
    const RECT cell{left, top, left + mask->width, top + LineHeight(fc)};
    for (const RECT& r : rects)
      if (RECT c; IntersectRects(&c, r, cell)) FillPixels(b, c, ToPixel(dc.st.bkColor));
  }
  BlendTextMask(b, *mask, left + mask->box.left, top + mask->box.top, rects, dc.st.textColor);
  return true;
}

// Draws one line of text with its cell's top-left at device (x, y) before rotation. `clip` is
// an optional device rectangle that the text may not leave.
void DrawLine(Dc& dc, Font& font, FontCache& fc, std::wstring_view text, double x, double y, const RECT* clip,
              bool opaque) {
  if (text.empty() && !opaque) return;
  Target t = TargetOf(dc);
  if (!t.Valid()) return;
  Utf8Text u = ToUtf8(text);
  // The kept mask is tried first. What follows is the full way, for turned, underlined, subpixel
  // or first-seen text among others.
  if (!u.bytes.empty() && DrawLineFromMask(dc, t, font, fc, u.bytes, x, y, clip, opaque)) return;
  LayoutPtr l(NewLayout(font, fc, u.bytes));
  int w = 0;
  LogicalSize(l.p, &w, nullptr, nullptr);
  int h = LineHeight(fc);
  double a = Angle(font);
  RECT bounds = LineBounds(fc, w, a, x, y);
  if (clip && !IntersectRects(&bounds, bounds, *clip)) return;
  Canvas c(t, bounds);
  if (!c.Ok()) return;
  cairo_t* cr = c.Cr();
  // From here on coordinates are relative to the cell and turn with it. The clip was set by Canvas
  // in device coordinates and is not turned.
  cairo_translate(cr, x, y);
  cairo_rotate(cr, a);
  // Background first, or it would cover the glyphs.
  if (opaque) {
    cairo_rectangle(cr, 0, 0, w, h);
    SetSourceColor(cr, dc.st.bkColor);
    cairo_fill(cr);
  }
  SetSourceColor(cr, dc.st.textColor);
  cairo_move_to(cr, 0, fc.ascent);
  pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(l.p, 0));
}

// A negative count means up to the terminator; otherwise the text ends at the count or at a
// terminator, whichever comes first. Returns a copy that the caller may change.
std::wstring TextOf(LPCWSTR text, int count) {
  if (!text) return {};
  if (count < 0) return std::wstring(text);
  return std::wstring(text, wcsnlen(text, static_cast<std::size_t>(count)));
}

// The first `count` characters, ending early at a terminator.
std::wstring_view Bounded(LPCWSTR text, int count) {
  // Here a negative count gives an empty text, unlike in TextOf. The view points into the caller's
  // memory and must not outlive it.
  if (!text || count <= 0) return {};
  return std::wstring_view(text, wcsnlen(text, static_cast<std::size_t>(count)));
}

// '&' marks the next character as a mnemonic; "&&" is a literal '&'.
std::wstring StripPrefixes(const std::wstring& s) {
  // "&File" gives "File" and "A&&B" gives "A&B"; a lone '&' at the end is dropped.
  std::wstring out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'&') {
      if (i + 1 < s.size() && s[i + 1] == L'&') {
        out += L'&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

// Greedy word wrap: lines break at blanks; a word wider than the width stands alone.
void WrapParagraph(const Font& font, const FontCache& fc, const std::wstring& para, int width,
                   std::vector<std::wstring>* out) {
  std::size_t pos = 0;
  std::wstring line;
  bool lineHasWord = false;
  while (pos < para.size()) {
    // Each round takes a run of blanks and the word after it, so blanks inside a line keep their
    // number.
    std::size_t spaceEnd = pos;
    while (spaceEnd < para.size() && para[spaceEnd] == L' ') ++spaceEnd;
    std::size_t wordEnd = spaceEnd;
    while (wordEnd < para.size() && para[wordEnd] != L' ') ++wordEnd;
    std::wstring spaces = para.substr(pos, spaceEnd - pos);
    std::wstring word = para.substr(spaceEnd, wordEnd - spaceEnd);
    pos = wordEnd;
    // Blanks at the end are dropped after a word, but a paragraph made of blanks alone keeps them
    // as its line.
    if (word.empty()) {  // trailing blanks
      if (!lineHasWord) line += spaces;
      break;
    }
    // The first word is taken without measuring, which is how a word wider than the line still
    // gets placed.
    if (!lineHasWord) {
      line += spaces + word;
      lineHasWord = true;
      continue;
    }
    // The whole candidate is measured, not the word added on, because shaping may fit neighbouring
    // glyphs together. If it is too wide, the blanks at the break are dropped and the word opens
    // the next line.
    std::wstring candidate = line + spaces + word;
    if (TextWidth(font, fc, candidate) <= width) {
      line = std::move(candidate);
    } else {
      out->push_back(line);
      line = word;
    }
  }
  // Runs for an empty paragraph too, giving one empty line so that blank lines keep their height.
  out->push_back(line);
}

std::wstring Ellipsize(const Font& font, const FontCache& fc, const std::wstring& line, int width) {
  if (TextWidth(font, fc, line) <= width) return line;
  std::size_t lo = 0, hi = line.size();
  while (lo < hi) {  // longest prefix that fits with the dots
    // Rounding up makes lo = mid move forward each time. With 10 characters of which 4 fit, mid
    // goes 5, 2, 3, 4 and lo ends at 4.
    std::size_t mid = (lo + hi + 1) / 2;
    if (TextWidth(font, fc, line.substr(0, mid) + L"...") <= width)
      lo = mid;
    else
      hi = mid - 1;
  }
  // If not even one character fits, lo is 0 and the dots stand alone, even where they are wider
  // than the width.
  return line.substr(0, lo) + L"...";
}

}  // namespace
}  // namespace plat::gdi

using namespace plat::gdi;

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard lock(Lock());
  auto f = std::make_shared<Font>();
  f->lf = *lf;
  // The caller's name may lack a terminator, so the last place is set to zero. Family and size are
  // looked up at first use, by Resolve.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return reinterpret_cast<HFONT>(Register(f));
}

int AddFontResourceW(LPCWSTR path) {
  if (!path || !*path) return 0;
  std::lock_guard lock(Lock());
  std::filesystem::path host;
  std::wstring_view p(path);
  std::error_code ec;
  // The name is tried as a device path first, and as a host path when that gives no regular file.
  if (!plat::ResolveDevicePath(p, &host) || !std::filesystem::is_regular_file(host, ec)) {
    // A host path as such (tests, tools): absolute, with forward slashes only.
    if (p.front() != L'/' || p.find(L'\\') != std::wstring_view::npos) return 0;
    host = std::filesystem::path(plat::WideToUtf8(p));
    if (!std::filesystem::is_regular_file(host, ec)) return 0;
  }
  std::string key = host.string();
  TextSystem& ts = Text();
  // A file already added just has its count raised and returns 1, without touching Fontconfig or
  // the caches.
  auto it = ts.appFonts.find(key);
  if (it != ts.appFonts.end()) {
    ++it->second;
    return 1;
  }
  int faces = 0;
  // A trial scan into a set of its own counts the faces, which turns away files that are not fonts
  // before the configuration is changed.
  FcFontSet* set = FcFontSetCreate();
  FcBlanks* blanks = nullptr;
  faces = FcFileScan(set, nullptr, nullptr, blanks, reinterpret_cast<const FcChar8*>(key.c_str()), FcFalse)
              ? set->nfont
              : 0;
  FcFontSetDestroy(set);
  if (faces <= 0) return 0;
  if (!FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(key.c_str()))) return 0;
  ts.appFonts.emplace(key, 1);
  // Must follow the change of the configuration, as it makes Pango read it again and drops the old
  // measurements.
  ts.FontsChanged();
  return faces;
}

BOOL RemoveFontResourceW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  std::lock_guard lock(Lock());
  TextSystem& ts = Text();
  std::filesystem::path host;
  std::wstring_view p(path);
  std::string key;
  std::error_code ec;
  // Finds the key as AddFontResourceW stored it: the resolved path if that was added, else the
  // name taken as a host path.
  if (plat::ResolveDevicePath(p, &host) && ts.appFonts.count(host.string())) {
    key = host.string();
  } else {
    key = plat::WideToUtf8(p);
  }
  auto it = ts.appFonts.find(key);
  if (it == ts.appFonts.end()) return FALSE;
  // The file stays loaded until it has been removed as often as it was added.
  if (--it->second > 0) return TRUE;
  ts.appFonts.erase(it);
  // Fontconfig cannot drop one application font: clear them and add back the others.
  FcConfigAppFontClear(FcConfigGetCurrent());
  // Each remaining file is added once, whatever its count; the counts live in appFonts alone and
  // are not changed.
  for (const auto& [file, count] : ts.appFonts)
    FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(file.c_str()));
  ts.FontsChanged();
  return TRUE;
}

int plat::FontResourceCount(LPCWSTR path) {
  if (!path || !*path) return 0;
  std::lock_guard lock(Lock());
  const TextSystem& ts = Text();
  std::filesystem::path host;
  std::wstring_view p(path);
  auto it = ts.appFonts.end();
  if (plat::ResolveDevicePath(p, &host)) it = ts.appFonts.find(host.string());
  // Falls back to the name as a host path, the same two steps as in removal. A file that was not
  // added counts 0.
  if (it == ts.appFonts.end()) it = ts.appFonts.find(plat::WideToUtf8(p));
  return it == ts.appFonts.end() ? 0 : it->second;
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !tm) return FALSE;
  Font& font = *dc->st.font;
  FontCache& fc = Resolve(font, plat::ScreenDpi());
  *tm = TEXTMETRICW{};
  tm->tmAscent = fc.ascent;
  tm->tmDescent = fc.descent;
  tm->tmHeight = fc.ascent + fc.descent;
  // The part of the cell above the character height: a height of 19 with an em of 16 gives 3.
  tm->tmInternalLeading = std::max(0, tm->tmHeight - fc.em);
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = fc.avgWidth;
  tm->tmMaxCharWidth = std::max(fc.maxWidth, fc.avgWidth);
  tm->tmWeight = font.lf.lfWeight <= 0 ? FW_NORMAL : font.lf.lfWeight;
  tm->tmDigitizedAspectX = plat::ScreenDpi();
  tm->tmDigitizedAspectY = plat::ScreenDpi();
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = font.lf.lfItalic ? 1 : 0;
  tm->tmUnderlined = font.lf.lfUnderline ? 1 : 0;
  tm->tmStruckOut = font.lf.lfStrikeOut ? 1 : 0;
  tm->tmPitchAndFamily = 0x06;  // variable pitch, TrueType
  tm->tmCharSet = font.lf.lfCharSet;
  return TRUE;
}

int GetTextFaceW(HDC hdc, int count, LPWSTR face) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  FontCache& fc = Resolve(*dc->st.font, plat::ScreenDpi());
  // Reports the family in use, which may be a substitute for the face that was asked for.
  std::wstring name = plat::Utf8ToWide(fc.family);
  if (!face) return static_cast<int>(name.size()) + 1;
  if (count <= 0) return 0;
  // One place is kept for the terminator. For "Liberation Sans" a null buffer returns 16, and a
  // count of 5 stores "Libe" and returns 4.
  std::size_t n = std::min<std::size_t>(name.size(), std::size_t(count) - 1);
  std::wmemcpy(face, name.data(), n);
  face[n] = 0;
  return static_cast<int>(n);
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
  Font& font = *dc->st.font;
  FontCache& fc = Resolve(font, plat::ScreenDpi());
  // A terminator inside the count ends the text. An empty text has width 0 but still the full line
  // height.
  size->cx = TextWidth(font, fc, Bounded(text, count));
  size->cy = LineHeight(fc);
  return TRUE;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, LPINT fit, LPINT dx,
                           LPSIZE size) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
  Font& font = *dc->st.font;
  FontCache& fc = Resolve(font, plat::ScreenDpi());
  std::wstring_view view = Bounded(text, count);
  Utf8Text u = ToUtf8(view);
  // The width cache holds totals only, so the positions of the characters need a layout of their
  // own. The line below belongs to that layout and lives no longer than it.
  LayoutPtr l(NewLayout(font, fc, u.bytes));
  PangoLayoutLine* line = pango_layout_get_line_readonly(l.p, 0);
  int total = 0;
  LogicalSize(l.p, &total, nullptr, nullptr);
  int fitted = 0;
  for (int i = 0; i < count; ++i) {
    // Entries after a terminator still get a value, the total width, but they do not raise the
    // number of characters that fit.
    if (std::size_t(i) >= view.size()) {  // past a terminator inside the count
      if (dx) dx[i] = total;
      continue;
    }
    int x = 0;
    // TRUE asks for the trailing edge of the character, so dx[i] is the width of the text up to
    // and including character i.
    pango_layout_line_index_to_x(line, u.offsets[std::size_t(i)], TRUE, &x);
    // The last edge takes the total, which is rounded up where the others go to the nearest pixel,
    // so that it agrees with size->cx.
    int edge = std::size_t(i) + 1 == view.size() ? total : PANGO_PIXELS(x);
    if (dx) dx[i] = edge;
    // With edges at 7, 14 and 21 and a maxExtent of 15, the result is 2.
    if (edge <= maxExtent) fitted = i + 1;
  }
  if (fit) *fit = fitted;
  size->cx = total;
  size->cy = LineHeight(fc);
  return TRUE;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* dx) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || (!text && count > 0)) return FALSE;
  Font& font = *dc->st.font;
  FontCache& fc = Resolve(font, plat::ScreenDpi());
  POINT o = dc->Origin();
  RECT devRect{};
  if (rect) devRect = ToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom);
  // The rectangle is filled before the test for empty text, so a call without text can serve as a
  // plain fill.
  if (rect && (options & ETO_OPAQUE)) {
    Target t = TargetOf(*dc);
    if (t.Valid())
      for (const RECT& r : ClipTo(t, devRect)) FillPixels(*t.bitmap, r, ToPixel(dc->st.bkColor));
  }
  std::wstring s(Bounded(text, static_cast<int>(std::min<UINT>(count, 1u << 20))));
  if (s.empty()) return TRUE;
  UINT align = dc->st.textAlign;
  // With this flag the current position replaces the x and y passed in.
  if (align & TA_UPDATECP) {
    x = dc->st.position.x;
    y = dc->st.position.y;
  }
  int width = 0;
  if (dx) {
    // The caller's advances decide the width used for alignment, so dx needs an entry for each
    // character of s.
    for (std::size_t i = 0; i < s.size(); ++i) width += dx[i];
  } else {
    width = TextWidth(font, fc, s);
  }
  // Offset of the cell's top-left from the reference point, along the baseline and across it.
  double ax = 0, ay = 0;
  // TA_CENTER contains the bit of TA_RIGHT, so it is compared in full and tested first. The same
  // holds for TA_BASELINE and TA_BOTTOM below.
  if ((align & TA_CENTER) == TA_CENTER)
    ax = -width / 2;
  else if (align & TA_RIGHT)
    ax = -width;
  if ((align & TA_BASELINE) == TA_BASELINE)
    ay = -fc.ascent;
  else if (align & TA_BOTTOM)
    ay = -LineHeight(fc);
  double a = Angle(font);
  // The alignment offset is turned with the text. For level text this is a plain shift: centred
  // text 50 wide at x = 100 starts at 75.
  double ox = double(x) + o.x + ax * std::cos(a) - ay * std::sin(a);
  double oy = double(y) + o.y + ax * std::sin(a) + ay * std::cos(a);
  const RECT* clip = rect && (options & ETO_CLIPPED) ? &devRect : nullptr;
  // When ETO_OPAQUE has filled the rectangle, the cells get no background of their own.
  bool opaque = dc->st.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE));
  if (!dx) {
    DrawLine(*dc, font, fc, s, ox, oy, clip, opaque);
  } else {
    double pos = 0;
    // With given advances each character is drawn as a line of its own, at the sum of the advances
    // before it, measured along the baseline.
    for (std::size_t i = 0; i < s.size(); ++i) {
      DrawLine(*dc, font, fc, std::wstring_view(&s[i], 1), ox + pos * std::cos(a), oy + pos * std::sin(a),
               clip, opaque);
      pos += dx[i];
    }
  }
  if (align & TA_UPDATECP) dc->st.position.x += width;
  return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  // A negative count does not mean "up to the terminator" here, as it does in DrawTextW, and
  // converted to unsigned it would become a huge length.
  if (count < 0) return FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

void plat::SetTextMasksForTesting(bool use) {
  std::lock_guard lock(Lock());
  g_useMasks.store(use);
  // Dropping the masks makes the next draw of any text start from the first-seen step again.
  Text().masks.Clear();
}

namespace {
std::atomic<plat::DrawTextObserver> g_textObserver{nullptr};
std::atomic<void*> g_textObserverContext{nullptr};
}  // namespace

void plat::SetDrawTextObserverForTesting(DrawTextObserver observer, void* context) {
  // The context is stored before the observer and read after it, so a draw that sees the new
  // observer does not pair it with the older context.
  g_textObserverContext.store(context);
  g_textObserver.store(observer);
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  std::lock_guard lock(Lock());
  auto dc = FindDc(hdc);
  if (!dc || !rect || !text) return 0;
  // The observer gets the text as passed in, before prefixes are stripped or lines are cut. It
  // runs with the drawing lock held, and calls that merely measure are not reported.
  if (plat::DrawTextObserver observer = g_textObserver.load();
      observer != nullptr && !(format & DT_CALCRECT)) {
    observer(plat::DrawnText{hdc, TextOf(text, count), *rect, format, dc->st.textColor},
             g_textObserverContext.load());
  }
  Font& font = *dc->st.font;
  FontCache& fc = Resolve(font, plat::ScreenDpi());
  int lineHeight = LineHeight(fc);
  std::wstring s = TextOf(text, count);
  // Prefixes go before any measuring, so a mark that is not drawn takes no width.
  if (!(format & DT_NOPREFIX)) s = StripPrefixes(s);
  for (wchar_t& c : s)
    if (c == L'\t' && !(format & DT_EXPANDTABS)) c = L' ';
  // Empty text draws nothing yet returns a line's height. When measuring, the rectangle gets no
  // width, and one line of height only with DT_SINGLELINE.
  if (s.empty()) {
    if (format & DT_CALCRECT) {
      rect->right = rect->left;
      rect->bottom = (format & DT_SINGLELINE) ? rect->top + lineHeight : rect->top;
    }
    return lineHeight;
  }
  // Rectangles are used in 64-bit so that extreme ones cannot overflow.
  const std::int64_t left = rect->left, top0 = rect->top, right = rect->right, bottom = rect->bottom;
  // An inverted rectangle gives a negative width, which no text fits: wrapping then puts each word
  // on its own line.
  int width = static_cast<int>(std::clamp<std::int64_t>(right - left, -(1 << 30), 1 << 30));
  std::vector<std::wstring> lines;
  if (format & DT_SINGLELINE) {
    // In single-line mode line breaks turn into blanks and the text stays in one piece.
    for (wchar_t& c : s)
      if (c == L'\r' || c == L'\n') c = L' ';
    lines.push_back(s);
  } else {
    std::size_t start = 0;
    // Cuts the text at its line breaks: "a\r\nb\n" gives "a" and "b", while an empty line in the
    // middle is kept.
    while (start <= s.size()) {
      std::size_t end = s.find_first_of(L"\r\n", start);
      std::wstring para = s.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
      if (format & DT_WORDBREAK)
        WrapParagraph(font, fc, para, width, &lines);
      else
        lines.push_back(para);
      if (end == std::wstring::npos) break;
      // A carriage return with a line feed after it counts as one break.
      start = end + ((s[end] == L'\r' && end + 1 < s.size() && s[end + 1] == L'\n') ? 2 : 1);
      if (start == s.size()) break;  // a final line break adds no empty line
    }
  }
  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
    for (std::wstring& l : lines) l = Ellipsize(font, fc, l, width);
  std::vector<int> widths;
  int maxWidth = 0;
  // Measured after the dots are put in, so that centring and right alignment use the text as
  // drawn.
  for (const std::wstring& l : lines) {
    widths.push_back(TextWidth(font, fc, l));
    maxWidth = std::max(maxWidth, widths.back());
  }
  int total = lineHeight * static_cast<int>(std::min<std::size_t>(lines.size(), 1 << 20));
  // Measuring ends here, having changed just the right and bottom edges. The incoming width has
  // already been used for wrapping and the dots.
  if (format & DT_CALCRECT) {
    rect->right = Tame(left + maxWidth);
    rect->bottom = Tame(top0 + total);
    return total;
  }
  std::int64_t top = top0;
  // Vertical placement applies to single lines only: in a rectangle 40 high, a line of 16 is
  // centred by moving it down 12.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = top0 + (bottom - top0 - lineHeight) / 2;
    else if (format & DT_BOTTOM)
      top = bottom - lineHeight;
  }
  POINT o = dc->Origin();
  RECT clip = ToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom);
  bool opaque = dc->st.bkMode == OPAQUE;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::int64_t w = widths[i];
    // Sums stay in 64 bits until they go to DrawLine as doubles. A line wider than the rectangle
    // starts left of it when centred or right-aligned.
    std::int64_t x = left;
    if (format & DT_CENTER)
      x = left + (width - w) / 2;
    else if (format & DT_RIGHT)
      x = right - w;
    std::int64_t y = top + std::int64_t(lineHeight) * std::int64_t(i);
    // Turned text leaves its rectangle by design; only level text is cut to it.
    bool clipped = !(format & DT_NOCLIP) && font.lf.lfEscapement % 3600 == 0;
    DrawLine(*dc, font, fc, lines[i], double(x + o.x), double(y + o.y), clipped ? &clip : nullptr, opaque);
  }
  // For a line moved down, the result is the distance from the rectangle's top to the bottom of
  // the text: 12 + 16 = 28 in a rectangle 40 high with a centred line of 16.
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return Tame(top - top0 + total);
  return total;
}

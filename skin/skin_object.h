// CSkinObject: the base of the skin object kinds (skin_kinds.h). An object is a rectangle
// relative to the painting origin, a text style and a font, fed its lines by the parser
// (skin_parser.h) and asked by the painter whether and how to paint.
//
// Virtual operations in slot order: the destructor, GetType, HasObjectIndex, Parse, CanPaintAt,
// CanPaintHere, Paint, Dump; DescribeSettings, for the skin tool's dump, comes after them.
//
// Objects belong to the layout that holds them (their owner) and are used on the UI thread only,
// under their layout's lock.
#pragma once

#include <string>
#include <vector>

#include "graphics/my_font.h"
#include "graphics/skin_text_style.h"
#include "platform/gdi/gdi.h"
#include "platform/types.h"
#include "skin/skin_kinds.h"

struct CSkinCursor;
class CSkinLayout;
class CSkinLineReader;
class CTouchRegionList;
class CWeatherForecast;
class CWeatherRecord;

class CSkinObject {
 public:
  // Default text style, width -9999 (not set), everything else 0, index not yet computed.
  CSkinObject(CSkinLayout* owner, int skinLine);
  virtual ~CSkinObject();
  CSkinObject(const CSkinObject&) = delete;
  CSkinObject& operator=(const CSkinObject&) = delete;

  virtual int GetType() const = 0;
  // The index is this object's (kinds with child layouts also answer for their children).
  virtual bool HasObjectIndex(int index);
  // Consumes one line of the object's block; true keeps the object open for the next line.
  // file: the skin being read (an object may read further lines itself and must then advance
  // lineCounter); phase: lines given so far; skinFolder: the folder of the layout being parsed;
  // parentRect, highRes and hidpi: what ScaleSkinX, ScaleSkinY and ParseSkinPosition need;
  // reference: the parent of the layout being parsed (the layout itself at the top), whose
  // reference size positions use.
  virtual bool Parse(CSkinLineReader* file, int phase, const wchar_t* line, const wchar_t* skinFolder,
                     RECT& parentRect, bool& highRes, bool& hidpi, CSkinLayout* reference,
                     int& lineCounter) = 0;
  // The object's rectangle (origin + (x, y), max(width, 0) wide, height high) through
  // CanPaintHere.
  virtual bool CanPaintAt(const RECT& origin, RECT* clip, bool update, bool log);
  // Draw objects always; an empty rectangle never (Image objects excepted); a clip rectangle
  // with four non-zero coordinates refuses what overlaps it (and, with update, is emptied when
  // the rectangle misses it); a clip rectangle with a zero coordinate admits and, with update,
  // becomes the rectangle.
  virtual bool CanPaintHere(const RECT& rect, const RECT& origin, RECT* clip, bool update, bool log);
  // origin is the painting origin (in and out). now is UTC; shownTime location time.
  virtual void Paint(HDC dc, RECT& origin, RECT* clip, const SYSTEMTIME& now, const SYSTEMTIME& shownTime,
                     CWeatherForecast* location, CWeatherRecord* record, CSkinCursor* cursor,
                     bool highlighted, bool forecast, bool day, bool highRes, CTouchRegionList* touchRegions,
                     bool debugObjects, bool debugTextPositions, bool debugExtra) = 0;
  // One log line, "Object #<number>: <kind> ...: position x,y  size w h".
  virtual void Dump(int number) = 0;
  // The kind's own settings for the skin tool's dump (after the base's); by default the lines the
  // object was given.
  virtual std::wstring DescribeSettings() const;
  // The parser hands every line it gives the object here first; the first kKeptLines are kept
  // for the dump.
  void KeepParsedLine(const wchar_t* line);
  static constexpr size_t kKeptLines = 8;

  // Skin line + 256 x the owning conditional's index, or x the owner layout's depth (unsigned
  // 32-bit arithmetic, so deep nesting wraps instead of overflowing); computed once.
  int GetObjectIndex();
  // Only with the Debug option: "<skin line>: <indent by depth><text>".
  void Log(const wchar_t* format, ...) const;
  // Makes the object's font on the dc from its style (a previous one is deleted first); with
  // debugObjects the object's rectangle is outlined in black. True. The GDI font behind it is
  // kept for the next paint while the style and the screen's resolution give the same one.
  bool PrepareFont(HDC dc, const RECT& origin, RECT* clip, bool debugObjects);
  // The font made by PrepareFont, deleted (the painter calls it after each paint).
  void DeleteFont();
  // The text at origin + (x, y) in the object's style and format: in the box (width, height), or
  // with an unset width in the measured size (measured in a box of 1000 x 1000 at 96 dpi);
  // nothing without a font.
  void DrawText(HDC dc, const RECT& origin, const wchar_t* text, bool isToday);
  // x, y, size, format and the style where it differs from the default, for the skin tool.
  std::wstring DescribeBase() const;

  // The numeric value of an expression for one paint: the text read as a number, else the value
  // of the first name of the value table (skin_token_value.cpp) found in the text whose value is
  // available; 0 when there is none. object may be null (no index, line, layout or units of its
  // own); without a location only a number has a value.
  static float GetTokenValue(CSkinObject* object, const wchar_t* text, CWeatherForecast* location,
                             CWeatherRecord* record);

  int m_skinLine;
  int m_x = 0;
  int m_y = 0;
  int m_width = -9999;
  int m_height = 0;
  UINT m_textFormat = 0;
  TMyFont* m_font = nullptr;  // owned; exists only while the object paints
  CKeptFont m_keptFont;       // what m_font selects
  CSkinTextStyle m_style;
  CSkinLayout* m_owner;
  std::vector<std::wstring> m_parsedLines;

 private:
  int m_objectIndex = -1;
  bool m_objectIndexKnown = false;
};

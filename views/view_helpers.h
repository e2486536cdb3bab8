// The views' shared drawing routines: an outline, a caption-and-value row, a framed cell with an
// image, a small label picture, a bitmap resource as its own picture, and the width a report
// column needs. UI thread; each draws on a DC its caller owns and keeps no state between calls.
// Pixel values are at 96 dpi and scaled by the screen's resolution (ScaleX / ScaleY).
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/types.h"
#include "views/view_drawing.h"

class TMyHdc;

// Grey of captions and greyed values.
constexpr COLORREF kViewGreyText = 0x808080;
// The label picture's inner colours, bright and dark.
constexpr COLORREF kLabelInnerBright = RGB(99, 190, 211);
constexpr COLORREF kLabelInnerDark = RGB(6, 73, 99);

// A 1 px (X) outline through the rectangle's four corners: right and bottom are drawn on, one
// pixel outside what FillRect of the same rectangle covers.
void DrawFrameRect(HDC dc, const RECT& rect, COLORREF colour);

// A caption right-aligned in a column captionWidth wide and the value word-wrapped beside it. A
// negative captionWidth makes the column half the rectangle's height and centres and wraps both
// texts. Either text may be null (not drawn). The DC's text colour is kept.
void DrawLabelValue(HDC dc, const RECT& rect, const wchar_t* caption, const wchar_t* value, int captionWidth,
                    bool greyed, int topMargin, bool selected);

// A framed cell: image imageId of the graphics library at its left, vertically centred, then the
// text (null or empty: none) drawn with the format flags. rect's left edge moves to where the
// text starts (over the image with DT_RIGHT, beside it otherwise), then left and right move left
// by 1 px (X) when there is a text.
void DrawBitmapItem(HDC dc, RECT* rect, int imageId, const wchar_t* text, bool greyed, UINT format,
                    COLORREF frameColour);

// A label picture of the text (wrapped at 60 px (X), measured with the font selected on the
// reference DC): a one-pixel frame, white or black, round an inner fill, the text centred in it.
// The slot's old picture is deleted; the slot holds the new one, or null when it cannot be made.
void CreateLabelBitmap(HDC reference, TMyHdc** slot, const wchar_t* text, bool bright);

// Bitmap resource id of the graphics library copied into a picture of its size. The slot's old
// picture is deleted first. A missing bitmap leaves a 1 x 1 white picture in the slot, so that
// callers can blit it without testing; false then, and false without a slot or a library.
bool LoadBitmapResourceToHdc(HDC reference, TMyHdc** slot, int bitmapId);

// The width a report column needs for its title and a sample value (string stringId when above
// 0 and present, else fallback), each measured with the DC's font: the wider of title + 8 px and
// sample + 8 px (a sample of several lines by its widest line), plus 4 px.
int MeasureColumnWidth(HDC dc, const wchar_t* title, int stringId, const wchar_t* fallback);

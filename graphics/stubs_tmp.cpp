// Placeholder bodies until each class has its own source file.
#include "graphics/alpha_image.h"
#include "graphics/dib24.h"
#include "graphics/imaging_factory.h"
#include "graphics/my_font.h"
#include "graphics/my_hdc.h"
#include "graphics/resource_data.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "graphics/styled_text.h"
#include "graphics/tga_reader.h"
#include "graphics/touch_region_list.h"
#include "graphics/translucent_shapes.h"

// Starts null, and neither function below assigns it, so code that uses the factory must first
// test the pointer or the result of CreateImagingFactory.
IImagingFactory* g_imagingFactory = nullptr;
bool CreateImagingFactory() { return false; }
void ReleaseImagingFactory() {}

CResourceData::CResourceData(HMODULE, int, LPCWSTR) {}
CDib24::~CDib24() {}
bool CDib24::Create(int, int) { return false; }
bool CDib24::CaptureFrom(HDC, const RECT&) { return false; }
BOOL CDib24::BltTo(HDC, int, int) const { return FALSE; }
// translucent_shapes.cpp defines this function and the ellipse too, so a program can link only one
// of the two files; a second definition breaks the one-definition rule.
bool FillRectTranslucent(HDC, int, int, int, int, COLORREF, int) { return false; }
bool DrawTranslucentEllipse(HDC, int, int, int, int, COLORREF, int) { return false; }

// The same value for every argument: the cosine of zero.
double CosSixDegreeSteps(int) { return 1.0; }
// E_FAIL is a failure code, so a caller testing with SUCCEEDED or FAILED takes its error path; the
// same holds for the HRESULT methods below.
HRESULT CAlphaImage::LoadFromFile(const wchar_t*) { return E_FAIL; }
HRESULT CAlphaImage::LoadFromResource(HMODULE, int) { return E_FAIL; }
HRESULT CAlphaImage::ReadTgaFile(const wchar_t*) { return E_FAIL; }
HRESULT CAlphaImage::ReadTgaResource(const CResourceData&) { return E_FAIL; }
HRESULT CAlphaImage::ReadPngResource(const void*, DWORD) { return E_FAIL; }
HRESULT CAlphaImage::FromIImage(IImage*) { return E_FAIL; }
void CAlphaImage::Clear() {}
bool CAlphaImage::DrawAlpha(HDC, int, int) const { return false; }
bool CAlphaImage::Rotate(int) { return false; }
BYTE CAlphaImage::SampleBilinear(int, int, double, int, int, double, const BYTE*) const { return 0; }
HRESULT CAlphaImage::DrawImageFile(const wchar_t*, HDC, int, int) { return E_FAIL; }
std::unique_ptr<TMyHdc> CAlphaImage::LoadImageFileToHdc(HDC, const wchar_t*) { return nullptr; }

int FontSizeToLineHeight(float) { return 8; }
TMyFont::TMyFont(HDC, float, int, const wchar_t*, int, bool, bool) {}
// Unlike the other Create bodies here, the two font methods report success, so a result test
// passes although no font was created or selected.
bool TMyFont::Init(HDC, float) { return true; }
bool TMyFont::Create(float, int, const wchar_t*, int, bool, bool) { return true; }
void TMyFont::Release() {}

TMyHdc::TMyHdc(HDC, int, int, bool, COLORREF) {}
bool TMyHdc::Create(HDC, int, int, bool, COLORREF) { return false; }
bool TMyHdc::InitialiseDC(HDC) { return false; }
bool TMyHdc::InitialiseBitmap(HDC, int, int) { return false; }
BOOL TMyHdc::Release() { return FALSE; }

void DrawStyledText(HDC, const RECT&, const wchar_t*, const CSkinTextStyle&, UINT, bool) {}

HMODULE g_hGraphicsResource = nullptr;
// Storage only: InitializeCriticalSection must run on it before the first EnterCriticalSection.
CRITICAL_SECTION g_ResourceImageLock;
HMODULE GetGraphicsResource() { return nullptr; }
bool LoadGraphicsResourceFile() { return false; }
void UnloadGraphicsResource() {}
void FreeResourceDll() {}
// When this and DrawResourceImage both return false, DrawUpdateStatusIcon has only the image file
// left to show.
bool DrawResourceBitmap(HDC, int, int, int, bool, COLORREF) { return false; }
bool DrawResourceImage(HDC, int, int, int, bool, int) { return false; }
bool GetResourceImageSize(int, int*, int*) { return false; }
std::span<const GraphicsResourceInfo> GraphicsResourceTable() { return {}; }

void CTouchRegionList::Clear() {}
// Null is also the list's answer when memory runs out, so callers must test it before they set a
// text on the region.
CTouchRegion* CTouchRegionList::AddRect(int, int, int, int, int, int, int, int, int, bool, bool) {
  return nullptr;
}
CTouchRegion* CTouchRegionList::AddPoint(int, int, int, int) { return nullptr; }
void CTouchRegionList::Append(const CTouchRegionList*, const POINT*) {}
CTouchRegion* CTouchRegionList::HitTest(int, int, int*, int*, int*, int*, int*, int*, bool*) const {
  return nullptr;
}
const CTouchRegion* CTouchRegionList::GetAt(int) const { return nullptr; }

namespace nbtga {
// *header is left untouched, so the caller sees whatever its Header held before; a new one holds
// zeros.
Result ReadHeader(std::span<const std::uint8_t>, Header*) { return Result::Refused; }
void ReadPixels(std::span<const std::uint8_t>, const Header&, const Planes&) {}
}  // namespace nbtga

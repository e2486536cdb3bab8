// Image decoding behind the platform's Imaging calls: an imaging factory object that makes
// images from files, memory buffers and streams, decoders that count frames, and bitmaps that
// lock as 32-bit ARGB (B, G, R, A bytes in memory, straight alpha, rows from the top).
//
// Formats: PNG, JPEG, GIF (every frame; frame count in the time dimension), BMP. Malformed,
// truncated or oversized data is refused with a failed HRESULT; nothing is decoded lazily, so a
// created image always holds its pixels. Paths are device paths ("\program files\...").
//
// Objects are reference counted: every interface returned through an out pointer carries one
// reference that the caller gives back with Release().
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/types.h"

// ---- COM-style base ------------------------------------------------------------------------------

#ifndef CLSCTX_INPROC_SERVER
#define CLSCTX_INPROC_SERVER 0x1u
#endif
#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define STG_E_INVALIDFUNCTION ((HRESULT)0x80030001L)
#define STG_E_FILENOTFOUND ((HRESULT)0x80030002L)
#define STG_E_READFAULT ((HRESULT)0x8003001EL)
#define STG_E_MEDIUMFULL ((HRESULT)0x80030070L)
// Data that is not an image of a known format, or is damaged or truncated.
#define IMGERR_FAILLOADCODEC ((HRESULT)0x80040201L)
#define IMGERR_ABORT ((HRESULT)0x80040202L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x)&0x0000FFFF) | 0x80070000)))

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

extern const IID IID_IUnknown;

// COM start-up is a no-op here; the calls exist so that start-up code reads as written.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
// Knows one class: CLSID_ImagingFactory with IID_IImagingFactory (or IID_IUnknown).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* out);

// ---- movable memory blocks and streams on them ---------------------------------------------------

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A block of `bytes` bytes (null on failure or above 1 GB). Lock/Unlock nest; the address
// never moves. GlobalFree returns null on success, the handle on failure.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);

#define STREAM_SEEK_SET 0u
#define STREAM_SEEK_CUR 1u
#define STREAM_SEEK_END 2u

struct IStream : IUnknown {
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
  virtual HRESULT Seek(LONGLONG move, DWORD origin, ULONGLONG* newPosition) = 0;
  // Bytes in the stream.
  virtual HRESULT GetSize(ULONGLONG* size) = 0;
};

extern const IID IID_IStream;

// A stream over a movable block (a new growing one when block is null). With deleteOnRelease
// the block is freed when the last reference to the stream goes.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** out);

// ---- imaging types ---------------------------------------------------------------------------------

using PixelFormatID = UINT;
#define PixelFormatUndefined 0u
#define PixelFormatDontCare 0u
#define PixelFormat24bppRGB 0x00021808u
#define PixelFormat32bppRGB 0x00022009u
#define PixelFormat32bppARGB 0x0026200Au
#define PixelFormat32bppPARGB 0x000E200Bu

enum ImageLockMode : UINT {
  ImageLockModeRead = 0x0001,
  ImageLockModeWrite = 0x0002,
  ImageLockModeUserInputBuf = 0x0004,
};

enum InterpolationHint : UINT {
  InterpolationHintDefault = 0,
  InterpolationHintNearestNeighbor = 1,
  InterpolationHintBilinear = 2,
  InterpolationHintAveraging = 3,
  InterpolationHintBicubic = 4,
};

enum BufferDisposalFlag : UINT {
  BufferDisposalFlagNone = 0,
  BufferDisposalFlagGlobalFree = 1,
  BufferDisposalFlagCoTaskMemFree = 2,
  BufferDisposalFlagUnmapView = 3,
};

enum DecoderInitFlag : UINT {
  DecoderInitFlagNone = 0,
  DecoderInitFlagNoBlock = 0x0001,
  DecoderInitFlagBuiltIn1st = 0x0002,
};

#define ImageFlagsHasAlpha 0x0002u
#define ImageFlagsColorSpaceRGB 0x0010u
#define ImageFlagsColorSpaceGRAY 0x0040u

// RawDataFormat of ImageInfo.
extern const GUID ImageFormatUndefined;
extern const GUID ImageFormatBMP;
extern const GUID ImageFormatPNG;
extern const GUID ImageFormatJPEG;
extern const GUID ImageFormatGIF;
// Frame dimensions of a decoder.
extern const GUID FrameDimensionTime;
extern const GUID FrameDimensionPage;

struct ImageInfo {
  GUID RawDataFormat;
  PixelFormatID PixelFormat;  // PixelFormat32bppARGB for decoded images
  UINT Width;
  UINT Height;
  UINT TileWidth;
  UINT TileHeight;
  double Xdpi;
  double Ydpi;
  UINT Flags;  // ImageFlags*
};

struct BitmapData {
  UINT Width;
  UINT Height;
  LONG Stride;  // bytes from one row to the next
  PixelFormatID PixelFormat;
  void* Scan0;
  UINT_PTR Reserved;
};

// ---- interfaces ------------------------------------------------------------------------------------

struct IImage : IUnknown {
  virtual HRESULT GetImageInfo(ImageInfo* info) = 0;
  // Picture size in HIMETRIC units (0.01 mm) at the image's resolution.
  virtual HRESULT GetPhysicalDimension(SIZE* size) = 0;
  // Draws the source rectangle (in pixels; null: the whole image) scaled into dst of the DC,
  // blended with the image's alpha. Pixels outside the DC's surface or clip are skipped.
  virtual HRESULT Draw(HDC hdc, const RECT* dst, const RECT* src) = 0;
};

struct IBitmapImage : IUnknown {
  virtual HRESULT GetSize(SIZE* size) = 0;
  virtual HRESULT GetPixelFormatID(PixelFormatID* format) = 0;
  // Only PixelFormat32bppARGB. One lock at a time; rect null means the whole bitmap.
  virtual HRESULT LockBits(const RECT* rect, UINT flags, PixelFormatID format, BitmapData* data) = 0;
  virtual HRESULT UnlockBits(const BitmapData* data) = 0;
};

struct IImageDecoder : IUnknown {
  virtual HRESULT GetFrameDimensionsCount(UINT* count) = 0;
  virtual HRESULT GetFrameDimensionsList(GUID* dimensions, UINT count) = 0;
  // FrameDimensionTime: the frames of an animation (1 for still images); FrameDimensionPage: 1.
  virtual HRESULT GetFrameCount(const GUID* dimension, UINT* count) = 0;
  virtual HRESULT SelectActiveFrame(const GUID* dimension, UINT frameIndex) = 0;
  // Size and format of the active frame.
  virtual HRESULT GetImageInfo(ImageInfo* info) = 0;
  // The active frame composed at the canvas size, as a new 32-bit ARGB bitmap.
  virtual HRESULT GetFrame(IBitmapImage** bitmap) = 0;
  virtual HRESULT TerminateDecoder() = 0;
};

struct IImagingFactory : IUnknown {
  virtual HRESULT CreateImageFromStream(IStream* stream, IImage** image) = 0;
  virtual HRESULT CreateImageFromFile(const WCHAR* fileName, IImage** image) = 0;
  // Decodes the bytes at once; with BufferDisposalFlagGlobalFree the buffer (a GlobalAlloc
  // block locked to `buffer`) is freed when the image is released.
  virtual HRESULT CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal,
                                        IImage** image) = 0;
  virtual HRESULT CreateNewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** bitmap) = 0;
  // The image at (width, height), scaled when that differs from its own size; 0 keeps a side.
  virtual HRESULT CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID format,
                                        InterpolationHint hint, IBitmapImage** bitmap) = 0;
  virtual HRESULT CreateImageDecoder(IStream* stream, DecoderInitFlag flags, IImageDecoder** decoder) = 0;
};

extern const CLSID CLSID_ImagingFactory;
extern const IID IID_IImagingFactory;
extern const IID IID_IImage;
extern const IID IID_IBitmapImage;
extern const IID IID_IImageDecoder;

// A .bmp file (device path) as a new 32-bit bitmap; null when it cannot be read.
HBITMAP SHLoadDIBitmap(LPCWSTR fileName);

// ---- the decoders for platform code ---------------------------------------------------------------

namespace plat {

enum class ImageFormat { Unknown, Bmp, Png, Jpeg, Gif };

// One decoded picture: width x height pixels 0xAARRGGBB (straight alpha), rows from the top.
struct DecodedImage {
  int width = 0;
  int height = 0;
  ImageFormat format = ImageFormat::Unknown;
  bool hasAlpha = false;  // some pixel is not opaque, or the format carries alpha
  double dpiX = 96.0;
  double dpiY = 96.0;
  std::vector<std::uint32_t> argb;
  // Frames beyond the first (GIF only), each composed at the canvas size.
  std::vector<std::vector<std::uint32_t>> moreFrames;
  int frameCount() const { return argb.empty() ? 0 : 1 + static_cast<int>(moreFrames.size()); }
};

enum class DecodeResult { Ok, UnknownFormat, Malformed, Truncated, TooLarge, NoMemory, CannotOpen };

// Content sniffing; the file name plays no part.
ImageFormat DetectImageFormat(std::span<const std::uint8_t> bytes);

// allFrames false keeps only the first frame of a GIF (the frame count is still reported in
// *frameCountOut when given).
DecodeResult DecodeImage(std::span<const std::uint8_t> bytes, DecodedImage* out, bool allFrames = false,
                         int* frameCountOut = nullptr);
// A host path.
DecodeResult DecodeImageFile(const std::filesystem::path& hostPath, DecodedImage* out, bool allFrames = false,
                             int* frameCountOut = nullptr);
HRESULT DecodeResultToHresult(DecodeResult result);

// Refusal limits: a side above maxSide or width x height above maxPixels is TooLarge, before any
// pixel memory is taken. Defaults 32768 and 64 Mi pixels; tests and fuzzing lower them.
struct DecodeLimits {
  int maxSide = 32768;
  std::int64_t maxPixels = 64ll * 1024 * 1024;
  int maxFrames = 4096;
  std::size_t maxFileBytes = 256u * 1024 * 1024;
};
DecodeLimits GetDecodeLimits();
void SetDecodeLimits(const DecodeLimits& limits);

// The channel blend of the drawing code: (t + (t >> 8)) >> 8 with t = s*a + d*(255-a) + 128,
// the division by 255 rounded.
inline std::uint32_t BlendChannel(std::uint32_t s, std::uint32_t d, std::uint32_t a) {
  const std::uint32_t t = s * a + d * (255 - a) + 128;
  return (t + (t >> 8)) >> 8;
}

// Blends a width x height picture held as four planes (one byte per pixel each, rows from the
// top) over the DC with (x, y) its top-left corner (logical coordinates): alpha 0 leaves the
// pixel, 255 copies it, anything else blends with BlendChannel. Respects the DC's origin and
// clip box. False when the DC has no pixels.
bool DrawAlphaPlanesToDc(HDC hdc, int x, int y, int width, int height, const std::uint8_t* red,
                         const std::uint8_t* green, const std::uint8_t* blue, const std::uint8_t* alpha);

// A picture prepared for blending again and again (icons, arrows): its pixels packed 0xAARRGGBB
// with straight alpha, and each row cut into runs of opaque or partly covered pixels (clear ones
// are left out), so that a draw copies the opaque runs whole and blends only the rest. It draws
// exactly what DrawAlphaPlanesToDc draws from the same planes.
struct AlphaRuns {
  struct Run {
    std::int32_t start = 0;
    std::int32_t length = 0;
    bool opaque = false;
  };
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::vector<Run> runs;
  std::vector<std::uint32_t> rowRuns;  // height + 1 offsets into runs
};
void PrepareAlphaRuns(int width, int height, const std::uint8_t* red, const std::uint8_t* green,
                      const std::uint8_t* blue, const std::uint8_t* alpha, AlphaRuns* out);
// As DrawAlphaPlanesToDc, for a prepared picture.
bool DrawAlphaRunsToDc(HDC hdc, int x, int y, const AlphaRuns& picture);

// Draws width x height ARGB pixels (straight alpha) scaled from the source rectangle into the
// destination rectangle (logical coordinates) of the DC, blending with the alpha; respects the
// DC's origin and clip box. False when the DC has no pixels.
bool DrawArgbToDc(HDC hdc, const RECT& dst, const std::uint32_t* argb, int width, int height,
                  const RECT& src);

}  // namespace plat

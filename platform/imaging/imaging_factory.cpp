// The imaging factory and its images, bitmaps and decoders.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/imaging/com_base.h"
#include "platform/imaging/decode_internal.h"
#include "platform/imaging/imaging.h"
#include "platform/imaging/pixel_ops.h"
#include "platform/sys/device_paths.h"

// Turns encoded bytes into reference-counted images, bitmaps and decoders. A caller gets the
// factory from CoCreateInstance and passes it a stream, file path or buffer; the bytes are decoded
// in full at once, and the resulting DecodedImage moves into an Image or a Decoder. Pixels leave
// an Image by Draw or CreateBitmapFromImage and a Decoder by GetFrame; the bitmaps made this way
// own separate pixels, so they outlive their source. Failures come back as HRESULTs, with the out
// pointer of a creating call cleared before the work starts.
const GUID IID_IUnknown = {0x28dc68a3, 0x5497, 0x4204, {0xb8, 0x7a, 0x7d, 0xd2, 0xdd, 0x0a, 0x25, 0x52}};
const GUID IID_IStream = {0x8fc5e8e8, 0x8567, 0x4e2d, {0x99, 0x27, 0x67, 0x0e, 0xe9, 0x47, 0x10, 0x01}};
// A const at namespace scope is private to its source file by default. The extern declarations in
// the header, seen first, are what make these ids visible to other files.
const GUID ImageFormatUndefined = {
    0xc3c1ff9e, 0x4721, 0x4276, {0xaa, 0x57, 0x83, 0x84, 0x7f, 0x3f, 0xb1, 0xaa}};
const GUID ImageFormatBMP = {0xe397466a, 0x7627, 0x479e, {0x8e, 0x22, 0x05, 0x50, 0xd2, 0x34, 0xe2, 0xe0}};
const GUID ImageFormatPNG = {0xe0a5761d, 0xa44d, 0x41d0, {0xa4, 0xb3, 0x66, 0x8d, 0x08, 0x29, 0xee, 0xae}};
const GUID ImageFormatJPEG = {0x403187e2, 0xe577, 0x480a, {0x8a, 0x04, 0x4c, 0x4f, 0x7e, 0xfe, 0x36, 0x84}};
const GUID ImageFormatGIF = {0x35dee4b7, 0x3fd5, 0x438f, {0x94, 0x68, 0x17, 0x70, 0x70, 0xc4, 0xbb, 0xd3}};
const GUID FrameDimensionTime = {
    0x9982f03a, 0xb2c3, 0x4218, {0xbd, 0x8d, 0x07, 0x1b, 0xfc, 0xca, 0xee, 0x70}};
const GUID FrameDimensionPage = {
    0x679e0a80, 0x1f90, 0x4f2f, {0xb6, 0x1b, 0x5e, 0xcf, 0x82, 0x1b, 0xaf, 0x07}};
const GUID CLSID_ImagingFactory = {
    0xcb12705e, 0xdcf6, 0x414e, {0x97, 0x26, 0x4f, 0x42, 0x39, 0x01, 0xca, 0x0e}};
const GUID IID_IImagingFactory = {
    0x5eb8b959, 0x4489, 0x4377, {0xba, 0xab, 0x50, 0x17, 0xbf, 0x4d, 0x30, 0x3c}};
const GUID IID_IImage = {0x0ccc94fc, 0x6395, 0x41c1, {0x95, 0x30, 0x82, 0x40, 0x4a, 0x3b, 0xea, 0xb5}};
const GUID IID_IBitmapImage = {0xe6c537ca, 0x2058, 0x4c24, {0xac, 0x6a, 0x55, 0xb6, 0xe0, 0xb5, 0x54, 0x1c}};
const GUID IID_IImageDecoder = {0x35157c05, 0x3aaa, 0x4279, {0xba, 0x0f, 0x89, 0xff, 0xa4, 0x67, 0x50, 0xc9}};

namespace plat::imaging_detail {

namespace {

// Returns a reference to one of the constants above, so the result stays valid for the whole run.
// With no default case, a compiler can warn when a new ImageFormat is added but not handled here.
const GUID& FormatGuid(ImageFormat format) {
  switch (format) {
    case ImageFormat::Bmp:
      return ImageFormatBMP;
    case ImageFormat::Png:
      return ImageFormatPNG;
    case ImageFormat::Jpeg:
      return ImageFormatJPEG;
    case ImageFormat::Gif:
      return ImageFormatGIF;
    case ImageFormat::Unknown:
      break;
  }
  return ImageFormatUndefined;
}

// Shared by Image and Decoder. RawDataFormat tells what the source was encoded as, while
// PixelFormat describes the decoded pixels and so does not depend on the source.
void FillInfo(const DecodedImage& picture, ImageInfo* info) {
  *info = ImageInfo{};
  info->RawDataFormat = FormatGuid(picture.format);
  info->PixelFormat = PixelFormat32bppARGB;
  info->Width = static_cast<UINT>(picture.width);
  info->Height = static_cast<UINT>(picture.height);
  info->TileWidth = info->Width;
  info->TileHeight = 1;
  info->Xdpi = picture.dpiX;
  info->Ydpi = picture.dpiY;
  info->Flags = ImageFlagsColorSpaceRGB | (picture.hasAlpha ? ImageFlagsHasAlpha : 0u);
}

// Copies the stream from its start, wherever its position was, and leaves the position at the end.
// The stream is not kept afterwards. An empty stream succeeds with no bytes, which leaves the
// verdict to DecodeImage.
HRESULT ReadWholeStream(IStream* stream, std::vector<std::uint8_t>* bytes) {
  if (stream == nullptr) return E_POINTER;
  ULONGLONG size = 0;
  if (FAILED(stream->GetSize(&size))) return E_FAIL;
  // Checked before the resize, so that an oversized stream is refused without taking memory for
  // it.
  if (size > GetDecodeLimits().maxFileBytes) return E_OUTOFMEMORY;
  if (FAILED(stream->Seek(0, STREAM_SEEK_SET, nullptr))) return E_FAIL;
  try {
    bytes->resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  ULONG read = 0;
  // A short read counts as a failure too, since the rest of the vector would hold zeros that are
  // not image data.
  if (size > 0 && (FAILED(stream->Read(bytes->data(), static_cast<ULONG>(size), &read)) || read != size))
    return STG_E_READFAULT;
  return S_OK;
}

// A pixel buffer with a single lock at a time. LockBits either points the caller straight into
// m_pixels or copies through the caller's own buffer; UnlockBits finishes the second kind from the
// rectangle and flags saved at lock time. The vector must hold m_width * m_height pixels.
class BitmapImage final : public ComObject<IBitmapImage> {
 public:
  BitmapImage(int width, int height, std::vector<std::uint32_t> pixels)
      : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

  HRESULT GetSize(SIZE* size) override {
    if (size == nullptr) return E_POINTER;
    *size = SIZE{m_width, m_height};
    return S_OK;
  }
  HRESULT GetPixelFormatID(PixelFormatID* format) override {
    if (format == nullptr) return E_POINTER;
    *format = PixelFormat32bppARGB;
    return S_OK;
  }

  HRESULT LockBits(const RECT* rect, UINT flags, PixelFormatID format, BitmapData* data) override {
    if (data == nullptr) return E_POINTER;
    // A second lock fails even for reading, because there is room to remember one rectangle and
    // one set of flags.
    if (m_locked) return E_FAIL;
    // ImageLockModeUserInputBuf alone is not enough: the caller must also say whether it reads,
    // writes or both.
    if (format != PixelFormat32bppARGB || (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0)
      return E_INVALIDARG;
    const RECT r = rect ? *rect : RECT{0, 0, m_width, m_height};
    // Empty rectangles are refused along with those that leave the bitmap, so w and h below are at
    // least 1.
    if (r.left < 0 || r.top < 0 || r.right > m_width || r.bottom > m_height || r.left >= r.right ||
        r.top >= r.bottom)
      return E_INVALIDARG;
    const UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
    // First pixel of the locked area. For a bitmap 10 wide and the rectangle (2,3)-(6,5), w is 4,
    // h is 2 and the index is 3 * 10 + 2 = 32.
    std::uint32_t* first = m_pixels.data() + static_cast<std::size_t>(r.top) * m_width + r.left;
    if (flags & ImageLockModeUserInputBuf) {
      // The caller's rows may be padded but not shorter than the rectangle: 4 pixels need a stride
      // of at least 16. Negative strides fail here as well.
      if (data->Scan0 == nullptr || data->Stride < static_cast<LONG>(w * 4)) return E_INVALIDARG;
      // Without the read flag the caller's buffer is left as it is. A write-only caller must
      // therefore fill the whole rectangle, as UnlockBits copies all of it back.
      if (flags & ImageLockModeRead)
        for (UINT y = 0; y < h; ++y)
          std::memcpy(static_cast<std::uint8_t*>(data->Scan0) + static_cast<std::size_t>(y) * data->Stride,
                      first + static_cast<std::size_t>(y) * m_width, w * 4);
    } else {
      data->Scan0 = first;
      // The stride spans the full bitmap row, not the rectangle, so stepping by it from a partial
      // lock lands on the same column one row down.
      data->Stride = m_width * 4;
    }
    data->Width = w;
    data->Height = h;
    data->PixelFormat = PixelFormat32bppARGB;
    // Set after all checks have passed, so a refused lock leaves the bitmap free for another try.
    m_locked = true;
    m_lockRect = r;
    m_lockFlags = flags;
    return S_OK;
  }

  HRESULT UnlockBits(const BitmapData* data) override {
    if (data == nullptr) return E_POINTER;
    if (!m_locked) return E_FAIL;
    // Only a write lock through the caller's buffer needs copying back; in a direct lock the
    // caller has already written into m_pixels. Scan0 and Stride are taken from the data passed
    // here, so they must still describe the buffer used for the lock.
    if ((m_lockFlags & ImageLockModeUserInputBuf) && (m_lockFlags & ImageLockModeWrite) &&
        data->Scan0 != nullptr) {
      const UINT w = static_cast<UINT>(m_lockRect.right - m_lockRect.left);
      for (LONG y = m_lockRect.top; y < m_lockRect.bottom; ++y)
        std::memcpy(m_pixels.data() + static_cast<std::size_t>(y) * m_width + m_lockRect.left,
                    static_cast<const std::uint8_t*>(data->Scan0) +
                        static_cast<std::size_t>(y - m_lockRect.top) * data->Stride,
                    w * 4);
    }
    m_locked = false;
    return S_OK;
  }

 protected:
  const IID& OwnIid() const override { return IID_IBitmapImage; }

 private:
  ~BitmapImage() override = default;

  LONG m_width;
  LONG m_height;
  std::vector<std::uint32_t> m_pixels;
  bool m_locked = false;
  RECT m_lockRect{};
  UINT m_lockFlags = 0;
};

// A still picture, fixed once built. It may also own a global memory block, which is freed with
// it.
class Image final : public ComObject<IImage> {
 public:
  explicit Image(DecodedImage picture) : m_picture(std::move(picture)) {}

  HRESULT GetImageInfo(ImageInfo* info) override {
    if (info == nullptr) return E_POINTER;
    FillInfo(m_picture, info);
    return S_OK;
  }
  HRESULT GetPhysicalDimension(SIZE* size) override {
    if (size == nullptr) return E_POINTER;
    // An inch is 2540 HIMETRIC units, and adding 0.5 rounds to the nearest. 100 pixels at 96 dpi
    // give 2645.8, so 2646. A resolution of zero or less is replaced by 96, which also avoids a
    // division by zero.
    size->cx =
        static_cast<LONG>(m_picture.width * 2540.0 / (m_picture.dpiX > 0 ? m_picture.dpiX : 96.0) + 0.5);
    size->cy =
        static_cast<LONG>(m_picture.height * 2540.0 / (m_picture.dpiY > 0 ? m_picture.dpiY : 96.0) + 0.5);
    return S_OK;
  }
  HRESULT Draw(HDC hdc, const RECT* dst, const RECT* src) override {
    if (dst == nullptr) return E_INVALIDARG;
    const RECT whole{0, 0, m_picture.width, m_picture.height};
    return DrawArgbToDc(hdc, *dst, m_picture.argb.data(), m_picture.width, m_picture.height,
                        src ? *src : whole)
               ? S_OK
               : E_FAIL;
  }

  // The reference is valid only while the image is alive, so a caller must hold its own reference
  // to the image during use.
  const DecodedImage& Picture() const { return m_picture; }
  // Hands the block over to this image: after this call nobody else may free it.
  void DisposeWithImage(HGLOBAL block) { m_dispose = block; }

 protected:
  const IID& OwnIid() const override { return IID_IImage; }

 private:
  // Private, so that an image cannot live on the stack or be deleted directly; its end comes
  // through the reference count.
  ~Image() override {
    if (m_dispose) GlobalFree(m_dispose);
  }

  DecodedImage m_picture;
  HGLOBAL m_dispose = nullptr;
};

// Holds all frames already decoded and composed. Selecting a frame just moves an index, and
// GetFrame copies out the pixels it points to.
class Decoder final : public ComObject<IImageDecoder> {
 public:
  explicit Decoder(DecodedImage picture) : m_picture(std::move(picture)) {}

  HRESULT GetFrameDimensionsCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  // Writes one entry whatever the count, matching GetFrameDimensionsCount; a larger array keeps
  // its other entries.
  HRESULT GetFrameDimensionsList(GUID* dimensions, UINT count) override {
    if (dimensions == nullptr || count < 1) return E_INVALIDARG;
    dimensions[0] = FrameDimensionTime;
    return S_OK;
  }
  HRESULT GetFrameCount(const GUID* dimension, UINT* count) override {
    if (dimension == nullptr || count == nullptr) return E_INVALIDARG;
    if (m_terminated) return E_FAIL;
    if (*dimension == FrameDimensionTime)
      *count = static_cast<UINT>(m_picture.frameCount());
    else if (*dimension == FrameDimensionPage)
      *count = 1;
    else
      return E_INVALIDARG;
    return S_OK;
  }
  // Relies on GetFrameCount to reject null or unknown dimensions and a terminated decoder, so both
  // methods accept the same input.
  HRESULT SelectActiveFrame(const GUID* dimension, UINT frameIndex) override {
    UINT count = 0;
    const HRESULT hr = GetFrameCount(dimension, &count);
    if (FAILED(hr)) return hr;
    if (frameIndex >= count) return E_INVALIDARG;
    // The page dimension has a single index, 0, and choosing it goes back to the first frame of an
    // animation.
    m_active = *dimension == FrameDimensionTime ? frameIndex : 0;
    return S_OK;
  }
  HRESULT GetImageInfo(ImageInfo* info) override {
    if (info == nullptr) return E_POINTER;
    if (m_terminated) return E_FAIL;
    // The same answer serves whichever frame is active, because frames are composed at the canvas
    // size.
    FillInfo(m_picture, info);
    return S_OK;
  }
  HRESULT GetFrame(IBitmapImage** bitmap) override {
    if (bitmap == nullptr) return E_POINTER;
    *bitmap = nullptr;
    if (m_terminated) return E_FAIL;
    // The first frame is stored apart from the rest, so frame 3 is moreFrames[2]. The terminated
    // check above must come first: TerminateDecoder empties moreFrames but leaves m_active as it
    // was.
    const auto& pixels = m_active == 0 ? m_picture.argb : m_picture.moreFrames[m_active - 1];
    // Passing pixels by value copies the frame, and that copy can throw as well as new, so a
    // nothrow new would not be enough. On failure *bitmap stays null.
    try {
      *bitmap = new BitmapImage(m_picture.width, m_picture.height, pixels);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  HRESULT TerminateDecoder() override {
    m_terminated = true;
    // Gives the pixel memory back now, even if callers still hold references to the decoder.
    m_picture = DecodedImage{};
    return S_OK;
  }

 protected:
  const IID& OwnIid() const override { return IID_IImageDecoder; }

 private:
  ~Decoder() override = default;

  DecodedImage m_picture;
  UINT m_active = 0;
  bool m_terminated = false;
};

// Decodes the first frame into a new Image. The image takes over dispose only on success; on
// failure the block still belongs to the caller, which keeps it from being freed twice.
HRESULT MakeImage(std::span<const std::uint8_t> bytes, IImage** image, HGLOBAL dispose) {
  DecodedImage picture;
  const DecodeResult result = DecodeImage(bytes, &picture);
  if (result != DecodeResult::Ok) return DecodeResultToHresult(result);
  auto* made = new (std::nothrow) Image(std::move(picture));
  if (made == nullptr) return E_OUTOFMEMORY;
  made->DisposeWithImage(dispose);
  *image = made;
  return S_OK;
}

class Factory final : public ComObject<IImagingFactory> {
 public:
  HRESULT CreateImageFromStream(IStream* stream, IImage** image) override {
    if (image == nullptr) return E_POINTER;
    *image = nullptr;
    std::vector<std::uint8_t> bytes;
    const HRESULT hr = ReadWholeStream(stream, &bytes);
    if (FAILED(hr)) return hr;
    return MakeImage(bytes, image, nullptr);
  }

  HRESULT CreateImageFromFile(const WCHAR* fileName, IImage** image) override {
    if (image == nullptr) return E_POINTER;
    *image = nullptr;
    if (fileName == nullptr) return E_INVALIDARG;
    std::filesystem::path host;
    // The device path is mapped to a host path first, as DecodeImageFile takes only the latter.
    if (!ResolveDevicePath(fileName, &host)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    DecodedImage picture;
    const DecodeResult result = DecodeImageFile(host, &picture);
    if (result != DecodeResult::Ok) return DecodeResultToHresult(result);
    auto* made = new (std::nothrow) Image(std::move(picture));
    if (made == nullptr) return E_OUTOFMEMORY;
    *image = made;
    return S_OK;
  }

  HRESULT CreateImageFromBuffer(const void* buffer, UINT size, BufferDisposalFlag disposal,
                                IImage** image) override {
    if (image == nullptr) return E_POINTER;
    *image = nullptr;
    if (buffer == nullptr || size == 0) return E_INVALIDARG;
    // With any other disposal flag the buffer stays the caller's to free. GlobalFree needs the
    // block's handle, so it is looked up from the locked address.
    HGLOBAL dispose = disposal == BufferDisposalFlagGlobalFree ? GlobalHandleOf(buffer) : nullptr;
    const HRESULT hr = MakeImage({static_cast<const std::uint8_t*>(buffer), size}, image, dispose);
    // The buffer was handed over either way.
    if (FAILED(hr) && dispose) GlobalFree(dispose);
    return hr;
  }

  HRESULT CreateNewBitmap(UINT width, UINT height, PixelFormatID format, IBitmapImage** bitmap) override {
    if (bitmap == nullptr) return E_POINTER;
    *bitmap = nullptr;
    if (format != PixelFormat32bppARGB) return E_INVALIDARG;
    // Checked before the multiplication below, so the pixel count is computed from accepted sides.
    if (CheckDimensions(width, height) != DecodeResult::Ok) return E_INVALIDARG;
    std::vector<std::uint32_t> pixels;
    if (!TryResize(pixels, static_cast<std::size_t>(width) * height)) return E_OUTOFMEMORY;
    *bitmap =
        new (std::nothrow) BitmapImage(static_cast<int>(width), static_cast<int>(height), std::move(pixels));
    return *bitmap ? S_OK : E_OUTOFMEMORY;
  }

  // Makes a bitmap with its own pixels, copied when the size matches and resampled otherwise. The
  // interpolation hint has no influence on the result.
  HRESULT CreateBitmapFromImage(IImage* image, UINT width, UINT height, PixelFormatID format,
                                InterpolationHint, IBitmapImage** bitmap) override {
    if (bitmap == nullptr) return E_POINTER;
    *bitmap = nullptr;
    // Picture() exists only on this file's Image class, so another implementation of IImage is
    // refused, and so is null, for which the cast yields null.
    auto* ours = dynamic_cast<Image*>(image);
    if (ours == nullptr || (format != PixelFormat32bppARGB && format != PixelFormatDontCare))
      return E_INVALIDARG;
    const DecodedImage& picture = ours->Picture();
    // A zero side takes the picture's own length without keeping proportions: a 200x100 picture
    // asked for at width 50 and height 0 becomes 50x100.
    const int w = width ? static_cast<int>(width) : picture.width;
    const int h = height ? static_cast<int>(height) : picture.height;
    if (CheckDimensions(w, h) != DecodeResult::Ok) return E_INVALIDARG;
    std::vector<std::uint32_t> pixels;
    if (w == picture.width && h == picture.height) {
      try {
        pixels = picture.argb;
      } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
      }
    } else if (!ResamplePixels(picture.argb.data(), picture.width, picture.height, w, h, &pixels)) {
      return E_OUTOFMEMORY;
    }
    *bitmap = new (std::nothrow) BitmapImage(w, h, std::move(pixels));
    return *bitmap ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT CreateImageDecoder(IStream* stream, DecoderInitFlag, IImageDecoder** decoder) override {
    if (decoder == nullptr) return E_POINTER;
    *decoder = nullptr;
    std::vector<std::uint8_t> bytes;
    HRESULT hr = ReadWholeStream(stream, &bytes);
    if (FAILED(hr)) return hr;
    DecodedImage picture;
    // Unlike MakeImage, this asks for all frames, because the stream is not kept and later frames
    // could not be decoded on demand.
    const DecodeResult result = DecodeImage(bytes, &picture, true);
    if (result != DecodeResult::Ok) return DecodeResultToHresult(result);
    *decoder = new (std::nothrow) Decoder(std::move(picture));
    return *decoder ? S_OK : E_OUTOFMEMORY;
  }

 protected:
  const IID& OwnIid() const override { return IID_IImagingFactory; }

 private:
  ~Factory() override = default;
};

}  // namespace

}  // namespace plat::imaging_detail

HRESULT CoInitializeEx(LPVOID, DWORD) { return S_OK; }
void CoUninitialize() {}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, LPVOID* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (!(clsid == CLSID_ImagingFactory)) return REGDB_E_CLASSNOTREG;
  // A new object starts with one reference, held here.
  auto* factory = new (std::nothrow) plat::imaging_detail::Factory();
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, out);
  // Drops the reference held here. After a successful QueryInterface the caller's reference keeps
  // the factory alive; after a failed one this call destroys it, so nothing leaks.
  factory->Release();
  return hr;
}

/*
 * Drives the COM imaging factory the way a client would: it makes images from files, buffers and
 * streams, then locks, scales, draws or counts frames on what comes back. The fixture starts COM
 * and creates one factory for each test, with a device folder to copy pictures into. Much of the
 * checking is about ownership and errors: who frees a global memory block, which calls fail while
 * a lock is held, and that a failed call clears its output pointer. The last test covers the
 * memory stream by itself, without the factory.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/imaging/imaging.h"
#include "tests/platform/imaging/image_test_util.h"

using namespace nbtest;

namespace {

// Releases on scope exit.
template <class T>
struct ComRef {
  T* p = nullptr;
  ~ComRef() {
    if (p) p->Release();
  }
  // Does not release a pointer already held, so a ref should be filled once.
  T** out() { return &p; }
  T* operator->() const { return p; }
};

// Members are destroyed in reverse order, so the factory is released before the device root goes.
class ImagingFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // S_OK, and not S_FALSE, means that COM was not yet started on this thread. It is matched by
    // the one CoUninitialize in TearDown.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_ImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory,
                               reinterpret_cast<void**>(factory.out())),
              S_OK);
  }
  void TearDown() override { CoUninitialize(); }

  // The path a PNG resource takes: bytes copied into a movable block, a stream that frees it,
  // a decoder for the frame count, then an image from the buffer.
  UINT FrameCountOf(const std::vector<std::uint8_t>& bytes) {
    // A movable block is a handle and not an address, so it has to be locked to be filled.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    EXPECT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    ComRef<IStream> stream;
    // TRUE passes the block to the stream, so there is no GlobalFree here, on the early return
    // either.
    EXPECT_EQ(CreateStreamOnHGlobal(block, TRUE, stream.out()), S_OK);
    ComRef<IImageDecoder> decoder;
    // A refused stream gives 0 frames, the answer expected for a broken file.
    if (FAILED(factory->CreateImageDecoder(stream.p, DecoderInitFlagBuiltIn1st, decoder.out()))) return 0;
    UINT frames = 0;
    EXPECT_EQ(decoder->GetFrameCount(&FrameDimensionTime, &frames), S_OK);
    return frames;
  }

  TempDeviceRoot root;
  ComRef<IImagingFactory> factory;
};

}  // namespace

// The rows are 8 pixels of 4 bytes, hence the stride of 32. The half-transparent white pixel in
// row 5, column 6 is at byte 5 * 32 + 6 * 4 = 184, and the alpha of row 2, column 7 at 2 * 32 + 7
// * 4 + 3 = 95.
TEST_F(ImagingFactoryTest, FileImageLocksAsArgbBytes) {
  ComRef<IImage> image;
  ASSERT_EQ(factory->CreateImageFromFile(root.Put("rgba.png").c_str(), image.out()), S_OK);
  ImageInfo info{};
  ASSERT_EQ(image->GetImageInfo(&info), S_OK);
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.Height, 6u);
  EXPECT_EQ(info.RawDataFormat, ImageFormatPNG);
  EXPECT_TRUE(info.Flags & ImageFlagsHasAlpha);

  ComRef<IBitmapImage> bitmap;
  ASSERT_EQ(factory->CreateBitmapFromImage(image.p, info.Width, info.Height, PixelFormat32bppARGB,
                                           InterpolationHintDefault, bitmap.out()),
            S_OK);
  const RECT all{0, 0, 8, 6};
  BitmapData data{};
  ASSERT_EQ(bitmap->LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data), S_OK);
  EXPECT_EQ(data.Width, 8u);
  EXPECT_EQ(data.Stride, 32);
  // Bytes blue, green, red, alpha; straight alpha (column 6 keeps its full colour at alpha 128).
  const auto* bytes = static_cast<const std::uint8_t*>(data.Scan0);
  const std::uint8_t red[4] = {0, 0, 255, 255};
  EXPECT_EQ(std::memcmp(bytes, red, 4), 0);
  const std::uint8_t halfWhite[4] = {255, 255, 255, 128};
  EXPECT_EQ(std::memcmp(bytes + 5 * data.Stride + 6 * 4, halfWhite, 4), 0);
  EXPECT_EQ(bytes[2 * data.Stride + 7 * 4 + 3], 0);
  // One lock at a time.
  BitmapData second{};
  EXPECT_TRUE(FAILED(bitmap->LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &second)));
  // Unlocking comes first, so that the next two refusals are due to the rectangle and the format
  // and not to a lock still held.
  EXPECT_EQ(bitmap->UnlockBits(&data), S_OK);
  // The right edge is exclusive, so 9 asks for one column more than the bitmap has.
  const RECT outside{0, 0, 9, 6};
  EXPECT_EQ(bitmap->LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &data), E_INVALIDARG);
  EXPECT_EQ(bitmap->LockBits(&all, ImageLockModeRead, PixelFormat24bppRGB, &data), E_INVALIDARG);
}

// Scales 8 x 6 down to 4 x 3, writes a pixel under one lock and reads it back under another. The
// last pixel is at 2 * 4 + 3 = 11.
TEST_F(ImagingFactoryTest, LockedWritesAndScaledBitmaps) {
  ComRef<IImage> image;
  ASSERT_EQ(factory->CreateImageFromFile(root.Put("rgb24.bmp").c_str(), image.out()), S_OK);
  ComRef<IBitmapImage> bitmap;
  ASSERT_EQ(factory->CreateBitmapFromImage(image.p, 4, 3, PixelFormat32bppARGB, InterpolationHintBilinear,
                                           bitmap.out()),
            S_OK);
  SIZE size{};
  ASSERT_EQ(bitmap->GetSize(&size), S_OK);
  EXPECT_EQ(size.cx, 4);
  EXPECT_EQ(size.cy, 3);
  BitmapData data{};
  ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data),
            S_OK);
  auto* px = static_cast<std::uint32_t*>(data.Scan0);
  // Halving keeps the quadrants: top-left red, bottom-right white.
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[2 * 4 + 3], 0xFFFFFFFFu);
  // The three colour channels are larger than the alpha of 0x11, which premultiplied storage could
  // not hold, so getting the same value back shows that alpha stays straight.
  px[0] = 0x11223344u;
  ASSERT_EQ(bitmap->UnlockBits(&data), S_OK);
  ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), S_OK);
  EXPECT_EQ(static_cast<std::uint32_t*>(data.Scan0)[0], 0x11223344u);
  bitmap->UnlockBits(&data);
}

TEST_F(ImagingFactoryTest, DecoderCountsFramesOnAMemoryStream) {
  EXPECT_EQ(FrameCountOf(ReadBytes(Fixture("anim3.gif"))), 3u);
  EXPECT_EQ(FrameCountOf(ReadBytes(Fixture("rgba.png"))), 1u);
  auto broken = ReadBytes(Fixture("rgba.png"));
  // The signature and the IHDR chunk take 8 + 25 = 33 bytes, so 30 bytes end within the IHDR
  // checksum.
  broken.resize(30);
  EXPECT_EQ(FrameCountOf(broken), 0u);
}

TEST_F(ImagingFactoryTest, DecoderFramesAreComposed) {
  const auto bytes = ReadBytes(Fixture("anim3.gif"));
  HGLOBAL block = GlobalAlloc(GHND, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  ComRef<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, stream.out()), S_OK);
  ComRef<IImageDecoder> decoder;
  ASSERT_EQ(factory->CreateImageDecoder(stream.p, DecoderInitFlagBuiltIn1st, decoder.out()), S_OK);
  // Frames count from 0, so 3 is the first index past the end and 2 is the last frame.
  EXPECT_EQ(decoder->SelectActiveFrame(&FrameDimensionTime, 3), E_INVALIDARG);
  ASSERT_EQ(decoder->SelectActiveFrame(&FrameDimensionTime, 2), S_OK);
  ComRef<IBitmapImage> frame;
  ASSERT_EQ(decoder->GetFrame(frame.out()), S_OK);
  BitmapData data{};
  ASSERT_EQ(frame->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), S_OK);
  EXPECT_EQ(static_cast<std::uint32_t*>(data.Scan0)[0], 0xFF0000FFu);
  frame->UnlockBits(&data);
  EXPECT_EQ(decoder->TerminateDecoder(), S_OK);
  UINT frames = 0;
  // After TerminateDecoder the decoder object still exists, but its queries must fail.
  EXPECT_TRUE(FAILED(decoder->GetFrameCount(&FrameDimensionTime, &frames)));
}

TEST_F(ImagingFactoryTest, BufferImagesAndTheirDisposal) {
  const auto bytes = ReadBytes(Fixture("blocks.jpg"));
  ComRef<IImage> image;
  // With no disposal flag the buffer stays with the caller, here the vector.
  ASSERT_EQ(factory->CreateImageFromBuffer(bytes.data(), static_cast<UINT>(bytes.size()),
                                           BufferDisposalFlagNone, image.out()),
            S_OK);
  ImageInfo info{};
  image->GetImageInfo(&info);
  EXPECT_EQ(info.RawDataFormat, ImageFormatJPEG);
  EXPECT_EQ(info.Width, 32u);

  // Handed over with GlobalFree disposal: the block goes with the image.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  void* locked = GlobalLock(block);
  std::memcpy(locked, bytes.data(), bytes.size());
  // A plain pointer is used because the release has to happen between the two GlobalSize checks:
  // full size while the image lives, 0 once the block is gone.
  IImage* owned = nullptr;
  // The image gets the locked address and not the handle, yet has to free the block behind it.
  ASSERT_EQ(factory->CreateImageFromBuffer(locked, static_cast<UINT>(bytes.size()),
                                           BufferDisposalFlagGlobalFree, &owned),
            S_OK);
  EXPECT_EQ(GlobalSize(block), bytes.size());
  owned->Release();
  EXPECT_EQ(GlobalSize(block), 0u);
}

TEST_F(ImagingFactoryTest, FailuresReturnErrorsAndNoObject) {
  // The pointer starts as a non-null dummy, so finding null afterwards proves that the failed call
  // cleared it.
  IImage* image = reinterpret_cast<IImage*>(0x1);
  EXPECT_TRUE(FAILED(factory->CreateImageFromFile(L"\\pics\\missing.png", &image)));
  EXPECT_EQ(image, nullptr);
  auto damaged = ReadBytes(Fixture("rgba.png"));
  // The chunk after IHDR starts at byte 33 with four length bytes, so byte 40 is the last letter
  // of its type.
  damaged[40] ^= 0x55;
  image = reinterpret_cast<IImage*>(0x1);
  EXPECT_TRUE(FAILED(factory->CreateImageFromBuffer(damaged.data(), static_cast<UINT>(damaged.size()),
                                                    BufferDisposalFlagNone, &image)));
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(factory->CreateImageFromBuffer(nullptr, 10, BufferDisposalFlagNone, &image), E_INVALIDARG);
  void* other = nullptr;
  // An interface id stands where a class id belongs, so no class is registered under it.
  EXPECT_EQ(CoCreateInstance(IID_IImage, nullptr, CLSCTX_INPROC_SERVER, IID_IImagingFactory, &other),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(factory->QueryInterface(IID_IImage, &other), E_NOINTERFACE);
}

TEST_F(ImagingFactoryTest, DrawBlendsIntoTheRectangle) {
  ComRef<IImage> image;
  ASSERT_EQ(factory->CreateImageFromFile(root.Put("rgba.png").c_str(), image.out()), S_OK);
  nbtest::Canvas canvas(20, 20, Ref(0xFFFFFF));
  ASSERT_NE(canvas.dc(), nullptr);
  // The rectangle is 8 x 6, the picture's own size, because right and bottom are exclusive. Canvas
  // x,y therefore shows image x - 2, y - 3, and 10 and 9 are the first column and row left alone.
  const RECT at{2, 3, 10, 9};
  ASSERT_EQ(image->Draw(canvas.dc(), &at, nullptr), S_OK);
  EXPECT_EQ(canvas.At(2, 3), Ref(0xFF0000u));
  EXPECT_EQ(canvas.At(5, 8), Ref(0x00FF00u));
  EXPECT_EQ(canvas.At(7, 8), Ref(0xFFFFFFu));
  // Red and green come only from the white below: 255 * (255 - 128) / 255 = 127, or 0x7F. Blue is
  // 128 + 127 = 255.
  EXPECT_EQ(canvas.At(8, 3), Ref(0x7F7FFFu));  // blue at alpha 128 over white
  EXPECT_EQ(canvas.At(9, 3), Ref(0xFFFFFFu));  // transparent
  EXPECT_EQ(canvas.At(1, 3), Ref(0xFFFFFFu));  // outside the rectangle
  EXPECT_EQ(canvas.At(2, 9), Ref(0xFFFFFFu));

  // Twice the size, partly off the surface.
  const RECT big{-8, 0, 8, 12};
  ASSERT_EQ(image->Draw(canvas.dc(), &big, nullptr), S_OK);
  EXPECT_EQ(canvas.At(0, 0), Ref(0x0000FFu));  // image column 4 lands at x 0
  EXPECT_EQ(canvas.At(3, 11), Ref(0xFFFFFFu));
  EXPECT_EQ(image->Draw(canvas.dc(), nullptr, nullptr), E_INVALIDARG);
}

TEST_F(ImagingFactoryTest, BitmapFileLoadsOpaque) {
  HBITMAP bitmap = SHLoadDIBitmap(root.Put("rgba32_v5.bmp").c_str());
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmHeight, 6);
  // The caller owns the bitmap that was loaded.
  DeleteObject(bitmap);
  EXPECT_EQ(SHLoadDIBitmap(root.Put("rgba.png").c_str()), nullptr);  // not a bitmap file
  EXPECT_EQ(SHLoadDIBitmap(L"\\nothing.bmp"), nullptr);
}

TEST(MemoryStream, ReadsSeeksAndGrows) {
  IStream* stream = nullptr;
  // With no block given, the stream makes one of its own, which can grow.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ULONG done = 0;
  ASSERT_EQ(stream->Write("abcdef", 6, &done), S_OK);
  EXPECT_EQ(done, 6u);
  ULONGLONG position = 0;
  // Four back from the end of six bytes is position 2, so the read of 8 below finds 4. The zeroed
  // buffer ends the string for the comparison.
  ASSERT_EQ(stream->Seek(-4, STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position, 2u);
  char buffer[8] = {};
  EXPECT_EQ(stream->Read(buffer, 8, &done), S_FALSE);  // short read
  EXPECT_EQ(done, 4u);
  EXPECT_STREQ(buffer, "cdef");
  EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
  stream->Release();

  HGLOBAL fixed = GlobalAlloc(GMEM_MOVEABLE, 2);
  ASSERT_EQ(CreateStreamOnHGlobal(fixed, FALSE, &stream), S_OK);
  EXPECT_EQ(stream->Write("abc", 3, &done), STG_E_MEDIUMFULL);  // a caller's block does not grow
  stream->Release();
  EXPECT_EQ(GlobalSize(fixed), 2u);  // not freed without deleteOnRelease
  // GlobalFree returns null when it succeeds and the handle itself when it fails.
  EXPECT_EQ(GlobalFree(fixed), nullptr);
  EXPECT_EQ(GlobalFree(fixed), fixed);  // twice: refused
}

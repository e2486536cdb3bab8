// The built graphics libraries: every id the program draws is there in both, in the form its
// loader reads, at the size class of its resolution; the stock world maps fit their
// calibrations.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "core/view_settings.h"
#include "graphics/alpha_image.h"
#include "graphics/imaging_factory.h"
#include "graphics/resource_data.h"
#include "graphics/resource_ids.h"
#include "graphics/resource_library.h"
#include "platform/imaging/imaging.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/graphics/world_map_check.h"

namespace {

// One built library: hostPath is the file on the host, name is the file name its copy gets in the
// install folder, and dpi is the resolution its pictures are made for.
struct Built {
  const char* hostPath;
  const wchar_t* name;
  int dpi;
};
// The 96 dpi entry has to stay first. The form test fills its size table from that library and
// divides by those sizes when it reaches the 192 dpi one.
const Built kLibraries[] = {{NB_BUILT_GRAPHICS_QVGA, L"NBResQVGA.dll", 96},
                            {NB_BUILT_GRAPHICS_VGA, L"NBResVGA.dll", 192}};

class GraphicsLibraryTest : public gfxtest::GraphicsTest {
 protected:
  // The base SetUp has to run first: it makes the device root and loads g_paths, and InstallPath
  // is the folder the libraries are copied to. The copies are made for each test because TearDown
  // removes the root with everything in it.
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_TRUE(CreateImagingFactory());
    for (const Built& b : kLibraries) {
      std::ifstream in(b.hostPath, std::ios::binary);
      ASSERT_TRUE(in.good()) << b.hostPath;
      WriteDeviceFile(
          std::wstring(g_paths.InstallPath) + L"\\" + b.name,
          std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
  }
  // The graphics library is unloaded before the base class removes the device root, since its file
  // lies in that folder.
  void TearDown() override {
    UnloadGraphicsResource();
    GraphicsTest::TearDown();
  }
  static HMODULE Open(const Built& b) {
    return LoadLibraryW((std::wstring(g_paths.InstallPath) + L"\\" + b.name).c_str());
  }
};

struct Size {
  int width = 0, height = 0;
};

// Walks the resource table for both libraries. An id may have several forms, so size carries over
// from one block to the next and lets the later forms be compared with the earlier ones.
TEST_F(GraphicsLibraryTest, EveryIdIsThereInTheFormItsLoaderReads) {
  std::map<int, Size> qvgaSizes;
  for (const Built& b : kLibraries) {
    SCOPED_TRACE(b.hostPath);
    HMODULE module = Open(b);
    ASSERT_NE(module, nullptr);
    for (const GraphicsResourceInfo& info : GraphicsResourceTable()) {
      SCOPED_TRACE(::testing::Message() << info.id << " " << info.name);
      Size size;
      // One load covers both alpha forms. If an id has both flags, the PNG is the kind expected.
      if (info.forms & (kFormPng | kFormTarga)) {
        CAlphaImage image;
        ASSERT_EQ(image.LoadFromResource(module, info.id), S_OK);
        EXPECT_EQ(image.kind, info.forms & kFormPng ? CAlphaImage::kPngResource : CAlphaImage::kTga);
        size = {image.width, image.height};
        // Images are transparent around their shape.
        EXPECT_EQ(image.alpha[0], 0);
        // The planes hold width * height entries, so this index is the last pixel, the corner
        // opposite to alpha[0].
        EXPECT_EQ(image.alpha[static_cast<size_t>(image.width * image.height - 1)], 0);
        if (info.square) {
          EXPECT_EQ(image.width, image.height);
          EXPECT_EQ(image.width % 2, 1);  // the turn's centre is a pixel's middle
        }
      }
      if (info.forms & kFormBitmap) {
        HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(info.id));
        ASSERT_NE(bitmap, nullptr);
        BITMAP bm{};
        ASSERT_NE(GetObjectW(bitmap, sizeof bm, &bm), 0);
        // A width other than 0 means that the alpha image of the same id was loaded above. An id
        // with only a bitmap has nothing to compare with.
        if (size.width != 0) {
          EXPECT_EQ(bm.bmWidth, size.width);  // both forms alike
          EXPECT_EQ(bm.bmHeight, size.height);
        }
        size = {bm.bmWidth, bm.bmHeight};
        DeleteObject(bitmap);
      }
      if (info.forms & kFormJpeg) {
        CResourceData data(module, info.id, L"JPEG");
        ASSERT_TRUE(data.HasData());
        plat::DecodedImage image;
        ASSERT_EQ(plat::DecodeImage(data.Bytes(), &image), plat::DecodeResult::Ok);
        EXPECT_EQ(image.format, plat::ImageFormat::Jpeg);
        size = {image.width, image.height};
      }
      // Fails for an id whose flags name none of the forms handled above. It also keeps zero
      // widths out of qvgaSizes, which is the divisor in the ratio below.
      ASSERT_GT(size.width, 0);
      if (b.dpi == 96) {
        qvgaSizes[info.id] = size;
      } else {
        // About twice the normal resolution's size.
        const double ratio = static_cast<double>(size.width) / qvgaSizes[info.id].width;
        // Only widths are compared. A picture 40 pixels wide at 96 dpi may be 64 to 84 pixels wide
        // at 192 dpi.
        EXPECT_GE(ratio, 1.6);
        EXPECT_LE(ratio, 2.1);
      }
    }
    FreeLibrary(module);
  }
}

TEST_F(GraphicsLibraryTest, KeyedBitmapsShowTheirKeyAroundTheShape) {
  for (const Built& b : kLibraries) {
    HMODULE module = Open(b);
    for (const GraphicsResourceInfo& info : GraphicsResourceTable()) {
      // Ids without a bitmap form have no key colour to look at, and the two animation bitmaps are
      // left out of this check.
      if (!(info.forms & kFormBitmap) || info.id == IDB_ANIMATION_STOPPED || info.id == IDB_ANIMATION_RUNNING)
        continue;
      SCOPED_TRACE(::testing::Message() << b.hostPath << " " << info.id);
      HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(info.id));
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, bitmap);
      // The key depends on the numeric id: green for the ids from IDR_VIEW_EARTHQUAKES to
      // IDR_VIEW_MAPS_OVERVIEW, both ends included, and red for the others. Renumbering the ids
      // can move a bitmap into or out of that range.
      const COLORREF key = info.id >= IDR_VIEW_EARTHQUAKES && info.id <= IDR_VIEW_MAPS_OVERVIEW
                               ? RGB(0, 255, 0)
                               : RGB(255, 0, 0);
      EXPECT_EQ(GetPixel(dc, 0, 0), key);
      // GDI does not delete a bitmap that is still selected into a device context, so the old one
      // goes back first.
      SelectObject(dc, old);
      DeleteDC(dc);
      DeleteObject(bitmap);
    }
    FreeLibrary(module);
  }
}

TEST_F(GraphicsLibraryTest, BuiltLibrariesPassTheirTest) {
  for (const Built& b : kLibraries) {
    SCOPED_TRACE(b.hostPath);
    gfxtest::SetDpi(b.dpi);
    // Drops the library of the previous round, so that GetGraphicsResource has to load one for the
    // dpi just set.
    UnloadGraphicsResource();
    EXPECT_NE(GetGraphicsResource(), nullptr);
    // TakeLog also removes the log file, so each round counts only its own lines.
    EXPECT_EQ(Count(TakeLog(), "Get Graphics Resource - unable to gain access to graphics resource"), 0);
  }
}

TEST_F(GraphicsLibraryTest, WorldMapsPutPlacesOnTheirCoasts) {
  const CBXViewSettings defaults;
  for (const Built& b : kLibraries) {
    HMODULE module = Open(b);
    // The index picks both the picture and its default calibration: 0 is the day map, 1 the night
    // map.
    for (int map = 0; map < 2; ++map) {
      SCOPED_TRACE(::testing::Message() << b.hostPath << " map " << map);
      CResourceData data(module, map == 0 ? IDR_WORLD_MAP_DAY : IDR_WORLD_MAP_NIGHT, L"JPEG");
      plat::DecodedImage image;
      ASSERT_EQ(plat::DecodeImage(data.Bytes(), &image), plat::DecodeResult::Ok);
      gfxtest::ExpectPlacesOnTheirCoasts(image, defaults.calibration[map]);
    }
    FreeLibrary(module);
  }
}

}  // namespace

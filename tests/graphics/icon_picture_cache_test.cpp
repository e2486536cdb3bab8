/*
 * Checks when the picture cache calls the finder and loader handed to it, and when it answers from
 * what it holds. Both callbacks count their calls and share one flag that says whether the picture
 * exists. The test first collects misses, then makes the picture available and empties the cache
 * in two ways.
 */
#include "graphics/icon_picture_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/resource_library.h"

namespace {

// Fills the four colour planes and the size of a 1 x 1 opaque picture, the least a successful load
// has to deliver.
bool OnePixel(CAlphaImage* image) {
  image->red.reset(new BYTE[1]{200});
  image->green.reset(new BYTE[1]{100});
  image->blue.reset(new BYTE[1]{50});
  image->alpha.reset(new BYTE[1]{255});
  image->width = image->height = 1;
  return true;
}

// Misses that are kept are asked for once, until the cache is cleared or the graphics library
// is unloaded; misses that are not kept are asked for at every call.
TEST(IconPictureCache, KeptMissesAreForgottenOnClearAndOnALibraryUnload) {
  CIconPictureCache cache;
  int finds = 0;
  int loads = 0;
  bool present = false;
  auto find = [&](std::wstring* path) {
    ++finds;
    if (present) *path = L"\\icons\\arrow.png";
    return present;
  };
  auto load = [&](CAlphaImage* image) {
    ++loads;
    return present && OnePixel(image);
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cache.FindPath(L"?arrow", find), nullptr);
    EXPECT_EQ(cache.GetTurned(L"#arrow", 5, load, true), nullptr);
    EXPECT_EQ(cache.Get(L"#icon", load), nullptr);
  }
  EXPECT_EQ(finds, 1);
  // GetTurned is told to keep its miss and loads once in three rounds. Get is not, so it loads in
  // each of them.
  EXPECT_EQ(loads, 1 + 3);

  present = true;
  struct Case {
    const char* what;
    void (*forget)(CIconPictureCache*);
  };
  const Case cases[] = {{"cleared", [](CIconPictureCache* c) { c->Clear(); }},
                        {"library unloaded", [](CIconPictureCache*) { UnloadGraphicsResource(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the second round the cache holds found entries, not misses. Those have to be forgotten
    // too, or the counts would stay 0.
    c.forget(&cache);
    finds = loads = 0;
    const std::wstring* path = cache.FindPath(L"?arrow", find);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(*path, L"\\icons\\arrow.png");
    const CIconPicture* turned = cache.GetTurned(L"#arrow", 5, load, true);
    ASSERT_NE(turned, nullptr);
    // The same pointer comes back because the turned picture is held, so loads stays at 1.
    EXPECT_EQ(cache.GetTurned(L"#arrow", 5, load, true), turned);
    EXPECT_NE(cache.FindPath(L"?arrow", find), nullptr);
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(loads, 1);
  }
}

}  // namespace

// Prepared alpha runs draw exactly what the plane blend draws, clipped the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/imaging/imaging.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using gditest::Canvas;

struct Planes {
  int width, height;
  std::vector<std::uint8_t> r, g, b, a;
};

// Alpha in runs of clear, opaque and partly covered pixels, as an antialiased icon has them.
Planes RandomPlanes(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Planes p{width, height, {}, {}, {}, {}};
  const size_t n = static_cast<size_t>(width * height);
  for (auto* plane : {&p.r, &p.g, &p.b, &p.a}) plane->resize(n);
  int kind = 0, left = 0;
  for (size_t i = 0; i < n; ++i) {
    // The pixel that draws a run takes no count from it, so a drawn left of 0 makes a run of 1
    // pixel and 6 makes a run of 7. Runs ignore row ends, so one may carry on into the next row,
    // and two neighbours may be of the same kind.
    if (left-- <= 0) {
      kind = static_cast<int>(random() % 3);
      left = static_cast<int>(random() % 7);
    }
    p.r[i] = static_cast<std::uint8_t>(random());
    p.g[i] = static_cast<std::uint8_t>(random());
    p.b[i] = static_cast<std::uint8_t>(random());
    // Partly covered pixels get 1 to 254, so they never pass for clear or opaque ones.
    p.a[i] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<std::uint8_t>(1 + random() % 254);
  }
  return p;
}

TEST(AlphaRuns, DrawTheSamePixelsAsThePlaneBlend) {
  const Planes p = RandomPlanes(37, 29, 7);
  plat::AlphaRuns runs;
  plat::PrepareAlphaRuns(p.width, p.height, p.r.data(), p.g.data(), p.b.data(), p.a.data(), &runs);
  // The surface is 64 x 48 and the picture 37 x 29. At -10,-7 the left and top are cut, at 40,30
  // the right and bottom (40 + 37 = 77), at 60,-5 four columns remain, and at 80,80 nothing shows,
  // yet both calls must still return true.
  struct Case {
    int bpp, x, y;
  } cases[] = {{0, 5, 4}, {0, -10, -7}, {0, 40, 30}, {24, 3, 2}, {24, -20, 25}, {32, 60, -5}, {0, 80, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bpp << " bpp at " << c.x << "," << c.y);
    Canvas planes(64, 48, RGB(10, 120, 230), c.bpp), prepared(64, 48, RGB(10, 120, 230), c.bpp);
    ASSERT_TRUE(plat::DrawAlphaPlanesToDc(planes.dc(), c.x, c.y, p.width, p.height, p.r.data(), p.g.data(),
                                          p.b.data(), p.a.data()));
    ASSERT_TRUE(plat::DrawAlphaRunsToDc(prepared.dc(), c.x, c.y, runs));
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(prepared.At(x, y), planes.At(x, y)) << x << "," << y;
  }
  // A clip and an origin apply as to the plane blend.
  Canvas planes(64, 48, RGB(0, 0, 0)), prepared(64, 48, RGB(0, 0, 0));
  // The order matters: the clip is set while the origin is still 0,0, so it stays at device pixels
  // 8..29 by 6..19. The origin then moves the picture drawn at 1,1 to device 4,3, from where it
  // covers the whole clip.
  for (const Canvas* canvas : {&planes, &prepared}) {
    IntersectClipRect(canvas->dc(), 8, 6, 30, 20);
    SetViewportOrgEx(canvas->dc(), 3, 2, nullptr);
  }
  plat::DrawAlphaPlanesToDc(planes.dc(), 1, 1, p.width, p.height, p.r.data(), p.g.data(), p.b.data(),
                            p.a.data());
  plat::DrawAlphaRunsToDc(prepared.dc(), 1, 1, runs);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(prepared.At(x, y), planes.At(x, y)) << x << "," << y;
}

TEST(AlphaRuns, ClearPixelsAreLeftOutAndEmptyPicturesDrawNothing) {
  // Read as rows of three, the alpha is 0 255 255 and 0 128 0. That gives one opaque run of two
  // pixels and one blended run of one. Starts count from the row's left edge, so the second run
  // starts at 1 and not at 4.
  const std::vector<std::uint8_t> colour(6, 100), alpha{0, 255, 255, 0, 128, 0};
  plat::AlphaRuns runs;
  plat::PrepareAlphaRuns(3, 2, colour.data(), colour.data(), colour.data(), alpha.data(), &runs);
  ASSERT_EQ(runs.runs.size(), 2u);
  EXPECT_EQ(runs.runs[0].start, 1);
  EXPECT_EQ(runs.runs[0].length, 2);
  EXPECT_TRUE(runs.runs[0].opaque);
  EXPECT_EQ(runs.runs[1].start, 1);
  EXPECT_FALSE(runs.runs[1].opaque);
  plat::AlphaRuns empty;
  plat::PrepareAlphaRuns(0, 0, nullptr, nullptr, nullptr, nullptr, &empty);
  Canvas canvas(4, 4, RGB(9, 9, 9));
  EXPECT_TRUE(plat::DrawAlphaRunsToDc(canvas.dc(), 0, 0, empty));
  // The 16 is the whole 4 x 4 surface, still in its background colour.
  EXPECT_EQ(canvas.Count(RGB(9, 9, 9)), 16);
}

}  // namespace

// The GDI helpers give back what they hold with the right call, in the right order.
#include "platform/gdi/scoped_gdi.h"

#include "gdi_fixture.h"

namespace {

// Creates a DC, a bitmap and a font in owning helpers, selects the two objects in an inner scope,
// and checks the raw handles after each scope ends. The order matters: a selected bitmap cannot be
// deleted, so the selections must end before the owners do. The handles are copied out beforehand,
// because the helpers are gone when the final checks run.
TEST(ScopedGdi, ObjectsAndDcsAreDeletedAndSelectionsUndoneInReverseOrder) {
  HBITMAP bitmapHandle = nullptr;
  HFONT fontHandle = nullptr;
  HDC dcHandle = nullptr;
  {
    plat::ScopedDC dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    dcHandle = dc.Get();
    const HGDIOBJ stockBitmap = GetCurrentObject(dc.Get(), OBJ_BITMAP);
    plat::ScopedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc.Get(), 4, 4));
    plat::ScopedGdiObject<HFONT> font(nbtest::MakeFont(-12));
    bitmapHandle = bitmap.Get();
    fontHandle = font.Get();
    {
      plat::SelectedObject withBitmap(dc.Get(), bitmap.Get());
      plat::SelectedObject withFont(dc.Get(), font.Get());
      EXPECT_EQ(withBitmap.Previous(), stockBitmap);
      EXPECT_EQ(withFont.Previous(), GetStockObject(SYSTEM_FONT));
      EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BITMAP), bitmapHandle);
      EXPECT_EQ(DeleteObject(bitmapHandle), FALSE);  // still selected: refused
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_BITMAP), stockBitmap);
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_FONT), GetStockObject(SYSTEM_FONT));
  }
  EXPECT_EQ(GetObjectType(bitmapHandle), 0u);  // deleted, and only now that nothing holds it
  EXPECT_EQ(GetObjectType(fontHandle), 0u);
  EXPECT_EQ(GetObjectType(dcHandle), 0u);
}

TEST(ScopedGdi, SelectingNothingChangesNothing) {
  plat::ScopedDC dc(CreateCompatibleDC(nullptr));
  const HGDIOBJ pen = GetCurrentObject(dc.Get(), OBJ_PEN);
  {
    // With a null object there is no previous object to remember, so the destructor must leave the
    // DC's pen as it was.
    plat::SelectedObject none(dc.Get(), nullptr);
    EXPECT_EQ(none.Previous(), nullptr);
  }
  EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), pen);
}

}  // namespace

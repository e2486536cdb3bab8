/*
 * Checks how an icon set is chosen by its registered name and how its icons are then drawn.
 * Select() looks up folder, size and type, tries a resource library in the folder, and falls back
 * to loose picture files; DisplayIcon() turns a weather code, a date or a wind reading into
 * pictures on a canvas. The tests lay out folders and registry values, select a set, and read
 * single pixels, log lines or the launches received by a fake updater. Decoded pictures stay in
 * the set object, so changes on disk show after another selection or an unload.
 */
#include "graphics/selected_icon_attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/named_event.h"
#include "core/processes.h"
#include "core/registry_access.h"
#include "graphics/icon_numbers.h"
#include "graphics/icon_registry.h"
#include "tests/graphics/icon_fixture.h"
#include "weatherdata/measurement.h"
#include "weatherdata/moon_phase.h"

namespace {

using gditest::Canvas;
using gfxtest::Bgra;
using gfxtest::Bmp;
using gfxtest::IconColour;
using gfxtest::Item;
using gfxtest::Tga;

constexpr COLORREF kPaper = RGB(1, 2, 3);

class IconSets : public gfxtest::IconSetTest {
 protected:
  // Counts the launches logged since the log was last taken. Taking the log empties it, so two
  // calls in a row do not report the same launch twice, and other lines logged so far are lost
  // too.
  int LaunchLines() {
    int n = 0;
    for (const std::string& line : TakeLog()) n += line.rfind("LaunchApplication:", 0) == 0;
    return n;
  }
  // Tries both value kinds because the same check runs over the key holding folder names and the
  // keys holding numbers. The string read hands over an array that has to be freed here.
  static bool HasValue(const wchar_t* key, const wchar_t* name) {
    DWORD value = 0;
    wchar_t* text = nullptr;
    const bool dword = RegReadDword(HKEY_CURRENT_USER, key, name, &value);
    const bool string = RegReadString(HKEY_CURRENT_USER, key, name, &text);
    delete[] text;
    return dword || string;
  }
  // The colour drawn at (x, y) by a point-form weather icon on a fresh canvas.
  static COLORREF Drawn(CSelectedIconAttributes& set, int code, bool day, bool* drawn = nullptr) {
    // Pixel (32, 32) is the centre of the icon in point form. When nothing is drawn there, the
    // caller gets the paper colour back.
    Canvas canvas(64, 64, kPaper);
    const bool ok = set.DisplayIcon(canvas.dc(), 32, 32, code, day, true, nullptr, false, -1, nullptr);
    if (drawn) *drawn = ok;
    return canvas.At(32, 32);
  }
};

TEST_F(IconSets, LooseSetSelectsItsFilesAndDrawsTheIconOfTheCode) {
  WriteLooseSet(SetFolder(L"Loose"), 16, L".PNG");
  Register("Loose", SetFolder(L"Loose"), 16, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Loose"));
  EXPECT_TRUE(set.IsLooseFiles());
  EXPECT_FALSE(set.HasLibrary());
  EXPECT_FALSE(set.IsTemporary());  // not one of the four class sets
  EXPECT_EQ(set.GetSize(), 16);
  EXPECT_EQ(set.GetType(), 3);
  // The code is not the icon number: 33 gives icon 32 by day and icon 31 by night. IconColour(n)
  // is the colour that stands for icon n, so one pixel identifies the file that was drawn.
  EXPECT_EQ(Drawn(set, 33, true), IconColour(32));
  EXPECT_EQ(Drawn(set, 33, false), IconColour(31));
  EXPECT_EQ(Drawn(set, 44, false), IconColour(29));
  EXPECT_EQ(Drawn(set, 45, true), IconColour(11));
  EXPECT_EQ(LaunchLines(), 0);
}

TEST_F(IconSets, MissingOrEmptyNamesAndUnknownSetsSelectNothing) {
  CSelectedIconAttributes set;
  EXPECT_FALSE(set.Select(nullptr));
  EXPECT_FALSE(set.Select(L""));
  EXPECT_FALSE(set.Select(L"Nowhere"));
  EXPECT_FALSE(set.IsLoaded());
  // Registered, but the folder holds no test icon of any type.
  Register("Empty", SetFolder(L"Empty"), 32, 3);
  EXPECT_FALSE(set.Select(L"Empty"));
  EXPECT_EQ(LaunchLines(), 0);
}

TEST_F(IconSets, SetWithoutSizeAsksTheUpdaterOnceAMinuteAndNotWhileItSearches) {
  InstallFakeUpdater();
  WriteLooseSet(SetFolder(L"My Set"), 32, L".PNG", {1});
  // A size of -1 stands for a set whose size is not known, which is what makes Select() call on
  // the updater.
  Register("NoSize", SetFolder(L"My Set"), -1, 3);
  CSelectedIconAttributes set;
  EXPECT_TRUE(set.Select(L"NoSize"));  // its files exist: still selected
  EXPECT_EQ(LaunchLines(), 1);
  // The folder reaches the updater as one argument, blank and all.
  const std::vector<std::string> launches = Launches(1);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0], "/installiconsquietly|\\icons\\My Set");

  // The clock now stands 59 seconds after the first launch, still inside the minute.
  plat::AdvanceClockForTesting(59000);
  EXPECT_TRUE(set.Select(L"NoSize"));
  EXPECT_EQ(LaunchLines(), 0);  // within a minute of the first

  // That makes 61 seconds, so from here on the minute no longer holds a launch back and the event
  // alone can.
  plat::AdvanceClockForTesting(2000);
  {
    // The named event exists for as long as this object does, hence the inner block: leaving it
    // ends the pretended search.
    CNamedEvent search;
    EXPECT_FALSE(search.Create(NB_EVENT_UPDATER_ICONSEARCH));
    set.Select(L"NoSize");
    EXPECT_EQ(LaunchLines(), 0);  // the updater is searching already
  }
  // The clock has not moved since the attempt made during the search, so this launch also shows
  // that a skipped attempt does not start a new minute.
  set.Select(L"NoSize");
  EXPECT_EQ(LaunchLines(), 1);
}

TEST_F(IconSets, BuiltInSetThatIsNotRegisteredIsInstalledIntoTheIconFolder) {
  InstallFakeUpdater();
  CSelectedIconAttributes set;
  // The second argument asks for install mode. The set is unknown, so the call fails, but it sends
  // the updater to the general icon folder, as no folder is registered for the set.
  EXPECT_FALSE(set.Select(L"Tiny", true));
  const std::vector<std::string> launches = Launches(1);
  ASSERT_EQ(launches.size(), 1u) << launches[1];
  EXPECT_EQ(launches[0], "/installiconsquietly|\\program files\\qorv\\nimbrel\\bmp");
  // Once registered, install mode takes the set without looking at its files.
  Register("Tiny", SetFolder(L"Tiny"), 16, 3);
  // No file was ever written for this set, so success here can only come from the registration.
  EXPECT_TRUE(set.Select(L"Tiny", true));
  EXPECT_FALSE(set.IsLooseFiles());
}

TEST_F(IconSets, WrongTypeValueWithTgaFilesIsCorrectedWhereTheKeyExists) {
  // The files are of type 2 while the registration below says 3, the type that goes with .PNG
  // files in the other tests.
  WriteLooseSet(SetFolder(L"Targa"), 16, L".TGA", {1, 5});
  Register("Targa", SetFolder(L"Targa"), 16, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Targa"));
  EXPECT_EQ(set.GetType(), 2);
  EXPECT_TRUE(set.IsLooseFiles());
  DWORD stored = 0;
  ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, NB_ICON_TYPES_KEY, L"Targa", &stored));
  // The correction reaches the registry as well as the object, so a later selection starts from
  // the right type.
  EXPECT_EQ(stored, 2u);
  EXPECT_EQ(Drawn(set, 5, true), IconColour(5));

  // Without a type key nothing is created.
  RegDeleteValueHKCU(NB_ICON_TYPES_KEY, L"Targa");
  HKEY root = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QORV\\Nimbrel\\Icons", 0, KEY_ALL_ACCESS, &root),
            ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(root, L"TGA"), ERROR_SUCCESS);
  RegCloseKey(root);
  // With the key gone there is no stored type to read, yet the files still give type 2. Correcting
  // the value must not bring the key back.
  ASSERT_TRUE(set.Select(L"Targa"));
  EXPECT_EQ(set.GetType(), 2);
  EXPECT_FALSE(HasValue(NB_ICON_TYPES_KEY, L"Targa"));
}

TEST_F(IconSets, LibrarySetTakesTypeAndSizeFromItsTestIcon) {
  const std::vector<Bgra> green(24 * 24, Bgra{0, 200, 0, 255});
  WriteLibrary(
      SetFolder(L"Lib") + L"\\icons.dll",
      {Item("TARGA", 1001, Tga(24, 24, 32, 0x08, green)),
       Item("TARGA", 1032, Tga(24, 24, 32, 0x08, std::vector<Bgra>(24 * 24, Bgra{200, 0, 0, 255})))});
  // The registered type 3 is deliberately wrong: the kind of the test icon, resource 1001,
  // decides. Resource ids are 1000 plus the icon number.
  Register("Lib", SetFolder(L"Lib"), 24, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Lib"));
  EXPECT_TRUE(set.HasLibrary());
  EXPECT_FALSE(set.IsLooseFiles());
  EXPECT_EQ(set.GetType(), 2);
  EXPECT_EQ(set.GetSize(), 24);
  // Code 33 by day is icon 32, thus resource 1032. Its pixels are stored blue first, so {200, 0,
  // 0} comes out as RGB(0, 0, 200).
  EXPECT_EQ(Drawn(set, 33, true), RGB(0, 0, 200));
  EXPECT_EQ(Count(TakeLog(), "FindLoadAndTestResourceFile - loaded \\icons\\Lib\\icons.dll"), 1);

  // A bitmap test icon makes it a bitmap set; its icons are keyed on red.
  std::vector<COLORREF> keyed(20 * 20, RGB(0, 0, 90));
  keyed[0] = RGB(255, 0, 0);
  WriteLibrary(SetFolder(L"Bits") + L"\\bits.dll",
               {Item(nullptr, 1001, Bmp(20, 20, keyed)), Item(nullptr, 1005, Bmp(20, 20, keyed))});
  Register("Bits", SetFolder(L"Bits"), 20, 3);
  // The same object moves from one library to another here, so the type and size of the first set
  // must not linger.
  ASSERT_TRUE(set.Select(L"Bits"));
  EXPECT_EQ(set.GetType(), 1);
  EXPECT_EQ(set.GetSize(), 20);
  Canvas canvas(64, 64, kPaper);
  EXPECT_TRUE(set.DisplayIcon(canvas.dc(), 32, 32, 5, true, true, nullptr, false, -1, nullptr));
  EXPECT_EQ(canvas.At(32, 32), RGB(0, 0, 90));
  // A 20 px icon centred on 32 starts at 32 - 10 = 22, so this is the one keyed pixel.
  EXPECT_EQ(canvas.At(22, 22), kPaper);  // the red corner is transparent
  EXPECT_EQ(Count(TakeLog(), "TestResourceFile - loaded \\icons\\Bits\\bits.dll"), 1);
}

TEST_F(IconSets, PngLibraryIsTypeZeroAndBuildsTgaFileNames) {
  Canvas picture(8, 8, RGB(9, 9, 9));
  const std::filesystem::path png = plat::DevicePathToHost(L"\\p.png");
  ASSERT_TRUE(plat::SaveBitmapPng(picture.bitmap(), png));
  // The picture goes through a file because the library entry needs the encoded PNG bytes, not the
  // pixels.
  std::ifstream in(png, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  WriteLibrary(SetFolder(L"PngLib") + L"\\a.dll", {Item("PNG", 1001, bytes)});
  WritePicture(SetFolder(L"PngLib") + L"\\7.TGA", 8, IconColour(7));
  Register("PngLib", SetFolder(L"PngLib"), 8, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"PngLib"));
  EXPECT_EQ(set.GetType(), 0);
  // Icon 7 is not in the library: its file is looked for under the ".TGA" name.
  EXPECT_EQ(Drawn(set, 7, true), IconColour(7));
  // Falling back to the file for a single icon switches the whole set to loose-files mode,
  // although its library was accepted.
  EXPECT_TRUE(set.IsLooseFiles());
}

TEST_F(IconSets, OfTwoLibrariesTheFirstByNameIsUsed) {
  const std::vector<Bgra> blue(4, Bgra{255, 0, 0, 255});
  const std::vector<Bgra> red(4, Bgra{0, 0, 255, 255});
  // The library that sorts second is written first, so the order of writing cannot be what makes
  // A.dll win. Blue and red icons tell the two apart.
  WriteLibrary(SetFolder(L"Two") + L"\\b.dll",
               {Item("TARGA", 1001, Tga(2, 2, 32, 8, red)), Item("TARGA", 1003, Tga(2, 2, 32, 8, red))});
  WriteLibrary(SetFolder(L"Two") + L"\\A.dll",
               {Item("TARGA", 1001, Tga(2, 2, 32, 8, blue)), Item("TARGA", 1003, Tga(2, 2, 32, 8, blue))});
  Register("Two", SetFolder(L"Two"), 2, 2);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Two"));
  EXPECT_EQ(std::wstring(set.libraryPath.GetBuffer()), L"\\icons\\Two\\A.dll");
  EXPECT_EQ(Drawn(set, 3, true), RGB(0, 0, 255));
}

TEST_F(IconSets, DamagedLibraryIsRetriedOnceThenTheFilesServe) {
  WriteDeviceFile(SetFolder(L"Bad") + L"\\x.dll", std::vector<std::uint8_t>(64, 7));
  WriteLooseSet(SetFolder(L"Bad"), 16, L".PNG", {1, 3});
  Register("Bad", SetFolder(L"Bad"), 16, 3);
  TakeLog();
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Bad"));
  EXPECT_FALSE(set.HasLibrary());
  EXPECT_TRUE(set.IsLooseFiles());
  // The failed load sends one unload signal before its retry; a second signal would mean that more
  // than one retry was made.
  EXPECT_EQ(Count(TakeLog(), "Signal_Unload_DLL_Resources"), 1);
  EXPECT_EQ(Drawn(set, 3, true), IconColour(3));
}

TEST_F(IconSets, MoonIconsComeFromTheSetOrTheDefaultFolder) {
  WriteLooseSet(SetFolder(L"Moon"), 16, L".PNG", {1});
  Register("Moon", SetFolder(L"Moon"), 16, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Moon"));
  const SYSTEMTIME date = nbtest::MakeSystemTime(2024, 3, 25);
  const int phase = GetMoonIconIndex(date);
  Canvas canvas(64, 64, kPaper);
  // Code -1 together with a date asks for the moon icon. The set holds nothing but icon 1, so the
  // picture has to come from the default folder.
  EXPECT_TRUE(set.DisplayIcon(canvas.dc(), 32, 32, -1, true, false, &date, false, -1, nullptr));
  EXPECT_EQ(canvas.At(32, 32), IconColour(100 + phase));
}

TEST_F(IconSets, Code39WithoutItsFileIsIcon32WithIcon11OverIt) {
  // Icon 32 fills 16 px; icon 11 is a smaller 6 px square over its centre.
  WriteLooseSet(SetFolder(L"Mix"), 16, L".PNG", {1, 32});
  WritePicture(SetFolder(L"Mix") + L"\\11.PNG", 6, IconColour(11));
  Register("Mix", SetFolder(L"Mix"), 16, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Mix"));
  Canvas canvas(64, 64, kPaper);
  EXPECT_TRUE(set.DisplayIcon(canvas.dc(), 32, 32, 39, true, true, nullptr, false, -1, nullptr));
  // Centred on 32, icon 32 covers pixels 24 to 39 and icon 11 covers 29 to 34. The centre
  // therefore shows the upper icon, and (26, 26) shows the lower one beside it.
  EXPECT_EQ(canvas.At(32, 32), IconColour(11));
  EXPECT_EQ(canvas.At(26, 26), IconColour(32));
  // Without icon 32 nothing is drawn and the set leaves loose-files mode (files are read again
  // once the set is selected again).
  std::filesystem::remove(plat::DevicePathToHost(SetFolder(L"Mix") + L"\\32.PNG"));
  ASSERT_TRUE(set.Select(L"Mix"));
  canvas.Fill(kPaper);
  EXPECT_FALSE(set.DisplayIcon(canvas.dc(), 32, 32, 39, true, true, nullptr, false, -1, nullptr));
  // Icon 11 still has its file, but it is not drawn alone: a failed base icon leaves the canvas
  // untouched.
  EXPECT_EQ(canvas.Count(kPaper), 64 * 64);
  EXPECT_FALSE(set.IsLooseFiles());
}

TEST_F(IconSets, RectangleFormPlacesTheIconAsASquareOfTheSetSize) {
  WriteLooseSet(SetFolder(L"Box"), 16, L".PNG", {1, 5});
  Register("Box", SetFolder(L"Box"), 16, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Box"));
  struct Case {
    int alignment;
    RECT ink;
  } cases[] = {
      {0, {10, 20, 26, 36}},
      {1 | 4, {22, 32, 38, 48}},
      {2 | 8, {34, 44, 50, 60}},
  };
  // The 16 px square is placed in the rectangle from (10, 20) to (50, 60), given by its edges.
  // Centring leaves (40 - 16) / 2 = 12 on each side, so x is 10 + 12 = 22; far alignment gives 50
  // - 16 = 34. The right and bottom of the ink box lie one past the last pixel.
  for (const Case& c : cases) {
    Canvas canvas(64, 64, kPaper);
    EXPECT_TRUE(set.DisplayIcon(canvas.dc(), 10, 20, 50, 60, c.alignment, 5, true, true, nullptr, false, -1,
                                nullptr));
    const RECT ink = canvas.InkBox(kPaper);
    EXPECT_EQ(ink.left, c.ink.left) << c.alignment;
    EXPECT_EQ(ink.top, c.ink.top) << c.alignment;
    EXPECT_EQ(ink.right, c.ink.right) << c.alignment;
    EXPECT_EQ(ink.bottom, c.ink.bottom) << c.alignment;
  }
}

TEST_F(IconSets, WindArrowIsDrawnOverTheIconOnlyWithDirectionAndSpeed) {
  WriteLooseSet(SetFolder(L"Wind"), 32, L".PNG", {1, 5});
  // An arrow of its own colour, 8 px square, in the set.
  WritePicture(SetFolder(L"Wind") + L"\\wind_arrow_2.PNG", 8, RGB(250, 250, 0));
  Register("Wind", SetFolder(L"Wind"), 32, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Wind"));
  const CMeasurement speed(20.0, 0);
  struct Case {
    bool drawWind;
    int direction;
    const CMeasurement* speed;
    bool arrow;
  } cases[] = {{true, 0, &speed, true},
               {false, 0, &speed, false},
               {true, -1, &speed, false},
               {true, 0, nullptr, false}};
  // Direction 0 is a valid direction and -1 means none. In the other rows one condition at a time
  // is taken away, and the icon itself must still be drawn.
  for (const Case& c : cases) {
    Canvas canvas(64, 64, kPaper);
    EXPECT_TRUE(
        set.DisplayIcon(canvas.dc(), 32, 32, 5, true, true, nullptr, c.drawWind, c.direction, c.speed));
    EXPECT_EQ(canvas.Count(RGB(250, 250, 0)) > 0, c.arrow) << c.direction;
  }
}

TEST_F(IconSets, FindIconFileSizeTable) {
  // At this resolution the lookup can choose between a plain name and one ending in _vga,
  // depending on the flag passed.
  gfxtest::SetDpi(192);
  const std::wstring folder = SetFolder(L"Big");
  const std::wstring defaults = std::wstring(g_paths.IconPath) + L"\\default";
  WritePicture(folder + L"\\1.PNG", 48, IconColour(1));
  WritePicture(folder + L"\\wind_arrow_1.PNG", 4, 0);
  WritePicture(folder + L"\\wind_arrow_2_vga.BMP", 4, 0);
  WritePicture(defaults + L"\\home_vga.PNG", 4, 0);
  WritePicture(defaults + L"\\compass.BMP", 4, 0);
  Register("Big", folder, 48, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Big"));
  wchar_t path[kIconPathChars];
  struct Case {
    const wchar_t* name;
    bool highResolution;
    int size;
    std::wstring path;
  } cases[] = {
      {L"wind_arrow_1", true, 24, folder + L"\\wind_arrow_1.PNG"},
      {L"wind_arrow_1", false, 48, folder + L"\\wind_arrow_1.PNG"},
      {L"wind_arrow_2", true, 48, folder + L"\\wind_arrow_2_vga.BMP"},
      {L"home", true, 64, defaults + L"\\home_vga.PNG"},
      {L"home", false, 0, L""},
      {L"compass", true, 32, defaults + L"\\compass.BMP"},
      {L"compass", false, 32, defaults + L"\\compass.BMP"},
  };
  // The size comes from the kind of file found, not from its pixels, which are 4 x 4 throughout.
  // In the set's folder a _vga file counts as the full 48 and a plain one, asked for in high
  // resolution, as 48 / 2 = 24. In the default folder the values are 64 and 32.
  for (const Case& c : cases) {
    EXPECT_EQ(set.FindIconFile(c.name, c.highResolution, path), c.size) << c.name << c.highResolution;
    // The buffer is shared by all the cases, so the empty path expected for a missing file also
    // shows that the previous result is cleared.
    EXPECT_EQ(std::wstring(path), c.path) << c.name << c.highResolution;
  }
}

TEST_F(IconSets, MissingFolderIsUninstalledFromAllThreeKeys) {
  WriteLooseSet(SetFolder(L"Here"), 16, L".PNG", {1});
  WritePicture(SetFolder(L"Gif") + L"\\1.GIF", 4, 0);  // a .GIF test icon counts too
  // No test icon is written for this set or for "Also gone", and that is what marks a registered
  // set as missing.
  Register("Gone", SetFolder(L"Gone"), 16, 3);
  Register("Here", SetFolder(L"Here"), 16, 3);
  Register("Also gone", SetFolder(L"Also gone"), 32, 2);
  Register("Gif", SetFolder(L"Gif"), 16, 3);
  wchar_t* names[kMaxIconSets] = {};
  ASSERT_EQ(FindAllIconsFromRegistry(names), 2);
  EXPECT_STREQ(names[0], L"Here");
  EXPECT_STREQ(names[1], L"Gif");
  // The names are allocated for the caller, who frees them. Unused slots are null from the
  // initialiser, and delete[] accepts null.
  for (wchar_t* name : names) delete[] name;
  for (const wchar_t* key : {NB_ICONS_KEY, NB_ICON_SIZES_KEY, NB_ICON_TYPES_KEY}) {
    EXPECT_FALSE(HasValue(key, L"Gone"));
    EXPECT_FALSE(HasValue(key, L"Also gone"));
    EXPECT_TRUE(HasValue(key, L"Here"));
  }
  EXPECT_EQ(Count(TakeLog(), "FindAllIconsFromRegistry - Icons \"Gone\" could not be found - uninstalling"),
            1);
  EXPECT_EQ(GetIconSetFilePath(L"Here", L"1.PNG"), CSharedString(L"\\icons\\Here\\1.PNG"));
  // Without a file name the result is the folder itself, with no trailing backslash.
  EXPECT_EQ(GetIconSetFilePath(L"Here", nullptr), CSharedString(L"\\icons\\Here"));
  EXPECT_TRUE(GetIconSetFilePath(L"Gone", L"1.PNG").IsEmpty());
}

TEST_F(IconSets, FilesAreReadOncePerSelectionAndAgainAfterAnUnload) {
  WriteLooseSet(SetFolder(L"Kept"), 16, L".PNG", {1, 5});
  Register("Kept", SetFolder(L"Kept"), 16, 3);
  CSelectedIconAttributes set;
  ASSERT_TRUE(set.Select(L"Kept"));
  EXPECT_EQ(Drawn(set, 5, true), IconColour(5));
  // The new colour on disk makes the source visible: icon 5's colour means the kept picture, icon
  // 40's a fresh read.
  WritePicture(SetFolder(L"Kept") + L"\\5.PNG", 16, IconColour(40));
  EXPECT_EQ(Drawn(set, 5, true), IconColour(5));  // the decoded picture is kept
  set.UnloadDll(false);                           // as on "Nimbrel Unload DLL Resources"
  EXPECT_EQ(Drawn(set, 5, true), IconColour(40));
  // A picture that did not load is tried again at the next draw.
  bool drawn = true;
  Drawn(set, 6, true, &drawn);
  EXPECT_FALSE(drawn);
  WritePicture(SetFolder(L"Kept") + L"\\6.PNG", 16, IconColour(6));
  EXPECT_EQ(Drawn(set, 6, true), IconColour(6));
  // Icons 5 and 6 count. The failed first draw of 6 left no entry behind, and the test icon read
  // by Select() is not kept here.
  EXPECT_EQ(set.pictures.Count(), 2u);
  set.Reset();
  EXPECT_EQ(set.pictures.Count(), 0u);
}

}  // namespace

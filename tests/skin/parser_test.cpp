// The skin parser over small fixture skins: what each keyword, block and line rule makes of a
// file, compared as the skin tool's dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/skin_layout.h"
#include "skin/skin_line_reader.h"
#include "tests/skin/skin_test_support.h"

namespace nbtest {
namespace {

// Pairs a small skin with the exact text its parsed layout must dump. Each case is written to
// a.nbc, loaded through the fixture and compared as a whole, so a case pins everything the dump
// shows about its skin and not just the rule in its name. Where a case names a page file that was
// never written, as p.nbx in the window case, the page still appears in the dump, marked
// not-loaded.
struct ParseCase {
  const char* name;
  const wchar_t* skin;  // written as "\skins\a.nbc"
  const wchar_t* dump;
};

const ParseCase kParseCases[] = {
    {"an empty line separates blocks, a complete object closes without one",
     L";TEXT\nOne\n1,2,3,4\nTahoma,10,BOLD,0-0-0\nunused\n;TEXT\nTwo\n5,6,7,8\n\n;TEXT\nThree\n;TEXT\nFour\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 nesting 1\n"
     L"  2 line 1 at 1,2 size 3 4 style face \"Tahoma\" size 6.40 weight 700 lines \"One\" \"1,2,3,4\" "
     L"\"Tahoma,10,BOLD,0-0-0\" \"unused\"\n"
     L"  2 line 6 at 5,6 size 7 8 lines \"Two\" \"5,6,7,8\"\n"
     L"  2 line 10 at 0,0 size -9999 0 style face \"Four\" lines \"Three\" \";TEXT\" \"Four\"\n"},
    {"comments and skipped blocks; the empty line ending a skipped block closes nothing",
     L"-- a comment\n-| another\n// and another\n;TEXT\nKept\n--\nskipped ;TEXT\nstill skipped\n\n;TEXT\n"
     L"After-\nhidden\n1,2,3,4\n\n-;TEXT\ngone\n\n;TEXT\n--- three dashes is a comment\nLast\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 nesting 1\n"
     L"  2 line 4 at 0,0 size -9999 0 style face \";TEXT\" lines \"Kept\" \";TEXT\" \";TEXT\" \"Last\"\n"},
    {";END at the top ends the file; ;FORECAST-END is no ;END", L";FORECAST-END\n;END\n;TEXT\nNever read\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 nesting 1\n"
     L"  4 line 1 at 0,0 size -9999 0 lines \";FORECAST-END\"\n"},
    {"longer keywords before their prefixes",
     L";ICONID\n42\n;ICONVGA\n big.png\n;ICON\nsmall.png\n;DEBUGOBJ\n;CURRENT-FORECAST\n\n"
     L";SKIP-FIRST-FORECAST-HOURLY\n\n;CURRENT\n60\n",
     L"layout \"\\skins\\a.nbc\" icon \"small.png\" iconvga \"big.png\" iconid 42 units 0 0 0 0 4 debugobj "
     L"nesting 1\n"
     L"  4 line 8 at 0,0 size -9999 0 lines \";CURRENT-FORECAST\"\n"
     L"  6 line 10 at 0,0 size -9999 0 lines \";SKIP-FIRST-FORECAST-HOURLY\"\n"
     L"  3 line 12 at 0,0 size 60 0 lines \"60\"\n"},
    {"layout keywords, and positions against the declared size",
     L";TITLE\n  Weather now\n;HEAD\n#CITY#\n  #TEMP#\n;NODRAWTOPHEADINGBAR\n;NODRAWTAB\n;DEBUG\n;DEBUGEX\n"
     L";WIDTH\n200 px\n;HEIGHT\n300\n;TEXT\nx\n50%+10,50%-10,W-10,H\n",
     L"layout \"\\skins\\a.nbc\" width 200 height 300 title \"Weather now\" head \"#CITY#\" \"#TEMP#\" "
     L"units 0 0 0 0 4 debugobj debugto debugex noheadingbar nesting 1\n"
     L"  2 line 14 at 110,140 size 190 300 lines \"x\" \"50%+10,50%-10,W-10,H\"\n"},
    {";HEAD at the end of the file sets only the first heading; a keyword acts inside an open object",
     L";TEXT\nx\n;HEAD\nonly one\n",
     L"layout \"\\skins\\a.nbc\" head \"only one\" \"\" units 0 0 0 0 4 nesting 1\n"
     L"  2 line 1 at 0,0 size -9999 0 lines \"x\"\n"},
    {"blanks after the semicolon and before the line do not matter",
     L"  \t;  TITLE\nT\n\t; TEXT\n  indented\n",
     L"layout \"\\skins\\a.nbc\" title \"T\" units 0 0 0 0 4 nesting 1\n"
     L"  2 line 3 at 0,0 size -9999 0 lines \"indented\"\n"},
    {"units: the value one separator after the keyword; the line also goes to the open object",
     L";TEXT\nx\n;TEMP-UNITS f\n;PRESSURE-UNITS=in\n;SPEED-UNITS knots\n;DISTANCE-UNITS km\n"
     L";ELEVATION-UNITS metres\n",
     L"layout \"\\skins\\a.nbc\" units 1 1 2 1 3 nesting 1\n"
     L"  2 line 1 at 0,0 size -9999 0 style face \";PRESSURE-UNITS=in\" lines \"x\" \";TEMP-UNITS f\" "
     L"\";PRESSURE-UNITS=in\" \";SPEED-UNITS knots\"\n"
     L"  empty\n"},
    {"a units line not longer than its value index sets nothing", L";TEMP-UNITS\n;TEMP-UNITS \n;TEXT\nx\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 nesting 1\n"
     L"  2 line 3 at 0,0 size -9999 0 lines \"x\"\n"},
    {";DRAWTAB reads six lines, one more after a DIG line, a style and one more after it",
     L";DRAWTAB\nl1\nl2\nl3\nl4\nl5\nDIGITAL\nextra\nTahoma,10,BOLD,0-0-0\nafter style\n;TEXT\nx\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 nesting 1\n"
     L"  2 line 11 at 0,0 size -9999 0 lines \"x\"\n"},
    {";DRAWTAB without the DIG extra line, and with a style that is not valid",
     L";DRAWTAB\nl1\nl2\nl3\nl4\nl5\nANALOG DIG\nnot, a style\n;TEXT\nx\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 nesting 1\n"
     L"  2 line 9 at 0,0 size -9999 0 lines \"x\"\n"},
    {";DRAWTAB ends early at an empty line, which it consumes", L";TEXT\nopen\n;DRAWTAB\nl1\n\nstill open\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 nesting 1\n"
     L"  2 line 1 at 0,0 size -9999 0 lines \"open\" \"still open\"\n"},
    {"a one-line conditional governs the next block; a block conditional runs to ;ELSE and ;END",
     L";IF-DAYTIME\n;TEXT\nday\n0,0,10,10\n\n;IF-NOT-TEMP > 20-BEGIN\n;TEXT\nwarm\n\n;TIME\n;ELSE\n"
     L";TEXT\ncold\n;END\nextra line\n\n;TEXT\nafter\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 clock nesting 2\n"
     L"  14 line 1 at 0,0 size -9999 0 if \"DAYTIME\" oneline\n"
     L"    then nesting 2\n"
     L"      2 line 2 at 0,0 size 10 10 lines \"day\" \"0,0,10,10\"\n"
     L"  14 line 6 at 0,0 size -9999 0 if \"TEMP > 20\" not block extra \"extra line\"\n"
     L"    then clock nesting 2\n"
     L"      2 line 7 at 0,0 size -9999 0 lines \"warm\"\n"
     L"      1 line 10 at 0,0 size -9999 0 lines \";TIME\"\n"
     L"    else nesting 2\n"
     L"      2 line 12 at 0,0 size -9999 0 lines \"cold\"\n"
     L"  2 line 17 at 0,0 size -9999 0 lines \"after\"\n"},
    {"the keep-open answer is true again after a close: no empty slots pile up",
     L";TEXT\na\nb\nc\nd\n\n\n;TITLE\nT\n;TEXT\ne\n",
     L"layout \"\\skins\\a.nbc\" title \"T\" units 0 0 0 0 4 nesting 1\n"
     L"  2 line 1 at 0,0 size -9999 0 style face \"c\" lines \"a\" \"b\" \"c\" \"d\"\n"
     L"  2 line 10 at 0,0 size -9999 0 lines \"e\"\n"},
    {"an empty first branch still finds its ;ELSE",
     L";IF-DAYTIME-BEGIN\n;ELSE\n;TEXT\nnight\n;END\n\n;TEXT\nafter\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 nesting 2\n"
     L"  14 line 1 at 0,0 size -9999 0 if \"DAYTIME\" block\n"
     L"    then nesting 2\n"
     L"    else nesting 2\n"
     L"      2 line 3 at 0,0 size -9999 0 lines \"night\"\n"
     L"  2 line 7 at 0,0 size -9999 0 lines \"after\"\n"},
    {"a bare \";IF-\" ends in a dash: it starts a skipped block, never a conditional",
     L";IF-\n;TEXT\nx\n\n;TEXT\ny\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 nesting 1\n"
     L"  2 line 5 at 0,0 size -9999 0 lines \"y\"\n"},
    {"a window line of three characters counts with its line break: \"0,0\" is a line, \"\" ends",
     L";WINDOW-1\n0,0\n#VOID#\np.nbx\n1,2\n\n;TEXT\nx\n",
     L"layout \"\\skins\\a.nbc\" units 0 0 0 0 4 nesting 1\n"
     L"  window 1 line 1 at 1,2 pages 1 current 0\n"
     L"    page \"\\skins\\p.nbx\" not-loaded nesting 0\n"
     L"  2 line 6 at 0,0 size -9999 0 lines \"x\"\n"},
};

// WithParamInterface adds the parameter to the existing SkinTest fixture; TestWithParam would
// bring in a second ::testing::Test base.
class ParseCases : public SkinTest, public ::testing::WithParamInterface<ParseCase> {};

// The file name is part of the expected text, as the dump opens with the layout's path, so the
// name written here and the one in the table must change together.
TEST_P(ParseCases, DumpsAsExpected) {
  Write("a.nbc", GetParam().skin);
  EXPECT_EQ(Load("a.nbc"), GetParam().dump);
}

// A test name may hold only letters, digits and underscores, which rules out the sentences in the
// table, so the instances are named by index.
INSTANTIATE_TEST_SUITE_P(Skins, ParseCases, ::testing::ValuesIn(kParseCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) {
                           // The index is the place in kParseCases, starting at 0: a case inserted
                           // in the middle renumbers those after it, which matters to a test
                           // filter that names one of them.
                           return "case" + std::to_string(info.index);
                         });

// Every object keyword makes its kind; the kinds whose keyword line is their first line keep it.
struct KeywordCase {
  // Written as the first line of the skin. Some entries are cut short or carry a suffix on
  // purpose: ";CURRENT-FORE" must already give kind 4 and not fall back to the 3 of ";CURRENT".
  const wchar_t* keyword;
  // The number that opens the object's row in the dump.
  int kind;
  // True if the object's first stored line is its keyword, false if it is the line after it.
  bool keywordIsFirstLine;
};

// Seven keywords share kind 11, and ;SUBVIEW and ;TOUCH share kind 7, so the kind alone does not
// tell which keyword made an object. For kind 11 the stored keyword line still does; for kind 7
// the dump carries a "touch" mark instead.
const KeywordCase kKeywordCases[] = {
    {L";UP", 11, true},          {L";DOWN", 11, true},
    {L";SETTINGS", 11, true},    {L";REFRESH", 11, true},
    {L";RELOAD", 11, true},      {L";ROTATE", 11, true},
    {L";RESTART", 11, true},     {L";SKIP-FIRST-FORE", 6, true},
    {L";CURRENT-FORE", 4, true}, {L";FORECAST-HOURLY-3", 4, true},
    {L";CURRENT", 3, false},     {L";HISTORICAL-1", 5, true},
    {L";CUSTOM", 12, true},      {L";LOCATION-NEXT", 15, true},
    {L";SUBVIEW", 7, false},     {L";TOUCH", 7, false},
    {L";TEXT", 2, false},        {L";TIME", 1, true},
    {L";IMAGE", 9, false},       {L";GRAPH", 10, false},
    {L";DRAW", 13, false},
};

// Loads one skin for each table row, always with the same second line, and looks for two fragments
// of the dump instead of comparing it whole, because the kinds differ in what else they print.
TEST_F(SkinTest, EveryObjectKeywordMakesItsKind) {
  for (const KeywordCase& c : kKeywordCases) {
    // Names the keyword in a failure message, since all rows run inside one test.
    SCOPED_TRACE(plat::WideToUtf8(c.keyword));
    // The extra line gives the kinds that drop their keyword something to store, so both settings
    // of keywordIsFirstLine leave a first line to check.
    Write("k.nbc", std::wstring(c.keyword) + L"\nparameter\n");
    const std::wstring dump = Load("k.nbc");
    const std::wstring head = std::to_wstring(c.kind) + L" line 1 at ";
    EXPECT_NE(dump.find(L"\n  " + head), std::wstring::npos) << plat::WideToUtf8(dump);
    // The closing quote makes the match exact: a stored ";CURRENT-FORECAST" would not pass for
    // ";CURRENT-FORE".
    const std::wstring first =
        L"lines \"" + std::wstring(c.keywordIsFirstLine ? c.keyword : L"parameter") + L"\"";
    EXPECT_NE(dump.find(first), std::wstring::npos) << plat::WideToUtf8(dump);
  }
}

// The byte-order mark is an ordinary character of the first line: a keyword read from the start
// of that line does not match.
TEST_F(SkinTest, AByteOrderMarkStaysInTheFirstLine) {
  Write("b.nbc", L";WINDOW-2\n0,0,1,1\n#VOID#\np.nbx\n0,0,1,1\n\n;TIME\n", SkinEncoding::Utf16Bom);
  EXPECT_EQ(
      Load("b.nbc"),
      L"layout \"\\skins\\b.nbc\" units 0 0 0 0 4 clock nesting 1\n"
      L"  window -1 line 1 at 0,0 pages 1 current 0\n"
      L"    page \"\\skins\\p.nbx\" not-loaded width 1 height 1 background \"\" at 0,0 size 1 1 nesting 0\n"
      L"  1 line 6 at 0,0 size -9999 0 lines \";TIME\"\n");
}

TEST_F(SkinTest, TouchObjectsTakeAPositionAndACommandSubViewsAChildFirst) {
  // The two keywords give the same kind but read their lines in a different order: for ;TOUCH the
  // first line is the position, for ;SUBVIEW the first is the child's file and the second the
  // position. The second object ends with the file, without an empty line.
  Write("t.nbc", L";TOUCH\n1,2,3,4\nrun me\n\n;SUBVIEW\nchild.nbx\n5,6,7,8\nrun\n");
  EXPECT_EQ(Load("t.nbc"),
            L"layout \"\\skins\\t.nbc\" units 0 0 0 0 4 nesting 1\n"
            L"  7 line 1 at 1,2 size 3 4 touch lines \"1,2,3,4\" \"run me\"\n"
            L"  7 line 5 at 5,6 size 7 8 lines \"child.nbx\" \"5,6,7,8\" \"run\"\n");
}

// The same skin in each encoding; CR LF and LF alike; non-ASCII text kept.
TEST_F(SkinTest, BothEncodingsReadTheSameSkin) {
  // Both accented letters exist in code page 1252 as well as in Unicode, so one text can be
  // written in all four encodings.
  const std::wstring skin = L";TITLE\nCaf\u00e9\n;TEXT\nZ\u00fcrich\n0,0,100,20\n";
  const std::wstring expected =
      L"layout \"\\skins\\e.nbc\" title \"Caf\u00e9\" units 0 0 0 0 4 nesting 1\n"
      L"  2 line 3 at 0,0 size 100 20 lines \"Z\u00fcrich\" \"0,0,100,20\"\n";
  // The same text with each LF turned into CR LF. A CR left at the end of a line would show up in
  // the dump as part of the title or the text.
  std::wstring crlf;
  for (wchar_t c : skin) crlf += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
  // The text is held by reference, so skin and crlf must outlive the array, and crlf must be
  // filled before the loop reads it.
  const struct {
    SkinEncoding encoding;
    const std::wstring& text;
  } variants[] = {{SkinEncoding::Utf16Bom, skin}, {SkinEncoding::Utf16Bom, crlf},
                  {SkinEncoding::Utf16, skin},    {SkinEncoding::Utf8, skin},
                  {SkinEncoding::Utf8, crlf},     {SkinEncoding::Cp1252, crlf}};
  // Tells in a failure message which variant was being read, counted from 0.
  int i = 0;
  for (const auto& v : variants) {
    SCOPED_TRACE(i++);
    // Each variant overwrites the same file, because the path appears in the expected dump.
    Write("e.nbc", v.text, v.encoding);
    EXPECT_EQ(Load("e.nbc"), expected);
  }
}

TEST_F(SkinTest, AFileWithoutObjectsFailsInBothEncodings) {
  // The keywords in this skin set a title and a width but open no object, which is not enough for
  // a load to succeed.
  for (SkinEncoding encoding : {SkinEncoding::Utf16Bom, SkinEncoding::Utf8}) {
    Write("k.nbc", L";TITLE\nOnly keywords\n;WIDTH\n100\n", encoding);
    // Uses a layout of its own, as the test needs the return value and the members, not a dump.
    // The file has to be set before LoadSkin.
    CSkinLayout layout(nullptr, 0, nullptr);
    layout.SetSkinFile(L"\\skins\\k.nbc", false);
    EXPECT_FALSE(layout.LoadSkin(RECT{0, 0, 240, 320}, false, false, false, false));
    EXPECT_FALSE(layout.m_loaded);
    // The list may be empty or begin with an empty slot; both mean that no object was made.
    EXPECT_TRUE(layout.m_objects.empty() || !layout.m_objects.front());
  }
  // A file that does not exist fails through the same return value as a file without objects.
  CSkinLayout missing(nullptr, 0, nullptr);
  missing.SetSkinFile(L"\\skins\\missing.nbc", false);
  EXPECT_FALSE(missing.LoadSkin(RECT{0, 0, 240, 320}, false, false, false, false));
}

TEST_F(SkinTest, ALongLineArrivesAsPiecesOf1023CharactersEachCounted) {
  for (SkinEncoding encoding : {SkinEncoding::Utf16Bom, SkinEncoding::Utf8}) {
    Write("l.nbc", L";TEXT\n" + std::wstring(1100, L'a') + L"\n1,2,3,4\n\n;TEXT\nnext\n", encoding);
    const std::wstring dump = Load("l.nbc");
    // The quotes around each piece prove the split falls exactly at 1023, with no character lost
    // or doubled.
    EXPECT_NE(dump.find(L"lines \"" + std::wstring(1023, L'a') + L"\" \"" + std::wstring(77, L'a') +
                        L"\" \"1,2,3,4\""),
              std::wstring::npos);
    // Catches a reader that splits the line correctly but counts it once.
    EXPECT_NE(dump.find(L"  2 line 6 at "), std::wstring::npos) << plat::WideToUtf8(dump);
  }
}

TEST_F(SkinTest, NestedWindowBlocks) {
  // The page files have to exist before w.nbc is loaded, or the pages would be dumped as
  // not-loaded.
  Write("p1.nbx", L";WIDTH\n100\n;TEXT\none\n");
  // Declares a height but no width. In this page W and H come out as 240 and 320, not as the
  // declared 50.
  Write("p2.nbx", L";HEIGHT\n50\n;TEXT\ntwo\n0,0,W,H\n");
  // The empty lines after INITIAL and POPUP do count, unlike those after the five-line blocks: the
  // sixth line had already completed the block, so the empty line is read as an ordinary one. That
  // gives 6, 13, 18 and 25 for the second to fifth ;WINDOW.
  Write("w.nbc",
        L";WINDOW-3\n0,0,16,16\ntab1.png\np1.nbx\n0,40,240,100\n\n"
        L";WINDOW-3\n0,16,16,16\n#VOID#\np2.nbx\n0,40,,\nINITIAL\n\n"
        L";WINDOW-3\n0,0,1,1\nx.png\np1.nbx\n0,0,1,1\n\n"
        L";WINDOW-3\n0,0,1,1\nx.png\np3.nbx\n0,0,1,1\nPOPUP\n\n"
        L";WINDOW\nab\n;TEXT\ntop\n");
  // The short lines that end blocks early ("\n" after p1, "ab\n") are not counted: ;TEXT is
  // line 26. The page keeps the block's width, the background and offset, over its own ;WIDTH.
  EXPECT_EQ(
      Load("w.nbc"),
      L"layout \"\\skins\\w.nbc\" units 0 0 0 0 4 nesting 2\n"
      L"  window 3 line 1 at 0,40 pages 2 current 1\n"
      L"    page \"\\skins\\p1.nbx\" width 240 height 100 background \"\\SKINS\\TAB1.PNG\" at 0,0 size 16 16 "
      L"nesting 2\n"
      L"      2 line 3 at 0,0 size -9999 0 lines \"one\"\n"
      L"    page \"\\skins\\p2.nbx\" height 50 background \"\" at 0,16 size 16 16 nesting 2\n"
      L"      2 line 3 at 0,0 size 240 320 lines \"two\" \"0,0,W,H\"\n"
      L"  window -1 line 25 at 0,0 pages 1 current 0\n"
      L"    page \"\" not-loaded nesting 0\n"
      L"  2 line 26 at 0,0 size -9999 0 lines \"top\"\n");
}

TEST_F(SkinTest, APopupBlockAddsNoPageToTheWindowItMade) {
  Write("w.nbc", L";WINDOW-1\n0,0,1,1\nx.png\np.nbx\n5,6,7,8\nPOPUP\n;TEXT\nx\n");
  EXPECT_EQ(Load("w.nbc"),
            L"layout \"\\skins\\w.nbc\" units 0 0 0 0 4 nesting 1\n"
            L"  window 1 line 1 at 5,6 pages 0 current -1\n"
            L"  2 line 7 at 0,0 size -9999 0 lines \"x\"\n");
}

// Number 3 is already open in the top layout, so the block inside the branch adds its page there
// and the branch holds only the text object. The page keeps the depth of the place that named it:
// the top is level 1, the branch 2, so p2.nbx is at 3, while p1.nbx, named at the top, is at 2.
TEST_F(SkinTest, AWindowBlockInABranchAddsToTheEnclosingWindow) {
  Write("p1.nbx", L";TEXT\none\n");
  Write("p2.nbx", L";TEXT\ntwo\n");
  Write("b.nbc",
        L";WINDOW-3\n0,0,1,1\n#VOID#\np1.nbx\n0,0,10,10\n\n"
        L";IF-VGA-BEGIN\n;WINDOW-3\n0,0,1,1\n#VOID#\np2.nbx\n0,0,10,10\n\n;TEXT\ninside\n;END\n");
  EXPECT_EQ(Load("b.nbc"),
            L"layout \"\\skins\\b.nbc\" units 0 0 0 0 4 nesting 3\n"
            L"  window 3 line 1 at 0,0 pages 2 current 0\n"
            L"    page \"\\skins\\p1.nbx\" width 10 height 10 background \"\" at 0,0 size 1 1 nesting 2\n"
            L"      2 line 1 at 0,0 size -9999 0 lines \"one\"\n"
            L"    page \"\\skins\\p2.nbx\" width 10 height 10 background \"\" at 0,0 size 1 1 nesting 3\n"
            L"      2 line 1 at 0,0 size -9999 0 lines \"two\"\n"
            L"  14 line 6 at 0,0 size -9999 0 if \"VGA\" block\n"
            L"    then nesting 3\n"
            L"      2 line 12 at 0,0 size -9999 0 lines \"inside\"\n");
}

// A chain of pages each one level deeper: depth 17 is refused with the log line and stays empty.
TEST_F(SkinTest, NestingDeeperThan16IsNotRead) {
  // File n opens a window numbered n. The numbers must differ, because a block that repeats the
  // number of an enclosing window would add its page to that window. The first file is level 1, so
  // file n is read at depth n.
  for (int n = 1; n <= 17; ++n) {
    const std::wstring next = L"d" + std::to_wstring(n + 1) + L".nbx";
    Write(
        n == 1 ? "d1.nbc" : "d" + std::to_string(n) + ".nbx",
        L";WINDOW-" + std::to_wstring(n) + L"\n0,0,1,1\n#VOID#\n" + next + L"\n0,0,10,10\n\n;TEXT\nlevel\n");
  }
  const std::wstring dump = Load("d1.nbc");
  EXPECT_EQ(Count(dump, L"page \""), 16u);  // d2 to d17; d17 is made but not read, so d18 never is
  // The top layout reports the deepest level reached below it, counting the one that was refused.
  EXPECT_NE(dump.find(L"layout \"\\skins\\d1.nbc\" units 0 0 0 0 4 nesting 17\n"), std::wstring::npos);
  EXPECT_NE(
      dump.find(L"page \"\\skins\\d17.nbx\" not-loaded width 10 height 10 background \"\" at 0,0 size 1 1 "
                L"nesting 17\n"),
      std::wstring::npos)
      << plat::WideToUtf8(dump);
  // One text object for each file that was read, d1 to d16. The seventeenth would show up here if
  // its content had been parsed.
  EXPECT_EQ(Count(dump, L"lines \"level\""), 16u);
  const std::wstring log = ReadLog();
  EXPECT_NE(
      log.find(L"Processing skin aborting - nesting too deep - stopped after \\skins\\d17.nbx - depth 17"),
      std::wstring::npos);
}

TEST_F(SkinTest, DeeplyNestedConditionalsStopAtTheDepthLimit) {
  std::wstring skin;
  for (int i = 0; i < 17; ++i) skin += L";IF-DAYTIME-BEGIN\n";
  skin += L";TEXT\ndeep\n";
  for (int i = 0; i < 17; ++i) skin += L";END\n";
  Write("c.nbc", skin);
  const std::wstring dump = Load("c.nbc");
  EXPECT_NE(dump.find(L"nesting 17"), std::wstring::npos);
  EXPECT_NE(ReadLog().find(L"nesting too deep - stopped after \\skins\\c.nbc - depth 17"),
            std::wstring::npos);
}

// Sixteen windows whose pages are the skin itself: each level opens the windows its ancestors
// do not have, which without a budget would parse the file some 2^15 times.
TEST_F(SkinTest, ASelfIncludingSkinStopsAtTheLoadBudget) {
  // The text object comes first, so each level has an object before its windows are opened.
  std::wstring skin = L";TEXT\nself\n\n";
  for (int id = 1; id <= 16; ++id)
    skin += L";WINDOW-" + std::to_wstring(id) + L"\n0,0,1,1\n#VOID#\ns.nbc\n0,0,10,10\n\n";
  Write("s.nbc", skin);
  // The layout is kept in the test so that it can be loaded a second time below.
  CSkinLayout layout(nullptr, 0, nullptr);
  const std::wstring dump = LoadInto(&layout, "s.nbc");
  // Running out of budget cuts the load short but does not fail it; what was read up to then stays
  // usable.
  EXPECT_TRUE(layout.m_loaded);
  // An upper bound and not an exact number: what matters is that the count stays within the budget
  // for the whole load, not for each level.
  EXPECT_LE(Count(dump, L"page \""), static_cast<size_t>(CSkinLoadBudget::kMaxLayouts));
  const std::wstring log = ReadLog();
  // Many levels are still open when the budget runs out, yet only one line is logged for the load.
  EXPECT_EQ(Count(log, L"Processing skin aborting - too much to load - stopped after \\skins\\s.nbc"), 1u);

  // A later load has a budget of its own.
  layout.LoadSkin(RECT{0, 0, 240, 320}, false, false, false, false);
  // The log keeps the line of the first load, so a total of two means one more from the second. A
  // budget carried over or a message shown once per layout would break this count.
  EXPECT_EQ(Count(ReadLog(), L"Processing skin aborting - too much to load"), 2u);
}

TEST_F(SkinTest, UnknownTemperatureUnitsAreLoggedAndCelsiusUsed) {
  // The option is set to 1 so that the 0 in the dump cannot be the user's own setting showing
  // through.
  g_unitsOptions.TemperatureUnits = 1;
  Write("u.nbc", L";TEMP-UNITS xyz\n;TEXT\nx\n");
  EXPECT_NE(Load("u.nbc").find(L"units 0 "), std::wstring::npos);
  EXPECT_NE(ReadLog().find(L"Convert temperature unit string - do not understand \"xyz\""),
            std::wstring::npos);
}

// The branch belongs to a one-line conditional, and the unit is set whether or not the condition
// holds, as parsing builds the branch without choosing it. The top layout therefore shows 1 as its
// first unit.
TEST_F(SkinTest, UnitsDeclaredInABranchReachTheTopLayout) {
  Write("u.nbc", L";IF-DAYTIME\n;TEMP-UNITS F\n;TEXT\nx\n\n;TEXT\ny\n");
  EXPECT_NE(Load("u.nbc").find(L"layout \"\\skins\\u.nbc\" units 1 0 0 0 4"), std::wstring::npos);
}

}  // namespace
}  // namespace nbtest

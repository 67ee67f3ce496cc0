// Fonts and text: measuring with colour codes, where glyphs are drawn (line
// steps, centring, colours), wrapping, the hover text, fonts loaded on use and
// freed when idle on the test clock, and tables or cels that do not hold what
// they claim.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinFont.h"
#include "kit/CelWriter.h"
#include "kit/FontWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The comma expression runs setenv while statics are initialised, before any test body, and then
// yields true. SetUp asserts the value, which ties the setting to each test. The table test needs
// it, because it reads the log from captured stderr.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

constexpr u8 kHeight = 10;
constexpr u32 kFrames = 256;

// Advances differ per letter so that a sum shows which characters were counted: 10 + 20 is A and B
// alone, 78 is the same two with the three characters of a colour code between them. Changing one
// value changes expected numbers throughout the fixture's tests.
u8 Advance(u16 c) {
  switch (c) {
    case 'A': return 10;
    case 'B': return 20;
    case 0xFF: return 3;
    case 'c': return 40;
    case '4': return 5;
    case '9': return 6;
    case ' ': return 2;
    default: return 8;
  }
}

// One record per code from 0 to count - 1, with the frame number equal to the code. A recorded
// "glyph 65" is therefore an 'A', and "glyph 0" shows that record 0 was used instead.
std::vector<vqdata::FontGlyph> Glyphs(u32 count) {
  std::vector<vqdata::FontGlyph> g;
  for (u32 c = 0; c < count; ++c) g.push_back({static_cast<u16>(c), Advance(static_cast<u16>(c)), static_cast<u16>(c)});
  return g;
}

// Every image and rectangle call, as "what frame x y colour blend".
std::vector<std::string> gCalls;
// The renderer passes blend before colour, but the string puts colour first. Expected strings such
// as "glyph 65 100 50 9 5" mean colour 9, blend 5.
u32 RecordGlyph(CelContext* cel, i32 x, i32 y, u32, u32 blend, u32 color) {
  gCalls.push_back("glyph " + std::to_string(cel->nFrame) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                   std::to_string(color) + " " + std::to_string(blend));
  return 1;
}
// Here the last two numbers are the rows skipped and the rows drawn, not colour and blend.
void RecordRows(CelContext* cel, i32 x, i32 y, i32 skip, i32 rows, u32) {
  gCalls.push_back("rows " + std::to_string(cel->nFrame) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                   std::to_string(skip) + " " + std::to_string(rows));
}
void RecordRect(i32 l, i32 t, i32 r, i32 b, u8 color, u32 blend) {
  gCalls.push_back("rect " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                   std::to_string(b) + " " + std::to_string(color) + " " + std::to_string(blend));
}
// Installed by address and used until TearDown clears the renderers, so it has static storage
// rather than living in SetUp.
RendererInterface gRenderer;

// Milliseconds on the fake clock. Time moves only when a test adds to it, which makes the idle
// limits exact.
u64 gNow = 0;
u64 Now() { return gNow; }

// Widens byte by byte through unsigned char. With a signed char, 0xFF would be extended to 0xFFFF
// and no longer start a colour code.
std::u16string U(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out += static_cast<char16_t>(c);
  return out;
}

class WinFont : public testing::Test {
 protected:
  // Prepares files, renderer and clock but leaves VqWinInitFonts to each test, so that a test can
  // replace a font file before it is read.
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    FileSystemStart(1, 0);
    KFileSetBasePath((PlatHostToGamePath(m_root.Path()) + "\\").c_str());
    // Starts from the recording renderer's full table and swaps in just the three calls whose
    // arguments matter here. The copy has to be complete before it is installed and graphics
    // start.
    gRenderer = *vqgfxtest::RecordingRenderer();
    gRenderer.DrawImageRecolored = RecordGlyph;
    gRenderer.DrawImageRows = RecordRows;
    gRenderer.DrawFilledRect = RecordRect;
    vqgfxtest::InstallRenderer(1, &gRenderer);
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
    gNow = 1000000;
    PlatSetClockSource(Now);
    for (const char* name : {"Font16", "Font8", "Font6", "Font30"}) WriteFont(name, vqdata::BuildFontTable(kHeight, Glyphs(256)));
    gCalls.clear();
  }
  // Undoes SetUp roughly in reverse: the fonts go while graphics and the file system are still up,
  // and the file system goes last.
  void TearDown() override {
    VqWinFreeFonts();
    PlatSetClockSource(nullptr);
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    KFileDestroy();
  }
  // Writes a cel of 4 x 10 frames and a table side by side. The two are built independently, so a
  // caller can give a table more glyphs than the cel has frames, or a table cut short. Existing
  // files of that name are replaced.
  void WriteFont(const std::string& name, const std::vector<u8>& table, u32 frames = kFrames) {
    fs::path folder = fs::path(m_root.Path()) / "DATA/LOCAL/Font/Latin";
    fs::create_directories(folder);
    vqdata::CelSource source;
    std::string error;
    ASSERT_TRUE(vqdata::ParseCelSource("size 4 " + std::to_string(kHeight) + "\nframes " + std::to_string(frames) +
                                           "\nshape fill 9\n",
                                       &source, &error))
        << error;
    std::vector<u8> cel = vqdata::BuildCel(source);
    // The strings are built from iterator ranges, so zero bytes inside the cel and the table are
    // kept.
    vqtest::WriteText((folder / (name + ".vc6")).string(), std::string(cel.begin(), cel.end()));
    vqtest::WriteText((folder / (name + ".tbl")).string(), std::string(table.begin(), table.end()));
  }
  vqtest::TempRoot m_root;
};

TEST_F(WinFont, MeasuresColourCodesByRule) {
  VqWinInitFonts();
  ASSERT_EQ(VqWinGetFontHeight(), kHeight);
  const std::u16string code = U("A\xFF" "c4B");
  // The plain width counts the code's three characters like any others, 78 in all, while the block
  // width on the next line leaves them out and gets 10 + 20.
  EXPECT_EQ(VqWinGetTextWidth(code.c_str()), 10 + 3 + 40 + 5 + 20);
  EXPECT_EQ(VqWinGetTextBlockWidth(code.c_str()), 30);
  // The wrapper's answer depends on how many characters it may look at. With 5, the 0xFF has only
  // four left counting itself and the code is measured as glyphs; with 6 it is recognised, leaving
  // A + B + A = 40.
  EXPECT_EQ(VqWinMeasureTextForWrap(code.c_str(), 5), 78);
  const std::u16string more = code + u"A";
  EXPECT_EQ(VqWinMeasureTextForWrap(more.c_str(), 6), 40);
  // A digit past '6' is no code to the wrapper.
  const std::u16string nine = U("A\xFF" "c9BA");
  EXPECT_EQ(VqWinMeasureTextForWrap(nine.c_str(), 6), 10 + 3 + 40 + 6 + 20 + 10);
  EXPECT_EQ(VqWinGetTextBlockWidth(nine.c_str()), 40);
  // Lines: the widest counts for the block, the first for the first line.
  const std::u16string lines = u"AB\nBBB\nA";
  EXPECT_EQ(VqWinGetTextBlockWidth(lines.c_str()), 60);
  EXPECT_EQ(VqWinGetFirstLineWidth(lines.c_str()), 30);
  // The newlines add no width, and the lines are summed rather than compared: 100, against 60 for
  // the block.
  EXPECT_EQ(VqWinGetTextWidth(lines.c_str()), 30 + 60 + 10);
  // Each line takes 16 tenths of the font height, so three lines of a 10 high font make 48. The
  // height is an integer sum with no remainder here.
  EXPECT_EQ(VqWinGetTextBlockHeight(lines.c_str()), 10 * 16 * 3 / 10);
  // A monster indicator counts as 'm'; a code cut off by the end counts 0.
  EXPECT_EQ(VqWinGetTextBlockWidth(U("A\xFFmx").c_str()), 18);
  // The lone 0xFF does not even add its own advance of 3. In the line before, the three characters
  // after A together add one advance of 8, not 3 + 8 + 8.
  EXPECT_EQ(VqWinGetTextBlockWidth(U("A\xFF").c_str()), 10);
}

TEST_F(WinFont, TypeableCharacters) {
  struct Row {
    char16_t c;
    bool typeable;
  };
  // The values sit on both sides of each edge: 0x20 to 0x7E, the pair 0x91 and 0x92, and 0xA0 to
  // 0xFE are accepted. 0xFF stays out, being the character that starts a colour code.
  for (Row r : {Row{0x1F, false}, {0x20, true}, {0x7E, true}, {0x7F, false}, {0x90, false}, {0x91, true},
                {0x92, true}, {0x93, false}, {0x9F, false}, {0xA0, true}, {0xFE, true}, {0xFF, false},
                {0x100, false}, {0x4E00, false}})
    EXPECT_EQ(VqWinIsTypeableChar(r.c), r.typeable) << std::hex << static_cast<u32>(r.c);
}

TEST_F(WinFont, DrawsLinesUpwardsWithColours) {
  VqWinInitFonts();
  // Lines go up the screen: the second is at 460 - 16 = 444. On it, three advances of 8 put the
  // space at 44, and its advance of 2 puts the 'r' at 46, the only glyph in colour 1 since the
  // code itself takes no room.
  VqWinDrawText(U("one\ntwo \xFF" "c1r").c_str(), 20, 460, 0, 0);
  const int up = 460 - 16 * kHeight / 10;
  EXPECT_THAT(gCalls, ElementsAre("glyph 111 20 460 0 5", "glyph 110 28 460 0 5", "glyph 101 36 460 0 5",
                                  "glyph 116 20 " + std::to_string(up) + " 0 5", "glyph 119 28 " + std::to_string(up) + " 0 5",
                                  "glyph 111 36 " + std::to_string(up) + " 0 5", "glyph 32 44 " + std::to_string(up) + " 0 5",
                                  "glyph 114 46 " + std::to_string(up) + " 1 5"));
  struct Row {
    const char* what;
    std::string text;
    u32 centre, color;
    std::vector<std::string> calls;
  };
  // All rows draw at x 100, y 50. In the two-line row the widest line is 40 and starts at 104; the
  // A is centred within it at 104 + (40 - 10) / 2 = 119, one step up at 34. The colour is the
  // code's last character minus '0', so '9' draws in 9 instead of the passed 3, and '=' gives 13,
  // which draws as 0.
  const std::vector<Row> rows = {
      {"centred: 4 in", "AB", 1, 0, {"glyph 65 104 50 0 5", "glyph 66 114 50 0 5"}},
      {"centred lines", "BB\nA", 1, 0, {"glyph 66 104 50 0 5", "glyph 66 124 50 0 5", "glyph 65 119 34 0 5"}},
      {"colour 9 skipped", "\xFF" "c9A", 0, 3, {"glyph 65 100 50 9 5"}},
      {"colour 13 is 0", "\xFF" "c=A", 0, 3, {"glyph 65 100 50 0 5"}},
      {"a code cut off ends the text", "A\xFF" "c", 0, 3, {"glyph 65 100 50 3 5"}},
      {"0xFF without c is a glyph", "\xFFz", 0, 3, {"glyph 255 100 50 3 5", "glyph 122 103 50 3 5"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    gCalls.clear();
    VqWinDrawText(U(r.text).c_str(), 100, 50, r.color, r.centre);
    std::vector<std::string> want = r.calls;
    EXPECT_EQ(gCalls, want);
  }
}

TEST_F(WinFont, ScrolledAndRowLimitedText) {
  VqWinInitFonts();
  // The pen starts at x + offset; glyphs at or left of x are skipped and the
  // text stops past x + width.
  VqWinDrawTextScrolled(u"AAAAAA", 100, 50, 2, -15, 20);
  // The pen starts at 100 - 15 = 85, so the glyphs at 85 and 95 are skipped, those at 105 and 115
  // are drawn, and the next at 125 lies beyond 100 + 20.
  EXPECT_THAT(gCalls, ElementsAre("glyph 65 105 50 2 5", "glyph 65 115 50 2 5"));
  gCalls.clear();
  VqWinDrawTextRows(u"A", 0, 0, -1, 3);
  EXPECT_TRUE(gCalls.empty());
  // Rows 2 to 4 of a 10 high glyph fit and are passed on as asked. In the next call 8 + 3 is more
  // than 10, and the whole glyph is drawn instead: skip 0, 10 rows. A negative skip, as above,
  // draws nothing.
  VqWinDrawTextRows(u"AB", 0, 0, 2, 3);
  VqWinDrawTextRows(u"A", 0, 0, 8, 3);
  EXPECT_THAT(gCalls, ElementsAre("rows 65 0 0 2 3", "rows 66 10 0 2 3", "rows 65 0 0 0 10"));
}

TEST_F(WinFont, WrapsAtBreakPlacesOrCutsWords) {
  VqWinInitFonts();
  struct Row {
    const char* what;
    std::u16string text;
    i32 width;
    std::vector<std::u16string> lines;
  };
  // Widths are exact limits: "AAA AAA " is 30 + 2 + 30 + 2 = 64 and still fits in 64. In the last
  // row the space is dropped from the second line's text but its width still counts: 2 + 20 fits
  // in 30, a third A would make 32.
  const std::vector<Row> rows = {
      {"fits, leading space kept", u" AAA", 40, {u" AAA"}},
      {"breaks after spaces", u"AAA AAA AAA", 64, {u"AAA AAA ", u"AAA"}},
      {"a long word is cut", u"AAAAAAAAAA", 35, {u"AAA", u"AAA", u"AAA", u"A"}},
      {"nothing fits: one character a line", u"BB", 5, {u"B", u"B"}},
      {"the space stays at the end", u"AAA  AAA", 45, {u"AAA  ", u"AAA"}},
      {"a cut line's leading space goes", u"AAA AAA", 30, {u"AAA", u"AA", u"A"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    u32 count = 0;
    // The result is a linked list that the caller must release. The loop copies each text into its
    // own string before the list is freed, so the comparison below does not touch released memory.
    TextLine* first = VqWinWrapText(r.text.c_str(), &count, r.width);
    std::vector<std::u16string> got;
    for (TextLine* l = first; l; l = l->next) got.push_back(l->text);
    VqWinFreeTextLines(first);
    EXPECT_EQ(got, r.lines);
    EXPECT_EQ(count, r.lines.size());
  }
}

TEST_F(WinFont, HoverTextBoxAndLimits) {
  VqWinInitFonts();
  // The box is 4 wider than the text on each side, so the first glyph is at 81 + 4 = 85. Its
  // bottom edge is 202 and the text sits 3 above it, at 199.
  VqWinSetHoverText(u"AB", 100, 200, 4, 1);
  VqWinDrawHoverText();
  // W = 30 + 8, H = 16, centred on 100; text baseline 3 tenths of the height up.
  EXPECT_THAT(gCalls, ElementsAre("rect 81 186 119 202 0 2", "glyph 65 85 199 4 5", "glyph 66 95 199 4 5"));
  gCalls.clear();
  // 1023 characters is the longest text accepted. One more is refused, and the draw then shows
  // nothing, not the "AB" set earlier.
  std::u16string longest(1023, u'A'), tooLong(1024, u'A');
  VqWinSetHoverText(tooLong.c_str(), 0, 0, 0, 0);
  VqWinDrawHoverText();
  EXPECT_TRUE(gCalls.empty());
  VqWinSetHoverText(longest.c_str(), 0, 0, 0, 0);
  VqWinDrawHoverText();
  EXPECT_FALSE(gCalls.empty());
  gCalls.clear();
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  VqWinDrawHoverText();
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(WinFont, LoadedOnUseAndFreedWhenIdle) {
  VqWinInitFonts();
  EXPECT_TRUE(VqWinFontIsLoaded(1));
  EXPECT_FALSE(VqWinFontIsLoaded(0));
  // VqWinSetFont returns the font that was current before the call: 1 here, 1 again when switching
  // to 0, and 0 when switching to 6.
  EXPECT_EQ(VqWinSetFont(1), 1u);
  EXPECT_EQ(VqWinSetFont(0), 1u);  // loads font 0; the first sweep frees nothing yet used
  EXPECT_TRUE(VqWinFontIsLoaded(0));
  EXPECT_TRUE(VqWinFontIsLoaded(1));
  // 241 ticks of 1024 ms later font 1 is idle, but the sweep waits for 600.
  gNow += 241 * 1024;
  EXPECT_EQ(VqWinSetFont(6), 0u);
  EXPECT_TRUE(VqWinFontIsLoaded(1));
  gNow += 400 * 1024;
  VqWinSetFont(6);  // the current font: no sweep
  EXPECT_TRUE(VqWinFontIsLoaded(1));
  // A real change of font runs the sweep. By now 241 + 400 = 641 ticks have passed, more than the
  // 600 it waits for, and font 1 has not been selected in that time.
  VqWinSetFont(0);
  EXPECT_FALSE(VqWinFontIsLoaded(1));
  EXPECT_TRUE(VqWinFontIsLoaded(6));  // just used
  EXPECT_TRUE(VqWinFontIsLoaded(0));
  // Its table stayed: measuring works, and the cel comes back on use.
  VqWinSetFont(1);
  EXPECT_TRUE(VqWinFontIsLoaded(1));
  // The advance comes from the table, so this holds whether or not the cel has been dropped in
  // between.
  EXPECT_EQ(VqWinGetTextWidth(u"A"), 10);
}

TEST_F(WinFont, TablesAndCelsThatDoNotHoldTheirGlyphs) {
  std::vector<u8> shortTable = vqdata::BuildFontTable(kHeight, Glyphs(256));
  // A table is a 12-byte header followed by 14-byte records. Cutting it to 255 records leaves it
  // one short of the 256 it was built with.
  shortTable.resize(12 + 14 * 255);
  WriteFont("Font16", shortTable);
  testing::internal::CaptureStderr();
  VqWinInitFonts();
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Font16.tbl"));
  // A refused table leaves the font with height 0, and measuring and drawing then do nothing
  // instead of reading records that are not there.
  EXPECT_EQ(VqWinGetFontHeight(), 0u);
  EXPECT_EQ(VqWinGetTextWidth(u"AB"), 0);
  VqWinDrawText(u"AB", 0, 0, 0, 0);
  EXPECT_TRUE(gCalls.empty());
  // Frees the fonts so that the next VqWinInitFonts reads the replaced file.
  VqWinFreeFonts();

  // 40 records: codes past them read record 0; frames past the cel's are not drawn.
  WriteFont("Font16", vqdata::BuildFontTable(kHeight, Glyphs(40)), 36);
  VqWinInitFonts();
  EXPECT_EQ(VqWinGetTextWidth(u"A!"), 8 + 8);
  // 'A' is 65, past the 40 records, and so draws frame 0. '!' and '#' are 33 and 35 and draw
  // themselves. '&' is 38: it has a record, but the cel ends at frame 35, so it is left out.
  VqWinDrawText(u"A!#&", 0, 0, 0, 0);
  EXPECT_THAT(gCalls, ElementsAre("glyph 0 0 0 0 5", "glyph 33 8 0 0 5", "glyph 35 16 0 0 5"));
  VqWinFreeFonts();

  // With no records at all there is not even a record 0 to fall back on, so width and drawing must
  // both come out empty.
  WriteFont("Font16", vqdata::BuildFontTable(kHeight, {}));
  VqWinInitFonts();
  gCalls.clear();
  EXPECT_EQ(VqWinGetTextWidth(u"AB"), 0);
  VqWinDrawText(u"AB", 0, 0, 0, 0);
  EXPECT_TRUE(gCalls.empty());
}

// The kit's own fonts: each loads with its height, measures by its table's
// advances and draws a second line a line step above the first; the kit's
// 40-record table reads record 0 for codes past its records.
TEST_F(WinFont, TheKitsFontsMeasureAndDrawByTheirTables) {
  const fs::path folder = fs::path(m_root.Path()) / "DATA/LOCAL/Font/Latin";
  std::map<std::string, std::pair<u32, std::vector<u8>>> tables;
  // Replaces the fonts written by SetUp, in the folder it created, and keeps each height and table
  // for comparison with what the loader reports.
  for (const char* name : vqdata::kFontNames) {
    vqdata::FontSource source;
    std::string error;
    ASSERT_TRUE(vqdata::ParseFontSource(vqtest::ReadText(vqtest::SourceDir() + "/data/gfx/font/" + name + ".txt"),
                                        &source, &error))
        << name << ": " << error;
    std::vector<u8> cel, table;
    vqdata::BuildFont(source, &cel, &table);
    vqtest::WriteText((folder / (std::string(name) + ".vc6")).string(), std::string(cel.begin(), cel.end()));
    vqtest::WriteText((folder / (std::string(name) + ".tbl")).string(), std::string(table.begin(), table.end()));
    tables[name] = {source.height, table};
  }
  VqWinInitFonts();
  for (FontId id = 0; id < FONT_COUNT; ++id) {
    const std::string name = vqdata::kFontNames[id];
    SCOPED_TRACE(name);
    const auto& [height, table] = tables[name];
    VqWinSetFont(id);
    EXPECT_EQ(VqWinGetFontHeight(), height);
    // Reads the advance straight from the file's bytes: past the 12-byte header, 14 bytes per
    // code, fourth byte of the record. The expected widths thus do not depend on the code being
    // tested.
    auto advance = [&](char c) { return static_cast<i32>(table[12 + 14 * static_cast<u8>(c) + 3]); };
    EXPECT_EQ(VqWinGetTextWidth(u"one"), advance('o') + advance('n') + advance('e'));
    gCalls.clear();
    VqWinDrawText(u"on\nt", 20, 460, 0, 0);
    // The integer division must match the drawing code's rounding: a height of 11 would give 176 /
    // 10 = 17.
    const i32 step = static_cast<i32>(height) * 16 / 10;
    EXPECT_THAT(gCalls, ElementsAre("glyph 111 20 460 0 5", "glyph 110 " + std::to_string(20 + advance('o')) + " 460 0 5",
                                    "glyph 116 20 " + std::to_string(460 - step) + " 0 5"));
  }
  VqWinFreeFonts();

  // Only the table is cut; the full cel stays in the folder, so frame 0 can still be drawn for the
  // 'A'.
  std::vector<u8> cut = tables["Font16"].second;
  ASSERT_TRUE(vqdata::BreakFontTable("records40", &cut));
  vqtest::WriteText((folder / "Font16.tbl").string(), std::string(cut.begin(), cut.end()));
  VqWinInitFonts();
  EXPECT_EQ(VqWinGetTextWidth(u"A"), 0);  // record 0: a control code of no advance
  // '!' is code 33, inside the 40 records, so it keeps its own advance. That same advance is where
  // the next glyph starts below.
  EXPECT_EQ(VqWinGetTextWidth(u"!"), cut[12 + 14 * '!' + 3]);
  gCalls.clear();
  VqWinDrawText(u"!A", 0, 0, 0, 0);
  EXPECT_THAT(gCalls, ElementsAre("glyph 33 0 0 0 5", "glyph 0 " + std::to_string(cut[12 + 14 * '!' + 3]) + " 0 0 5"));
}

}  // namespace

// Shared panel services: pictures by short name, the box frame's pieces,
// colour codes of display texts, the cursor item's drop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Platform/PlatWindow.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/UIShared.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// Exercises the picture, box frame, colour code and cursor item helpers that panels share.
// Outgoing messages land in gSent through Catch, which stands in for the transport and reports the
// full length as sent. Draws go to a recording renderer, installed before the graphics start, and
// Drawn turns its log lines back into frames and points. The kit's data is opened once for the
// suite, while graphics and shared pictures are set up and freed around each test.
std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

class UIShared : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    PlatLayerSetHeadless(true);
    vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
    // The two characters that start a colour code; the digit after them picks the colour, so a
    // whole code takes three characters.
    m_code = StringTableGetString(3994);
    ASSERT_EQ(m_code.size(), 2u) << "the kit's colour code";
  }
  void TearDown() override {
    UISharedFree();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
  }
  // The frames of the named picture drawn, at their points.
  struct Piece {
    u32 frame;
    i32 x, y;
    // Lets whole lists be compared, so a test checks the drawing order as well as the points.
    bool operator==(const Piece&) const = default;
  };
  static std::vector<Piece> Drawn(const std::string& name) {
    std::vector<Piece> pieces;
    // The # closes the name, so a picture whose name merely begins with this one does not match,
    // and the numbers to parse follow directly.
    const std::string key = "DrawImage cel:" + name + "#";
    for (const std::string& line : vqgfxtest::RecordingLog()) {
      if (line.rfind(key, 0) != 0) continue;
      Piece p{};
      std::sscanf(line.c_str() + key.size(), "%u %d %d", &p.frame, &p.x, &p.y);
      pieces.push_back(p);
    }
    return pieces;
  }
  std::u16string m_code;
};

TEST_F(UIShared, PicturesLoadByTheirShortNameOnce) {
  CelFile* cel = LoadUIImage("CURSOR\\focus16");
  ASSERT_NE(cel, nullptr);
  EXPECT_STREQ(VqCMPCelFileGetName(cel), "DATA\\GLOBAL\\UI\\CURSOR\\focus16");
  // A picture from LoadUIImage is the caller's to free. The buy and sell buttons' picture below is
  // kept by the shared code until UISharedFree, and the next request loads it again.
  FreeArchiveFile(cel);
  EXPECT_EQ(LoadUIImage("CURSOR\\nothing"), nullptr);
  CelFile* buySell = UIGetBuySellButtonCel();
  ASSERT_NE(buySell, nullptr);
  EXPECT_EQ(UIGetBuySellButtonCel(), buySell);
  UISharedFree();
  EXPECT_NE(UIGetBuySellButtonCel(), nullptr);
}

TEST_F(UIShared, TheBoxFrameRunsOnePieceCounterOverItsEdges) {
  CelFile* pieces = LoadArchiveFile("DATA\\GLOBAL\\UI\\menu\\boxpieces", 0);
  ASSERT_NE(pieces, nullptr);
  ASSERT_EQ(VqCMPCelFileGetFramesPerDir(pieces), UI_BOX_FRAME_PIECES);
  const std::string name = "DATA\\GLOBAL\\UI\\menu\\boxpieces";
  // 50 x 30: r 51, b 31; top from 12 while < 38 (12, 24, 36), bottom from
  // 13 (13, 25, 37), left from 22 while < 30 (22), right from 24 (24).
  vqgfxtest::RecordingClear();
  UIDrawBoxFrame(pieces, UIRect{0, 0, 50, 30});
  // In drawing order: three top pieces, three bottom, one left, one right, then the corners. The
  // right corners stand at r - 12 = 39 and the lower ones at b + 1 = 32.
  const std::vector<Piece> wide = {{3, 12, 12},  {4, 24, 12},  {5, 36, 12},  {20, 13, 41}, {21, 25, 41},
                                   {16, 37, 41}, {11, -4, 22},   {15, 44, 24}, {0, 0, 12},   {1, 39, 12},
                                   {8, 0, 32},   {9, 39, 32}};
  EXPECT_EQ(Drawn(name), wide);
  // Narrower than 26 pixels: corners only (and a side piece when tall enough).
  vqgfxtest::RecordingClear();
  UIDrawBoxFrame(pieces, UIRect{100, 100, 124, 110});
  // Here r is 125 and b is 111. The top run would start at 112 and must stay below 112, and the
  // left would start at 122 with 110 as its bound, so no edge piece fits.
  const std::vector<Piece> narrow = {{0, 100, 112}, {1, 113, 112}, {8, 100, 112}, {9, 113, 112}};
  EXPECT_EQ(Drawn(name), narrow);
  vqgfxtest::RecordingClear();
  UIDrawBoxFrame(nullptr, UIRect{0, 0, 50, 30});
  EXPECT_TRUE(Drawn(name).empty());
  FreeArchiveFile(pieces);
}

TEST_F(UIShared, ColourCodesAreAddedAndStripped) {
  const std::u16string c = m_code;
  struct Case {
    std::u16string text, added, stripped;
  };
  // Adding puts the new code in front and keeps those already there. Stripping removes codes
  // standing back to back, but leaves a final prefix with no digit after it.
  const Case cases[] = {
      {u"", u"", u""},
      {u"Gold", c + u"4Gold", u"Gold"},
      {c + u"1" + c + u"2Red", c + u"4" + c + u"1" + c + u"2Red", u"Red"},
      {u"ab" + c + u"3cd" + c, c + u"4ab" + c + u"3cd" + c, u"abcd" + c},
  };
  for (const Case& k : cases) {
    char16_t buffer[64] = {};
    // copy writes no terminator; the zeroed buffer supplies it here.
    k.text.copy(buffer, k.text.size());
    UITextAddColour(buffer, 64, 4);
    EXPECT_EQ(std::u16string(buffer), k.added);
    k.text.copy(buffer, k.text.size());
    // The buffer still holds the longer coloured text, so the end has to be set by hand this time.
    buffer[k.text.size()] = 0;
    UITextStripColours(buffer);
    EXPECT_EQ(std::u16string(buffer), k.stripped);
  }
  // The code goes in front even of a full buffer, the text's end cut off.
  char16_t small[6] = u"Hello";
  // Six places hold the three of the code, two letters and the terminator, which leaves "He" of
  // "Hello".
  UITextAddColour(small, 6, 1);
  EXPECT_EQ(std::u16string(small), c + u"1He");
  // Any length strips.
  std::u16string longText;
  for (int i = 0; i < 300; ++i) longText += c + u"2x";
  std::vector<char16_t> big(longText.begin(), longText.end());
  big.push_back(0);
  // 1200 characters go in, four for each x, and 300 come out.
  UITextStripColours(big.data());
  EXPECT_EQ(std::u16string(big.data()), std::u16string(300, u'x'));
  char16_t upper[] = u"ab\u00e9\u0101";
  UITextToUpper(upper);
  EXPECT_EQ(std::u16string(upper), u"AB\u00c9\u0101");
}

TEST_F(UIShared, TheCursorItemDropsByItsIdAndUnitFlagsSetAndClear) {
  ClientSetTransportSend(Catch);
  SendResetLastMessage();
  gSent.clear();
  UISendCursorItemDrop();
  // With no item on the cursor nothing is sent.
  EXPECT_TRUE(gSent.empty());
  Unit item{};
  item.eType = UNIT_ITEM;
  item.dwUnitId = 0x01020304;
  SetCursorItem(&item);
  UISendCursorItemDrop();
  // The item lives on this test's stack, so the cursor must let go of it before the test ends.
  SetCursorItem(nullptr);
  ASSERT_EQ(gSent.size(), 1u);
  // The id 0x01020304 goes out low byte first as 4, 3, 2, 1, twice after the command byte.
  EXPECT_EQ(gSent[0], (std::vector<u8>{0x27, 4, 3, 2, 1, 4, 3, 2, 1}));
  ClientSetTransportSend(nullptr);
  ClientUnitSetFlag(&item, 0x12, 1);
  // A last argument of 0 clears the bits: 0x12 without 0x2 leaves 0x10.
  ClientUnitSetFlag(&item, 0x2, 0);
  EXPECT_EQ(item.dwFlags, 0x10u);
  ClientUnitSetFlag(nullptr, 1, 1);
}

}  // namespace

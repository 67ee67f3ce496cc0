// The text layer: message lines and their history, the chat and event
// messages that add them, the units' overhead boxes and their placement.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "UIPanelKit.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/MsgItems.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/text.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/PlayerList.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqWin/Src/VqWinFont.h"
#include "WidgetKit.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqGame/PLAYER/PlrSave.h"

namespace {

using vqtest::S;
using vqtest::Text;
using vqtest::Utf;

// The message list is oldest first, so its last entry is the newest line; the history runs the
// other way. An empty list gives null.
const TextMessage* Last(const TextMessage* m) {
  while (m && m->next) m = m->next;
  return m;
}
// Counts screen lines rather than messages, since a long text is one message with a lineCount of
// up to six.
u32 Lines() {
  u32 n = 0;
  for (const TextMessage* m = TextGetMessages(); m; m = m->next) n += m->lineCount;
  return n;
}

constexpr u32 kOwnId = 1, kAnnId = 7;

// Builds the bytes of chat and event messages and calls the client's handlers on them directly,
// with no server or dispatcher between. It also makes units at chosen screen points for the
// overhead tests.
class TextLayerKit : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqWinInitFonts();
    // The player unit takes the id under which "Hero" is entered in the roster, so the two stand
    // for the same player; Ann is the other one.
    m_player.dwUnitId = kOwnId;
    RosterAddPlayer(kOwnId, 0, "Hero", 1, 0xFFFF, 0, "");
    RosterAddPlayer(kAnnId, 1, "Ann", 1, 0xFFFF, 0, "");
    // The mode outlives a test, and one test below leaves it at 3, so each test starts again from
    // 0.
    ViewSetShiftMode(0);
  }
  void TearDown() override {
    TextFreeMessagesAndHistory();
    // These units belong to the fixture and were not entered in the client's table, so their texts
    // are freed here one by one. A null text removes the one a unit has.
    for (Unit& u : m_units) TextSetUnitOverheadText(&u, nullptr, 0);
    TextSetUnitOverheadText(&m_player, nullptr, 0);
    RosterFreeAll();
    ClientUnitsFreeAll();
    VqWinFreeFonts();
    UIPanelKit::TearDown();
  }
  // 0x26 as the server lays it out.
  static void Chat(u32 type, u32 language, u32 unitType, u32 id, u32 colour, const char* name, const std::string& text) {
    std::vector<u8> m = {0x26, static_cast<u8>(type), static_cast<u8>(language), static_cast<u8>(unitType)};
    // The id goes in low byte first, so 40 becomes 40, 0, 0, 0. The header is ten bytes long, and
    // the name and the text follow, each with its own terminator: "Bob" and "hi" make 17 bytes in
    // all.
    for (u32 i = 0; i < 4; ++i) m.push_back(static_cast<u8>(id >> (8 * i)));
    m.push_back(static_cast<u8>(colour));
    m.push_back(0);
    // The name goes in at full length, so cutting it to 15 characters is left to the client, and
    // one of the chat cases checks that.
    m.insert(m.end(), name, name + std::strlen(name));
    m.push_back(0);
    m.insert(m.end(), text.begin(), text.end());
    m.push_back(0);
    ClientMsgChat(m.data());
  }
  static void Event(u32 code, u32 colour, u32 parameter, u32 sub, const char* name1, const char* name2,
                    i32 unique = -1) {
    u8 m[40] = {0x5A, static_cast<u8>(code), static_cast<u8>(colour)};
    std::memcpy(m + 3, &parameter, 4);
    m[7] = static_cast<u8>(sub);
    // Sixteen bytes are copied, so a 16-character name fills its field and leaves no terminator.
    // The client has to stop at 15 by itself, as the case with "Abcdefghijklmnop" expects.
    std::strncpy(reinterpret_cast<char*>(m + 8), name1, 16);
    std::strncpy(reinterpret_cast<char*>(m + 24), name2, 16);
    // The class number shares its bytes with the start of the second name and overwrites them, low
    // byte first: 9999 is 0x270F and goes in as 0x0F, 0x27. The default of -1 leaves name2 alone.
    if (unique >= 0) {
      m[24] = static_cast<u8>(unique);
      m[25] = static_cast<u8>(unique >> 8);
    }
    ClientMsgGameEvent(m);
  }
  // A unit standing at the screen point (x, y) of the view.
  Unit* At(u32 type, i32 x, i32 y) {
    m_paths.emplace_back();
    // A path holds a position in the world, so the view's origin is added to the wanted screen
    // point.
    m_paths.back().nPixelX = x + ViewGetRawOriginX();
    m_paths.back().nPixelY = y + ViewGetRawOriginY();
    m_units.emplace_back();
    Unit& u = m_units.back();
    u.eType = type;
    // The size is read after the new unit was added, so ids run from 101 and no two units made
    // here share one.
    u.dwUnitId = static_cast<u32>(100 + m_units.size());
    u.hPath = &m_paths.back();
    return &u;
  }
  // Deques, because adding at the end leaves the existing elements where they are. The units point
  // into m_paths and the tests keep pointers into m_units, and a vector could move both.
  std::deque<UnitPath> m_paths;
  std::deque<Unit> m_units;
};

class TextMessages : public TextLayerKit {};

TEST_F(TextMessages, LinesStayWithin18AndOnlyTheOldestMessageDrops) {
  std::u16string six;
  // 400 words of five characters make 2000 characters, far more than the six lines a message may
  // keep.
  for (u32 i = 0; i < 400; ++i) six += u"word ";
  for (u32 i = 0; i < 3; ++i) TextAddMessage(u"one", 0);
  TextAddMessage(six.c_str(), 1);
  EXPECT_EQ(TextGetMessageCount(), 4u);
  EXPECT_EQ(Lines(), 9u) << "a long text keeps its first six lines";
  for (u32 i = 0; i < 9; ++i) TextAddMessage(u"more", 0);
  // Three single lines, six of the long text and nine more make exactly 18, so nothing has been
  // dropped yet and all 4 + 9 = 13 messages are there.
  EXPECT_EQ(Lines(), 18u);
  EXPECT_EQ(TextGetMessageCount(), 13u);
  TextAddMessage(u"last", 0);
  EXPECT_EQ(TextGetMessageCount(), 13u) << "one message went";
  EXPECT_EQ(Lines(), 18u);
  // One message at most is dropped for each one added, however many lines come in: 18 - 1 + 6 =
  // 23, so 18 is not a hard limit on the lines shown.
  TextAddMessage(six.c_str(), 2);
  EXPECT_EQ(Lines(), 23u) << "above 18 only the oldest (one line) goes";
  // The history keeps what the screen dropped: 3 + 1 + 9 + 1 + 1 = 15 messages.
  EXPECT_EQ(TextGetHistoryCount(), 15u);
  EXPECT_EQ(Text(TextGetHistory()).substr(0, 4), "word") << "the history is newest first";
}

// A save that fails during play is a red line of the game's messages.
TEST_F(TextMessages, FailedSaveToldInARedLine) {
  vqtest::TempDir dir;
  const std::string file = dir / "Hero.vqs";
  // A folder is made under the very name the save file would have, so the write has to fail.
  ASSERT_TRUE(std::filesystem::create_directories(file));
  // Takes away any failure an earlier test left behind, so that the one told below is this test's
  // own.
  PlrSaveTakeFailure(nullptr, 0);
  PlrSaveSetFolder(dir.Path());
  const u8 image[4] = {1, 2, 3, 4};
  EXPECT_FALSE(PlrSaveWriteFile("Hero", image, sizeof(image)));
  PlrSaveSetFolder("");
  // The first call takes the failure and tells it; the second finds none left and adds no line.
  ClientTellFailedSave(true);
  ClientTellFailedSave(true);
  ASSERT_EQ(TextGetMessageCount(), 1u) << "told once";
  EXPECT_EQ(TextGetMessages()->colour, 1u);
  EXPECT_EQ(Text(TextGetHistory()), "Hero could not be saved: " + file + " is a folder.");
}

TEST_F(TextMessages, MessagesLeaveAfterTenSecondsOrWhenExpired) {
  TextAddMessage(u"early", 0);
  Advance(5000);
  TextAddMessage(u"late", 0);
  // At this point "early" is 10001 ms old and "late" 5001 ms. The count is read after a draw,
  // which is where the old message is let go.
  Advance(5001);
  TextDrawMessages();
  ASSERT_EQ(TextGetMessageCount(), 1u);
  EXPECT_EQ(Text(TextGetMessages()), "late");
  // Forgets what the first draw recorded, so the two boxes counted below are those of "late" and
  // "x" in the second draw alone.
  vqgfxtest::RecordingClear();
  TextAddMessage(u"x", 0);
  TextDrawMessages();
  EXPECT_EQ(vqtest::FilledRects().size(), 2u) << "a background behind each line";
  EXPECT_EQ(vqtest::FilledRects()[0].substr(0, 5), "11 6 ") << "the first line's box at (x - 4, y - 14)";
  TextExpireMessages();
  TextDrawMessages();
  EXPECT_EQ(TextGetMessageCount(), 0u);
  EXPECT_EQ(TextGetHistoryCount(), 3u) << "the history stays";
  // With the three already there this would make 133 entries, so the history must have let the
  // oldest go at 128.
  for (u32 i = 0; i < 130; ++i) TextAddMessage(u"h", 0);
  EXPECT_EQ(TextGetHistoryCount(), 128u);
}

TEST_F(TextMessages, ChatLinesByTypeAndSender) {
  const std::string long255(255, 'a');
  const struct Case {
    const char* what;
    u32 type, unitType, id;
    const char* name;
    std::string text;
    bool added;
    std::string line;
    u32 colour;
  } cases[] = {
      {"type 4 from a player of the roster", 4, 0, kAnnId, "Ann", "hello", true, "hello", 5},
      {"a player missing from the roster", 4, 0, 99, "Zed", "hello", false, "", 0},
      {"the server's own text names no speaker", 4, 0, 0, "", "gates open", true, "gates open", 5},
      {"the echo of a whisper names its target", 6, 0, 0, "Zed", "psst", true, "You whisper to Zed: psst", 2},
      {"a whisper from a player missing from the roster", 6, 0, 99, "Zed", "psst", false, "", 0},
      {"type 2 with a name", 2, 1, 40, "Bob", "hi", true, "Bob" + S(3654) + "hi", 2},
      {"type 2, no name: the text alone", 2, 1, 40, "", long255, true, long255, 2},
      {"type 2 keeps 15 characters of the name", 2, 1, 40, "Abcdefghijklmnop", "hi", true,
       "Abcdefghijklmno" + S(3654) + "hi", 2},
      {"type 1 from a monster: the text alone", 1, 1, 40, "Bob", "hi", true, "hi", 5},
      {"type 6 echoes a whisper to its target", 6, 1, 40, "Bob", "psst", true, "You whisper to Bob: psst", 2},
      {"type 3 adds nothing", 3, 1, 40, "Bob", "hi", false, "", 0},
      {"type 7 waits for its panel", 7, 1, 40, "Bob", "hi", false, "", 0},
  };
  for (const Case& c : cases) {
    // Messages stay on screen from one case to the next, so each case compares with the count just
    // before it, and its own line is the last of the list.
    const u32 before = TextGetMessageCount();
    Chat(c.type, 0, c.unitType, c.id, 5, c.name, c.text);
    ASSERT_EQ(TextGetMessageCount(), before + (c.added ? 1u : 0u)) << c.what;
    if (!c.added) continue;
    EXPECT_EQ(Text(Last(TextGetMessages())), c.line) << c.what;
    EXPECT_EQ(Last(TextGetMessages())->colour, c.colour) << c.what;
  }
  // Type 1 from another kind of unit: the name and the text each in a colour.
  Chat(1, 0, 2, 40, 5, "Bob", "hi");
  // String 3994 starts a colour change and the digit after it picks the colour: 4 for the name, 0
  // for what follows. The type 1 case from unit type 1 above showed the text alone.
  const std::string code = S(3994);
  EXPECT_EQ(Text(Last(TextGetMessages())), code + "4Bob" + code + "0" + S(4048) + "hi");
}

TEST_F(TextMessages, ASquelchedSenderIsDroppedAndOnlyAsianTextsAreChecked) {
  PlayerListAddRelation(kOwnId, kAnnId);
  PlayerListSetRelation(kOwnId, kAnnId, RELATION_SQUELCH, 1);
  Chat(4, 0, 0, kAnnId, 0, "Ann", "hello");
  EXPECT_EQ(TextGetMessageCount(), 0u);
  char16_t out[257];
  const struct Case {
    u32 language;
    const char* text;
    bool shown;
  } cases[] = {{7, "plain", true}, {7, "\xb0\xa1", false}, {9, "\xb0\xa1", false}, {0, "caf\xe9", true}};
  // The second case expects a text of language 7 with high bytes to be refused. That holds only if
  // the client's own language is neither 7 nor 12, since either would let it through, as the next
  // test shows.
  ASSERT_NE(StringTableGetLanguage(), 7);
  ASSERT_NE(StringTableGetLanguage(), 12);
  for (const Case& c : cases) EXPECT_EQ(TextConvertChatText(c.text, c.language, out), c.shown) << c.text;
  // out still holds the last case's text, so "caf\xe9" has to stay last in the table. Its single
  // byte 0xE9 has become the character U+00E9, which is the two bytes C3 A9 in UTF-8.
  EXPECT_EQ(Utf(out), "caf\xc3\xa9");
}

TEST_F(TextMessages, AnAsianTextWithHighCharactersNeedsTheClientsOwnLanguageOrItsKoreanPair) {
  char16_t out[257];
  // 7 and 12 accept each other's texts; any other language has to match exactly. So own 6 shows a
  // text of 6 but not one of 7, and own 9 does not show one of 6.
  const struct Case {
    u32 own, language;
    bool shown;
  } cases[] = {{12, 7, true}, {7, 12, true}, {7, 7, true}, {12, 12, true}, {6, 6, true},
               {12, 9, false}, {6, 7, false}, {0, 12, false}, {9, 6, false}};
  for (const Case& c : cases)
    EXPECT_EQ(TextConvertChatTextFor("\xb0\xa1", c.language, c.own, out), c.shown) << c.own << " " << c.language;
  // Plain text passes whatever the languages.
  EXPECT_TRUE(TextConvertChatTextFor("plain", 9, 12, out));
}

class TextEvents : public TextLayerKit {};

TEST_F(TextEvents, EachEventCodeAddsItsLine) {
  // Row 0 is the class that the case "6 by a monster class" names with its unique value of 0, so
  // the expected name is read from the same table instead of being written out.
  const MonStatsRecord* zero = DataTablesGetMonStatsRecord(0);
  ASSERT_NE(zero, nullptr);
  const std::string monster = Utf(StringTableGetString(zero->wNameStr));
  const struct Case {
    const char* what;
    u32 code, parameter, sub;
    const char* name1;
    const char* name2;
    i32 unique;
    bool added;
    std::string line;
  } cases[] = {
      {"0 dropped", 0, 0, 0, "Ann", "", -1, true, "Ann" + S(3639)},
      {"2 with a second name", 2, 0, 0, "Ann", "Bob", -1, true, "Ann(Bob) joined our world."},
      {"2 without", 2, 0, 0, "Ann", "", -1, true, "Ann joined our world."},
      {"2 naming the player: an empty message", 2, 0, 0, "Hero", "", -1, true, ""},
      {"6 by a player", 6, 0, 0, "Ann", "Bob", -1, true, "Ann" + S(3648) + "Bob"},
      {"6 by a monster class", 6, 0, 1, "Ann", "", 0, true, "Ann" + S(3647) + monster},
      {"6 by a super-unique past the table", 6, 0, 1, "Ann", "", 9999, true, "Ann" + S(3649)},
      {"6 with another sub-code", 6, 0, 9, "Ann", "", -1, true, "Ann" + S(3649)},
      {"6 by an object class past the table", 6, 99999, 2, "Ann", "", -1, true, "Ann" + S(3649)},
      {"9", 9, 0, 0, "", "", -1, true, S(4047)},
      {"10 without a name", 10, 0, 0, "", "", -1, true, S(4135)},
      {"15 a number", 15, 3, 0, "", "", -1, true, "3 stones are left."},
      {"names are cut to 15", 0, 0, 0, "Abcdefghijklmnop", "", -1, true, "Abcdefghijklmno" + S(3639)},
      {"12 adds nothing", 12, 0, 0, "Ann", "", -1, false, ""},
      {"19 adds nothing", 19, 0, 0, "Ann", "", -1, false, ""},
  };
  for (const Case& c : cases) {
    // The history takes an entry even for an empty line, as for code 2 with the player's own name,
    // so counting it tells an empty message from none.
    const u32 before = TextGetHistoryCount();
    Event(c.code, 3, c.parameter, c.sub, c.name1, c.name2, c.unique);
    ASSERT_EQ(TextGetHistoryCount(), before + (c.added ? 1u : 0u)) << c.what;
    if (c.added) EXPECT_EQ(Text(TextGetHistory()), c.line) << c.what;
  }
}

// A killer's object class with its top bit set is no row either: the
// message still adds its line, and the client goes on.
TEST_F(TextEvents, EventObjectClassInTheTopHalfIsNoRow) {
  // Read as signed numbers these are -2147483648, -1 and -11. A check against the table's upper
  // end alone would let them through as rows, so they must give the same line as a class past the
  // end.
  for (const u32 parameter : {0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF5u}) {
    SCOPED_TRACE(parameter);
    const u32 before = TextGetHistoryCount();
    Event(6, 3, parameter, 2, "Ann", "");
    ASSERT_EQ(TextGetHistoryCount(), before + 1u);
    EXPECT_EQ(Text(TextGetHistory()), "Ann" + S(3649));
  }
}

TEST_F(TextEvents, RelationEventsKeepTwoAndHonourTheSquelch) {
  Event(7, 0, kAnnId, 5, "", "");
  Event(7, 0, kAnnId, 6, "", "");
  Event(7, 0, kAnnId, 7, "", "");
  ASSERT_EQ(TextGetEventCount(), 2u) << "a third removes the oldest";
  // Sub-codes 5, 6 and 7 came in that order and 5 was dropped, so the list now starts with 6,
  // whose string is 4029.
  EXPECT_EQ(Text(TextGetEventMessages()), "Ann" + S(4029));
  EXPECT_EQ(TextGetMessageCount(), 0u) << "not among the message lines";
  PlayerListAddRelation(kOwnId, kAnnId);
  PlayerListSetRelation(kOwnId, kAnnId, RELATION_SQUELCH, 1);
  const u32 before = TextGetHistoryCount();
  Event(7, 0, kAnnId, 5, "", "");
  EXPECT_EQ(TextGetHistoryCount(), before) << "a squelched player's invitation is not shown";
  Event(7, 0, kAnnId, 3, "", "");
  EXPECT_EQ(Text(TextGetHistory()), "Ann" + S(4026)) << "hostility always shows";
  // Id 12345 is not in the roster, so the name is replaced by nothing and the line starts with the
  // space that followed it.
  Event(7, 0, 12345, 1, "", "");
  EXPECT_EQ(Text(TextGetHistory()), " may loot your corpse.") << "a player the roster lacks is named empty";
}

class TextOverhead : public TextLayerKit {};

TEST_F(TextOverhead, WhatAUnitsTextShows) {
  const struct Case {
    const char* what;
    u32 type;
    // A player's text names a string by number only after two 0xFF bytes; otherwise it is chat.
    // The literals are split after those bytes because the digits that follow would be read as
    // part of the hex escape.
    const char* text;
    bool drawn;
  } cases[] = {
      {"a player's subtitle 1069", UNIT_PLAYER, "\xff\xff" "1069", true},
      {"a player's subtitle 1296", UNIT_PLAYER, "\xff\xff" "1296", false},
      {"a player's chat", UNIT_PLAYER, "hello", true},
      {"a monster's string 1069", UNIT_MONSTER, "1069", true},
      {"a monster's 0", UNIT_MONSTER, "0", false},
      {"a monster's non-number", UNIT_MONSTER, "grr", false},
  };
  for (const Case& c : cases) {
    Unit* u = At(c.type, 320, 300);
    TextSetUnitOverheadText(u, c.text, 0);
    vqgfxtest::RecordingClear();
    // Besides drawing, this forgets the boxes placed so far. Each case puts its unit at the same
    // point, so a box left from the case before would count as in the way.
    TextDrawAll();
    if (c.type == UNIT_PLAYER)
      TextDrawPlayerOverhead(u);
    else
      TextDrawOtherOverhead(u);
    EXPECT_EQ(vqtest::FilledRects().size(), c.drawn ? 1u : 0u) << c.what;
    TextSetUnitOverheadText(u, nullptr, 0);
  }
  Unit* u = At(UNIT_MONSTER, 320, 300);
  TextSetUnitOverheadText(u, "1069", 0);
  // The same text was drawn in the table above with mode 0, so the empty result comes from the
  // mode alone.
  ViewSetShiftMode(3);
  vqgfxtest::RecordingClear();
  TextDrawOtherOverhead(u);
  EXPECT_TRUE(vqtest::FilledRects().empty()) << "both halves covered";
}

TEST_F(TextOverhead, BoxesArePlacedApartAndTheSeventeenthIsDrawnWhereItIs) {
  TextDrawAll();
  Unit* a = At(UNIT_MONSTER, 320, 300);
  // Both units stand on the same point with the same text, so without moving one the boxes would
  // cover each other exactly.
  Unit* b = At(UNIT_MONSTER, 320, 300);
  TextSetUnitOverheadText(a, "1069", 0);
  TextSetUnitOverheadText(b, "1069", 0);
  vqgfxtest::RecordingClear();
  TextDrawOtherOverhead(a);
  TextDrawOtherOverhead(b);
  const std::vector<std::string> rects = vqtest::FilledRects();
  ASSERT_EQ(rects.size(), 2u) << "two units' boxes side by side";
  i32 l0, t0, r0, b0, l1, t1, r1, b1;
  // The first four numbers of a recorded rectangle are its left, top, right and bottom edges, not
  // a corner and a size, so the width is r - l.
  std::sscanf(rects[0].c_str(), "%d %d %d %d", &l0, &t0, &r0, &b0);
  std::sscanf(rects[1].c_str(), "%d %d %d %d", &l1, &t1, &r1, &b1);
  EXPECT_EQ(r1 - l1, r0 - l0) << "the moved box keeps its size";
  // One separated side is enough to be apart, and boxes that only touch, such as l1 equal to r0,
  // pass too.
  EXPECT_TRUE(l1 >= r0 || r1 <= l0 || t1 >= b0 || b1 <= t0) << "apart";
  // Sixteen boxes far apart, then one more.
  TextDrawAll();
  for (i32 i = 0; i < 17; ++i) {
    // Sixteen units stand in columns 120 apart and rows 90 apart. The last, i = 16, would come to
    // (180, 390) and is moved up by 90 to (180, 300), right on the box of i = 11, so it overlaps
    // and is still drawn.
    Unit* u = At(UNIT_MONSTER, 60 + 120 * (i % 5), 120 + 90 * (i / 5) - (i == 16 ? 90 : 0));
    TextSetUnitOverheadText(u, "3224", 0);
    TextDrawOtherOverhead(u);
  }
  EXPECT_EQ(TextGetPlacedCount(), 17u) << "the seventeenth is drawn without a place";
}

TEST_F(TextOverhead, AnExpiredMessageIsDrawnOnceMoreAndTheServerCanClearOne) {
  Unit* u = At(UNIT_MONSTER, 320, 300);
  TextSetUnitOverheadText(u, "1069", 0);
  // With an end frame of 0 the message has already run out when it is drawn. The draw shows it one
  // last time and then frees it, which is why the pointer is null afterwards.
  u->pOverheadMsg->dwEndFrame = 0;
  TextDrawAll();
  vqgfxtest::RecordingClear();
  TextDrawOtherOverhead(u);
  EXPECT_EQ(vqtest::FilledRects().size(), 1u) << "drawn the last time";
  EXPECT_EQ(u->pOverheadMsg, nullptr);
  // 0x76 for a unit of the client's table.
  Unit* known = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  known->eType = UNIT_MONSTER;
  known->dwUnitId = 40;
  ASSERT_EQ(ClientUnitTableInsert(known), 1);
  Chat(5, 0, UNIT_MONSTER, 40, 0, "", "1070");
  ASSERT_NE(known->pOverheadMsg, nullptr) << "chat type 5 sets the text";
  EXPECT_STREQ(known->pOverheadMsg->szText, "1070");
  // The clearing message is six bytes: 0x76, the unit's type, and its id of four bytes, low byte
  // first.
  const u8 gone[6] = {0x76, UNIT_MONSTER, 40, 0, 0, 0};
  ClientMsgOverheadGone(gone);
  EXPECT_EQ(known->pOverheadMsg, nullptr);
  TextSetUnitOverheadText(known, "1072", 0);
  // Freeing the unit frees its text (the sanitizer build sees a leak otherwise).
}

}  // namespace

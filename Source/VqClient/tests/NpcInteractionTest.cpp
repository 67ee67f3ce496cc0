// NPC speech and its scrolling box, the scroll text window, and the NPC
// interaction with its menu, over a town room, kit NPCs and the kit's
// strings, on the test clock; input goes through the main window's queue.
#include "NpcTownKit.h"

namespace {

// ---- speech ----

class TextSpeech : public NpcKit {};

TEST_F(TextSpeech, TheFirstLineNamesTheRateAndOnlyPlainDigitsCount) {
  const struct Case {
    const char16_t* text;
    u16 rate;
    // A 0 here means the parser must return null: "64\n" names a rate but leaves no text to show,
    // so there is no box to scroll.
    i32 lines;
  } cases[] = {
      {u"256\nOne\nTwo", 256, 2},
      {u"abc\nOne", 8, 1},
      {u"2\u00e95\nOne", 8, 1},
      {u"0\nOne", 8, 1},  // a rate of 0 would never end
      {u"64\n", 0, 0},
      {u"", 0, 0},
  };
  for (const Case& c : cases) {
    TextBox* box = TextParseSpeech(c.text);
    if (c.lines == 0) {
      EXPECT_EQ(box, nullptr) << Utf(c.text);
      continue;
    }
    ASSERT_NE(box, nullptr) << Utf(c.text);
    EXPECT_EQ(box->scrollRate, c.rate) << Utf(c.text);
    // The current speed starts out equal to the rate taken from the text.
    EXPECT_EQ(box->scrollSpeed, c.rate) << Utf(c.text);
    EXPECT_EQ(box->lineCount, c.lines) << Utf(c.text);
    // The caller owns the box the parser returns, so each one that is not null is freed here.
    TextBoxFree(box);
  }
  // A line of more than 100 characters goes on as the next line.
  std::u16string longLine = u"8\n" + std::u16string(150, u'a');
  // The rate line is not counted: 150 characters split into 100 and 50, which gives two lines.
  TextBox* box = TextParseSpeech(longLine.c_str());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->lineCount, 2);
  TextBoxFree(box);
}

TEST_F(TextSpeech, AOneLineSpeechEndsOnceItPasses130PixelsAndReportsItsEnd) {
  ObjectSpeech(77, kStone);
  ASSERT_TRUE(TextIsNpcSpeechShown());
  EXPECT_TRUE(Reported("speech start 127"));
  // Rate 256: a pixel each 16 ms, so 130 pixels take 2080 ms.
  const u32 took = RunSpeech(5000);
  // The lower bound is the exact scrolling time, 130 x 16 ms; the 120 ms above it leave room for
  // the end being noticed only on a later frame.
  EXPECT_GE(took, 2080u);
  EXPECT_LE(took, 2200u);
  EXPECT_TRUE(Reported("speech end 127 skipped 0"));
  const auto ends = SentWith(0x31);
  ASSERT_EQ(ends.size(), 1u) << "string 127 is reported";
  // No NPC speaks here, so the report carries 0xFFFFFFFF where an NPC's speech carries the NPC's
  // unit id.
  EXPECT_EQ(ends[0], Dwords(0x31, {0xFFFFFFFFu, kStone}));
}

TEST_F(TextSpeech, AServerSpeechOutsideTheReportedStringsSendsNothing) {
  ObjectSpeech(77, kVendorTopic);
  ASSERT_TRUE(TextIsNpcSpeechShown());
  // The speech runs to its end before the check, so the missing 0x31 is not just a report that is
  // still to come.
  RunSpeech(5000);
  EXPECT_FALSE(TextIsSpeechActive());
  EXPECT_TRUE(SentWith(0x31).empty());
}

TEST_F(TextSpeech, TheBoxScrollsUpItsLinesAt18PixelSteps) {
  TextStartSpeech(kVendorTopic, 0, 0);
  Frames(1);
  Advance(1600);  // 100 pixels up
  Frame();
  const auto rects = vqtest::FilledRects();
  i32 left = 0, top = 0;
  TextGetSpeechBoxOrigin(&left, &top);
  EXPECT_EQ(left, (640 - TEXT_SPEECH_WIDTH) / 2);
  EXPECT_EQ(top, 12);
  // Only the corner is matched, by the start of the logged text: with top at 12 the entry must
  // begin with the left edge and 7. The space after the 7 keeps a top of 70 from matching.
  bool background = false;
  for (const std::string& r : rects)
    if (r.rfind(std::to_string(left) + " " + std::to_string(top - 5) + " ", 0) == 0) background = true;
  EXPECT_TRUE(background) << "the 325 x 122 background";
  // The three lines stand 18 rows apart, the first highest (glyphs within
  // the box: the help button's caption stands to its right).
  std::vector<i32> rows;
  // The log has an entry for each glyph. Neighbouring glyphs with the same y are folded into one,
  // so rows holds a value per text line in drawing order.
  for (const std::string& line : vqgfxtest::RecordingLog()) {
    i32 x = 0, y = 0;
    if (std::sscanf(line.c_str(), "DrawImageRecolored ptr %d %d", &x, &y) == 2 && x >= left &&
        x < left + TEXT_SPEECH_WIDTH &&
        (rows.empty() || rows.back() != y))
      rows.push_back(y);
  }
  ASSERT_GE(rows.size(), 2u);
  // A smaller y is higher on the screen, so the line drawn first must stand above the second.
  EXPECT_LT(rows[0], rows[1]);
}

TEST_F(TextSpeech, AKeyWithin100MsIsOnlySwallowedAndALaterOneEndsTheSpeech) {
  TextStartSpeech(kVendorTopic, 0, 0);
  // The two waits add up from the start of the speech: the first key comes at 50 ms, inside the
  // 100 ms guard, and the second at about 150 ms, past it.
  Advance(50);
  Key(PLAT_VK_ESCAPE);
  EXPECT_TRUE(TextIsNpcSpeechShown()) << "too early to skip";
  Advance(100);
  Key(PLAT_VK_SPACE);
  EXPECT_FALSE(TextIsNpcSpeechShown());
  // The 1 marks an end by the player; a speech that scrolls out by itself reports 0.
  EXPECT_TRUE(Reported("speech end 3724 skipped 1"));
}

TEST_F(TextSpeech, AClickOnTheTalkingNpcIsLeftToTheWorldAndDoesNotEndIt) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  TextStartNpcSpeech(npc, kVendorTopic, 0);
  // This passes the 100 ms in which input is swallowed. Without it the first click would leave the
  // speech standing for the wrong reason.
  Advance(200);
  // The hover code last reported the NPC under the cursor.
  TextSetHoverUnit(npc);
  Post(PLAT_WM_LBUTTONDOWN, 300, 300, PLAT_MK_LBUTTON);
  EXPECT_TRUE(TextIsNpcSpeechShown());
  EXPECT_EQ(TextGetSpeakingUnit(), npc);
  // The second click has the same position and button as the first, so the cleared hover unit
  // alone decides that the speech now ends.
  TextClearHoverUnit();
  Post(PLAT_WM_LBUTTONDOWN, 300, 300, PLAT_MK_LBUTTON);
  EXPECT_FALSE(TextIsNpcSpeechShown()) << "a click on nothing ends it";
}

TEST_F(TextSpeech, AMissingStringStartsNoSpeechAndTheCallbackHearsItSkipped) {
  // The callback is a plain function pointer, so its lambda can capture nothing and has to write
  // to statics. They are set to zero on entry because they outlive a single run of the test.
  static u32 calls, skipped;
  calls = skipped = 0;
  TextSetSpeechEndCallback(
      [](void*, u32 s, u32) -> i32 {
        ++calls;
        skipped = s;
        return 0;
      },
      nullptr);
  TextStartSpeech(9999, 0, 1);
  EXPECT_FALSE(TextIsNpcSpeechShown());
  // The callback has already run when TextStartSpeech returns; no frame is needed in between.
  EXPECT_EQ(calls, 1u);
  EXPECT_EQ(skipped, 1u);
  EXPECT_TRUE(SentWith(0x31).empty());
  // The callback is shared state of the text code, so it is taken out again before other speeches
  // can end and call it.
  TextSetSpeechEndCallback(nullptr, nullptr);
}

TEST_F(TextSpeech, AMissingNpcStringWhoseCallbackTakesOverLeavesTheHoverFree) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  // Returning 1 tells the speech code that the callback has taken over, unlike the 0 in the test
  // above. The speaking NPC must be released on this path too.
  TextSetSpeechEndCallback([](void*, u32, u32) -> i32 { return 1; }, nullptr);
  TextStartNpcSpeech(npc, 9999, 1);
  EXPECT_FALSE(TextIsNpcSpeechShown());
  EXPECT_EQ(TextGetSpeakingUnit(), nullptr) << "the NPC would keep the hover after its talk";
  TextSetSpeechEndCallback(nullptr, nullptr);
}

TEST_F(TextSpeech, ThePlayersDeathAbandonsTheNpcSpeechAndReleasesTheNpc) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  TextStartNpcSpeech(npc, kVendorTopic, 0);
  Frame();
  // The mode changes behind the speech's back, so it takes the next frame to notice it, drop the
  // speech and send 0x30 for the NPC.
  m_player->dwMode = 17;
  Frame();
  EXPECT_FALSE(TextIsNpcSpeechShown());
  EXPECT_FALSE(SentWith(0x30).empty());
  // The mode is put back so that whatever runs after the test body does not meet a dead player.
  m_player->dwMode = 1;
}

TEST_F(TextSpeech, TheOptionIsKeptInTheRegistry) {
  // Both values go through a store and a fresh load, so a built-in default of 0 or 1 cannot pass
  // for the stored option.
  TextSetSpeechTextOption(0);
  TextLoad();
  EXPECT_EQ(TextGetSpeechTextOption(), 0u);
  TextSetSpeechTextOption(1);
  TextLoad();
  EXPECT_EQ(TextGetSpeechTextOption(), 1u);
}

// ---- the scroll text window ----

class TextScrollWindow : public NpcKit {
 protected:
  // Item codes are four characters padded with spaces, so "bkd" is looked up as "bkd ". A failed
  // lookup is reported but does not stop the test, and null is returned.
  const ItemsRecord* Row(const char* code) {
    char c[5] = "    ";
    for (int i = 0; i < 4 && code[i]; ++i) c[i] = code[i];
    i32 index = -1;
    const ItemsRecord* row = DataTablesGetItemsRecordFromCode(ItemCode(c), &index);
    EXPECT_NE(row, nullptr) << code;
    return row;
  }
  // Builds message 0x50 with its values as little-endian words from byte 3 on: the third value
  // lands in bytes 7 and 8. The buffer is 15 bytes, so at most six values fit. The length is
  // passed separately, which lets a test announce a shorter message than the buffer holds.
  static void Symbols(std::initializer_list<u16> values, u32 length = 15) {
    std::vector<u8> m(15, 0);
    m[0] = 0x50;
    m[1] = 4;
    size_t i = 0;
    for (u16 v : values) {
      m[3 + 2 * i] = static_cast<u8>(v);
      m[4 + 2 * i] = static_cast<u8>(v >> 8);
      ++i;
    }
    TextOnScrollSymbols(m.data(), length);
  }
  // Read after a Frame() as the number of symbols on screen. This relies on the recording starting
  // over with each frame; a running total would break the checks for unchanged counts.
  static u32 SymbolDraws() { return static_cast<u32>(vqgfxtest::RecordingDrawn("DATA\\GLOBAL\\UI\\menu\\scroin2").size()); }
};

TEST_F(TextScrollWindow, TheDecipheredScrollAsksForItsSymbolsAndFadesThemIn12StepsApart) {
  Unit item{};
  item.dwUnitId = 55;
  TextOpenScrollWindowForRow(&item, Row("bkd"));
  ASSERT_TRUE(GetUIState(UIStateTextWindow));
  EXPECT_EQ(SentWith(0x3E), std::vector<std::vector<u8>>{Dwords(0x3E, {55})});
  // The window stays in this waiting state until a complete symbol message arrives.
  EXPECT_TRUE(TextScrollWindowWaiting());
  Frame();
  EXPECT_EQ(SymbolDraws(), 0u) << "nothing before the symbols arrive";
  // The values name positions 0 to 4. The 9 names none, but it still uses up its slot's 12 steps,
  // so the last symbol does not move forward.
  Symbols({0, 1, 2, 9, 4});
  std::vector<u32> shown;
  for (u32 i = 0; i < 70; ++i) {
    Advance(11);  // 51 ms a frame: one step each
    Frame();
    shown.push_back(SymbolDraws());
  }
  // Slot i appears after step 12 i; the fourth names no position.
  EXPECT_EQ(shown[1], 1u);
  // Frames 12 and 13 pin the edge for slot 1: 12 x 1 steps must have passed, so it is missing in
  // frame 12 and there in frame 13. Slot 4 is due at 12 x 4 + 1 = 49.
  EXPECT_EQ(shown[12], 1u);
  EXPECT_EQ(shown[13], 2u);
  EXPECT_EQ(shown[25], 3u);
  EXPECT_EQ(shown[37], 3u) << "value 9 is skipped";
  EXPECT_EQ(shown[49], 4u);
  // A second reading in the same game shows them all at once.
  SetUIState(UIStateTextWindow, 1, 0);
  TextOpenScrollWindowForRow(&item, Row("bkd"));
  Symbols({0, 1, 2, 3, 4});
  Frame();
  // All five values name a position this time, and a single frame is enough because the fade is
  // left out.
  EXPECT_EQ(SymbolDraws(), 5u);
  // Opening it again closes it.
  TextOpenScrollWindowForRow(&item, Row("bkd"));
  EXPECT_FALSE(GetUIState(UIStateTextWindow));
}

TEST_F(TextScrollWindow, OnlyAClickOnTheLeftHalfAboveTheBarClosesIt) {
  TextOpenScrollWindowForRow(nullptr, Row("bks"));
  ASSERT_TRUE(GetUIState(UIStateTextWindow));
  // This scroll needs no symbols from the server, so opening it sends no request, and a null item
  // is enough.
  EXPECT_TRUE(SentWith(0x3E).empty());
  Post(PLAT_WM_LBUTTONDOWN, 500, 200, PLAT_MK_LBUTTON);
  EXPECT_TRUE(GetUIState(UIStateTextWindow)) << "the right half";
  Post(PLAT_WM_LBUTTONDOWN, 100, 470, PLAT_MK_LBUTTON);
  EXPECT_TRUE(GetUIState(UIStateTextWindow)) << "the control bar";
  // The right button closes the window as well, as long as the point lies in the left half and
  // above the bar.
  Post(PLAT_WM_RBUTTONDOWN, 100, 200, PLAT_MK_RBUTTON);
  EXPECT_FALSE(GetUIState(UIStateTextWindow));
}

TEST_F(TextScrollWindow, AShortSymbolMessageIsDropped) {
  Unit item{};
  item.dwUnitId = 56;
  TextOpenScrollWindowForRow(&item, Row("bkd"));
  // The bytes are complete and only the announced length is one short of 15, so the length check
  // alone must reject it. The same values with the full length then end the wait.
  Symbols({1, 1, 1, 1, 1}, 14);
  EXPECT_TRUE(TextScrollWindowWaiting());
  Symbols({1, 1, 1, 1, 1});
  EXPECT_FALSE(TextScrollWindowWaiting());
}

// ---- the menu table ----

class NpcMenu : public NpcKit {};

TEST_F(NpcMenu, AClassWithoutARowGetsTheFirstRowAndClass257FindsTradeOnly) {
  // An unknown class yields the row of class 148 instead of null, so its NPC would show that row's
  // entries.
  EXPECT_EQ(NpcMenuFindRow(9999)->npcClass, 148);
  EXPECT_EQ(NpcMenuFindRow(9999)->entryString[1], 3396);
  EXPECT_EQ(NpcMenuFindRow(257)->entryString[0], 3334);
  EXPECT_EQ(NpcMenuFindRow(257)->entryCount, 2);
}

TEST_F(NpcMenu, TheVendorsMenuShowsItsNameTalkTradeAndLeave) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  Interact(UNIT_MONSTER, npc->dwUnitId);
  EXPECT_EQ(SentWith(0x2F), std::vector<std::vector<u8>>{Dwords(0x2F, {UNIT_MONSTER, npc->dwUnitId})});
  ASSERT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_MENU);
  EXPECT_TRUE(GetUIState(UIStateNpcMenu));
  EXPECT_TRUE(NpcMenuIsMenuOpen());
  const auto lines = MenuLines();
  // The name line comes first and is not an entry of the table, so the strings of the row start at
  // lines[1].
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], S(3381));
  EXPECT_EQ(lines[2], S(3396));
  EXPECT_EQ(lines[3], S(4142));
  EXPECT_TRUE(Reported("npc state 1 id 40"));
  // The same NPC's interaction message again changes nothing.
  gSent.clear();
  Interact(UNIT_MONSTER, npc->dwUnitId);
  EXPECT_EQ(MenuLines(), lines);
  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_MENU);
  // A second dialog on top of the first would leave the lines unchanged, so the number of open
  // dialogs is checked as well.
  EXPECT_EQ(DialogGetOpenCount(), 1u);
  // Leave ends it.
  Frames(6);
  gSent.clear();
  Choose(S(4142));
  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_NONE);
  EXPECT_FALSE(GetUIState(UIStateNpcMenu));
  // The closing 0x30 carries the same unit type and id as the 0x2F that opened the interaction.
  EXPECT_EQ(SentWith(0x30), std::vector<std::vector<u8>>{Dwords(0x30, {UNIT_MONSTER, npc->dwUnitId})});
  EXPECT_EQ(DialogGetOpenCount(), 0u);
}

// The store's items of the NPC the player deals with: action 11 puts one
// into its page (a present one in mode 0 whatever its record says), action
// 12 takes it out and away; with no NPC active neither does anything.
TEST_F(NpcMenu, TheActiveNpcsStoreTakesItsItemsAndGivesThemUp) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  ASSERT_NE(npc->pInventory, nullptr);
  // Each call uses item id 300, so a later action 11 meets the item the earlier one made. Only the
  // action, the mode and the x position vary.
  const auto action = [](u8 a, u32 mode, i32 x) {
    Dispatch(vqtest::ItemActionMessage(a, 300, 0xFF, 0, vqtest::ItemRecord("hp1", mode, 0, 0, x, 1, 0x10)));
  };
  action(11, ITEM_CLIENT_STORED, 1);
  EXPECT_EQ(FindClientUnit(300, UNIT_ITEM), nullptr) << "no NPC active";
  Interact(UNIT_MONSTER, npc->dwUnitId);
  u32 active = 0;
  ASSERT_TRUE(NpcMenuGetActiveNpcId(&active));
  ASSERT_EQ(active, npc->dwUnitId);
  const struct Step {
    const char* what;
    u32 mode;  // the record's
    i32 x;
  } steps[] = {{"made", ITEM_CLIENT_STORED, 1}, {"present, its record on the cursor", ITEM_CLIENT_CURSOR, 3}};
  // The order of the steps matters: the first creates the item, and the second must find it
  // present. There x goes from 1 to 3 as the record says, while the record's cursor mode is
  // ignored and the item stays stored.
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    action(11, st.mode, st.x);
    Unit* item = FindClientUnit(300, UNIT_ITEM);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->dwMode, static_cast<u32>(ITEM_CLIENT_STORED));
    EXPECT_TRUE(INVENTORYIsItemInInventory(npc->pInventory, item));
    EXPECT_EQ(ITEMSDataGetPage(item), 0);
    EXPECT_EQ(INVENTORYItemStaticX(item), st.x);
    EXPECT_EQ(INVENTORYItemStaticY(item), 1);
  }
  action(12, ITEM_CLIENT_STORED, 3);
  // Action 12 removes the unit itself as well as its place in the NPC's inventory.
  EXPECT_EQ(FindClientUnit(300, UNIT_ITEM), nullptr);
  EXPECT_EQ(INVENTORYGetItemCount(npc->pInventory), 0);
}

TEST_F(NpcMenu, TalkOpensTheTopicsAndATopicPlaysAndTheTopicsComeBack) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  // The list must be there before the interaction. Its 2 makes the string a topic of the talk
  // menu; the talk tests use 0 for a speech that starts at once and 1 for one that is offered.
  TextList(npc->dwUnitId, {{2, kVendorTopic}});
  Interact(UNIT_MONSTER, npc->dwUnitId);
  Frames(6);
  Choose(S(3381));
  const std::string topic = Utf(TextGetSpeechTitle(kVendorTopic));
  EXPECT_EQ(MenuLines(), (std::vector<std::string>{S(3381), S(3399), S(3395), topic, S(3400)}));
  EXPECT_TRUE(Reported("talk topics 1"));
  Frames(6);
  Choose(topic);
  ASSERT_TRUE(TextIsNpcSpeechShown());
  EXPECT_EQ(TextGetSpeechStringId(), kVendorTopic);
  // The topics' dialog is closed while the speech plays and opened again at its end.
  EXPECT_EQ(DialogGetOpenCount(), 0u);
  const u32 took = RunSpeech(6000);
  // At 16 ms a pixel the two bounds stand for about 144 and 169 pixels, against 130 for a speech
  // of one line.
  EXPECT_GE(took, 2300u) << "three lines at rate 256";
  EXPECT_LE(took, 2700u);
  EXPECT_TRUE(Reported("speech end 3724 skipped 0"));
  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_MENU);
  EXPECT_EQ(MenuLines().size(), 5u) << "the topics are back";
  Frames(6);
  Choose(S(3400));
  EXPECT_EQ(MenuLines().size(), 4u) << "back: the menu";
}

TEST_F(NpcMenu, ACursorItemEndsTheInteractionWithoutAMenu) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  ASSERT_NE(m_player->pInventory, nullptr);
  // The item is built by hand, with no message from the server, so the test owns it and has to
  // release it.
  Unit* item = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
  item->eType = UNIT_ITEM;
  item->dwUnitId = 900;
  item->dwClassId = DataTablesGetItemsIndexFromCode(ItemCode("hp1 "));
  ITEMSDataInit(nullptr, item);
  INVENTORYSetCursorItem(m_player->pInventory, item);
  ASSERT_EQ(INVENTORYGetCursorItem(m_player->pInventory), item);
  Interact(UNIT_MONSTER, npc->dwUnitId);
  EXPECT_EQ(DialogGetOpenCount(), 0u);
  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_NONE);
  // The server is told of the end even though the player never saw a menu.
  EXPECT_FALSE(SentWith(0x30).empty());
  // The item leaves the cursor before it is freed, since the inventory would otherwise keep a
  // pointer to freed memory. Its item data is released before the unit that holds it.
  INVENTORYSetCursorItem(m_player->pInventory, nullptr);
  ITEMSDataRelease(nullptr, item);
  UnitFree(item, __FILE__, __LINE__);
}

TEST_F(NpcMenu, AnUnknownUnitIsAnsweredWithTheEndAndItsOwnType) {
  Interact(UNIT_MONSTER, 4242);
  // No 0x2F goes out for a unit the client cannot find; the 0x30 repeats the type and id from the
  // message, so the server can still close its side.
  EXPECT_TRUE(SentWith(0x2F).empty());
  EXPECT_EQ(SentWith(0x30), std::vector<std::vector<u8>>{Dwords(0x30, {1, 4242})});
  EXPECT_EQ(DialogGetOpenCount(), 0u);
}

TEST_F(NpcMenu, ClassOneFiftyOffersHireFromLevelEightOrWithItsQuestBit) {
  const struct Case {
    i32 level;
    bool questBit;
    bool hire;
  } cases[] = {{7, false, false}, {8, false, true}, {1, true, true}};
  u32 id = 60;
  for (const Case& c : cases) {
    // Each case gets an NPC with a new id, 61 to 63, because a repeated message for the active NPC
    // changes nothing.
    Unit* npc = Npc(150, ++id);
    ASSERT_NE(npc, nullptr);
    StatsSetUnitStat(m_player, 12, c.level, 0);
    if (c.questBit)
      Interact(UNIT_MONSTER, npc->dwUnitId, {{2, 0}});
    else
      Interact(UNIT_MONSTER, npc->dwUnitId);
    const auto lines = MenuLines();
    const bool hire = std::find(lines.begin(), lines.end(), S(3397)) != lines.end();
    EXPECT_EQ(hire, c.hire) << "level " << c.level << " quest bit " << c.questBit;
    NpcMenuClose();
  }
}

TEST_F(NpcMenu, WithoutUnidentifiedItemsTheIdentifyLineIsLeftOut) {
  Unit* npc = Npc(244);
  ASSERT_NE(npc, nullptr);
  Interact(UNIT_MONSTER, npc->dwUnitId);
  const auto lines = MenuLines();
  EXPECT_EQ(std::find(lines.begin(), lines.end(), S(4020)), lines.end());
  // The entry is missing from the row itself and not just from the dialog: two entries and the
  // name line make the three lines.
  EXPECT_EQ(NpcMenuFindRow(244)->entryCount, 2);
  EXPECT_EQ(lines.size(), 3u) << "name, talk, leave";
}

TEST_F(NpcMenu, ADeadHirelingPutsResurrectBeforeHireUntilTheServerTakesItBack) {
  ClientSetExpansionGame(1);
  SysSetExpansionInstalled(1);
  Unit* npc = Npc(198);
  ASSERT_NE(npc, nullptr);
  Dispatch({0x9B, 0x21, 0x04, 100, 0, 0, 0});  // name 1057, cost 100
  Interact(UNIT_MONSTER, npc->dwUnitId);
  auto lines = MenuLines();
  // The name line and four entries: the message has added resurrect to the row's usual three.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], S(3381));
  EXPECT_EQ(NpcMenuFindRow(198)->entryString[1], 5383);
  // The name can only be looked for if the format string has a place for it, so the check depends
  // on the strings in use.
  if (S(22696).find("%s") != std::string::npos) EXPECT_NE(lines[2].find(S(11021)), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], S(3397));
  NpcMenuClose();
  // A name of 0xFFFF takes the hireling back. The row shrinks to three entries without a new
  // interaction, and hire moves from slot 2 back to slot 1.
  Dispatch({0x9B, 0xFF, 0xFF, 0, 0, 0, 0});
  EXPECT_EQ(NpcMenuFindRow(198)->entryCount, 3) << "gone at once";
  EXPECT_EQ(NpcMenuFindRow(198)->entryString[1], 3397);
}

// ---- requests and their answers ----

class NpcInteraction : public NpcKit {};

TEST_F(NpcInteraction, AVerdictOutsideAWaitIsLeftToTheShop) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  Interact(UNIT_MONSTER, npc->dwUnitId);
  ASSERT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_MENU);
  std::vector<u8> verdict(15, 0);
  verdict[0] = 0x2A;
  // Result 9 would open an error dialog during a wait, so the missing dialog shows that the state
  // decides who takes the verdict.
  verdict[2] = 9;
  Dispatch(verdict);
  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_MENU);
  EXPECT_EQ(NpcMenuGetInteraction()->errorDialog, nullptr);
}

TEST_F(NpcInteraction, IdentifyWaitsForTheVerdictAndAFailureShowsItsError) {
  const struct Case {
    u8 result;
    u16 error;  // 0: success, the menu again
  } cases[] = {{9, 3361}, {10, 3356}, {16, 3357}, {3, 0}};
  u32 id = 80;
  for (const Case& c : cases) {
    Unit* npc = Npc(kVendor, ++id);
    ASSERT_NE(npc, nullptr);
    Interact(UNIT_MONSTER, npc->dwUnitId);
    // The identify entry's own handler through the table.
    NpcMenuRow* row = &NpcMenuGetTable()[16];
    // With the menu closed first, the lines read further down can only come from the waiting
    // dialog.
    NpcMenuCloseDialogs();
    gSent.clear();
    row->entryHandler[1]();
    EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_WAIT);
    EXPECT_EQ(SentWith(0x34), std::vector<std::vector<u8>>{Dwords(0x34, {npc->dwUnitId})});
    EXPECT_EQ(MenuLines(), std::vector<std::string>{S(3353)});
    std::vector<u8> verdict(15, 0);
    verdict[0] = 0x2A;
    verdict[2] = c.result;
    Dispatch(verdict);
    const auto lines = MenuLines();
    if (c.error) {
      EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_ERROR) << int(c.result);
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0], S(c.error));
      Frames(6);
      Choose(S(3403));
      EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_MENU) << "OK reopens the menu";
    } else {
      EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_MENU);
      // The first line tells the reopened menu, which starts with the NPC's name, from the waiting
      // dialog and from an error.
      EXPECT_EQ(lines[0], Utf(StringTableGetString(DataTablesGetMonStatsRecord(kVendor)->wNameStr)));
    }
    NpcMenuClose();
  }
}

TEST_F(NpcInteraction, ARepeatedRequestClosesTheOpenDialogInsteadOfHalting) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  Interact(UNIT_MONSTER, npc->dwUnitId);
  // The menu is left open on purpose here, so the request has to close it before it shows its own
  // dialog.
  NpcMenuGetTable()[16].entryHandler[1]();
  std::vector<u8> verdict(15, 0);
  verdict[0] = 0x2A;
  verdict[2] = 9;
  Dispatch(verdict);
  ASSERT_NE(NpcMenuGetInteraction()->errorDialog, nullptr);
  // A second failure while the error stands: still one dialog.
  NpcMenuOnActionReply(9);
  EXPECT_EQ(DialogGetOpenCount(), 1u);
  NpcMenuOpen();
  NpcMenuOpen();
  EXPECT_EQ(DialogGetOpenCount(), 1u);
}

TEST_F(NpcInteraction, AnUnansweredRequestLeavesTheGameAfterAMinute) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  Interact(UNIT_MONSTER, npc->dwUnitId);
  NpcMenuGetTable()[16].entryHandler[1]();
  ASSERT_NE(NpcMenuGetInteraction()->waitDialog, nullptr);
  // The two waits, 59 s and then 2 s more, lie on either side of the minute, with a frame after
  // each so that the elapsed time is noticed.
  Advance(59000);
  Frame();
  EXPECT_FALSE(ClientIsLeaveRequested());
  Advance(2000);
  Frame();
  EXPECT_TRUE(ClientIsLeaveRequested());
}

TEST_F(NpcInteraction, TheEndMessageClosesTheMenuAndLeavingTownEndsIt) {
  Unit* npc = Npc(kVendor);
  ASSERT_NE(npc, nullptr);
  Interact(UNIT_MONSTER, npc->dwUnitId);
  ASSERT_EQ(DialogGetOpenCount(), 1u);
  // The message is the id byte 0x62, the unit type, the unit id in four little-endian bytes and a
  // closing 0, seven bytes in all. Id 40 becomes 28 00 00 00 in hex.
  std::vector<u8> end = {0x62, 1};
  for (int i = 0; i < 4; ++i) end.push_back(static_cast<u8>(npc->dwUnitId >> (8 * i)));
  end.push_back(0);
  Dispatch(end);
  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_NONE);
  EXPECT_EQ(DialogGetOpenCount(), 0u);
  EXPECT_FALSE(GetUIState(UIStateNpcMenu));
  EXPECT_TRUE(Reported("npc state 0 id 0"));

  // The end must leave nothing behind: the same NPC can be addressed again and opens its menu
  // anew.
  Interact(UNIT_MONSTER, npc->dwUnitId);
  ASSERT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_MENU);
  NpcMenuOnLeaveTown(m_player);
  EXPECT_EQ(NpcMenuGetInteraction()->state, NPC_STATE_NONE);
  EXPECT_FALSE(NpcMenuGetInteraction()->npcValid);
}

TEST_F(NpcInteraction, TheQuestMarkerSkipsTheActiveNpcAndTheQuestRecordsCopyTheirFlags) {
  Unit* npc = Npc(kVendor);
  Unit* other = Npc(kVendor, 41);
  ASSERT_NE(other, nullptr);
  Interact(UNIT_MONSTER, npc->dwUnitId, {{1, 3}});
  EXPECT_TRUE(QUESTRECORDGetQuestState(ClientGetQuestRecord(), 1, 3));
  // One id byte and 96 bytes of flags, two for each quest. Quest 5 starts at byte 1 + 2 x 5 = 11,
  // and its lowest bit is state 0.
  std::vector<u8> flags(97, 0);
  flags[0] = 0x29;
  flags[1 + 2 * 5] = 0x01;
  Dispatch(flags);
  EXPECT_TRUE(QUESTRECORDGetQuestState(ClientGetGameQuestRecord(), 5, 0));
  // Unit 41 is the NPC standing by, 40 the one the player deals with and 99 does not exist. None
  // of the three may open a dialog or close the menu.
  Dispatch({0x8A, 1, 41, 0, 0, 0});
  Dispatch({0x8A, 1, 40, 0, 0, 0});
  Dispatch({0x8A, 1, 99, 0, 0, 0});  // unknown: ignored
  EXPECT_EQ(DialogGetOpenCount(), 1u);
}

}  // namespace

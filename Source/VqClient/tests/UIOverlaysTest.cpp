// The death screen's lines, the area title's two seconds and its quest
// picture, the level names.
#include "UIPanelKit.h"

#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/uiactions.h"
#include "VqClient/UI/UIOverlays.h"

namespace {

const std::string kHardcore = "DATA\\LOCAL\\UI\\ENG\\youdiedhardcore";
const std::string kInst = "DATA\\LOCAL\\UI\\ENG\\youdiedinst";
const std::string kAct1 = "DATA\\LOCAL\\UI\\ENG\\ACT1\\";

// The server's quest availability bytes (0x5E) with the given one set.
void QuestBytes(i32 set) {
  u8 m[1 + CLIENT_QUEST_STATE_BYTES] = {0x5E};
  if (set >= 0) m[1 + set] = 1;
  ClientSetQuestState(m);
}

class UIOverlays : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    UIOverlaysReset();
    QuestBytes(-1);
  }
  void TearDown() override {
    UIOverlaysFreeDeathPictures();
    UIOverlaysReset();
    ClientSetDifficulty(0);
    UIPanelKit::TearDown();
  }
  void Enter(i32 level) { m_level.eLevelId = level; }
  // The picture's first frame x and y after one draw.
  std::vector<std::string> Title(const std::string& name) {
    vqgfxtest::RecordingClear();
    UIDrawAreaTitle();
    return Drawn(kAct1 + name);
  }
};

TEST_F(UIOverlays, TheDeathScreensLinesStand48PixelsApart) {
  StartOptions options{};
  ClientSetStartOptions(&options);
  struct Case {
    u16 status;
    u8 difficulty;
    i32 stat;
    std::vector<i32> lines;
  };
  // At 640 x 480 the pictures stand at 146 and 194.
  const Case cases[] = {
      {0, 1, 500, {242, 290}},                    // the stat line, then the difficulty's
      {0, 1, 0, {242}},                           // the difficulty's line takes the first place
      {0, 0, 0, {}},                              // the pictures alone
      {startfields::kStatusHardcore, 2, 0, {242}},  // the hardcore line, never the difficulty's
  };
  for (const Case& c : cases) {
    startfields::SetCharacterStatus(&options, c.status);
    ClientSetDifficulty(c.difficulty);
    StatsSetUnitStat(&m_player, 175, c.stat, 0);
    m_player.dwMode = 0;
    vqgfxtest::RecordingClear();
    UIDrawDeathScreen();
    ASSERT_EQ(Drawn(kHardcore).size(), 1u);
    EXPECT_EQ(Drawn(kHardcore)[0].substr(Drawn(kHardcore)[0].rfind(' ') + 1), "146");
    EXPECT_EQ(Drawn(kInst)[0].substr(Drawn(kInst)[0].rfind(' ') + 1), "194");
    EXPECT_EQ(TextRows(), c.lines) << c.status << " " << int(c.difficulty);
  }
  m_player.dwMode = 1;
  vqgfxtest::RecordingClear();
  UIDrawDeathScreen();
  EXPECT_TRUE(vqgfxtest::RecordingLog().empty()) << "alive: nothing";
}

TEST_F(UIOverlays, ANewLevelShowsItsTitleForTwoSeconds) {
  Enter(1);
  EXPECT_TRUE(Title("town-entry").empty()) << "the first level shows none";
  Enter(21);
  ASSERT_EQ(Title("maze-entry").size(), 2u);
  Advance(1999);
  EXPECT_EQ(Title("maze-entry").size(), 2u);
  Advance(1);
  EXPECT_TRUE(Title("maze-entry").empty());
  // Back within two seconds: the title starts over with the new level's.
  Enter(1);
  EXPECT_EQ(Title("town-entry").size(), 2u);
  Advance(1500);
  Enter(21);
  EXPECT_EQ(Title("maze-entry").size(), 2u);
  Advance(1500);
  EXPECT_EQ(Title("maze-entry").size(), 2u);
  // A level without an entry picture shows nothing.
  Enter(3);
  EXPECT_TRUE(Title("maze-entry").empty());
  EXPECT_TRUE(vqgfxtest::RecordingLog().empty());
}

TEST_F(UIOverlays, AQuestThatMovedOnShowsItsPicture) {
  Enter(1);
  UIDrawAreaTitle();
  QuestBytes(1);
  Enter(8);
  const std::vector<std::string> drawn = Title("A1Q1");
  ASSERT_EQ(drawn.size(), 2u);
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  // Two 256-pixel frames side by side, centred on the screen's middle, 140 above it.
  EXPECT_EQ(drawn[0], "0 " + std::to_string(w / 2 - 1 - 256) + " " + std::to_string(h / 2 - 140));
  EXPECT_EQ(drawn[1], "1 " + std::to_string(w / 2 - 1) + " " + std::to_string(h / 2 - 140));
  EXPECT_EQ(std::u16string(UIGetLevelName(8)), StringTableGetString(5048));
  QuestBytes(-1);
  EXPECT_EQ(std::u16string(UIGetLevelName(8)), StringTableGetString(5047));
  EXPECT_EQ(std::u16string(UIGetLevelName(9999)), StringTableGetString(5389));
  EXPECT_EQ(std::u16string(UIGetLevelName(21)), u"The Sunken Halls");
}

}  // namespace

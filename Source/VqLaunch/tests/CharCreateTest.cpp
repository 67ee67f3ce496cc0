// The creation screen as a player meets it: Single Player with no save opens
// it; figures pointed at and clicked, names typed and Enter go the way real
// input goes; "aim" lines probe the screen's state while it is up.
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/StartOptions.h"
#include "Platform/PlatInput.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqLaunch/Src/CharCreate.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "VqLaunch/tests/LaunchFixture.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinTextBox.h"

namespace fs = std::filesystem;

namespace {

// What a probe saw.
struct Seen {
  i32 selected, shown, amazonState;
  bool okVisible, okEnabled;
  std::u16string name;
};
std::vector<Seen> gSeen;

bool Probe(i32, i32, i32*, i32*) {
  ControlRecord* amazon = CharacterCreateFigure(0);
  ControlRecord* ok = CharacterCreateOkButton();
  ControlRecord* edit = CharacterCreateNameEdit();
  gSeen.push_back({CharacterCreateSelectedClass(), CharacterCreateShownClass(),
                   amazon ? VqWinAnimImageGetState(amazon) : -1, ok && VqWinIsControlVisible(ok) != 0,
                   ok && VqWinIsControlEnabled(ok) != 0, edit ? VqWinEditBoxGetText(edit) : u""});
  return false;
}

u64 gFreeBytes = 0;
u64 FreeBytes() { return gFreeBytes; }

// Single Player from the main menu (264-536 across, 189-224 down) at 500 ms;
// the figures of the classic layout by their middles.
constexpr const char* kOpen = "at 500 move 400 207\nat 510 ldown\nat 520 lup\n";
constexpr const char* kAmazon = "239 250";      // 195-283 across, 157-341 down
constexpr const char* kNecromancer = "345 250";  // 301-389 across, 149-333 down

std::string At(u32 ms, const std::string& what) { return "at " + std::to_string(ms) + " " + what + "\n"; }

// The amazon pointed at and clicked, the name typed and Enter.
std::string MakeAmazon(const std::string& name) {
  return std::string(kOpen) + At(1000, std::string("move ") + kAmazon) + At(1300, "ldown") + At(1310, "lup") +
         At(1800, "text \"" + name + "\"") + At(2100, "aim 0 0") + At(2200, "key 13") + At(3000, "close");
}

class CharCreate : public launchtest::FrontEnd {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    m_options = StartOptions{};
    launchfields::SetShownLogo(&m_options, 1);
    fs::remove_all(SaveFolder());
    LaunchSetPlayPath(LAUNCH_PLAY_SINGLE);
    gSeen.clear();
    PlatInputSetAimHook(Probe);
  }
  void TearDown() override {
    PlatInputSetAimHook(nullptr);
    SaveFolderSetFreeBytesHook(nullptr);
    FrontEnd::TearDown();
  }
  u32 Run(const std::string& script) {
    Start(script);
    const u32 mode = LaunchRun(&m_options);
    Stop();
    return mode;
  }
  static std::vector<std::string> Saves() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(SaveFolder(), ec))
      if (e.path().extension() == ".vqs") names.push_back(e.path().stem().string());
    return names;
  }
  StartOptions m_options{};
};

TEST_F(CharCreate, NamesAreFilteredAsTypedAndOkWaitsForAValidOne) {
  struct Case {
    const char* typed;
    const char16_t* shown;  // what the edit box holds
    const char* made;       // the save written, "" none
  } cases[] = {
      {"Al", u"Al", "Al"},
      {"Jean-Luc", u"Jean-Luc", "Jean-Luc"},
      {"-Hero", u"Hero", "Hero"},                 // no mark first
      {"Hero-_x", u"Hero-x", "Hero-x"},           // one mark only
      {"H3ro J", u"HroJ", "HroJ"},                // letters only
      {"Hero_", u"Hero_", ""},                    // a mark last
      {"Hero-", u"Hero-", ""},
      {"A", u"A", ""},                            // too short
      {"Abcdefghijklmnop", u"Abcdefghijklmnop", ""},  // 16 letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetUp();
    EXPECT_EQ(Run(MakeAmazon(c.typed)), c.made[0] ? 1u : 0u);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].name, c.shown);
    EXPECT_EQ(gSeen[0].okEnabled, c.made[0] != 0);
    const std::string log = Log();
    if (c.made[0]) {
      EXPECT_EQ(Saves(), std::vector<std::string>{c.made});
      EXPECT_NE(log.find(std::string("Launcher: created ") + c.made + " class 0"), std::string::npos) << log;
      EXPECT_STREQ(m_options.name, c.made);
    } else {
      EXPECT_TRUE(Saves().empty());
      EXPECT_EQ(log.find("Launcher: created"), std::string::npos) << log;
    }
    TearDown();
  }
}

TEST_F(CharCreate, AnExistingSaveOfTheNameStopsAtANoticeAndStaysAsItWas) {
  const std::vector<u8> image = PlrSaveNewCharacterImage(4, "Hero", 0x04);
  fs::create_directories(SaveFolder());
  ASSERT_TRUE(PlrSaveWriteFile("Hero", image.data(), static_cast<u32>(image.size())));
  const std::string before = vqtest::ReadText(PlrSaveFilePath("Hero"));
  // The selection's first row is the new-character row: Enter opens creation.
  EXPECT_EQ(Run(std::string(kOpen) + At(900, "key 13") + At(1500, std::string("move ") + kAmazon) +
                At(1800, "ldown") + At(1810, "lup") + At(2300, "text \"hero\"") + At(2700, "key 13") +
                At(3500, "close")),
            0u);
  const std::string log = Log();
  EXPECT_NE(log.find("Launcher: screen char-create"), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: notice 5165"), std::string::npos) << log;
  EXPECT_EQ(log.find("Launcher: created"), std::string::npos) << log;
  EXPECT_EQ(vqtest::ReadText(PlrSaveFilePath("Hero")), before);
  EXPECT_EQ(Saves(), std::vector<std::string>{"Hero"});
}

TEST_F(CharCreate, TooLittleFreeSpaceShowsItsNoticeAndWritesNothing) {
  for (u64 free : {u64{4999}, u64{5000}}) {
    SCOPED_TRACE(free);
    SetUp();
    gFreeBytes = free;
    SaveFolderSetFreeBytesHook(FreeBytes);
    const u32 mode = Run(MakeAmazon("Hero"));
    const std::string log = Log();
    if (free < CREATE_MIN_FREE_BYTES) {
      EXPECT_EQ(mode, 0u);
      EXPECT_NE(log.find("Launcher: notice 5149"), std::string::npos) << log;
      EXPECT_TRUE(Saves().empty());
    } else {
      EXPECT_EQ(mode, 1u);
      EXPECT_EQ(Saves(), std::vector<std::string>{"Hero"});
    }
    TearDown();
  }
}

TEST_F(CharCreate, FiguresStepForwardAndBackOneAtATime) {
  const std::string a = std::string("move ") + kAmazon, n = std::string("move ") + kNecromancer;
  Run(std::string(kOpen) + At(1000, a) + At(1100, "aim 0 0") +       // 0: pointed at: its texts
      At(1300, "ldown") + At(1310, "lup") + At(1320, "aim 0 0") +     // 1: chosen, stepping forward
      At(1330, n) + At(1340, "ldown") + At(1350, "lup") +             //    refused while it moves
      At(1400, "aim 0 0") +                                           // 2: still the amazon
      At(2200, "aim 0 0") +                                           // 3: pointing elsewhere changes no text
      At(2300, a) + At(2400, "ldown") + At(2410, "lup") + At(2420, "aim 0 0") +  // 4: clicked again: none
      At(3600, "aim 0 0") + At(3700, "close"));                      // 5: back to standing, pointed at
  ASSERT_EQ(gSeen.size(), 6u);
  EXPECT_EQ(gSeen[0].selected, -1);
  EXPECT_EQ(gSeen[0].shown, 0);
  EXPECT_FALSE(gSeen[0].okVisible);
  EXPECT_EQ(gSeen[1].selected, 0);
  EXPECT_EQ(gSeen[1].amazonState, VqWIN_ANIM_OPENING);
  EXPECT_TRUE(gSeen[1].okVisible);
  EXPECT_EQ(gSeen[2].selected, 0);
  EXPECT_EQ(gSeen[2].shown, 0);
  EXPECT_EQ(gSeen[3].amazonState, VqWIN_ANIM_ON);
  EXPECT_EQ(gSeen[3].shown, 0);
  EXPECT_EQ(gSeen[4].selected, -1);
  EXPECT_EQ(gSeen[4].amazonState, VqWIN_ANIM_CLOSING);
  EXPECT_FALSE(gSeen[4].okVisible);
  EXPECT_EQ(gSeen[5].amazonState, VqWIN_ANIM_HOVER);
}

TEST_F(CharCreate, HardcoreAsksFirstAndTheGameFlagsFollowTheCharacter) {
  // Selection opened once in the process allows hardcore; the classic
  // hardcore box lies at 319-334 across, 530-545 down.
  LaunchAllowHardcore();
  struct Case {
    const char* answer;  // the warning's OK (415-545 across) or cancel (255-385), 377-412 down
    u32 mode, gameFlags;
  } cases[] = {{"move 480 395", 1, 0x804}, {"move 320 395", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    SetUp();
    const u32 mode = Run(std::string(kOpen) + At(1000, std::string("move ") + kAmazon) + At(1300, "ldown") +
                         At(1310, "lup") + At(1800, "text \"Hero\"") + At(1900, "move 326 537") + At(2000, "ldown") +
                         At(2010, "lup") + At(2200, "key 13") + At(2600, c.answer) + At(2700, "ldown") +
                         At(2710, "lup") + At(3500, "close"));
    EXPECT_EQ(mode, c.mode);
    const std::string log = Log();
    if (c.mode) {
      EXPECT_NE(log.find("Launcher: created Hero class 0 flags 0x4"), std::string::npos) << log;
      EXPECT_EQ(startfields::GameFlags(&m_options), c.gameFlags);
    } else {
      EXPECT_TRUE(Saves().empty());
      EXPECT_EQ(Count(log, "Launcher: screen char-create"), 2u) << log;  // opened again from scratch
    }
    TearDown();
  }
}

}  // namespace

// The join pane as the player uses it with an open character: the service's
// open games filtered by what the character may play, a line clicked for
// its description, a double click or a typed name that joins the host, and
// the list's own bookkeeping (refresh, duplicates, its 1000 entries).
#include <gtest/gtest.h>

#include <cstring>

#include "LobbyChatFixture.h"
#include "Corbel/Src/Module.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqMulti/Src/MultiJoin.h"
#include "net/Mcp.h"

namespace {

using namespace chattest;

struct OpenGame {
  std::string name, text;
  u32 address;  // network order
};

// The service's open-game reply as the online client keeps it.
std::vector<u8> OpenList(const std::vector<OpenGame>& games) {
  std::vector<u8> b(4);
  KStore32(b.data(), static_cast<u32>(games.size()));
  for (const OpenGame& g : games) {
    u8 header[32] = {};
    KStore32(header, 5);
    std::memcpy(header + 12, &g.address, 4);
    b.insert(b.end(), header, header + 32);
    const std::string texts = g.name + '\0' + '\0' + g.text + '\0';
    b.insert(b.end(), texts.begin(), texts.end());
  }
  return b;
}

// What the lobby asked of the service's open games, and what it answers.
struct Games {
  static inline std::vector<std::string> names;
  static inline std::vector<u32> flags, exclusions;
  static inline std::vector<u8> list, sought;
  static void Reset() {
    names.clear();
    flags.clear();
    exclusions.clear();
    list.clear();
    sought.clear();
  }
};

constexpr u32 kLocalhost5 = 0x0500007F;  // 127.0.0.5
constexpr Place kJoin{712, 459}, kJoinGame{680, 417}, kFirstLine{480, 229};
constexpr u16 kHardcore = 1u << 2, kExpansion = 1u << 5;

class MultiJoin : public LobbyChat {
 protected:
  void SetUp() override {
    LobbyChat::SetUp();
    Games::Reset();
    GameListResetForTest();
    launchfields::SetLastPlayPath(&m_options, launchfields::kPathOpenOnline);
    m_client.getGameList = [](const char* name, const char*, u32 f, u32 x) -> const u8* {
      Games::names.push_back(name ? name : "");
      Games::flags.push_back(f);
      Games::exclusions.push_back(x);
      const std::vector<u8>& answer = name && name[0] ? Games::sought : Games::list;
      return answer.empty() ? nullptr : answer.data();
    };
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> out;
    ControlRecord* list = GameListControl();
    for (i32 i = 0; list && i < VqWinTextBoxGetLineCount(list); ++i)
      out.push_back(Narrow(VqWinTextBoxGetCellText(list, i, 0)));
    return out;
  }
  static std::vector<std::string> Info() {
    std::vector<std::string> out;
    ControlRecord* box = GameInfoControl();
    for (i32 i = 0; box && i < VqWinTextBoxGetLineCount(box); ++i)
      out.push_back(Narrow(VqWinTextBoxGetCellText(box, i, 0)));
    return out;
  }
};

// A softcore character takes the games its progress opens ('1' normal, '2'
// nightmare, '3' hell, and hardcore codes only from progress 15); a hardcore
// character takes only the hardcore codes its progress opens. The service is
// told the character's flags and what it may not play.
TEST_F(MultiJoin, OpenGamesAreListedOnlyWhenTheCharacterMayPlayThem) {
  const std::vector<OpenGame> all = {{"Norm", "1", kLocalhost5}, {"Night", "2", kLocalhost5},
                                     {"Hell", "3", kLocalhost5}, {"Hcnorm", "4", kLocalhost5},
                                     {"Hcnight", "5", kLocalhost5}, {"Hchell", "6", kLocalhost5},
                                     {"Empty", "", kLocalhost5}};
  struct Case {
    const char* what;
    u16 charFlags;
    std::vector<std::string> listed;
    u32 flags, exclusions;
  } cases[] = {
      {"softcore, progress 0", 0, {"Norm", "Empty"}, 0, 3},
      {"softcore classic, progress 4", static_cast<u16>(4u << 8), {"Norm", "Empty"}, 0, 2},
      {"softcore classic, progress 5", static_cast<u16>(5u << 8), {"Norm", "Night", "Empty"}, 0, 2},
      {"softcore expansion, progress 5", static_cast<u16>(kExpansion | (5u << 8)), {"Norm", "Night", "Empty"}, 8, 10},
      {"softcore, progress 14", static_cast<u16>(14u << 8), {"Norm", "Night", "Hell", "Empty"}, 0, 0},
      {"softcore, progress 15", static_cast<u16>(15u << 8), {"Norm", "Night", "Hell", "Hcnorm", "Empty"}, 0, 0},
      {"hardcore, progress 0", kHardcore, {"Hcnorm"}, 4, 7},
      {"hardcore expansion, progress 9", static_cast<u16>(kHardcore | kExpansion | (9u << 8)),
       {"Hcnorm", "Hcnight"}, 12, 14},
      {"hardcore, progress 10", static_cast<u16>(kHardcore | (10u << 8)), {"Hcnorm", "Hcnight", "Hchell"}, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Games::Reset();
    Games::list = OpenList(all);
    GameListResetForTest();
    m_options.charFlags = c.charFlags;
    Open(Click(300, kJoin));
    RunFor(500);
    EXPECT_EQ(Listed(), c.listed);
    ASSERT_EQ(Games::flags.size(), 1u);
    EXPECT_EQ(Games::names[0], "") << "the whole list";
    EXPECT_EQ(Games::flags[0], c.flags);
    EXPECT_EQ(Games::exclusions[0], c.exclusions);
    EXPECT_NE(Log().find("Lobby: games " + std::to_string(c.listed.size())), std::string::npos);
    EXPECT_EQ(MultiGetRequestState(), MULTI_REQUEST_LIST);
    Close();
  }
}

// One click shows the game's description and takes its name; a second
// press on that line within half a second joins the host at its address.
TEST_F(MultiJoin, ADoubleClickOnAListedGameJoinsItsHost) {
  Games::list = OpenList({{"Duel", "1a friendly duel", kLocalhost5}, {"Other", "1", 0x0900007F}});
  struct Case {
    const char* what;
    u32 secondPress;  // 0: none
    bool joined;
  } cases[] = {{"one click", 0, false}, {"pressed twice", 700, true}, {"pressed twice too slowly", 1100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameListResetForTest();
    std::string script = Click(300, kJoin) + Click(500, kFirstLine);
    if (c.secondPress) script += Click(c.secondPress, kFirstLine);
    Open(script);
    RunFor(c.secondPress ? c.secondPress + 300 : 800);
    if (!c.joined) {
      EXPECT_EQ(Info(), (std::vector<std::string>{"a friendly duel", ""}));
      ASSERT_NE(GameJoinNameField(), nullptr);
      EXPECT_EQ(Narrow(VqWinEditBoxGetText(GameJoinNameField())), "Duel");
      EXPECT_NE(MultiGetNextMode(), static_cast<u32>(MODE_CLIENT));
    } else {
      EXPECT_EQ(m_options.gameType, 7u);
      EXPECT_STREQ(m_options.serverIp, "127.0.0.5");
      EXPECT_STREQ(m_options.gameName, "Duel");
      EXPECT_EQ(m_options.joinId, 1u) << "an open game's token";
      EXPECT_EQ(MultiGetNextMode(), static_cast<u32>(MODE_CLIENT));
      EXPECT_NE(Log().find("Lobby: join Duel type 7 address 127.0.0.5"), std::string::npos);
      EXPECT_EQ(GameListControl(), nullptr) << "the pane is closed";
    }
    Close();
    MultiResetForTest();
  }
}

// A name typed that is not listed is asked of the service by name and
// password: a record it accepts joins, no record shows string 5137, and a
// record of another name does nothing.
TEST_F(MultiJoin, ATypedNameThatIsNotListedIsAskedOfTheService) {
  struct Case {
    const char* what;
    std::vector<OpenGame> answer;
    bool joined, unknown;
  } cases[] = {
      {"the service knows it", {{"Hidden Duel", "1", kLocalhost5}}, true, false},
      {"the service knows none", {}, false, true},
      {"the service answers another name", {{"Other", "1", kLocalhost5}}, false, false},
      {"a game the character may not play", {{"Hidden Duel", "3", kLocalhost5}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Games::Reset();
    GameListResetForTest();
    Games::list = OpenList({{"Listed", "1", 0x0900007F}});
    Games::sought = OpenList(c.answer);
    Open(Click(300, kJoin) + Type(500, "hidden duel") + "at 600 key 9\nat 610 keyup 9\n" + Type(700, "pw") +
         Click(900, kJoinGame));
    RunFor(1200);
    ASSERT_EQ(Games::names.size(), 2u) << "the list, then the one game";
    EXPECT_EQ(Games::names[1], "Hidden Duel") << "title-cased";
    EXPECT_EQ(m_options.gameType == 7, c.joined);
    EXPECT_EQ(Narrow(MultiPopupText()) == StringOf(5137), c.unknown);
    if (c.joined) {
      EXPECT_STREQ(m_options.serverIp, "127.0.0.5");
      EXPECT_STREQ(startfields::Password(&m_options), "Pw");
    }
    Close();
    MultiResetForTest();
    m_options.gameType = 0;
  }
}

// A refresh keeps the selected game selected while it is listed and the
// list where it was scrolled; the realm's duplicates are listed once; past
// 1000 entries the rest is dropped with one log line; a record count past
// the reply's end keeps the whole records.
TEST_F(MultiJoin, TheListKeepsItsSelectionDuplicatesAndBounds) {
  std::vector<OpenGame> many;
  for (int i = 0; i < 30; ++i) many.push_back({"Game" + std::to_string(i), "1", kLocalhost5});
  Games::list = OpenList(many);
  Open(Click(300, kJoin));
  RunFor(500);
  ControlRecord* list = GameListControl();
  ASSERT_NE(list, nullptr);
  VqWinTextBoxScrollTo(list, 12);
  VqWinTextBoxSetSelection(list, 14);
  const i32 top = VqWinTextBoxGetTopLine(list);
  many.erase(many.begin());  // Game0 gone: Game14 moves up one line
  Games::list = OpenList(many);
  GameListRefresh();
  EXPECT_EQ(VqWinTextBoxGetSelection(list), 13);
  EXPECT_EQ(Narrow(VqWinTextBoxGetSelectedText(list)), "Game14");
  EXPECT_EQ(VqWinTextBoxGetTopLine(list), top);
  many.erase(many.begin() + 13);
  Games::list = OpenList(many);
  GameListRefresh();
  EXPECT_EQ(VqWinTextBoxGetSelection(list), -1) << "no longer listed";

  McpGameInfo r{};
  std::snprintf(r.name, sizeof(r.name), "Realm");
  r.gameToken = 77;
  GameListRefresh();
  const u32 before = GameListReceivedCount();
  GameListAdd(&r);
  GameListAdd(&r);
  EXPECT_EQ(GameListReceivedCount(), before + 1) << "one token, one entry";

  std::vector<OpenGame> flood(GAME_LIST_MAX + 5, OpenGame{"G", "1", kLocalhost5});
  const std::vector<u8> bytes = OpenList(flood);
  GameListRefresh();
  const std::size_t logged = Log().size();
  GameListAddOpen(bytes.data(), static_cast<u32>(bytes.size()));
  GameListAddOpen(bytes.data(), static_cast<u32>(bytes.size()));
  EXPECT_EQ(GameListReceivedCount(), GAME_LIST_MAX);
  const std::string told = Log().substr(logged);
  EXPECT_EQ(told.find("the rest are dropped"), told.rfind("the rest are dropped")) << "one line";
  EXPECT_NE(told.find("the rest are dropped"), std::string::npos);

  std::vector<u8> cut = OpenList({{"Whole", "1", kLocalhost5}, {"Cut", "1", kLocalhost5}});
  KStore32(cut.data(), 9);
  cut.resize(cut.size() - 2);
  GameListRefresh();
  const u32 base = GameListReceivedCount();
  GameListAddOpen(cut.data(), static_cast<u32>(cut.size()));
  EXPECT_EQ(GameListReceivedCount(), base + 1);
  EXPECT_NE(Log().find("names 9 games but holds 1"), std::string::npos);
}

// The information box of a realm game: the description, the time it has
// run, the level range clamped to 1..99, the player limit below 8, and each
// character with its level and class.
TEST_F(MultiJoin, GameInformationShowsTimeLevelsPlayersAndCharacters) {
  struct Case {
    const char* what;
    u8 level, difference, players;
    std::vector<std::string> lines;
  } cases[] = {
      {"a difference of 5 at level 3", 3, 5, 8, {"Elapsed Time: 1:01:01", "Level 1 to 8", ""}},
      {"a difference of 5 at level 97", 97, 5, 4, {"Elapsed Time: 1:01:01", "Level 92 to 99", "Up to 4 Players", ""}},
      {"no difference", 40, 0, 1, {"Elapsed Time: 1:01:01", "Level 40", "Up to 1 Players", ""}},
      {"no restriction", 40, 100, 8, {"Elapsed Time: 1:01:01", ""}},
  };
  Open(Click(300, kJoin));
  RunFor(500);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    McpGameInfo r{};
    r.upTime = 3661;
    r.level = c.level;
    r.levelDifference = c.difference;
    r.maximumPlayers = c.players;
    GameInfoShow(&r);
    EXPECT_EQ(Info(), c.lines);
  }
  McpGameInfo r{};
  std::snprintf(r.description, sizeof(r.description), "come along");
  r.levelDifference = 100;
  r.upTime = 59;
  std::memset(r.characterNames[0], 'A', 16);  // a name filling its field
  r.levels[0] = 12;
  r.classes[0] = 6;
  std::snprintf(r.characterNames[3], 16, "Bob");
  r.levels[3] = 3;
  r.classes[3] = 9;
  GameInfoShow(&r);
  EXPECT_EQ(Info(), (std::vector<std::string>{"come along", "", "Elapsed Time: 0:00:59", "", std::string(16, 'A'),
                                              "Level 12 Assassin", "Bob", "Level 3"}));
}

}  // namespace

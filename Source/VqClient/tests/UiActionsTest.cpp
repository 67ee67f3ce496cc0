// The server's screen actions (0x50) reach the screen each names, and the
// quest availability bytes (0x5E) answer every later query of the run.
#include <cstring>

#include "ItemPanelKit.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/hireportraits.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UI/uiactions.h"
#include "net/SRC/NetClientMsg.h"

namespace {

class UiActions : public ItemPanelKit {
 protected:
  // The message is 15 bytes: the id, the action in bytes 1 and 2, the value in bytes 3 and 4, the
  // rest zero. memcpy is used because both words sit at odd offsets.
  static void Action(u16 action, u16 value) {
    std::vector<u8> m(15, 0);
    m[0] = 0x50;
    std::memcpy(&m[1], &action, 2);
    std::memcpy(&m[3], &value, 2);
    Dispatch(m);
  }
  // The 38 bytes are the id and 37 state bytes, so a key may run from 0 to 36. A state not listed
  // goes out as 0.
  static void Availability(std::initializer_list<std::pair<u32, u8>> bytes) {
    std::vector<u8> m(38, 0);
    m[0] = 0x5E;
    for (auto [k, v] : bytes) m[1 + k] = v;
    Dispatch(m);
  }
};

TEST_F(UiActions, EachActionReachesItsScreenAndTheOthersChangeNothing) {
  const struct Case {
    const char* what;
    u16 action, value;
    std::vector<std::string> notes;
    bool armed, leaves, portraits;
  } cases[] = {
      {"3 does nothing", 3, 9, {}, false, false, false},
      {"6 does nothing", 6, 9, {}, false, false, false},
      {"one not in the table", 99, 9, {}, false, false, false},
      {"2 starts the hireling portrait", 2, 0, {}, false, false, true},
      {"36 arms the quest effect", 36, 7, {}, true, false, false},
      {"23 leaves the game", 23, 0, {}, true, true, false},
  };
  // The order of the cases counts: nothing disarms the quest effect between them, so action 23
  // expects it still armed by action 36. Leaving comes last, as the cases before it expect no
  // leave.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UITakeStandInCalls();
    Clear();
    // The portraits hidden by the key, so that a start shows them again.
    while (HireGetDisplayMode() != HIRE_SHOW_NONE) HireCycleDisplay();
    Action(c.action, c.value);
    EXPECT_EQ(UITakeStandInCalls(), c.notes);
    EXPECT_EQ(HireGetDisplayMode(), c.portraits ? HIRE_SHOW_ALL : HIRE_SHOW_NONE);
    EXPECT_EQ(QuestEffectIsArmed() != 0, c.armed);
    EXPECT_EQ(ClientIsGameEnding() != 0, c.leaves);
    EXPECT_EQ(ClientIsLeaveRequested() != 0, c.leaves);
    EXPECT_EQ(SentWith(NET_CMSG_LEAVE).size(), c.leaves ? 1u : 0u);
    if (!c.leaves) EXPECT_TRUE(gSent.empty()) << "nothing is sent";
  }
}

TEST_F(UiActions, QuestStatesAnswerFromTheLastMessageAndZeroPastTheEnd) {
  Availability({{0, 4}, {36, 9}});
  // This message replaces the first as a whole: index 0 falls from 4 back to 0, and index 36 goes
  // from 9 to 2.
  Availability({{1, 1}, {36, 2}});
  const struct Case {
    u32 index, value;
  } cases[] = {{0, 0}, {1, 1}, {36, 2}, {37, 0}, {1000, 0}};
  for (const Case& c : cases) EXPECT_EQ(ClientGetQuestState(c.index), c.value) << c.index;
  // Every byte after the id is 7, so had the 20 bytes been taken, index 1 would answer 7 and not
  // 1.
  std::vector<u8> cut(20, 7);
  cut[0] = 0x5E;
  Dispatch(cut);
  EXPECT_EQ(ClientGetQuestState(1), 1u) << "a short message is dropped";
  // A new game in the same run keeps the last bytes.
  ClientShutdown();
  ClientGameInit();
  EXPECT_EQ(ClientGetQuestState(36), 2u);
}

}  // namespace

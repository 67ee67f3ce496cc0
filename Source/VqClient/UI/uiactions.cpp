/*
 * Turns two server messages into client changes: an action number selects the screen or game call
 * that handles it, and the quest bytes go into a buffer for later reads.
 */
#include "VqClient/UI/uiactions.h"

#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/ScrollText.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UI/hireportraits.h"

namespace {

constexpr u32 kUiActionSize = 15;
u8 gQuestState[CLIENT_QUEST_STATE_BYTES] = {};
bool gReceived = false;
bool gTold = false;

}  // namespace

// The fields sit at odd offsets after the id byte, so they are copied out with memcpy instead of
// read through a u16 pointer.
void ClientOnUiAction(const u8* m) {
  u16 action = 0, value = 0;
  std::memcpy(&action, m + 1, 2);
  std::memcpy(&value, m + 3, 2);
  switch (action) {
    case 1: QuestLogSetValues(m + 1); break;
    case 2: HireStart(); break;
    case 4:
    case 13: TextOnScrollSymbols(m, kUiActionSize); break;
    case 23:
      SendLeaveGame();
      ClientSetQuitProgram(0);
      ClientSetLeaveRequested(1);
      ClientSetGameEnding();
      break;
    case 36: QuestEffectArm(value); break;
    default: break;  // 3, 6 and the rest change nothing
  }
}

void ClientSetQuestState(const u8* m) {
  std::memcpy(gQuestState, m + 1, sizeof(gQuestState));
  gReceived = true;
}

u32 ClientGetQuestState(u32 index) {
  if (gReceived && index < CLIENT_QUEST_STATE_BYTES) return gQuestState[index];
  // One flag serves both reasons: after an early read is logged, a later index of 37 or more reads
  // 0 silently.
  if (!gTold) {
    gTold = true;
    LogPrintf(gReceived ? "Quest state %u asked for; there are 37. It reads 0."
                        : "Quest state %u asked for before the server sent any; it reads 0.",
              index);
  }
  return 0;
}

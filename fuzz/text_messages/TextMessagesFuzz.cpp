// The text layer's server messages: chat (0x26), events (0x5A), overhead
// clears (0x76) and monster strings (0x27 sub-code 1) built from the input
// and dispatched with a few players in the roster, each followed by a drawn
// frame of the text layer. Nothing halts or leaks, the lists keep their
// bounds and their counts equal their links.
//
// Input: a roster byte (players 1-4 present by its bits), then records of a
// selector byte (low 2 bits: the message) and the message's fields.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/ClientFuzzSession.h"
#include "Platform/PlatWindow.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqWin/Src/VqWinFont.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

u32 Taken(const u8*, u32 length) { return length; }

u32 Count(const TextMessage* m, u32* lines) {
  u32 n = 0;
  for (; m; m = m->next) {
    ++n;
    FuzzCheck(m->lineCount <= TEXT_MESSAGE_LINES);
    if (lines) *lines += m->lineCount;
  }
  return n;
}

void CheckLists() {
  u32 lines = 0;
  FuzzCheck(Count(TextGetMessages(), &lines) == TextGetMessageCount());
  FuzzCheck(lines <= TEXT_MESSAGE_LINES_MAX + TEXT_MESSAGE_LINES);
  FuzzCheck(Count(TextGetEventMessages(), nullptr) == TextGetEventCount());
  FuzzCheck(TextGetEventCount() <= TEXT_EVENT_MESSAGES_MAX);
  FuzzCheck(Count(TextGetHistory(), nullptr) == TextGetHistoryCount());
  FuzzCheck(TextGetHistoryCount() <= TEXT_HISTORY_MAX);
}

// n bytes from the input (zeros past its end).
std::vector<u8> Take(const uint8_t* data, size_t size, size_t* at, size_t n) {
  std::vector<u8> out(n, 0);
  for (size_t i = 0; i < n && *at < size; ++i) out[i] = data[(*at)++];
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzClientKitOpen("text_messages");
  PlatLayerSetHeadless(true);
  vqgfxtest::InstallRenderer(1, vqgfxtest::MemoryRenderer());
  if (!VqGfxInitialize(nullptr, nullptr, 1, 1)) std::abort();
  VqWinInitFonts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  u16 x = 0, y = 0;
  FuzzClientSessionStart(Taken, &x, &y);
  SetPlayerUnit(FindClientUnit(1, 0));
  for (u32 id = 1; id <= 4; ++id)
    if (data[0] & (1u << id)) RosterAddPlayer(id, id, id == 1 ? "Hero" : "Other", 1, 0xFFFF, 0, "");
  for (size_t at = 1; at < size;) {
    const u8 selector = data[at++];
    std::vector<u8> m;
    switch (selector & 3) {
      case 0: {
        const std::vector<u8> head = Take(data, size, &at, 7);
        const size_t nameLength = head[5] % 20, textLength = head[6] % 300;
        m = {0x26, head[0], head[1], static_cast<u8>(head[2] % 3), static_cast<u8>(head[3] & 7), 0, 0, 0, head[4], 0};
        for (u8 c : Take(data, size, &at, nameLength)) m.push_back(c ? c : 'n');
        m.push_back(0);
        for (u8 c : Take(data, size, &at, textLength)) m.push_back(c ? c : 't');
        m.push_back(0);
        break;
      }
      case 1:
        m = Take(data, size, &at, 39);
        m.insert(m.begin(), 0x5A);
        break;
      case 2:
        m = Take(data, size, &at, 5);
        m.insert(m.begin(), 0x76);
        break;
      default:
        m = Take(data, size, &at, 39);
        m.insert(m.begin(), 0x27);
        m[1] = 1;
        break;
    }
    FuzzClientDispatch(m);
    TextDrawAll();
    CheckLists();
  }
  vqgfxtest::RecordingClear();
  SetPlayerUnit(nullptr);
  ClientShutdown();
  TextFreeMessagesAndHistory();
  RosterFreeAll();
  VqCMPTileProjectFreeAll();
  return 0;
}

// Bytes as what reaches the chat line: typed characters, Backspace, Enter and
// Esc, the arrow keys (held or not), clicks, draws, and lines handed straight
// to the submit, in single-player and network game types. After every step
// the line holds at most 255 characters with the caret inside it, the history
// at most eight lines, and nothing halts; every line sent fits its message.
//
// Online chat events (a kind, then bytes as the service queued them) go
// through the frame's pump, and "/" commands reach a service of the target's
// own that takes only lines it could send.
//
// The first byte's upper bits pick the string tables' language and the
// user's locale, so the five languages that compose characters take the
// input method; its compositions and results come as SDL's text events.
//
// Input: a game-type and language byte, then steps of an operation byte and
// its operand.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "Corbel/Src/StringTable.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/Chat.h"
#include "VqClient/UI/ChatCmd.h"
#include "VqClient/UI/ChatIme.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/text.h"
#include "Tessel/KFile.h"
#include "net/Gh/GhClient.h"
#include "VqGame/GAME/InProc.h"
#include "fuzz/FuzzRoot.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

PlatHwnd gWindow = 0;

u32 Sent(const u8* bytes, u32 length) {
  // id, kind, language, a text of at most 255, a name of at most 15, three zeros.
  if (length < 6 || length > 3 + 256 + 16 + 1) std::abort();
  if (bytes[0] != 0x14 && bytes[0] != 0x15) std::abort();
  return length;
}

// The service's queue: one message at most, as the target posts it.
u8 gEvent[288];
u32 gEventSize = 0, gEventKind = 0;
u32 OnlinePop(u32* kind, u8* buffer) {
  if (!gEventSize) return 0;
  *kind = gEventKind;
  std::memcpy(buffer, gEvent, gEventSize);
  return std::exchange(gEventSize, 0);
}
u32 OnlineSend(const char* line) {
  if (!line || std::strlen(line) >= 511) std::abort();
  return 1;
}
GhClientInterface gOnline{};

void Pump() {
  PlatMsg msg{};
  while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
}

// The string tables' language with a locale and an input method that let
// it compose (English and a Japanese system that refuses last).
struct Language {
  u8 id;
  const char* locale;
};
const Language kLanguages[8] = {{0, "en_US.UTF-8"}, {6, "ja_JP.UTF-8"}, {7, "ko_KR.UTF-8"}, {12, "ko_KR.UTF-8"},
                                {8, "zh_CN.UTF-8"}, {9, "zh_TW.UTF-8"}, {9, "zh_CN.UTF-8"}, {6, "en_US.UTF-8"}};
int gLanguage = -1;

void UseLanguage(int index) {
  if (index == gLanguage) return;
  gLanguage = index;
  const std::string folder = FuzzRoot() + "/data/local";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/use", std::ios::binary).put(static_cast<char>(kLanguages[index].id));
  setenv("LC_ALL", kLanguages[index].locale, 1);
  StringTableForgetLanguage();
  if (StringTableGetLanguage() != kLanguages[index].id) std::abort();
}

// SDL's text-editing (the composition) or text-input (a result) event of at
// most n bytes, as the input method sends them.
void TextEvent(bool editing, const u8* bytes, size_t n) {
  SDL_Event e{};
  e.type = editing ? SDL_TEXTEDITING : SDL_TEXTINPUT;
  char* text = editing ? e.edit.text : e.text.text;
  const size_t room = (editing ? sizeof(e.edit.text) : sizeof(e.text.text)) - 1;
  std::memcpy(text, bytes, std::min(n, room));
  if (editing) e.edit.length = static_cast<Sint32>(std::strlen(text));
  SDL_PushEvent(&e);
}

void Check() {
  const size_t n = std::char_traits<char16_t>::length(ChatGetLine());
  if (n > 255 || ChatGetCaret() > n || ChatGetHistoryCount() > 8) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  PlatLayerSetHeadless(true);
  PlatTestClockEnable(true);
  vqgfxtest::InstallRenderer(1, vqgfxtest::MemoryRenderer());
  if (!VqGfxInitialize(nullptr, nullptr, 1, 1)) std::abort();
  gWindow = PlatWindowCreate(ClientWindowProc);
  ClientSetMainWindowForTest(gWindow);
  ClientSetTransportSend(Sent);
  ClientSetStarted(1);
  // The answer and event lines' texts (no string tables are loaded here).
  StringTableSetTestText(5332, u"%s whispers: %s");
  StringTableSetTestText(5333, u"%s: %s");
  for (u16 id = 11169; id <= 11178; ++id) StringTableSetTestText(id, id % 2 ? u"%s done" : u"%s not done");
  gOnline.popMessage = OnlinePop;
  gOnline.sendChatCommand = OnlineSend;
  ClientSetHostInterface(&gOnline);
  // The language file is read below the run's root.
  KFileSetBasePath((PlatHostToGamePath(FuzzRoot()) + "\\").c_str());
  setenv("SDL_IM_MODULE", "ibus", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const u32 kTypes[4] = {0, 1, 3, 6};
  ClientGetSettings().gameType = kTypes[data[0] & 3];
  UseLanguage((data[0] >> 2) & 7);
  ChatInit();
  SetUIState(UIStateChat, 1, 0);
  SetUIState(UIStateChat, 0, 0);
  for (size_t i = 1; i + 1 < size; i += 2) {
    const u8 op = data[i], v = data[i + 1];
    switch (op % 8) {
      case 0: PlatPostMessage(gWindow, PLAT_WM_CHAR, v, 1); break;
      case 1: PlatPostMessage(gWindow, PLAT_WM_KEYDOWN, v & 1 ? PLAT_VK_UP : PLAT_VK_DOWN, v & 2 ? (1u << 30) | 1 : 1); break;
      case 2: ChatDraw(); break;
      case 3: PlatPostMessage(gWindow, PLAT_WM_CHAR, 13, 1); break;
      case 4: PlatPostMessage(gWindow, PLAT_WM_CHAR, 8, 1); break;
      case 5: SetUIState(UIStateChat, 0, 0); break;
      case 6: PlatPostMessage(gWindow, PLAT_WM_LBUTTONDOWN, 1, static_cast<PlatLParam>(static_cast<u32>(v) * 2 << 16 | 300)); break;
      default: {
        if ((op & 0xC0) == 0x40) {
          // A composition (0x20) or a result of the next v bytes.
          const size_t n = std::min<size_t>(v, size - (i + 2));
          TextEvent(op & 0x20, data + i + 2, n);
          i += n;
          break;
        }
        if (op & 0x80) {
          // An online chat event of the next v bytes (at most 288), pumped.
          const size_t n = std::min<size_t>({v, size - (i + 2), sizeof(gEvent)});
          std::memcpy(gEvent, data + i + 2, n);
          gEventSize = static_cast<u32>(n);
          gEventKind = op & 0x40 ? 1 : 0;
          ChatPumpOnlineEvents();
          if (gEventSize) std::abort();  // an event is taken the frame it is queued
          i += n;
          break;
        }
        // A line straight to the submit: the next v bytes (at most 255).
        const size_t n = std::min<size_t>(v, size - (i + 2));
        char line[256] = {};
        std::memcpy(line, data + i + 2, std::min<size_t>(n, 255));
        ChatSubmit(line, 0);
        i += n;
        break;
      }
    }
    Pump();
    Check();
  }
  SetUIState(UIStateChat, 1, 0);
  SrvSetPlayersOverride(0);
  TextFreeMessagesAndHistory();
  return 0;
}

// The fuzzer's bytes as what the join pane is handed: the service's
// open-game replies, the realm's list and information records (their texts
// not always ended inside their fields), and the list redrawn and
// refreshed between them. Whatever they hold, the lists stay within their
// 1000 entries, the pane shows as many lines as the shown list holds and
// every name kept ends inside its field.
//
// Input: steps of an operation byte, then a length byte and that many
// bytes for the replies.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiJoin.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "fuzz/FuzzControls.h"
#include "fuzz/FuzzRoot.h"
#include "net/Gh/GhClient.h"
#include "net/Mcp.h"

namespace {

u64 gNow = 1000000;
u64 Now() { return gNow; }
GhClientInterface gClient{};
StartOptions gOptions{};
const u8 kNoGames[4] = {};

bool Ended(const char* field, std::size_t size) { return std::memchr(field, 0, size) != nullptr; }

void Check() {
  FuzzCheck(GameListReceivedCount() <= GAME_LIST_MAX);
  FuzzCheck(GameListShownCount() <= GAME_LIST_MAX);
  for (u32 i = 0; i < GameListShownCount(); ++i) {
    const GameListEntry* e = GameListShownEntry(i);
    FuzzCheck(e && Ended(e->name, sizeof(e->name)) && Ended(e->description, sizeof(e->description)));
  }
  FuzzCheck(GameListShownEntry(GameListShownCount()) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzControlsStart(FuzzRoot(), Now, {"Font16", "Font8", "Font30", "Font42", "FontFormal10"});
  for (u16 id : {5102, 5103, 5151, 5274, 5225, 5275, 5137, 5139, 5243}) StringTableSetTestText(id, u"text");
  gClient.isConnected = [] { return 1u; };
  gClient.getGameList = [](const char*, const char*, u32, u32) -> const u8* { return kNoGames; };
  gOptions.comInt = &gClient;
  launchfields::SetLastPlayPath(&gOptions, launchfields::kPathOpenOnline);
  MultiBeginForTest(&gOptions);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  gNow += 10000;  // past the opening's refresh gap
  gOptions.charFlags = static_cast<u16>(data[0] | data[0] << 8);
  GameListResetForTest();
  GameListOpen();
  FuzzCheck(GameListControl() != nullptr);
  for (size_t i = 1; i < size;) {
    const u8 op = data[i++];
    const size_t n = i < size ? data[i++] : 0;
    const size_t take = n < size - i ? n : size - i;
    std::vector<u8> bytes(data + i, data + i + take);
    i += take;
    switch (op % 6) {
      case 0:
        GameListAddOpen(bytes.data(), static_cast<u32>(bytes.size()));
        break;
      case 1: {
        // An open-game reply whose count says more than it holds.
        bytes.insert(bytes.begin(), {static_cast<u8>(op), 0, 0, 0});
        GameListAddOpen(bytes.data(), static_cast<u32>(bytes.size()));
        break;
      }
      case 2:
      case 3: {
        McpGameInfo r{};
        if (!bytes.empty()) std::memcpy(&r, bytes.data(), bytes.size() < sizeof(r) ? bytes.size() : sizeof(r));
        if (op % 6 == 2) GameListAdd(&r);
        else GameInfoShow(&r);
        break;
      }
      case 4:
        GameListShow();
        FuzzCheck(VqWinTextBoxGetLineCount(GameListControl()) == static_cast<i32>(GameListShownCount()));
        break;
      default:
        GameListRefresh();
        break;
    }
    Check();
  }
  GameListShow();
  Check();
  GameListClose();
  FuzzCheck(GameListControl() == nullptr);
  return 0;
}

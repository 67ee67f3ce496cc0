// The lobby's help pane, the click on the advertisement banner (its link in
// the user's browser) and the gem button beside the chat input.
#include "VqMulti/Src/MultiHelp.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatRegistry.h"
#include "VqMulti/Chat/ChatUsers.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"

namespace {

constexpr u32 kFirstRow = 147, kTextRow = 149, kOkRow = 150;
constexpr u32 kBrowserBytes = 1024;

// The help text's string ids in their order; 0 stands for an empty line.
constexpr u16 kChatCommands[] = {687, 688, 0, 689, 0, 690, 0, 691, 0, 692, 0, 693, 0, 694, 695, 0,
                                 696, 11060, 697, 698, 699, 11061, 701, 0};
constexpr u16 kAlways[] = {702, 703, 0, 704, 705, 0, 706, 0, 707, 0, 708, 0, 709, 0, 710, 711, 0, 712, 0,
                           713, 714, 715, 0, 716, 717, 718, 0, 719, 720, 0, 721, 0, 722, 0, 10092, 0, 10093, 0,
                           723, 0};
constexpr u16 kChatOnly[] = {
    724, 11046, 0, 11047, 0, 11048, 0, 10004, 10005, 730, 0, 11041, 11042, 0, 731, 732, 0, 10006, 10007, 735, 0,
    10008, 10009, 738, 0, 739, 740, 0, 741, 742, 0, 743, 744, 0, 745, 746, 0, 10010, 748, 0, 749, 750, 0, 10011,
    752, 0, 10012, 754, 0, 755, 756, 0, 10013, 10014, 759, 0, 760, 761, 0, 762, 763, 0, 764, 765, 0, 766, 767, 0,
    768, 769, 0, 10015, 771, 0, 772, 0, 773, 0, 774, 0, 775, 11043, 777, 778, 779, 780, 781, 782, 783, 784, 785,
    786, 787, 0};

struct HelpPane {
  ControlRecord* controls[4] = {};
  bool open = false;
};
HelpPane gHelp;
// The gem keeps its state from one lobby run to the next.
bool gGem = false;

u32 RuntimeRandom() { return static_cast<u32>(std::rand()) & 0x7FFF; }
u32 (*gRandom)() = RuntimeRandom;

template <std::size_t N>
void AddLines(ControlRecord* box, const u16 (&ids)[N]) {
  for (u16 id : ids) VqWinTextBoxAddLine(box, id ? StringTableGetString(id) : u"", id ? 4 : 0, 0, 0);
}

// The default value of a key of the machine's store.
bool ReadMachineDefault(const std::string& path, char* buffer, u32 size) {
  PlatRegKey* key = nullptr;
  if (PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, path.c_str(), PLAT_KEY_READ, &key) != 0) return false;
  u32 type = 0, got = size;
  const u32 result = PlatRegQueryValue(key, "", &type, buffer, &got);
  PlatRegCloseKey(key);
  if (result != 0 || (type != PLAT_REG_SZ && type != PLAT_REG_EXPAND_SZ) || got == 0) return false;
  buffer[got < size ? got : size - 1] = '\0';
  return buffer[0] != '\0';
}

// A command line cut into words: blanks part them, double quotes hold one
// together. The program is started with the words, never through a shell.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char ch : line) {
    if (ch == '"') {
      quoted = !quoted;
      any = true;
    } else if ((ch == ' ' || ch == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word.push_back(ch);
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// Only a plain web address is handed on: the browser must never be asked
// to run script or open a local file the service names.
bool LinkIsWebAddress(const char* link) {
  const std::size_t n = std::strlen(link);
  const std::size_t scheme = std::strncmp(link, "http://", 7) == 0 ? 7 : std::strncmp(link, "https://", 8) == 0 ? 8 : 0;
  if (scheme == 0 || n == scheme) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (link[i] <= ' ' || link[i] > '~') return false;
  return true;
}

// A program named without a folder is looked for along PATH, as a shell
// would, since it is started without one.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > at ? dirs.substr(at, end - at) : ".";
    const std::string full = dir + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
    at = end + 1;
  }
  return "";
}

bool StartBrowser(const char* link) {
  if (!LinkIsWebAddress(link)) return false;
  char htmlClass[kBrowserBytes], command[kBrowserBytes];
  std::vector<std::string> words;
  if (ReadMachineDefault("SOFTWARE\\Classes\\.html", htmlClass, sizeof(htmlClass)) &&
      ReadMachineDefault(std::string("SOFTWARE\\Classes\\") + htmlClass + "\\shell\\open\\command", command,
                         sizeof(command)))
    words = Words(command);
  else
    words = {"xdg-open"};  // the desktop's own opener when the store names no browser
  if (words.empty()) return false;
  const std::string program = FindProgram(words[0]);
  if (program.empty()) return false;
  words.push_back(link);
  std::vector<const char*> args;
  for (std::size_t i = 1; i < words.size(); ++i) args.push_back(words[i].c_str());
  return PlatStartProgram(program.c_str(), args.data(), static_cast<int>(args.size())) != 0;
}

}  // namespace

void MultiHelpOpen() {
  MultiPaneClose();
  MultiInfoHide();
  MultiButtonsRelease();
  for (u32 i = 0; i < 3; ++i) gHelp.controls[i] = MultiCreateRowControl(kFirstRow + i);
  const bool chat = !MultiInWaitingRoom();
  if (ControlRecord* title = gHelp.controls[1])
    VqWinTextBoxAddLine(title, StringTableGetString(chat ? 686 : 5308), 4, 0, 0);
  if (ControlRecord* text = gHelp.controls[2]) {
    if (chat) AddLines(text, kChatCommands);
    AddLines(text, kAlways);
    if (chat) AddLines(text, kChatOnly);
  }
  gHelp.controls[3] = MultiCreateRowControl(kOkRow);
  if (gHelp.controls[3]) VqWinSetEscapeButton(gHelp.controls[3]);
  gHelp.open = true;
  if (gHelp.controls[2]) VqWinTextBoxScrollTo(gHelp.controls[2], 0);
  if (ControlRecord* input = MultiChatInput()) VqWinSetFocus(input);
  // The title and the first and last text lines, for the runs that read the log.
  ControlRecord* box = gHelp.controls[2];
  const i32 lines = box ? VqWinTextBoxGetLineCount(box) : 0;
  char first[96] = {}, last[96] = {};
  auto said = [box](char* out, i32 line) {
    const char16_t* t = line >= 0 ? VqWinTextBoxGetCellText(box, line, 0) : nullptr;
    if (t) Unicode::unicode2Win(out, t, 96);
  };
  if (lines > 0) {
    said(first, 0);
    said(last, lines - 2);
  }
  LogPrintf("Lobby: help %s title %u lines %d first \"%s\" last \"%s\"", chat ? "chat" : "waiting-room",
            chat ? 686u : 5308u, lines, first, last);
}

void MultiHelpClose() {
  for (u32 i = 4; i-- > 0;)
    if (gHelp.controls[i]) VqWinDestroyControl(&gHelp.controls[i]);
  const bool wasOpen = gHelp.open;
  gHelp.open = false;
  MultiQuitAsDefault();
  if (wasOpen) MultiInfoShow();
}

bool MultiHelpIsOpen() { return gHelp.open; }
ControlRecord* MultiHelpText() { return gHelp.open ? gHelp.controls[kTextRow - kFirstRow] : nullptr; }
ControlRecord* MultiHelpTitle() { return gHelp.open ? gHelp.controls[1] : nullptr; }

void MultiAdLinkOpen() {
  const GhClientInterface* client = MultiClient();
  const u32 id = AdBannerId();
  const char* link = client && client->queryAdText ? client->queryAdText(id) : nullptr;
  if (!link || !link[0]) return;
  const bool started = StartBrowser(link);
  if (!started) MultiPopupMessage(StringTableGetString(5340), MultiPopupClose);
  LogPrintf("Lobby: ad %u link %s", id, started ? "opened" : "failed");
  if (client->clickAd) client->clickAd(id, started ? 0 : 1);
}

void MultiGemToggle() {
  ControlRecord* button = MultiGemButton();
  if (gGem) {
    if (button) VqWinButtonSetDown(button, 0);
    gGem = false;
    MultiChatPrint(StringTableGetString(5335), 11);
    return;
  }
  if (button) VqWinButtonSetDown(button, 2);
  gGem = true;
  if (gRandom() % 1000 == 0) {
    MultiChatPrint(StringTableGetString(5336), 11);
    return;
  }
  const u32 r2 = gRandom(), r3 = gRandom();
  if (r2 % 1000 == 0 && r3 % 1000 == 0)
    MultiChatPrint(u"Moooooooo!", 9);
  else
    MultiChatPrint(StringTableGetString(5334), 11);
}

bool MultiGemOn() { return gGem; }

void MultiGemSetForTest(bool on, u32 (*random)()) {
  gGem = on;
  gRandom = random ? random : RuntimeRandom;
}

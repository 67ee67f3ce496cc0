// The lobby's game creation pane. A realm character asks the realm to make
// the game; an open character announces it on the online service and ends
// the lobby so that the client hosts it here.
#include "VqMulti/Src/MultiCreate.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Socket.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"
#include "net/Mcp.h"

namespace {

// Collects the new game's settings in a pane and hands them on as a GameCreateRecord.
// GameCreateOpen builds the controls and keeps their pointers in gPane; edits and the level check
// box lead to GameCreateValidate, which turns the create button on or off, and GameCreatePressed
// goes by that button's state. MultiRealmCreate then copies the record into the start options and
// either leaves for the client or sends the realm's request. Answers are awaited by polling
// functions given to MultiWait, which report back through gAnnounced, gCancelled and the realm
// connection's own state. A creation the realm has queued replaces the pane with a queue message.
constexpr const char* kProductKey = "Vharune II";
// LVL_REST holds kRestrictionOff when the last realm game was made with the level check box up.
// kDefaultNumber is written when a stored number is missing.
constexpr u32 kRestrictionOff = 666, kDefaultNumber = 4;
constexpr u16 kTitle = 5150, kRealmDownOpening = 5139, kWait = 5243, kRefused = 5138, kRealmDownCreating = 11020;
constexpr u16 kQueueText = 11023, kQueueLine = 11026, kColourEscape = 3994;
constexpr u16 kCharacterHardcore = 1u << 2, kCharacterExpansion = 1u << 5;
constexpr u32 kHellRow = 82, kNightmareRow = 81, kNormalRow = 80;

// The pane owns none of these controls, and any of them may be null. In an open game players,
// level, check and the arrows stay null, so code that needs them tests realm or the pointer first.
struct Pane {
  ControlRecord* name = nullptr;
  ControlRecord* password = nullptr;
  ControlRecord* description = nullptr;
  ControlRecord* players = nullptr;
  ControlRecord* level = nullptr;
  ControlRecord* create = nullptr;
  ControlRecord* check = nullptr;
  // Indexed by difficulty: 0 normal, 1 nightmare, 2 hell.
  ControlRecord* radio[3] = {};
  ControlRecord* arrows[4] = {};  // players up, down; level up, down
  ControlRecord* greyBox = nullptr;
  ControlRecord* greyArrows = nullptr;
  ControlRecord* levelLabels[2] = {};
  bool realm = false;
};
Pane gPane;
u32 gDifficulty = 0;
// Set by the wait popup's cancel callback and read by RealmAnswered, so the cancelling itself is
// done after the wait has ended.
bool gCancelled = false;
// The service's answer to the last announcement; 0 means that no game was made.
u32 gAnnounced = 0;

// The pane's controls go when any pane closes: forget them then.
bool Open() {
  // The create button stands for the whole pane: once it is gone the other pointers are dropped
  // with it, so no caller reaches a destroyed control. A pane whose create button could not be
  // made counts as closed.
  if (!MultiPaneHolds(gPane.create)) gPane = Pane{};
  return gPane.create != nullptr;
}

std::string Single(ControlRecord* box) { return MultiFieldText(box); }
// The number read from a field's first characters (atoi's rules).
i32 Number(ControlRecord* box, u32 chars) { return std::atoi(Single(box).substr(0, chars).c_str()); }
void SetNumber(ControlRecord* box, i32 value) {
  // Twelve bytes hold the longest value, "-2147483648", and its terminator.
  char text[12];
  std::snprintf(text, sizeof(text), "%d", value);
  VqWinEditBoxSetTextA(box, text);
}

// Clearing first lets ApplyCheck call this again to recolour a label without adding a second line.
void Label(ControlRecord* box, u16 id, i32 colour) {
  if (!box) return;
  VqWinTextBoxClear(box);
  VqWinTextBoxAddLine(box, StringTableGetString(id), colour, 0, 0);
}
void Show(ControlRecord* c, bool on) {
  if (c) VqWinSetControlVisible(c, on ? 1 : 0);
}
void Enable(ControlRecord* c, bool on) {
  if (c) VqWinSetControlEnabled(c, on ? 1 : 0);
}

// Returns 1 to accept the key. Codes below 0x20 pass so that control keys such as backspace (0x08)
// are not refused.
u32 NameFilter(ControlRecord*, i32, u8* key) {
  const u8 c = *key;
  return c < 0x20 || std::isalnum(c) || c == ' ' || c == '\'' || c == '-' || c == '_' ? 1 : 0;
}
u32 PrintableFilter(ControlRecord*, i32, u8* key) { return *key <= 0x7F ? 1 : 0; }

ControlRecord* Field(u32 row, i32 chars, EditBoxFilter filter, bool validates) {
  ControlRecord* box = MultiPaneAddControl(row);
  if (!box) return nullptr;
  VqWinEditBoxSetCapacity(box, chars + 1);
  VqWinEditBoxSetFilter(box, filter);
  // The callback ignores its argument and checks the whole pane, because the button depends on
  // several fields at once.
  if (validates) VqWinEditBoxSetChangeCallback(box, [](void*) { GameCreateValidate(); });
  return box;
}

// Keeps three places in step: gDifficulty for the record, the radio buttons, and the start
// options.
void Choose(u32 difficulty) {
  gDifficulty = difficulty;
  for (u32 i = 0; i < 3; ++i)
    if (gPane.radio[i]) VqWinButtonSetDown(gPane.radio[i], i == difficulty ? 1 : 0);
  if (StartOptions* o = MultiGetOptions()) startfields::SetDifficulty(o, static_cast<u8>(difficulty));
}

// Swaps the level field between its live and grey looks. A missing check box counts as up, and the
// players' arrows (0 and 1) are left alone.
void ApplyCheck() {
  const bool on = gPane.check && VqWinButtonIsDown(gPane.check);
  Show(gPane.greyBox, !on);
  Show(gPane.greyArrows, !on);
  for (u32 i = 2; i < 4; ++i) {
    Show(gPane.arrows[i], on);
    Enable(gPane.arrows[i], on);
  }
  Enable(gPane.level, on);
  Label(gPane.levelLabels[0], 5259, on ? 4 : 5);
  Label(gPane.levelLabels[1], 5260, on ? 4 : 5);
  // The level text counts only while the box is down, so turning the box can change whether the
  // game may be created.
  GameCreateValidate();
}

void RealmFields() {
  gPane.players = Field(75, 3, VqWinEditBoxFilterDigits, true);
  // A preset that stays unless a usable stored number replaces it below.
  if (gPane.players) VqWinEditBoxSetTextA(gPane.players, "4");
  gPane.check = MultiPaneAddControl(78);
  if (gPane.check) VqWinButtonSetDown(gPane.check, 1);
  gPane.greyBox = MultiPaneAddControl(79);
  gPane.level = Field(76, 3, VqWinEditBoxFilterDigits, true);
  if (gPane.level) VqWinEditBoxSetTextA(gPane.level, "4");
  // Off until GameCreateOpen calls ApplyCheck, which sets it by the check box after the stored
  // value has been applied.
  Enable(gPane.level, false);
  gPane.levelLabels[0] = MultiPaneAddControl(70);
  gPane.levelLabels[1] = MultiPaneAddControl(71);
  Label(gPane.levelLabels[0], 5259, 5);
  Label(gPane.levelLabels[1], 5260, 5);
  for (u32 i = 0; i < 4; ++i) gPane.arrows[i] = MultiPaneAddControl(86 + i);
  gPane.greyArrows = MultiPaneAddControl(90);
  Enable(gPane.greyArrows, false);
  // Continues the tab ring begun in GameCreateOpen: name, password, description, players, level
  // and back to name.
  VqWinEditBoxLinkTab(gPane.description, gPane.players);
  VqWinEditBoxLinkTab(gPane.players, gPane.level);
  VqWinEditBoxLinkTab(gPane.level, gPane.name);
  u32 stored = 0;
  // With nothing stored the box stays down and the field keeps its "4"; the same number is written
  // for the next time.
  if (!KRegLoadValue(kProductKey, "LVL_REST", 0, &stored)) {
    KRegSaveValue(kProductKey, "LVL_REST", 0, kDefaultNumber);
  } else if (gPane.check) {
    VqWinButtonSetDown(gPane.check, stored == kRestrictionOff ? 0 : 1);
    // The remainder keeps the number to three digits, the width asked for this field: 1004 would
    // show as 4.
    if (stored != kRestrictionOff && gPane.level) SetNumber(gPane.level, static_cast<i32>(stored % 1000));
  }
  // A stored number outside 1 to 8 is passed over and the preset stays.
  if (!KRegLoadValue(kProductKey, "MAX_PLAYER", 0, &stored))
    KRegSaveValue(kProductKey, "MAX_PLAYER", 0, kDefaultNumber);
  else if (stored >= 1 && stored <= 8 && gPane.players)
    SetNumber(gPane.players, static_cast<i32>(stored));
}

// Puts up the number area in its grey look. Nothing is kept in gPane, so the later checks find no
// number fields to read.
void OpenFields() {
  VqWinEditBoxLinkTab(gPane.description, gPane.name);
  if (ControlRecord* c = MultiPaneAddControl(69)) Label(c, 5258, 5);
  Label(MultiPaneAddControl(70), 5259, 5);
  Label(MultiPaneAddControl(71), 5260, 5);
  MultiPaneAddControl(79);
  MultiPaneAddControl(91);
  Enable(MultiPaneAddControl(90), false);
  Enable(MultiPaneAddControl(92), false);
}

void Difficulties(const StartOptions* o) {
  u32 stored = 0;
  if (!KRegLoadValue(kProductKey, "DIFF_LEVEL", 0, &stored)) {
    KRegSaveValue(kProductKey, "DIFF_LEVEL", 0, 0);
    stored = 0;
  }
  const u16 flags = o ? o->charFlags : 0;
  // Bits 8 to 12 of the character's flags count its progress. For flags 0x0520 the expansion bit
  // is set and progress is 5, so nightmare is open (5 of 5) and hell is not (5 of 10). Without the
  // expansion the marks are 4 and 8.
  const u32 progress = (flags >> 8) & 0x1F;
  const bool expansion = (flags & kCharacterExpansion) != 0;
  const bool open[3] = {true, progress >= (expansion ? 5u : 4u), progress >= (expansion ? 10u : 8u)};
  static const u16 kLabels[3] = {10018, 10017, 10016};
  u32 chosen = 0;
  for (u32 d = 0; d < 3; ++d) {
    gPane.radio[d] = MultiPaneAddControl(kNormalRow + d);
    Label(MultiPaneAddControl(83 + d), kLabels[d], open[d] ? 4 : 5);
    if (!open[d]) Enable(gPane.radio[d], false);
    // The stored choice may come from a character further on. If it is closed to this one, the
    // choice falls back to normal, not to the next lower difficulty.
    if (open[d] && d > 0 && stored == d) chosen = d;
  }
  Choose(chosen);
}

// The open game's announcement: the frames end once the service answered.
bool Announced() {
  const GhClientInterface* c = MultiClient();
  u32 created = 0;
  // With no client or no poll function the wait ends at once and gAnnounced stays 0, which
  // GameCreatePressed takes as a refusal.
  if (!c || !c->pollCreateGame) return true;
  if (!c->pollCreateGame(&created)) return false;
  gAnnounced = created;
  return true;
}
bool RealmAnswered() {
  // Polling comes first so that the tests below see what this poll brought in. A cancel, a queue
  // place, a game token or a nonzero status ends the wait.
  McpPoll();
  return gCancelled || McpGetCreationQueued() || McpGetGameToken() != 0 || McpGetStatus() != 0;
}

// The target needs room for most + 1 bytes, as the terminator is written too.
void Copy(char* to, const std::string& from, std::size_t most) {
  const std::string cut = from.substr(0, most);
  std::memcpy(to, cut.c_str(), cut.size() + 1);
}

void QueueCancel() {
  MultiRightButtonsRestore();
  McpCancelCreation();
  // Without this the next GameCreateOpen would show the queue message again instead of the pane.
  McpSetCreationQueued(0);
  GameCreateClose();
}

}  // namespace

std::string MultiSingleByte(const char16_t* text) {
  std::string out;
  // Null text gives an empty string. The high byte is dropped, so U+0141 comes out as 'A' (0x41).
  for (u32 i = 0; text && text[i] && out.size() < 255; ++i) out += static_cast<char>(text[i] & 0xFF);
  return out;
}
std::string MultiFieldText(ControlRecord* box) { return MultiSingleByte(box ? VqWinEditBoxGetText(box) : nullptr); }

void StrTitleCase(char* text) {
  bool first = true;
  for (char* p = text; p && *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    *p = static_cast<char>(first ? std::toupper(c) : std::tolower(c));
    // Only a space starts a new word: "big-red fox" becomes "Big-red Fox".
    first = c == ' ';
  }
}

u32 GameCreateDifficulty() { return gDifficulty; }

void GameCreateOpen() {
  StartOptions* o = MultiGetOptions();
  // The options naming a realm and the link to it being up are separate matters; a realm character
  // without the link gets a message, not an open game.
  const bool connected = o && launchfields::ConnectedRealm(o)[0] != 0;
  if (connected && !McpIsConnected()) {
    MultiPaneMessage(StringTableGetString(kRealmDownOpening), MultiPaneReturn);
    return;
  }
  if (McpGetCreationQueued()) {
    GameCreateQueueOpen();
    return;
  }
  MultiButtonsRelease();
  MultiPaneClose();
  gPane = Pane{};
  // Set after the reset, which would clear it, and before the fields, whose checks depend on it.
  gPane.realm = connected;
  if (o) startfields::SetDifficulty(o, 0);
  MultiPaneAddControl(64);
  Label(MultiPaneAddControl(65), kTitle, 0);
  Label(MultiPaneAddControl(66), 5274, 0);
  Label(MultiPaneAddControl(67), 5256, 0);
  Label(MultiPaneAddControl(68), 5257, 0);
  if (gPane.realm) Label(MultiPaneAddControl(69), 5258, 0);
  // Made before the fields: setting a field's text can run GameCreateValidate, and its Open()
  // would forget the half-built pane if this button were not there yet.
  gPane.create = MultiPaneAddControl(77);
  if (ControlRecord* cancel = MultiPaneAddControl(100)) VqWinSetEscapeButton(cancel);
  gPane.name = Field(72, 16, NameFilter, true);
  gPane.password = Field(73, 16, PrintableFilter, false);
  gPane.description = Field(74, 32, PrintableFilter, false);
  VqWinEditBoxLinkTab(gPane.name, gPane.password);
  VqWinEditBoxLinkTab(gPane.password, gPane.description);
  if (gPane.realm) RealmFields();
  else OpenFields();
  Difficulties(o);
  if (gPane.name) VqWinSetFocus(gPane.name);
  if (gPane.realm) ApplyCheck();
  GameCreateValidate();
  LogPrintf("Lobby: create pane %s", gPane.realm ? "realm" : "open");
}

void GameCreateValidate() {
  if (!Open()) return;
  // Cut to the 15 characters the record takes, so a longer name is judged as it will be sent: one
  // whose fifteenth character is a space is refused.
  const std::string name = Single(gPane.name).substr(0, 15);
  bool ok = !name.empty() && name.front() != ' ' && name.back() != ' ';
  if (gPane.realm && gPane.players) {
    if (Single(gPane.players).empty()) {
      ok = false;
    } else {
      const i32 n = Number(gPane.players, 2);
      // 0 becomes 1 and 12 becomes 8. The new text is in range, so the repeated check does not
      // correct it again.
      if (n <= 0 || n >= 9) SetNumber(gPane.players, n <= 0 ? 1 : 8);  // runs the check again
    }
  }
  if (gPane.realm && gPane.check && VqWinButtonIsDown(gPane.check))
    ok = ok && !Single(gPane.level).empty() && Number(gPane.level, 2) >= 0;
  Enable(gPane.create, ok);
}

bool GameCreatePressed() {
  // Enter in a field arrives here too, so the button's state has to be asked.
  if (!Open() || !VqWinIsControlEnabled(gPane.create)) return false;
  const std::string name = Single(gPane.name);
  if (name.empty()) return false;
  // Zeroed, so an open game sends maxPlayers as 0.
  GameCreateRecord r{};
  r.one = 1;
  r.levelDifference = 0xFF;
  const bool levelOn = gPane.check && VqWinButtonIsDown(gPane.check);
  if (gPane.realm) {
    r.maxPlayers = static_cast<u8>(Number(gPane.players, 2));
    if (levelOn) r.levelDifference = static_cast<u8>(Number(gPane.level, 2));
  }
  Copy(r.name, name, 15);
  Copy(r.password, Single(gPane.password), 15);
  Copy(r.description, Single(gPane.description), 31);
  // GameJoinPressed changes the typed name and password in the same way, so both sides compare the
  // same spelling.
  StrTitleCase(r.name);
  StrTitleCase(r.password);
  // Hell, 2, gives 0x2000.
  r.flags = gDifficulty << 12;
  StartOptions* o = MultiGetOptions();
  const char* address = SockGetLocalAddress();
  if (!gPane.realm) {
    const u16 f = o ? o->charFlags : 0;
    const bool hardcore = (f & kCharacterHardcore) != 0, expansion = (f & kCharacterExpansion) != 0;
    if (o) startfields::SetGameFlags(o, startfields::GameFlags(o) | (hardcore ? 0x800u : 0) | (expansion ? 0x100000u : 0));
    // '1' to '3' mark ordinary games and '4' to '6' hardcore ones: nightmare hardcore is '1' + 1 +
    // 3 = '5'. OpenGameAllowed reads this character when the game is listed or joined.
    std::string text;
    // The first character tells the list the difficulty and hardcore games apart.
    text += static_cast<char>('1' + gDifficulty + (hardcore ? 3 : 0));
    text += r.description;
    // Difficulty takes the low two bits: a hardcore expansion game in hell is 2 + 4 + 8 = 14.
    const u32 service = (gDifficulty == 1 ? 1u : gDifficulty == 2 ? 2u : 0u) | (hardcore ? 4u : 0) | (expansion ? 8u : 0);
    const GhClientInterface* c = MultiClient();
    // Cleared before asking, so an earlier game's answer cannot pass for this one's.
    gAnnounced = 0;
    if (c && c->createGame) c->createGame(r.name, r.password, text.c_str(), service);
    MultiPopupWait(StringTableGetString(kWait), MultiPopupClose);
    MultiWait(Announced);
    MultiPopupClose();
    // The pane is not closed here, so the entries remain for another try.
    if (!gAnnounced) {
      MultiPopupWait(StringTableGetString(kRefused), MultiPopupClose);
      LogPrintf("Lobby: game refused %s", r.name);
      return false;
    }
    MultiRealmCreate(&r, address);
    MultiPopupWait(StringTableGetString(kWait), MultiPopupClose);
    GameCreateClose();
    return true;
  }
  // Saved before MultiRealmCreate, which closes the pane and with it the fields these numbers are
  // read from.
  KRegSaveValue(kProductKey, "MAX_PLAYER", 0, static_cast<u32>(Number(gPane.players, 4)));
  KRegSaveValue(kProductKey, "DIFF_LEVEL", 0, gDifficulty);
  KRegSaveValue(kProductKey, "LVL_REST", 0, levelOn ? static_cast<u32>(Number(gPane.level, 4)) : kRestrictionOff);
  const bool sent = MultiRealmCreate(&r, address);
  if (!McpIsConnected()) {
    MultiPopupWait(StringTableGetString(kWait), MultiPopupClose);
    GameCreateClose();
    return false;
  }
  gCancelled = false;
  MultiPopupWait(StringTableGetString(kWait), [] { gCancelled = true; });
  MultiWait(RealmAnswered);
  MultiPopupClose();
  if (gCancelled) {
    McpCancelCreation();
    McpSetCreationQueued(0);
  }
  // Closed before the queue message goes up, since closing afterwards would take that message
  // away.
  GameCreateClose();
  if (McpGetCreationQueued()) GameCreateQueueOpen();
  // Tells whether the request went out, not whether the realm made the game: it is true after a
  // cancel or a queue place as well.
  return sent;
}

bool MultiRealmCreate(const GameCreateRecord* record, const char* address) {
  MultiPaneClose();
  StartOptions* o = MultiGetOptions();
  if (!o) return false;
  Copy(o->gameName, record->name, sizeof(o->gameName) - 1);
  Copy(startfields::Password(o), record->password, OPTION_TEXT_SIZE - 1);
  Copy(startfields::Description(o), record->description, OPTION_TEXT_SIZE - 1);
  MultiSetRequestState(MULTI_REQUEST_CREATE);
  if (launchfields::ConnectedRealm(o)[0] == 0) {
    o->gameType = 6;
    Copy(o->serverIp, address ? address : "", sizeof(o->serverIp) - 1);
    LogPrintf("Lobby: game created %s type 6", o->gameName);
    MultiLeaveToClient();
    return true;
  }
  if (!McpIsConnected()) {
    // No request was sent, so no reply would come to end the create state.
    MultiSetRequestState(MULTI_REQUEST_IDLE);
    MultiPaneMessage(StringTableGetString(kRealmDownCreating), MultiPaneReturn);
    return false;
  }
  o->gameType = 2;
  const u16 id = MultiNextRequest();
  McpSetCreationQueued(0);
  // Noted under its id before sending, so the reply can be matched to it.
  MultiRequestSent(MULTI_REQUEST_CREATE, id);
  // The record is passed as raw bytes; the order and sizes of its fields are therefore part of the
  // request.
  McpCreateGame(reinterpret_cast<const u8*>(record), id);
  LogPrintf("Lobby: game created %s type 2", o->gameName);
  return true;
}

void GameCreateQueueOpen() {
  char16_t line[256], position[16];
  char digits[16];
  // Position 12 gives "012 ", which follows directly on the escape string. Sixteen bytes hold the
  // largest u32 with room to spare.
  std::snprintf(digits, sizeof(digits), "0%u ", McpGetQueuePosition());
  Unicode::win2Unicode(position, digits, 16);
  Unicode::sprintf(256, line, u"%s\n \n%s%s%s", StringTableGetString(kQueueText), StringTableGetString(kQueueLine),
                   StringTableGetString(kColourEscape), position);
  MultiPaneMessage(line, QueueCancel);
  MultiInfoHide();
}

void GameCreateClose() {
  MultiPaneClose();
  gPane = Pane{};
  if (ControlRecord* input = MultiChatInput()) VqWinSetFocus(input);
}

void GameCreateRadio(ControlRecord* button) {
  for (u32 i = 0; i < 3; ++i)
    if (gPane.radio[i] == button) Choose(i);
}

void GameCreateArrow(ControlRecord* button) {
  // Arrows 0 and 1 serve the players, 2 and 3 the level; even ones raise and odd ones lower.
  for (u32 i = 0; i < 4; ++i) {
    if (gPane.arrows[i] != button) continue;
    ControlRecord* box = i < 2 ? gPane.players : gPane.level;
    // At a limit the number stays: 8 players go no higher and level 0 no lower.
    const i32 n = Number(box, 4), top = i < 2 ? 8 : 99, bottom = i < 2 ? 1 : 0;
    const bool up = i % 2 == 0;
    SetNumber(box, up ? (n < top ? n + 1 : n) : (n > bottom ? n - 1 : n));
  }
}

void GameCreateLevelToggle(ControlRecord* box) {
  if (box != gPane.check) return;
  // Turned before ApplyCheck, which reads the state back from the button.
  VqWinButtonSetDown(box, VqWinButtonIsDown(box) ? 0 : 1);
  ApplyCheck();
}

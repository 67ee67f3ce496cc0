// The lobby's join pane. A realm character's list and information come from
// the realm server one reply at a time; an open character's list is the
// online service's open games, and joining one ends the lobby with the
// host's address so that the client connects to it.
#include "VqMulti/Src/MultiJoin.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Socket.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqMulti/Src/Multi.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiCreate.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"
#include "net/Mcp.h"

namespace {

// Lists the games a character may join, shows what is known of the chosen one and starts the join.
// Games gather in gLists.received through GameListAdd or GameListAddOpen, and GameListShow copies
// them to gLists.shown, whose indexes match the list box's lines. A click puts the game's name in
// the name field; for a realm it also queues an information request, which GameInfoTick sends and
// GameInfoShow displays. GameJoinPressed reads the fields and ends in MultiRealmJoin, which fills
// the start options and either leaves for the client or sends the realm's request. gPane's
// pointers hold only as long as Open() says so, while gLists outlives the pane.
constexpr u16 kTitle = 5151, kNameLabel = 5274, kPasswordLabel = 5225, kListLabel = 5275;
constexpr u16 kRealmDown = 5139, kWait = 5243, kUnknownGame = 5137;
constexpr u16 kCharacterHardcore = 1u << 2, kCharacterExpansion = 1u << 5;
// The gap applies to the refresh made on opening the pane. The press limit is compared with "less
// than", so a second press 500 ms after the first still counts.
constexpr u32 kOpenRefreshGapMs = 5000, kDoublePressMs = 501;
// The address is the fourth 32-bit word of the header, at byte 12.
constexpr u32 kOpenHeaderBytes = 32, kOpenAddressWord = 3;
constexpr i32 kFieldChars = 16, kPlayersColumnX = 135;

struct Pane {
  ControlRecord* name = nullptr;
  ControlRecord* password = nullptr;
  ControlRecord* list = nullptr;
  ControlRecord* info = nullptr;
  ControlRecord* join = nullptr;
};
Pane gPane;

// received grows as replies arrive while shown stays as last drawn, so a click meets the game the
// player sees even during a refresh.
struct Lists {
  GameListEntry received[GAME_LIST_MAX];
  GameListEntry shown[GAME_LIST_MAX];
  u32 receivedCount = 0, shownCount = 0;
  bool overflowTold = false;
  // Tells "never refreshed" apart from a refresh at tick 0.
  bool refreshedOnOpen = false;
  u32 lastOpenRefresh = 0;
  std::string queuedName;
  // -1 means that nothing is queued. Request ids are 16 bits wide, so no real id can equal it.
  i32 queuedId = -1;
  bool pressed = false;
  i32 pressLine = -1;
  u32 pressTime = 0;
};
Lists gLists;

// True for a realm character even while the link is down; RealmUp asks for the link as well.
bool Realm() {
  StartOptions* o = MultiGetOptions();
  return o && launchfields::ConnectedRealm(o)[0] != 0;
}
bool RealmUp() { return Realm() && McpIsConnected(); }

// The pane's controls go when any pane closes: forget them then.
bool Open() {
  if (!MultiPaneHolds(gPane.join)) gPane = Pane{};
  return gPane.join != nullptr;
}

std::string Single(ControlRecord* box) { return MultiFieldText(box); }
std::string Single(const char16_t* text) { return MultiSingleByte(text); }

void Line(ControlRecord* box, const char* text, i32 colour) {
  char16_t wide[256];
  Unicode::win2Unicode(wide, text, 256);
  VqWinTextBoxAddLine(box, wide, colour, 0, 0);
}

// Stops at the target's size, at most characters or at the terminator, whichever comes first, and
// then ends the text. The source therefore needs no terminator if most keeps within its array.
void Copy(char* to, std::size_t size, const char* from, std::size_t most) {
  std::size_t n = 0;
  while (n + 1 < size && n < most && from[n]) {
    to[n] = from[n];
    ++n;
  }
  to[n] = 0;
}

void JoinRule() {
  if (gPane.join) VqWinSetControlEnabled(gPane.join, Single(gPane.name).empty() ? 0 : 1);
}

u32 NameFilter(ControlRecord*, i32, u8* key) {
  // Typing a name lets go of the chosen line, even when the key itself is refused, so the next
  // GameListShow does not select that line again.
  if (gPane.list) VqWinTextBoxSetSelection(gPane.list, -1);
  const u8 c = *key;
  return c < 0x20 || std::isalnum(c) || c == ' ' || c == '\'' || c == '-' || c == '_' ? 1 : 0;
}
u32 PasswordFilter(ControlRecord*, i32, u8* key) { return *key < 0x20 || *key <= 0x7F ? 1 : 0; }

ControlRecord* Field(u32 row, EditBoxFilter filter) {
  ControlRecord* box = MultiPaneAddControl(row);
  if (!box) return nullptr;
  VqWinEditBoxSetCapacity(box, kFieldChars + 1);
  VqWinEditBoxSetFilter(box, filter);
  return box;
}

const StartOptions* Options() { return MultiGetOptions(); }
u16 CharFlags() { return Options() ? Options()->charFlags : 0; }
u32 Progress() { return (CharFlags() >> 8) & 0x1F; }

// The service's flags and exclusions for the character's open games.
void OpenFilter(u32* flags, u32* exclusions) {
  const u16 f = CharFlags();
  // The flags carry the same hardcore (4) and expansion (8) bits as GameCreatePressed gives the
  // service.
  const bool expansion = (f & kCharacterExpansion) != 0;
  *flags = ((f & kCharacterHardcore) ? 4u : 0u) | (expansion ? 8u : 0u);
  *exclusions = *flags;
  const u32 p = Progress();
  // The steps match the creation pane's marks for nightmare and hell. An expansion character with
  // progress 3 gets 8 + 3 = 11, with progress 7 it gets 10, and from 10 on just 8. The flags use
  // no bit below 4, so the sum never carries.
  if (p < (expansion ? 5u : 4u)) *exclusions += 3;
  else if (p < (expansion ? 10u : 8u)) *exclusions += 2;
}

// Empty name and password ask for the whole list; GameJoinPressed passes the typed ones to find a
// single game. Null means that there is no client to ask.
const u8* AskOpenGames(const char* name, const char* password) {
  const GhClientInterface* c = MultiClient();
  if (!c || !c->getGameList) return nullptr;
  u32 flags = 0, exclusions = 0;
  OpenFilter(&flags, &exclusions);
  return c->getGameList(name, password, flags, exclusions);
}

// An open-game record read within `size` from `at`: its name, game text and
// host address, and where the next one starts (0 when it does not end inside).
struct OpenRecord {
  const char* name;
  const char* text;
  u32 address;
};
u32 ReadOpenRecord(const u8* p, u32 size, u32 at, OpenRecord* out) {
  // The first test keeps size - at from wrapping round below zero.
  if (size < at || size - at < kOpenHeaderBytes) return 0;
  // Copied bytewise because texts of any length come before a record, so it may start at an odd
  // address.
  std::memcpy(&out->address, p + at + 4 * kOpenAddressWord, 4);
  u32 texts[3];
  u32 i = at + kOpenHeaderBytes;
  // For a record at 4 the texts begin at 36; a name "Abc" has its terminator at 39, and the second
  // text starts at 40. The second text is only stepped over.
  for (u32& t : texts) {
    t = i;
    while (i < size && p[i]) ++i;
    if (i >= size) return 0;
    ++i;
  }
  // Both pointers lead into the reply itself and are good only as long as it is.
  out->name = reinterpret_cast<const char*>(p + texts[0]);
  out->text = reinterpret_cast<const char*>(p + texts[2]);
  return i;
}

// The bytes of a list the online client validated: its records walked.
u32 OpenListBytes(const u8* list) {
  if (!list) return 0;
  u32 count = 0;
  std::memcpy(&count, list, 4);
  u32 at = 4;
  for (u32 k = 0; k < count; ++k) {
    at += kOpenHeaderBytes;
    for (int t = 0; t < 3; ++t) at += static_cast<u32>(std::strlen(reinterpret_cast<const char*>(list + at))) + 1;
  }
  return at;
}

// False means the list is full. The log is told once per refresh, not once for each dropped game.
bool Append(const GameListEntry& e) {
  if (gLists.receivedCount >= GAME_LIST_MAX) {
    if (!gLists.overflowTold) LogPrintf("Lobby: the game list holds %u games; the rest are dropped", GAME_LIST_MAX);
    gLists.overflowTold = true;
    return false;
  }
  gLists.received[gLists.receivedCount++] = e;
  return true;
}

// The match is exact, capitals included, and the first of several equal names wins.
const GameListEntry* Shown(const std::string& name) {
  for (u32 i = 0; i < gLists.shownCount; ++i)
    if (name == gLists.shown[i].name) return &gLists.shown[i];
  return nullptr;
}

bool JoinOpen(const GameListEntry& e, const std::string& name, const std::string& password) {
  // The address text is copied into the start options during this call, and the entry need not
  // outlive JoinOpen.
  MultiRealmJoin(e.token, name.c_str(), password.c_str(), SockAddressToText(e.address));
  GameListClose();
  MultiPopupWait(StringTableGetString(kWait), MultiPopupClose);
  return true;
}

// An open game has no further information to ask for, so its description is the whole display. The
// caller checks that the info box exists.
void ShowOpenEntry(const GameListEntry& e) {
  VqWinTextBoxClear(gPane.info);
  if (e.description[0]) {
    Line(gPane.info, e.description, 4);
    Line(gPane.info, "", 4);
  }
  VqWinTextBoxScrollTo(gPane.info, 0);
}

}  // namespace

bool OpenGameAllowed(const char* gameText) {
  const i32 c = gameText ? static_cast<unsigned char>(gameText[0]) : 0;
  // Progress 5 gives 2, so an ordinary character sees games marked '1' and '2' but not '3'.
  const i32 allowed = static_cast<i32>(Progress() / 5 + 1);
  if (!(CharFlags() & kCharacterHardcore)) return c - '0' <= allowed;
  // Hardcore marks start at '4': with the same progress '5' passes (5 - 3 = 2) and '6' does not.
  // Empty or null text is refused here, while the ordinary test above lets it through.
  return c >= '4' && c - '3' <= allowed;
}

void GameListOpen() {
  if (Realm() && !McpIsConnected()) {
    MultiPaneMessage(StringTableGetString(kRealmDown), MultiPaneReturn);
    return;
  }
  MultiPaneClose();
  MultiSetRequestState(MULTI_REQUEST_LIST);
  gPane = Pane{};
  MultiPaneAddControl(42);
  auto label = [](u32 row, u16 id, i32 colour) {
    if (ControlRecord* c = MultiPaneAddControl(row)) VqWinTextBoxAddLine(c, StringTableGetString(id), colour, 0, 0);
  };
  label(43, kTitle, 0);
  label(44, kNameLabel, 0);
  label(45, kPasswordLabel, 0);
  label(46, kListLabel, 0);
  gPane.join = MultiPaneAddControl(50);
  if (ControlRecord* cancel = MultiPaneAddControl(100)) VqWinSetEscapeButton(cancel);
  gPane.name = Field(47, NameFilter);
  if (gPane.name) VqWinEditBoxSetChangeCallback(gPane.name, [](void*) { JoinRule(); });
  gPane.password = Field(48, PasswordFilter);
  VqWinEditBoxLinkTab(gPane.name, gPane.password);
  VqWinEditBoxLinkTab(gPane.password, gPane.name);
  gPane.list = MultiPaneAddControl(49);
  // The second column is for the player counts, which GameListShow writes only while the realm
  // link is up.
  if (gPane.list && RealmUp()) {
    VqWinTextBoxSetColumnCount(gPane.list, 2);
    VqWinTextBoxSetColumnX(gPane.list, 1, kPlayersColumnX);
  }
  gPane.info = MultiPaneAddControl(55);
  MultiButtonsRelease();
  // The list starts empty on each opening, also when the refresh below is held back.
  gLists.receivedCount = 0;
  gLists.shownCount = 0;
  const u32 now = PlatGetTickCount();
  // Unsigned subtraction gives the right gap even when the tick count has wrapped. The first
  // opening refreshes whatever the clock says.
  if (!gLists.refreshedOnOpen || now - gLists.lastOpenRefresh >= kOpenRefreshGapMs) {
    gLists.refreshedOnOpen = true;
    gLists.lastOpenRefresh = now;
    // Needs the list box in place, because for open games the refresh fills it before returning.
    GameListRefresh();
  }
  if (gPane.name) VqWinSetFocus(gPane.name);
  JoinRule();
  LogPrintf("Lobby: join pane %s", Realm() ? "realm" : "open");
}

void GameListRefresh() {
  MultiSetRequestState(MULTI_REQUEST_LIST);
  gLists.receivedCount = 0;
  gLists.overflowTold = false;
  if (Realm()) {
    const u16 id = MultiNextRequest();
    MultiRequestSent(MULTI_REQUEST_LIST, id);
    // The same 0x800 bit that marks a hardcore game when one is created.
    const u32 filter = (CharFlags() & kCharacterHardcore) ? 0x800u : 0u;
    // The realm's games come later through GameListAdd, so nothing is drawn yet.
    McpGetGameList(reinterpret_cast<const u8*>(&filter), id);
    return;
  }
  const u8* list = AskOpenGames("", "");
  GameListAddOpen(list, OpenListBytes(list));
  GameListShow();
}

void GameListAddOpen(const u8* reply, u32 size) {
  if (!reply || size < 4) return;
  u32 count = 0;
  std::memcpy(&count, reply, 4);
  u32 at = 4;
  for (u32 k = 0; k < count; ++k) {
    OpenRecord r{};
    const u32 next = ReadOpenRecord(reply, size, at, &r);
    // The count is believed only as far as the bytes bear it out; games read before the break are
    // kept.
    if (!next) {
      LogPrintf("Lobby: the open-game list names %u games but holds %u", count, k);
      break;
    }
    // Moved on before the test below, as a skipped game would otherwise be read again on the next
    // turn.
    at = next;
    if (!OpenGameAllowed(r.text)) continue;
    GameListEntry e{};
    Copy(e.name, sizeof(e.name), r.name, 15);
    // Leaves out the leading difficulty character: "5Duel" is shown as "Duel".
    Copy(e.description, sizeof(e.description), r.text[0] ? r.text + 1 : r.text, 31);
    e.token = 1;
    e.address = r.address;
    if (!Append(e)) break;
  }
}

void GameListAdd(const void* record) {
  const McpGameInfo* r = static_cast<const McpGameInfo*>(record);
  if (!r) return;
  // A game already received is not added twice. Tokens are compared in the 16 bits the entry
  // keeps.
  for (u32 i = 0; i < gLists.receivedCount; ++i)
    if (gLists.received[i].token == static_cast<u16>(r->gameToken)) return;
  GameListEntry e{};
  Copy(e.name, sizeof(e.name), r->name, sizeof(r->name) - 1);
  Copy(e.description, sizeof(e.description), r->description, sizeof(r->description) - 1);
  e.players = static_cast<u16>(r->characters);
  e.token = static_cast<u16>(r->gameToken);
  Append(e);
}

void GameListShow() {
  if (!Open() || !gPane.list) return;
  const i32 selected = VqWinTextBoxGetSelection(gPane.list);
  // The choice is remembered by name, since the same game may stand on another line after a
  // refresh.
  std::string before;
  if (selected >= 0) before = Single(VqWinTextBoxGetCellText(gPane.list, selected, 0));
  const i32 top = VqWinTextBoxGetTopLine(gPane.list);
  VqWinTextBoxClear(gPane.list);
  if (gPane.info) VqWinTextBoxClear(gPane.info);
  gLists.shownCount = gLists.receivedCount;
  std::memcpy(gLists.shown, gLists.received, sizeof(GameListEntry) * gLists.shownCount);
  const bool realm = RealmUp();
  i32 again = -1;
  for (u32 i = 0; i < gLists.shownCount; ++i) {
    const GameListEntry& e = gLists.shown[i];
    Line(gPane.list, e.name, 4);
    const i32 line = VqWinTextBoxGetLineCount(gPane.list) - 1;
    if (realm) {
      char players[8];
      std::snprintf(players, sizeof(players), "%u", e.players);
      VqWinTextBoxSetCellTextA(gPane.list, players, line, 1);
    }
    // The first line with the old name is chosen again. If the game has gone, again stays -1 and
    // the selection is cleared.
    if (!before.empty() && again < 0 && before == e.name) again = line;
  }
  VqWinTextBoxSetSelection(gPane.list, again);
  VqWinTextBoxScrollTo(gPane.list, top > 0 ? top : 0);
  LogPrintf("Lobby: games %u", gLists.shownCount);
}

u32 GameListClick(ControlRecord* list, MSGPARAMS* message) {
  if (!Open() || list != gPane.list) return 1;
  const i32 line = VqWinTextBoxGetSelection(list);
  if (line < 0) return 1;
  if (gPane.info) VqWinTextBoxClear(gPane.info);
  const u32 now = PlatGetTickCount();
  const bool left = message && message->message == PLAT_WM_LBUTTONDOWN;
  // A second left press on the same line within the limit joins; the first press has already put
  // the name in the field that GameJoinPressed reads.
  if (left && gLists.pressed && gLists.pressLine == line && now - gLists.pressTime < kDoublePressMs) {
    // Forgotten at once, so a third quick press starts a new pair.
    gLists.pressed = false;
    GameJoinPressed();
    return 1;
  }
  gLists.pressed = true;
  gLists.pressTime = now;
  gLists.pressLine = line;
  const std::string text = Single(VqWinTextBoxGetCellText(list, line, 0));
  if (!RealmUp()) {
    if (line < static_cast<i32>(gLists.shownCount) && gPane.info) ShowOpenEntry(gLists.shown[line]);
    if (line < static_cast<i32>(gLists.shownCount) && gPane.name) VqWinEditBoxSetTextA(gPane.name, gLists.shown[line].name);
  } else {
    // One slot is enough: another click before the next tick replaces the name and the id, and
    // only the last game is asked about.
    gLists.queuedName = text.substr(0, 255);
    gLists.queuedId = MultiNextRequest();
    if (gPane.name) VqWinEditBoxSetTextA(gPane.name, text.c_str());
  }
  VqWinSetFocus(nullptr);
  return 1;
}

void GameInfoTick() {
  // Does nothing unless a click has queued a request, and sends that request once.
  if (gLists.queuedId < 0) return;
  const u16 id = static_cast<u16>(gLists.queuedId);
  McpGetGameInfo(gLists.queuedName.c_str(), id);
  MultiSetPendingInfoId(id);
  gLists.queuedId = -1;
}

void GameInfoShow(const void* record) {
  const McpGameInfo* r = static_cast<const McpGameInfo*>(record);
  if (!Open() || !gPane.info || !r) return;
  ControlRecord* box = gPane.info;
  VqWinTextBoxClear(box);
  char text[96];
  // Room for the whole field and a terminator of its own, in case the record's text fills its
  // array.
  char description[sizeof(r->description)];
  Copy(description, sizeof(description), r->description, sizeof(r->description) - 1);
  if (description[0]) {
    Line(box, description, 4);
    Line(box, "", 4);
  }
  const u32 up = r->upTime;
  // 3725 seconds are shown as 1:02:05.
  std::snprintf(text, sizeof(text), "Elapsed Time: %u:%02u:%02u", up / 3600, up % 3600 / 60, up % 60);
  Line(box, text, 4);
  LogPrintf("Lobby: game information \"%s\"", text);
  // Values from 100 up, such as the creation record's 0xFF, mean no restriction and bring no line.
  if (r->levelDifference < 100) {
    const i32 level = r->level, d = r->levelDifference;
    if (d == 0) std::snprintf(text, sizeof(text), "Level %d", level);
    else std::snprintf(text, sizeof(text), "Level %d to %d", level - d > 1 ? level - d : 1, level + d < 99 ? level + d : 99);
    Line(box, text, 4);
  }
  // Eight, the most the creation pane allows, is no limit worth a line.
  if (r->maximumPlayers >= 1 && r->maximumPlayers <= 7) {
    std::snprintf(text, sizeof(text), "Up to %d Players", r->maximumPlayers);
    Line(box, text, 4);
  }
  Line(box, "", 4);
  static const char* const kClasses[] = {"Amazon", "Sorceress", "Necromancer", "Paladin", "Barbarian", "Druid",
                                         "Assassin"};
  for (u32 i = 0; i < 16; ++i) {
    // Sixteen characters and a terminator, so a name that fills its slot is still ended. Empty
    // slots are skipped, not taken as the end.
    char name[17];
    Copy(name, sizeof(name), r->characterNames[i], 16);
    if (!name[0]) continue;
    Line(box, name, 4);
    const u16 c = r->classes[i];
    // A class number outside the table shows the level alone.
    if (c < 7) std::snprintf(text, sizeof(text), "Level %d %s", r->levels[i], kClasses[c]);
    else std::snprintf(text, sizeof(text), "Level %d", r->levels[i]);
    Line(box, text, 5);
  }
  VqWinTextBoxScrollTo(box, 0);
}

bool GameJoinPressed() {
  if (!Open() || !VqWinIsControlEnabled(gPane.join)) return false;
  char name[256], password[256];
  Copy(name, sizeof(name), Single(gPane.name).c_str(), 255);
  Copy(password, sizeof(password), Single(gPane.password).c_str(), 255);
  // Done before any lookup, because names are compared exactly and the creation pane stores them
  // in this spelling.
  StrTitleCase(name);
  StrTitleCase(password);
  if (RealmUp()) {
    // The realm finds the game by name, so neither token nor address is given.
    MultiRealmJoin(0, name, password, nullptr);
    GameListClose();
    MultiPopupWait(StringTableGetString(kWait), MultiPopupClose);
    return true;
  }
  if (const GameListEntry* e = Shown(name)) return JoinOpen(*e, name, password);
  // A game not on the list may still exist, so the service is asked for this name and password.
  const u8* list = AskOpenGames(name, password);
  const u32 size = OpenListBytes(list);
  u32 count = 0;
  if (list && size >= 4) std::memcpy(&count, list, 4);
  OpenRecord r{};
  // Looks at the first record only, and holds it to the same difficulty rule as the list.
  if (count >= 1 && ReadOpenRecord(list, size, 4, &r) && OpenGameAllowed(r.text)) {
    if (std::strcmp(r.name, name) != 0) return false;
    GameListEntry e{};
    Copy(e.name, sizeof(e.name), r.name, 15);
    e.token = 1;
    e.address = r.address;
    return JoinOpen(e, name, password);
  }
  // The unknown-game message is for an empty or absent reply.
  if (count == 0) MultiPopupMessage(StringTableGetString(kUnknownGame), MultiPopupClose);
  return false;
}

bool MultiRealmJoin(u16 token, const char* name, const char* password, const char* address) {
  MultiSetRequestState(MULTI_REQUEST_JOIN);
  MultiPaneClose();
  StartOptions* o = MultiGetOptions();
  if (!o) return false;
  o->joinId = token;
  Copy(o->gameName, sizeof(o->gameName), name ? name : "", sizeof(o->gameName) - 1);
  Copy(startfields::Password(o), OPTION_TEXT_SIZE, password ? password : "", OPTION_TEXT_SIZE - 1);
  if (!Realm()) {
    // An open join needs nothing more from the service: the host's address goes into the options
    // and the client takes over.
    o->gameType = 7;
    Copy(o->serverIp, sizeof(o->serverIp), address ? address : "", sizeof(o->serverIp) - 1);
    LogPrintf("Lobby: join %s type 7 address %s", o->gameName, o->serverIp);
    VqWinSetCursorCel(nullptr);
    MultiLeaveToClient();
    return true;
  }
  if (!McpIsConnected()) {
    // Nothing was sent, so the join state must not go on waiting for a reply.
    MultiSetRequestState(MULTI_REQUEST_IDLE);
    MultiPaneMessage(StringTableGetString(kRealmDown), MultiPaneReturn);
    return false;
  }
  o->gameType = 3;
  const u16 id = MultiNextRequest();
  MultiRequestSent(MULTI_REQUEST_JOIN, id);
  // Sends the copies in the options, which are cut to the options' sizes.
  McpJoinGame(o->gameName, startfields::Password(o), id);
  LogPrintf("Lobby: join %s type 3 address realm", o->gameName);
  MultiInfoShow();
  return true;
}

void GameListClose() {
  // Asked before the reset. MultiRealmJoin may have closed this pane already, and then whatever
  // pane stands in its place is left alone.
  const bool open = Open();
  gPane = Pane{};
  if (open) MultiPaneClose();
  if (ControlRecord* input = MultiChatInput()) VqWinSetFocus(input);
}

// The accessors go through Open(), so a control that has gone comes back as null.
ControlRecord* GameListControl() { return Open() ? gPane.list : nullptr; }
ControlRecord* GameInfoControl() { return Open() ? gPane.info : nullptr; }
ControlRecord* GameJoinNameField() { return Open() ? gPane.name : nullptr; }
u32 GameListReceivedCount() { return gLists.receivedCount; }
u32 GameListShownCount() { return gLists.shownCount; }
const GameListEntry* GameListShownEntry(u32 index) { return index < gLists.shownCount ? &gLists.shown[index] : nullptr; }
void GameListResetForTest() {
  gPane = Pane{};
  gLists.receivedCount = gLists.shownCount = 0;
  gLists.overflowTold = false;
  // This alone makes the next opening refresh, so lastOpenRefresh can keep its old value.
  gLists.refreshedOnOpen = false;
  gLists.queuedId = -1;
  gLists.queuedName.clear();
  gLists.pressed = false;
}

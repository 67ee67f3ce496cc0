// The lobby module (start mode 3): its entry, the main loop with its set-up
// and tear-down, the frame step with its timers and the realm request state
// machine, and the restoring of the realm connection.
#include "VqMulti/Src/Multi.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqMulti/Src/MultiChat.h"
#include "VqMulti/Src/MultiScreens.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqSound.h"
#include "media/VqSoundFast.h"
#include "net/Gh/GhClient.h"
#include "net/Mcp.h"

namespace {

// Bits of StartOptions::charFlags, worth 4, 8 and 32.
constexpr u16 kCharacterHardcore = 1u << 2, kCharacterDead = 1u << 3, kCharacterExpansion = 1u << 5;
constexpr u32 kGameTypeRealmJoin = 3;
constexpr u32 kChatProduct = 0x25;
// String table ids, turned into text by Text().
constexpr u16 kJoinTimeout = 5141, kRealmLost = 5351, kRealmConnectionLost = 11020, kRestoreWait = 5243;

// State shared by the frame step, the reply handlers and the accessors at the end. pendingId pairs
// a realm reply with the request that asked for it, and requestState selects the handler that
// looks at it. nextMode is what MultiRun returns.
struct Lobby {
  void* instance = nullptr;
  StartOptions* options = nullptr;
  const GhClientInterface* client = nullptr;
  u32 nextMode = MODE_END;
  u32 requestState = MULTI_REQUEST_IDLE;
  u16 nextRequestId = 1;
  u16 pendingId = 0;
  u16 pendingInfoId = 0;
  u32 waitingRoom = 0;
  u32 joinStart = 0;
  u32 serviceTimer = 0, listTimer = 0, infoTimer = 0;
  u32 restoreCancelled = 0;
  u32 openCharacter = 0;
};
Lobby gLobby;
ModuleInterface gInterface = {MultiRun};

bool LoggedOn() { return gLobby.client && gLobby.client->isConnected && gLobby.client->isConnected(); }

const char16_t* Text(u16 id) { return StringTableGetString(id); }

// The state goes back to idle so that PollStep stops looking for a reply to this request.
void RequestFailed(u16 id) {
  MultiSetRequestState(MULTI_REQUEST_IDLE);
  MultiPaneMessage(Text(id), MultiPaneReturn);
}

// A realm reply to the pending create or join: its status, else false.
bool PendingReply(u32* status) {
  if (!McpIsConnected()) return false;
  const u16 id = McpGetReplyId();
  if (id == 0 || id != gLobby.pendingId) return false;
  *status = McpGetStatus();
  return true;
}

// Creating a game does not enter it: on status 0 a join request for the same game name and
// password follows at once, under a new id, and JoinReply finishes the work. Any other status ends
// the request with a message.
void CreateReply(u32 status) {
  StartOptions* o = gLobby.options;
  switch (status) {
    case 0: {
      MultiSetRequestState(MULTI_REQUEST_JOIN);
      gLobby.pendingId = MultiNextRequest();
      const char* password = startfields::Password(o);
      McpJoinGame(o->gameName, password, gLobby.pendingId);
      if (gLobby.client->createGame) gLobby.client->createGame(o->gameName, password, "", 0);
      return;
    }
    case 0x1E: return RequestFailed(5137);
    case 0x1F: return RequestFailed(5138);
    case 0x20: return RequestFailed(5139);
    default: return RequestFailed(5140);
  }
}

// True when the join succeeded and the module ends.
bool JoinReply(u32 status) {
  StartOptions* o = gLobby.options;
  const bool expansion = (o->charFlags & kCharacterExpansion) != 0;
  switch (status) {
    case 0: {
      o->gameType = kGameTypeRealmJoin;
      o->joinId = static_cast<u16>(McpGetGameToken());
      startfields::SetJoinToken(o, McpGetGameHash());  // the realm game hash
      std::snprintf(o->serverIp, sizeof(o->serverIp), "%s", McpGetGameServerAddress());
      LogPrintf("Lobby: join %s type %u address %s", o->gameName, o->gameType, o->serverIp);
      if (gLobby.client->notifyJoin) gLobby.client->notifyJoin(o->gameName, startfields::Password(o));
      // Must be set before MainLoop resumes, which reads it to decide whether the realm connection
      // is dropped.
      gLobby.nextMode = MODE_CLIENT;
      VqWinSetCursorCel(nullptr);
      VqWinStopMessageLoop();
      return true;
    }
    case 0x29: RequestFailed(5160); return false;
    case 0x2A: RequestFailed(5159); return false;
    case 0x2B: RequestFailed(5161); return false;
    case 0x2C: RequestFailed(5162); return false;
    case 0x71: RequestFailed(5158); return false;
    case 0x78: RequestFailed(10101); return false;
    case 0x79: RequestFailed(10102); return false;
    // The character's expansion bit picks between two texts for the same status.
    case 0x73: RequestFailed(expansion ? 21794 : 5364); return false;
    case 0x74: RequestFailed(expansion ? 21793 : 5363); return false;
    case 0x7D: RequestFailed(launchfields::LookLadder(o) ? 10929 : 10930); return false;
    default: RequestFailed(kJoinTimeout); return false;
  }
}

// Sorts one record by its request id: the list request fills, shows or closes the game list, the
// information request goes to GameInfoShow. A record with another id is dropped. It is cleared at
// the end so that the next poll does not handle it twice.
void GameListReply() {
  if (!McpIsConnected()) return;
  const McpGameInfo* r = McpGetReplyRecord();
  if (!r || r->requestId == 0) return;
  if (r->requestId == gLobby.pendingId) {
    if (r->gameStatus == 0x33) {
      GameListShow();
    } else if (r->gameStatus == 0x32) {
      GameListClose();
      // The realm is still connected here, so this takes the branch of MultiRealmCheck that shows
      // a pane message instead of the popup that leaves the lobby.
      MultiRealmCheck(true);
    } else if (r->moreFollows == 0 && r->gameToken != 0xFFFFFFFFu) {
      GameListAdd(r);
    } else {
      GameListShow();
    }
  } else if (r->requestId == gLobby.pendingInfoId) {
    GameInfoShow(r);
  }
  McpClearReplyRecord();
}

// The step's poll and replies: true when the frame ends the module.
bool PollStep(bool* activity) {
  const bool chat = ChatStatusPoll();
  const bool realm = McpPoll() != 0;
  *activity = chat || realm;
  u32 status = 0;
  switch (gLobby.requestState) {
    case MULTI_REQUEST_CREATE:
      if (PendingReply(&status)) CreateReply(status);
      break;
    case MULTI_REQUEST_JOIN:
      if (PendingReply(&status)) return JoinReply(status);
      break;
    case MULTI_REQUEST_LIST:
      GameListReply();
      break;
    default:
      break;
  }
  return false;
}

// Unsigned subtraction keeps this right when the tick count wraps: base 0xFFFFFFF0 and now 0x10
// give 32 ms. The base moves up to now, so a long stall fires the timer once and missed periods
// are not made up.
bool Due(u32* base, u32 period, u32 now) {
  const u32 elapsed = now - *base;
  if (elapsed < period) return false;
  *base += elapsed;
  return true;
}

void FrameCallback(u32) { MultiFrameStep(); }

const PlatRect kAdBanner = {145, 11, 655, 71};

// The nested loops of the restore: each frame asks whether its wait is over.
bool (*gWaitOver)() = nullptr;
void WaitFrame(u32) {
  if (gWaitOver && gWaitOver()) VqWinStopMessageLoop();
}
// Runs a message loop inside the current one until over() is true. The outer condition is put back
// afterwards, so waits can nest.
void Wait(bool (*over)()) {
  bool (*outer)() = gWaitOver;
  gWaitOver = over;
  VqWinMessageLoop(WaitFrame);
  gWaitOver = outer;
}
// A cancel ends the wait without stopping the connect thread, so the caller must test
// restoreCancelled itself.
bool ConnectEnded() {
  return gLobby.restoreCancelled || McpConnectThreadHasEnded(McpGetConnectThread());
}
// FrameCallback does not run inside this nested loop, so the realm has to be polled here for the
// logon reply to come in.
bool LogonEnded() {
  McpPoll();
  return gLobby.restoreCancelled || McpGetLogonDone() || !McpIsConnected();
}

void TearDown() {
  VqSoundUiShutdown();
  ChatUserListReset();
  MultiPaneClose();
  MultiPopupClose();
  MultiInfoFree();
  MultiScreensDestroy();
  VqWinSetBackground(nullptr);
  VqWinSetCursorCel(nullptr);
  MultiFreeArt();
  MultiOuterFiguresShow();
}

void MainLoop(StartOptions* o) {
  gLobby.requestState = MULTI_REQUEST_IDLE;
  gLobby.nextMode = MODE_END;
  gLobby.waitingRoom = 1;
  gLobby.client = o->comInt;
  // Leaves before any art, screen or sound is set up, so TearDown is not needed on this path.
  if (!LoggedOn()) {
    gLobby.nextMode = MODE_LAUNCHER;
    return;
  }
  // A channel name left in the options means the player returns to the lobby from elsewhere; it
  // picks the screen and the chat flags below.
  const bool back = launchfields::CurrentChannel(o)[0] != 0;
  MultiOuterFiguresHide();
  MultiLoadArt();
  MultiCursorSet(false);
  MultiScreenOpen(back);
  MultiChatHistoryClear();
  MultiPaneClose();
  MultiButtonsRelease();
  MultiSetRequestState(MULTI_REQUEST_IDLE);
  McpSetMessageCallback(MultiInfoSet);
  McpRequestMessages();
  MultiInfoShow();
  if (MultiIsHardcoreDead()) {
    MultiButtonEnable(MULTI_BUTTON_CREATE, false);
    MultiButtonEnable(MULTI_BUTTON_JOIN, false);
  }
  VqSoundUiInit();
  VqSoundUiLoad(VqWIN_BUTTON_SOUND);
  if (VqSoundGetOptionsMusic()) VqSoundSetMenuMusic(1);
  // Set before the frame step runs, because MultiRealmCheck uses it each time it sets the ladder
  // button.
  gLobby.openCharacter = launchfields::LastPlayPath(o) == launchfields::kPathOpenOnline ? 1 : 0;
  MultiButtonEnable(MULTI_BUTTON_LADDER, gLobby.openCharacter == 0);

  // On failure the online client is disconnected, so the LoggedOn test below fails and the module
  // goes back to the launcher without entering the message loop.
  if (!MultiRestoreRealm()) {
    LogPrintf("[VqMULTI]  Could not restore MCP connection.");
    LogPrintf("Lobby: realm not restored");
    if (gLobby.client->disconnect) gLobby.client->disconnect();
  } else {
    const char* realm = launchfields::ConnectedRealm(o);
    char text[64];
    std::snprintf(text, sizeof(text), "%s,%s", realm, o->name);
    // Bit 0 is the expansion character, bit 1 the return to a channel: an expansion character
    // coming back gives 3.
    const u32 flags = ((o->charFlags & kCharacterExpansion) ? 1u : 0u) | (back ? 2u : 0u);
    if (gLobby.client->enterChat) gLobby.client->enterChat(o->name, text, kChatProduct, launchfields::CurrentChannel(o), flags);
    if (back) LogPrintf("Lobby: enter chat channel %s", launchfields::CurrentChannel(o));
    else LogPrintf("Lobby: enter waiting-room");
  }
  if (!LoggedOn()) {
    gLobby.nextMode = MODE_LAUNCHER;
  } else {
    McpSetCreationQueued(0);
    const bool waiting = gLobby.waitingRoom != 0;
    if (waiting && gLobby.client->beginNews) gLobby.client->beginNews(MultiNewsItem, MultiNewsClear);
    VqWinMessageLoop(FrameCallback);
    // A creation still queued when the loop ends is withdrawn while the realm connection is still
    // up.
    if (McpGetCreationQueued()) {
      McpCancelCreation();
      McpSetCreationQueued(0);
    }
    // Asks the flag again, since MultiSetWaitingRoom may have changed it while the loop ran.
    if (gLobby.waitingRoom && gLobby.client->endNews) gLobby.client->endNews();
    if (gLobby.client->leaveChat) gLobby.client->leaveChat();
    // Back in the launcher, character selection keeps using the realm.
    if (gLobby.nextMode != MODE_LAUNCHER) McpDisconnect();
  }
  // Dropped before TearDown calls MultiInfoFree, so no realm message reaches MultiInfoSet after
  // that.
  McpSetMessageCallback(nullptr);
  TearDown();
}

u32 End() {
  StringTableUnload();
  LogPrintf("Lobby: ends with mode %u", gLobby.nextMode);
  return gLobby.nextMode;
}

}  // namespace

ModuleInterface* MultiQueryInterface(void* instance) {
  gLobby.instance = instance;
  return &gInterface;
}

void MultiReleaseInterface() {}

// Each path that started the controls stops them again, and the string table is unloaded only
// where it was loaded. The result is the mode to start next.
u32 MultiRun(StartOptions* options) {
  gLobby.options = options;
  VqWinStartControls();
  VqWinSetResolution(1);
  // Without its strings the lobby cannot show a thing: the mode of the last
  // run stands.
  if (!StringTableLoad(nullptr, SysIsExpansionInstalled() ? 1 : 0)) {
    VqWinStopControls();
    return gLobby.nextMode;
  }
  // Both pointers are needed further on: MainLoop reads options without a test and takes the
  // client from it.
  if (!options || !options->comInt) {
    // The launcher always hands its client over; without one there is no
    // lobby to show.
    LogPrintf("Lobby: no online client at entry; back to the launcher");
    gLobby.nextMode = MODE_LAUNCHER;
  } else {
    MainLoop(options);
  }
  const u32 mode = End();
  VqWinStopControls();
  return mode;
}

void MultiLeaveToLauncher() {
  gLobby.nextMode = MODE_LAUNCHER;
  VqWinStopMessageLoop();
}
void MultiLeaveToClient() {
  gLobby.nextMode = MODE_CLIENT;
  VqWinStopMessageLoop();
}
void MultiWait(bool (*over)()) { Wait(over); }

// One frame: join timeout, then polling, timers and queued chat. It repeats while a timer fired
// and the poll also brought something in; a round with no timer due returns false, a fired timer
// without traffic returns true. FrameCallback ignores the result, since leaving goes through
// VqWinStopMessageLoop.
bool MultiFrameStep() {
  MultiCursorSet(VqWinIsMouseInRect(&kAdBanner) != 0);
  const u32 now0 = PlatGetTickCount();
  // A joinStart of 0 means no join is being timed, so the timeout is off until
  // MultiSetJoinStartTime gives a tick.
  if (gLobby.requestState == MULTI_REQUEST_JOIN && gLobby.joinStart &&
      now0 - gLobby.joinStart > MULTI_JOIN_TIMEOUT_MS) {
    MultiSetRequestState(MULTI_REQUEST_IDLE);
    MultiPaneMessage(Text(kJoinTimeout), nullptr);
    gLobby.joinStart = 0;
  }
  for (;;) {
    bool activity = false;
    if (PollStep(&activity)) return true;
    const u32 now = PlatGetTickCount();
    bool fired = false;
    if (Due(&gLobby.serviceTimer, MULTI_SERVICE_TIMER_MS, now)) {
      fired = true;
      if (gLobby.client && gLobby.client->checkAd) gLobby.client->checkAd();
      // The realm check is left out for a dead hardcore character. Otherwise the realm counts as
      // lost only when the options name one and the connection is gone; without a realm name the
      // buttons are simply refreshed.
      if (!MultiIsHardcoreDead())
        MultiRealmCheck(launchfields::ConnectedRealm(gLobby.options)[0] != 0 && !McpIsConnected());
    }
    if (gLobby.requestState == MULTI_REQUEST_LIST && Due(&gLobby.listTimer, MULTI_LIST_TIMER_MS, now)) {
      fired = true;
      GameListRefresh();
    }
    if (Due(&gLobby.infoTimer, MULTI_INFO_TIMER_MS, now)) {
      fired = true;
      GameInfoTick();
    }
    MultiChatQueueDrain();
    if (!fired) return false;
    if (!activity) return true;
  }
}

// Three outcomes: not lost restores the buttons and closes a pane left over with no request
// running; lost with the connection gone offers only the way to the launcher; lost while still
// connected ends the request and shows a message.
void MultiRealmCheck(bool lost) {
  if (!lost) {
    if (gLobby.requestState == MULTI_REQUEST_IDLE && MultiPaneInUse()) MultiPaneClose();
    const bool play = !MultiIsHardcoreDead();
    MultiButtonEnable(MULTI_BUTTON_CREATE, play);
    MultiButtonEnable(MULTI_BUTTON_JOIN, play);
    MultiButtonEnable(MULTI_BUTTON_LADDER, gLobby.openCharacter == 0);
    MultiInfoShow();
    return;
  }
  if (!McpIsConnected()) {
    LogPrintf("Lobby: realm lost");
    MultiPopupMessage(Text(kRealmLost), MultiLeaveToLauncher);
  } else {
    MultiSetRequestState(MULTI_REQUEST_IDLE);
    MultiPaneMessage(Text(kRealmConnectionLost), MultiPaneReturn);
    MultiInfoHide();
  }
}

// Connects and logs the character on in two waits, each under a popup that can be cancelled.
// Returns true at once when no realm is named or the connection still stands, and false on a
// cancel, a dropped connection or a status other than 0.
bool MultiRestoreRealm() {
  StartOptions* o = gLobby.options;
  const char* realm = launchfields::ConnectedRealm(o);
  if (!realm[0]) return true;
  if (!LoggedOn()) return false;
  if (McpIsConnected()) return true;
  // Cleared once for both waits; a cancel from an earlier restore would otherwise end the first
  // one immediately.
  gLobby.restoreCancelled = 0;
  MultiPopupWait(Text(kRestoreWait), MultiRestoreCancel);
  char password[64];
  RealmLogonPassword(password, sizeof(password));
  const u8* reply = gLobby.client->realmLogon ? gLobby.client->realmLogon(realm, password) : nullptr;
  std::memset(password, 0, sizeof(password));
  McpConnectParams params{};
  if (!RealmConnectParamsOf(reply, &params)) {
    MultiPopupClose();
    return false;
  }
  McpStartConnect(params);
  Wait(ConnectEnded);
  MultiPopupClose();
  if (gLobby.restoreCancelled || !McpIsConnected() || McpGetStatus() != 0) return false;
  MultiPopupWait(Text(kRestoreWait), MultiRestoreCancel);
  // A flag left from an earlier logon would end the second wait before the new reply arrives.
  McpSetLogonDone(0);
  McpCharacterLogon(o->name);
  Wait(LogonEnded);
  McpSetLogonDone(0);
  MultiPopupClose();
  const bool restored = !gLobby.restoreCancelled && McpIsConnected() && McpGetStatus() == 0;
  if (restored) LogPrintf("Lobby: realm restored");
  return restored;
}

u16 MultiNextRequest() {
  // 0 is skipped when the counter wraps, as PendingReply and GameListReply read it as no request:
  // 65535 is followed by 1.
  if (++gLobby.nextRequestId == 0) gLobby.nextRequestId = 1;
  return gLobby.nextRequestId;
}

u32 MultiGetNextMode() { return gLobby.nextMode; }
// Reads the client from the options, not from gLobby.client, so it also answers before MainLoop
// has stored that copy; null without options.
const GhClientInterface* MultiClient() {
  StartOptions* o = MultiGetOptions();
  return o ? o->comInt : nullptr;
}
bool MultiLoggedOn() {
  const GhClientInterface* c = MultiClient();
  return c && c->isConnected && c->isConnected();
}
StartOptions* MultiGetOptions() { return gLobby.options; }
u32 MultiGetRequestState() { return gLobby.requestState; }
void MultiSetRequestState(u32 state) {
  if (state != gLobby.requestState) LogPrintf("Lobby: request state %u", state);
  gLobby.requestState = state;
}
// Call with the id the request was sent under; a reply with a different id is not accepted for
// this state.
void MultiRequestSent(u32 state, u16 id) {
  MultiSetRequestState(state);
  gLobby.pendingId = id;
}
u16 MultiGetPendingRequestId() { return gLobby.pendingId; }
void MultiSetPendingInfoId(u16 id) { gLobby.pendingInfoId = id; }
void MultiSetJoinStartTime(u32 tick) { gLobby.joinStart = tick; }
u32 MultiInWaitingRoom() { return gLobby.waitingRoom; }
void MultiSetWaitingRoom(u32 on) { gLobby.waitingRoom = on; }
u32 MultiIsOpenCharacter() { return gLobby.openCharacter; }
// Both bits are needed: flags of 0x0C give true, 0x08 alone gives false, and so do missing
// options.
bool MultiIsHardcoreDead() {
  const u16 f = gLobby.options ? gLobby.options->charFlags : 0;
  return (f & kCharacterHardcore) && (f & kCharacterDead);
}
// Only sets the flag; the wait in progress sees it on its next frame and MultiRestoreRealm then
// returns false.
void MultiRestoreCancel() { gLobby.restoreCancelled = 1; }

void MultiResetForTest() { gLobby = Lobby{}; }
// Sets just the fields MainLoop would take from the options, without opening screens or
// connections; options must not be null.
void MultiBeginForTest(StartOptions* options) {
  gLobby.options = options;
  gLobby.client = options->comInt;
  gLobby.openCharacter = launchfields::LastPlayPath(options) == launchfields::kPathOpenOnline ? 1 : 0;
}

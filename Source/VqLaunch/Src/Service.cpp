// The online-service connection as the launcher drives it: every wait is a
// nested run of the window library's message loop whose step ends it.
#include "VqLaunch/Src/Service.h"

#include <cstdio>
#include <cstring>
#include <string.h>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/CharCreate.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/ServiceProgress.h"
#include "VqWin/Src/VqWinMain.h"
#include "net/Gh/GhClient.h"
#include "net/Gh/GhGateways.h"
#include "net/Mcp.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
// Values above 100 are states rather than progress: 101 ends the download wait, and 102 makes
// ServiceConnect skip the download stage.
constexpr u32 kPercentFinished = 101, kPercentIdle = 102;
constexpr u32 kAccountBytes = 16, kPasswordBytes = 24;
constexpr u16 kNotLoggedOn = 5347, kContactLine = 5201;
constexpr u32 kErrorBadPassword = 14, kErrorCreateFailed = 19, kErrorNoService = 18;

// The client and options pointers are borrowed and stay null until ServiceClientAcquire. exitHook
// is never null, because ServiceSetExitHook replaces null with PlatExitProcess.
struct ServiceState {
  const GhClientInterface* client = nullptr;
  StartOptions* options = nullptr;
  bool connecting = false;
  bool loggedOn = false;
  bool cancel = false;
  bool connectCancelled = false;
  char lastFailedAccount[kAccountBytes + 1] = {};
  u32 failedLogons = 1;
  void (*exitHook)(int) = PlatExitProcess;
};
ServiceState gService;

// ---- the error table ---------------------------------------------------------------------------

enum class Third : u8 { kNone, kString, kErrorText };
enum class Action : u8 { kMainMenu, kLogon, kNewAccount };

// title, message and thirdString are string ids. action is the screen the notice's button leads
// to, and closes says whether the connections are dropped once the notice is up.
struct ErrorRow {
  u16 title, message;
  Third third;
  u16 thirdString;
  Action action;
  bool closes;
};

// One row per code 0 to 27; codes past the table take row 0. Code 14's
// message and code 27's (the error's own text) are chosen where shown.
constexpr ErrorRow kErrors[] = {
    {5248, 5189, Third::kString, 5190, Action::kMainMenu, true},    // 0 and unknown
    {5245, 5187, Third::kString, 5188, Action::kMainMenu, true},    // 1
    {5246, 5183, Third::kNone, 0, Action::kMainMenu, true},         // 2
    {5247, 5186, Third::kString, 5194, Action::kMainMenu, true},    // 3
    {5247, 5199, Third::kNone, 0, Action::kMainMenu, true},         // 4
    {5247, 5202, Third::kNone, 0, Action::kMainMenu, true},         // 5
    {5247, 5200, Third::kErrorText, 0, Action::kMainMenu, false},   // 6
    {5247, 10912, Third::kString, 5194, Action::kMainMenu, true},   // 7
    {5247, 10913, Third::kNone, 0, Action::kMainMenu, true},        // 8
    {5247, 5202, Third::kNone, 0, Action::kMainMenu, true},         // 9
    {5247, 10914, Third::kErrorText, 0, Action::kMainMenu, false},  // 10
    {5247, 5356, Third::kNone, 0, Action::kMainMenu, true},         // 11
    {5247, 5189, Third::kString, 5190, Action::kMainMenu, true},    // 12
    {5244, 5208, Third::kNone, 0, Action::kLogon, false},           // 13
    {5244, 5207, Third::kNone, 0, Action::kLogon, false},           // 14 (11107 on a repeat)
    {5244, 5209, Third::kNone, 0, Action::kLogon, false},           // 15
    {5248, 5349, Third::kNone, 0, Action::kMainMenu, true},         // 16
    {5248, 5354, Third::kNone, 0, Action::kMainMenu, true},         // 17
    {5248, 5347, Third::kNone, 0, Action::kMainMenu, true},         // 18
    {5249, 5231, Third::kNone, 0, Action::kNewAccount, false},      // 19
    {5249, 5232, Third::kNone, 0, Action::kNewAccount, false},      // 20
    {5249, 5233, Third::kNone, 0, Action::kNewAccount, false},      // 21
    {5249, 5239, Third::kNone, 0, Action::kNewAccount, false},      // 22
    {5249, 5234, Third::kNone, 0, Action::kNewAccount, false},      // 23
    {5249, 5235, Third::kNone, 0, Action::kNewAccount, false},      // 24
    {5249, 5236, Third::kNone, 0, Action::kNewAccount, false},      // 25
    {5249, 5237, Third::kNone, 0, Action::kNewAccount, false},      // 26
    {5244, 0, Third::kNone, 0, Action::kLogon, false},              // 27 the error's text
};
constexpr u32 kErrorCodes = sizeof(kErrors) / sizeof(kErrors[0]);
// ServiceErrorShowCode treats the last row as the code that shows the service's own text, so a row
// appended here would move that role away from 27.
static_assert(kErrorCodes == 28);

MenuAction ActionOf(Action a) {
  switch (a) {
    case Action::kLogon: return LogonScreenOpen;
    case Action::kNewAccount: return NewAccountOpen;
    case Action::kMainMenu: break;
  }
  return MainMenuOpen;
}

// A text of the start options, which need not end inside its field.
void CopyText(char* out, const char* field, u32 most) {
  const size_t n = strnlen(field, most);
  std::memcpy(out, field, n);
  out[n] = 0;
}

// Code 14: the same account failing again counts; another is remembered.
// From the second failure on the launcher forgets the stored account.
u16 BadPasswordMessage() {
  // The first failure for "Ann" stores the name, sets the count to 1 and returns 5207. The second
  // raises it to 2, clears the stored account and password and returns 11107. Names are compared
  // on their first 16 bytes. Since each call counts as a failure, it must run once per error
  // shown.
  StartOptions* o = gService.options;
  char account[kAccountBytes + 1] = {};
  if (o) CopyText(account, launchfields::Account(o), kAccountBytes);
  if (std::strcmp(account, gService.lastFailedAccount) == 0) {
    ++gService.failedLogons;
  } else {
    std::memcpy(gService.lastFailedAccount, account, sizeof(account));
    gService.failedLogons = 1;
  }
  if (gService.failedLogons < 2) return 5207;
  if (o) {
    std::memset(launchfields::Account(o), 0, launchfields::kTextSize);
    std::memset(launchfields::AccountPassword(o), 0, launchfields::kTextSize);
  }
  return 11107;
}

void CloseConnections() {
  McpDisconnect();
  if (gService.client && gService.client->disconnect) gService.client->disconnect();
}

// ---- waits -------------------------------------------------------------------------------------

bool Abandoned() { return gService.cancel || MenuWaitCancelled() || LaunchQuitting(); }

// A client that is missing, or has no isConnected function, counts as lost.
bool ConnectionLost() {
  const GhClientInterface* c = gService.client;
  return !c || !c->isConnected || !c->isConnected();
}

// The connecting step: the client asked to connect on the first frame, the
// wait over when its connect sequence is back at rest or the player cancels.
bool gConnectStarted = false;
// Tells a cancelled wait from one that ended by itself. A refused connect leaves it false, so
// ServiceConnect carries on to fetch and show the client's error.
bool gConnectAbandoned = false;
bool ConnectStepDone() {
  const GhClientInterface* c = gService.client;
  ServiceConnectPopupUpdate();
  if (!gConnectStarted) {
    gConnectStarted = true;
    // Clears a cancel left from earlier, which would otherwise end this attempt at once.
    gService.cancel = false;
    if (!c->connect || !c->connect()) return true;
  }
  // Stays 0 if the client cannot report a phase, which ends the wait on this frame.
  u32 phase = 0;
  if (c->getConnectPhase) c->getConnectPhase(&phase);
  if (phase == 0 || (c->isConnected && c->isConnected())) return true;
  if (Abandoned()) {
    gConnectAbandoned = true;
    if (c->disconnect) c->disconnect();
    return true;
  }
  return false;
}

// Without a progress function the answer is the idle value, so no download is started.
u32 DownloadPercent() {
  const GhClientInterface* c = gService.client;
  return c->getDownloadProgress ? c->getDownloadProgress() : kPercentIdle;
}
bool gDownloadCancelled = false;
bool DownloadStepDone() {
  // The screen's own cancel has opened the main menu already.
  if (DownloadAbandoned()) {
    gDownloadCancelled = true;
    return true;
  }
  UpdateDownloadStep();
  // Checked before the cancel sources, so a cancel on the same frame as completion does not
  // discard a finished download.
  if (DownloadPercent() == kPercentFinished) return true;
  if (Abandoned()) {
    gDownloadCancelled = true;
    return true;
  }
  return false;
}

// An account request's wait: its poll reports the end, or the wait ends
// early (cancel, lost connection); `result` is the poll's out value.
u32 (*gPoll)(u32*) = nullptr;
u32 gPollResult = 0;
bool gPollFinished = false;
bool gPollAbandoned = false;
// The poll is asked first, so a request that completes on the frame the connection drops still
// counts as finished.
bool PollDone() {
  if (gPoll(&gPollResult)) {
    gPollFinished = true;
    return true;
  }
  if (Abandoned() || ConnectionLost()) {
    gPollAbandoned = true;
    return true;
  }
  return false;
}
u32 (*gLogonPoll)() = nullptr;
// Gives the logon poll the signature AccountWait expects. It writes no result, so gPollResult
// stays 0 and the outcome has to come from TakeError.
u32 LogonPoll(u32*) { return gLogonPoll(); }

// Runs one account wait; true when the request finished. A wait that ends
// early disconnects when asked to.
bool AccountWait(u32 (*poll)(u32*), bool disconnectOnCancel) {
  // PollDone receives no arguments, so the request travels through these globals. They must be
  // reset before the wait, or the previous request's outcome would be taken for this one's.
  gPoll = poll;
  gPollResult = 0;
  gPollFinished = gPollAbandoned = false;
  LaunchWait(PollDone);
  if (!gPollFinished && disconnectOnCancel && gService.client->disconnect) gService.client->disconnect();
  return gPollFinished;
}

// The record is blanked first, so a client without takeStatus yields code 0, meaning no error.
u32 TakeError(GhStatusRecord* error) {
  *error = GhStatusRecord{0, nullptr};
  const GhClientInterface* c = gService.client;
  if (c->takeStatus) c->takeStatus(error);
  return error->code;
}

bool LoggedOnNow() {
  const GhClientInterface* c = gService.client;
  return c && c->isConnected && c->isConnected();
}

// The restart an update asks for: the next start goes straight online.
[[noreturn]] void RestartForUpdate() {
  const u32 path = LaunchGetPlayPath();
  // Both values are written before the exit below. "Skip To Open" is 1 only if the play path was
  // LAUNCH_PLAY_OPEN_ONLINE, and 0 for the others.
  KRegSaveValue(kProductKey, "UseCmdLine", 0, 1);
  KRegSaveValue(kProductKey, "Skip To Open", 0, path == LAUNCH_PLAY_OPEN_ONLINE ? 1 : 0);
  VqWinShutdown();
  const GhClientInterface* c = gService.client;
  if (c->disconnect) c->disconnect();
  if (c->getGateways)
    if (GHGatewayAccess* gateways = c->getGateways()) gateways->SaveAndUnload();
  LogPrintf("Launcher: restarting for the service's update");
  LogFlush();
  gService.exitHook(0);
  PlatExitProcess(0);  // a hook that returned still ends the run
}

}  // namespace

u32 ServiceClientAcquire(StartOptions* options) {
  // The client is fetched, and told its owner, only when the options carry none. A later call with
  // the same options reuses comInt.
  if (!options->comInt) {
    const GhClientInterface* client = GhClientGetInterface();
    if (!client) ERROR_HALT(__LINE__);
    options->comInt = client;
    if (client->setOwner) client->setOwner(options);
  }
  gService.client = options->comInt;
  gService.options = options;
  LaunchSetOnlineClient(options->comInt);
  return 1;
}

void ServiceClientRelease() {
  if (!gService.client) return;
  gService.client = nullptr;
  LaunchSetOnlineClient(nullptr);
  // Cleared so that a later ServiceClientAcquire fetches the client again instead of reusing this
  // pointer.
  if (gService.options) gService.options->comInt = nullptr;
  GhStatusShutdown();
}

bool ServiceConnect() {
  const GhClientInterface* c = gService.client;
  if (!c) return false;
  // The waits below run the message loop, so input handled there could call back into this
  // function. The flag halts such a second entry, which is why every return after this point has
  // to clear it first.
  if (gService.connecting) ERROR_HALT(__LINE__);
  gService.connecting = true;
  LaunchAllowHardcore();
  gConnectStarted = gConnectAbandoned = false;
  LogPrintf("------------------\nConnect to Gatherhall\n------------------\n");
  McpDisconnect();

  // Any old connection is dropped before the new attempt. A client that cannot do so ends the
  // attempt with error row 0.
  if (!c->disconnect || !c->disconnect()) {
    gService.connecting = false;
    ServiceErrorShowCode(0, nullptr);
    return false;
  }

  // A new connection needs a new logon; left true, it would make ServiceLogon return 1 without
  // sending anything.
  gService.loggedOn = false;
  DownloadAbandonedClear();
  ServiceConnectPopupOpen();
  LaunchWait(ConnectStepDone);
  if (gConnectAbandoned || LaunchQuitting()) {
    // Outlives this call until ServiceConnectCancelledClear, so the caller can tell a cancel from
    // a failure, both of which return false.
    gService.connectCancelled = true;
    MenuClearPopup();
    if (c->disconnect) c->disconnect();
    gService.connecting = false;
    return false;
  }

  if (DownloadPercent() != kPercentIdle) {
    gDownloadCancelled = false;
    UpdateDownloadOpen();
    LaunchWait(DownloadStepDone);
    // A wait that ended short of 101 is handled like a cancel, so patches are applied only after a
    // complete download.
    if (gDownloadCancelled || DownloadPercent() != kPercentFinished) {
      if (c->disconnect) c->disconnect();
      gService.connecting = false;
      // When the download screen's own cancel ended the wait, the main menu is already open and
      // must not be opened twice.
      if (!DownloadAbandoned()) MainMenuOpen();
      return false;
    }
    u32 mustRestart = 0;
    const u32 applied = c->applyPatches ? c->applyPatches(&mustRestart) : 0;
    // Tested before applied, so a requested restart happens whatever applyPatches returned. The
    // call does not come back.
    if (mustRestart) RestartForUpdate();
    if (!applied) {
      gService.connecting = false;
      ServiceErrorShowCode(kErrorNoService, nullptr);
      return false;
    }
  }

  MenuClearPopup();
  gService.connecting = false;
  GhStatusRecord error;
  if (TakeError(&error)) {
    ServiceErrorShow(error);
    return false;
  }
  // The connection may be gone without a recorded error; the result is then false and no notice is
  // shown.
  return LoggedOnNow();
}

// Sends at most one account request, then the logon itself. If both flags are set, creating the
// account wins. Returns 1 once logged on; each 0 follows a notice, a cancelled wait or a return to
// the main menu.
u32 ServiceLogon(StartOptions* options, u32 createAccount, u32 changePassword) {
  const GhClientInterface* c = gService.client;
  if (!LoggedOnNow()) {
    LogPrintf("Launcher: notice %u", kNotLoggedOn);
    MenuNoticeOpen(StringTableGetString(kNotLoggedOn), MainMenuOpen, 1);
    return 0;
  }
  if (gService.loggedOn) return 1;

  MenuWaitPopupOpen();
  GhStatusRecord error;
  u32 code = TakeError(&error);
  char account[launchfields::kTextSize + 1], password[launchfields::kTextSize + 1];
  CopyText(account, launchfields::Account(options), launchfields::kTextSize);
  CopyText(password, launchfields::AccountPassword(options), launchfields::kTextSize);
  // The destructor runs on each return path below, so none of them has to wipe the password copy
  // itself. explicit_bzero is used because a plain memset of a dying buffer may be optimised away.
  struct Wipe {
    char* text;
    ~Wipe() { explicit_bzero(text, launchfields::kTextSize + 1); }
  } wipe{password};

  if (createAccount && !code) {
    if (c->createAccount) c->createAccount(account, password);
    if (!AccountWait(c->pollCreateAccount, true)) {
      MenuClearPopup();
      return 0;
    }
    // Here nonzero means failure, the reverse of the password change below, where 1 means success.
    if (gPollResult && LoggedOnNow()) {
      const u32 r = gPollResult;
      // Results 2 to 8 map to rows 20 to 26, so 3 gives 21. Other nonzero results, such as 1 or 9,
      // give the general row 19.
      ServiceErrorShowCode(r >= 2 && r <= 8 ? 18 + r : kErrorCreateFailed, nullptr);
      return 0;
    }
  } else if (changePassword && !code) {
    if (c->changePassword) c->changePassword(account, AccountOldPassword(), password);
    if (!AccountWait(c->pollChangePassword, true)) {
      MenuClearPopup();
      return 0;
    }
    if (gPollResult != 1 && LoggedOnNow()) {
      // Shares row 14 with a failed logon, so a refused password change also raises the count in
      // BadPasswordMessage.
      ServiceErrorShowCode(kErrorBadPassword, nullptr);
      return 0;
    }
  }

  if (LoggedOnNow() && !code) {
    if (c->logon) c->logon(account, password);
    std::memset(launchfields::AccountPassword(options), 0, kPasswordBytes);
    gLogonPoll = c->pollLogon;
    // Passes false, so unlike the two account requests a logon wait that ends early leaves the
    // connection open.
    if (!gLogonPoll || !AccountWait(LogonPoll, false)) {
      MenuClearPopup();
      return 0;
    }
  }

  // The logon poll says only that the request is over; whether it succeeded is read from the
  // client's status here.
  code = TakeError(&error);
  MenuClearPopup();
  if (code) {
    ServiceErrorShow(error);
    return 0;
  }
  gService.loggedOn = true;
  if (LoggedOnNow() && c->isEmailRequested && c->isEmailRequested()) {
    EmailRegistrationOpen();
    // Quitting also ends this wait, otherwise the launcher could not close while the screen is
    // open.
    LaunchWait([] { return EmailRegistrationFinished() || LaunchQuitting(); });
    if (EmailRegistrationEscaped()) {
      CloseConnections();
      MainMenuOpen();
      return 0;
    }
  }
  // Asked again because the connection can drop while the e-mail screen is up; error 18 is shown
  // in that case.
  if (LoggedOnNow()) {
    LogPrintf("Launcher: logged on");
    return 1;
  }
  ServiceErrorShowCode(kErrorNoService, nullptr);
  return 0;
}

void ServiceDisconnect() {
  if (!gService.client) return;
  LaunchAllowHardcore();
  if (StartOptions* o = gService.options) {
    // Emptying the first character is enough to make both channel texts empty.
    launchfields::CurrentChannel(o)[0] = 0;
    launchfields::ReturnChannel(o)[0] = 0;
  }
  LogPrintf("Disconnect from GATHERHALL\n");
  CloseConnections();
}

void ServiceErrorShow(const GhStatusRecord& error) { ServiceErrorShowCode(error.code, error.text); }

void ServiceErrorShowCode(u32 code, const char* text) {
  const ErrorRow& row = kErrors[code < kErrorCodes ? code : 0];
  u16 message = row.message;
  // Has side effects: it counts the failure and may clear the stored account, so it is called for
  // this code only.
  if (code == kErrorBadPassword) message = BadPasswordMessage();
  LogPrintf("Launcher: notice %u/%u (service error %u)", row.title, message, code);

  // Texts from the service are bounded here; a missing one shows nothing.
  char16_t own[512] = {};
  if (text) Unicode::utf8ToUnicode(own, text, 511);
  const char16_t* title = StringTableGetString(row.title);
  // Row 27 has message id 0, so its body comes from the service's text and is empty when none was
  // given.
  const char16_t* body = code == kErrorCodes - 1 ? own : StringTableGetString(message);
  const MenuAction action = ActionOf(row.action);

  // Clears the screen, so it has to come before the notice is opened.
  MenuTitleBackground();
  if (row.third == Third::kString) {
    MenuNoticeLarge(title, body, StringTableGetString(row.thirdString), action);
  } else if (row.third == Third::kErrorText) {
    // The error's text on its own line above the contact line; without one
    // the contact line alone.
    char16_t third[768] = {};
    // With the text "Down" the result is "Down", a line feed and the contact line. The limits add
    // up to 511 + 1 + 250 = 762, which fits the 768 units with room for the closing zero.
    if (own[0]) {
      Unicode::strncpy(third, own, 511);
      Unicode::strncat(third, u"\n", 2);
    }
    Unicode::strncat(third, StringTableGetString(kContactLine), 250);
    MenuNoticeLarge(title, body, third, action);
  } else {
    MenuNoticeTitled(title, body, action);
  }
  // Rows 13 to 15 and 19 to 27 keep the connection, because their buttons lead to the logon or
  // new-account screen, where the player can try again.
  if (row.closes) CloseConnections();
}

void ServiceCancelSet() { gService.cancel = true; }
void ServiceCancelClear() { gService.cancel = false; }
bool ServiceCancelled() { return gService.cancel; }
bool ServiceConnectWasCancelled() { return gService.connectCancelled; }
void ServiceConnectCancelledClear() { gService.connectCancelled = false; }
// ServiceDisconnect leaves this flag alone, so it still answers true after a logged-on session was
// disconnected; ServiceConnect and the test reset clear it.
bool ServiceShouldReconnect() { return gService.loggedOn; }

void ServiceSetExitHook(void (*hook)(int code)) { gService.exitHook = hook ? hook : PlatExitProcess; }

void ServiceResetForTest() {
  // The hook survives the reset, so a test's replacement for the process exit stays in force. The
  // wait flags outside ServiceState are not touched.
  void (*hook)(int) = gService.exitHook;
  gService = ServiceState{};
  gService.exitHook = hook;
}

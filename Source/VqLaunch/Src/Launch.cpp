// The launcher's run and screen flow: the entry, the start paths, the end, the
// chosen character and the realm connection with its waits.
#include "VqLaunch/Src/Launch.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqGfx.h"
#include "media/VqSoundFast.h"
#include "net/Gh/GhClient.h"
#include "net/Mcp.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr u32 kMenuResolution = 1;
// The hardcore value already contains the base bit 4, so SetGameFlags picks one or the other and
// then adds the expansion bit.
constexpr u32 kGameFlagsBase = 4, kGameFlagsHardcore = 0x804, kGameFlagsExpansion = 0x100000;
constexpr u16 kCharacterHardcore = 1u << 2, kCharacterExpansion = 1u << 5;
constexpr u16 kRealmFailed = 5211, kRealmDown = 5212, kCharacterNotFound = 5133, kCharacterInUse = 11145;
// Compared with McpGetStatus after a connection or a character logon to pick the notice.
constexpr u32 kStatusCharacterNotFound = 70, kStatusRealmDown = 71, kStatusCharacterInUse = 123;
// The interface sounds' fade lasts 200 ms and the mixer stops each channel at
// its end; a channel that never stops does not hold the launcher's end.
constexpr u32 kUiFadeWaitMs = 400;

// State shared by the whole launcher. The options belong to the caller of LaunchRun, and the
// functions that store a chosen character use them without a null check, so they may run only once
// LaunchRun has set them.
struct LaunchState {
  StartOptions* options = nullptr;
  u32 playPath = LAUNCH_PLAY_SINGLE;
  u32 nextMode = MODE_END;
  const GhClientInterface* client = nullptr;
  void* instance = nullptr;
  u32 startRefused = 0;
};
LaunchState gLaunch;
ModuleInterface gInterface = {LaunchRun};

// The classes whose select and deselect sounds the screens play, in order.
const char* const kClassicSoundClasses[] = {"amazon", "barbarian", "paladin", "necromancer", "sorceress"};
const char* const kExpansionSoundClasses[] = {"druid", "assassin"};

// Loads two files per class, for example "data\global\sfx\cursor\intro\amazon select.wav" and its
// deselect twin.
void LoadClassSounds(const char* name) {
  for (const char* kind : {"select", "deselect"}) {
    char path[128];
    std::snprintf(path, sizeof(path), "data\\global\\sfx\\cursor\\intro\\%s %s.wav", name, kind);
    VqSoundUiLoad(path);
  }
}

void LaunchOnQuit() { gLaunch.nextMode = MODE_END; }

void IdleStep(u32) {}

// The condition of the innermost wait; LaunchWait saves and restores it so that waits can nest.
bool (*gWaitDone)() = nullptr;
void WaitStep(u32) {
  if (gWaitDone && gWaitDone()) VqWinStopMessageLoop();
}

// A realm failure: a notice whose button leads back to character selection.
void RealmNotice(u16 id, const char16_t* text) {
  LogPrintf("Launcher: notice %u", id);
  // A given text replaces the string of the id, which is then only logged. This lets a caller pass
  // a message with a name already filled in.
  MenuNoticeOpen(text ? text : StringTableGetString(id), CharacterSelectOpen, 1);
}

// Derives the game flags from the stored character status, so the status must be set first. Status
// 0x24 (hardcore and expansion) gives 0x804 | 0x100000 = 0x100804; status 0 gives 4.
void SetGameFlags(StartOptions* o) {
  const u16 flags = startfields::CharacterStatus(o);
  u32 game = flags & kCharacterHardcore ? kGameFlagsHardcore : kGameFlagsBase;
  if (flags & kCharacterExpansion) game |= kGameFlagsExpansion;
  startfields::SetGameFlags(o, game);
}

// The chosen game goes to the lobby once the wait popup has been seen.
void EndForTheLobby(u8 lastPlayPath) {
  StartOptions* o = gLaunch.options;
  launchfields::SetLastPlayPath(o, lastPlayPath);
  SetGameFlags(o);
  gLaunch.nextMode = MODE_MULTIPLAYER;
  MenuWaitPopupOpen();
  // The frame is drawn by hand because the loop is told to stop on the next line and may not draw
  // the popup itself.
  VqWinDrawFrame();
  VqWinStopMessageLoop();
}

}  // namespace

// Falls back to the default when the stored value is missing or empty. The size must be at least
// 1.
void RealmLogonPassword(char* out, u32 size) {
  if (!KRegLoadString(kProductKey, LAUNCH_REALM_LOGON_VALUE, 0, out, size) || !out[0])
    std::snprintf(out, size, "%s", LAUNCH_REALM_LOGON_DEFAULT);
}

// Unpacks the realm logon reply: a length word, then the fixed block (logon1 at 0, address at 16,
// port at 20, logon2 at 24), then the realm's name. The length counts the bytes after its own
// word. On false the output is left untouched.
bool RealmConnectParamsOf(const u8* reply, McpConnectParams* out) {
  if (!reply) return false;
  const u32 length = KLoad32(reply);
  if (length == 8 || length < MCP_PARAMS_FIXED_BYTES) return false;
  const u8* p = reply + 4;
  *out = McpConnectParams{};
  std::memcpy(out->logon1, p, sizeof(out->logon1));
  out->address = KLoad32(p + 16);
  out->port = KLoad32(p + 20);
  std::memcpy(out->logon2, p + 24, sizeof(out->logon2));
  const u32 nameBytes = length - MCP_PARAMS_FIXED_BYTES;
  // The name ends at its zero, at the reply's length or one short of the field, whichever comes
  // first. Six name bytes holding "Realm" and a zero give n = 5. The zeroed output supplies the
  // terminator.
  const u32 n = static_cast<u32>(strnlen(reinterpret_cast<const char*>(p + MCP_PARAMS_FIXED_BYTES),
                                         nameBytes < sizeof(out->name) - 1 ? nameBytes : sizeof(out->name) - 1));
  std::memcpy(out->name, p + MCP_PARAMS_FIXED_BYTES, n);
  return true;
}

// A cancel is tested first, so it wins even over a finished connection. The status is read only
// once the thread has ended. READY means that none of the listed codes came back, not that the
// status is 0: a status of 71 passes here, and LaunchCharacterChosen turns it into the realm-down
// notice.
u32 RealmConnectState() {
  if (MenuWaitCancelled()) return REALM_CANCELLED;
  McpConnectHandle thread = McpGetConnectThread();
  if (!thread) return REALM_FAILED;
  if (!McpConnectThreadHasEnded(thread)) return REALM_PENDING;
  switch (McpGetStatus()) {
    case 2: case 10: case 11: case 12: case 13: case 126: case 127: return REALM_FAILED;
    default: return REALM_READY;
  }
}

namespace {

u32 gConnectState = REALM_PENDING;
bool ConnectDone() {
  // Keeps the state that ended the wait, so RealmConnect can return it after the loop.
  gConnectState = RealmConnectState();
  return gConnectState != REALM_PENDING;
}

// A realm request's wait: its reply, a lost connection or the wait's cancel.
u32 (*gReplyDone)() = nullptr;
// Polls first so that the flag and the connection are current. Three different events end the
// wait, so the caller must check afterwards which one it was. gReplyDone must be set before the
// wait starts.
bool ReplyDone() {
  McpPoll();
  return gReplyDone() || !McpIsConnected() || MenuWaitCancelled();
}

// A folder that cannot be found or listed counts as holding no characters, which leads to the
// creation screen.
bool SaveFolderHoldsCharacters() {
  char folder[PLAT_MAX_PATH];
  if (!SysGetSavePath(folder, sizeof(folder))) return false;
  const std::string host = PlatPathToHost(folder);
  std::vector<PlatDirEntry> entries;
  if (host.empty() || !PlatListDirectory(host.c_str(), &entries)) return false;
  // The name must be longer than the extension: "a.vqs" counts, a bare ".vqs" does not. Case is
  // ignored.
  for (const PlatDirEntry& e : entries)
    if (!e.isDirectory && e.name.size() > 4 && strcasecmp(e.name.c_str() + e.name.size() - 4, ".vqs") == 0)
      return true;
  return false;
}

bool LoadStringTables() {
  const BOOL expansion = SysIsExpansionInstalled();
  if (StringTableLoad(nullptr, expansion)) return true;
  char code[8] = {};
  StringTableGetLanguageCode(code, 0);
  char names[256];
  std::snprintf(names, sizeof(names), "data\\local\\lng\\%s\\string.tbl, patchstring.tbl%s", code,
                expansion ? ", expansionstring.tbl" : "");
  LogPrintf("Launcher: the string tables (%s) could not be loaded.", names);
  std::fprintf(stderr, "Vharune II: the string tables (%s) could not be loaded.\n", names);
  return false;
}

// Wipes the whole field rather than its first character. LaunchRun calls it on both of its ways
// out.
void ClearPassword(StartOptions* o) {
  if (o) std::memset(launchfields::AccountPassword(o), 0, launchfields::kTextSize);
}

void SetMenuResolution(bool centred) {
  VqWinSetResolution(kMenuResolution);
  if (centred) VqGfxSetResolutionCentered(kMenuResolution);
}

}  // namespace

ModuleInterface* LaunchQueryInterface(void* instance) {
  // The returned interface is a static object, so the caller must not free it.
  gLaunch.instance = instance;
  return &gInterface;
}

void LaunchRelease() {}

StartOptions* LaunchGetOptions() { return gLaunch.options; }
const GhClientInterface* LaunchGetOnlineClient() { return gLaunch.client; }
void LaunchSetOnlineClient(const GhClientInterface* client) { gLaunch.client = client; }
u32 LaunchGetPlayPath() { return gLaunch.playPath; }
void LaunchSetPlayPath(u32 path) { gLaunch.playPath = path; }
u32 LaunchGetNextMode() { return gLaunch.nextMode; }
void LaunchSetNextMode(u32 mode) { gLaunch.nextMode = mode; }
u32 LaunchGetStartRefused() { return gLaunch.startRefused; }
u32 LaunchQuitting() { return VqWinIsQuitRequested(); }
// No client, or one without the query, counts as not logged on.
bool LaunchLoggedOn() {
  const GhClientInterface* c = gLaunch.client;
  return c && c->isConnected && c->isConnected();
}
void LaunchLogScreen(const char* name) { LogPrintf("Launcher: screen %s", name); }

// Runs a nested message loop until the condition holds or the loop is stopped otherwise. False
// means that the program is quitting; a wait cancelled by the user still returns true, so callers
// must test for that themselves.
bool LaunchWait(bool (*done)()) {
  bool (*outer)() = gWaitDone;
  gWaitDone = done;
  VqWinMessageLoop(WaitStep);
  gWaitDone = outer;
  return !LaunchQuitting();
}

// Runs the launcher from start to end: loads the resources, opens the first screen for the last
// play path, loops until a screen or a quit stops it, then releases everything and returns the
// next mode. The options must not be null.
u32 LaunchRun(StartOptions* options) {
  gLaunch.options = options;
  VqWinStartControls();
  // Comes before the menu resources and sounds are loaded, so a refusal has only the controls to
  // stop.
  if (!LoadStringTables()) {
    gLaunch.startRefused = 1;
    ClearPassword(options);
    VqWinStopControls();
    LogPrintf("Launcher: ends with mode %u", MODE_END);
    return MODE_END;
  }
  MenuResourcesLoad();
  VqWinSetCursorCel(gMenuImages.cursor);

  // Drops what an earlier game left in the options. The server address is kept for TCP/IP.
  launchfields::CurrentChannel(options)[0] = 0;
  launchfields::ReturnChannel(options)[0] = 0;
  options->gameName[0] = 0;
  startfields::Password(options)[0] = 0;
  if (gLaunch.playPath != LAUNCH_PLAY_TCPIP) options->serverIp[0] = 0;

  VqSoundUiInit();
  VqSoundUiLoad(VqWIN_BUTTON_SOUND);
  for (const char* name : kClassicSoundClasses) LoadClassSounds(name);
  if (SysIsExpansionInstalled())
    for (const char* name : kExpansionSoundClasses) LoadClassSounds(name);

  gLaunch.client = options->comInt;
  // Decides where the player comes back to. After an online game a live logon leads straight to
  // character selection and a lost one to the logon screen; after TCP/IP its own screen opens
  // again.
  switch (launchfields::LastPlayPath(options)) {
    case launchfields::kPathRealm:
    case launchfields::kPathOpenOnline:
      gLaunch.playPath =
          launchfields::LastPlayPath(options) == launchfields::kPathRealm ? LAUNCH_PLAY_REALM : LAUNCH_PLAY_OPEN_ONLINE;
      SetMenuResolution(false);
      if (LaunchLoggedOn())
        CharacterSelectOpen();
      else
        LogonScreenOpen();
      break;
    case launchfields::kPathTcpIp:
      ServiceClientAcquire(options);
      gLaunch.playPath = LAUNCH_PLAY_TCPIP;
      SetMenuResolution(false);
      TcpIpOpen();
      break;
    default:
      ServiceClientAcquire(options);
      if (options->skipToGatherhall) {
        u32 skipToOpen = 0;
        // The value starts at 0, so the realm path is taken unless a nonzero setting is loaded.
        KRegLoadValue(kProductKey, "Skip To Open", 0, &skipToOpen);
        // Cleared so that the skip works once; the next run with these options takes a normal
        // path.
        options->skipToGatherhall = 0;
        launchfields::SetShownLogo(options, 1);
        SetMenuResolution(true);
        gLaunch.playPath = skipToOpen ? LAUNCH_PLAY_OPEN_ONLINE : LAUNCH_PLAY_REALM;
        LogonScreenOpen();
      } else if (!launchfields::ShownLogo(options)) {
        gLaunch.playPath = LAUNCH_PLAY_SINGLE;
        SetMenuResolution(true);
        LogoSequencePlay();
        // Later runs with the same options skip the logos and open the main menu directly.
        launchfields::SetShownLogo(options, 1);
      } else {
        gLaunch.playPath = LAUNCH_PLAY_SINGLE;
        SetMenuResolution(false);
        MainMenuOpen();
      }
      break;
  }

  VqWinSetQuitCallback(LaunchOnQuit);
  // A quit may already have been asked for while the first screen was opening, before the callback
  // was set; the loop is then not entered.
  if (!LaunchQuitting()) VqWinMessageLoop(IdleStep);
  // A quit overrides any mode a screen had chosen.
  if (LaunchQuitting()) gLaunch.nextMode = MODE_END;

  VqSoundUiFadeAll();
  // Sleeps of a mixer pass's length: on the test clock a spin of yields would
  // run the clock far ahead of the mixer thread.
  const u32 fadeStart = PlatGetTickCount();
  while (VqSoundUiIsPlaying() && PlatGetTickCount() - fadeStart < kUiFadeWaitMs) PlatSleep(10);
  VqSoundUiShutdown();
  MenuClearScreen();
  // The cursor's image belongs to the menu resources, so it is detached before they are freed.
  VqWinSetCursorCel(nullptr);
  MenuResourcesFree();
  StringTableUnload();
  ClearPassword(options);
  VqWinStopControls();
  LogPrintf("Launcher: ends with mode %u", gLaunch.nextMode);
  return gLaunch.nextMode;
}

// The class number indexes the list below: 0 is amazon, 4 barbarian, and 5 and 6 the two entries
// of classFlags. Exactly one flag is set for 0 to 6; a larger number clears all seven.
void LaunchSetClass(u8 characterClass) {
  StartOptions* o = gLaunch.options;
  o->charClass = characterClass;
  u8* const flags[7] = {&o->amazon, &o->sorceress, &o->necromancer, &o->paladin,
                        &o->barbarian, &o->classFlags[0], &o->classFlags[1]};
  for (u32 i = 0; i < 7; ++i) *flags[i] = i == characterClass ? 1 : 0;
}

namespace {

// The chosen character into the start options.
void StoreChosen(const char* name, u16 characterFlags, u8 characterClass, const char* realm) {
  StartOptions* o = gLaunch.options;
  LogPrintf("Launcher: chosen %s class %u flags 0x%X path %u", name, characterClass, characterFlags,
            gLaunch.playPath);
  // Names too long for their fields are cut, still terminated.
  std::snprintf(o->name, sizeof(o->name), "%s", name);
  std::snprintf(o->realm, sizeof(o->realm), "%s", realm);
  startfields::SetCharacterStatus(o, characterFlags);
  LaunchSetClass(characterClass);
}

}  // namespace

// Stores the character, then follows the play path. Single player and TCP/IP end the launcher in
// client mode, and an online character without a realm goes straight to the lobby. A realm
// character first needs a realm connection and an accepted character logon. On failure or cancel
// the launcher keeps running.
void LaunchCharacterChosen(const char* name, u16 characterFlags, u8 characterClass, const char* realm) {
  StartOptions* o = gLaunch.options;
  if (!name) name = "";
  if (!realm) realm = "";
  StoreChosen(name, characterFlags, characterClass, realm);

  const u32 path = gLaunch.playPath;
  const bool online = path == LAUNCH_PLAY_REALM || path == LAUNCH_PLAY_OPEN_ONLINE;
  // The online logon may have been lost since the character list was shown, so it is renewed
  // before any realm work.
  if (online && !LaunchLoggedOn()) {
    MenuTitleBackground();
    if (!ServiceConnect() || !ServiceLogon(o, 0, 0)) return;
  }

  if (path == LAUNCH_PLAY_SINGLE || path == LAUNCH_PLAY_TCPIP) {
    launchfields::SetLastPlayPath(o, path == LAUNCH_PLAY_SINGLE ? launchfields::kPathSinglePlayer
                                                                : launchfields::kPathTcpIp);
    gLaunch.nextMode = MODE_CLIENT;
    if (path == LAUNCH_PLAY_SINGLE) o->gameType = 0;  // TCP/IP set its own
    SetGameFlags(o);
    VqWinStopMessageLoop();
    return;
  }
  if (!realm[0]) {
    launchfields::ConnectedRealm(o)[0] = 0;
    o->realm[0] = 0;
    EndForTheLobby(launchfields::kPathOpenOnline);
    return;
  }

  const u32 connected = RealmConnect(realm, 0);
  if (LaunchQuitting() || connected == REALM_CANCELLED) return;
  if (connected == REALM_FAILED) {
    RealmNotice(kRealmFailed, nullptr);
    return;
  }
  // A ready connection can still carry a nonzero status, which means the realm turned it down.
  if (const u32 status = McpGetStatus()) {
    McpDisconnect();
    RealmNotice(status == kStatusRealmDown ? kRealmDown : kRealmFailed, nullptr);
    return;
  }

  // Cleared before sending, or a flag left from an earlier logon would end the wait at once.
  McpSetLogonDone(0);
  McpCharacterLogon(o->name);
  MenuWaitPopupOpen();
  gReplyDone = McpGetLogonDone;
  if (!LaunchWait(ReplyDone)) return;
  // Read before it is cleared; it tells a reply from a cancelled wait below.
  const u32 done = McpGetLogonDone();
  McpSetLogonDone(0);
  const u32 status = McpGetStatus();
  // The order of these tests matters. A lost connection also leaves the flag at 0, so it is caught
  // before the test for a cancel.
  if (status == kStatusCharacterNotFound || !McpIsConnected()) {
    RealmNotice(kCharacterNotFound, nullptr);
  } else if (status == kStatusCharacterInUse) {
    McpDisconnect();
    char16_t wideName[32];
    Unicode::win2Unicode(wideName, o->name, 32);
    char16_t text[256];
    Unicode::sprintfChecked(256, text, StringTableGetString(kCharacterInUse), "s", wideName);
    MenuNoticeSetFontOnce(1);
    RealmNotice(kCharacterInUse, text);
  } else if (!done) {
    MenuClearPopup();  // cancelled: the screen stays
  } else if (status != 0) {
    // A refusal of another kind is no logon either.
    RealmNotice(kCharacterNotFound, nullptr);
  } else {
    EndForTheLobby(launchfields::kPathRealm);
  }
}

// Connects to a realm, replacing any other connection. With quiet set it shows no popup and
// returns PENDING once the connection has started, leaving the caller to follow RealmConnectState.
// Otherwise it waits and returns the final state. An empty realm means disconnect and counts as
// READY.
u32 RealmConnect(const char* realm, u32 quiet) {
  StartOptions* o = gLaunch.options;
  if (!realm) realm = "";
  // The recorded name alone proves nothing, because it is stored before the connection succeeds;
  // hence the second check.
  if (realm[0] && std::strcmp(realm, launchfields::ConnectedRealm(o)) == 0 && McpIsConnected()) return REALM_READY;
  if (!quiet) MenuWaitPopupOpen();  // its cancel flag starts clear
  McpDisconnect();
  if (!realm[0]) {
    launchfields::ConnectedRealm(o)[0] = 0;
    o->realm[0] = 0;
    MenuClearPopup();
    return REALM_READY;
  }
  char password[64];
  RealmLogonPassword(password, sizeof(password));
  const GhClientInterface* client = gLaunch.client;
  const u8* reply = client && client->realmLogon ? client->realmLogon(realm, password) : nullptr;
  // The local copy of the password is wiped as soon as the logon call has returned.
  std::memset(password, 0, sizeof(password));
  McpConnectParams params{};
  if (!RealmConnectParamsOf(reply, &params)) {
    MenuClearPopup();
    return REALM_FAILED;
  }
  std::snprintf(launchfields::ConnectedRealm(o), launchfields::kTextSize, "%s", realm);
  std::snprintf(o->realm, sizeof(o->realm), "%s", realm);
  McpStartConnect(params);
  if (quiet) return REALM_PENDING;
  gConnectState = REALM_PENDING;
  // A closing program is reported as cancelled, so callers show no failure notice.
  if (!LaunchWait(ConnectDone)) return REALM_CANCELLED;
  MenuClearPopup();
  return gConnectState;
}

namespace {

// Delete and convert: connect when needed, send, wait for the reply flag.
// True only when the reply came: a cancelled wait, a lost connection or a
// closed window did nothing on the realm.
bool RealmRequest(const char* name, const char* realm, void (*send)(const char*), u32 (*done)(),
                  void (*clear)(u32)) {
  if (!McpIsConnected()) {
    const u32 r = RealmConnect(realm, 0);
    if (LaunchQuitting()) return false;
    if (r == REALM_CANCELLED || r == REALM_FAILED) {
      McpDisconnect();
      return false;
    }
  }
  // Opened after RealmConnect, which closes its own popup when it succeeds.
  MenuWaitPopupOpen();
  // Clearing before the send keeps an old reply from being taken for this one.
  clear(0);
  send(name);
  gReplyDone = done;
  const bool open = LaunchWait(ReplyDone);
  const bool replied = open && done();
  clear(0);
  // When the program is quitting the popup is left to LaunchRun's own cleanup.
  if (open) MenuClearPopup();
  return replied;
}

}  // namespace

// Success means that the realm replied; unlike the conversion, the reply's status is not looked
// at.
u32 RealmCharacterDelete(const char* name, const char* realm) {
  return RealmRequest(name, realm, McpDeleteCharacter, McpGetDeleteDone, McpSetDeleteDone) ? 1 : 0;
}

u32 RealmCharacterConvert(const char* name, const char* realm) {
  return RealmRequest(name, realm, McpConvertCharacter, McpGetConvertDone, McpSetConvertDone) && McpGetStatus() == 0
             ? 1
             : 0;
}

// Needs a realm connection already made. A cancel counts as no reply even if the flag is set. The
// status is filled in either way, and the wait popup stays up for the caller to replace or close.
u32 RealmCreateCharacterRequest(const char* name, u8 characterClass, u16 characterFlags, u32* status) {
  MenuWaitPopupOpen();
  McpSetCreateDone(0);
  McpCreateCharacter(name, characterClass, characterFlags);
  gReplyDone = McpGetCreateDone;
  const bool open = LaunchWait(ReplyDone);
  const bool replied = open && McpGetCreateDone() && !MenuWaitCancelled();
  McpSetCreateDone(0);
  if (status) *status = McpGetStatus();
  return replied ? 1 : 0;
}

// Goes to the lobby without the realm connection and character logon steps of
// LaunchCharacterChosen.
void LaunchNewRealmCharacterChosen(const char* name, u16 characterFlags, u8 characterClass, const char* realm) {
  StoreChosen(name, characterFlags, characterClass, realm);
  EndForTheLobby(launchfields::kPathRealm);
}

void SinglePlayerPressed() {
  // Set before the character screens open, because LaunchCharacterChosen later reads it to choose
  // the mode.
  gLaunch.playPath = LAUNCH_PLAY_SINGLE;
  LaunchCharacterScreensOpen();
}

void LaunchCharacterScreensOpen() {
  if (SaveFolderHoldsCharacters()) {
    VqSoundUiFadeAll();
    CharacterSelectOpen();
  } else {
    CharacterCreateOpen();
  }
}

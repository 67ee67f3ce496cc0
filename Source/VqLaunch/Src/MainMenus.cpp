// The logo sequence, the title screen, the main menu and its second column,
// and the "Aux Gatherhall" value. The videos play through the renderer's
// cutscene slot; a renderer that plays none goes on as after their end.
#include "VqLaunch/Src/MainMenus.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/SysInfo.h"
#include "Corbel/Src/Unicode.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/Cinematics.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/Logon.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"
#include "media/VqSoundFast.h"
#include "net/Gh/GatherhallGW.h"
#include "net/Gh/GhClient.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr u16 kTitleNotice = 5105, kGatewayFormat = 11049;
constexpr u32 kExitFadeMs = 180, kNoticeColour = 4, kGatewayFont = 10, kVideoArchivePriority = 100;
constexpr u32 kVersionMajor = 1, kVersionMinor = 14, kBuildNumber = 71;
constexpr char kVersionLetter = 'd';

// Main menu rows by layout: single player, online, gateway, other multiplayer.
struct MenuLayout {
  // Each field is a row index into MenuControlTable, not a control pointer, so a layout can be
  // chosen before a control exists.
  u32 single, online, gateway, other;
};
// The table builds each group as four consecutive rows from 9 and from 16, so these numbers must
// move together with MainMenuRows. The second group sits 100 pixels lower: its first button has y
// 324 instead of 224.
constexpr MenuLayout kClassic = {9, 10, 11, 12}, kExpansion = {16, 17, 18, 19};
constexpr u32 kCredits = 13, kCinematics = 14, kExit = 15, kVersion = 277;
constexpr u32 kTitleImage = 2, kTitleTimer = 3, kTitleText = 4, kLogoLeft = 6, kLogoRight = 7;
constexpr u32 kSecondOpen = 255, kSecondTcpIp = 256, kSecondBack = 257;

// Set by each MainMenuOpen and null before the first one; GatewayLabelUpdate returns early on
// null.
ControlRecord* gGatewayButton = nullptr;

void StartTitleMusic() {
  if (VqSoundGetOptionsMusic()) VqSoundSetMenuMusic(1);
}


}  // namespace

// ---- "Aux Gatherhall" ---------------------------------------------------------------------

bool AuxValueEnsure() {
  // The text is read only to learn whether the value exists; its content is not used here.
  char text[64] = {};
  if (KRegLoadString(kProductKey, AUX_VALUE_NAME, 0, text, sizeof(text))) return true;
  // Writing the default makes the next call find the value, so the first-run answer is not
  // repeated while the value stays in the registry.
  AuxValueSetFlags(AUX_DEFAULT_FLAGS);
  return false;
}

// With bit 4 as 0x10 and the seen flag as bit 7, flags 0x10 answer true, while 0x90 (already seen)
// and 0 (act not reached) answer false. A missing value also answers false, before the flags are
// asked for.
bool AuxValueExpansionIntroPending() {
  char text[64] = {};
  if (!KRegLoadString(kProductKey, AUX_VALUE_NAME, 0, text, sizeof(text))) return false;
  const u32 flags = AuxValueFlags();
  return (flags & 0x10) && !(flags & AUX_EXPANSION_INTRO_SEEN);
}

// ---- videos and the logo sequence ----------------------------------------------------------

void IntroPlay() {
  InputFlushPending();
  char path[260];
  VqWinLocalizedVideoPath("%s\\video\\%s\\vqintro%s.bik", VideoSizeWord(), path, sizeof(path));
  VideoPlay(path, VideoCutsceneFlag());
  TitleScreenOpen();
}

void ExpansionIntroPlay() {
  InputFlushPending();
  char language[8] = {};
  StringTableGetLanguageCode(language, 0);
  char path[260];
  std::snprintf(path, sizeof(path), "%s\\video\\%s\\Vqx_Intro_%s.bik", "DATA\\LOCAL", language, VideoSizeWord());
  // The English fallback's name has no underscore before the size.
  if (!VqWinArchiveHasFile(path))
    std::snprintf(path, sizeof(path), "%s\\video\\%s\\Vqx_Intro%s.bik", "DATA\\LOCAL", "ENG", VideoSizeWord());
  VideoPlay(path, VideoCutsceneFlag());
  // The seen bit is added to the flags just read, so the other bits survive: 0x10 becomes 0x90.
  // This happens whatever became of the playback, since VideoPlay's outcome is not looked at.
  AuxValueSetFlags(AuxValueFlags() | AUX_EXPANSION_INTRO_SEEN);
}

// Plays the two logos, then at most one intro: the classic one on the first run, or else the
// expansion's when it is installed and pending. Without a cutscene window it skips the videos and
// leaves the registry value untouched, so a first run is still recognised next time.
void LogoSequencePlay() {
  if (launchfields::ShownLogo(LaunchGetOptions())) ERROR_HALT(__LINE__);
  LaunchLogScreen("logo");
  MenuClearScreen();
  InputFlushPending();
  if (VqWinCutsceneCreateWindow()) {
    // The size is part of the file name, so low resolution asks for publisherlogo640x240.bik and
    // the other case for publisherlogo640x480.bik.
    const char* size = SysUseLowResolution() ? "640x240" : "640x480";
    for (const char* logo : {"publisher", "studio"}) {
      char path[260];
      std::snprintf(path, sizeof(path), "Data\\Local\\Video\\%slogo%s.bik", logo, size);
      VideoPlay(path, 0);
    }
    // This call has a side effect: on a first run it has already written the default value. If the
    // video archive then fails to open, the intro is skipped and later runs take the other branch.
    if (!AuxValueEnsure()) {
      // The archive is held open only around IntroPlay, and is closed before the cutscene window.
      if (ArchiveRecord* videos = ArchiveOpen("vqvideo.yaq", 0, nullptr, kVideoArchivePriority)) {
        IntroPlay();
        ArchiveClose(videos);
        VqWinCutsceneCloseWindow(1);
        TitleScreenOpen();
        return;
      }
    } else if (SysIsExpansionInstalled() && AuxValueExpansionIntroPending()) {
      ExpansionIntroPlay();
    }
    VqWinCutsceneCloseWindow(1);
  } else if (gpGfxRenderer) {
    // A renderer with no cutscene display (the window) plays no videos.
    LogPrintf("Video: cutscene skipped (renderer %u)", VqGfxGetVideoMode());
  }
  TitleScreenOpen();
}

// ---- the title screen ---------------------------------------------------------------------

void TitleScreenOpen() {
  LaunchLogScreen("title");
  MenuClearScreen();
  MenuAddControl(kTitleImage);
  MenuAddControl(kTitleTimer);
  MenuAddControl(kLogoLeft);
  MenuAddControl(kLogoRight);
  MenuPaletteLoad(MENU_SKY_DAT, MENU_SKY_PL2);
  ControlRecord* text = MenuAddControl(kTitleText);
  VqWinTextBoxAddLine(text, StringTableGetString(kTitleNotice), kNoticeColour, 0, 0);
  VqWinSetCursorDrawn(0);
  StartTitleMusic();
}

u32 TitleScreenAction(ControlRecord*, MSGPARAMS*) {
  MainMenuOpen();
  return 1;
}

// Escape leaves the title for the menu, as a click does.
u32 TitleScreenKeyAction(ControlRecord* control, MSGPARAMS* message) {
  // The null test must come first, because the other two read through the message. Returning 0
  // reports any other message as not handled here.
  if (!message || message->message != PLAT_WM_KEYDOWN || message->wparam != PLAT_VK_ESCAPE) return 0;
  return TitleScreenAction(control, message);
}

// ---- the main menu ------------------------------------------------------------------------

void MainMenuVersionText(bool build, char16_t* out, u32 size) {
  char text[32];
  int n = std::snprintf(text, sizeof(text), "v %u.%u%c", kVersionMajor, kVersionMinor, kVersionLetter);
  // The build number is written over the terminator of the first part: "v 1.14d" is 7 characters,
  // so " 71" starts at text + 7 and gives "v 1.14d 71". The test on n keeps a failed snprintf from
  // producing a negative offset.
  if (build && n > 0) std::snprintf(text + n, sizeof(text) - n, " %u", kBuildNumber);
  Unicode::win2Unicode(out, text, size);
}

void GatewayLabelUpdate() {
  if (!gGatewayButton) return;
  char name[257] = {};
  const GhClientInterface* client = LaunchGetOnlineClient();
  // With no client, no getGateways entry or no gateway list, the name stays empty and the caption
  // is still set from the format string.
  if (GHGatewayAccess* gateways = client && client->getGateways ? client->getGateways() : nullptr)
    std::snprintf(name, sizeof(name), "%s", gateways->Name(gateways->CurGateway()));
  char16_t wide[257];
  Unicode::win2Unicode(wide, name, 257);
  char16_t caption[256];
  Unicode::sprintfChecked(256, caption, StringTableGetString(kGatewayFormat), "s", wide);
  // Upper-cases the whole formatted caption, the format's own words included. Characters from 256
  // up are left as they are.
  for (char16_t* c = caption; *c; ++c)
    if (*c < 256) *c = Unicode::toUpper(*c);
  VqWinButtonSetLabel(gGatewayButton, kGatewayFont, caption, 0);
}

// Every return to this menu ends the online path first: secrets wiped, the service disconnected if
// logged on, the server address emptied. Only then are the controls built, so a screen that leads
// back here needs no such cleanup of its own.
void MainMenuOpen() {
  LaunchLogScreen("main-menu");
  AccountSecretsWipe();
  if (LaunchLoggedOn()) ServiceDisconnect();
  if (StartOptions* o = LaunchGetOptions()) o->serverIp[0] = 0;
  MenuTitleBackground();
  const MenuLayout& l = SysIsExpansionInstalled() ? kExpansion : kClassic;
  ControlRecord* online = MenuAddControl(l.online);
  gGatewayButton = MenuAddControl(l.gateway);
  // Must follow the assignment above, as the caption goes to the button held in gGatewayButton.
  GatewayLabelUpdate();
  MenuAddControl(l.single);
  ControlRecord* other = MenuAddControl(l.other);
  // Without the character archive, online play, the gateway choice and other multiplayer are
  // disabled; single player, credits, cinematics and exit stay usable.
  if (VqWinIsCharArchiveMissing()) {
    VqWinSetControlEnabled(online, 0);
    VqWinSetControlEnabled(gGatewayButton, 0);
    VqWinSetControlEnabled(other, 0);
  }
  MenuAddControl(kCredits);
  MenuAddControl(kCinematics);
  MenuAddControl(kExit);
  char16_t version[32];
  const StartOptions* o = LaunchGetOptions();
  MainMenuVersionText(o && o->build, version, 32);
  VqWinTextBoxAddLine(MenuAddControl(kVersion), version, 0, 0, 0);
  StartTitleMusic();
}

void MainMenuExit() {
  // The next mode is chosen before the message loop is told to stop.
  LaunchSetNextMode(MODE_END);
  VqSoundFadeOut(kExitFadeMs);
  VqWinStopMessageLoop();
}

void OtherMultiplayerOpen() {
  LaunchLogScreen("other-multiplayer");
  MenuTitleBackground();
  MenuAddControl(kSecondOpen);
  MenuAddControl(kSecondTcpIp);
  MenuAddControl(kSecondBack);
}

u32 MainMenuSinglePlayerAction(ControlRecord*, MSGPARAMS*) {
  SinglePlayerPressed();
  return 1;
}

u32 MainMenuOnlineAction(ControlRecord*, MSGPARAMS*) {
  // The play path is set before the logon screen opens. OtherMultiplayerOpenAction opens the same
  // screen, and this value is all that differs between the two.
  LaunchSetPlayPath(LAUNCH_PLAY_REALM);
  LogonScreenOpen();
  return 1;
}

u32 MainMenuGatewayAction(ControlRecord*, MSGPARAMS*) {
  GatewayOpen();
  return 1;
}

u32 MainMenuOtherAction(ControlRecord*, MSGPARAMS*) {
  OtherMultiplayerOpen();
  return 1;
}

u32 MainMenuCreditsAction(ControlRecord*, MSGPARAMS*) {
  CreditsOpen();
  return 1;
}

u32 MainMenuCinematicsAction(ControlRecord*, MSGPARAMS*) {
  CinematicsOpen();
  return 1;
}

u32 MainMenuExitAction(ControlRecord*, MSGPARAMS*) {
  MainMenuExit();
  return 1;
}

u32 OtherMultiplayerOpenAction(ControlRecord*, MSGPARAMS*) {
  LaunchSetPlayPath(LAUNCH_PLAY_OPEN_ONLINE);
  LogonScreenOpen();
  return 1;
}

u32 OtherMultiplayerTcpIpAction(ControlRecord*, MSGPARAMS*) {
  TcpIpOpen();
  return 1;
}

u32 OtherMultiplayerBackAction(ControlRecord*, MSGPARAMS*) {
  // Going back rebuilds the main menu in full, with its wipe and disconnect.
  MainMenuOpen();
  return 1;
}

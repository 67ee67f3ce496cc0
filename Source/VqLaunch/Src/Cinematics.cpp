/*
 * Builds a menu of videos unlocked by progress, plays the chosen one and swaps the open archives
 * to suit it. CinematicsOpen records its buttons in gScreen, and CinematicsVideoAction looks the
 * pressed control up there to find the matching kVideos entry. CinematicPlay then tears the menu
 * down, plays the video and calls CinematicsOpen again, so the screen is rebuilt after each video.
 * Disc prompts run a nested message loop that ends once their button actions set a flag in
 * gPrompt. CinematicsBackAction closes whatever archives are open and reopens the game's before
 * the main menu.
 */
#include "VqLaunch/Src/Cinematics.h"

#include <cstdio>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/SysInfo.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MainMenus.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinAux.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"
#include "media/VqSoundFast.h"

namespace {

constexpr u32 kFadeMs = 180, kFullVolume = 255, kEmptyCaptionFont = 10, kTitleString = 5114;
constexpr u32 kTitleBackground = 8;
constexpr u32 kPromptImage = 214, kPromptCancel = 58, kPromptOk = 59, kGamePromptImage = 222, kGamePromptOk = 60,
              kPromptText = 217;
constexpr u16 kPromptInsert = 5168, kPromptGameOk = 5169, kPromptVideoOk = 5170;

struct Video {
  const char* format;
  u32 level;       // the progress level that unlocks it
  bool expansion;  // in the game archives, not the video archive
};
// The order matters: an entry's index is also its button's offset from the layout's first button.
// The two expansion entries come last, so the classic layout's five buttons stop before them.
constexpr Video kVideos[7] = {
    {"%s\\video\\%s\\vqintro%s.bik", 1, false},    {"%s\\video\\%s\\Act02start%s.bik", 2, false},
    {"%s\\video\\%s\\Act03start%s.bik", 3, false}, {"%s\\video\\%s\\Act04start%s.bik", 4, false},
    {"%s\\video\\%s\\Act04end%s.bik", 5, false},   {"%s\\video\\%s\\Vqx_Intro_%s.bik", 6, true},
    {"%s\\video\\%s\\Vqx_Out_%s.bik", 7, true},
};

struct Layout {
  u32 panel, title, firstButton, buttons, back;
};
// Button ids run on from firstButton: classic uses 52 to 56 with back at 57, expansion 63 to 69
// with back at 70.
constexpr Layout kClassic = {50, 51, 52, 5, 57}, kExpansion = {61, 62, 63, 7, 70};

struct Screen {
  ControlRecord* buttons[7] = {};
  u32 count = 0;
};
Screen gScreen;

struct Prompt {
  bool retry = false, cancelled = false;
};
Prompt gPrompt;

// Returns 1 for a retry and 0 for a cancel. Without the cancel control, the OK button is the
// prompt's way out.
BOOL RunPrompt(u32 image, u32 ok, u16 second, bool cancel) {
  MenuClearPopup();
  // Reset before the loop starts, since a flag left from an earlier prompt would end this one at
  // once.
  gPrompt = Prompt{};
  MenuAddPopupControl(image);
  if (cancel) MenuAddPopupControl(kPromptCancel);
  MenuAddPopupControl(ok);
  ControlRecord* text = MenuAddPopupControl(kPromptText);
  VqWinTextBoxAddLine(text, StringTableGetString(kPromptInsert), 4, 0, 0);
  VqWinTextBoxAddLine(text, StringTableGetString(second), 4, 0, 0);
  VqWinMessageLoop([](u32) {
    if (gPrompt.retry || gPrompt.cancelled) VqWinStopMessageLoop();
  });
  MenuClearPopup();
  return gPrompt.retry ? 1 : 0;
}

void ReopenGameArchives() {
  VqWinArchivesOpen(CinematicsGameDiscPrompt, CinematicsGameDiscPrompt, LaunchGetOptions());
}

}  // namespace

void VideoPlay(const char* path, u32 flag) {
  if (!gpGfxRenderer) {
    LogPrintf("Launcher: video %s not played (no display)", path);
    return;
  }
  PlayCutscene(path, flag, nullptr);
}

// This word and the flag below follow the same test and must stay in step: 640x146 goes with 2,
// 640x292 with 0.
const char* VideoSizeWord() { return SysUseLowResolution() ? "640x146" : "640x292"; }
u32 VideoCutsceneFlag() { return SysUseLowResolution() ? 2 : 0; }

void CinematicsOpen() {
  // A value that is not four numbers counts as none and is written afresh.
  u32 flags = 0, level = 1;
  if (AuxValueRead(&flags))
    level = AuxProgressLevel(flags);
  else
    AuxValueSetFlags(AUX_DEFAULT_FLAGS);
  LogPrintf("Launcher: screen cinematics level %u", level);
  VqSoundFadeOut(kFadeMs);
  VqSoundSetMenuMusic(0);
  VqSoundSetMasterVolume(kFullVolume);
  MenuTitleBackground();
  const bool expansion = SysIsExpansionInstalled();
  const Layout& layout = expansion ? kExpansion : kClassic;
  if (expansion) {
    MenuClearScreen();
    MenuClearPopup();
    MenuPaletteLoad(MENU_SKY_DAT, MENU_SKY_PL2);
    MenuAddControl(kTitleBackground);
  }
  MenuAddControl(layout.panel);
  VqWinTextBoxAddLine(MenuAddControl(layout.title), StringTableGetString(kTitleString), 4, 0, 0);
  // Emptied before the loop refills it; otherwise a reopened screen would append past the earlier
  // buttons.
  gScreen = Screen{};
  for (u32 k = 0; k < layout.buttons; ++k) {
    ControlRecord* b = MenuAddControl(layout.firstButton + k);
    gScreen.buttons[gScreen.count++] = b;
    // At level 3 the first three buttons stay enabled, and the rest are disabled and lose their
    // label. Locked buttons are still recorded, which keeps indexes aligned with kVideos.
    if (kVideos[k].level > level) {
      VqWinSetControlEnabled(b, 0);
      VqWinButtonSetLabel(b, kEmptyCaptionFont, u"", 0);
    }
  }
  MenuAddControl(layout.back);
}

void CinematicPlay(const char* format) {
  MenuClearScreen();
  MenuClearPopup();
  InputFlushPending();
  if (VqWinCutsceneCreateWindow()) {
    char path[260];
    VqWinLocalizedVideoPath(format, VideoSizeWord(), path, sizeof(path));
    VideoPlay(path, VideoCutsceneFlag());
    VqWinCutsceneCloseWindow(1);
  } else {
    // Without a window the video is skipped, but control still falls through to rebuild the menu.
    LogPrintf("Launcher: no cutscene window, the video is skipped");
  }
  InputFlushPending();
  CinematicsOpen();
}

BOOL CinematicsVideoDiscPrompt() { return RunPrompt(kPromptImage, kPromptOk, kPromptVideoOk, true); }
BOOL CinematicsGameDiscPrompt() { return RunPrompt(kGamePromptImage, kGamePromptOk, kPromptGameOk, false); }

u32 CinematicsVideoAction(ControlRecord* control, MSGPARAMS*) {
  u32 k = 0;
  while (k < gScreen.count && gScreen.buttons[k] != control) ++k;
  // A control that is not one of this screen's video buttons is left unhandled.
  if (k == gScreen.count) return 0;
  const Video& video = kVideos[k];
  VqWinArchivesClose();
  if (video.expansion) {
    // The expansion's videos are in the game archives: a second try when the
    // first fails.
    if (!VqWinArchivesOpen(CinematicsGameDiscPrompt, CinematicsGameDiscPrompt, LaunchGetOptions()))
      ReopenGameArchives();
  } else if (!VqWinArchivesOpenVideo(CinematicsVideoDiscPrompt, 0)) {
    LogPrintf("Launcher: the video archive is not there");
    // The game archives were closed above, so they are reopened before returning to the menu,
    // which is still up.
    ReopenGameArchives();
    return 1;
  }
  CinematicPlay(video.format);
  return 1;
}

u32 CinematicsBackAction(ControlRecord*, MSGPARAMS*) {
  VqWinArchivesClose();
  ReopenGameArchives();
  // Opening the screen turned menu music off; it comes back only if the player's option allows it.
  if (VqSoundGetOptionsMusic()) VqSoundSetMenuMusic(1);
  gScreen = Screen{};
  MainMenuOpen();
  return 1;
}

u32 CinematicsPromptOkAction(ControlRecord*, MSGPARAMS*) {
  gPrompt.retry = true;
  return 1;
}
u32 CinematicsPromptCancelAction(ControlRecord*, MSGPARAMS*) {
  gPrompt.cancelled = true;
  return 1;
}

ControlRecord* CinematicsButton(u32 index) { return index < gScreen.count ? gScreen.buttons[index] : nullptr; }
u32 CinematicsButtonCount() { return gScreen.count; }

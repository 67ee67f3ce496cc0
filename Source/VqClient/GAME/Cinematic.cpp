/*
 * Plays a numbered video full screen between two states of the game's archives: the normal ones
 * are closed, the video's is opened, and the normal ones are opened again at the end.
 * ClientPlayCinematic drives this and passes the archive opener a prompt to call back. That prompt
 * runs its own message pump in RunPopup, where the input handlers write a result into gPopup and
 * the idle routine draws until one is there. gCinematics carries requests made beforehand, such as
 * leaving the game afterwards, into the next playback.
 */
#include "VqClient/GAME/Cinematic.h"

#include <cstdio>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/Sound/SoundSystem.h"
#include "VqClient/UI/PanelText.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinAux.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqGfx.h"

namespace {

// A sized pattern holds one %s for the text of VideoSize; an unsized one has none and is copied as
// it stands. A localized file is looked up by language, the others directly under
// DATA\GLOBAL\video.
struct CinematicRow {
  const char* pattern;
  bool localized;
  bool sized;
};
// The game's videos by number.
constexpr CinematicRow ClientCinematicTable[CLIENT_CINEMATICS] = {
    {"vq_promo.bik", false, false},     // 0 the promotion
    {"vqintro%s.bik", true, true},      // 1 the intro
    {"ACT02START%s.BIK", true, true},   // 2-4 the act starts
    {"ACT03START%s.BIK", true, true},
    {"ACT04START%s.BIK", true, true},
    {"ACT04END%s.BIK", true, true},     // 5 the classic ending
    {"VqX_INTRO_%s.BIK", true, true},   // 6 the expansion's intro
    {"VqX_OUT_%s.BIK", true, true},     // 7 the expansion's ending
};
constexpr u32 kExpansionIntro = 6, kExpansionEnding = 7, kClassicEnding = 5;
constexpr u32 kLetterbox = 2;
constexpr u8 kCinematicDone = 0x48;
constexpr i32 kClickSound = 4;

// playing covers the run of ClientPlayCinematic, while inVideo spans only Play to EndVideo.
// leaveAfter and expansionIntro are requests set from outside and cleared once they are served.
struct Cinematics {
  bool playing = false;
  bool inVideo = false;
  bool leaveAfter = false;
  bool expansionIntro = false;
  bool tall = true;
};
Cinematics gCinematics;

struct Popup {
  CelFile* background = nullptr;
  CelFile* buttons = nullptr;
  bool expansionText = false;
  bool pressed[2] = {};
  bool buttonDown = false;
  i32 result = -1;  // -1 open, 0 cancel, 1 ok
  bool cancel = false;  // the OK/Cancel form
};
Popup gPopup;

// Gives an empty text while the string table is not loaded, so a prompt can be drawn before that.
const char16_t* Text(u16 id) { return StringTableIsLoaded() ? StringTableGetString(id) : u""; }

// A popup button's hit box: x from left to left + 96, y 32 above 310 - Y.
bool InButton(i32 left) {
  i32 x = 0, y = 0;
  CursorGetPosition(&x, &y);
  const i32 X = UIGetPanelOffsetX(), Y = UIGetPanelOffsetY();
  const i32 bottom = 310 - Y;
  return x >= X + left && x <= X + left + 96 && y >= bottom - 32 && y <= bottom;
}
// Left edges relative to the panel offset. With boxes 96 wide the pair covers 206 to 302 and 338
// to 434, the single button 272 to 368, so a point is in one button of a form at most and both
// forms centre on 320.
constexpr i32 kOkAlone = 272, kOkPair = 206, kCancelPair = 338;

void Consume(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  m->useResult = 1;
  m->result = 0;
}

void PopupPress(void* p) {
  const i32 ok = gPopup.cancel ? kOkPair : kOkAlone;
  if (InButton(ok) || (gPopup.cancel && InButton(kCancelPair))) {
    gPopup.pressed[InButton(ok) ? 0 : 1] = true;
    gPopup.buttonDown = true;
    SoundPlayAtUnit(kClickSound, nullptr, 0, 0, 0);
  } else {
    ClientClearMouseHeld();
  }
  Consume(p);
}

// The button under the cursor at release decides, provided the press began on a button; a press on
// OK let go over Cancel therefore cancels. Both buttons are drawn raised again whatever happens.
void PopupRelease(void* p) {
  gPopup.pressed[0] = gPopup.pressed[1] = false;
  if (gPopup.buttonDown) {
    const i32 ok = gPopup.cancel ? kOkPair : kOkAlone;
    if (InButton(ok)) {
      gPopup.result = 1;
      gPopup.buttonDown = false;
    } else if (gPopup.cancel && InButton(kCancelPair)) {
      gPopup.result = 0;
      gPopup.buttonDown = false;
    }
  } else {
    ClientClearMouseHeld();
  }
  Consume(p);
}

// Escape cancels the OK/Cancel popup; the OK popup stays up.
void PopupEscape(void*) {
  if (gPopup.cancel) gPopup.result = 0;
}

void PopupEnter(void* p) {
  gPopup.result = 1;
  gPopup.buttonDown = false;
  ClientClearMouseHeld();
  Consume(p);
}

void DrawButton(i32 left, u32 frame, u16 label) {
  const i32 X = UIGetPanelOffsetX(), Y = UIGetPanelOffsetY();
  if (gPopup.buttons) VqWinDrawCelFrame(gPopup.buttons, frame, X + left, 318 - Y, 5);
  DrawTextCentered(X + left, 310 - Y, X + left + 96, Text(label), 0);
}

void DrawPopup(u32 noCursor) {
  if (VqGfxUpdateMinimized() || !BeginScene(0, 0, 0, 0)) return;
  ClearScreen(0);
  VqWinPaletteFadeStep();
  i32 w = 640, h = 480;
  GetScreenSize(&w, &h);
  const i32 X = UIGetPanelOffsetX(), Y = UIGetPanelOffsetY();
  if (gPopup.background) {
    VqWinDrawCelFrame(gPopup.background, 0, X + 188, 328 - Y, 5);
    VqWinDrawCelFrame(gPopup.background, 1, X + 444, 328 - Y, 5);
  }
  DrawTextCentered(w / 2 - 132, 190 - Y, X + 452, Text(5168), 0);
  // The expansion text wins over the choice between the two forms, so it must be set or cleared
  // before each prompt.
  const u16 second = gPopup.expansionText ? 21880 : gPopup.cancel ? 5170 : 5169;
  DrawTextCentered(w / 2 - 132, 205 - Y, X + 452, Text(second), 0);
  if (gPopup.cancel) {
    DrawButton(kOkPair, gPopup.pressed[0] ? 1 : 0, 5102);
    DrawButton(kCancelPair, gPopup.pressed[1] ? 1 : 0, 5103);
  } else {
    DrawButton(kOkAlone, gPopup.pressed[0] ? 1 : 0, 5102);
  }
  if (!noCursor) CursorDraw();
  VqGfxEndFrame();
}

u32 PopupIdle(u32) {
  DrawPopup(0);
  SoundTick();
  // The pump's idle result turns to 1 as soon as a handler has stored 0 or 1; -1 keeps the prompt
  // open.
  return gPopup.result >= 0 ? 1 : 0;
}

const WindowMessageHandler PopupInputTable[4] = {
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONDOWN, PopupPress},
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONUP, PopupRelease},
    {WINHANDLER_KEYDOWN, PLAT_VK_ESCAPE, PopupEscape},
    {WINHANDLER_KEYDOWN, PLAT_VK_RETURN, PopupEnter},
};

// The disc prompt's pump: true when OK was chosen.
bool RunPopup(bool cancel) {
  // gPopup outlives each prompt, so the last answer has to go before the pump starts, or the first
  // idle call would already see a result.
  gPopup.result = -1;
  gPopup.cancel = cancel;
  gPopup.pressed[0] = gPopup.pressed[1] = false;
  gPopup.buttonDown = false;
  VqWinPaletteReset();
  gPopup.background = LoadArchiveFile("Data\\Global\\UI\\Bigmenu\\popupok", 0);
  gPopup.buttons = LoadArchiveFile("Data\\Global\\UI\\Menu\\okcancelbtn", 0);
  VqWinLoadActPalette(0);
  ClientSelectDrawRoutine(cancel ? 2 : 1);
  const PlatHwnd window = ClientGetMainWindow();
  RegisterHandlerTable(window, PopupInputTable, 4);
  PumpMessages(PopupIdle);
  UnregisterHandlerTable(window, PopupInputTable, 4);
  ClientSelectDrawRoutine(0);
  if (gPopup.background) FreeArchiveFile(gPopup.background);
  if (gPopup.buttons) FreeArchiveFile(gPopup.buttons);
  // ClientDrawPopup can be called from outside at other times; the null pointers keep it from
  // drawing freed pictures.
  gPopup.background = gPopup.buttons = nullptr;
  // The panels take their own pictures again.
  UIPanelsReload();
  return gPopup.result == 1;
}

const char* VideoSize() { return gCinematics.tall ? "640x292" : "640x146"; }

void VideoPath(const CinematicRow& row, u32 n, char* out, u32 size) {
  char file[64];
  // With the tall format, number 2 becomes ACT02START640x292.BIK; otherwise the size part is
  // 640x146.
  if (row.sized) std::snprintf(file, sizeof(file), row.pattern, VideoSize());
  else std::snprintf(file, sizeof(file), "%s", row.pattern);
  (void)n;
  if (row.localized) ClientLocalizedVideoPath(file, out, size);
  else std::snprintf(out, size, "%s\\video\\%s", "DATA\\GLOBAL", file);
}

// Sets inVideo and the UI state before the window exists, so EndVideo must follow even when the
// window could not be created and nothing was shown.
void Play(const char* path) {
  gCinematics.inVideo = true;
  SetUIState(UIStateCinematic, 0, 0);
  if (VqWinCutsceneCreateWindow()) PlayCutscene(path, gCinematics.tall ? 0 : kLetterbox, nullptr);
}

void EndVideo() {
  VqWinCutsceneCloseWindow(VqGfxGetResolution());
  SetUIState(UIStateCinematic, 1, 0);
  gCinematics.inVideo = false;
}

// The expansion's ending needs the expansion's program file in the install folder.
bool ExpansionInstalled() {
  char folder[260] = {};
  if (!SysGetInstallPath(folder, sizeof(folder))) return false;
  char path[300];
  // The parts are joined without a separator, so the folder has to end in one.
  std::snprintf(path, sizeof(path), "%s%s", folder, CLIENT_EXPANSION_FILE);
  return PlatFileExists(path);
}

BOOL PromptOk() { return ClientPopupOk(); }
BOOL PromptOkCancel() { return ClientPopupOkCancel(); }

}  // namespace

void ClientDrawPopup(u32 noCursor) { DrawPopup(noCursor); }

void ClientCinematicsReset() {
  gCinematics.playing = gCinematics.leaveAfter = gCinematics.expansionIntro = false;
  gCinematics.tall = !SysUseLowResolution();
}

BOOL ClientIsPlayingCinematic() { return gCinematics.playing; }
void ClientSetLeaveAfterCinematic() { gCinematics.leaveAfter = true; }
void ClientSetExpansionIntroFollows() { gCinematics.expansionIntro = true; }
void ClientPopupSetExpansionText(BOOL flag) { gPopup.expansionText = flag != 0; }
BOOL ClientPopupOk() {
  RunPopup(false);
  return 1;
}
BOOL ClientPopupOkCancel() { return RunPopup(true) ? 1 : 0; }

void ClientLocalizedVideoPath(const char* file, char* out, u32 size) {
  VqWinLocalizedVideoPath("%s\\video\\%s\\%s", file, out, size);
}

u32 ClientCinematicLevel(u32 n) {
  // The promotion and the intro share level 1, and the classic ending and the expansion's intro
  // share level 5. A number past the table also reads as 1.
  static constexpr u32 kLevels[CLIENT_CINEMATICS] = {1, 1, 2, 3, 4, 5, 5, 7};
  return n < CLIENT_CINEMATICS ? kLevels[n] : 1;
}

void ClientRecordCinematicSeen(u32 n) {
  u32 flags = 0;
  // A player who never had the value is not given one, and a value that is
  // not four numbers is left as it is.
  if (!AuxValueRead(&flags)) return;
  const u32 level = ClientCinematicLevel(n);
  // The record only goes up: seeing number 2 again (level 2) when level 4 is recorded writes
  // nothing.
  if (level > AuxProgressLevel(flags)) AuxValueSetFlags(AuxProgressFlags(flags, level));
}

void ClientPlayCinematic(u32 n) {
  if (n >= CLIENT_CINEMATICS) ERROR_HALT(__LINE__);
  gCinematics.playing = true;
  // Recorded before any archive is opened, so the cinematic counts as seen even if its video never
  // plays.
  ClientRecordCinematicSeen(n);
  // A call made while a video is up stops here, having only updated the record.
  if (gCinematics.inVideo) return;
  const CinematicRow& row = ClientCinematicTable[n];
  SoundStopAllMusic();
  SoundStopAmbienceExcept(-1, -1);
  VqWinArchivesClose();
  bool skipped = false;
  // Without the expansion's program file the ending is marked as shown and the game is left at
  // once, with no video and no message to the server.
  if (n == kExpansionEnding && !ExpansionInstalled()) {
    ClientSetExpansionEndingPending(0);
    gCinematics.leaveAfter = false;
    ClientSetExpansionEndingShown();
    ClientLeaveGame();
    skipped = true;
  }
  if (!skipped) {
    const bool expansion = n == kExpansionIntro || n == kExpansionEnding;
    ClientPopupSetExpansionText(expansion);
    bool played = false;
    // The expansion's videos prompt with OK alone, the others with OK or Cancel. If the archive
    // does not open, the steps after the video still run.
    if (VqWinArchivesOpenVideo(expansion ? PromptOk : PromptOkCancel, expansion ? 1 : 0)) {
      char path[300];
      VideoPath(row, n, path, sizeof(path));
      Play(path);
      played = true;
      // When the expansion's intro follows the classic ending, the UI state and inVideo stay set
      // between the two videos and EndVideo is left to the block below.
      if (!(n == kClassicEnding && gCinematics.expansionIntro)) EndVideo();
    }
    if (gCinematics.expansionIntro) {
      VqWinArchivesClose();
      // inVideo is still set only when EndVideo was held back above; the first window is closed
      // before Play creates the next.
      if (played && gCinematics.inVideo) VqWinCutsceneCloseWindow(VqGfxGetResolution());
      ClientPopupSetExpansionText(1);
      if (VqWinArchivesOpenVideo(PromptOk, 1)) {
        char path[300];
        VideoPath(ClientCinematicTable[kExpansionIntro], kExpansionIntro, path, sizeof(path));
        Play(path);
        ClientRecordCinematicSeen(kExpansionIntro);
      }
      // Runs even if the second archive did not open, because the classic ending may have left the
      // UI state and inVideo set.
      EndVideo();
      gCinematics.expansionIntro = false;
      VqWinLoadActPalette(4);
    }
    SendCmdB(kCinematicDone);
    // The request is cleared before leaving so that it cannot carry over to a later cinematic.
    if (gCinematics.leaveAfter) {
      gCinematics.leaveAfter = false;
      ClientLeaveGame();
    } else if (n == kExpansionEnding) {
      ClientSetExpansionEndingPending(0);
      ClientSetExpansionEndingShown();
      ClientLeaveGame();
    }
  }
  // Reached by the skipped ending too: every path that closed the game's archives has to open them
  // again here.
  VqWinArchivesClose();
  VqWinArchivesOpen(PromptOk, PromptOk, ClientGetStartOptions());
  gCinematics.playing = false;
}

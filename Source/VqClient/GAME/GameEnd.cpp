/*
 * Brings a game to its close in two ways: a timed message for an end code, or an ending cinematic
 * followed by a picture with an OK button. ClientEndGameWithCode stores the code and starts the
 * timer that ClientEndWait polls as a pump callback, drawing until it runs out.
 * ClientRunEndScreens acts on the ending flags and pumps EndGameScreen, while the input handlers
 * speak to that callback through the two OK flags. This state outlives a game, so
 * ClientClearEndTimer has to run before the next one; a leftover ending flag would make
 * ClientEndGameWithCode ignore its call.
 */
#include "VqClient/GAME/GameEnd.h"

#include <cstdio>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/Cinematic.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/View.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinPalette.h"
#include "VqWin/Src/VqWinTitle.h"
#include "media/VqGfx.h"

namespace {

// Indexed directly by end code, so the order matters: code 7 gives 5357 and code 9, the fallback
// for codes out of range, gives 5372. Ids may repeat, as 6 and 27 both give 5370.
const u16 kEndCodeMessageIds[CLIENT_END_CODE_MAX + 1] = {
    5365, 5366, 5367, 5368, 5369, 5371, 5370, 5357, 5358, 5372, 5373, 5374, 5375, 5376, 5377,
    5378, 5379, 5380, 5381, 5360, 5364, 5363, 5362, 5361, 5359, 10101, 10102, 5370, 5371,
};

u32 gEndCode = 0;
ClientTimer gEndTimer = {0, 0};
BOOL gCompleted = 0;
BOOL gExpansionPending = 0;
BOOL gExpansionShown = 0;
// Only changes how the button is drawn; gOkConfirmed is what ends the screen.
BOOL gOkPressed = 0;
BOOL gOkConfirmed = 0;
CelFile* gBackground = nullptr;
CelFile* gButton = nullptr;
// Set before the load is tried, so an image that fails to load is not asked for again on each
// frame.
BOOL gImagesLoaded = 0;

u16 Status() {
  const StartOptions* o = ClientGetStartOptions();
  return o ? startfields::CharacterStatus(o) : 0;
}

void SetProgression(u32 progression) {
  StartOptions* o = ClientGetStartOptions();
  if (!o) return;
  const u16 status = startfields::CharacterStatus(o);
  // Replaces bits 8-12 and keeps the rest: progression 12 on status 0x0120 gives 0x0C20.
  startfields::SetCharacterStatus(o, static_cast<u16>((status & ~0x1F00u) | ((progression & 0x1F) << 8)));
}

// A string of the tables; none before they are loaded (a session run
// without the front end).
const char16_t* Text(u16 id) { return StringTableIsLoaded() ? StringTableGetString(id) : nullptr; }

// Measures with the font in force, so the caller selects the font first. A null text, as Text()
// gives without tables, draws nothing.
void DrawCentred(const char16_t* text, i32 centreX, i32 y, u32 colour) {
  if (!text) return;
  VqWinDrawText(text, centreX - VqWinGetTextWidth(text) / 2, y, colour, 0);
}

// A scene to draw in: none while minimised or without a renderer.
bool SceneBegins() { return gpGfxRenderer && !VqGfxUpdateMinimized() && BeginScene(0, 0, 0, 0); }

void DrawEndWaitScreen() {
  if (!SceneBegins()) return;
  ClearScreen(0);
  const FontId previous = VqWinSetFont(3);
  const char16_t* text = Text(ClientEndMessageId(gEndCode, (Status() & startfields::kStatusExpansion) != 0));
  const i32 viewWidth = ViewGetWidth();
  // One line needs more than 40 pixels to spare: in a 640 wide view a text of 599 stays whole, one
  // of 600 is wrapped in font 2.
  if (text && VqWinGetTextWidth(text) < viewWidth - 40) {
    DrawCentred(text, viewWidth / 2, 200, 0);
  } else if (text) {
    VqWinSetFont(2);
    u32 count = 0;
    TextLine* lines = VqWinWrapText(text, &count, 600);
    const i32 height = static_cast<i32>(VqWinGetFontHeight());
    i32 i = 0;
    // Lines stand two font heights apart: with a height of 16 they are drawn at 200, 232 and 264.
    for (TextLine* line = lines; line; line = line->next, ++i) DrawCentred(line->text, viewWidth / 2, 200 + 2 * i * height, 0);
    VqWinFreeTextLines(lines);
  }
  VqWinSetFont(previous);
  VqWinDrawFrame();
  VqGfxEndFrame();
}

// Clearing gImagesLoaded lets a later end screen load its own pictures, which may be the other
// set.
void FreeEndScreenImages() {
  VqWinFreeCelFile(gBackground);
  VqWinFreeCelFile(gButton);
  gBackground = gButton = nullptr;
  gImagesLoaded = 0;
}

// The box reaches 32 pixels up from the y the button is drawn at, edges included: at 800x600 it is
// x 352-448, y 488-520.
BOOL OverOkButton() {
  i32 w = 0, h = 0, x = 0, y = 0;
  GetScreenSize(&w, &h);
  CursorGetPosition(&x, &y);
  return x >= w / 2 - 48 && x <= w / 2 + 48 && y >= h - 112 && y <= h - 80;
}

void Consume(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  m->useResult = 1;
  m->result = 0;
}

void OkPress(void* p) {
  if (OverOkButton()) gOkPressed = 1;
  ClientClearMouseHeld();
  Consume(p);
}

// The pointer's place at release decides, so sliding off the button before letting go cancels the
// press.
void OkRelease(void* p) {
  gOkPressed = 0;
  if (OverOkButton())
    gOkConfirmed = 1;
  else
    ClientClearMouseHeld();
  Consume(p);
}

void OkKey(void* p) {
  // A key still held from the game repeats with bit 30 set.
  if (!(static_cast<u64>(KMsgParams(p)->lparam) & (1u << 30))) gOkConfirmed = 1;
  Consume(p);
}

void DrawEndScreenTexts(BOOL expansion, i32 w) {
  VqWinSetFont(3);
  DrawCentred(Text(5098), w / 2, expansion ? 100 : 62, 0);
  if (!expansion) DrawCentred(Text(5099), w / 2, 107, 0);
  DrawCentred(Text(5100), w / 2, expansion ? 272 : 232, 0);
}

// The parameter is the kind of game and picks the layout; the character's own status bit picks the
// title. The name is drawn even when the difficulty has no title.
void DrawEndScreenNameAndTitle(BOOL expansion, i32 w) {
  const StartOptions* o = ClientGetStartOptions();
  if (!o) return;
  char16_t name[64];
  Unicode::win2Unicode(name, o->name, 64);
  DrawCentred(name, w / 2, 187, 4);
  const u8 difficulty = ClientGetDifficulty();
  if (difficulty > 2) return;
  const u16 status = startfields::CharacterStatus(o);
  const BOOL expansionCharacter = (status & startfields::kStatusExpansion) != 0;
  // Titles are indexed in steps of 4, or 5 for an expansion character: difficulty 1 gives 8 or 10.
  const u32 index = (difficulty + 1) * (expansionCharacter ? 5u : 4u);
  char line[128];
  // No space is put between title and name here, so any separator has to come with the title
  // string.
  std::snprintf(line, sizeof(line), "%s%s",
                VqWinGetCharacterTitle(o->charClass, index, (status & startfields::kStatusHardcore) != 0, expansionCharacter),
                o->name);
  char16_t text[128];
  Unicode::win2Unicode(text, line, 128);
  DrawCentred(text, w / 2, expansion ? 357 : 277, 4);
}

void DrawEndGameScreen() {
  if (!SceneBegins()) return;
  const BOOL expansion = ClientIsExpansionGame();
  if (!gImagesLoaded) {
    gImagesLoaded = 1;
    const char* image = expansion ? "endgame2" : "endgame";
    char path[260], dat[260], pl2[260];
    std::snprintf(path, sizeof(path), "%s\\ui\\menu\\%s", "DATA\\GLOBAL", image);
    gBackground = VqWinLoadCelFile(path, 0);
    std::snprintf(dat, sizeof(dat), "%s\\Palette\\%s\\pal.dat", "DATA\\GLOBAL", image);
    std::snprintf(pl2, sizeof(pl2), "%s\\Palette\\%s\\pal.pl2", "DATA\\GLOBAL", image);
    VqWinLoadPalette(dat, pl2);
    std::snprintf(path, sizeof(path), "%s\\ui\\menu\\endgameok", "DATA\\GLOBAL");
    gButton = VqWinLoadCelFile(path, 0);
  }
  VqWinPaletteFadeStep();
  i32 w = 0, h = 0;
  GetScreenSize(&w, &h);
  if (gBackground) {
    if (expansion) {
      // Twelve frames in three rows of four: 0-3 at y 256, 4-7 at 512 and 8-11 at 600.
      const i32 ys[3] = {256, 512, 600};
      u32 frame = 0;
      for (i32 y : ys)
        for (i32 x = 0; x < 1024; x += 256) VqWinDrawCelFrame(gBackground, frame++, x, y, 5);
    } else {
      // Frames 0-3 fill the left half and 4-7 the right. At a width of 640 the columns start at 0,
      // 256, 320 and 576.
      const i32 cells[8][2] = {{0, 256},     {256, 256},         {0, h - 1},     {256, h - 1},
                               {w / 2, 256}, {w / 2 + 256, 256}, {w / 2, h},     {w / 2 + 256, h}};
      for (u32 i = 0; i < 8; ++i) VqWinDrawCelFrame(gBackground, i, cells[i][0], cells[i][1], 5);
    }
  }
  const FontId previous = VqWinSetFont(3);
  DrawEndScreenTexts(expansion, w);
  DrawEndScreenNameAndTitle(expansion, w);
  VqWinSetFont(1);
  if (gButton) VqWinDrawCelFrame(gButton, gOkPressed ? 1 : 0, w / 2 - 48, h - 80, 5);
  DrawCentred(Text(5102), w / 2, gOkPressed ? h - 86 : h - 88, 0);
  VqWinSetFont(previous);
  CursorDraw();
  VqGfxEndFrame();
}

// Takes the game's input away for an end-game screen and runs it.
void ShowEndGameScreen(u32 screenMode) {
  const PlatHwnd window = ClientGetMainWindow();
  // The game's handlers go first, so that a click on OK does not also reach the game. They are not
  // put back here; ClientRunEndScreens reports that to its caller.
  UnregisterHandlerTable(window, GameInputTable, GAME_INPUT_ROWS);
  ClientRemoveMouseTables();
  ClientSetResolution(screenMode);
  RegisterHandlerTable(window, EndGameScreenInputTable, END_SCREEN_INPUT_ROWS);
  PumpMessages(EndGameScreen);
  UnregisterHandlerTable(window, EndGameScreenInputTable, END_SCREEN_INPUT_ROWS);
}

}  // namespace

const WindowMessageHandler EndGameScreenInputTable[END_SCREEN_INPUT_ROWS] = {
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONDOWN, OkPress},    {WINHANDLER_MESSAGE, PLAT_WM_RBUTTONDOWN, OkPress},
    {WINHANDLER_MESSAGE, PLAT_WM_LBUTTONUP, OkRelease},    {WINHANDLER_MESSAGE, PLAT_WM_RBUTTONUP, OkRelease},
    {WINHANDLER_MESSAGE, PLAT_WM_KEYDOWN, OkKey},          {WINHANDLER_MESSAGE, PLAT_WM_ACTIVATEAPP, OnActivateApp},
    {WINHANDLER_KEYDOWN, PLAT_VK_LWIN, SwallowWindowsKey}, {WINHANDLER_KEYDOWN, PLAT_VK_RWIN, SwallowWindowsKey},
    {WINHANDLER_KEYDOWN, PLAT_VK_APPS, SwallowWindowsKey},
};

BOOL ClientTimerRunning(ClientTimer* timer) {
  // The unsigned difference stays right when the tick count wraps: start 0xFFFFFF00 and now 0x100
  // give 512 elapsed. A timer whose elapsed time equals its duration has run out.
  if (timer->duration && PlatGetTickCount() - timer->start < timer->duration) return 1;
  timer->start = timer->duration = 0;
  return 0;
}

BOOL ClientTimerExpired(ClientTimer* timer) { return ClientTimerRunning(timer) ? 0 : 1; }

void ClientEndGameWithCode(u32 code) {
  if (ClientTimerRunning(&gEndTimer) || gCompleted || gExpansionPending || gExpansionShown) return;
  gEndCode = code > CLIENT_END_CODE_MAX ? 9 : code;
  ClientLogEvent("end code %u", gEndCode);
  UICloseAllPanels(1, 0);
  gEndTimer = {PlatGetTickCount(), CLIENT_END_WAIT_MS};
  ClientSetGameEnding();
  ClientSetStarted(0);
  ClientSetConnected(0);
  ClientSetQuitProgram(0);
}

u32 ClientGetEndCode() { return gEndCode; }
BOOL ClientIsEndTimerRunning() { return ClientTimerRunning(&gEndTimer); }

void ClientClearEndTimer() {
  gEndTimer = {0, 0};
  gEndCode = 0;
  gCompleted = gExpansionPending = gExpansionShown = 0;
  gOkPressed = gOkConfirmed = 0;
}

// Limits the code itself, because it indexes the table and callers may pass one that
// ClientEndGameWithCode never saw.
u16 ClientEndMessageId(u32 code, BOOL expansionCharacter) {
  if (code > CLIENT_END_CODE_MAX) code = 9;
  if (expansionCharacter && code == 20) return 21794;
  if (expansionCharacter && code == 21) return 21793;
  return kEndCodeMessageIds[code];
}

u32 ClientEndWait(u32) {
  if (!ClientTimerRunning(&gEndTimer)) {
    UICheckFrameState();
    return 1;
  }
  DrawEndWaitScreen();
  // The wait screen needs no more than a frame every 10 ms.
  PlatSleep(10);
  return 0;
}

void ClientSetGameCompleted() {
  gCompleted = 1;
  // Difficulties 0, 1 and 2 store progression 4, 8 and 12.
  SetProgression(4u * (ClientGetDifficulty() + 1u));
}
void ClientSetExpansionEndingPending(BOOL pending) { gExpansionPending = pending ? 1 : 0; }
void ClientSetExpansionEndingShown() { gExpansionShown = 1; }
BOOL ClientIsGameCompleted() { return gCompleted; }
BOOL ClientIsExpansionEndingPending() { return gExpansionPending; }
BOOL ClientIsExpansionEndingShown() { return gExpansionShown; }
BOOL ClientEndScreenOkPressed() { return gOkPressed; }
BOOL ClientEndScreenOkConfirmed() { return gOkConfirmed; }

// The screen is withheld at difficulty 0 for progression 8 or 12 and at difficulty 1 for 12;
// difficulty 2 always shows it. The test uses the progression before it is replaced.
u16 ClientExpansionEndStatus(u8 difficulty, u16 status, BOOL* showScreen) {
  const u32 p = ClientProgression(status);
  *showScreen = !((difficulty == 0 && (p == 8 || p == 12)) || (difficulty == 1 && p == 12));
  // Gives 5, 9 and 13: at difficulty 2, status 0x0C20 becomes 0x0D20.
  const u32 next = 4u * difficulty + 5u;
  return static_cast<u16>((status & ~0x1F00u) | ((next & 0x1F) << 8));
}

BOOL ClientRunEndScreens() {
  BOOL tookInput = 0;
  if (gCompleted) {
    ClientPlayCinematic(5);
    ShowEndGameScreen(0);
    tookInput = 1;
  } else if (gExpansionPending) {
    ClientPlayCinematic(7);
    // Set here so that the block below runs in this same call; it also runs when the flag was set
    // from outside.
    gExpansionShown = 1;
  }
  if (gExpansionShown) {
    // Stays 0 without start options, and then no screen is shown.
    BOOL show = 0;
    if (StartOptions* o = ClientGetStartOptions())
      startfields::SetCharacterStatus(o, ClientExpansionEndStatus(ClientGetDifficulty(), startfields::CharacterStatus(o), &show));
    if (show) {
      ShowEndGameScreen(2);
      tookInput = 1;
    }
  }
  return tookInput;
}

u32 EndGameScreen(u32) {
  DrawEndGameScreen();
  if (!gOkConfirmed) {
    PlatSleep(10);
    return 0;
  }
  // Freed once the last frame is drawn. gOkConfirmed stays set until ClientClearEndTimer.
  FreeEndScreenImages();
  ClientSetQuitProgram(0);
  return 1;
}

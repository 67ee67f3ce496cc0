// The window library: graphics start-up and the main window, the common
// control record and its factory, the live and dead control lists, focus and
// the modal layer, the menus' message and frame loop, the input dispatchers,
// the window procedure and screenshots.
#pragma once

#include <cstdint>

#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"

struct CelFile;
struct ControlRecord;

// ---- controls ----------------------------------------------------------------------------

// Creation types (and record types: 3 and 13 make records of type 2).
enum : u32 {
  VqWIN_EDITBOX = 1,
  VqWIN_IMAGE = 2,
  VqWIN_ANIMIMAGE = 3,
  VqWIN_TEXTBOX = 4,
  VqWIN_SCROLLBAR = 5,
  VqWIN_BUTTON = 6,
  VqWIN_LIST = 7,
  VqWIN_TIMER = 8,
  VqWIN_SMACK = 9,
  VqWIN_PROGRESSBAR = 10,
  VqWIN_POPUP = 11,
  VqWIN_ACCOUNTLIST = 12,
  VqWIN_FRAMEDIMAGE = 13,
};
inline constexpr u32 VqWIN_TYPE_COUNT = 14;

// ControlFlags.
enum : u32 {
  VqWIN_FLAG_ENABLED = 1,
  VqWIN_FLAG_INCLICK = 2,  // a button's own mouse-up runs: not freed yet
  VqWIN_FLAG_VISIBLE = 4,
  VqWIN_FLAG_MODAL = 8,    // drawn above the dimmed screen
};

// The routines get the control itself beside the message (the message's
// window field is a handle here, too narrow for a record).
using ControlDrawFn = void (*)(ControlRecord* control);
using ControlMessageFn = u32 (*)(ControlRecord* control, MSGPARAMS* message);
using ControlHitTestFn = u32 (*)(ControlRecord* control, i32 mouseX);
using ControlCallback = void (*)();

// The common head of every control; type-specific fields follow it.
struct ControlRecord {
  u32 eType;
  CelFile* hCelFile;
  u32 dwFlags;
  i32 nX;
  i32 nY;  // bottom edge: the first row below the control
  i32 nWidth;
  i32 nHeight;
  ControlDrawFn pfDraw;
  ControlDrawFn pfTick;
  ControlMessageFn pfMouseDown;  // nonzero: consumed
  ControlMessageFn pfMouseUp;    // result ignored
  ControlMessageFn pfChar;       // nonzero: consumed
  ControlMessageFn pfKeyDown;    // nonzero: consumed
  ControlCallback pfCallback;
  ControlHitTestFn pfHitTest;    // null: the rectangle test
  ControlRecord* pNext;
};

// Twelve words numbered 1 to 12 (word[0] is word 1): 1 type, 2 x, 3 y (bottom
// edge), 4 width, 5 height, 8 the address of a variable holding a cel file;
// the rest per type. Words are pointer-wide so that 8-12 can hold addresses.
struct ControlCreateInfo {
  std::uintptr_t word[12];
};

// A creator gets the words in its type's order with the cel file in its place
// (as a word).
using ControlCreator = ControlRecord* (*)(const std::uintptr_t* args, u32 count);
using ControlDestroyer = u32 (*)(ControlRecord* control);

// Null for type 11 and any type outside 1-13.
ControlRecord* VqWinCreateControl(const ControlCreateInfo* info);
// The record type's destroy routine; the variable is cleared in every case.
u32 VqWinDestroyControl(ControlRecord** control);
u32 VqWinControlRegister(ControlRecord* control);
// 0 when the live list is empty, else 1 (also when the control was not in it).
u32 VqWinControlUnregister(ControlRecord* control);
void VqWinControlToFreeList(ControlRecord* control);
u32 VqWinFreeDeadControls();
void VqWinSetControlEnabled(ControlRecord* control, u32 on);
// Null halts ("ptChild != NULL"), as do the visibility calls.
u32 VqWinIsControlEnabled(ControlRecord* control);
void VqWinSetControlVisible(ControlRecord* control, u32 on);
u32 VqWinIsControlVisible(ControlRecord* control);
void VqWinSetControlModal(ControlRecord* control, u32 on);
u32 VqWinSetControlCel(ControlRecord* control, CelFile* cel);
u32 VqWinGetControlType(ControlRecord* control);
// A request that becomes the focus at the loop's next idle pass.
u32 VqWinSetFocus(ControlRecord* control);
ControlRecord* VqWinGetFocus();
u32 VqWinSetModalLayer(ControlRecord* first, u32 dim);
ControlRecord* VqWinGetModalLayer();
u32 VqWinIsInModalLayer(ControlRecord* control);
void VqWinSetEscapeButton(ControlRecord* button);
u32 VqWinSetBackground(CelFile* cel);
u32 VqWinSetCursorCel(CelFile* cel);
void VqWinSetCursorDrawn(u32 on);
u32 VqWinIsMouseInRect(const PlatRect* rect);
u32 VqWinIsMouseDown();
u32 VqWinIsCtrlDown();
ControlRecord* VqWinGetLiveControls();
ControlRecord* VqWinGetDeadControls();

// ---- loop and frame ------------------------------------------------------------------------

using WinFrameCallback = void (*)(u32 frame);
// Runs until stopped: a frame every 40 ms of the tick, messages in between. 0.
u32 VqWinMessageLoop(WinFrameCallback perFrame);
u32 VqWinStopMessageLoop();
void VqWinSetQuitCallback(void (*callback)());
void VqWinDrawFrame();

// Input dispatchers of the handler table (their MSGPARAMS* as void*).
void VqWinOnMouseButton(void* message);
void VqWinOnChar(void* message);
void VqWinOnKeyDown(void* message);
void VqWinOnEscape(void* message);
void VqWinOnMouseWheel(void* message);
// The nearer of two scroll bars to the mouse (either may be null).
ControlRecord* VqWinNearerScrollbar(ControlRecord* a, ControlRecord* b);

// ---- start and stop ------------------------------------------------------------------------

u32 VqWinStartGraphics(void* instance, u32 videoMode, u32 windowed, u32 compressedData);
// The main window and the library's state; 0 when the window cannot be made.
u32 VqWinInit(u32 windowed, u32 resolutionId);
u32 VqWinShutdown();
// Fonts, palette transforms, the 33 handlers and act 1's palette around the menus.
u32 VqWinStartControls();
u32 VqWinStopControls();
u32 VqWinSetWindowProcOverride(PlatWndProc proc);
// Fails fatally (exit -1) when the window cannot take the size.
u32 VqWinSetResolution(u32 resolutionId);
u32 VqWinCutsceneCreateWindow();
void VqWinCutsceneCloseWindow(u32 resolutionId);
void VqWinNukeCaches();

// ---- window procedure and its handlers --------------------------------------------------------

PlatLResult VqWinWindowProc(PlatHwnd window, u32 message, PlatWParam wparam, PlatLParam lparam);
void VqWinOnActivateApp(void* message);
void VqWinOnSysCommand(void* message);
void VqWinOnMouseMove(void* message);
void VqWinOnNcMouseMove(void* message);
void VqWinOnMouseLeave(void* message);
void VqWinOnCtrlDown(void* message);
void VqWinOnCtrlUp(void* message);
void VqWinOnCtrlM(void* message);
void VqWinOnPrintScreen(void* message);

// The library's handler table and its row count.
struct WindowMessageHandler;
const WindowMessageHandler* VqWinGetHandlerTable(u32* count);

// ---- screenshots ---------------------------------------------------------------------------

// Nothing within 1000 ms of the last one.
void VqWinTakeScreenshot();
void VqWinTakeScreenshotEx(u32 force);
// A null name takes the next free "Screenshot%03d.jpg" (the search gives up
// after 100000 names); an existing named file is left alone.
void VqWinSaveScreenshot(const char* fileName, u32 width, u32 height, const u8* rgb);

// ---- state views for tests --------------------------------------------------------------------

u32 VqWinIsStarted();
u32 VqWinIsAppActive();
u32 VqWinIsCursorDrawn();
u32 VqWinIsQuitRequested();
void VqWinGetMousePosition(i32* x, i32* y);
u32 VqWinGetScreenshotNumber();

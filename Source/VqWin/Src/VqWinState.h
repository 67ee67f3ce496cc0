// The window library's state, shared by its core and its window procedure.
#pragma once

#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinMain.h"

struct WindowData {
  u32 videoMode;
  CelFile* cursorCel;
  i32 cursorDrawnX, cursorDrawnY;
  u32 cursorFrame;  // always 0
  i32 mouseX, mouseY;
  PlatHwnd mainWindow;
  CelFile* backgroundCel;
  u32 windowed;
  u32 resolutionId;
  ControlRecord* liveHead;
  ControlRecord* freeHead;
  i32 deadChildrenLocked;  // raised around every call into a control routine
  ControlRecord* requestedFocus;
  ControlRecord* focus;
  ControlRecord* escapeButton;
  ControlRecord* modalFirst;
  PlatWndProc windowProcOverride;
  u32 started;
  u32 mouseDown;
  u32 ctrlDown;
  u32 dim;
  void (*quitCallback)();
  u32 trackingLeave;
  u32 quit;
  u32 savedMusicVolume;
  u32 musicVolumeSaved;
  u32 lastScreenshot;
};

extern WindowData sgtWindowData;
extern u32 gWinLoopRunning;  // initially 1
extern u32 gWinAppActive;    // initially 1
extern u32 gWinOwnCursor;    // whether the library draws its cursor
extern u32 gWinScreenshotNumber;  // initially 1

// The video control: a 468 x 60 picture or panel video centred in its
// rectangle, shown through the renderer's video slots. Closing it deletes the
// file it showed (the panels are downloads), unless a reopen is pending.
#pragma once

#include <cstdint>

#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqGfx.h"

struct SmackRecord {
  ControlRecord head;
  char path[256];
  VideoRecord video;
};

// Creation words 2-5 and 9: x, bottom y, width, height, click callback.
ControlRecord* VqWinSmackCreate(const std::uintptr_t* args, u32 count);
// Closes the current video (its file stays) and opens the path; 1.
u32 VqWinSmackOpen(ControlRecord* control, const char* path, u8 kind);
// Closes the video and deletes its file unless a reopen is pending; 1.
u32 VqWinSmackClose(ControlRecord* control);
// Moves the control and the picture to (x, y); 1.
u32 VqWinSmackSetPosition(ControlRecord* control, i32 x, i32 y);
// The next draw of a video control opens the last remembered file again.
void VqWinSmackRequestReopen();
u32 VqWinSmackDestroy(ControlRecord* control);
u32 VqWinSmackDraw(ControlRecord* control);
u32 VqWinSmackOnMouseDown(ControlRecord* control, MSGPARAMS* message);

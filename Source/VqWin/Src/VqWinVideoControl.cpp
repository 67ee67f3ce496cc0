/*
 * Opens, draws and closes a video inside a window control, with one remembered path shared by
 * every such control. Creation hooks the draw and mouse functions into the record, opening fills
 * the shared memory, and drawing serves a pending reopen before it shows a frame. The reopen mark
 * also keeps a closing control from deleting its file, so it must be set before the close.
 */
#include "VqWin/Src/VqWinVideoControl.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr i32 kPictureWidth = 468, kPictureHeight = 60;

// Shared by every video control: the last video opened and the reopen request.
struct Remembered {
  char path[260] = {};
  u8 kind = 0;
  bool reopen = false;
};
Remembered gLast;

[[noreturn]] void Halt(const char* why, int line) { ErrorHaltWithReason(why, "", GetReturnAddress(), line); }

// The head is the record's first member, so the cast holds once the type is checked; null or
// another type halts.
SmackRecord* Smack(ControlRecord* c) {
  if (!c || c->eType != VqWIN_SMACK) Halt("control of the wrong type", __LINE__);
  return reinterpret_cast<SmackRecord*>(c);
}

bool Live(const ControlRecord* c) { return (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED); }

// A record that never held a video has nothing for the renderer to close.
void CloseVideo(VideoRecord* video) {
  if (video->kind || video->handle) VideoClose(video);
}

void Copy(char* out, std::size_t size, const char* text) {
  std::strncpy(out, text ? text : "", size - 1);
  out[size - 1] = 0;
}

void DrawSmack(ControlRecord* c) { VqWinSmackDraw(c); }

}  // namespace

ControlRecord* VqWinSmackCreate(const std::uintptr_t* args, u32 count) {
  if (count < 5) Halt("video control: too few creation words", __LINE__);
  auto* r = reinterpret_cast<SmackRecord*>(VqWinNewControl(sizeof(SmackRecord), VqWIN_SMACK, args));
  // A control 500 wide shifts the picture by (500 - 468) / 2 = 16; one narrower than 468 gives a
  // negative shift.
  r->video.x = r->head.nX + (r->head.nWidth - kPictureWidth) / 2;
  r->video.y = r->head.nY + (r->head.nHeight - kPictureHeight) / 2;
  r->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  r->head.pfDraw = DrawSmack;
  r->head.pfMouseDown = VqWinSmackOnMouseDown;
  r->head.pfCallback = reinterpret_cast<ControlCallback>(args[4]);
  VqWinControlRegister(&r->head);
  return &r->head;
}

u32 VqWinSmackOpen(ControlRecord* control, const char* path, u8 kind) {
  SmackRecord* r = Smack(control);
  Copy(r->path, sizeof(r->path), path);
  CloseVideo(&r->video);
  VideoOpen(r->path, &r->video, kind);
  Copy(gLast.path, sizeof(gLast.path), r->path);
  gLast.kind = kind;
  return 1;
}

u32 VqWinSmackClose(ControlRecord* control) {
  SmackRecord* r = Smack(control);
  CloseVideo(&r->video);
  if (!gLast.reopen && r->path[0]) {
    // The path stays in the record after a close, so a second close gets here again; the existence
    // check then spares a failed delete and its log line.
    const std::string host = PlatPathToHost(r->path);
    if (!host.empty() && PlatFileExists(host.c_str()) && !PlatDeleteFile(host.c_str()))
      LogPrintf("Video: cannot delete %s", r->path);
  }
  return 1;
}

u32 VqWinSmackSetPosition(ControlRecord* control, i32 x, i32 y) {
  SmackRecord* r = Smack(control);
  r->head.nX = r->video.x = x;
  r->head.nY = r->video.y = y;
  return 1;
}

void VqWinSmackRequestReopen() { gLast.reopen = true; }

u32 VqWinSmackDestroy(ControlRecord* control) {
  VqWinSmackClose(control);
  return VqWinControlUnregister(control);
}

u32 VqWinSmackDraw(ControlRecord* control) {
  SmackRecord* r = Smack(control);
  if (!Live(control)) return 0;
  // A hidden or disabled control has already returned, so the request waits for the first live one
  // to draw, whichever control opened the path.
  if (gLast.reopen && gLast.path[0]) {
    char path[260];
    Copy(path, sizeof(path), gLast.path);
    VqWinSmackOpen(control, path, gLast.kind);
  }
  // Cleared even when no path is remembered, so later closes delete their files again.
  gLast.reopen = false;
  VideoDrawFrame(&r->video);
  return 1;
}

u32 VqWinSmackOnMouseDown(ControlRecord* control, MSGPARAMS* message) {
  if (!Live(control) || !control->pfCallback) return 0;
  return VqWinRunClick(control, message);
}

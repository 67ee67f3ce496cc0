// What the window, input and display modules of the layer share; not for
// use outside the layer.
#pragma once

#include <SDL.h>

#include "Platform/PlatInput.h"
#include "Platform/PlatWindow.h"

namespace platwin {

// The SDL window of a shown window on the SDL2 backend, or null.
SDL_Window* SdlWindowOf(PlatHwnd window);
// The window of an SDL window id, or 0.
PlatHwnd WindowOfSdlId(u32 sdlId);
// True on the thread that runs SDL.
bool IsSdlThread();
// True where the window may be drawn: on the SDL thread, or on the thread
// that made it (a window with a thread of its own, such as a progress box).
bool IsDrawThreadOf(PlatHwnd window);
// The window that receives scripted input, or 0.
PlatHwnd ScriptWindow();
// Takes and clears the window's wish for one WM_MOUSELEAVE.
bool TakeMouseLeaveWish(PlatHwnd window);
// Default processing of a maximise that SDL saw happen: undone here, then asked
// for as WM_SYSCOMMAND, so the program decides. False when the layer made it.
bool MaximiseSeen(PlatHwnd window);
// Keeps the window's minimised state as SDL reports it.
void SetIconic(PlatHwnd window, bool iconic);
// The size of the frame last presented in an SDL window: the frame is drawn
// stretched over the window, so a pointer position maps between the two.
void NoteFrameSize(SDL_Window* sdl, u32 width, u32 height);
// A window point as a frame pixel, and a frame pixel as the window point at
// its middle; unchanged before a frame was shown or without an SDL window.
void WindowToFrame(PlatHwnd window, i32* x, i32* y);
void FrameToWindow(PlatHwnd window, i32* x, i32* y);

}  // namespace platwin

namespace platdisplay {

// Reads the frame-dump settings now (the first shown window does), so that a
// bad value ends the run before its first frame.
void ReadSettings();

}  // namespace platdisplay

namespace platgl {

// Asks SDL for OpenGL 3.3 core contexts (before an OpenGL window is made).
void SetContextAttributes();

}  // namespace platgl

namespace platinput {

// Packs and posts what one input event means, on either backend.
void PostKey(PlatHwnd window, u32 vk, u32 scan, bool extended, bool down, bool repeat);
void PostChar(PlatHwnd window, u8 code);
void PostMouseMove(PlatHwnd window, i32 x, i32 y);
// button: 0 left, 1 right, 2 middle.
void PostButton(PlatHwnd window, int button, bool down);
void PostWheel(PlatHwnd window, i32 delta);
// One SDL event, on the SDL thread.
void TranslateSdl(const SDL_Event& event);
// The virtual key, scan code and extended bit of an SDL scancode; 0 for none.
u32 KeyOfScancode(int scancode, u32* scan, bool* extended);
int ScancodeOfKey(u32 vk);

// The scripted input: the start (the window that receives it and the clock
// then), the time of the next event (UINT64_MAX for none) and the delivery of
// every event due at now.
void ScriptStart(PlatHwnd window, u64 now);
u64 ScriptNextTime();
void ScriptDeliverDue(u64 now);
// Forgets the key and button state (tests).
void ResetState();

}  // namespace platinput

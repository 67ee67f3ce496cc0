// Presenting 8-bit frames in a window, and reading them back. A frame is
// stretched nearest-neighbour onto the whole client area with its palette;
// the last one presented stays readable as RGB before stretching.
//
// VQ_FRAME_DUMP=DIR writes presented frames as DIR/frame-%06d.png, numbered
// from 1, on both backends: every VQ_FRAME_DUMP_EVERY-th frame (1 by default),
// at most VQ_FRAME_DUMP_LIMIT files (100 by default). With
// VQ_FRAME_DUMP_FRAMES=1 the frames are the program's own (PlatDisplayFrameEnded),
// each the picture last presented when it ended: a renderer that presents
// again between frames (a palette sent, a display closing) adds no file. A
// value of any of them that is no whole number ends the run with an error
// naming it.
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"

struct PlatPaletteEntry {
  u8 red, green, blue, flags;
};
static_assert(sizeof(PlatPaletteEntry) == 4);

// Shows width x height palette indices (rows from the top, pitch bytes apart)
// in the window. False for a window without a picture or a bad frame.
bool PlatDisplayPresent(PlatHwnd window, const u8* pixels, u32 width, u32 height, u32 pitch,
                        const PlatPaletteEntry palette[256]);

// A frame presented by the GPU: it is read (3 bytes a pixel, rows from the
// top) only when it is dumped or asked for, through read, which must stay able
// to read it until the next present or PlatDisplayDetachRgb. False for a
// window without a picture or a bad size.
using PlatDisplayReadRgb = bool (*)(std::vector<u8>* rgb);
bool PlatDisplayPresentRgb(PlatHwnd window, u32 width, u32 height, PlatDisplayReadRgb read);
// Shows a true-colour frame drawn without the GPU (3 bytes a pixel, rows from
// the top) in the window, stretched over it; false headless, off the
// window's drawing thread or for a bad size.
bool PlatDisplayShowRgb(PlatHwnd window, const u8* rgb, u32 width, u32 height);
// When the last frame is read through read, reads it now and keeps the pixels
// (its source is going away).
void PlatDisplayDetachRgb(PlatDisplayReadRgb read);

// The last frame presented, 3 bytes a pixel (red, green, blue), rows from the
// top; false before the first.
bool PlatDisplayLastPresented(std::vector<u8>* rgb, u32* width, u32* height);
// The same frame as it was presented (false for a GPU frame), where the display keeps it: palette
// indices (rows packed) and its palette, no copy. Valid until the next present
// or reset, so only for a caller that keeps the presenting thread waiting
// while it reads (the session harness between its steps).
bool PlatDisplayLastPresentedView(const u8** pixels, const PlatPaletteEntry** palette, u32* width, u32* height);
// The program ended a frame: with VQ_FRAME_DUMP_FRAMES=1 it is dumped.
void PlatDisplayFrameEnded();
// The number of frames presented since the start (or the reset).
u32 PlatDisplayFrameCount();
// Forgets the last frame and the count, and reads the dump settings again (tests).
void PlatDisplayReset();

// The desktop's colour depth in bits per pixel (SDL's desktop mode of the
// first display; the headless screen's, 32 unless set); 0 when it cannot be read.
u32 PlatDisplayDesktopBitsPerPixel();
// Test hook: the headless screen's depth.
void PlatDisplaySetHeadlessBitsPerPixel(u32 bits);

// The conversion of a present: palette indices to 32-bit pixels through a
// table of 0x00RRGGBB values. outPitch counts pixels.
void PlatDisplayConvert(const u8* pixels, u32 width, u32 height, u32 pitch, const u32 table[256], u32* out,
                        u32 outPitch);

// What the board library's state and its OpenGL backend share; not for use
// outside the layer.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatGlide.h"
#include "Platform/PlatWindow.h"

namespace platglide {

// The drawing side of the board: the core keeps the state and texture
// memory, the backend turns draws into pixels.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Open(PlatHwnd window, i32 width, i32 height, std::string* why) = 0;
  virtual void Close() = 0;
  // Colour in 0xRRGGBBAA.
  virtual void Clear(u32 color) = 0;
  virtual void Draw(const PlatGlideDraw& draw) = 0;
  virtual void Swap(u32 interval) = 0;
  virtual void Finish() = 0;
  // The back buffer as RGBA, rows from the top.
  virtual bool ReadBack(std::vector<u8>* rgba) = 0;
  // Texture memory [start, end) of the unit changed.
  virtual void TexturesChanged(i32 tmu, u32 start, u32 end) = 0;
  virtual void PaletteChanged() = 0;
  virtual void GammaChanged() = 0;
  // Hands the buffer the last swap showed to the display recorder.
  virtual void RecordPresented() = 0;
  // Replaces the shown buffer with width x height 0xAARRGGBB words (rows from
  // the top) and shows it again.
  virtual bool WriteFront(const u8* bgra) = 0;
};

Backend* MakeGlBackend();

// The core's state the backend reads.
const std::vector<u8>& Memory(i32 tmu);
const u32* Palette();  // 256 entries 0xFFRRGGBB
const u8* Gamma(int channel);  // 256 entries

}  // namespace platglide

// 500 alpha-blended fills of 32 x 32 through the graphics front on the
// Direct3D renderer at 640 x 480 (SDL's offscreen driver, OpenGL on Mesa),
// between BeginScene and EndScene, presented and finished, against the same
// rectangles drawn straight through OpenGL, one draw each. Counters:
// ms_per_frame, ratio_vs_gl (the goal is 2.0 or less; the two frames
// alternate) and ratio_vs_gdi (the same fills on the windowed renderer;
// absolute GPU times hold only on a GPU).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "Corbel/Src/SysInfo.h"
#include "FrameBench.h"
#include "Platform/PlatGl.h"
#include "Platform/PlatWindow.h"
#include "VqDirect3D/Src/Direct3D.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// The vertex shader has half of W and H written in as 320 and 240, so a change of size must be
// made there too.
constexpr i32 W = 640, H = 480, kFills = 500;
using Clock = std::chrono::steady_clock;

// Maps pixels to clip space: x from 0 to 640 becomes -1 to 1, and y is turned over, 0 becoming 1
// and 480 becoming -1, because OpenGL's y runs upwards.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos.x / 320.0 - 1.0, 1.0 - aPos.y / 240.0, 0.0, 1.0); }
)";
const char* const kFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 oColor;
void main() { oColor = uColor; }
)";

struct Fill {
  i32 x, y;
  u8 color, alpha;
};

// Depends on i alone, so every renderer draws the same squares. The remainders keep each 32-pixel
// square inside the frame, and alpha stays within 64 to 191, so each fill really blends. For i =
// 20: x = 740 % 608 = 132, y = 1060 % 448 = 164, colour 20, alpha 84.
Fill FillAt(i32 i) {
  return {(i * 37) % (W - 32), (i * 53) % (H - 32), static_cast<u8>(i % 256), static_cast<u8>(64 + i % 128)};
}

// Draws through whichever renderer is current. OpenGL may only queue its commands, so finish waits
// for them to complete inside the timing; the windowed run passes false.
double FrontFrame(bool finish) {
  const auto start = Clock::now();
  gpGfxRenderer->BeginScene(0, 0, 0, 0);
  for (i32 i = 0; i < kFills; ++i) {
    const Fill f = FillAt(i);
    DrawFilledRectAlpha(f.x, f.y, f.x + 32, f.y + 32, f.color, f.alpha);
  }
  gpGfxRenderer->EndScene();
  gpGfxRenderer->PresentFrame();
  if (finish) PlatGl().Finish();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Measures the windowed renderer first, then shuts it down and starts the Direct3D one, because
// both sit behind the same gpGfxRenderer. The OpenGL objects are made last, as they need the
// context that the second start brings.
struct D3DSetup {
  GLuint program = 0, vao = 0, vbo = 0, fbo = 0, color = 0;
  GLint uColor = -1;
  framebench::AnyColorTables colorTables;
  // Stays 0 if the windowed renderer does not start, and TimeAgainstGl then leaves ratio_vs_gdi
  // out.
  double gdiMs = 0;
  bool ready = false;

  D3DSetup() {
    // The third value wraps at 256: entry 40 is {40, 215, 24, 0}, as 280 - 256 = 24.
    PaletteEntry palette[256];
    for (int i = 0; i < 256; ++i)
      palette[i] = PaletteEntry{static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 7), 0};
    // The same fills on the windowed renderer first, headless.
    if (VqGfxGetWindow()) VqGfxDestroyWindow();
    VqGfxShutdown();
    PlatLayerSetHeadless(true);
    if (VqGfxInitialize(nullptr, PlatDefWindowProc, 1, 1) && VqGfxCreateWindow(1, 0)) {
      SetPalette(palette);
      colorTables.Install();  // the software fills blend through them
      gdiMs = framebench::BestFrameMs([] { return FrontFrame(false); });
      VqGfxDestroyWindow();
    }
    VqGfxShutdown();
    // The last argument, 0, keeps a driver already chosen in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    PlatLayerSetHeadless(false);
    SysFillSystemInfo();  // the renderer's start reads the system's version
    // The renderer is installed under the same number that VqGfxInitialize is asked for on the
    // next line; the two must agree.
    vqgfxtest::InstallRenderer(6, &gtDirect3DRenderer);
    if (!VqGfxInitialize(nullptr, PlatDefWindowProc, 6, 0) || !VqGfxCreateWindow(0, 0)) {
      std::fprintf(stderr, "bench_gfx: the Direct3D renderer did not start: %s\n", PlatGlProbeLine().c_str());
      return;
    }
    SetPalette(palette);
    ready = BuildGl();
  }

  // The baseline draws into a 640 x 480 texture of its own and not into the window. False means
  // that the program did not build or the framebuffer is not complete.
  bool BuildGl() {
    const PlatGlApi& gl = PlatGl();
    program = PlatGlBuildProgram(kVertex, kFragment, nullptr);
    if (!program) return false;
    uColor = gl.GetUniformLocation(program, "uColor");
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    // Room for four corners of two floats, 32 bytes, with no contents yet; GlFrame refills it for
    // every square.
    gl.BufferData(GL_ARRAY_BUFFER, 8 * sizeof(float), nullptr, GL_STREAM_DRAW);
    gl.EnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this moment, so vbo has to be bound before this
    // call. The stride of 8 bytes is one x, y pair.
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<void*>(0));
    gl.GenTextures(1, &color);
    gl.BindTexture(GL_TEXTURE_2D, color);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
};

D3DSetup& Scene() {
  static D3DSetup s;
  return s;
}

// All the state is set again on each call, because in Fills500D3D the renderer's frames run in
// between and can leave other bindings.
double GlFrame(const D3DSetup& s) {
  const PlatGlApi& gl = PlatGl();
  const auto start = Clock::now();
  gl.BindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  gl.Viewport(0, 0, W, H);
  gl.UseProgram(s.program);
  gl.BindVertexArray(s.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, s.vbo);
  gl.Enable(GL_BLEND);
  // Colours blend by source alpha, while GL_ZERO, GL_ONE leaves the target's own alpha as it was.
  // An alpha of 84 gives about a third new colour and two thirds old.
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  for (i32 i = 0; i < kFills; ++i) {
    const Fill f = FillAt(i);
    const float x0 = static_cast<float>(f.x), y0 = static_cast<float>(f.y);
    // The corners go round the square from the top left by way of the bottom left, the order a
    // triangle fan needs to cover it with two triangles.
    const float v[8] = {x0, y0, x0, y0 + 32, x0 + 32, y0 + 32, x0 + 32, y0};
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, sizeof(v), v);
    // The first two parts follow the palette's formula for the same index; the third is fixed at
    // one half, which costs the same to draw.
    gl.Uniform4f(s.uColor, static_cast<float>(f.color) / 255.0f, static_cast<float>(255 - f.color) / 255.0f, 0.5f,
                 static_cast<float>(f.alpha) / 255.0f);
    gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
  }
  // Waits for the drawing to end before the clock is read, as FrontFrame(true) does, so both sides
  // count finished work.
  gl.Finish();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Fills500D3D(benchmark::State& state) {
  D3DSetup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  // The baseline frame runs after each timed one with the library's timer paused, so only the
  // front's frames reach its time column.
  framebench::TimeAgainstGl(state, [] { return FrontFrame(true); }, [&s] { return GlFrame(s); }, s.gdiMs);
}

void Fills500Gl(benchmark::State& state) {
  D3DSetup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  framebench::TimeFrames(state, [&s] { return GlFrame(s); });
}

}  // namespace

BENCHMARK(Fills500D3D)->Unit(benchmark::kMillisecond);
BENCHMARK(Fills500Gl)->Unit(benchmark::kMillisecond);

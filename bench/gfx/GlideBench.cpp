// The sprites:500 frame of vqscene through the graphics front on the Glide
// renderer at 800 x 600 (SDL's offscreen driver, OpenGL on Mesa), the board
// finished, against the same quads drawn straight through OpenGL, one draw
// each, their textures made beforehand. Counters: ms_per_frame,
// ratio_vs_gl (the goal is 2.0 or less; the two frames alternate) and ratio_vs_gdi (against the
// windowed renderer's Sprites500; absolute GPU times hold only on a GPU).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "FrameBench.h"
#include "Platform/PlatGl.h"
#include "Platform/PlatGlide.h"
#include "Platform/PlatModule.h"
#include "Platform/PlatWindow.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "tools/vqscene/VqScenes.h"

// GlideSetup calls this before anything else and keeps the result as the base of ratio_vs_gdi.
double GdiSprites500Ms();

namespace {

// kVertex has half of each size written into it as 400.0 and 300.0, so a new size must be changed
// there as well.
constexpr i32 W = 800, H = 600;
using Clock = std::chrono::steady_clock;

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
out vec2 vUv;
void main() { gl_Position = vec4(aPos.x / 400.0 - 1.0, 1.0 - aPos.y / 300.0, 0.0, 1.0); vUv = aUv; }
)";
// The texel's colour is scaled by the light, while its alpha serves only as a mask: 0 discards the
// fragment, and otherwise uLight.a is written.
const char* const kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uLight;
out vec4 oColor;
void main() { vec4 t = texture(uTex, vUv); if (t.a == 0.0) discard; oColor = vec4(t.rgb * uLight.rgb, uLight.a); }
)";

struct Quad {
  GLuint texture = 0;
  float x0, y0, x1, y1, u1, v0;
  float light, alpha;
  bool blend;
};

// Everything both frames need, prepared once outside the timed code: the plan for the graphics
// front, and the same sprites as textured quads for plain OpenGL. ready turns true only when the
// whole constructor has run and BuildGl has succeeded; each early return leaves it false and the
// benchmarks skip themselves.
struct GlideSetup {
  vqscene::Assets assets;
  std::vector<vqscene::Sprite> plan;
  framebench::AnyColorTables colorTables;
  std::vector<Quad> quads;
  GLuint program = 0, vao = 0, vbo = 0, fbo = 0, color = 0;
  GLint uLight = -1;
  GrFinishFn finish = nullptr;
  double gdiMs = 0;
  bool ready = false;

  GlideSetup() {
    // Must come first: it runs the windowed renderer, which is shut down below before the Glide
    // one starts.
    gdiMs = GdiSprites500Ms();
    if (!framebench::LoadSpritePlan(&assets, &plan, W, H)) return;
    // The windowed renderer's run leaves a headless window: the GPU one
    // needs SDL's.
    if (VqGfxGetWindow()) VqGfxDestroyWindow();
    // The front is shut down so that VqGfxInitialize can start it again with another renderer.
    VqGfxShutdown();
    // The last argument, 0, keeps a driver already named in the environment, so a run can choose a
    // different one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    PlatLayerSetHeadless(false);
    if (!VqGfxInitialize(nullptr, PlatDefWindowProc, 4, 0) || !VqGfxCreateWindow(0, 1)) {
      std::fprintf(stderr, "bench_gfx: the Glide renderer did not start: %s\n", PlatGlProbeLine().c_str());
      return;
    }
    colorTables.Install();
    // A made-up palette, given both to the front and to BuildGl so that the two frames draw from
    // the same colours. The blue cast wraps at 256: entry 40 gets red 40, green 215 and blue 280 -
    // 256 = 24.
    PaletteEntry palette[256];
    for (int i = 0; i < 256; ++i)
      palette[i] = PaletteEntry{static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 7), 0};
    SetPalette(palette);
    // The renderer's own finish call, looked up by name in the Glide module. GlideFrame ends with
    // it, as GlFrame ends with gl.Finish.
    finish = reinterpret_cast<GrFinishFn>(PlatModuleSymbol(PlatModuleLoad("glide3x.dll"), "_grFinish@0"));
    ready = BuildGl(palette);
  }

  // Runs after the Glide renderer has started, because the OpenGL calls need a current context. It
  // makes the program, one small vertex buffer, an offscreen target of W x H, and then one texture
  // and one quad for each sprite of the plan. It returns false only if the program does not link.
  bool BuildGl(const PaletteEntry* palette) {
    const PlatGlApi& gl = PlatGl();
    auto stage = [&](GLenum type, const char* src) {
      GLuint s = gl.CreateShader(type);
      gl.ShaderSource(s, 1, &src, nullptr);
      gl.CompileShader(s);
      return s;
    };
    program = gl.CreateProgram();
    gl.AttachShader(program, stage(GL_VERTEX_SHADER, kVertex));
    gl.AttachShader(program, stage(GL_FRAGMENT_SHADER, kFragment));
    gl.LinkProgram(program);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    uLight = gl.GetUniformLocation(program, "uLight");
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    // Room for a single quad, four vertices of four floats; GlFrame refills it before each draw.
    gl.BufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_STREAM_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    gl.GenTextures(1, &color);
    gl.BindTexture(GL_TEXTURE_2D, color);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    // The quads go into this texture rather than the window's own framebuffer, at the same 800 x
    // 600 size.
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    for (const vqscene::Sprite& s : plan) {
      CelContext c{};
      c.hCel = assets.arrow;
      c.nDirection = s.direction;
      c.nFrame = s.frame;
      const CelFrame* f = VqCMPCelGetFrame(&c);
      c.pFrame = const_cast<CelFrame*>(f);
      const i32 w = static_cast<i32>(VqCMPCelGetWidth(f)), h = static_cast<i32>(VqCMPCelGetHeight(f));
      const i32 ox = VqCMPCelGetOffsetX(f), oy = VqCMPCelGetOffsetY(f);
      // Both buffers start at zero, so pixels the decoder does not touch stay index 0 and end up
      // fully transparent.
      std::vector<u8> index(static_cast<size_t>(w) * h, 0), rgba(static_cast<size_t>(w) * h * 4, 0);
      // The negated offsets move the frame's top left corner to the buffer's origin; the offsets
      // come back in x0 and y0 below.
      VqCMPCelDrawFrame(&c, -ox, h - 1 - oy, 0, w, index.data(), h, w, nullptr, nullptr, nullptr);
      for (size_t i = 0; i < index.size(); ++i)
        if (index[i]) {
          rgba[i * 4] = palette[index[i]].red;
          rgba[i * 4 + 1] = palette[index[i]].green;
          rgba[i * 4 + 2] = palette[index[i]].blue;
          rgba[i * 4 + 3] = 255;
        }
      Quad q;
      gl.GenTextures(1, &q.texture);
      gl.BindTexture(GL_TEXTURE_2D, q.texture);
      // Nearest sampling keeps the texels unmixed, and it does not ask for the mipmaps that are
      // never made here.
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      q.x0 = static_cast<float>(s.x + ox);
      // The sprite's y names its bottom row, hence the - h + 1. For y = 50, oy = -2 and h = 10 the
      // top is 39 and y1 is 49, one past the last row, 48.
      q.y0 = static_cast<float>(s.y + oy - h + 1);
      q.x1 = q.x0 + static_cast<float>(w);
      q.y1 = q.y0 + static_cast<float>(h);
      q.u1 = 1.0f;
      q.v0 = 0.0f;
      q.light = static_cast<float>(s.light) / 255.0f;
      // Only blend mode 1 is drawn translucent, at half alpha; any other value gives an opaque
      // quad.
      q.blend = s.blend == 1;
      q.alpha = q.blend ? 0.5f : 1.0f;
      quads.push_back(q);
    }
    return true;
  }
};

// Built on the first call and shared by both benchmarks, so the costly setup runs once even when
// it fails.
GlideSetup& Scene() {
  static GlideSetup s;
  return s;
}

// One frame through the front, in ms. The finish call lies inside the timed span, so the time
// includes the queued work and not just the calls.
double GlideFrame(const GlideSetup& s) {
  const auto start = Clock::now();
  framebench::DrawSpritePlan(s.assets, s.plan);
  s.finish();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Binds its own target, program and buffers every time, because the Glide frames that run in
// between may leave others bound. The quads keep the plan's order, which matters where a
// translucent one covers earlier ones.
double GlFrame(const GlideSetup& s) {
  const PlatGlApi& gl = PlatGl();
  const auto start = Clock::now();
  gl.BindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  gl.Viewport(0, 0, W, H);
  gl.UseProgram(s.program);
  gl.BindVertexArray(s.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, s.vbo);
  gl.ActiveTexture(GL_TEXTURE0);
  for (const Quad& q : s.quads) {
    // Four corners of x, y, u, v. The top edge takes v0 = 0 because the first row uploaded is the
    // frame's top row.
    const float v[16] = {q.x0, q.y0, 0, q.v0, q.x0, q.y1, 0, 1, q.x1, q.y1, q.u1, 1, q.x1, q.y0, q.u1, q.v0};
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, sizeof(v), v);
    gl.BindTexture(GL_TEXTURE_2D, q.texture);
    if (q.blend) {
      gl.Enable(GL_BLEND);
      // Colour is mixed by the source alpha: at 0.5, a value of 200 over 100 gives 150. The alpha
      // channel simply takes the source's value.
      gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    } else {
      gl.Disable(GL_BLEND);
    }
    gl.Uniform4f(s.uLight, q.light, q.light, q.light, q.alpha);
    gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
  }
  gl.Finish();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Sprites500Glide(benchmark::State& state) {
  GlideSetup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  // Both lambdas refer to the static scene, which outlives the run. The second one supplies the
  // time that ratio_vs_gl divides by.
  framebench::TimeAgainstGl(state, [&s] { return GlideFrame(s); }, [&s] { return GlFrame(s); }, s.gdiMs);
}

// The plain OpenGL frame timed alone, from the same setup, so it too is skipped when the Glide
// renderer did not start.
void Sprites500Gl(benchmark::State& state) {
  GlideSetup& s = Scene();
  if (!s.ready) {
    state.SkipWithError("no OpenGL 3.3 core context");
    return;
  }
  framebench::TimeFrames(state, [&s] { return GlFrame(s); });
}

}  // namespace

BENCHMARK(Sprites500Glide)->Unit(benchmark::kMillisecond);
BENCHMARK(Sprites500Gl)->Unit(benchmark::kMillisecond);

// The sprites:500 frame's quads drawn straight through OpenGL, one draw
// each, their textures made beforehand: the GPU renderers' benchmarks time
// their frames against it.
#pragma once

#include <chrono>
#include <vector>

#include "Platform/PlatGl.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "tools/vqscene/VqScenes.h"

namespace framebench {

// Positions come in as pixels with y growing downwards, and uHalf holds half the target's width
// and height. With uHalf at (400, 300), pixel (0, 0) becomes (-1, 1) and (800, 600) becomes (1,
// -1); the subtraction from 1.0 is what turns y over.
inline const char* const kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
out vec2 vUv;
uniform vec2 uHalf;
void main() { gl_Position = vec4(aPos.x / uHalf.x - 1.0, 1.0 - aPos.y / uHalf.y, 0.0, 1.0); vUv = aUv; }
)";
// Texture alpha only decides whether a texel is drawn at all. The alpha written out is uLight.a,
// so one value per quad sets its translucency.
inline const char* const kSpriteFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uLight;
out vec4 oColor;
void main() { vec4 t = texture(uTex, vUv); if (t.a == 0.0) discard; oColor = vec4(t.rgb * uLight.rgb, uLight.a); }
)";

// One sprite ready to draw: a texture of its own, its screen rectangle in pixels, and the light
// and alpha passed as uLight.
struct Quad {
  GLuint texture = 0;
  float x0, y0, x1, y1, u1, v0;
  float light, alpha;
  bool blend;
};

struct GlSpriteScene {
  std::vector<Quad> quads;
  GLuint program = 0, vao = 0, vbo = 0, fbo = 0, color = 0;
  GLint uLight = -1, uHalf = -1;
  i32 W = 0, H = 0;

  // Needs a current OpenGL context and a palette of 256 entries, since the decoded pixels are byte
  // indices into it. Call it once, before Frame: quads are appended in plan order, which is also
  // the order they are drawn in.
  bool Build(const vqscene::Assets& assets, const std::vector<vqscene::Sprite>& plan, const PaletteEntry* palette,
             i32 width, i32 height) {
    W = width;
    H = height;
    const PlatGlApi& gl = PlatGl();
    auto stage = [&](GLenum type, const char* src) {
      GLuint s = gl.CreateShader(type);
      gl.ShaderSource(s, 1, &src, nullptr);
      gl.CompileShader(s);
      return s;
    };
    program = gl.CreateProgram();
    gl.AttachShader(program, stage(GL_VERTEX_SHADER, kSpriteVertex));
    gl.AttachShader(program, stage(GL_FRAGMENT_SHADER, kSpriteFragment));
    gl.LinkProgram(program);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    // A stage that failed to compile makes the link fail too, so this one check covers both
    // shaders.
    if (!ok) return false;
    uLight = gl.GetUniformLocation(program, "uLight");
    uHalf = gl.GetUniformLocation(program, "uHalf");
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl.BufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_STREAM_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    // Each vertex is four floats, 16 bytes: the position at byte 0 and the texture coordinates at
    // byte 8. Four vertices fill the 16 floats allocated above.
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    gl.GenTextures(1, &color);
    gl.BindTexture(GL_TEXTURE_2D, color);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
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
      std::vector<u8> index(static_cast<size_t>(w) * h, 0), rgba(static_cast<size_t>(w) * h * 4, 0);
      // Passing -ox and h - 1 - oy cancels the frame's own offsets, so the picture exactly fills
      // the w by h buffer, top row first.
      VqCMPCelDrawFrame(&c, -ox, h - 1 - oy, 0, w, index.data(), h, w, nullptr, nullptr, nullptr);
      // Index 0 is the transparent one: its texels keep alpha 0 and the fragment shader discards
      // them.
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
      // Only level 0 is uploaded. The default minifying filter wants mipmaps, and without them the
      // texture would be incomplete.
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      q.x0 = static_cast<float>(s.x + ox);
      // s.y + oy is the sprite's bottom row. With s.y = 100, oy = 0 and h = 32, y0 is 69 and y1 is
      // 101, which covers rows 69 to 100.
      q.y0 = static_cast<float>(s.y + oy - h + 1);
      q.x1 = q.x0 + static_cast<float>(w);
      q.y1 = q.y0 + static_cast<float>(h);
      q.u1 = 1.0f;
      q.v0 = 0.0f;
      q.light = static_cast<float>(s.light) / 255.0f;
      q.blend = s.blend == 1;
      q.alpha = q.blend ? 0.5f : 1.0f;
      quads.push_back(q);
    }
    return true;
  }
  // The quads straight through OpenGL, finished, in ms.
  double Frame() const {
    const GlSpriteScene& s = *this;
  const PlatGlApi& gl = PlatGl();
  const auto start = std::chrono::steady_clock::now();
  gl.BindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  gl.Viewport(0, 0, W, H);
  gl.UseProgram(s.program);
  gl.Uniform2f(s.uHalf, static_cast<float>(W) / 2, static_cast<float>(H) / 2);
  gl.BindVertexArray(s.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, s.vbo);
  gl.ActiveTexture(GL_TEXTURE0);
  for (const Quad& q : s.quads) {
    // Corners run top left, bottom left, bottom right, top right, so the fan makes two triangles
    // that share the diagonal from the first corner.
    const float v[16] = {q.x0, q.y0, 0, q.v0, q.x0, q.y1, 0, 1, q.x1, q.y1, q.u1, 1, q.x1, q.y0, q.u1, q.v0};
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, sizeof(v), v);
    gl.BindTexture(GL_TEXTURE_2D, q.texture);
    if (q.blend) {
      gl.Enable(GL_BLEND);
      gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    } else {
      gl.Disable(GL_BLEND);
    }
    gl.Uniform4f(s.uLight, q.light, q.light, q.light, q.alpha);
    gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
  }
  // Waits until the drawing is done; without it the clock would measure little more than issuing
  // the commands.
  gl.Finish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
};

}  // namespace framebench

// The 3D layer's OpenGL backend: the flip chain is two RGBA8 colour buffers
// kept top row first, textures are RGB5_A1 (or RGB565) uploaded from their
// surfaces' memory at unlock, one shader does the modulate and the alpha
// test, and a presentation draws the shown buffer through the gamma ramp.
#include <cstring>
#include <vector>

#include "Platform/PlatD3DLocal.h"
#include "Platform/PlatGl.h"

namespace {

// Pixel y maps straight onto clip-space y with no flip. On a 640 x 480 screen, x 320 gives 0.0 and
// y 0 gives -1.0, which is the first row GL stores, so the buffers stay top row first for GlRead
// and GlWrite.
const char* const kDrawVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform vec2 uScreen;
out vec4 vColor;
out vec2 vUv;
void main() {
  // Row 0 of the buffer is the top of the screen.
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, aPos.y / uScreen.y * 2.0 - 1.0, 0.0, 1.0);
  vColor = aColor;
  vUv = aUv;
}
)";

// Alpha is rounded back to 0-255 before the test, so it compares exactly with the integer
// reference: 0.5 becomes 128. Functions 5, 7 and 8 are greater, greater-or-equal and always; any
// other value tests for not equal. A discarded pixel leaves the buffer untouched.
const char* const kDrawFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
uniform ivec4 uMode;  // textured, alpha test, alpha function, reference
out vec4 oColor;
void main() {
  vec4 c = vColor;
  if (uMode.x != 0) c *= texture(uTexture, vUv);
  if (uMode.y != 0) {
    int a = int(c.a * 255.0 + 0.5);
    bool pass = uMode.z == 5 ? a > uMode.w : uMode.z == 7 ? a >= uMode.w : uMode.z == 8 ? true : a != uMode.w;
    if (!pass) discard;
  }
  oColor = c;
}
)";

// Makes the four corners of a full-window strip from the vertex number alone, so no vertex buffer
// is read. The v coordinate runs against y: the window's top edge (y 1) samples v 0, the buffer's
// first row, which turns the top-first storage upright.
const char* const kPresentVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
  vUv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The byte layout is fixed by the attribute pointers in GlOpen: position at 0, colour at 8,
// texture coordinates at 12. Reordering or resizing a field means changing those offsets too.
struct GlVertex {
  float x, y;
  u32 argb;
  float u, v;
};


// Turns a blend state into GL's factor. D3DBLEND_ONE shares the default with unlisted values, so a
// state never set (0) also blends as one.
GLenum Factor(u32 blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
  }
}

}  // namespace

namespace platd3d {

// Names start at zero so that GlClose can take down a display GlOpen only half built; GL ignores
// name 0 when deleting textures, buffers, framebuffers and vertex arrays.
struct GlDisplay {
  PlatGlContext* context = nullptr;
  u32 width = 0, height = 0;
  // The core profile draws only with a vertex array bound, so the presentation, which has no
  // attributes, needs emptyVao.
  GLuint draw = 0, present = 0, vao = 0, vbo = 0, emptyVao = 0, gamma = 0;
  GLint uScreen = -1, uMode = -1;
  GLuint fbo[2] = {}, color[2] = {};
  // Scratch space for GlDraw, kept between draws so its memory is reused.
  std::vector<GlVertex> vertices;
};

// Returns a display the caller ends with GlClose, or null on failure with everything made so far
// released. The buffer size is fixed from here on.
GlDisplay* GlOpen(PlatHwnd window, u32 width, u32 height, std::string* why) {
  auto* d = new GlDisplay;
  d->context = PlatGlCreateContext(window, why);
  if (!d->context) {
    delete d;
    return nullptr;
  }
  d->width = width;
  d->height = height;
  const PlatGlApi& gl = PlatGl();
  d->draw = PlatGlBuildProgram(kDrawVertex, kDrawFragment, why);
  // The second program is built only if the first was, so testing `present` alone covers both
  // failures.
  d->present = d->draw ? PlatGlBuildProgram(kPresentVertex, kPlatGlGammaPresentFragment, why) : 0;
  if (!d->present) {
    GlClose(d);
    return nullptr;
  }
  d->uScreen = gl.GetUniformLocation(d->draw, "uScreen");
  d->uMode = gl.GetUniformLocation(d->draw, "uMode");
  // Uniforms belong to the program in use, so each program is made current before its samplers are
  // set. Unit 0 holds the picture and unit 1 the gamma table; GlPresent binds to the same units.
  gl.UseProgram(d->present);
  gl.Uniform1i(gl.GetUniformLocation(d->present, "uFrame"), 0);
  gl.Uniform1i(gl.GetUniformLocation(d->present, "uGamma"), 1);
  gl.UseProgram(d->draw);
  gl.Uniform1i(gl.GetUniformLocation(d->draw, "uTexture"), 0);
  gl.Uniform2f(d->uScreen, static_cast<float>(width), static_cast<float>(height));
  gl.GenVertexArrays(1, &d->vao);
  gl.GenVertexArrays(1, &d->emptyVao);
  // The vertex array must be bound before the attributes are set, and the buffer before the
  // pointers, because each pointer remembers the buffer bound at that moment.
  gl.BindVertexArray(d->vao);
  gl.GenBuffers(1, &d->vbo);
  gl.BindBuffer(GL_ARRAY_BUFFER, d->vbo);
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(1);
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(0));
  // GL_BGRA with normalised bytes reads an A8R8G8B8 value as it lies in little-endian memory (blue
  // first) and gives the shader red, green, blue, alpha from 0 to 1.
  gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex), reinterpret_cast<void*>(8));
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(12));
  // One texel per 8-bit level, with 16 bits a channel so that ramp entries keep their full
  // precision.
  d->gamma = PlatGlNewTexture(GL_RGBA16, 256, 1, GL_RGBA, GL_UNSIGNED_SHORT, nullptr);
  // Both buffers start opaque black, so a flip before the first draw shows no leftover memory.
  for (int i = 0; i < 2; ++i) {
    d->color[i] = PlatGlNewTexture(GL_RGBA8, static_cast<i32>(width), static_cast<i32>(height), GL_BGRA,
                             GL_UNSIGNED_BYTE, nullptr);
    gl.GenFramebuffers(1, &d->fbo[i]);
    gl.BindFramebuffer(GL_FRAMEBUFFER, d->fbo[i]);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->color[i], 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      if (why) *why = "the colour buffers are incomplete";
      GlClose(d);
      return nullptr;
    }
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
  }
  return d;
}

void GlClose(GlDisplay* d) {
  if (!d) return;
  // A window already gone took its drawing with it: no GL call is made then.
  if (d->context && PlatGlMakeCurrent(d->context)) {
    const PlatGlApi& gl = PlatGl();
    gl.DeleteTextures(2, d->color);
    gl.DeleteFramebuffers(2, d->fbo);
    gl.DeleteTextures(1, &d->gamma);
    gl.DeleteBuffers(1, &d->vbo);
    GLuint arrays[2] = {d->vao, d->emptyVao};
    gl.DeleteVertexArrays(2, arrays);
    if (d->draw) gl.DeleteProgram(d->draw);
    if (d->present) gl.DeleteProgram(d->present);
  }
  // Runs even when the context could not be made current, so the context object is released either
  // way.
  PlatGlDeleteContext(d->context);
  delete d;
}

// Reads a whole buffer into the caller's memory, which must hold `pitch` bytes for each row. The
// read waits for the draws already issued to that buffer.
void GlRead(GlDisplay* d, int buffer, u8* pixels, u32 pitch) {
  const PlatGlApi& gl = PlatGl();
  gl.BindFramebuffer(GL_FRAMEBUFFER, d->fbo[buffer]);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  // GL counts row length in pixels, so the byte pitch is divided by 4: 2560 bytes are 640 pixels.
  // It is put back to 0 afterwards so that later transfers use tightly packed rows.
  gl.PixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
  gl.ReadPixels(0, 0, static_cast<i32>(d->width), static_cast<i32>(d->height), GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
}

// Uploads straight into the colour texture behind the framebuffer, so the next draw or
// presentation of that buffer sees the pixels.
void GlWrite(GlDisplay* d, int buffer, const u8* pixels, u32 pitch) {
  const PlatGlApi& gl = PlatGl();
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, d->color[buffer]);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<i32>(d->width), static_cast<i32>(d->height), GL_BGRA,
                   GL_UNSIGNED_BYTE, pixels);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// A GL clear ignores the viewport, so the whole buffer is filled. The colour splits into channels
// from the top byte down: alpha, red, green, blue.
void GlClear(GlDisplay* d, int buffer, u32 argb) {
  const PlatGlApi& gl = PlatGl();
  gl.BindFramebuffer(GL_FRAMEBUFFER, d->fbo[buffer]);
  gl.ClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
}

// The ramp is uploaded at each presentation, so a changed ramp shows from the next one and the
// stored pixels never take the gamma in.
void GlPresent(GlDisplay* d, int buffer, const u16 (*ramp)[256], u32 interval) {
  const PlatGlApi& gl = PlatGl();
  u16 table[256 * 4];
  // The ramp comes as three separate channel tables, while a texel needs its channels side by
  // side; alpha is filled with full scale.
  for (int i = 0; i < 256; ++i) {
    table[i * 4] = ramp[0][i];
    table[i * 4 + 1] = ramp[1][i];
    table[i * 4 + 2] = ramp[2][i];
    table[i * 4 + 3] = 65535;
  }
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, d->gamma);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 2);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_SHORT, table);
  i32 w = 0, h = 0;
  // The window's drawable area may differ from the buffer size; the picture is stretched to fill
  // it.
  PlatGlDrawableSize(d->context, &w, &h);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, w, h);
  // GlDraw may have left blending on, which would mix the picture with what the window held
  // before.
  gl.Disable(GL_BLEND);
  gl.UseProgram(d->present);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, d->color[buffer]);
  gl.BindVertexArray(d->emptyVao);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  PlatGlSwap(d->context, interval);
}

void GlFinish(GlDisplay*) { PlatGl().Finish(); }

// Storage only: the contents are undefined until GlUploadTexture fills them. R5G6B5 uploads are
// converted into this same format.
u32 GlMakeTexture(GlDisplay*, u32 width, u32 height) {
  return PlatGlNewTexture(GL_RGB5_A1, static_cast<i32>(width), static_cast<i32>(height), GL_BGRA,
                    GL_UNSIGNED_SHORT_1_5_5_5_REV, nullptr);
}

void GlUploadTexture(GlDisplay*, u32 name, u32 width, u32 height, bool rgb565, const u8* pixels, u32 pitch) {
  const PlatGlApi& gl = PlatGl();
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, name);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 2);
  // Texels are two bytes, so a pitch of 512 bytes is a row length of 256.
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 2));
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<i32>(width), static_cast<i32>(height),
                   rgb565 ? GL_RGB : GL_BGRA, rgb565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_SHORT_1_5_5_5_REV,
                   pixels);
  gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Does nothing for name 0, a null display or a context that can no longer be made current.
void GlDeleteTexture(GlDisplay* d, u32 name) {
  if (!name || !d || !PlatGlMakeCurrent(d->context)) return;
  GLuint t = name;
  PlatGl().DeleteTextures(1, &t);
}

void GlDraw(GlDisplay* d, const GlDrawState& s, u32 type, const PlatD3DTLVertex* vs, u32 count) {
  const PlatGlApi& gl = PlatGl();
  // Pixel centres lie on whole coordinates: lines and points move onto GL's.
  const float offset = type == D3DPT_TRIANGLEFAN ? 0.0f : 0.5f;
  // Depth, rhw and specular are dropped here, so draws land in call order and texture coordinates
  // are interpolated without perspective.
  auto at = [&](const PlatD3DTLVertex& p) { return GlVertex{p.x + offset, p.y + offset, p.diffuse, p.u, p.v}; };
  d->vertices.clear();
  GLenum mode = GL_POINTS;
  if (type == D3DPT_TRIANGLEFAN) {
    mode = GL_TRIANGLES;
    // The core profile has fans, but they are spelled out as triangles: four vertices give (0, 1,
    // 2) and (0, 2, 3). Writing the test as `i + 1 < count` keeps a count of 0 from wrapping.
    for (u32 i = 1; i + 1 < count; ++i) {
      d->vertices.push_back(at(vs[0]));
      d->vertices.push_back(at(vs[i]));
      d->vertices.push_back(at(vs[i + 1]));
    }
  } else {
    mode = type == D3DPT_LINELIST ? GL_LINES : GL_POINTS;
    // A line list drops an odd last vertex: five vertices draw two lines.
    for (u32 i = 0; i < (type == D3DPT_LINELIST ? count / 2 * 2 : count); ++i) d->vertices.push_back(at(vs[i]));
  }
  if (d->vertices.empty()) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, d->fbo[s.target]);
  gl.Viewport(0, 0, static_cast<i32>(d->width), static_cast<i32>(d->height));
  gl.UseProgram(d->draw);
  // Without a texture, or with any colour operation but modulate, the vertex colour is drawn
  // alone.
  const bool textured = s.texture && s.colorOp == D3DTOP_MODULATE;
  const GLint m[4] = {textured ? 1 : 0, s.alphaTest ? 1 : 0, static_cast<GLint>(s.alphaFunc),
                      static_cast<GLint>(s.alphaRef)};
  gl.Uniform4iv(d->uMode, 1, m);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, textured ? s.texture : 0);
  if (textured) {
    // Filtering is a property of the texture object, so it is set again on each textured draw to
    // follow the current state.
    const GLint filter = s.linear ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }
  if (s.blendEnable) {
    gl.Enable(GL_BLEND);
    // The alpha factors zero and one leave the buffer's own alpha as it was; only colour is
    // blended.
    gl.BlendFuncSeparate(Factor(s.sourceBlend), Factor(s.destBlend), GL_ZERO, GL_ONE);
  } else {
    gl.Disable(GL_BLEND);
  }
  gl.BindVertexArray(d->vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, d->vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d->vertices.size() * sizeof(GlVertex)), d->vertices.data(),
                GL_STREAM_DRAW);
  gl.DrawArrays(mode, 0, static_cast<GLsizei>(d->vertices.size()));
  // A line lights both its ends.
  if (type == D3DPT_LINELIST) {
    // Packs the second end of each line to the front: vertices 1, 3 and 5 move to slots 0, 1 and
    // 2. The slot written is never ahead of the one read, so nothing is lost. GL's line rule
    // leaves out the end pixel, and these points fill it.
    for (std::size_t i = 1; i < d->vertices.size(); i += 2) d->vertices[i / 2] = d->vertices[i];
    d->vertices.resize(d->vertices.size() / 2);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d->vertices.size() * sizeof(GlVertex)),
                  d->vertices.data(), GL_STREAM_DRAW);
    gl.DrawArrays(GL_POINTS, 0, static_cast<GLsizei>(d->vertices.size()));
  }
}

}  // namespace platd3d

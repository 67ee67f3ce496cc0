// The board library's OpenGL backend: two RGBA colour buffers drawn through
// one shader that does the colour and alpha combine, the palette lookup, the
// filter and the chroma key; textures are read from the core's texture memory
// when first sourced after a download. Draws of the same state are batched
// into one call; a swap shows the back buffer through the gamma table.
#include <cstring>
#include <map>
#include <unordered_map>

#include "Platform/PlatDisplay.h"
#include "Platform/PlatGl.h"
#include "Platform/PlatGlideLocal.h"

namespace {

// Positions arrive in pixels with y running down, while GL's clip space runs up, so y is flipped.
// On a 640 x 480 screen the point (320, 120) becomes (0, 0.5). The top line of the picture
// therefore sits in the last row of the GL buffer, which is why the read and write paths reverse
// rows.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aSt;
uniform vec2 uScreen;
out vec4 vColor;
out vec2 vSt;
void main() {
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
  vColor = aColor;
  vSt = aSt;
}
)";

// Texels are palette indices, so the bilinear path looks up four colours first and mixes those;
// mixing indices would give unrelated colours. In Combine, function 0 yields zero, 1 the local
// value, 2 the local alpha, 3 other times factor, and higher values add local to that product:
// with factor 4 (one), other 0.3 and local 0.5, function 4 gives 0.8. The key test rounds to 8
// bits so that float error can't spoil an exact match, and it looks at the texture's colour when
// one is read, else at the combined colour.
const char* const kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vSt;
uniform sampler2D uTexels;
uniform sampler2D uPalette;
uniform ivec4 uColor;   // function, factor, local, other
uniform ivec4 uAlpha;
uniform ivec4 uMisc;    // texture read, bilinear, chroma key, inverts (1 colour, 2 alpha)
uniform vec4 uConstant;
uniform vec4 uChroma;
uniform vec2 uTexSize;
out vec4 oColor;

vec4 Texel(ivec2 p) {
  p = clamp(p, ivec2(0), ivec2(uTexSize) - 1);
  int i = int(texelFetch(uTexels, p, 0).r * 255.0 + 0.5);
  return texelFetch(uPalette, ivec2(i, 0), 0);
}

vec4 Sample() {
  vec2 p = vSt * uTexSize;
  if (uMisc.y == 0) return Texel(ivec2(floor(p)));
  p -= 0.5;
  ivec2 i = ivec2(floor(p));
  vec2 f = p - floor(p);
  return mix(mix(Texel(i), Texel(i + ivec2(1, 0)), f.x), mix(Texel(i + ivec2(0, 1)), Texel(i + ivec2(1, 1)), f.x), f.y);
}

vec4 Local(int source) { return source == 0 ? vColor : uConstant; }
vec4 Other(int source, vec4 tex) { return source == 0 ? vColor : (source == 1 ? tex : uConstant); }

vec3 Factor(int factor, vec4 local, vec4 other) {
  if (factor == 0) return vec3(0.0);
  if (factor == 1) return local.rgb;
  if (factor == 2) return vec3(other.a);
  if (factor == 3) return vec3(local.a);
  return vec3(1.0);
}

vec4 Combine(ivec4 m, vec4 tex) {
  vec4 local = Local(m.z), other = Other(m.w, tex);
  vec3 f = Factor(m.y, local, other);
  if (m.x == 0) return vec4(0.0);
  if (m.x == 1) return local;
  if (m.x == 2) return vec4(local.a);
  if (m.x == 3) return vec4(f, f.x) * other;
  return vec4(f, f.x) * other + local;
}

void main() {
  vec4 tex = uMisc.x != 0 ? Sample() : vec4(0.0);
  vec3 rgb = Combine(uColor, tex).rgb;
  float a = Combine(uAlpha, tex).a;
  if ((uMisc.w & 1) != 0) rgb = 1.0 - rgb;
  if ((uMisc.w & 2) != 0) a = 1.0 - a;
  if (uMisc.z != 0) {
    vec3 keyed = uMisc.x != 0 ? tex.rgb : rgb;
    if (all(equal(ivec3(keyed * 255.0 + 0.5), ivec3(uChroma.rgb * 255.0 + 0.5)))) discard;
  }
  oColor = vec4(clamp(rgb, 0.0, 1.0), clamp(a, 0.0, 1.0));
}
)";

// Needs no vertex data: vertex ids 0 to 3 give the corners (-1,-1), (1,-1), (-1,1) and (1,1),
// which cover the window as a four-vertex strip. vUv runs 0 to 1 without a flip, since the colour
// buffers already have GL's row order.
const char* const kPresentVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Uploaded byte for byte, so the layout must match the attribute offsets 0, 8 and 12 set in Build.
// Positions are in pixels, and u and v are fractions of the texture's size.
struct GlVertex {
  float x, y;
  u32 argb;
  float u, v;
};
static_assert(sizeof(GlVertex) == 20);

// What one batch shares; draws that match join it.
struct Key {
  u32 kind;  // 0 triangles, 1 lines, 2 points
  // The first four words of color and alpha are function, factor, local and other for the shader;
  // the fifth is the invert flag, which Apply folds into uMisc.
  u32 color[5], alpha[5], blend[2], constant, chromaOn, chromaValue;
  // Negative means the draw reads no texture; the four fields after it then stay zero.
  i32 tmu;
  u32 address, width, height, filter;
  // Comparing raw bytes works because the members are all 4-byte integers, which leaves no
  // padding. A smaller or wider member could bring in padding bytes and make equal keys differ.
  bool operator==(const Key& o) const { return std::memcmp(this, &o, sizeof(Key)) == 0; }
};

// A nonzero name with valid false is a GL texture whose texels are out of date: TextureOf refills
// it instead of creating another.
struct Texture {
  GLuint name = 0;
  bool valid = false;
};

// Packs height in bits 0-9, width in 10-19, the address from bit 20 and the unit from bit 56. Unit
// 1, address 0x1000, 256 x 128 gives 0x0100000100040080. TexturesChanged unpacks the sizes again,
// so both places must change together, and a size has to stay below 1024.
u64 TextureKey(i32 tmu, u32 address, u32 width, u32 height) {
  return static_cast<u64>(tmu) << 56 | static_cast<u64>(address) << 20 | static_cast<u64>(width) << 10 | height;
}

GLenum BlendFactor(u32 f) {
  switch (f) {
    case GR_BLEND_ZERO: return GL_ZERO;
    case GR_BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case GR_BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case GR_BLEND_DST_ALPHA: return GL_DST_ALPHA;
    case GR_BLEND_ONE: return GL_ONE;
    case GR_BLEND_ONE_MINUS_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case GR_BLEND_ONE_MINUS_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    default: return GL_ONE;
  }
}

class GlBackend final : public platglide::Backend {
 public:
  bool Open(PlatHwnd window, i32 width, i32 height, std::string* why) override;
  void Close() override;
  void Clear(u32 color) override;
  void Draw(const PlatGlideDraw& draw) override;
  void Swap(u32 interval) override;
  void Finish() override;
  bool ReadBack(std::vector<u8>* rgba) override;
  void TexturesChanged(i32 tmu, u32 start, u32 end) override;
  void PaletteChanged() override { paletteDirty_ = true; }
  void GammaChanged() override { gammaDirty_ = true; }
  void RecordPresented() override;
  bool WriteFront(const u8* bgra) override;

 private:
  bool Build(std::string* why);
  void Flush();
  void Apply(const Key& k);
  GLuint TextureOf(i32 tmu, u32 address, u32 width, u32 height);
  bool ReadBuffer(int index, std::vector<u8>* rgba);
  void Present(int index, u32 interval);
  // Static because the display layer takes a plain function pointer; it finds its object through
  // gActive.
  static bool ReadFront(std::vector<u8>* rgb);

  PlatGlContext* context_ = nullptr;
  PlatHwnd window_ = 0;
  i32 width_ = 0, height_ = 0;
  GLuint program_ = 0, present_ = 0, vao_ = 0, vbo_ = 0, emptyVao_ = 0;
  GLuint palette_ = 0, gamma_ = 0, blank_ = 0;
  GLuint fbo_[2] = {}, color_[2] = {};
  // The buffer being drawn, 0 or 1; back_ ^ 1 is the one shown last.
  int back_ = 0;
  // GL reports a uniform it can't find as -1 and ignores writes to that location.
  GLint uScreen_ = -1, uColor_ = -1, uAlpha_ = -1, uMisc_ = -1, uConstant_ = -1, uChroma_ = -1, uTexSize_ = -1;
  // Both start true because Build creates the two lookup textures without data. Flush uploads the
  // palette and Swap the gamma table.
  bool paletteDirty_ = true, gammaDirty_ = true;
  bool applied_ = false;
  Key current_{};
  Key pendingKey_{};
  // Vertices waiting for one draw call; they all belong to pendingKey_, so Draw must flush before
  // it changes that key.
  std::vector<GlVertex> pending_;
  std::size_t vboSize_ = 0, vboAt_ = 0;
  std::unordered_map<u64, Texture> textures_;
  // Per unit, the keys of the created textures sorted by start address, so that a changed range
  // can be searched without walking textures_.
  std::map<u32, std::vector<u64>> byAddress_[3];
};

GlBackend* gActive = nullptr;

GLuint MakeTexture(GLenum internal, i32 w, i32 h, GLenum format, const void* data) {
  return PlatGlNewTexture(internal, w, h, format, GL_UNSIGNED_BYTE, data);
}

bool GlBackend::Build(std::string* why) {
  const PlatGlApi& gl = PlatGl();
  program_ = PlatGlBuildProgram(kVertexShader, kFragmentShader, why);
  // Skipped when the first program failed, so why keeps the first error.
  present_ = program_ ? PlatGlBuildProgram(kPresentVertex, kPlatGlGammaPresentFragment, why) : 0;
  if (!program_ || !present_) return false;
  uScreen_ = gl.GetUniformLocation(program_, "uScreen");
  uColor_ = gl.GetUniformLocation(program_, "uColor");
  uAlpha_ = gl.GetUniformLocation(program_, "uAlpha");
  uMisc_ = gl.GetUniformLocation(program_, "uMisc");
  uConstant_ = gl.GetUniformLocation(program_, "uConstant");
  uChroma_ = gl.GetUniformLocation(program_, "uChroma");
  uTexSize_ = gl.GetUniformLocation(program_, "uTexSize");
  // Uniform1i writes to the program in use, so each program is selected before its samplers are
  // set. Both share one scheme: unit 0 holds the picture, unit 1 the 256-entry lookup table.
  gl.UseProgram(present_);
  gl.Uniform1i(gl.GetUniformLocation(present_, "uFrame"), 0);
  gl.Uniform1i(gl.GetUniformLocation(present_, "uGamma"), 1);
  gl.UseProgram(program_);
  gl.Uniform1i(gl.GetUniformLocation(program_, "uTexels"), 0);
  gl.Uniform1i(gl.GetUniformLocation(program_, "uPalette"), 1);
  gl.Uniform2f(uScreen_, static_cast<float>(width_), static_cast<float>(height_));

  gl.GenVertexArrays(1, &vao_);
  gl.GenVertexArrays(1, &emptyVao_);
  // The vertex array records the attribute setup that follows, and each pointer call captures the
  // buffer bound at that moment. Both binds must therefore come before the VertexAttribPointer
  // calls.
  gl.BindVertexArray(vao_);
  gl.GenBuffers(1, &vbo_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  vboSize_ = 1 << 20;
  vboAt_ = 0;
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboSize_), nullptr, GL_STREAM_DRAW);
  gl.EnableVertexAttribArray(0);
  gl.EnableVertexAttribArray(1);
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(0));
  // A little-endian 0xAARRGGBB word lies in memory as B, G, R, A; the GL_BGRA size makes GL hand
  // it to the shader as RGBA, scaled to 0..1.
  gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex), reinterpret_cast<void*>(8));
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(12));

  palette_ = MakeTexture(GL_RGBA8, 256, 1, GL_RGBA, nullptr);
  gamma_ = MakeTexture(GL_RGBA8, 256, 1, GL_RGBA, nullptr);
  const u8 zero = 0;
  blank_ = MakeTexture(GL_R8, 1, 1, GL_RED, &zero);
  for (int i = 0; i < 2; ++i) {
    color_[i] = MakeTexture(GL_RGBA8, width_, height_, GL_RGBA, nullptr);
    gl.GenFramebuffers(1, &fbo_[i]);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_[i]);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_[i], 0);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      if (why) *why = "the colour buffers are incomplete";
      return false;
    }
    // The colour textures were made without data, so both are cleared before anything can show or
    // blend with them.
    gl.ClearColor(0, 0, 0, 0);
    gl.Clear(GL_COLOR_BUFFER_BIT);
  }
  back_ = 0;
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_[back_]);
  gl.Viewport(0, 0, width_, height_);
  // From here on draws and clears leave the stored alpha alone. This has to follow the clears
  // above, which set that alpha to 0.
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  paletteDirty_ = gammaDirty_ = true;
  applied_ = false;
  return true;
}

bool GlBackend::Open(PlatHwnd window, i32 width, i32 height, std::string* why) {
  context_ = PlatGlCreateContext(window, why);
  if (!context_) return false;
  window_ = window;
  // Stored before Build, which takes the size of the colour buffers and the uScreen value from
  // these fields.
  width_ = width;
  height_ = height;
  // Close copes with a half-built backend, so a failure at any step of Build is undone here.
  if (!Build(why)) {
    Close();
    return false;
  }
  // Set only after success, so ReadFront never sees a backend that failed to open.
  gActive = this;
  return true;
}

void GlBackend::Close() {
  if (!context_) return;
  // Detached first, before the buffers that ReadFront reads are deleted.
  PlatDisplayDetachRgb(&GlBackend::ReadFront);
  if (gActive == this) gActive = nullptr;
  // A window already gone took its drawing with it: no GL call is made then.
  if (!PlatGlMakeCurrent(context_)) {
    textures_.clear();
    for (auto& m : byAddress_) m.clear();
    pending_.clear();
    PlatGlDeleteContext(context_);
    context_ = nullptr;
    window_ = 0;
    return;
  }
  const PlatGlApi& gl = PlatGl();
  for (auto& [key, t] : textures_)
    if (t.name) gl.DeleteTextures(1, &t.name);
  textures_.clear();
  // The index goes together with textures_: a key left behind would make the lookup in
  // TexturesChanged create an empty entry.
  for (auto& m : byAddress_) m.clear();
  // GL ignores the name 0 in these delete calls, so objects Build never reached need no test.
  gl.DeleteTextures(2, color_);
  gl.DeleteFramebuffers(2, fbo_);
  GLuint more[3] = {palette_, gamma_, blank_};
  gl.DeleteTextures(3, more);
  gl.DeleteBuffers(1, &vbo_);
  GLuint arrays[2] = {vao_, emptyVao_};
  gl.DeleteVertexArrays(2, arrays);
  if (program_) gl.DeleteProgram(program_);
  if (present_) gl.DeleteProgram(present_);
  program_ = present_ = vao_ = vbo_ = emptyVao_ = palette_ = gamma_ = blank_ = 0;
  color_[0] = color_[1] = fbo_[0] = fbo_[1] = 0;
  pending_.clear();
  PlatGlDeleteContext(context_);
  context_ = nullptr;
  window_ = 0;
}

GLuint GlBackend::TextureOf(i32 tmu, u32 address, u32 width, u32 height) {
  const std::vector<u8>& memory = platglide::Memory(tmu);
  const u64 bytes = static_cast<u64>(width) * height;
  const u64 key = TextureKey(tmu, address, width, height);
  auto [it, fresh] = textures_.try_emplace(key);
  Texture& t = it->second;
  if (t.valid) return t.name;
  // Starts as zeros, so the part of a texture that reaches past the end of the unit's memory reads
  // as palette index 0.
  std::vector<u8> texels(bytes, 0);
  if (address < memory.size())
    std::memcpy(texels.data(), memory.data() + address,
                address + bytes <= memory.size() ? bytes : memory.size() - address);
  const PlatGlApi& gl = PlatGl();
  // The size is part of the key, so a stale texture keeps its storage and only its texels are
  // replaced. The key enters byAddress_ on creation alone, which keeps it there once.
  if (!t.name) {
    t.name = MakeTexture(GL_R8, static_cast<i32>(width), static_cast<i32>(height), GL_RED, texels.data());
    byAddress_[tmu][address].push_back(key);
  } else {
    gl.BindTexture(GL_TEXTURE_2D, t.name);
    // Rows are tightly packed; with GL's default alignment of 4 a texture 1 or 2 texels wide would
    // be read with gaps.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<i32>(width), static_cast<i32>(height), GL_RED,
                     GL_UNSIGNED_BYTE, texels.data());
  }
  t.valid = true;
  return t.name;
}

void GlBackend::TexturesChanged(i32 tmu, u32 start, u32 end) {
  if (tmu < 0 || tmu > 2) return;
  // A texture is at most 65536 bytes: only those starting that far before
  // the change can reach it.
  auto& index = byAddress_[tmu];
  bool hit = false;
  // The test keeps the unsigned subtraction from wrapping: a change at 0x30000 searches from
  // 0x20000, one at 0x800 from 0.
  for (auto it = index.lower_bound(start > 65536 ? start - 65536 : 0); it != index.end() && it->first < end; ++it)
    for (u64 key : it->second) {
      Texture& t = textures_[key];
      const u64 size = ((key >> 10) & 1023) * (key & 1023);
      // The end is exclusive: a 64 x 256 texture at 0x1000 ends at 0x5000, so a change starting at
      // 0x5000 leaves it valid.
      if (t.valid && it->first + size > start) {
        // Draws already queued go out while the cached texels still count as valid, so they keep
        // the old picture. One flush is enough, since it empties the queue.
        if (!hit) Flush();
        hit = true;
        t.valid = false;
      }
    }
}

void GlBackend::Apply(const Key& k) {
  const PlatGlApi& gl = PlatGl();
  if (applied_ && current_ == k) return;
  gl.UseProgram(program_);
  const GLint color[4] = {static_cast<GLint>(k.color[0]), static_cast<GLint>(k.color[1]),
                          static_cast<GLint>(k.color[2]), static_cast<GLint>(k.color[3])};
  const GLint alpha[4] = {static_cast<GLint>(k.alpha[0]), static_cast<GLint>(k.alpha[1]),
                          static_cast<GLint>(k.alpha[2]), static_cast<GLint>(k.alpha[3])};
  const GLint misc[4] = {k.tmu >= 0 ? 1 : 0, k.filter == GR_TEXTUREFILTER_BILINEAR ? 1 : 0,
                         static_cast<GLint>(k.chromaOn), static_cast<GLint>((k.color[4] ? 1 : 0) | (k.alpha[4] ? 2 : 0))};
  gl.Uniform4iv(uColor_, 1, color);
  gl.Uniform4iv(uAlpha_, 1, alpha);
  gl.Uniform4iv(uMisc_, 1, misc);
  // Splits 0xRRGGBBAA from the top byte down: 0xFF800040 becomes about 1.0, 0.5, 0.0, 0.25.
  auto rgba = [](u32 c, float* out) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<float>((c >> (24 - 8 * i)) & 0xFF) / 255.0f;
  };
  float c[4], key[4];
  rgba(k.constant, c);
  rgba(k.chromaValue, key);
  gl.Uniform4f(uConstant_, c[0], c[1], c[2], c[3]);
  gl.Uniform4f(uChroma_, key[0], key[1], key[2], key[3]);
  gl.Uniform2f(uTexSize_, static_cast<float>(k.width ? k.width : 1), static_cast<float>(k.height ? k.height : 1));
  // Unit 0 must be active before TextureOf runs, because its refill path binds on the active unit
  // and unit 1 holds the palette.
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, k.tmu >= 0 ? TextureOf(k.tmu, k.address, k.width, k.height) : blank_);
  // One and zero simply replace the destination, so blending can be switched off.
  if (k.blend[0] == GR_BLEND_ONE && k.blend[1] == GR_BLEND_ZERO) {
    gl.Disable(GL_BLEND);
  } else {
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(BlendFactor(k.blend[0]), BlendFactor(k.blend[1]), GL_ONE, GL_ZERO);
  }
  current_ = k;
  applied_ = true;
}

void GlBackend::Flush() {
  if (pending_.empty() || !context_) return;
  const PlatGlApi& gl = PlatGl();
  if (paletteDirty_) {
    u8 bytes[1024];
    const u32* p = platglide::Palette();
    for (int i = 0; i < 256; ++i) {
      // Reorders 0xFFRRGGBB into R, G, B bytes: 0xFF102030 becomes 0x10, 0x20, 0x30, with alpha
      // fixed at 255.
      bytes[i * 4] = static_cast<u8>(p[i] >> 16);
      bytes[i * 4 + 1] = static_cast<u8>(p[i] >> 8);
      bytes[i * 4 + 2] = static_cast<u8>(p[i]);
      bytes[i * 4 + 3] = 255;
    }
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, palette_);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    paletteDirty_ = false;
  }
  // Bound on every flush, since Present leaves the gamma table on this unit.
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, palette_);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_[back_]);
  gl.Viewport(0, 0, width_, height_);
  // Forces Apply through its full path: an equal key can still name a texture whose memory has
  // changed, and only that path calls TextureOf.
  applied_ = false;
  Apply(pendingKey_);
  gl.BindVertexArray(vao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = pending_.size() * sizeof(GlVertex);
  // Batches are appended to the buffer one after another. One larger than the whole buffer doubles
  // it until it fits: 60000 vertices are 1200000 bytes, so 1048576 grows to 2097152.
  if (bytes > vboSize_) {
    while (vboSize_ < bytes) vboSize_ *= 2;
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboSize_), nullptr, GL_STREAM_DRAW);
    vboAt_ = 0;
  } else if (vboAt_ + bytes > vboSize_) {
    // Out of room: asking for new storage of the same size lets GL keep the old block for draws
    // still in progress, and writing restarts at 0.
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboSize_), nullptr, GL_STREAM_DRAW);
    vboAt_ = 0;
  }
  gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vboAt_), static_cast<GLsizeiptr>(bytes), pending_.data());
  const GLenum mode = pendingKey_.kind == 0 ? GL_TRIANGLES : pendingKey_.kind == 1 ? GL_LINES : GL_POINTS;
  // The division is exact because vboAt_ only advances by whole 20-byte vertices.
  gl.DrawArrays(mode, static_cast<GLint>(vboAt_ / sizeof(GlVertex)), static_cast<GLsizei>(pending_.size()));
  vboAt_ += bytes;
  pending_.clear();
}

void GlBackend::Draw(const PlatGlideDraw& d) {
  if (!context_) return;
  // Zeroed first because keys are compared bytewise, and fields left unset must match between
  // draws.
  Key k{};
  std::memcpy(k.color, d.colorMode, sizeof(k.color));
  std::memcpy(k.alpha, d.alphaMode, sizeof(k.alpha));
  k.blend[0] = d.blend[0];
  k.blend[1] = d.blend[1];
  k.constant = d.constant;
  k.chromaOn = d.chromaOn;
  k.chromaValue = d.chromaValue;
  k.tmu = d.tmu;
  // Texture fields are copied only when a texture is read, so untextured draws with different
  // leftover addresses still share a batch.
  if (d.tmu >= 0) {
    k.address = d.address;
    k.width = d.width;
    k.height = d.height;
    k.filter = d.filter;
  }
  k.kind = d.primitive == GR_POINTS ? 2 : (d.primitive == GR_LINES || d.primitive == GR_LINE_STRIP) ? 1 : 0;
  // Texel units: 256 along the longer side.
  float su = 1.0f / 256.0f, sv = 1.0f / 256.0f;
  if (d.tmu >= 0) {
    // For a 256 x 64 texture su is 1/256 and sv is 1/64, so t = 32 gives 0.5, which the shader
    // turns into row 32. For 64 x 64 both are 1/256, and s = 128 lands on texel 32.
    const u32 large = d.width > d.height ? d.width : d.height;
    su = 1.0f / (256.0f * d.width / large);
    sv = 1.0f / (256.0f * d.height / large);
  }
  // The offset of 0.5 moves points and lines to pixel centres; triangles pass 0. A q of zero
  // counts as 1 to avoid dividing by it.
  auto convert = [&](const PlatGlideVertex& v, float offset) {
    const float q = v.q != 0.0f ? v.q : 1.0f;
    return GlVertex{v.x + offset, v.y + offset, v.argb, v.s / q * su, v.t / q * sv};
  };
  // Must run before pendingKey_ is replaced, as Flush draws the queued vertices with that key.
  if (!(pendingKey_ == k) && !pending_.empty()) Flush();
  pendingKey_ = k;
  const auto& vs = d.vertices;
  const std::size_t n = vs.size();
  switch (d.primitive) {
    case GR_POINTS:
      for (const auto& v : vs) pending_.push_back(convert(v, 0.5f));
      break;
    case GR_LINES:
    case GR_LINE_STRIP: {
      const std::size_t step = d.primitive == GR_LINES ? 2 : 1;
      for (std::size_t i = 0; i + 1 < n; i += step) {
        pending_.push_back(convert(vs[i], 0.5f));
        pending_.push_back(convert(vs[i + 1], 0.5f));
      }
      // Both ends are lit: the far ones as points of their own.
      Flush();
      // GL leaves out the last pixel of a line. The points need a key of their own kind, so the
      // lines are flushed first and the points stay queued under the new key.
      Key point = k;
      point.kind = 2;
      pendingKey_ = point;
      // Separate lines each have a far end at an odd index. In a strip each inner end is lit by
      // the next segment's start, so only the last vertex needs a point.
      if (d.primitive == GR_LINES)
        for (std::size_t i = 1; i < n; i += 2) pending_.push_back(convert(vs[i], 0.5f));
      else if (n >= 2)
        pending_.push_back(convert(vs[n - 1], 0.5f));
      break;
    }
    case GR_TRIANGLES:
      // Vertices left over after the last full triangle are dropped: 7 vertices draw 2 triangles.
      for (std::size_t i = 0; i + 2 < n; i += 3)
        for (int j = 0; j < 3; ++j) pending_.push_back(convert(vs[i + j], 0.0f));
      break;
    case GR_TRIANGLE_STRIP:
      // Strips and fans are spelled out as separate triangles so that they can share a batch with
      // other triangle draws. A strip of 5 vertices becomes 3 triangles, or 9 queued vertices.
      for (std::size_t i = 0; i + 2 < n; ++i) {
        pending_.push_back(convert(vs[i], 0.0f));
        pending_.push_back(convert(vs[i + 1], 0.0f));
        pending_.push_back(convert(vs[i + 2], 0.0f));
      }
      break;
    case GR_TRIANGLE_FAN:
    case GR_POLYGON:
      // Each triangle starts at vertex 0: 5 vertices give (0,1,2), (0,2,3) and (0,3,4).
      for (std::size_t i = 1; i + 1 < n; ++i) {
        pending_.push_back(convert(vs[0], 0.0f));
        pending_.push_back(convert(vs[i], 0.0f));
        pending_.push_back(convert(vs[i + 1], 0.0f));
      }
      break;
    default: break;
  }
}

void GlBackend::Clear(u32 color) {
  if (!context_) return;
  // Queued draws came before the clear, so they must reach the buffer before it.
  Flush();
  const PlatGlApi& gl = PlatGl();
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_[back_]);
  // The low byte of the colour is not used: the colour mask blocks alpha writes, for clears as
  // well.
  gl.ClearColor(static_cast<float>(color >> 24) / 255.0f, static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                static_cast<float>((color >> 8) & 0xFF) / 255.0f, 0.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
}

void GlBackend::Swap(u32 interval) {
  if (!context_) return;
  Flush();
  const PlatGlApi& gl = PlatGl();
  if (gammaDirty_) {
    u8 bytes[1024];
    for (int i = 0; i < 256; ++i) {
      bytes[i * 4] = platglide::Gamma(0)[i];
      bytes[i * 4 + 1] = platglide::Gamma(1)[i];
      bytes[i * 4 + 2] = platglide::Gamma(2)[i];
      bytes[i * 4 + 3] = 255;
    }
    gl.ActiveTexture(GL_TEXTURE1);
    gl.BindTexture(GL_TEXTURE_2D, gamma_);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    gammaDirty_ = false;
  }
  Present(back_, interval);
  // The buffer just shown becomes the front one. Drawing goes on in the other, which still holds
  // its earlier picture, as nothing here clears it.
  back_ ^= 1;
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_[back_]);
  gl.Viewport(0, 0, width_, height_);
  applied_ = false;
}

// Leaves the window's framebuffer, its viewport, the present program and disabled blending behind.
// Callers must bind the back buffer again, reset the viewport and clear applied_.
void GlBackend::Present(int index, u32 interval) {
  const PlatGlApi& gl = PlatGl();
  i32 w = 0, h = 0;
  PlatGlDrawableSize(context_, &w, &h);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.Viewport(0, 0, w, h);
  gl.Disable(GL_BLEND);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.UseProgram(present_);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, color_[index]);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, gamma_);
  // The core profile refuses to draw without a vertex array bound, even when the shader reads no
  // attributes.
  gl.BindVertexArray(emptyVao_);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  PlatGlSwap(context_, interval);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

bool GlBackend::WriteFront(const u8* bgra) {
  if (!context_ || !bgra) return false;
  Flush();
  const PlatGlApi& gl = PlatGl();
  // GL's rows run from the bottom.
  const std::size_t pitch = static_cast<std::size_t>(width_) * 4;
  std::vector<u8> rows(pitch * static_cast<std::size_t>(height_));
  for (i32 y = 0; y < height_; ++y) std::memcpy(rows.data() + (height_ - 1 - y) * pitch, bgra + y * pitch, pitch);
  // back_ is not switched here, so the frame being drawn carries on in its own buffer after the
  // front one is shown again.
  const int front = back_ ^ 1;
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, color_[front]);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
  Present(front, 0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_[back_]);
  gl.Viewport(0, 0, width_, height_);
  applied_ = false;
  RecordPresented();
  return true;
}

void GlBackend::Finish() {
  if (!context_) return;
  Flush();
  PlatGl().Finish();
}

bool GlBackend::ReadBuffer(int index, std::vector<u8>* rgba) {
  if (!context_) return false;
  // Draws still queued have to land first, or they would be missing from the pixels read.
  Flush();
  const PlatGlApi& gl = PlatGl();
  std::vector<u8> rows(static_cast<std::size_t>(width_) * height_ * 4);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_[index]);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // Restores the back buffer as the target, since index may name the front one.
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_[back_]);
  // GL's rows run from the bottom.
  rgba->resize(rows.size());
  const std::size_t pitch = static_cast<std::size_t>(width_) * 4;
  for (i32 y = 0; y < height_; ++y)
    std::memcpy(rgba->data() + y * pitch, rows.data() + (height_ - 1 - y) * pitch, pitch);
  return true;
}

bool GlBackend::ReadBack(std::vector<u8>* rgba) { return ReadBuffer(back_, rgba); }

// The colour buffers hold values from before the gamma step, which Present applies only on the way
// to the window. The same tables are applied here, so the result matches what was shown. Fails
// when no backend is open.
bool GlBackend::ReadFront(std::vector<u8>* rgb) {
  GlBackend* b = gActive;
  std::vector<u8> rgba;
  if (!b || !b->ReadBuffer(b->back_ ^ 1, &rgba)) return false;
  rgb->resize(rgba.size() / 4 * 3);
  for (std::size_t i = 0, o = 0; i < rgba.size(); i += 4) {
    (*rgb)[o++] = platglide::Gamma(0)[rgba[i]];
    (*rgb)[o++] = platglide::Gamma(1)[rgba[i + 1]];
    (*rgb)[o++] = platglide::Gamma(2)[rgba[i + 2]];
  }
  return true;
}

void GlBackend::RecordPresented() {
  if (!context_) return;
  // Passes the reader function rather than pixels, so this call itself reads nothing back.
  PlatDisplayPresentRgb(window_, static_cast<u32>(width_), static_cast<u32>(height_), &GlBackend::ReadFront);
}

}  // namespace

namespace platglide {

// The caller owns the object. It holds no GL resources until Open succeeds, and Close is what
// releases them.
Backend* MakeGlBackend() { return new GlBackend; }

}  // namespace platglide

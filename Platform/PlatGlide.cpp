// The board library's state: every call lands here, is logged when the
// recording backend is on, and is kept; draws go to the OpenGL backend.
#include "Platform/PlatGlide.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "Platform/PlatGl.h"
#include "Platform/PlatGlideLocal.h"

namespace {

// Holds the state of the emulated board in one State object and routes draws either to a recorded
// list or to the OpenGL backend. The state setters mostly just store values; BeginDraw snapshots
// them into a draw record, AddVertex decodes the caller's vertices through the stored byte
// offsets, and EndDraw records or forwards the result. GrGlideInit must run before GrSstWinOpen,
// and opening a window resets the draw state, so combine, layout and texture source settings
// belong after the open. Texture memory, palette and gamma survive that reset, and the platglide
// accessors at the end expose them live.
struct Tmu {
  std::vector<u8> memory;
  bool sourced = false;
  u32 address = 0;
  GrTexInfo info{};
  u32 filter = GR_TEXTUREFILTER_POINT_SAMPLED;
  u32 combine[2] = {GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO};  // rgb function, factor
};

// Byte offsets into a caller's vertex. -1 marks a component as absent, and AddVertex then
// substitutes a default.
struct Layout {
  i32 xy = -1, pargb = -1, q0 = -1, st0 = -1, q1 = -1, st1 = -1;
};

struct State {
  PlatGlideBoard board;
  bool recording = false;
  // Countdowns of forced failures: an attempt that reaches the check while its count is non-zero
  // fails and uses up one.
  u32 failOpens = 0, failCloses = 0, failLocks = 0;
  bool initialized = false;
  bool open = false;
  // Context numbers start at 1 because GrSstWinOpen returns 0 for failure.
  u32 context = 0, nextContext = 1;
  PlatHwnd window = 0;
  i32 width = 0, height = 0;
  Layout layout;
  // Function, factor, local, other, invert. BeginDraw copies the whole array into
  // PlatGlideDraw::colorMode using that array's size, so the two must keep the same length and
  // order.
  u32 color[5] = {GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                  GR_COMBINE_OTHER_ITERATED, 0};
  u32 alpha[5] = {GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                  GR_COMBINE_OTHER_ITERATED, 0};
  u32 blend[2] = {GR_BLEND_ONE, GR_BLEND_ZERO};
  u32 chromaOn = 0, chromaValue = 0;
  u32 constant = 0;
  u32 dither = GR_DITHER_4x4;
  Tmu tmu[3];
  u32 palette[256] = {};
  u8 gamma[3][256] = {};
  std::vector<std::string> log;
  std::vector<PlatGlideDraw> draws;
  // The draw being assembled. Reusing one record lets its vertex vector keep its capacity from
  // draw to draw, but only one draw can be in progress at a time.
  PlatGlideDraw scratch;
  // The 16-bit pixels a read lock hands out. The caller holds a raw pointer into it, so it must
  // not be resized while the lock is held.
  std::vector<u16> lfb;
  std::vector<u8> lfbWrite;  // a write lock's front buffer, 0xAARRGGBB words
  bool locked = false;
  bool lockedWrite = false;
  std::vector<u8> recorded;  // the recording backend's colour buffer, RGBA
  std::unique_ptr<platglide::Backend> gl;
};

// Built on first use and never deleted, so it stays usable while other static objects are being
// destroyed. The gamma table starts as the identity.
State& S() {
  static State* s = [] {
    State* n = new State;
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 256; ++i) n->gamma[c][i] = static_cast<u8>(i);
    return n;
  }();
  return *s;
}

// Declared apart from the definition because GCC does not accept the attribute after a
// definition's declarator. It makes the compiler check the arguments against the format.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Does no formatting unless recording. Lines are cut to 255 characters plus the terminator.
void Log(const char* format, ...) {
  State& s = S();
  if (!s.recording) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  s.log.emplace_back(line);
}

// Returns null while recording, which is how the entry points skip backend work with a plain null
// test. Otherwise the backend is created at the first request and then kept.
platglide::Backend* Gl() {
  State& s = S();
  if (s.recording) return nullptr;
  if (!s.gl) s.gl.reset(platglide::MakeGlBackend());
  return s.gl.get();
}

// The board's unit count is supplied from outside and may exceed the array, hence the second bound
// of 3.
bool ValidTmu(i32 tmu) { return tmu >= 0 && tmu < S().board.tmus && tmu < 3; }

// Gives a newly opened window known state. Texture memory, palette and gamma are left alone.
void ResetDrawState() {
  State& s = S();
  s.layout = Layout{};
  s.color[0] = s.alpha[0] = GR_COMBINE_FUNCTION_LOCAL;
  // Zero stands for the zero factor, the iterated local and other sources, and no inversion, so
  // one loop covers all four remaining slots.
  for (int i = 1; i < 5; ++i) s.color[i] = s.alpha[i] = 0;
  s.blend[0] = GR_BLEND_ONE;
  s.blend[1] = GR_BLEND_ZERO;
  s.chromaOn = s.chromaValue = s.constant = 0;
  s.dither = GR_DITHER_4x4;
  for (Tmu& t : s.tmu) {
    t.sourced = false;
    t.filter = GR_TEXTUREFILTER_POINT_SAMPLED;
    t.combine[0] = GR_COMBINE_FUNCTION_LOCAL;
    t.combine[1] = GR_COMBINE_FACTOR_ZERO;
  }
}

// Copies the bytes rather than casting the pointer, since a caller's offset need not be aligned
// for a float.
float ReadFloat(const u8* v, i32 offset, float fallback) {
  if (offset < 0) return fallback;
  float f;
  std::memcpy(&f, v + offset, 4);
  return f;
}

// The unit whose texel the colour path reads: unit 1's when unit 0 passes it
// through.
i32 TexelUnit() {
  const Tmu& t0 = S().tmu[0];
  // With function 3 and factor 8 on unit 0, its output is simply what unit 1 delivers, so the
  // answer is 1; other combinations give 0.
  return t0.combine[0] == GR_COMBINE_FUNCTION_SCALE_OTHER && t0.combine[1] == GR_COMBINE_FACTOR_ONE ? 1 : 0;
}

// Looks only at the "other" source, slot 3. One of the colour or alpha paths naming the texture is
// enough.
bool ReadsTexture() {
  const State& s = S();
  return s.color[3] == GR_COMBINE_OTHER_TEXTURE || s.alpha[3] == GR_COMBINE_OTHER_TEXTURE;
}

// Snapshots the current state into the scratch record and returns a reference to it. The next
// BeginDraw overwrites that record, so it must be finished with EndDraw first.
PlatGlideDraw& BeginDraw(u32 primitive) {
  State& s = S();
  PlatGlideDraw& d = s.scratch;
  d.primitive = primitive;
  d.vertices.clear();
  std::memcpy(d.colorMode, s.color, sizeof(d.colorMode));
  std::memcpy(d.alphaMode, s.alpha, sizeof(d.alphaMode));
  d.blend[0] = s.blend[0];
  d.blend[1] = s.blend[1];
  d.constant = s.constant;
  d.chromaOn = s.chromaOn;
  d.chromaValue = s.chromaValue;
  // The scratch record still holds the previous draw's texture, so it is cleared before deciding
  // whether this draw has one.
  d.tmu = -1;
  d.address = d.width = d.height = d.filter = 0;
  if (ReadsTexture()) {
    const i32 unit = TexelUnit();
    // TexelUnit can answer 1 on a board with a single unit, and a unit may not have been sourced
    // since the window opened; either way the draw goes out untextured.
    if (ValidTmu(unit) && s.tmu[unit].sourced) {
      const Tmu& t = s.tmu[unit];
      d.tmu = unit;
      d.address = t.address;
      PlatGlideTexSize(&t.info, &d.width, &d.height);
      d.filter = t.filter;
      // A description outside the allowed level or aspect range has size 0 and counts as no
      // texture.
      if (d.width == 0) d.tmu = -1;
    }
  }
  return d;
}

// Appends one decoded vertex. It needs d.tmu to pick the coordinate set, so BeginDraw has to come
// first.
void AddVertex(PlatGlideDraw& d, const void* vertex) {
  const State& s = S();
  const u8* v = static_cast<const u8*>(vertex);
  PlatGlideVertex out{};
  out.x = ReadFloat(v, s.layout.xy, 0.0f);
  // y sits 4 bytes after x. The test keeps a disabled offset at -1; adding 4 blindly would make it
  // 3 and read stray bytes.
  out.y = ReadFloat(v, s.layout.xy >= 0 ? s.layout.xy + 4 : -1, 0.0f);
  if (s.layout.pargb >= 0)
    std::memcpy(&out.argb, v + s.layout.pargb, 4);
  else
    out.argb = 0xFFFFFFFFu;
  // Unit 1 uses its own s, t and q when its coordinates are enabled and otherwise borrows unit
  // 0's. q follows the same choice as s and t, and is 1 when its offset is disabled.
  const bool one = d.tmu == 1 && s.layout.st1 >= 0;
  const i32 st = one ? s.layout.st1 : s.layout.st0, q = one ? s.layout.q1 : s.layout.q0;
  out.q = ReadFloat(v, q, 1.0f);
  out.s = ReadFloat(v, st, 0.0f);
  out.t = ReadFloat(v, st >= 0 ? st + 4 : -1, 0.0f);
  d.vertices.push_back(out);
}

// Drops the draw if no window is open or no vertex was added, for example when a pointer array
// held only nulls.
void EndDraw(PlatGlideDraw& d) {
  State& s = S();
  if (!s.open || d.vertices.empty()) return;
  if (s.recording) {
    // Stores a copy, so reusing the scratch record cannot alter earlier draws.
    s.draws.push_back(d);
    return;
  }
  if (platglide::Backend* b = Gl()) b->Draw(d);
}

// ---- the entry points ----------------------------------------------------------------

void GuGammaCorrectionRGB(float red, float green, float blue) {
  Log("guGammaCorrectionRGB %g %g %g", red, green, blue);
  State& s = S();
  const float g[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c) {
    // Zero, negative, infinite and NaN gammas all fall back to exponent 1, the identity curve.
    const double exponent = g[c] > 0.0f && std::isfinite(g[c]) ? 1.0 / g[c] : 1.0;
    for (int i = 0; i < 256; ++i) {
      // Adding 0.5 makes the cast round to nearest. With gamma 2, entry 64 gives 255 * sqrt(64 /
      // 255) = 127.75, then 128.25, stored as 128.
      const double v = 255.0 * std::pow(i / 255.0, exponent) + 0.5;
      s.gamma[c][i] = static_cast<u8>(v > 255.0 ? 255 : v);
    }
  }
  if (platglide::Backend* b = Gl()) b->GammaChanged();
}

void GrDrawPoint(const void* point) {
  Log("grDrawPoint");
  // Logging comes before the argument check, so the log also shows calls that draw nothing.
  if (!point) return;
  PlatGlideDraw& d = BeginDraw(GR_POINTS);
  AddVertex(d, point);
  EndDraw(d);
}

void GrDrawLine(const void* a, const void* b) {
  Log("grDrawLine");
  if (!a || !b) return;
  PlatGlideDraw& d = BeginDraw(GR_LINES);
  AddVertex(d, a);
  AddVertex(d, b);
  EndDraw(d);
}

void GrDrawTriangle(const void* a, const void* b, const void* c) {
  Log("grDrawTriangle");
  if (!a || !b || !c) return;
  PlatGlideDraw& d = BeginDraw(GR_TRIANGLES);
  AddVertex(d, a);
  AddVertex(d, b);
  AddVertex(d, c);
  EndDraw(d);
}

void GrVertexLayout(u32 param, i32 offset, u32 mode) {
  Log("grVertexLayout %u %d %u", param, offset, mode);
  Layout& l = S().layout;
  // A mode other than enable, or an offset outside 0 to 1024, disables the component instead of
  // leaving its old offset in place.
  const i32 at = mode == GR_PARAM_ENABLE && offset >= 0 && offset <= 1024 ? offset : -1;
  switch (param) {
    case GR_PARAM_XY: l.xy = at; break;
    case GR_PARAM_PARGB: l.pargb = at; break;
    case GR_PARAM_Q0: l.q0 = at; break;
    case GR_PARAM_ST0: l.st0 = at; break;
    case GR_PARAM_Q1: l.q1 = at; break;
    case GR_PARAM_ST1: l.st1 = at; break;
    default: break;
  }
}

void GrDrawVertexArray(u32 mode, u32 count, void* pointers) {
  Log("grDrawVertexArray %u %u", mode, count);
  // More than 4096 vertices rejects the whole draw; it is not truncated.
  if (!pointers || count == 0 || count > 4096) return;
  PlatGlideDraw& d = BeginDraw(mode);
  void* const* list = static_cast<void* const*>(pointers);
  // Here the caller passes an array of vertex pointers. Null entries are skipped, so the draw may
  // hold fewer than count vertices.
  for (u32 i = 0; i < count; ++i)
    if (list[i]) AddVertex(d, list[i]);
  EndDraw(d);
}

void GrDrawVertexArrayContiguous(u32 mode, u32 count, void* vertices, u32 stride) {
  Log("grDrawVertexArrayContiguous %u %u %u", mode, count, stride);
  if (!vertices || count == 0 || count > 4096) return;
  PlatGlideDraw& d = BeginDraw(mode);
  // The index is widened before multiplying so that, with a 64-bit size_t, a large stride cannot
  // wrap at 32 bits.
  for (u32 i = 0; i < count; ++i) AddVertex(d, static_cast<const u8*>(vertices) + static_cast<std::size_t>(i) * stride);
  EndDraw(d);
}

void GrBufferClear(u32 color, u32 alpha, u32 depth) {
  Log("grBufferClear 0x%08X %u %u", color, alpha, depth);
  State& s = S();
  if (!s.open) return;
  if (s.recording) {
    // The colour is 0xRRGGBBAA but its low byte is ignored in favour of the alpha argument:
    // 0x11223344 with alpha 255 is stored as 11 22 33 FF.
    for (std::size_t i = 0; i < s.recorded.size(); i += 4) {
      s.recorded[i] = static_cast<u8>(color >> 24);
      s.recorded[i + 1] = static_cast<u8>(color >> 16);
      s.recorded[i + 2] = static_cast<u8>(color >> 8);
      s.recorded[i + 3] = static_cast<u8>(alpha);
    }
    return;
  }
  if (platglide::Backend* b = Gl()) b->Clear(color);
}

void GrBufferSwap(u32 interval) {
  Log("grBufferSwap %u", interval);
  if (!S().open) return;
  if (platglide::Backend* b = Gl()) b->Swap(interval);
}

void GrFinish() {
  Log("grFinish");
  if (!S().open) return;
  if (platglide::Backend* b = Gl()) b->Finish();
}

u32 GrSstWinOpen(u32 window, i32 resolution, i32 refresh, i32 colorFormat, i32 origin, i32 colorBuffers,
                 i32 auxBuffers) {
  Log("grSstWinOpen %u %d %d %d %d %d %d", window, resolution, refresh, colorFormat, origin, colorBuffers,
      auxBuffers);
  State& s = S();
  // Checked ahead of the failure countdown, so opening twice or before GrGlideInit does not use up
  // a forced failure. An unsupported resolution, tested later, does.
  if (s.open || !s.initialized) return 0;
  if (s.failOpens) {
    --s.failOpens;
    return 0;
  }
  i32 w = 0, h = 0;
  if (resolution == GR_RESOLUTION_640x480) {
    w = 640;
    h = 480;
  } else if (resolution == GR_RESOLUTION_800x600) {
    w = 800;
    h = 600;
  } else {
    return 0;
  }
  // Runs before the backend is asked, so a failed backend open also loses the earlier draw state.
  ResetDrawState();
  if (!s.recording) {
    std::string why;
    if (!Gl()->Open(window, w, h, &why)) return 0;
  } else {
    s.recorded.assign(static_cast<std::size_t>(w) * h * 4, 0);
  }
  // Set only once the backend or the recording buffer is ready, because draws, clears and locks
  // test this flag.
  s.open = true;
  s.window = window;
  s.width = w;
  s.height = h;
  s.context = s.nextContext++;
  // After the counter wraps, 0 is skipped because it would read as a failed open.
  if (s.nextContext == 0) s.nextContext = 1;
  return s.context;
}

// Shared by closing, shutdown and switching backends; does nothing without a window. Gl() chooses
// by the recording flag, so this must run before that flag changes or the wrong backend is
// addressed.
void CloseWindow() {
  State& s = S();
  if (!s.open) return;
  if (platglide::Backend* b = Gl()) b->Close();
  s.open = false;
  s.window = 0;
  s.locked = false;
}

i32 GrSstWinClose(u32 context) {
  Log("grSstWinClose %u", context);
  State& s = S();
  // Tested before the context, so a forced failure is used up even by a call with a wrong context
  // or no window.
  if (s.failCloses) {
    --s.failCloses;
    return 0;
  }
  if (!s.open || context != s.context) return 0;
  CloseWindow();
  return 1;
}

void GrSstSelect(i32 which) { Log("grSstSelect %d", which); }

void GrAlphaBlendFunction(u32 rgbSource, u32 rgbDestination, u32 alphaSource, u32 alphaDestination) {
  Log("grAlphaBlendFunction %u %u %u %u", rgbSource, rgbDestination, alphaSource, alphaDestination);
  // Only the colour factors are kept; the two alpha factors reach the log and nothing else.
  S().blend[0] = rgbSource;
  S().blend[1] = rgbDestination;
}

void GrAlphaCombine(u32 function, u32 factor, u32 local, u32 other, i32 invert) {
  Log("grAlphaCombine %u %u %u %u %d", function, factor, local, other, invert);
  u32* a = S().alpha;
  // invert is reduced to 0 or 1, so recorded draws compare equal whichever non-zero value the
  // caller passes.
  a[0] = function, a[1] = factor, a[2] = local, a[3] = other, a[4] = invert ? 1 : 0;
}

void GrColorCombine(u32 function, u32 factor, u32 local, u32 other, i32 invert) {
  Log("grColorCombine %u %u %u %u %d", function, factor, local, other, invert);
  u32* c = S().color;
  c[0] = function, c[1] = factor, c[2] = local, c[3] = other, c[4] = invert ? 1 : 0;
}

void GrChromakeyMode(u32 mode) {
  Log("grChromakeyMode %u", mode);
  S().chromaOn = mode == GR_CHROMAKEY_ENABLE ? 1 : 0;
}

void GrChromakeyValue(u32 color) {
  Log("grChromakeyValue 0x%08X", color);
  S().chromaValue = color;
}

// Clipping, colour mask and the depth calls below are logged only; no state is kept and draws are
// not affected.
void GrClipWindow(u32 minX, u32 minY, u32 maxX, u32 maxY) { Log("grClipWindow %u %u %u %u", minX, minY, maxX, maxY); }
void GrColorMask(i32 rgb, i32 alpha) { Log("grColorMask %d %d", rgb, alpha); }

void GrConstantColorValue(u32 color) {
  Log("grConstantColorValue 0x%08X", color);
  S().constant = color;
}

void GrDepthBufferFunction(u32 function) { Log("grDepthBufferFunction %u", function); }
void GrDepthBufferMode(u32 mode) { Log("grDepthBufferMode %u", mode); }
void GrDepthMask(i32 mask) { Log("grDepthMask %d", mask); }

void GrDitherMode(u32 mode) {
  Log("grDitherMode %u", mode);
  // Not part of a draw's snapshot; it is read back through PlatGlideDitherMode.
  S().dither = mode;
}

void GrLoadGammaTable(u32 entries, const u32* red, const u32* green, const u32* blue) {
  Log("grLoadGammaTable %u", entries);
  // The upper limit also keeps i * entries below within 32 bits: 255 * 65536 is 16711680.
  if (entries == 0 || entries > 65536 || !red || !green || !blue) return;
  State& s = S();
  const u32* tables[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c)
    for (u32 i = 0; i < 256; ++i) {
      // Resamples a table of another length to 256 entries by scaling the index down: with 32
      // entries, i = 255 reads entry 31; with 1024 it reads entry 1020.
      const u32 v = tables[c][i * entries / 256];
      s.gamma[c][i] = static_cast<u8>(v > 255 ? 255 : v);
    }
  if (platglide::Backend* b = Gl()) b->GammaChanged();
}

u32 GrGet(u32 query, u32 bytes, i32* values) {
  Log("grGet %u %u", query, bytes);
  State& s = S();
  // The result is the number of bytes written: 4 on success, or 0 with *values untouched.
  if (!values || bytes < 4) return 0;
  i32 v = 0;
  switch (query) {
    // A recording board answers without probing OpenGL; otherwise 0 boards are reported when
    // OpenGL is not available.
    case GR_NUM_BOARDS: v = s.recording || PlatGlAvailable() ? s.board.boards : 0; break;
    case GR_NUM_TMU: v = s.board.tmus; break;
    case GR_TEXTURE_ALIGN: v = static_cast<i32>(s.board.alignment); break;
    case GR_MEMORY_UMA: v = static_cast<i32>(s.board.uma); break;
    case GR_GAMMA_TABLE_ENTRIES:
      if (!s.board.gammaQueries) return 0;
      v = 256;
      break;
    case GR_BITS_GAMMA:
      if (!s.board.gammaQueries) return 0;
      v = 8;
      break;
    default: return 0;
  }
  *values = v;
  return 4;
}

const char* GrGetString(u32 query) {
  Log("grGetString %u", query);
  return "";
}

void* GrGetProcAddress(const char* name) {
  // Passing null to %s is undefined, hence the substitute text.
  Log("grGetProcAddress %s", name ? name : "null");
  return nullptr;
}

void GrEnable(u32 mode) { Log("grEnable %u", mode); }
void GrDisable(u32 mode) { Log("grDisable %u", mode); }
void GrCoordinateSpace(u32 mode) { Log("grCoordinateSpace %u", mode); }

// Counts the largest level only, at 1 byte a texel for P_8 and 2 for other formats. A 256x128 P_8
// texture takes 32768 bytes; an invalid description takes 0.
u32 TexBytes(const GrTexInfo* info) {
  u32 w = 0, h = 0;
  PlatGlideTexSize(info, &w, &h);
  return w * h * (info && info->format == GR_TEXFMT_P_8 ? 1 : 2);
}

u32 GrTexTextureMemRequired(u32 evenOdd, const GrTexInfo* info) {
  Log("grTexTextureMemRequired %u", evenOdd);
  return TexBytes(info);
}

u32 GrTexMinAddress(i32 tmu) {
  Log("grTexMinAddress %d", tmu);
  return 0;
}

u32 GrTexMaxAddress(i32 tmu) {
  Log("grTexMaxAddress %d", tmu);
  // This is the unit's size, one past its last byte, and 0 for a unit the board lacks.
  return ValidTmu(tmu) ? S().board.tmuBytes : 0;
}

void GrTexSource(i32 tmu, u32 address, u32 evenOdd, const GrTexInfo* info) {
  Log("grTexSource %d %u %u %d %d %u", tmu, address, evenOdd, info ? info->largeLodLog2 : 0,
      info ? info->aspectRatioLog2 : 0, info ? info->format : 0);
  if (!ValidTmu(tmu) || !info) return;
  Tmu& t = S().tmu[tmu];
  t.sourced = true;
  t.address = address;
  t.info = *info;
  // Texels are read from the unit's memory, so the caller's pointer is dropped rather than kept
  // beyond the call.
  t.info.data = nullptr;
}

void GrTexCombine(i32 tmu, u32 rgbFunction, u32 rgbFactor, u32 alphaFunction, u32 alphaFactor, i32 rgbInvert,
                  i32 alphaInvert) {
  Log("grTexCombine %d %u %u %u %u %d %d", tmu, rgbFunction, rgbFactor, alphaFunction, alphaFactor, rgbInvert,
      alphaInvert);
  if (!ValidTmu(tmu)) return;
  // Only the colour function and factor are kept, since TexelUnit needs just those two to tell
  // whether unit 0 passes unit 1 through.
  S().tmu[tmu].combine[0] = rgbFunction;
  S().tmu[tmu].combine[1] = rgbFactor;
}

void GrTexFilterMode(i32 tmu, u32 minify, u32 magnify) {
  Log("grTexFilterMode %d %u %u", tmu, minify, magnify);
  // The magnify filter stands for both cases; minify is only logged.
  if (ValidTmu(tmu)) S().tmu[tmu].filter = magnify;
}

void GrTexDownloadMipMap(i32 tmu, u32 address, u32 evenOdd, const GrTexInfo* info) {
  Log("grTexDownloadMipMap %d %u %u %d %d %u", tmu, address, evenOdd, info ? info->largeLodLog2 : 0,
      info ? info->aspectRatioLog2 : 0, info ? info->format : 0);
  if (!ValidTmu(tmu) || !info || !info->data) return;
  std::vector<u8>& memory = S().tmu[tmu].memory;
  // Held in 64 bits so that address + size cannot wrap in the test below.
  const u64 size = TexBytes(info);
  // Before GrGlideInit the memory is empty, so this also drops downloads made too early.
  if (address >= memory.size() || size == 0) return;
  // A texture running past the end is cut: 65536 bytes at 0x3FFF00 in a 0x400000 unit copies only
  // 256.
  const u64 n = address + size > memory.size() ? memory.size() - address : size;
  std::memcpy(memory.data() + address, info->data, n);
  // The changed range is passed as start and exclusive end, after the copy, so the backend sees
  // the new bytes.
  if (platglide::Backend* b = Gl()) b->TexturesChanged(tmu, address, static_cast<u32>(address + n));
}

void GrTexDownloadTable(u32 type, const void* data) {
  Log("grTexDownloadTable %u", type);
  if (type != GR_TEXTABLE_PALETTE || !data) return;
  // Copies 1024 bytes whatever the caller holds, so data must point to 256 full entries.
  std::memcpy(S().palette, data, sizeof(S().palette));
  if (platglide::Backend* b = Gl()) b->PaletteChanged();
}

void GrTexMipMapMode(i32 tmu, u32 mode, i32 lodBlend) { Log("grTexMipMapMode %d %u %d", tmu, mode, lodBlend); }

i32 GrLfbLock(u32 type, u32 buffer, u32 writeMode, u32 origin, i32 pixelPipeline, GrLfbInfo* info) {
  Log("grLfbLock %u %u %u %u %d", type, buffer, writeMode, origin, pixelPipeline);
  State& s = S();
  // One lock at a time, whether for reading or writing.
  if (!info || !s.open || s.locked) return 0;
  if (type == GR_LFB_WRITE_ONLY) {
    // Only the front buffer in 32-bit words: what a movie frame is copied into.
    if (buffer != GR_BUFFER_FRONTBUFFER || writeMode != GR_LFBWRITEMODE_8888 || s.width <= 0 || s.height <= 0) return 0;
    // Reached only by a request that would otherwise succeed, so rejected arguments do not use up
    // a forced failure.
    if (s.failLocks) {
      --s.failLocks;
      return 0;
    }
    // The caller gets a zeroed frame, not the current picture; pixels left unwritten go out as
    // zero at unlock.
    s.lfbWrite.assign(static_cast<std::size_t>(s.width) * s.height * 4, 0);
    info->lfbPtr = s.lfbWrite.data();
    info->strideInBytes = static_cast<u32>(s.width) * 4;
    info->writeMode = GR_LFBWRITEMODE_8888;
    info->origin = GR_ORIGIN_UPPER_LEFT;
    s.locked = s.lockedWrite = true;
    return 1;
  }
  if (type != GR_LFB_READ_ONLY) return 0;
  if (s.failLocks) {
    --s.failLocks;
    return 0;
  }
  std::vector<u8> rgba;
  if (s.recording)
    rgba = s.recorded;
  else if (!Gl()->ReadBack(&rgba))
    return 0;
  const std::size_t n = static_cast<std::size_t>(s.width) * s.height;
  // Refuses a read-back whose size does not match the window, as the loop below indexes by window
  // size.
  if (rgba.size() != n * 4) return 0;
  s.lfb.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const u8* p = &rgba[i * 4];
    // Keeps the top 5, 6 and 5 bits: FF 80 08 becomes 31 << 11 | 32 << 5 | 1, which is 0xFC01.
    s.lfb[i] = static_cast<u16>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
  }
  // Points at a converted snapshot, so writing through it does not change the picture.
  info->lfbPtr = s.lfb.data();
  info->strideInBytes = static_cast<u32>(s.width) * 2;
  info->writeMode = GR_LFBWRITEMODE_565;
  info->origin = GR_ORIGIN_UPPER_LEFT;
  s.locked = true;
  return 1;
}

i32 GrLfbUnlock(u32 type, u32 buffer) {
  Log("grLfbUnlock %u %u", type, buffer);
  State& s = S();
  // Type and buffer are only logged; they are not compared with those of the lock.
  if (!s.locked) return 0;
  s.locked = false;
  if (s.lockedWrite) {
    s.lockedWrite = false;
    if (s.recording) {
      s.recorded.resize(s.lfbWrite.size());
      for (std::size_t i = 0; i + 3 < s.lfbWrite.size(); i += 4) {
        // A 0xAARRGGBB word lies in little-endian memory as B, G, R, A, so red and blue trade
        // places to give RGBA. Alpha is forced to 255.
        s.recorded[i] = s.lfbWrite[i + 2];
        s.recorded[i + 1] = s.lfbWrite[i + 1];
        s.recorded[i + 2] = s.lfbWrite[i];
        s.recorded[i + 3] = 255;
      }
    } else if (platglide::Backend* b = Gl()) {
      b->WriteFront(s.lfbWrite.data());
    }
  }
  return 1;
}

void GrGlideInit() {
  Log("grGlideInit");
  State& s = S();
  s.initialized = true;
  // Each call zeroes texture memory and sizes it for the current board, so a repeated init wipes
  // downloads. Units the board lacks get no bytes.
  for (int t = 0; t < 3; ++t) s.tmu[t].memory.assign(t < s.board.tmus ? s.board.tmuBytes : 0, 0);
}

void GrGlideShutdown() {
  Log("grGlideShutdown");
  CloseWindow();
  // Blocks new window opens until the next GrGlideInit; texture memory keeps its contents.
  S().initialized = false;
}

// Casting to void* lets functions of different signatures share one table; a caller must cast back
// to the exact type before calling.
#define VQ_EXPORT(name, fn) {name, reinterpret_cast<void*>(&fn)}
// Names carry the 32-bit stdcall suffix, the argument size in bytes: three 4-byte arguments give
// @12. Renderer lookups are by these strings, so a changed signature needs its suffix changed too.
const PlatModuleExport kExports[] = {
    VQ_EXPORT("_guGammaCorrectionRGB@12", GuGammaCorrectionRGB),
    VQ_EXPORT("_grDrawPoint@4", GrDrawPoint),
    VQ_EXPORT("_grDrawLine@8", GrDrawLine),
    VQ_EXPORT("_grDrawTriangle@12", GrDrawTriangle),
    VQ_EXPORT("_grVertexLayout@12", GrVertexLayout),
    VQ_EXPORT("_grDrawVertexArray@12", GrDrawVertexArray),
    VQ_EXPORT("_grDrawVertexArrayContiguous@16", GrDrawVertexArrayContiguous),
    VQ_EXPORT("_grBufferClear@12", GrBufferClear),
    VQ_EXPORT("_grBufferSwap@4", GrBufferSwap),
    VQ_EXPORT("_grFinish@0", GrFinish),
    VQ_EXPORT("_grSstWinOpen@28", GrSstWinOpen),
    VQ_EXPORT("_grSstWinClose@4", GrSstWinClose),
    VQ_EXPORT("_grSstSelect@4", GrSstSelect),
    VQ_EXPORT("_grAlphaBlendFunction@16", GrAlphaBlendFunction),
    VQ_EXPORT("_grAlphaCombine@20", GrAlphaCombine),
    VQ_EXPORT("_grChromakeyMode@4", GrChromakeyMode),
    VQ_EXPORT("_grChromakeyValue@4", GrChromakeyValue),
    VQ_EXPORT("_grClipWindow@16", GrClipWindow),
    VQ_EXPORT("_grColorCombine@20", GrColorCombine),
    VQ_EXPORT("_grColorMask@8", GrColorMask),
    VQ_EXPORT("_grConstantColorValue@4", GrConstantColorValue),
    VQ_EXPORT("_grDepthBufferFunction@4", GrDepthBufferFunction),
    VQ_EXPORT("_grDepthBufferMode@4", GrDepthBufferMode),
    VQ_EXPORT("_grDepthMask@4", GrDepthMask),
    VQ_EXPORT("_grDitherMode@4", GrDitherMode),
    VQ_EXPORT("_grLoadGammaTable@16", GrLoadGammaTable),
    VQ_EXPORT("_grGet@12", GrGet),
    VQ_EXPORT("_grGetString@4", GrGetString),
    VQ_EXPORT("_grGetProcAddress@4", GrGetProcAddress),
    VQ_EXPORT("_grEnable@4", GrEnable),
    VQ_EXPORT("_grDisable@4", GrDisable),
    VQ_EXPORT("_grCoordinateSpace@4", GrCoordinateSpace),
    VQ_EXPORT("_grTexTextureMemRequired@8", GrTexTextureMemRequired),
    VQ_EXPORT("_grTexMinAddress@4", GrTexMinAddress),
    VQ_EXPORT("_grTexMaxAddress@4", GrTexMaxAddress),
    VQ_EXPORT("_grTexSource@16", GrTexSource),
    VQ_EXPORT("_grTexCombine@28", GrTexCombine),
    VQ_EXPORT("_grTexFilterMode@12", GrTexFilterMode),
    VQ_EXPORT("_grTexDownloadMipMap@16", GrTexDownloadMipMap),
    VQ_EXPORT("_grTexDownloadTable@8", GrTexDownloadTable),
    VQ_EXPORT("_grTexMipMapMode@12", GrTexMipMapMode),
    VQ_EXPORT("_grLfbLock@24", GrLfbLock),
    VQ_EXPORT("_grLfbUnlock@8", GrLfbUnlock),
    VQ_EXPORT("_grGlideInit@0", GrGlideInit),
    VQ_EXPORT("_grGlideShutdown@0", GrGlideShutdown),
};
#undef VQ_EXPORT
// Ties the table to the literal count in kModule; adding an entry means changing both numbers.
static_assert(sizeof(kExports) / sizeof(kExports[0]) == 45);

const PlatModuleTable kModule = {"glide3x.dll", kExports, 45};

}  // namespace

void PlatGlideTexSize(const GrTexInfo* info, u32* width, u32* height) {
  *width = *height = 0;
  // These bounds also keep the shifts below in range.
  if (!info || info->largeLodLog2 < 0 || info->largeLodLog2 > 8 || info->aspectRatioLog2 < -3 ||
      info->aspectRatioLog2 > 3)
    return;
  const u32 large = 1u << info->largeLodLog2;
  // A positive aspect shrinks the height and a negative one the width: level 8 with aspect 1 is
  // 256x128, with aspect -1 it is 128x256.
  const i32 a = info->aspectRatioLog2;
  *width = a >= 0 ? large : large >> -a;
  *height = a <= 0 ? large : large >> a;
  // A small level with a steep aspect can shift a side to nothing, as level 1 with aspect 3 gives
  // 2x0; both sides then become 0 so callers can test either.
  if (*width == 0 || *height == 0) *width = *height = 0;
}

const PlatModuleTable* PlatGlideModule() { return &kModule; }

void PlatGlideUseRecording(const PlatGlideBoard& board) {
  State& s = S();
  // Closes through the backend that opened the window, so it must precede the switch of the flag.
  CloseWindow();
  s.recording = true;
  // Texture memory keeps its old size until the next GrGlideInit applies the new board.
  s.board = board;
  s.failOpens = s.failCloses = s.failLocks = 0;
  s.log.clear();
  s.draws.clear();
}

void PlatGlideUseDefault() {
  State& s = S();
  // The flag still names the old backend at this point, as the close requires.
  CloseWindow();
  s.recording = false;
  s.board = PlatGlideBoard{};
  s.failOpens = s.failCloses = s.failLocks = 0;
  s.log.clear();
  s.draws.clear();
}

bool PlatGlideIsRecording() { return S().recording; }

void PlatGlideFailNext(u32 opens, u32 closes, u32 locks) {
  State& s = S();
  // Replaces the remaining counts rather than adding to them, so zeros cancel pending failures.
  s.failOpens = opens;
  s.failCloses = closes;
  s.failLocks = locks;
}

// A reference to the live log, which grows with later calls and empties when cleared or when the
// backend is switched; copy it to keep a snapshot.
const std::vector<std::string>& PlatGlideCallLog() { return S().log; }
const std::vector<PlatGlideDraw>& PlatGlideDraws() { return S().draws; }

void PlatGlideClearLog() {
  S().log.clear();
  S().draws.clear();
}

// A unit outside 0 to 2 yields unit 0's memory, so the reference is valid for any argument.
const std::vector<u8>& PlatGlideTextureMemory(i32 tmu) { return S().tmu[tmu >= 0 && tmu < 3 ? tmu : 0].memory; }

void PlatGlideGammaTable(u8 red[256], u8 green[256], u8 blue[256]) {
  std::memcpy(red, S().gamma[0], 256);
  std::memcpy(green, S().gamma[1], 256);
  std::memcpy(blue, S().gamma[2], 256);
}

u32 PlatGlideDitherMode() { return S().dither; }

void PlatGlideRecordPresented() {
  if (!S().open) return;
  if (platglide::Backend* b = Gl()) b->RecordPresented();
}

namespace platglide {

// The backend's view of the live bytes. The unit is not checked here and must be 0 to 2;
// GrGlideInit may reallocate the storage, so data pointers should not be held across it.
const std::vector<u8>& Memory(i32 tmu) { return S().tmu[tmu].memory; }
const u32* Palette() { return S().palette; }
// Channels 0, 1 and 2 are red, green and blue, with 256 entries each.
const u8* Gamma(int channel) { return S().gamma[channel]; }

}  // namespace platglide

/*
 * Makes OpenGL contexts on SDL windows and keeps one process-wide table of entry points for them.
 * The probe and PlatGlCreateContext both go through MakeContext, which creates the context, pins
 * the loaded libraries, refills the table and checks the version. The probe does this once on a
 * hidden window and keeps its result, while real contexts remember their window so that later
 * calls can tell when it is gone. The program and texture helpers call through the table, so they
 * need a current context.
 */
#include "Platform/PlatGl.h"

#include <dlfcn.h>
#include <link.h>

#include <mutex>
#include <set>
#include <string>

#include "Platform/PlatWindowLocal.h"

struct PlatGlContext {
  SDL_Window* window;
  // Looked up in SDL instead of following the window pointer, which may dangle once the window is
  // destroyed.
  u32 windowId;  // to tell whether the window still lives
  SDL_GLContext gl;
};

namespace {

PlatGlApi gApi;
bool gLoaded = false;

std::set<std::string> LoadedObjects() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        // The main program reports an empty name and is skipped.
        if (info->dlpi_name && *info->dlpi_name) static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

// The driver libraries loaded for a context stay loaded to the end,
// so what they keep for the process stays reachable rather than orphaned by
// an unload at SDL's shut-down.
void PinLoadedObjects() {
  // NOLOAD loads nothing new; together with NODELETE it marks an object already in memory as never
  // to be unloaded. The names are gathered first, so dlopen is not called from inside the
  // iteration.
  for (const std::string& name : LoadedObjects()) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// Taken afresh for every context: the library SDL loads may have been
// unloaded and loaded again since the last one.
bool LoadApi(std::string* reason) {
// Turns each list entry into a lookup, such as GetString into "glGetString". The first missing
// name ends LoadApi with false, leaving the later entries as they were.
#define VQ_GL_LOAD(type, name)                                                          \
  gApi.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                \
  if (!gApi.name) {                                                                     \
    if (reason) *reason = "the driver lacks gl" #name;                                  \
    return false;                                                                       \
  }
  VQ_GL_FUNCTIONS(VQ_GL_LOAD)
#undef VQ_GL_LOAD
  gLoaded = true;
  return true;
}

// A 3.3 core context on the window, current; null with the reason.
SDL_GLContext MakeContext(SDL_Window* window, std::string* reason) {
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (!gl) {
    if (reason) *reason = SDL_GetError();
    return nullptr;
  }
  PinLoadedObjects();
  if (!LoadApi(reason)) {
    SDL_GL_DeleteContext(gl);
    return nullptr;
  }
  GLint major = 0, minor = 0;
  // The version can be asked only now, since GetIntegerv itself comes from the table just loaded.
  gApi.GetIntegerv(GL_MAJOR_VERSION, &major);
  gApi.GetIntegerv(GL_MINOR_VERSION, &minor);
  // 3.2 is refused, while 3.3 and 4.0 pass: the minor number counts only when the major is 3.
  if (major < 3 || (major == 3 && minor < 3)) {
    if (reason) *reason = "version " + std::to_string(major) + "." + std::to_string(minor) + " is below 3.3";
    SDL_GL_DeleteContext(gl);
    return nullptr;
  }
  return gl;
}

struct Probe {
  bool done = false;
  bool ok = false;
  std::string line;
};
Probe gProbe;

void RunProbe() {
  // Set before any attempt, so a failure is final too and the probe is not run again.
  gProbe.done = true;
  std::string why;
  auto fail = [&](const std::string& reason) { gProbe.line = "Graphics: no OpenGL 3.3 core context: " + reason; };
  if (PlatLayerIsHeadless()) return fail("the layer is headless");
  std::string driver;
  if (!PlatLayerFindDisplay(&driver)) return fail(driver.empty() ? "no display" : "no display (SDL's " + driver + ")");
  // SDL reads these attributes when it creates the window, so they must be set before
  // SDL_CreateWindow.
  platgl::SetContextAttributes();
  SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!w) return fail(SDL_GetError());
  SDL_GLContext gl = MakeContext(w, &why);
  if (!gl) {
    SDL_DestroyWindow(w);
    return fail(why);
  }
  const char* version = reinterpret_cast<const char*>(gApi.GetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(gApi.GetString(GL_RENDERER));
  gProbe.ok = true;
  // Copies the driver's strings while the context that owns them still exists.
  gProbe.line = std::string("Graphics: OpenGL ") + (version ? version : "?") + ", " + (renderer ? renderer : "?");
  SDL_GL_MakeCurrent(w, nullptr);
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(w);
}

}  // namespace

namespace platgl {

void SetContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

}  // namespace platgl

bool PlatGlAvailable() {
  if (!gProbe.done) RunProbe();
  return gProbe.ok;
}

const std::string& PlatGlProbeLine() {
  // Called for its side effect: the first call runs the probe that fills the line.
  PlatGlAvailable();
  return gProbe.line;
}

PlatGlContext* PlatGlCreateContext(PlatHwnd window, std::string* reason) {
  SDL_Window* sdl = platwin::SdlWindowOf(window);
  if (!sdl || !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL)) {
    if (reason) *reason = "the window is no OpenGL window";
    return nullptr;
  }
  SDL_GLContext gl = MakeContext(sdl, reason);
  if (!gl) return nullptr;
  // The window is borrowed, not owned; the caller frees the result with PlatGlDeleteContext.
  return new PlatGlContext{sdl, SDL_GetWindowID(sdl), gl};
}

namespace {

bool WindowLives(const PlatGlContext* context) {
  // A new window at the same address has another id, so the old id finds nothing and the context
  // counts as orphaned.
  return context->windowId && SDL_GetWindowFromID(context->windowId) == context->window;
}

}  // namespace

void PlatGlDeleteContext(PlatGlContext* context) {
  if (!context) return;
  // Unbinds before deleting, without handing SDL a dead window. The calling thread is left with no
  // current context, even if a different one was current.
  SDL_GL_MakeCurrent(WindowLives(context) ? context->window : nullptr, nullptr);
  SDL_GL_DeleteContext(context->gl);
  delete context;
}

bool PlatGlMakeCurrent(PlatGlContext* context) {
  return context && WindowLives(context) && SDL_GL_MakeCurrent(context->window, context->gl) == 0;
}

void PlatGlDrawableSize(PlatGlContext* context, i32* width, i32* height) {
  int w = 0, h = 0;
  // A null context or a dead window gives 0 x 0.
  if (context && WindowLives(context)) SDL_GL_GetDrawableSize(context->window, &w, &h);
  *width = w;
  *height = h;
}

void PlatGlSwap(PlatGlContext* context, u32 interval) {
  if (!context || !WindowLives(context)) return;
  // SDL applies the interval to the current context, so this context should be current here. Any
  // nonzero interval becomes 1.
  SDL_GL_SetSwapInterval(interval ? 1 : 0);
  SDL_GL_SwapWindow(context->window);
}

const char* const kPlatGlGammaPresentFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uFrame;
uniform sampler2D uGamma;
out vec4 oColor;
void main() {
  ivec3 i = ivec3(texture(uFrame, vUv).rgb * 255.0 + 0.5);
  oColor = vec4(texelFetch(uGamma, ivec2(i.r, 0), 0).r, texelFetch(uGamma, ivec2(i.g, 0), 0).g,
                texelFetch(uGamma, ivec2(i.b, 0), 0).b, 1.0);
}
)";

GLuint PlatGlBuildProgram(const char* vertex, const char* fragment, std::string* why) {
  const PlatGlApi& gl = PlatGl();
  // Compiles one stage and returns 0 on failure, with the shader deleted and up to 1023 characters
  // of the log in why.
  auto stage = [&](GLenum type, const char* source) -> GLuint {
    GLuint s = gl.CreateShader(type);
    gl.ShaderSource(s, 1, &source, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = "";
      gl.GetShaderInfoLog(s, sizeof(log), nullptr, log);
      if (why) *why = std::string("shader: ") + log;
      gl.DeleteShader(s);
      return 0;
    }
    return s;
  };
  GLuint v = stage(GL_VERTEX_SHADER, vertex);
  if (!v) return 0;
  GLuint f = stage(GL_FRAGMENT_SHADER, fragment);
  if (!f) {
    gl.DeleteShader(v);
    return 0;
  }
  GLuint p = gl.CreateProgram();
  gl.AttachShader(p, v);
  gl.AttachShader(p, f);
  gl.LinkProgram(p);
  // The shaders stay attached, so GL only marks them here and frees them when the program is
  // deleted.
  gl.DeleteShader(v);
  gl.DeleteShader(f);
  GLint ok = 0;
  gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = "";
    gl.GetProgramInfoLog(p, sizeof(log), nullptr, log);
    if (why) *why = std::string("program: ") + log;
    gl.DeleteProgram(p);
    return 0;
  }
  return p;
}

GLuint PlatGlNewTexture(GLenum internal, i32 w, i32 h, GLenum format, GLenum type, const void* data) {
  const PlatGlApi& gl = PlatGl();
  GLuint t = 0;
  gl.GenTextures(1, &t);
  gl.BindTexture(GL_TEXTURE_2D, t);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Level 0 is the whole texture. GL's default minifying filter expects mipmaps, hence the
  // explicit nearest filter above as well.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Rows are read tightly packed: 5 RGB pixels of one byte per channel take 15 bytes, where the
  // default alignment of 4 would step 16. The setting stays in force for later uploads on this
  // context.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, type, data);
  return t;
}

// The reference stays valid, but each new context refills the table, so fetch pointers through it
// instead of keeping copies.
const PlatGlApi& PlatGl() { return gApi; }

// OpenGL 3.3 core through SDL2: the probe of whether a context can be made,
// contexts on the layer's OpenGL windows, and the entry points the layer's
// board library uses, taken from SDL_GL_GetProcAddress. Headless runs and
// SDL's dummy video driver have no OpenGL; the offscreen driver has one.
#pragma once

#include <GL/glcorearb.h>

#include <string>

#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"

// Probed once a process (on the thread that runs SDL): true when a 3.3 core
// context can be made. The line says what was found: "Graphics: OpenGL
// VERSION, RENDERER" or "Graphics: no OpenGL 3.3 core context: REASON".
bool PlatGlAvailable();
const std::string& PlatGlProbeLine();

// A context on an OpenGL window (one made with PLAT_WS_EX_OPENGL), current
// on the calling thread; null with the reason when none can be made.
struct PlatGlContext;
PlatGlContext* PlatGlCreateContext(PlatHwnd window, std::string* reason);
void PlatGlDeleteContext(PlatGlContext* context);
bool PlatGlMakeCurrent(PlatGlContext* context);
// The drawable's size in pixels.
void PlatGlDrawableSize(PlatGlContext* context, i32* width, i32* height);
// Shows the default framebuffer; interval 1 waits for the retrace.
void PlatGlSwap(PlatGlContext* context, u32 interval);

// The entry points, loaded when the first context is made.
struct PlatGlApi {
#define VQ_GL_FUNCTIONS(X)                                                                                   \
  X(PFNGLGETSTRINGPROC, GetString)                                                                           \
  X(PFNGLGETERRORPROC, GetError)                                                                             \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                                                       \
  X(PFNGLENABLEPROC, Enable)                                                                                 \
  X(PFNGLDISABLEPROC, Disable)                                                                               \
  X(PFNGLVIEWPORTPROC, Viewport)                                                                             \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                                                         \
  X(PFNGLCLEARPROC, Clear)                                                                                   \
  X(PFNGLCOLORMASKPROC, ColorMask)                                                                           \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                                           \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                                                       \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                                                         \
  X(PFNGLFINISHPROC, Finish)                                                                                 \
  X(PFNGLFLUSHPROC, Flush)                                                                                   \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                                                       \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                                                 \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                                                       \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                                                   \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                                                         \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                                                   \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                                   \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                               \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                                         \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                                               \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                                                     \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                                 \
  X(PFNGLCREATESHADERPROC, CreateShader)                                                                     \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                                                     \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                                                   \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                                                       \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                                             \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                                                     \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                                                   \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                                                     \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                                         \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                                                       \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                                                     \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                                           \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                                                   \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                                                         \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                                         \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                                           \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                                                           \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                                                           \
  X(PFNGLUNIFORM4IVPROC, Uniform4iv)                                                                         \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                                               \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                                         \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                               \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                                                         \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                                                   \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                                                         \
  X(PFNGLBUFFERDATAPROC, BufferData)                                                                         \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                                                   \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                                       \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                               \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)
#define VQ_GL_MEMBER(type, name) type name = nullptr;
  VQ_GL_FUNCTIONS(VQ_GL_MEMBER)
#undef VQ_GL_MEMBER
};

// The loaded entry points (all null before the first context).
const PlatGlApi& PlatGl();

// A linked program of the two stages on the current context; 0 with the
// compiler's or linker's log.
GLuint PlatGlBuildProgram(const char* vertex, const char* fragment, std::string* why);
// The presentation's fragment shader: the shown frame (uFrame, sampled at vUv)
// through a 256 x 1 gamma table (uGamma) holding the red, green and blue ramps.
extern const char* const kPlatGlGammaPresentFragment;
// A bound 2D texture of one level, nearest filtering, clamped at its edges.
GLuint PlatGlNewTexture(GLenum internal, i32 width, i32 height, GLenum format, GLenum type, const void* data);

// A small input-method layer of our own over SDL, called by the chat line
// with the names of the system calls it stands for. SDL's text-editing
// events are the composition; a text-input event that ends a composition is
// its result. While the chat line listens, the layer posts them to the
// window as the input-method messages below.
#pragma once

#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"

inline constexpr u32 IME_WM_STARTCOMPOSITION = 0x010D;
inline constexpr u32 IME_WM_ENDCOMPOSITION = 0x010E;
inline constexpr u32 IME_WM_COMPOSITION = 0x010F;
inline constexpr u32 IME_WM_NOTIFY = 0x0282;
inline constexpr u32 IME_WM_CONTROL = 0x0283;
inline constexpr u32 IME_WM_COMPOSITIONFULL = 0x0284;
inline constexpr u32 IME_WM_SELECT = 0x0285;

inline constexpr u32 IME_GCS_COMPSTR = 0x0008;
inline constexpr u32 IME_GCS_RESULTSTR = 0x0800;
inline constexpr u32 IME_CMODE_NATIVE = 0x0001;

inline constexpr u32 IME_IMN_OPENSTATUSWINDOW = 2;
inline constexpr u32 IME_IMN_CHANGECANDIDATE = 3;
inline constexpr u32 IME_IMN_CLOSECANDIDATE = 4;
inline constexpr u32 IME_IMN_OPENCANDIDATE = 5;
inline constexpr u32 IME_IMN_SETCONVERSIONMODE = 6;
inline constexpr u32 IME_IMN_SETOPENSTATUS = 8;

inline constexpr u32 IME_CAND_CODE = 2;

struct ImeContext;

// The window's input context; null without a window.
ImeContext* ImmGetContext(PlatHwnd window);
void ImmReleaseContext(PlatHwnd window, ImeContext* context);
// Whether the keyboard feeds an input method: the environment names one for
// SDL, or SDL has sent a composition in this run.
bool ImmIsIME();
// Language ids (as 0x411 Japanese) of the user's locale: the system default
// and the keyboard's (the same locale here).
u32 ImeSystemDefaultLanguage();
u32 ImeKeyboardLanguage();

bool ImmSetOpenStatus(ImeContext* context, bool open);
bool ImmGetOpenStatus(ImeContext* context);
bool ImmGetConversionStatus(ImeContext* context, u32* conversion, u32* sentence);
bool ImmSetConversionStatus(ImeContext* context, u32 conversion, u32 sentence);
// No hot keys switch layouts here; false.
bool ImmSimulateHotKey(PlatHwnd window, u32 hotKey);
// The composition (IME_GCS_COMPSTR) or the oldest result not yet read
// (IME_GCS_RESULTSTR, taken by the read): at most capacity - 1 characters,
// zero-ended; the count of characters it holds (before any cut).
u32 ImmGetCompositionString(ImeContext* context, u32 kind, char16_t* out, u32 capacity);
// SDL gives no candidate lists: no list, size 0.
u32 ImmGetCandidateListCount(ImeContext* context, u32* lists);
u32 ImmGetCandidateList(ImeContext* context, u32 index, void* out, u32 size);

// From Listen to StopListening SDL's text events become the window's
// input-method messages; StopListening drops what was not read.
void ImeListen(PlatHwnd window);
void ImeStopListening();

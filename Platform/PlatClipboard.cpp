/*
 * Sends text to SDL's clipboard or, when headless or without SDL video, to a string guarded by a
 * mutex. The choice is made anew on each call, so text set one way is not seen the other way.
 */
#include "Platform/PlatClipboard.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

#include "Platform/PlatWindow.h"

namespace {

std::mutex gLock;
std::string gMemory;
std::atomic<bool> gFailing{false};

// SDL's clipboard needs its video part running.
bool UseSdl() { return !PlatLayerIsHeadless() && SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool PlatClipboardGetText(std::string* out) {
  out->clear();
  if (gFailing) return false;
  if (!UseSdl()) {
    std::lock_guard<std::mutex> hold(gLock);
    *out = gMemory;
    return !out->empty();
  }
  if (!SDL_HasClipboardText()) return false;
  char* text = SDL_GetClipboardText();
  if (!text) return false;
  *out = text;
  // SDL allocated this copy, so SDL has to free it.
  SDL_free(text);
  return !out->empty();
}

bool PlatClipboardSetText(const std::string& text) {
  if (gFailing) return false;
  if (!UseSdl()) {
    std::lock_guard<std::mutex> hold(gLock);
    gMemory = text;
    return true;
  }
  return SDL_SetClipboardText(text.c_str()) == 0;
}

void PlatClipboardSetFailing(bool failing) { gFailing = failing; }

// The input-method layer (see ChatIme.h).
#include "VqClient/UI/ChatIme.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

// Callers get this type only as a pointer to test for null. One object serves every window, and
// the real state sits in gIme beside it.
struct ImeContext {
  int unused;
};

namespace {

struct ImeLayer {
  ImeContext context{};
  PlatHwnd window = 0;
  bool listening = false;
  bool open = false;
  bool composing = false;
  bool seen = false;
  u32 conversion = 0;
  u32 sentence = 0;
  std::u16string composition;
  std::deque<std::u16string> results;
};
// The single state of the layer: the SDL watch writes the composition and the results, and the Imm
// calls read them when the window handles the posted messages.
ImeLayer gIme;

// UTF-8 as SDL gives it, within its field; a broken sequence is skipped.
std::u16string FromUtf8(const char* text, std::size_t size) {
  std::u16string out;
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < size && t[i]) {
    u32 cp = t[i];
    // The lead byte gives the length; 0 marks a stray continuation byte or a lead of 0xF8 and up,
    // and one byte is skipped.
    std::size_t n = cp < 0x80 ? 1 : (cp & 0xE0) == 0xC0 ? 2 : (cp & 0xF0) == 0xE0 ? 3 : (cp & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0) {
      ++i;
      continue;
    }
    if (n > 1) cp &= n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07;
    bool ok = true;
    for (std::size_t k = 1; k < n; ++k) {
      if (i + k >= size || (t[i + k] & 0xC0) != 0x80) {
        ok = false;
        // The byte that broke the sequence is not consumed, so it is read again as a lead: E3 81
        // 41 drops two bytes and still yields "A".
        n = k;
        break;
      }
      cp = cp << 6 | (t[i + k] & 0x3F);
    }
    i += n;
    // Values past 0x10FFFF and lone surrogates have no valid UTF-16 form and are dropped.
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) continue;
    if (cp >= 0x10000) {
      // A surrogate pair carries 20 bits: U+1F600 leaves 0xF600, which becomes 0xD83D and 0xDE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

void Post(u32 message, PlatWParam w, PlatLParam l) {
  if (gIme.listening && gIme.window) PlatPostMessage(gIme.window, message, w, l);
}

void Editing(const char* text, std::size_t size) {
  gIme.seen = true;
  const std::u16string s = FromUtf8(text, size);
  if (!s.empty()) {
    // The start message goes out once, before the first composition message; later edits send only
    // the latter.
    if (!gIme.composing) {
      gIme.composing = true;
      Post(IME_WM_STARTCOMPOSITION, 0, 0);
    }
    // Each edit replaces the whole string, and it is stored before the post so that the handler
    // reads the new text.
    gIme.composition = s;
    Post(IME_WM_COMPOSITION, 0, IME_GCS_COMPSTR);
  } else if (gIme.composing) {
    // A composition given up.
    gIme.composing = false;
    gIme.composition.clear();
    // The window is told of the now empty composition first, then of its end, so it can erase what
    // it drew.
    Post(IME_WM_COMPOSITION, 0, IME_GCS_COMPSTR);
    Post(IME_WM_ENDCOMPOSITION, 0, 0);
  }
}

void Input(const char* text, std::size_t size) {
  // Text typed straight through reaches the window as characters.
  if (!gIme.composing) return;
  gIme.composing = false;
  gIme.composition.clear();
  // A few results at most wait for the window; more are typing nobody reads.
  if (gIme.results.size() < 16) gIme.results.push_back(FromUtf8(text, size));
  Post(IME_WM_COMPOSITION, 0, IME_GCS_RESULTSTR);
  Post(IME_WM_ENDCOMPOSITION, 0, 0);
}

int SDLCALL Watch(void*, SDL_Event* e) {
  if (!gIme.listening || !e) return 0;
  switch (e->type) {
    case SDL_TEXTEDITING:
      // This event holds a fixed array, so its size is the bound; the extended event below holds a
      // pointer and needs strlen.
      Editing(e->edit.text, sizeof(e->edit.text));
      break;
    case SDL_TEXTEDITING_EXT:
      if (e->editExt.text) Editing(e->editExt.text, std::strlen(e->editExt.text));
      break;
    case SDL_TEXTINPUT:
      Input(e->text.text, sizeof(e->text.text));
      break;
    default:
      break;
  }
  // SDL ignores what an event watch returns; the event reaches the queue either way.
  return 0;
}

// "zh_TW.UTF-8" splits into "zh" and "TW" and gives 0x404; "zh" with no listed region gives 0x804,
// and an unlisted language 0x409.
u32 LanguageOfLocale(const char* locale) {
  if (!locale || !*locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) return 0x409;
  const std::string l(locale);
  const std::string lang = l.substr(0, l.find_first_of("_.@-"));
  const std::size_t at = l.find_first_of("_-");
  const std::string region = at == std::string::npos ? "" : l.substr(at + 1, 2);
  if (lang == "ja") return 0x411;
  if (lang == "ko") return 0x412;
  if (lang == "zh") {
    if (region == "TW") return 0x404;
    if (region == "HK") return 0xC04;
    if (region == "SG") return 0x1004;
    return 0x804;
  }
  return 0x409;
}

const char* Locale() {
  // POSIX order of precedence; a variable set to an empty string counts as unset.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return nullptr;
}

}  // namespace

ImeContext* ImmGetContext(PlatHwnd window) { return window ? &gIme.context : nullptr; }
void ImmReleaseContext(PlatHwnd, ImeContext*) {}

bool ImmIsIME() {
  // ImeStopListening leaves this flag set, so one composition settles the answer for the rest of
  // the run.
  if (gIme.seen) return true;
  if (const char* m = std::getenv("SDL_IM_MODULE"); m && *m) return true;
  const char* x = std::getenv("XMODIFIERS");
  return x && std::strstr(x, "@im=") && !std::strstr(x, "@im=none");
}

u32 ImeSystemDefaultLanguage() { return LanguageOfLocale(Locale()); }
u32 ImeKeyboardLanguage() { return LanguageOfLocale(Locale()); }

bool ImmSetOpenStatus(ImeContext* context, bool open) {
  if (!context) return false;
  // Only a real change is announced, so setting the same status again posts nothing.
  const bool changed = gIme.open != open;
  gIme.open = open;
  if (changed) Post(IME_WM_NOTIFY, IME_IMN_SETOPENSTATUS, 0);
  return true;
}

bool ImmGetOpenStatus(ImeContext* context) { return context && gIme.open; }

bool ImmGetConversionStatus(ImeContext* context, u32* conversion, u32* sentence) {
  if (!context) return false;
  if (conversion) *conversion = gIme.conversion;
  if (sentence) *sentence = gIme.sentence;
  return true;
}

bool ImmSetConversionStatus(ImeContext* context, u32 conversion, u32 sentence) {
  if (!context) return false;
  // A change of the sentence mode alone is stored without a message.
  const bool changed = gIme.conversion != conversion;
  gIme.conversion = conversion;
  gIme.sentence = sentence;
  if (changed) Post(IME_WM_NOTIFY, IME_IMN_SETCONVERSIONMODE, 0);
  return true;
}

bool ImmSimulateHotKey(PlatHwnd, u32) { return false; }

u32 ImmGetCompositionString(ImeContext* context, u32 kind, char16_t* out, u32 capacity) {
  // Ends the buffer first, so every early return leaves an empty string.
  if (out && capacity) out[0] = 0;
  if (!context) return 0;
  std::u16string s;
  if (kind == IME_GCS_RESULTSTR) {
    if (gIme.results.empty()) return 0;
    s = gIme.results.front();
    // The result is taken even when out is null or too small; a second read gets the next one.
    gIme.results.pop_front();
  } else if (kind == IME_GCS_COMPSTR) {
    s = gIme.composition;
  } else {
    return 0;
  }
  if (out && capacity) {
    // A capacity of 8 takes 7 characters and the zero. The test above keeps capacity - 1 from
    // wrapping at 0.
    const std::size_t n = s.size() < capacity - 1 ? s.size() : capacity - 1;
    std::memcpy(out, s.data(), n * sizeof(char16_t));
    out[n] = 0;
  }
  return static_cast<u32>(s.size());
}

u32 ImmGetCandidateListCount(ImeContext*, u32* lists) {
  if (lists) *lists = 0;
  return 0;
}

u32 ImmGetCandidateList(ImeContext*, u32, void*, u32) { return 0; }

void ImeListen(PlatHwnd window) {
  gIme.window = window;
  // A second call only changes the window; adding the watch again would handle each SDL event
  // twice.
  if (!gIme.listening) SDL_AddEventWatch(Watch, nullptr);
  gIme.listening = true;
}

void ImeStopListening() {
  if (gIme.listening) SDL_DelEventWatch(Watch, nullptr);
  gIme.listening = false;
  // The open status and the conversion and sentence modes are kept for the next ImeListen.
  gIme.window = 0;
  gIme.composing = false;
  gIme.composition.clear();
  gIme.results.clear();
}

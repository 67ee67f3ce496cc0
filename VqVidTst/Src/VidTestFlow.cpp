/*
 * Runs the video test from the first warning to the final choice. VidTestMain settles the language
 * and takes the single-copy lock, then shows dialogs and runs the three detectors, which leave
 * their results in gVidTestCandidates for the final dialog to read. Registry markers surround each
 * detector, so a run that dies inside one is recognised by the next run. Dialogs share one path
 * that ends either in a drawn window or in printed text with scripted answers. The progress window
 * lives on its own thread and is reached by posted messages, an atomic handle and a mutex.
 */
#include "VqVidTst/Src/VidTestFlow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatDib.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatRegistry.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KFile.h"
#include "VqVidTst/Src/VidTestResources.h"
#include "VqVidTst/Src/VidTestTool.h"
#include "VqVidTst/VidTestConfig.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Quarrow Entertainment\\Vharune II\\VideoConfig";

struct LanguageRow {
  u32 id, codePage;
};
// Indexed by the language number, 0 to 12. Number 6 gives id 1041 with code page 932; number 12
// repeats the row of number 0.
constexpr LanguageRow kLanguages[13] = {{1033, 1252}, {1034, 1252}, {1031, 1252}, {1036, 1252}, {1046, 1252},
                                        {1040, 1252}, {1041, 932},  {1042, 949},  {2052, 936},  {1028, 950},
                                        {1045, 1250}, {1049, 1251}, {1033, 1252}};

// One instance serves the whole run. directXStatus is 0 for an accepted system, 1 for a DirectX
// that is too old and 2 for none found; FinalDialog turns it into the reason it shows.
struct State {
  u32 languageId = 1033;
  u32 codePage = 1252;
  i32 directXStatus = 2;
  std::string instructions, closing;  // strings 34 or 35, and 36
  const VidTestOptions* options = nullptr;
  // The progress window: made and cleared by its thread, waited for by the run.
  std::atomic<PlatHwnd> progressWindow{0};
};

State& S() {
  static State s;
  return s;
}

// The format comes from the string table or the slot labels and may hold at most two %s. The
// buffer has room for each argument once; more than that is cut short by snprintf rather than
// overrun.
std::string Format(const std::string& format, const std::string& a, const std::string& b = "") {
  std::vector<char> out(format.size() + a.size() + b.size() + 64);
  std::snprintf(out.data(), out.size(), format.c_str(), a.c_str(), b.c_str());
  return out.data();
}

void Wait(u32 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ---- the user key -------------------------------------------------------------------

u32 ReadMarker(const char* name) {
  PlatRegKey* key = nullptr;
  if (PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey, PLAT_KEY_READ, &key) != 0) return 0;
  u32 v = 0, size = 4, type = 0;
  // A missing key, a missing value and one that isn't 4 bytes all read as 0, which the callers
  // treat like a test that was not interrupted.
  if (PlatRegQueryValue(key, name, &type, &v, &size) != 0 || size != 4) v = 0;
  PlatRegCloseKey(key);
  return v;
}

// Each write replaces the whole store at once, so a run killed inside a test
// leaves the marker it wrote last.
void WriteMarker(PlatRegKey* key, const char* name, u32 value) {
  PlatRegSetValue(key, name, PLAT_REG_DWORD, &value, 4);
  PlatRegFlushKey(key);
}

void DeleteRequired() {
  PlatRegKey* key = nullptr;
  if (PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey, &key) != 0) return;
  VidTestLog("Able to access user registry to delete flag");
  if (PlatRegDeleteValue(key, "VidTestRequired") == 0) VidTestLog("Deleted vidtestrequiredflag");
  PlatRegCloseKey(key);
}

// ---- dialogs ------------------------------------------------------------------------

struct Dialog {
  i32 id = 0;
  i32 w = 0, h = 0;
  std::string caption;
  // A copy of the template's controls, so texts, checks and hidden buttons changed here don't
  // reach the next dialog made from it.
  std::vector<VidTestControl> controls;
  i32 result = 0;
  bool ended = false;
  // The pointer leads into controls and holds only while that vector isn't refilled. Null when the
  // dialog has no such control, which the setters below quietly accept.
  VidTestControl* Find(i32 cid) {
    for (VidTestControl& c : controls)
      if (c.id == cid) return &c;
    return nullptr;
  }
  void SetText(i32 cid, const std::string& text) {
    if (VidTestControl* c = Find(cid)) c->text = text;
  }
  void Show(i32 cid, bool on) {
    if (VidTestControl* c = Find(cid)) c->visible = on;
  }
  // All radio buttons of a dialog form one group: turning one on turns the others off first. Check
  // boxes are independent.
  void Check(i32 cid, bool on) {
    VidTestControl* c = Find(cid);
    if (!c) return;
    if (c->kind == VT_RADIO && on)
      for (VidTestControl& o : controls)
        if (o.kind == VT_RADIO) o.checked = false;
    c->checked = on;
  }
  void End(i32 r) {
    result = r;
    ended = true;
  }
};

using DialogInit = std::function<void(Dialog&)>;
using DialogCommand = std::function<void(Dialog&, i32)>;

// A language without this template falls back to 1033. The caption isn't part of what is copied,
// so the caller has to set it.
bool LoadTemplate(i32 id, Dialog* d) {
  const VidTestTemplate* t = VidTestFindTemplate(S().languageId, id);
  if (!t) t = VidTestFindTemplate(1033, id);
  if (!t) return false;
  d->id = id;
  d->w = t->w;
  d->h = t->h;
  d->controls = t->controls;
  return true;
}

// Text without the mnemonic marks.
std::string Plain(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '&') out.push_back(c);
  return out;
}

void Print(const Dialog& d) {
  std::printf("=== dialog %d: %s\n", d.id, d.caption.c_str());
  for (const VidTestControl& c : d.controls) {
    if (!c.visible) continue;
    switch (c.kind) {
      case VT_STATIC:
      case VT_STATIC_BORDER:
      case VT_GROUP:
        if (!c.text.empty()) std::printf("[%d] %s\n", c.id, c.text.c_str());
        break;
      case VT_RADIO:
        std::printf("(%c) %d %s\n", c.checked ? '*' : ' ', c.id, c.text.c_str());
        break;
      case VT_CHECK:
        std::printf("[%c] %d %s\n", c.checked ? 'x' : ' ', c.id, Plain(c.text).c_str());
        break;
      case VT_DEFPUSH:
      case VT_PUSH:
        std::printf("<%d %s>%s\n", c.id, Plain(c.text).c_str(), c.kind == VT_DEFPUSH ? " default" : "");
        break;
    }
  }
  std::fflush(stdout);
}

// A control's answer: a push button's command, a radio button checked then
// OK, a check box toggled then OK.
void Answer(Dialog& d, i32 cid, const DialogCommand& command) {
  VidTestControl* c = d.Find(cid);
  if (!c || !c->visible) {
    std::printf("answer %d: dialog %d has no such control shown; taking its default\n", cid, d.id);
    command(d, 1);
    return;
  }
  if (c->kind == VT_RADIO) {
    d.Check(cid, true);
    command(d, 1);
  } else if (c->kind == VT_CHECK) {
    d.Check(cid, !c->checked);
    command(d, 1);
  } else {
    command(d, cid);
  }
}

// Answers are used up in order, one per showing, so a dialog shown twice takes two. With 1010
// queued for dialog 102, button 1010 is looked up and, if it is a visible radio button, checked
// before command 1 confirms it.
i32 RunHeadless(Dialog& d, const DialogCommand& command) {
  Print(d);
  // The options are held as const, but the queue has to shrink as answers are taken, so the object
  // passed to VidTestMain must not itself be const.
  auto& answers = const_cast<VidTestOptions*>(S().options)->answers;
  auto it = answers.find(d.id);
  if (it != answers.end() && !it->second.empty()) {
    const i32 a = it->second.front();
    it->second.erase(it->second.begin());
    std::printf("answer %d\n", a);
    Answer(d, a, command);
  } else {
    command(d, 1);
  }
  // There is no loop here, so a command that didn't end the dialog is taken as ending it with 1.
  if (!d.ended) d.End(1);
  std::fflush(stdout);
  return d.result;
}

// ---- message boxes --------------------------------------------------------------------

// A message box of the tool. Printed, it is answered as the dialogs are: an
// answer given for its text's string id, else its default button.
int Box(i32 textId, const std::string& text, const std::string& caption, u32 style) {
  if (!S().options || !S().options->headless) return PlatMessageBox(text.c_str(), caption.c_str(), style);
  struct Button {
    int id;
    const char* name;
  };
  std::vector<Button> buttons;
  switch (style & PLAT_MB_TYPEMASK) {
    case PLAT_MB_OKCANCEL:
      buttons = {{PLAT_IDOK, "OK"}, {PLAT_IDCANCEL, "Cancel"}};
      break;
    case PLAT_MB_YESNO:
      buttons = {{PLAT_IDYES, "Yes"}, {PLAT_IDNO, "No"}};
      break;
    default:
      buttons = {{PLAT_IDOK, "OK"}};
      break;
  }
  const int fallback = PlatMessageBoxDefaultAnswer(style);
  std::printf("=== box %d: %s\n%s\n", textId, caption.c_str(), text.c_str());
  for (const Button& b : buttons) std::printf("<%d %s>%s\n", b.id, b.name, b.id == fallback ? " default" : "");
  int answer = fallback;
  auto& answers = const_cast<VidTestOptions*>(S().options)->answers;
  // Id 0 marks a box without a string of its own, such as FaultBox's; no scripted answer can reach
  // it.
  auto it = textId > 0 ? answers.find(textId) : answers.end();
  if (it != answers.end() && !it->second.empty()) {
    const int a = it->second.front();
    it->second.erase(it->second.begin());
    std::printf("answer %d\n", a);
    bool known = false;
    for (const Button& b : buttons) known = known || b.id == a;
    if (known)
      answer = a;
    else
      std::printf("answer %d: box %d has no such button; taking its default\n", a, textId);
  }
  std::fflush(stdout);
  return answer;
}

int StringBox(i32 textId, i32 captionId, u32 style) {
  return Box(textId, VidTestLoadString(textId), VidTestLoadString(captionId), style);
}

// The base library's fault box in the tool's form: the code's fault text with
// the code, OK and Cancel; true when Cancel was chosen.
bool FaultBox(u32 code) {
  char text[512] = {};
  MessageSourceGetText(code, text, sizeof(text));
  const std::string shown = std::string(text) + " (" + std::to_string(code) + ")";
  return Box(0, shown, "VqVIDTST.EXE", PLAT_MB_OKCANCEL | PLAT_MB_ICONERROR | PLAT_MB_TASKMODAL) == PLAT_IDCANCEL;
}

// ---- dialogs in a window --------------------------------------------------------------

enum : u8 { kFace = 0, kInk = 1, kLight = 2, kShadow = 3, kPaper = 4, kMark = 5 };

// Dialog units to pixels, rounded down: 50 wide becomes 75, 14 high becomes 22.
i32 PxX(i32 dlu) { return dlu * 3 / 2; }
i32 PxY(i32 dlu) { return dlu * 13 / 8; }

struct Canvas {
  u32 w, h;
  std::vector<u8> px;
  PlatFont* font;
  // Clipped to the picture, which lets callers draw past an edge: the default button's outer frame
  // starts one pixel outside the button.
  void Fill(i32 x, i32 y, i32 cw, i32 ch, u8 c) {
    for (i32 j = std::max(0, y); j < std::min<i32>(static_cast<i32>(h), y + ch); ++j)
      for (i32 i = std::max(0, x); i < std::min<i32>(static_cast<i32>(w), x + cw); ++i) px[j * w + i] = c;
  }
  void Frame(i32 x, i32 y, i32 cw, i32 ch, u8 top, u8 bottom) {
    Fill(x, y, cw, 1, top);
    Fill(x, y, 1, ch, top);
    Fill(x, y + ch - 1, cw, 1, bottom);
    Fill(x + cw - 1, y, 1, ch, bottom);
  }
  // Words wrapped to the width, lines 10 pixels apart.
  void Text(i32 x, i32 y, i32 cw, i32 ch, const std::string& text, u8 c) {
    const i32 perLine = std::max(1, cw / static_cast<i32>(PLAT_FONT_CELL_WIDTH));
    std::string out, line;
    std::string word;
    // Breaks before a word that no longer fits; the space after a word belongs to it. With 10
    // characters to the line, "Hello " (6) and "world" (5) make 11, so "world" moves down. A word
    // longer than the line is not split.
    auto flushWord = [&] {
      if (line.size() + word.size() > static_cast<size_t>(perLine) && !line.empty()) {
        out += line + "\n";
        line.clear();
      }
      line += word;
      word.clear();
    };
    for (char k : text) {
      if (k == '\n') {
        flushWord();
        out += line + "\n";
        line.clear();
      } else if (k == ' ') {
        word.push_back(' ');
        flushWord();
      } else {
        word.push_back(k);
      }
    }
    flushWord();
    out += line;
    PlatRect r{x, y, x + cw, y + ch};
    PlatFontDrawText(font, px.data(), w, h, w, r, out.c_str(), c);
  }
};

struct Window {
  Dialog* d = nullptr;
  DialogCommand command;
  Canvas canvas;
  PlatHwnd hwnd = 0;
  i32 pressed = 0;
};

// Lets DialogProc reach its dialog. It holds one at a time and is null while no dialog is open;
// the progress window never goes in here.
Window* gWindow = nullptr;

const PlatPaletteEntry* Palette() {
  static PlatPaletteEntry p[256] = {};
  p[kFace] = {212, 208, 200, 0};
  p[kInk] = {0, 0, 0, 0};
  p[kLight] = {255, 255, 255, 0};
  p[kShadow] = {128, 128, 128, 0};
  p[kPaper] = {255, 255, 255, 0};
  p[kMark] = {0, 0, 128, 0};
  return p;
}

void Paint(Window& w) {
  Canvas& c = w.canvas;
  std::fill(c.px.begin(), c.px.end(), kFace);
  for (const VidTestControl& k : w.d->controls) {
    if (!k.visible) continue;
    const i32 x = PxX(k.x), y = PxY(k.y), cw = PxX(k.w), ch = PxY(k.h);
    switch (k.kind) {
      case VT_DEFPUSH:
      case VT_PUSH: {
        const bool down = w.pressed == k.id;
        c.Frame(x, y, cw, ch, down ? kShadow : kLight, down ? kLight : kInk);
        if (k.kind == VT_DEFPUSH) c.Frame(x - 1, y - 1, cw + 2, ch + 2, kInk, kInk);
        const std::string t = Plain(k.text);
        const i32 tw = static_cast<i32>(t.size() * PLAT_FONT_CELL_WIDTH);
        c.Text(x + std::max(2, (cw - tw) / 2), y + (ch - 10) / 2, cw - 4, ch, t, kInk);
        break;
      }
      case VT_RADIO:
      case VT_CHECK:
        c.Fill(x, y + 1, 9, 9, kPaper);
        c.Frame(x, y + 1, 9, 9, kShadow, kLight);
        if (k.checked) c.Fill(x + 2, y + 3, 5, 5, k.kind == VT_RADIO ? kMark : kInk);
        c.Text(x + 13, y, cw - 13, ch, Plain(k.text), kInk);
        break;
      case VT_GROUP:
        c.Frame(x, y + 4, cw, ch - 4, kShadow, kShadow);
        // Wipes the piece of the top edge behind the title, so it must follow the frame and
        // precede the text.
        c.Fill(x + 6, y, static_cast<i32>(k.text.size() * PLAT_FONT_CELL_WIDTH) + 4, 10, kFace);
        c.Text(x + 8, y, cw - 8, 10, k.text, kInk);
        break;
      case VT_STATIC_BORDER:
        c.Frame(x, y, cw, ch, kShadow, kLight);
        c.Text(x + 3, y + 3, cw - 6, ch - 6, k.text, kInk);
        break;
      case VT_STATIC:
        c.Text(x, y, cw, ch, k.text, kInk);
        break;
    }
  }
  PlatDisplayPresent(w.hwnd, c.px.data(), c.w, c.h, c.w, Palette());
}

// Right and bottom edges are excluded, so two touching controls can't both claim a point. Statics
// and groups are left out, or a group could swallow the clicks on the buttons inside it.
const VidTestControl* HitTest(Dialog& d, i32 x, i32 y) {
  for (const VidTestControl& k : d.controls) {
    if (!k.visible || k.kind == VT_STATIC || k.kind == VT_STATIC_BORDER || k.kind == VT_GROUP) continue;
    if (x >= PxX(k.x) && x < PxX(k.x) + PxX(k.w) && y >= PxY(k.y) && y < PxY(k.y) + PxY(k.h)) return &k;
  }
  return nullptr;
}

PlatLResult DialogProc(PlatHwnd hwnd, u32 message, PlatWParam wparam, PlatLParam lparam) {
  Window* w = gWindow;
  // Messages sent while the window is still being created arrive before hwnd is stored and get the
  // default handling.
  if (!w || w->hwnd != hwnd || !w->d) return PlatDefWindowProc(hwnd, message, wparam, lparam);
  Dialog& d = *w->d;
  // Sign-extended, so 0xFFFF is -1 and a release left of the window hits nothing.
  const i32 x = static_cast<i16>(lparam & 0xFFFF), y = static_cast<i16>((lparam >> 16) & 0xFFFF);
  switch (message) {
    case PLAT_WM_PAINT:
      Paint(*w);
      return 0;
    case PLAT_WM_LBUTTONDOWN:
      if (const VidTestControl* k = HitTest(d, x, y)) w->pressed = k->id;
      Paint(*w);
      return 0;
    case PLAT_WM_LBUTTONUP: {
      const VidTestControl* k = HitTest(d, x, y);
      // Pressed and released must be the same control; sliding off before letting go cancels the
      // click.
      const i32 was = w->pressed;
      w->pressed = 0;
      if (k && k->id == was) {
        if (k->kind == VT_RADIO)
          d.Check(k->id, true);
        else if (k->kind == VT_CHECK)
          d.Check(k->id, !k->checked);
        else
          w->command(d, k->id);
      }
      Paint(*w);
      return 0;
    }
    case PLAT_WM_KEYDOWN:
      if (wparam == 0x0D) w->command(d, 1);
      if (wparam == 0x1B && d.Find(2)) w->command(d, 2);
      return 0;
    case PLAT_WM_CLOSE:
      w->command(d, d.Find(2) ? 2 : 1);
      return 0;
    default:
      return PlatDefWindowProc(hwnd, message, wparam, lparam);
  }
}

PlatFont* Font() {
  static PlatFont* f = PlatFontCreate("MS Sans Serif", 8, 400, 0);
  return f;
}

// Serves both kinds of window: the class is registered once, while proc is given per window. w and
// d must outlive the window, since the procedures go on using them. 0 means failure.
PlatHwnd OpenWindow(Window& w, Dialog& d, PlatWndProc proc) {
  static bool registered = false;
  if (!registered) {
    PlatWndClass wc{};
    wc.proc = &DialogProc;
    wc.className = "VidTestDialog";
    registered = PlatRegisterClass(&wc);
  }
  w.d = &d;
  w.canvas.w = static_cast<u32>(PxX(d.w));
  w.canvas.h = static_cast<u32>(PxY(d.h));
  w.canvas.px.assign(w.canvas.w * w.canvas.h, kFace);
  w.canvas.font = Font();
  PlatRect r{0, 0, static_cast<i32>(w.canvas.w), static_cast<i32>(w.canvas.h)};
  const u32 style = PLAT_WS_CAPTION | PLAT_WS_SYSMENU;
  PlatAdjustWindowRectEx(&r, style, false, 0);
  // Set before the window is created, and taken back if that fails, so no pointer to the caller's
  // w is left behind.
  if (proc == &DialogProc) gWindow = &w;
  w.hwnd = PlatWindowCreateEx("VidTestDialog", d.caption.c_str(), style, 0, PLAT_CW_USEDEFAULT, 0, r.right - r.left,
                              r.bottom - r.top, proc);
  if (!w.hwnd) {
    if (proc == &DialogProc) gWindow = nullptr;
    return 0;
  }
  PlatShowWindow(w.hwnd, PLAT_SW_SHOW);
  PlatSetFocus(w.hwnd);
  Paint(w);
  return w.hwnd;
}

// Without a window the dialog is still answered, through the printed road. If the messages run out
// before a command ends the dialog, the result stays 0.
i32 RunWindow(Dialog& d, const DialogCommand& command) {
  Window w;
  w.command = command;
  if (!OpenWindow(w, d, &DialogProc)) return RunHeadless(d, command);
  PlatMsg msg;
  while (!d.ended && PlatGetMessage(&msg)) {
    PlatTranslateMessage(&msg);
    PlatDispatchMessage(&msg);
  }
  // Cleared before the window goes, so messages sent during its destruction no longer touch w,
  // which is a local.
  gWindow = nullptr;
  PlatWindowDestroy(w.hwnd);
  return d.result;
}

// Needs S().options set. Returns -1 without calling init when no template is found; otherwise init
// fills the loaded dialog before it is shown and command decides when it ends.
i32 RunDialog(i32 id, const DialogInit& init, const DialogCommand& command) {
  Dialog d;
  if (!LoadTemplate(id, &d)) return -1;
  init(d);
  return S().options->headless ? RunHeadless(d, command) : RunWindow(d, command);
}

// ---- the progress window, on its own thread ---------------------------------------------

// Messages of the progress window: the end (it clears the handle) and a
// string appended to its text (wparam: the string id).
constexpr u32 kProgressEnd = 1225;
constexpr u32 kProgressAppend = PLAT_WM_USER + 1;

// Owned by the thread that opens it and freed only after the join, because the window's thread
// uses it to the last. mutex guards tried and text, and made reports that tried was set.
struct Progress {
  bool printed = false;
  std::thread thread;
  std::mutex mutex;
  std::condition_variable made;
  bool tried = false;  // the thread has made its window, or failed to
  std::string text;    // as shown; the thread writes it, tests read it
  // The thread's own.
  Dialog d;
  Window w;
};
Progress* gProgress = nullptr;

void ShowProgress(Progress& p) {
  if (!p.printed) Paint(p.w);
}

PlatLResult ProgressProc(PlatHwnd hwnd, u32 message, PlatWParam wparam, PlatLParam lparam) {
  Progress* p = gProgress;
  if (!p) return PlatDefWindowProc(hwnd, message, wparam, lparam);
  switch (message) {
    case PLAT_WM_PAINT:
      ShowProgress(*p);
      return 0;
    case kProgressAppend: {
      const std::string more = VidTestLoadString(static_cast<i32>(wparam));
      std::string text;
      {
        std::lock_guard<std::mutex> lock(p->mutex);
        // Capped at 4095 characters: the beginning is kept and what no longer fits is lost.
        p->text = (p->text + more).substr(0, 4095);
        text = p->text;
      }
      p->d.SetText(1016, text);
      if (p->printed) {
        std::printf("%s", more.c_str());
        std::fflush(stdout);
      }
      ShowProgress(*p);
      return 0;
    }
    case kProgressEnd:
      // Clearing the handle is the signal; the loop in RunningDialogThread sees it and destroys
      // the window itself.
      S().progressWindow = 0;
      return 0;
    case PLAT_WM_CLOSE:  // the box stays until the run closes it
      return 0;
    default:
      return PlatDefWindowProc(hwnd, message, wparam, lparam);
  }
}

// Makes the progress window, then runs its messages until its handle is cleared.
void RunningDialogThread(Progress* p) {
  LoadTemplate(104, &p->d);
  p->d.caption = VidTestLoadString(20);
  const std::string text = VidTestLoadString(21);
  p->d.SetText(1016, text);
  PlatHwnd window = 0;
  if (p->printed) {
    window = PlatWindowCreate(&ProgressProc);
    std::printf("=== progress: %s\n%s", p->d.caption.c_str(), text.c_str());
    std::fflush(stdout);
  } else {
    window = OpenWindow(p->w, p->d, &ProgressProc);
  }
  {
    // tried and the handle change together under the lock, so the waiter that sees tried also sees
    // the right handle.
    std::lock_guard<std::mutex> lock(p->mutex);
    p->text = text;
    p->tried = true;
    S().progressWindow = window;
  }
  p->made.notify_all();
  if (!window) return;
  PlatMsg msg;
  // The handle is tested first, so after the end message the thread doesn't wait for another one.
  while (S().progressWindow && PlatGetMessage(&msg)) {
    PlatTranslateMessage(&msg);
    PlatDispatchMessage(&msg);
  }
  S().progressWindow = 0;
  PlatWindowDestroy(window);
  if (p->printed) {
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace

// Starts the thread and waits up to ten steps of one second for it to report. A second call starts
// nothing and only tells whether the window is there.
bool VidTestOpenProgress(bool printed) {
  if (gProgress) return S().progressWindow != 0;
  gProgress = new Progress;
  gProgress->printed = printed;
  gProgress->thread = std::thread(&RunningDialogThread, gProgress);
  std::unique_lock<std::mutex> lock(gProgress->mutex);
  for (int step = 0; step < 10 && !gProgress->tried; ++step)
    gProgress->made.wait_for(lock, std::chrono::milliseconds(1000), [] { return gProgress->tried; });
  return S().progressWindow != 0;
}

// Posts the string id, not the text; the progress thread loads and appends the string. The call
// returns without waiting for the display.
void VidTestSetProgressText(i32 id) {
  const PlatHwnd window = S().progressWindow;
  if (!window || !PlatPostMessage(window, kProgressAppend, static_cast<PlatWParam>(id), 0))
    VidTestLog("No running dialog, can't display updatetext.");
}

std::string VidTestProgressText() {
  if (!gProgress) return "";
  std::lock_guard<std::mutex> lock(gProgress->mutex);
  return gProgress->text;
}

// The order matters: end message, join, then delete, as the thread works on gProgress until it
// stops. Calling it with nothing open does nothing.
void VidTestCloseProgress() {
  if (!gProgress) return;
  if (const PlatHwnd window = S().progressWindow) PlatPostMessage(window, kProgressEnd, 0, 0);
  if (gProgress->thread.joinable()) gProgress->thread.join();
  delete gProgress;
  gProgress = nullptr;
  S().progressWindow = 0;
}

namespace {

// ---- the dialogs of the run ---------------------------------------------------------------

struct SlotButton {
  i32 button;
  u32 renderer;
  const char* label;
  const char* logName;
};
// Indexed by candidate slot, so the order must match what the detectors fill: 0 and 1 DirectDraw,
// 2 and 3 Direct3D, 4 Glide.
constexpr SlotButton kSlots[kVidTestSlots] = {{1006, 0, "DirectDraw (2D): %s", "ddraw0"},
                                              {1009, 0, "DirectDraw (2D): %s", "ddraw1"},
                                              {1007, 1, "Direct3D: %s", "d3d0"},
                                              {1010, 1, "Direct3D: %s", "d3d1"},
                                              {1008, 3, "3dfx Glide: %s", "glide"}};

// Returns the id of the command: 2 and 4 have branches of their own in VidTestMain. Button 4,
// which skips the tests, is shown only when stored recommendations could be loaded.
i32 WarningDialog() {
  return RunDialog(
      101,
      [](Dialog& d) {
        std::string text = VidTestLoadString(5);
        if (VidTestLoadRecommendations())
          text += VidTestLoadString(39);
        else
          d.Show(4, false);
        d.SetText(1000, text);
        d.caption = VidTestLoadString(6);
      },
      [](Dialog& d, i32 id) { d.End(id); });
}

i32 FinalDialog() {
  return RunDialog(
      102,
      [](Dialog& d) {
        d.SetText(1021, VidTestLoadString(37));
        d.caption = VidTestLoadString(12);
        const std::string format = VidTestLoadString(11);
        std::string message = Format(format, Format(kSlots[0].label, gVidTestCandidates[0].name));
        bool any = false;
        for (u32 s = 0; s < kVidTestSlots; ++s) {
          const VidTestCandidate& c = gVidTestCandidates[s];
          const std::string text = Format(kSlots[s].label, c.name);
          d.SetText(kSlots[s].button, text);
          if (c.recommend == 0) d.Show(kSlots[s].button, false);
          if (c.recommend > 0) any = true;
          // Slots are taken in rising order and the last one wins: with slots 0 and 4 both at 2,
          // the message names slot 4 and its choice is written last.
          if (c.recommend == 2) {
            message = Format(format, text);
            d.Check(kSlots[s].button, true);
            VidTestLog("Recommending %s in final dialog.", kSlots[s].logName);
            VidTestWriteRenderChoice(kSlots[s].renderer, s);
          }
        }
        d.SetText(1012, message);
        if (any) {
          VidTestLog("Displaying info message in final dialog.");
          d.SetText(1011, Format(VidTestLoadString(17), S().instructions, S().closing));
        } else {
          VidTestLog("Displaying complete failure message in final dialog.");
          // Status 1 gives string 4, status 2 string 3; 0 gives 7, for a system that was accepted
          // but where no test found a usable driver.
          const i32 reason = S().directXStatus == 1 ? 4 : S().directXStatus == 2 ? 3 : 7;
          d.SetText(1012, Format(VidTestLoadString(13), VidTestLoadString(reason)));
          d.SetText(1011, Format(VidTestLoadString(29), S().instructions, S().closing));
          d.SetText(1021, VidTestLoadString(38));
        }
        VidTestLog("Show window in final dialog.");
      },
      [](Dialog& d, i32 id) {
        if (id != 1) return;
        // The recommendations go in first and the checked button after them, so the user's choice
        // is the last one written. Hidden buttons are ignored even if checked.
        for (u32 s = 0; s < kVidTestSlots; ++s)
          if (gVidTestCandidates[s].recommend == 2) VidTestWriteRenderChoice(kSlots[s].renderer, s);
        for (u32 s = 0; s < kVidTestSlots; ++s) {
          const VidTestControl* c = d.Find(kSlots[s].button);
          if (c && c->checked && c->visible) VidTestWriteRenderChoice(kSlots[s].renderer, s);
        }
        VidTestLog("Ending final dialog for IDOK.");
        d.End(1);
      });
}

struct Marker {
  i32 box;
  const char* name;
  const char* shown;
};
constexpr Marker kMarkers[3] = {{1017, "TestDDraw", "Showing ddr as an optional test."},
                                {1018, "TestD3D", "Showing d3d as an optional test."},
                                {1019, "TestGLIDE", "Showing gld as an optional test."}};

void CrashDialog() {
  RunDialog(
      105,
      [](Dialog& d) {
        d.caption = VidTestLoadString(32);
        for (const Marker& m : kMarkers) {
          // 1 means the test was begun and never finished.
          const bool crashed = ReadMarker(m.name) == 1;
          d.Show(m.box, crashed);
          if (crashed) VidTestLog("%s", m.shown);
        }
        VidTestLog("Displaying info message in crash dialog.");
        d.SetText(1020, Format(VidTestLoadString(33), S().instructions, S().closing));
        VidTestLog("Show window in crash dialog.");
      },
      [](Dialog& d, i32 id) {
        if (id != 1) return;
        PlatRegKey* key = nullptr;
        if (PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey, &key) == 0) {
          for (const Marker& m : kMarkers) {
            const VidTestControl* c = d.Find(m.box);
            // A ticked test gets 2, which lets RunTest run it again; an unticked one keeps 1 and
            // is skipped there.
            if (c && c->visible && c->checked) WriteMarker(key, m.name, 2);
          }
          PlatRegCloseKey(key);
        }
        VidTestLog("Ending final dialog for IDOK.");
        d.End(1);
      });
}

// ---- the checks and tests ---------------------------------------------------------------------

bool CheckDirectX() {
  VidTestLog("Detecting Operating System and DirectX...");
  VidTestLog("\tosDetect()");
  S().directXStatus = 2;
  const VidTestOs& os = VidTestGetOs();
  bool ok = false;
  if (os.kind == 4 && os.version >= 4.0f && os.version < 5.0f) {
    VidTestLog("\tAutomatically passed NT 4 version %f.", os.version);
    S().directXStatus = 0;
    ok = true;
  } else if ((os.kind >= 1 && os.kind <= 6 && os.kind != 4) || (os.kind == 4 && os.version >= 5.0f)) {
    PlatRegKey* key = nullptr;
    char text[261] = {};
    u32 size = 260, type = 0;
    if (PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", PLAT_KEY_READ, &key) != 0) {
      VidTestLog("*** DirectX registry key not found!");
    } else if (PlatRegQueryValue(key, "Version", &type, text, &size) != 0) {
      VidTestLog("*** DirectX registry version not found!");
    } else {
      int a = 0, b = 0, c = 0, e = 0;
      std::sscanf(text, "%d.%d.%d.%d", &a, &b, &c, &e);
      // Needs at least 4.6.2. The parts are compared as numbers: "4.07.00" reads as 4, 7, 0 and
      // passes, "4.06.01" as 4, 6, 1 and doesn't. Parts that are missing stay 0.
      if (a > 4 || (a == 4 && b > 6) || (a == 4 && b == 6 && c >= 2)) {
        VidTestLog("\tValid version of DirectX found. (%d.%d.%d.%d)", a, b, c, e);
        S().directXStatus = 0;
        ok = true;
      } else {
        VidTestLog("\tWrong version of DirectX found! (%d.%d.%d.%d)", a, b, c, e);
        S().directXStatus = 1;
        const std::string msg = Format(VidTestLoadString(14), S().instructions, S().closing);
        ok = Box(14, msg, VidTestLoadString(15), PLAT_MB_YESNO) == PLAT_IDYES;
      }
    }
    if (key) PlatRegCloseKey(key);
  } else {
    VidTestLog("*** Unknown or unhandled OS type! (type= %d, version= %f)", static_cast<i32>(os.kind), os.version);
  }
  VidTestLog("...Done Detecting Operating System and DirectX: %s", ok ? "Success" : "Failed");
  return ok;
}

// Marker 1 is written before detect and 2 after it; if the process dies between them, 1 remains
// and the next run takes the test for a crashed one. A marker still at 1 here skips the test.
void RunTest(const char* line, const char* marker, i32 progress, i32 (*detect)(), std::initializer_list<u32> slots) {
  VidTestLog("%s", line);
  PlatRegKey* key = nullptr;
  if (PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, kKey, &key) == 0) {
    if (ReadMarker(marker) != 1) {
      WriteMarker(key, marker, 1);
      VidTestSetProgressText(progress);
      Wait(1000);
      detect();
      WriteMarker(key, marker, 2);
    }
    PlatRegCloseKey(key);
  }
  Wait(2000);
  // Stored even for a skipped test, whose slots still hold the zeros VidTestMain put there.
  for (u32 s : slots) VidTestStoreRecommendation(s);
}

// The lock file that keeps a second copy out, held while the run lasts.
class SingleCopy {
 public:
  SingleCopy() {
    const std::string folder = PlatGetFolder(PLAT_FOLDER_STATE);
    for (size_t i = 1; i <= folder.size(); ++i)
      if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0700);
    m_fd = open((folder + "/VqVideoTest").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Doesn't wait: a lock held elsewhere closes the descriptor at once, and Held is then false.
    // The system drops the lock when the descriptor closes, so a killed run leaves none behind.
    if (m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~SingleCopy() {
    if (m_fd >= 0) close(m_fd);
  }
  SingleCopy(const SingleCopy&) = delete;
  SingleCopy& operator=(const SingleCopy&) = delete;
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

// Whatever way the run ends, the progress window's thread ends with it, and
// the run's options are no longer looked at.
struct ProgressCloser {
  ~ProgressCloser() { VidTestCloseProgress(); }
};
struct OptionsHeld {
  explicit OptionsHeld(const VidTestOptions& options) { S().options = &options; }
  ~OptionsHeld() { S().options = nullptr; }
  OptionsHeld(const OptionsHeld&) = delete;
  OptionsHeld& operator=(const OptionsHeld&) = delete;
};

void ReadLanguageByte() {
  HKARCHIVE archive = nullptr;
  char install[PLAT_MAX_PATH] = {};
  // Tried by its bare name first, then under the install path, which is joined without a separator
  // and so has to end in one. Any failure keeps the language as it was.
  bool open = KFileOpenArchive("vqdata.yaq", 0, 0, &archive);
  if (!open && SysGetInstallPath(install, sizeof(install)))
    open = KFileOpenArchive((std::string(install) + "vqdata.yaq").c_str(), 0, 0, &archive);
  if (!open) return;
  HKFILE file = nullptr;
  if (KFileOpenFile("data\\local\\use", &file)) {
    u8 byte = 0;
    u32 read = 0;
    if (KFileReadFile(file, &byte, 1, &read, nullptr) && read == 1) VidTestSetLanguage(byte);
    KFileCloseFile(file);
  }
  KFileCloseArchive(archive);
}

}  // namespace

// A number outside 0 to 12 changes nothing, and the id still in force is returned.
u32 VidTestSetLanguage(i32 number) {
  if (number >= 0 && number <= 12) {
    S().languageId = kLanguages[number].id;
    S().codePage = kLanguages[number].codePage;
  }
  return S().languageId;
}

u32 VidTestGetLanguageId() { return S().languageId; }
u32 VidTestGetCodePage() { return S().codePage; }

std::string VidTestLoadString(i32 id) {
  if (const char* s = VidTestFindString(S().languageId, id)) return s;
  const char* english = VidTestFindString(1033, id);
  return english ? english : "";
}

// Returns 0 after a full run and -1 when the user cancels or the window class can't be registered.
// A second copy returns its message box's answer, and a configuration-only run returns the final
// dialog's.
int VidTestMain(const VidTestOptions& options) {
  State& s = S();
  // Declared before the lock and the closer, so it is cleared last, after the progress thread has
  // ended.
  const OptionsHeld held(options);
  ReadLanguageByte();
  // Overrides the language read from the archive. Only the low byte counts: "262" becomes 6, "-1"
  // becomes 255 and is ignored.
  if (!options.language.empty()) VidTestSetLanguage(std::atoi(options.language.c_str()) & 0xFF);
  const SingleCopy single;
  if (!single.Held()) {
    VidTestLog("Already running Video Test");
    return StringBox(30, 31, PLAT_MB_OK | PLAT_MB_TOPMOST);
  }
  VidTestLogToFile(true);
  std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
  s.progressWindow = 0;
  const VidTestOs& os = VidTestGetOs();
  // && binds before ||: string 35 is for kind 4 below version 5 and for kinds outside 1 to 6,
  // string 34 for the rest.
  s.instructions = VidTestLoadString((os.kind == 4 && os.version < 5.0f) || os.kind < 1 || os.kind > 6 ? 35 : 34);
  s.closing = VidTestLoadString(36);
  DeleteRequired();
  VidTestLog("... continuing Video Test");

  const i32 warning = WarningDialog();
  if (warning == 2) return -1;
  if (warning == 4) {
    VidTestLog("User selected configuration only.");
    VidTestLoadRecommendations();
    const i32 r = FinalDialog();
    DeleteRequired();
    return r;
  }
  if (ReadMarker("TestDDraw") == 1 || ReadMarker("TestD3D") == 1 || ReadMarker("TestGLIDE") == 1) CrashDialog();

  VidTestLog("Enumerating display device");
  if (PlatDisplayDesktopBitsPerPixel() < 8 && StringBox(19, 18, PLAT_MB_OKCANCEL) == PLAT_IDCANCEL) return -1;

  VidTestLog("Creating running dialog");
  // Made before the window is opened, so the early return below closes it too.
  const ProgressCloser closer;
  if (VidTestOpenProgress(options.headless))
    VidTestLog("Running dialog displayed, continuing ...");
  else
    VidTestLog("Failed to display running dialog, trying to continue anyway.");
  VidTestSetProgressText(22);
  Wait(1000);
  VidTestLog("Ready to detect operating system");
  bool registered = false;
  if (CheckDirectX()) {
    VidTestLog("OSDetect passed: Registering window class...");
    PlatWndClass wc{};
    wc.proc = &PlatDefWindowProc;
    wc.className = "Enumeration Class";
    if (!PlatRegisterClass(&wc)) {
      FaultBox(PlatGetLastError());
      return -1;
    }
    registered = true;
    VidTestLog("... Done Registering window class");
    // Cleared again because WarningDialog may have loaded stored recommendations, and DDrawDetect
    // doesn't reset its slots when no driver passes.
    std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
    RunTest("DDrawDetect...", "TestDDraw", 23, &DDrawDetect, {0, 1});
    RunTest("Direct3DDetect...", "TestD3D", 24, &Direct3DDetect, {2, 3});
    RunTest("GlideDetect...", "TestGLIDE", 25, &GlideDetect, {4});
  }
  VidTestSetProgressText(12);
  Wait(1000);
  VidTestLog("Done with Detection phase...");
  // Ends the thread before the final dialog comes up; closer then finds nothing left to do.
  VidTestCloseProgress();
  VidTestLog("Creating final dialog ...");
  FinalDialog();
  VidTestLog("Done with Interactive phase...");
  if (registered) PlatUnregisterClass("Enumeration Class");
  DeleteRequired();
  VidTestLog("Video Test application completed without error.");
  return 0;
}

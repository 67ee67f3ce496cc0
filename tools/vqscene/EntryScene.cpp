/*
 * Builds four edit boxes, two text boxes, a list and an account list on the window library, runs
 * its message loop and prints a line for what changes, each starting with the frame number.
 * Changes arrive two ways: callbacks report typing, enter, escape and list runs, while PerFrame
 * polls values and compares them with the last ones printed. Both ways meet in the file's globals,
 * so the controls must be stored there before the loop starts. Teardown runs from the controls to
 * their pictures to the library.
 */
#include "tools/vqscene/EntryScene.h"

#include "tools/vqscene/ControlsScene.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/PlatInput.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqGfx.h"

namespace vqscene {

namespace {

constexpr const char* kFolder = "DATA\\GLOBAL\\UI\\ControlTest\\";
constexpr u32 kResolution = 2;  // 800 x 600

// gFrame counts finished PerFrame calls and numbers the printed lines; gLastFrame is the limit,
// where 0 means none.
u32 gFrame = 0, gLastFrame = 0;
// The controls are given the addresses of these pointers, not the pointers themselves, so the
// variables have to outlive the controls.
CelFile* gEditBack = nullptr;
CelFile* gTextBack = nullptr;
CelFile* gScrollBar = nullptr;
const i32 kFont1[2] = {1, 0};

// One edit box with its printed name and the UTF-8 text last reported, which OnChange uses to drop
// repeats.
struct Edit {
  const char* name;
  ControlRecord* box = nullptr;
  std::string last;
};
// The index is the template argument of MakeEdit, OnChange and OnEnter, and Quoted treats entry 1
// as the password box, so reordering the entries changes what is printed.
Edit gEdits[4] = {{"Name", nullptr, ""}, {"Pass", nullptr, ""}, {"Digits", nullptr, ""}, {"Note", nullptr, ""}};
ControlRecord* gLog = nullptr;
ControlRecord* gPick = nullptr;
ControlRecord* gMenu = nullptr;
ControlRecord* gAccounts = nullptr;
// These start at the values taken as unchanged: no picked row (-1) and the first menu item (0), so
// neither is printed until it differs.
i32 gLastTop = 0, gLastPick = -1, gLastMenu = 0;
std::string gLastAccount;

void Say(const std::string& what) {
  std::printf("%u %s\n", gFrame, what.c_str());
  // Flushed line by line so that a reader on a pipe sees events as they happen.
  std::fflush(stdout);
}

// The box's bytes (the input code page) as UTF-8.
std::string Utf8(const char16_t* text) {
  // Only the low byte of each unit counts, and a null text gives an empty string. A byte that maps
  // to U+20AC takes the three-byte branch: 0xE0|2, 0x80|2, 0x80|0x2C, which is E2 82 AC.
  std::string out;
  for (; text && *text; ++text) {
    const u32 cp = PlatInputUnicodeOf1252(static_cast<u8>(*text & 0xFF));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The text of a box in quotes, except that the password box gives its length in characters, so the
// password is not printed.
std::string Quoted(const Edit& e) {
  if (e.box == gEdits[1].box) return std::to_string(std::char_traits<char16_t>::length(VqWinEditBoxGetText(e.box)));
  return "\"" + Utf8(VqWinEditBoxGetText(e.box)) + "\"";
}

// A change callback gets no index it could use here, so each box has its own instance. The
// comparison uses the real text even for the password: replacing one character prints a change
// with the same length.
template <int I>
void OnChange(void*) {
  Edit& e = gEdits[I];
  const std::string now = Utf8(VqWinEditBoxGetText(e.box));
  if (now == e.last) return;
  e.last = now;
  Say(std::string("change ") + e.name + " " + Quoted(e));
}

// A null text means escape. Otherwise the pointer serves only as that signal, and the printed text
// is read from the box itself.
template <int I>
void OnEnter(const char16_t* text) {
  const Edit& e = gEdits[I];
  Say(text ? std::string("enter ") + e.name + " " + Quoted(e) : std::string("escape ") + e.name);
}

// The number printed is the zero-based index, so running "Item 3" prints "run Menu 2".
template <int I>
u32 OnRun(ControlRecord*, MSGPARAMS*) {
  Say("run Menu " + std::to_string(I));
  return 1;
}
const WinControlClickFn kRuns[6] = {OnRun<0>, OnRun<1>, OnRun<2>, OnRun<3>, OnRun<4>, OnRun<5>};

// What a frame changed beyond the callbacks: the log's top, the picked row,
// the menu's selection and the account.
void PerFrame(u32) {
  // Each poll stores the new value before printing it, so a change gives one line and a steady
  // value gives none.
  if (const i32 top = VqWinTextBoxGetTopLine(gLog); top != gLastTop) {
    gLastTop = top;
    Say("top Log " + std::to_string(top));
  }
  if (const i32 pick = VqWinTextBoxGetSelection(gPick); pick != gLastPick) {
    gLastPick = pick;
    Say("select Pick " + std::to_string(pick));
  }
  if (const i32 menu = VqWinListGetSelectedIndex(gMenu); menu != gLastMenu) {
    gLastMenu = menu;
    Say("list Menu " + std::to_string(menu));
  }
  char name[VqWIN_ACCOUNT_NAME_MAX + 1] = "";
  VqWinAccountListGetSelected(gAccounts, name);
  if (gLastAccount != name) {
    gLastAccount = name;
    Say("account \"" + gLastAccount + "\"");
  }
  // Counted after the polls, so the first call prints as frame 0. With a limit of 3 the third call
  // raises gFrame to 3 and stops the loop.
  ++gFrame;
  if (gLastFrame && gFrame >= gLastFrame) VqWinStopMessageLoop();
}

std::uintptr_t W(i32 v) { return static_cast<std::uintptr_t>(v); }
template <typename T>
std::uintptr_t P(T* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

// Fills the creation record by position: word 0 is the control type, followed by x, y, width and
// height. Words left out stay 0, as the list's twelfth does, and words past the twelfth are
// ignored.
ControlRecord* Make(const std::vector<std::uintptr_t>& words) {
  ControlCreateInfo info{};
  for (std::size_t i = 0; i < words.size() && i < 12; ++i) info.word[i] = words[i];
  return VqWinCreateControl(&info);
}

template <int I>
ControlRecord* MakeEdit(i32 x, i32 y, i32 w, i32 h, i32 style, CelFile** cel) {
  ControlRecord* b = Make({VqWIN_EDITBOX, W(x), W(y), W(w), W(h), 4, 2, P(cel), 0,
                           reinterpret_cast<std::uintptr_t>(OnEnter<I>), P(kFont1), W(style)});
  VqWinEditBoxSetChangeCallback(b, OnChange<I>);
  gEdits[I].box = b;
  return b;
}

// The name goes in without an extension. On failure the message names the missing file and the
// null result makes RunEntryScene return 1.
CelFile* Load(const char* name) {
  CelFile* c = VqWinLoadCelFile((std::string(kFolder) + name).c_str(), 0);
  if (!c) std::fprintf(stderr, "vqscene: no %s%s.vc6 in the sample data\n", kFolder, name);
  return c;
}

}  // namespace

int RunEntryScene(u32 frames, const std::string& out) {
  gLastFrame = frames;
  if (!VqWinStartGraphics(nullptr, 1, 1, 1) || !VqWinInit(1, kResolution)) {
    std::fprintf(stderr, "vqscene: the window library did not start\n");
    return 1;
  }
  VqWinStartControls();
  // The chain stops at the first missing picture, so one message is printed even if several are
  // absent.
  if (!(gEditBack = Load("EditBack")) || !(gTextBack = Load("TextBack")) || !(gScrollBar = Load("ScrollBar")))
    return 1;
  ControlRecord* name = MakeEdit<0>(40, 60, 200, 24, 0, &gEditBack);
  ControlRecord* pass = MakeEdit<1>(40, 100, 200, 24, VqWIN_EDIT_PASSWORD, &gEditBack);
  VqWinEditBoxSetCapacity(pass, 14);
  ControlRecord* digits = MakeEdit<2>(40, 140, 200, 24, 0, &gEditBack);
  VqWinEditBoxSetFilter(digits, VqWinEditBoxFilterDigits);
  // The tab links form a ring of Name, Pass and Digits; Note stays outside it.
  VqWinEditBoxLinkTab(name, pass);
  VqWinEditBoxLinkTab(pass, digits);
  VqWinEditBoxLinkTab(digits, name);
  MakeEdit<3>(40, 300, 240, 100, VqWIN_EDIT_MULTILINE, nullptr);
  VqWinSetFocus(name);

  gLog = Make({VqWIN_TEXTBOX, 300, 240, 300, 200, 8, 8, P(&gScrollBar), 0, 0, P(kFont1), VqWIN_TEXTBOX_SCROLLBAR});
  for (int i = 1; i <= 40; ++i) {
    std::string line = "Log line " + std::to_string(i);
    if (i == 20) line = "A line long enough to be wider than the box, so that it wraps at a space";
    VqWinTextBoxAddLineUtf8(gLog, line.c_str(), 1 + (i - 1) % 4);
  }
  gPick = Make({VqWIN_TEXTBOX, 300, 470, 300, 200, 8, 8, P(&gTextBack), 0, 0, P(kFont1),
                VqWIN_TEXTBOX_SELECTABLE | VqWIN_TEXTBOX_CLAMPCLICK});
  VqWinTextBoxSetColumnCount(gPick, 2);
  VqWinTextBoxSetColumnX(gPick, 1, 160);
  // The cell call addresses rows from 0, so it must follow the call that adds the row: "Row 1"
  // gets "cell 1" at row 0, column 1.
  for (int i = 1; i <= 20; ++i) {
    VqWinTextBoxAddLineUtf8(gPick, ("Row " + std::to_string(i)).c_str(), 0);
    VqWinTextBoxSetCellTextA(gPick, ("cell " + std::to_string(i)).c_str(), i - 1, 1);
  }
  VqWinTextBoxScrollTo(gPick, 0);

  // Static because the list is given its address, which must stay valid as long as the control may
  // read it.
  static i32 menuFont = 1;
  gMenu = Make({VqWIN_LIST, 40, 470, 220, 160, 0, 0, 0, 0, 0, P(&menuFont)});
  // Item i is paired with kRuns[i] and the character '1' + i, so the list must not grow past the
  // six callbacks of kRuns.
  for (int i = 0; i < 6; ++i)
    VqWinListAddItemA(gMenu, ("Item " + std::to_string(i + 1)).c_str(), kRuns[i], static_cast<u8>('1' + i), 0, 0,
                      i == 0);
  gAccounts = Make({VqWIN_ACCOUNTLIST, 20, 590, 720, 80, 0, 0, 0, 0, 0, P(kFont1), 0});
  for (int i = 1; i <= 7; ++i) VqWinAccountListAdd(gAccounts, ("acc" + std::to_string(i)).c_str());

  // Taken as the baseline after the log is filled, so the starting position appears in the "lines"
  // line and not as a scroll in frame 0.
  gLastTop = VqWinTextBoxGetTopLine(gLog);
  Say("lines Log " + std::to_string(VqWinTextBoxGetLineCount(gLog)) + " top " + std::to_string(gLastTop));
  VqWinMessageLoop(PerFrame);

  // The frame is read back from the renderer, so this has to come before the shutdown below. A
  // failed save becomes the exit status, but the teardown still runs.
  const int code = out.empty() ? 0 : SaveLastFrame(out);
  while (ControlRecord* c = VqWinGetLiveControls()) VqWinDestroyControl(&c);
  VqWinFreeDeadControls();
  // The pictures go after the controls that were given them.
  for (CelFile* c : {gEditBack, gTextBack, gScrollBar}) VqWinFreeCelFile(c);
  VqWinStopControls();
  VqWinShutdown();
  return code;
}

}  // namespace vqscene

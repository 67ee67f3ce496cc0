// The fuzzer's bytes as a credits file: decoded, laid out in the three
// columns and added to the three rolling boxes of the credits screen, then
// rolled and drawn. The text holds no line ends, the columns stay level
// after the 50 empty lines of lead-in, every line has one of the screen's
// colours, and "The End" is the centre box's last line.
#include <cstdint>
#include <string>

#include "VqLaunch/Src/Credits.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "fuzz/FuzzControls.h"
#include "fuzz/FuzzRoot.h"

namespace {

u64 gNow = 1000000;
u64 Now() { return gNow; }
const i32 kFont[2] = {4, 0};

ControlRecord* Column(i32 x, u32 flags) {
  ControlCreateInfo info{};
  info.word[0] = VqWIN_TEXTBOX;
  info.word[1] = static_cast<std::uintptr_t>(x);
  info.word[2] = 615;
  info.word[3] = 250;
  info.word[4] = 610;
  info.word[10] = reinterpret_cast<std::uintptr_t>(kFont);
  info.word[11] = VqWIN_TEXTBOX_TICKER | flags;
  return VqWinCreateControl(&info);
}

bool Blank(const CreditsLine& l) { return l.text.empty(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzControlsStart(FuzzRoot(), Now, {"Font16", "Font8", "Font30", "Font42", "FontFormal10"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  const std::u16string text = CreditsDecode(data, static_cast<u32>(size));
  FuzzCheck(size > 2 || text.empty());
  for (char16_t c : text) FuzzCheck(c != u'\r' && c != u'\n');
  const CreditsColumns columns = CreditsLayout(text);
  FuzzCheck(columns.first.size() == columns.second.size() && columns.first.size() == columns.centre.size());
  FuzzCheck(columns.centre.size() >= 50);
  for (const auto* column : {&columns.first, &columns.second, &columns.centre}) {
    for (std::size_t i = 0; i < 50; ++i) FuzzCheck(Blank((*column)[i]));
    for (const CreditsLine& l : *column) FuzzCheck(l.color == 0 || l.color == 1 || l.color == 4);
  }

  ControlRecord* boxes[3] = {Column(560, VqWIN_TEXTBOX_RIGHT), Column(570, 0), Column(440, VqWIN_TEXTBOX_CENTRE)};
  for (ControlRecord* b : boxes) FuzzCheck(b != nullptr);
  const i32 end = CreditsFill(boxes, columns);
  const i32 lines = VqWinTextBoxGetLineCount(boxes[2]);
  // A line wider than its box wraps onto more than one.
  FuzzCheck(lines >= static_cast<i32>(columns.centre.size()) + 51);
  FuzzCheck(end >= 0 && end < lines);
  const char16_t* last = VqWinTextBoxGetCellText(boxes[2], lines - 1, 0);
  FuzzCheck(last && std::u16string(last) == u"The End");
  for (ControlRecord* b : boxes) {
    VqWinTextBoxScrollTo(b, 20);
    VqWinTextBoxDraw(b);
  }
  for (ControlRecord*& b : boxes) VqWinDestroyControl(&b);
  return 0;
}

// Bytes as what reaches an edit box: characters, keys (Shift on or off),
// clipboard texts, clicks, drags and draws, on a single- or a multi-line box
// with random styles, capacity and the digit filter. After every step the
// text holds at most 255 characters, the caret and the selection lie inside
// it and the visible range inside the text (and the caret's place after it).
//
// Input: a style byte, a capacity byte, a flags byte (bit 0 the digit
// filter, bits 1-3 the width), then steps: an operation byte and its operands.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatClipboard.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KFile.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinState.h"
#include "fuzz/FuzzControls.h"
#include "fuzz/FuzzRoot.h"
#include "kit/CelWriter.h"
#include "kit/FontWriter.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

u64 gNow = 1000000;
u64 Now() { return gNow; }

// The keys an edit box knows, and a few it does not.
const u32 kKeys[] = {0x08, 0x2E, 0x25, 0x27, 0x24, 0x23, 0x26, 0x28, 0x0D, 0x1B, 0x09, 0x70, 'A', 0x20};

void Check(ControlRecord* c) {
  const auto* r = reinterpret_cast<const WinEditBoxRecord*>(c);
  const i32 n = static_cast<i32>(std::char_traits<char16_t>::length(r->szText));
  if (n > 255) std::abort();
  if (r->nCaret < 0 || r->nCaret > n) std::abort();
  if (r->nSelStart < -1 || r->nSelStart > n) std::abort();
  if (r->nSelStart != -1 && (r->nSelEnd < 0 || r->nSelEnd > n)) std::abort();
  if (!(r->nStyle & VqWIN_EDIT_MULTILINE) && n > 0 &&
      (r->nFirstVisible < 0 || r->nFirstVisible > n || r->nLastVisible > n))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzControlsStart(FuzzRoot(), Now, {"Font16"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 4096) return 0;
  sgtWindowData = WindowData{};
  // Each input starts alike: an empty clipboard, the same clock.
  VqWinClipboardSetText("");
  gNow = 1000000;
  const i32 widths[8] = {0, 8, 30, 58, 100, 200, 400, 1000};
  ControlCreateInfo info{};
  info.word[0] = VqWIN_EDITBOX;
  info.word[1] = 20;
  info.word[2] = 300;
  info.word[3] = static_cast<std::uintptr_t>(widths[(data[2] >> 1) & 7]);
  info.word[4] = data[0] & VqWIN_EDIT_MULTILINE ? 100 : 24;
  info.word[5] = 4;
  info.word[6] = 2;
  info.word[11] = data[0];
  ControlRecord* box = VqWinCreateControl(&info);
  VqWinEditBoxSetCapacity(box, data[1] + 1);
  if (data[2] & 1) VqWinEditBoxSetFilter(box, VqWinEditBoxFilterDigits);
  sgtWindowData.focus = box;
  for (size_t i = 3; i < size;) {
    const u8 op = data[i++];
    const u8 a = i < size ? data[i] : 0;
    MSGPARAMS m{};
    switch (op % 7) {
      case 0:
        m.message = PLAT_WM_CHAR;
        m.wparam = a;
        ++i;
        VqWinEditBoxOnChar(box, &m);
        break;
      case 1:
        m.message = PLAT_WM_KEYDOWN;
        m.wparam = kKeys[a % (sizeof(kKeys) / sizeof(kKeys[0]))];
        PlatInputSetKeyDown(PLAT_VK_SHIFT, (a & 0x80) != 0);
        ++i;
        VqWinEditBoxOnKeyDown(box, &m);
        break;
      case 2: {
        const size_t n = a % 64;
        ++i;
        std::string text;
        for (size_t k = 0; k < n && i < size; ++k) text += static_cast<char>(data[i++]);
        VqWinClipboardSetText(text.c_str());
        break;
      }
      case 3:
        sgtWindowData.mouseX = static_cast<i32>(a) * 2 - 40;
        sgtWindowData.mouseY = 300 - (i + 1 < size ? data[i + 1] % 120 : 0);
        i += 2;
        m.message = PLAT_WM_LBUTTONDOWN;
        sgtWindowData.mouseDown = 1;
        box->pfMouseDown(box, &m);
        break;
      case 4:
        box->pfDraw(box);
        break;
      case 5:
        sgtWindowData.mouseDown = 0;
        box->pfMouseUp(box, &m);
        break;
      default:
        gNow += a * 7;
        ++i;
        break;
    }
    Check(box);
  }
  PlatInputSetKeyDown(PLAT_VK_SHIFT, false);
  sgtWindowData.focus = nullptr;
  VqWinEditBoxDestroy(box);
  sgtWindowData.deadChildrenLocked = 0;
  VqWinFreeDeadControls();
  return 0;
}

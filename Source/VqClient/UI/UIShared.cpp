// Shared panel pictures, the box frame and the colour codes of display texts.
#include "VqClient/UI/UIShared.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr u16 kColourCodeString = 3994;
constexpr u32 kDrawMode = 5;
CelFile* gBuySell = nullptr;

// Needs a text that is not null; the callers test for that first.
std::size_t Length(const char16_t* text) {
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// The code text without its colour digit; empty when the string is missing.
std::u16string CodeText() {
  const char16_t* s = StringTableGetString(kColourCodeString);
  return s ? std::u16string(s) : std::u16string();
}

}  // namespace

CelFile* LoadUIImage(const char* name) {
  if (!name) return nullptr;
  char path[260];
  std::snprintf(path, sizeof(path), "%s\\UI\\%s", "DATA\\GLOBAL", name);
  return LoadArchiveFile(path, 0);
}

// A failed load leaves the pointer null, so the next call tries again. After UISharedFree the next
// call loads a new picture, so callers should ask each time and not keep the pointer.
CelFile* UIGetBuySellButtonCel() {
  if (!gBuySell) {
    char path[260];
    std::snprintf(path, sizeof(path), "%s\\ui\\panel\\buysellbtn", "DATA\\GLOBAL");
    gBuySell = LoadArchiveFile(path, 0);
  }
  return gBuySell;
}

void UISharedFree() {
  if (gBuySell) FreeArchiveFile(gBuySell);
  gBuySell = nullptr;
}

void UIDrawBoxFrame(CelFile* pieces, const UIRect& rect) {
  if (!pieces) return;
  // The rectangle's right and bottom are inclusive; r and b lie one past them.
  const i32 r = rect.right + 1;
  const i32 b = rect.bottom + 1;
  // The counter runs on through all four edges, so neighbouring pieces differ. With left 0 and
  // right 99 the top edge gets seven pieces at x 12 to 84, frames 3, 4, 5, 6, 7, 2, 3, and the
  // bottom edge goes on with frame 18.
  u32 k = 0;
  auto draw = [&](u32 frame, i32 x, i32 y) { VqWinDrawCelFrame(pieces, frame, x, y, kDrawMode); };
  for (i32 x = rect.left + 12; x < r - 13; x += 12) draw(2 + (++k % 6), x, rect.top + 12);
  for (i32 x = rect.left + 13; x < r - 13; x += 12) draw(16 + (++k % 6), x, b + 10);
  for (i32 y = rect.top + 22; y < b - 1; y += 12) draw(10 + (++k % 3), rect.left - 4, y);
  for (i32 y = rect.top + 24; y < b - 1; y += 12) draw(13 + (++k % 3), r - 7, y);
  // The corners come last, so they cover the ends of the edge pieces.
  draw(0, rect.left, rect.top + 12);
  draw(1, r - 12, rect.top + 12);
  draw(8, rect.left, b + 1);
  draw(9, r - 12, b + 1);
}

void UIDrawBoxFrame(const UIRect& rect) { UIDrawBoxFrame(UIGetBoxPiecesCel(), rect); }

bool UIQualityTextColour(i32 quality, u32* colour) {
  static constexpr u32 kColours[] = {3, 2, 9, 4, 8, 10};
  // The table starts at quality 4, so quality 6 reads its third entry, 9. When false is returned,
  // the caller's colour is untouched.
  if (quality < 4 || quality > 9) return false;
  *colour = kColours[quality - 4];
  return true;
}

void UITextAddColour(char16_t* text, std::size_t size, u32 colour) {
  if (!text || size == 0 || !text[0]) return;
  std::u16string result = CodeText();
  // Always a single character, also above 9: colour 10 gives ':'. UITextStripColours depends on
  // this, as it removes exactly one character after the code.
  result += static_cast<char16_t>(u'0' + colour);
  result.append(text, Length(text));
  // The result is built apart from the buffer because it contains the old text. When it is too
  // long, the end of the text is cut and the code in front is kept.
  const std::size_t n = result.size() < size ? result.size() : size - 1;
  result.copy(text, n);
  text[n] = 0;
}

void UITextStripColours(char16_t* text) {
  if (!text) return;
  const std::u16string code = CodeText();
  const std::size_t n = Length(text);
  if (code.empty()) return;
  std::size_t out = 0;
  // Compacts in place, which works because out never gets ahead of i. With a 3-character code in a
  // text of 10, a code at 6 goes together with character 9, while one at 7 has nothing after it
  // and stays.
  for (std::size_t i = 0; i < n;) {
    // A code with the character after it goes; one at the very end stays.
    if (i + code.size() < n && std::u16string_view(text + i, code.size()) == code) {
      i += code.size() + 1;
      continue;
    }
    text[out++] = text[i++];
  }
  text[out] = 0;
}

void UITextToUpper(char16_t* text) {
  if (!text) return;
  for (; *text; ++text)
    if (*text < 256) *text = static_cast<char16_t>(Unicode::_toUpperTable[*text]);
}

void UISendCursorItemDrop() {
  if (Unit* item = GetCursorItem()) SendCmdDD(0x27, item->dwUnitId, item->dwUnitId);
}

void ClientUnitSetFlag(Unit* unit, u32 bits, u32 on) {
  if (!unit) return;
  if (on) unit->dwFlags |= bits;
  else unit->dwFlags &= ~bits;
}

void UIGetScreenSize(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}
// At 800 x 600 this is -60 + 600 - 480 = 60, at 640 x 480 it is 0. The offset comes from the last
// DrawUI pass, so before the first pass it counts as 0.
i32 UIPanelTop() {
  i32 w = 0, h = 0;
  UIGetScreenSize(&w, &h);
  return UIGetPanelOffsetY() + h - 480;
}
void UIDrawLeftPanelPicture(CelFile* cel) {
  if (!cel) return;
  // At 800 x 600 px is 80 and py is 60, so the frames go to columns 80 and 336 and rows 316 and
  // 492.
  const i32 px = UIGetPanelOffsetX(), py = UIPanelTop();
  VqWinDrawCelFrame(cel, 0, px, py + 256, kDrawMode);
  VqWinDrawCelFrame(cel, 1, px + 256, py + 256, kDrawMode);
  VqWinDrawCelFrame(cel, 2, px, py + 432, kDrawMode);
  VqWinDrawCelFrame(cel, 3, px + 256, py + 432, kDrawMode);
}

i32 UIControlUnitLevel() {
  Unit* unit = GetControlUnit();
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  return room ? DungeonGetLevelId(room) : 0;
}
// A caller cannot tell a missing level from a record whose act is 0; where that matters,
// UIControlUnitLevel has to be asked.
u32 UIControlUnitAct() {
  const i32 level = UIControlUnitLevel();
  const LevelsRecord* record = level > 0 ? DataTablesGetLevelsRecord(level) : nullptr;
  return record ? record->nAct : 0;
}

// Never null, so the result can be read without a test; the empty text is a constant and must not
// be written to or freed.
const char16_t* UIString(u16 id) {
  const char16_t* text = StringTableGetString(id);
  return text ? text : u"";
}

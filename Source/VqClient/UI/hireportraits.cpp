/*
 * Draws the row of portraits for party mates, the player's hireling and other pets, and lets the
 * player hand items to the hireling or open its inventory through its portrait. HireLoad sizes the
 * icon cache that HireGetPetIcon fills on demand, so it has to run before pet portraits can
 * appear. HireUpdateState opens or closes the row's UI state, while HireDrawRow lays the row out
 * from left to right. The draw records where the hireling's portrait landed, and the mouse
 * handlers test against that place. Hover time, hint and display mode are shared between drawing
 * and input through g.
 */
#include "VqClient/UI/hireportraits.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Tessel/KMsg.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/CUnitName.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqGfx.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
// Each pet type has one base icon and up to four icons for particular monster classes.
constexpr u32 kClasses = 7, kIconVariants = 5;
constexpr const char* kClassIcons[kClasses] = {"Hireables\\AmazonIcon",    "Hireables\\SorceressIcon",
                                               "Hireables\\NecromancerIcon", "Hireables\\PaladinIcon",
                                               "Hireables\\BarbarianIcon",  "Hireables\\DruidIcon",
                                               "Hireables\\AssassinIcon"};
constexpr i32 kFirstX = 15, kStepX = 56, kNameY = 72, kIconY = 60, kBarTop = 14, kBarBottom = 19, kBarWidth = 46;
// A name may be 66 wide while portraits stand only 56 apart, so neighbouring names would overlap
// on a single line; Cursor therefore alternates between two.
constexpr i32 kNameWidth = 66, kCountWidth = 46, kBoxTop = 24, kBoxBottom = 60;
constexpr u32 kNameFont = 6, kBarBlend = 5, kIconBlend = 1, kLitBlend = 7;
constexpr u16 kNoText = 5382, kLineEnd = 3998, kHintTail = 22690, kHintHead = 22691;
constexpr u32 kItemIdentified = 0x10, kItemRefused = 0x100;
constexpr u32 kSoundTaken = 84, kSoundWrongKind = 85, kSoundRefused = 86;

struct State {
  CelFile* classIcon[kClasses] = {};
  // A flat table with kIconVariants slots per pet type, indexed by type * kIconVariants + variant.
  // petTried runs parallel to it.
  std::vector<CelFile*> petIcon;
  std::vector<u8> petTried;
  u32 mode = HIRE_SHOW_ALL;
  // -1 means that the last draw placed no hireling, and then no mouse position counts as being on
  // it.
  i32 hirelingX = -1, hirelingY = 0;
  u32 hoverStart = 0;
  u32 hovered = 0, hint = 0;
  u8 firstHire = 0;
  u8 barColour[3] = {};
  u32 coloursSet = 0;
} g;

bool Open(u32 s) { return GetUIStateUnchecked(s) != 0; }
bool Expansion() { return ClientIsExpansionGame() != 0; }
void ClearHover() { g.hovered = g.hint = 0; }

u32 Now() {
  // 0 means no hover start.
  const u32 t = PlatGetTickCount();
  return t ? t : 1;
}

// Null when the tables are not loaded or the type is out of range.
const PetTypeRecord* PetType(u32 type) {
  if (!sgptDataTables || type >= static_cast<u32>(sgptDataTables->nNumPetType)) return nullptr;
  return &sgptDataTables->ptPetType[type];
}

u32 HirelingId(Unit* p) { return RosterFindPetId(p, ROSTER_PET_HIRELING, 0); }
bool HasHireling(Unit* p) { return HirelingId(p) != ROSTER_NO_ID; }

std::u16string Widen(const char* text, size_t most) {
  std::u16string out;
  // The cast through u8 keeps bytes above 127 at 128 to 255; a signed char would otherwise be
  // sign-extended into a wrong character.
  for (const char* c = text; c && *c && out.size() < most; ++c) out += static_cast<char16_t>(static_cast<u8>(*c));
  return out;
}

// Cut from its end until it fits the width in the current font.
std::u16string Fit(std::u16string text, i32 width) {
  while (!text.empty() && VqWinGetTextWidth(text.c_str()) > width) text.pop_back();
  return text;
}

void DrawName(const std::u16string& text, i32 x, i32 y) {
  // The font is set before Fit because Fit measures in the current font. The caller's font is put
  // back at the end.
  const FontId before = VqWinSetFont(kNameFont);
  const std::u16string cut = Fit(text, kNameWidth);
  // Centred on x + 22: a name 40 wide in the first place starts at 15 + 22 - 20 = 17. A start left
  // of the screen is moved to 0.
  const i32 left = x + 22 - VqWinGetTextWidth(cut.c_str()) / 2;
  VqWinDrawText(cut.c_str(), left > 0 ? left : 0, y, 0, 0);
  VqWinSetFont(before);
}

// The filled part takes the colour of its range and the rest is drawn in colour 0. For 40 percent
// the filled width is 40 * 46 / 100 = 18 in the middle colour, which covers 25 to 49. At 0 percent
// no bar is drawn at all.
void DrawLifeBar(u32 percent, i32 x) {
  if (percent == 0) return;
  if (percent > 100) percent = 100;
  HireSetBarColors(0);
  const i32 w = static_cast<i32>(percent) * kBarWidth / 100;
  const u8 colour = percent >= 50 ? g.barColour[0] : percent >= 25 ? g.barColour[1] : g.barColour[2];
  DrawFilledRect(x, kBarTop, x + w, kBarBottom, colour, kBarBlend);
  DrawFilledRect(x + w, kBarTop, x + kBarWidth, kBarBottom, 0, kBarBlend);
}

// The row's cursor: each portrait moves right, each name swaps between two rows.
struct Cursor {
  i32 x = kFirstX, y = kNameY, toggle = 0;
  bool drawn = false;
  // Call this before Icon, which moves x on to the next portrait. The first name is drawn at y 72,
  // the second at 82, the third at 72 again.
  void Name(const std::u16string& text) {
    DrawName(text, x, y);
    if (toggle == 0) {
      y += 10;
      toggle = 10;
    } else {
      y -= 10;
      toggle = 0;
    }
  }
  void Icon(CelFile* icon, u32 blend) {
    VqWinDrawCelFrame(icon, 0, x, kIconY, blend);
    x += kStepX;
    drawn = true;
  }
};

void DrawPartyMates(Unit* p, Cursor& c) {
  const u16 party = RosterGetUnitPartyId(p);
  if (party == ROSTER_NO_PARTY) return;
  for (RosterEntry* e = RosterNext(nullptr); e; e = RosterNext(e)) {
    if (e->id == p->dwUnitId || e->partyId != party || e->charClass >= kClasses) continue;
    CelFile* icon = g.classIcon[e->charClass];
    // A mate whose class icon is not loaded is skipped before anything is drawn, so no gap is left
    // in the row.
    if (!icon) continue;
    DrawLifeBar(RosterGetLife(e->id), c.x);
    c.Name(Widen(e->name, 32));
    c.Icon(icon, kIconBlend);
  }
}

void DrawHireling(Unit* p, Cursor& c) {
  u32 id = ROSTER_NO_ID, drawHp = 0;
  CelFile* icon = HireGetPetIcon(p, ROSTER_PET_HIRELING, &id, &drawHp);
  if (!icon) return;
  DrawLifeBar(RosterPetGetLifePercent(id), c.x);
  std::u16string name;
  // The hireling can be in the roster without a client unit. Its name is then empty, but it still
  // takes its turn in the two name rows.
  if (Unit* unit = FindClientUnit(id, UNIT_MONSTER))
    if (const char16_t* n = ClientUnitGetName(unit)) name = std::u16string(n).substr(0, 32);
  c.Name(name);
  // Stored before Icon moves x on. The y is already the next name's row: for a hireling that comes
  // first it is 82, and DrawHint adds 36 to it.
  g.hirelingX = c.x;
  g.hirelingY = c.y;
  // Also tested while drawing, so the hint appears when the mouse rests and sends no more moves.
  // The unsigned difference stays right when the tick count wraps.
  if (!g.hint && g.hovered && g.hoverStart && PlatGetTickCount() - g.hoverStart >= HIRE_HOVER_MS) g.hint = 1;
  c.Icon(icon, g.hint ? kLitBlend : kIconBlend);
}

std::u16string TypeName(const PetTypeRecord* row) {
  // Both values stand for a type without a name. The callers then skip Name, and the name row does
  // not swap.
  if (row->wName == 0 || row->wName == kNoText) return {};
  return UIString(row->wName);
}

void DrawOtherPets(Unit* p, Cursor& c) {
  if (!sgptDataTables) return;
  for (u32 type = 0; type < static_cast<u32>(sgptDataTables->nNumPetType); ++type) {
    if (type == ROSTER_PET_HIRELING) continue;
    const PetTypeRecord* row = PetType(type);
    u32 id = ROSTER_NO_ID, drawHp = 0;
    // Icon types 1 and 3 show one pet with its life bar. Type 2 shows a single portrait for the
    // whole group with its count, and a life bar only when the group has one member and its type
    // asks for one. Other icon types draw nothing.
    if (row->nIconType == 1 || row->nIconType == 3) {
      CelFile* icon = HireGetPetIcon(p, type, &id, &drawHp);
      if (!icon) continue;
      DrawLifeBar(RosterPetGetLifePercent(id), c.x);
      const std::u16string name = TypeName(row);
      if (!name.empty()) c.Name(name);
      c.Icon(icon, kIconBlend);
    } else if (row->nIconType == 2) {
      const u32 n = RosterCountPets(p, type);
      if (n == 0) continue;
      CelFile* icon = HireGetPetIcon(p, type, &id, &drawHp);
      if (!icon) continue;
      if (n == 1 && drawHp) DrawLifeBar(RosterPetGetLifePercent(id), c.x);
      const FontId before = VqWinSetFont(kNameFont);
      const std::u16string count = Fit(Widen(std::to_string(n).c_str(), 12), kCountWidth);
      VqWinDrawText(count.c_str(), c.x + 8, 55, 0, 0);
      VqWinSetFont(before);
      const std::u16string name = TypeName(row);
      if (!name.empty()) c.Name(name);
      c.Icon(icon, kIconBlend);
    }
  }
}

void DrawHint() {
  if (!g.hovered || !g.hint || g.hirelingX < 0) return;
  // Both buffers start zeroed. The key name is cut to 63 characters, so its last place stays the
  // terminator, and without a bound key it is empty.
  char16_t key[64] = {}, head[257] = {};
  if (KeyBindingGetKey(CmdHirelingScreen, 1) != -1)
    if (const char16_t* n = KeyBindingGetKeyName(CmdHirelingScreen, 1)) std::u16string(n).substr(0, 63).copy(key, 63);
  Unicode::sprintfChecked(257, head, UIString(kHintHead), "s", key);
  std::u16string text = head;
  text += UIString(kLineEnd);
  text += UIString(kHintTail);
  VqWinSetHoverText(text.c_str(), g.hirelingX, g.hirelingY + 36, 0, 0);
}

bool OnHirelingBox(i32 x, i32 y) {
  if (g.mode == HIRE_SHOW_NONE || g.hirelingX < 0) return false;
  // The edges are included: a portrait at x 15 covers 15 to 61 across and 24 to 60 down.
  return g.hirelingX <= x && x <= g.hirelingX + kBarWidth && kBoxTop <= y && y <= kBoxBottom;
}

void Sound(u32 hireling, u32 code, u32 play) {
  if (play) UnitSndPlayEventSound(hireling, UNIT_MONSTER, code);
}

}  // namespace

void HireLoad() {
  // Without the expansion only the first five class icons are loaded; the last two stay null and
  // DrawPartyMates skips those mates.
  const u32 classes = SysIsExpansionInstalled() ? kClasses : 5;
  for (u32 k = 0; k < classes; ++k)
    if (!g.classIcon[k]) g.classIcon[k] = LoadUIImage(kClassIcons[k]);
  // The cache gets its size from the table here, so the data tables have to be loaded first. With
  // no rows HireGetPetIcon finds its slot out of range and draws nothing.
  const u32 rows = sgptDataTables ? static_cast<u32>(sgptDataTables->nNumPetType) : 0;
  g.petIcon.assign(rows * kIconVariants, nullptr);
  g.petTried.assign(rows * kIconVariants, 0);
}

void HireFree() {
  for (CelFile*& cel : g.classIcon) {
    if (cel) FreeArchiveFile(cel);
    cel = nullptr;
  }
  for (CelFile* cel : g.petIcon)
    if (cel) FreeArchiveFile(cel);
  // With the cache emptied, HireGetPetIcon returns null until the next HireLoad.
  g.petIcon.clear();
  g.petTried.clear();
}

void HireStart() {
  g.mode = HIRE_SHOW_ALL;
  SetUIState(UIStateHirelingDisplay, 0, 0);
  u32 shown = 0;
  // A missing value counts as not shown yet, which leaves the first opening of the inventory
  // pending.
  if (!KRegLoadValue(kProductKey, "PopupHireling", 0, &shown)) shown = 0;
  g.firstHire = shown == 0 ? 1 : 0;
}

// Forgets the palette indices, so the next life bar looks them up again.
void HireEnd() { g.coloursSet = 0; }

void HireSetBarColors(u32 force) {
  if (g.coloursSet && !force) return;
  g.barColour[0] = VqWinGetNearestPaletteIndex(0, 128, 0);
  g.barColour[1] = VqWinGetNearestPaletteIndex(192, 192, 0);
  g.barColour[2] = VqWinGetNearestPaletteIndex(255, 0, 0);
  g.coloursSet = 1;
}

void HireUpdateState() {
  Unit* p = GetPlayerUnit();
  if (!p) return;
  if (g.mode == HIRE_SHOW_NONE) {
    ClearHover();
    return;
  }
  // The row needs a pet, or another party member in a mode that shows party mates. SetUIState
  // takes 0 to open a state and 1 to close it.
  if (!RosterUnitHasPets(p) && (!RosterPartyHasOtherMember(p) || g.mode == HIRE_SHOW_PETS)) {
    ClearHover();
    if (Open(UIStateHireList)) SetUIState(UIStateHireList, 1, 0);
    return;
  }
  const u32 id = HirelingId(p);
  Unit* unit = id == ROSTER_NO_ID ? nullptr : FindClientUnit(id, UNIT_MONSTER);
  if (id == ROSTER_NO_ID || (unit && ClientUnitIsDead(unit))) ClearHover();
  if (!Open(UIStateHireList)) SetUIState(UIStateHireList, 0, 0);
}

void HireDrawRow() {
  // Reset on each draw, so a hireling that is no longer drawn leaves no clickable box behind.
  g.hirelingX = -1;
  Unit* p = GetPlayerUnit();
  const u32 shift = ViewGetShiftMode();
  if (!p || shift == 2 || shift == 3 || Open(UIStateGameMenu) || Open(UIStateKeyConfig) ||
      g.mode == HIRE_SHOW_NONE) {
    ClearHover();
    return;
  }
  if (Expansion() && !Open(UIStateHirelingDisplay) && HasHireling(p)) SetUIState(UIStateHirelingDisplay, 0, 0);
  Cursor c;
  // The order fixes the places: mates first, then the hireling, then other pets. The hireling's x
  // therefore depends on how many mates were drawn.
  if (g.mode == HIRE_SHOW_ALL) DrawPartyMates(p, c);
  DrawHireling(p, c);
  DrawOtherPets(p, c);
  if (!c.drawn) SetUIState(UIStateHireList, 1, 0);
  // Opens the hireling's inventory once by itself. The registry value is written only after the
  // state has opened, so a refused opening is tried again on the next draw.
  if (g.firstHire && !Open(UIStateHirelingInventory) && SetUIState(UIStateHirelingInventory, 0, 0)) {
    KRegSaveValue(kProductKey, "PopupHireling", 0, 1);
    g.firstHire = 0;
  }
  DrawHint();
}

u32 HireIsShown() {
  // The row shows exactly when the frame's update keeps UI state 19 open.
  Unit* p = GetPlayerUnit();
  if (!p || g.mode == HIRE_SHOW_NONE) return 0;
  return RosterUnitHasPets(p) || (RosterPartyHasOtherMember(p) && g.mode == HIRE_SHOW_ALL) ? 1 : 0;
}

void HireCycleDisplay() {
  // In game type 0 the key switches between showing all and nothing. Otherwise it steps through
  // the three modes, which relies on their values being 0, 1 and 2.
  if (ClientGetGameType() == 0) g.mode = g.mode == HIRE_SHOW_NONE ? HIRE_SHOW_ALL : HIRE_SHOW_NONE;
  else g.mode = (g.mode + 1) % 3;
  if (g.mode == HIRE_SHOW_NONE) {
    SetUIState(UIStateHirelingDisplay, 1, 0);
    g.hoverStart = 0;
  } else {
    SetUIState(UIStateHirelingDisplay, 0, 0);
  }
}

// Returns 1 when the hireling may take the item on the cursor. playSounds is 0 when only probing,
// as on mouse moves, so that hovering stays silent. An item that fails its requirements gives 0
// without a sound from here.
u32 HireCanGiveCursorItem(u32 playSounds) {
  Unit* p = GetPlayerUnit();
  Unit* item = GetCursorItem();
  if (!Expansion() || !p || !item) return 0;
  const u32 id = HirelingId(p);
  if (id == ROSTER_NO_ID) return 0;
  if (!ITEMSDataTestFlags(item, kItemIdentified) || ITEMSDataTestFlags(item, kItemRefused)) {
    Sound(id, kSoundRefused, playSounds);
    return 0;
  }
  // These types are accepted for any hireling class, before its client unit is looked up and
  // without a requirements check.
  if (ITEMSIsA(item, 76) || ITEMSIsA(item, 80) || ITEMSIsA(item, 81)) {
    Sound(id, kSoundTaken, playSounds);
    return 1;
  }
  // These types suit any class, but still have to pass the requirements check below.
  bool wearable = ITEMSIsA(item, 3) || ITEMSIsA(item, 37);
  Unit* hireling = FindClientUnit(id, UNIT_MONSTER);
  if (!hireling) return 0;
  bool accepted = false;
  switch (RosterPetGetClass(id)) {
    case 271: accepted = ITEMSIsA(item, 27); break;
    case 338: accepted = ITEMSIsA(item, 33) || ITEMSIsA(item, 34); break;
    case 359:
      accepted = ITEMSIsA(item, 30) && !ITEMSIsTwoHanded(item);
      if (ITEMSIsA(item, 2)) wearable = true;
      break;
    case 560: accepted = ITEMSIsA(item, 28) && !ITEMSIsTwoHanded(item); break;
    case 561: accepted = ITEMSIsA(item, 30); break;
    default: break;
  }
  // The requirements are tested against the hireling's unit, not the player's.
  if (accepted || wearable) return ITEMSCheckRequirements(item, hireling, 0, nullptr, nullptr, nullptr) ? 1 : 0;
  Sound(id, kSoundWrongKind, playSounds);
  return 0;
}

CelFile* HireGetPetIcon(Unit* owner, u32 petType, u32* petId, u32* drawHp) {
  // The outputs are set before any return, so a caller never reads stale values.
  if (petId) *petId = ROSTER_NO_ID;
  if (drawHp) *drawHp = 0;
  // A pet type the table lacks draws no icon.
  const PetTypeRecord* row = PetType(petType);
  if (!row) return nullptr;
  if (drawHp) *drawHp = row->dwFlags & PETTYPE_DRAWHP ? 1 : 0;
  const u32 id = RosterFindPetId(owner, petType, 0);
  if (petId) *petId = id;
  if (id == ROSTER_NO_ID) return nullptr;
  const i32 cls = static_cast<i32>(RosterPetGetClass(id));
  const i16 classes[4] = {row->nMClass1, row->nMClass2, row->nMClass3, row->nMClass4};
  const char* names[kIconVariants] = {row->szBaseIcon, row->szMIcon1, row->szMIcon2, row->szMIcon3, row->szMIcon4};
  u32 variant = 0;
  // The first class match with an icon name wins. A class without a match, or with an empty name,
  // keeps variant 0, the base icon.
  for (u32 i = 1; i < kIconVariants && variant == 0; ++i)
    if (classes[i - 1] == cls && names[i][0]) variant = i;
  // Pet type 7 with variant 2 gives slot 7 * 5 + 2 = 37.
  const size_t slot = petType * kIconVariants + variant;
  if (slot >= g.petIcon.size()) return nullptr;
  if (!g.petIcon[slot] && !g.petTried[slot] && names[variant][0]) {
    // Marked before loading, so a picture that fails to load is not requested again on every
    // frame.
    g.petTried[slot] = 1;
    char path[64];
    std::snprintf(path, sizeof(path), "hireables\\%.40s", names[variant]);
    g.petIcon[slot] = LoadUIImage(path);
  }
  return g.petIcon[slot];
}

void HireOnLeftButtonDown(void* message) {
  if (!Expansion()) return;
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  if (!OnHirelingBox(x, y)) {
    g.hoverStart = 0;
    return;
  }
  // A refused item plays its sound and leaves the message unconsumed.
  if (!HireCanGiveCursorItem(1)) return;
  SendCmdW(0x61, 0);
  CtrlPanelConsume(message);
}

void HireOnMouseMove(void* message) {
  if (!Expansion()) return;
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  g.hovered = 0;
  if (!OnHirelingBox(x, y)) {
    g.hint = 0;
    g.hoverStart = 0;
    return;
  }
  if (g.hoverStart == 0) g.hoverStart = Now();
  // With an item on the cursor there is no hover delay: an acceptable item lights the portrait at
  // once. hovered stays 0, so DrawHint shows no text.
  if (GetCursorItem()) {
    if (HireCanGiveCursorItem(0)) g.hint = 1;
    return;
  }
  if (HasHireling(GetPlayerUnit())) {
    g.hovered = 1;
    if (PlatGetTickCount() - g.hoverStart >= HIRE_HOVER_MS) g.hint = 1;
  }
  if (HireCanGiveCursorItem(0)) g.hint = 1;
}

void HireOnRightButtonDown(void* message) {
  if (!Expansion()) return;
  i32 x = 0, y = 0;
  CtrlPanelMessagePoint(message, &x, &y);
  if (OnHirelingBox(x, y)) {
    // A click with no hover running starts the clock now, so it normally counts as too early.
    if (g.hoverStart == 0) g.hoverStart = Now();
    const i32 since = static_cast<i32>(PlatGetTickCount() - g.hoverStart);
    if (since < 0 || since >= static_cast<i32>(HIRE_HOVER_MS)) {
      // Once the hover time has passed, the click is consumed even when the inventory cannot open,
      // so it does not act on what lies behind the portrait.
      CtrlPanelConsume(message);
      if (!Open(UIStateHirelingDisplay) || Open(UIStateHirelingInventory) || !HasHireling(GetPlayerUnit())) return;
      SetUIState(UIStateHirelingInventory, 0, 0);
    }
  }
  g.hoverStart = 0;
}

void HireOnKeyF11(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  if (g.mode == HIRE_SHOW_NONE) KMsgBreakHandlerChain(m);
  Unit* p = GetPlayerUnit();
  const u32 id = HirelingId(p);
  Unit* hireling = id == ROSTER_NO_ID ? nullptr : FindClientUnit(id, UNIT_MONSTER);
  // The flag is set on the hireling's client unit, so without one the key does nothing more.
  if (!hireling) return;
  RosterSetPetFlag(p, hireling, 1);
  CtrlPanelConsume(message);
}

u32 HireGetDisplayMode() { return g.mode; }
// Gives the place from the last draw; x is -1 when no hireling was drawn.
void HireGetHirelingPlace(i32* x, i32* y) {
  if (x) *x = g.hirelingX;
  if (y) *y = g.hirelingY;
}
// Both are needed: hint alone means that the portrait is lit for an item on the cursor, without
// text.
u32 HireIsHintShown() { return g.hovered && g.hint ? 1 : 0; }
u32 HireIsFirstHirePending() { return g.firstHire; }

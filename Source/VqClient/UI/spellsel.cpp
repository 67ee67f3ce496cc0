// The skill selection popup, the skill hot keys and the skill icons.
#include "VqClient/UI/spellsel.h"

#include <cstdio>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

// Builds the skill popup from the control unit's skill list on each draw and records where every
// icon landed. Clicks and hot key assignment hit-test those recorded entries, so they act on the
// last drawn popup and find nothing before a draw. A choice goes to the server as a message; using
// a hot key also sets the skill on the local unit. The hot key table is shared by the popup, the
// panel icons and the key handlers, and SkillSelectLoad has to empty it first. Class icon images
// load on demand and stay until SkillSelectFree.
constexpr u8 kMsgChooseSkill = 0x3C, kMsgHotkey = 0x51;
constexpr u32 kLeftHandBit = 0x80000000u;
constexpr i32 kIcon = 48;
constexpr u32 kBlend = 5;
constexpr i32 kFlagPassive = 4, kFlagLeftSkill = 30;
constexpr u32 kSkillNotOffered = 8;
constexpr i32 kQuantityStat = 70;
constexpr i32 kItemTypeThrowingKnife = 45;
constexpr i32 kBodyRightArm = 4, kBodyLeftArm = 5;
constexpr u32 kClasses = 7;
constexpr u16 kQuantityLabel = 4188;

struct IconFile {
  CelFile* image;
  const char* name;
};
// Indexed by class id, 0 to 6, so the order of the names matters. A null image means not loaded
// yet.
IconFile gIcons[kClasses] = {{nullptr, "Spells\\AmSkillicon"}, {nullptr, "Spells\\SoSkillicon"},
                             {nullptr, "Spells\\NeSkillicon"}, {nullptr, "Spells\\PaSkillicon"},
                             {nullptr, "Spells\\BaSkillicon"}, {nullptr, "Spells\\DrSkillicon"},
                             {nullptr, "Spells\\AsSkillicon"}};
CelFile* gGenericIcon = nullptr;

// Static storage starts as zeros, which reads as skill 0 in the right hand and not as an empty
// slot; ClearSlot's -1 is what marks a slot empty.
SkillHotkey gHotkeys[SKILL_HOTKEY_SLOTS];
i32 gLastUsedSlot = 0;
// Only the first gEntryCount entries are valid.
SkillSelectEntry gEntries[SKILL_SELECT_ENTRIES];
u32 gEntryCount = 0;
u32 gLeftSide = 0;
// Not reset once set, so the popup, which is rebuilt on every draw, logs the overflow a single
// time.
bool gOverflowLogged = false;

void Screen(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}

// Changes the local table only; SendClear is the separate step that tells the server.
void ClearSlot(u32 slot) { gHotkeys[slot] = {-1, -1, -1}; }

// The slot sits in the upper half and 0xFFFF in the lower marks no skill: slot 3 sends 0x0003FFFF,
// with all bits set for the owner.
void SendClear(u32 slot) { SendCmdDD(kMsgHotkey, 0xFFFFu | (slot << 16), 0xFFFFFFFFu); }

void ResetEntries() {
  gEntryCount = 0;
  for (SkillSelectEntry& e : gEntries) e = {0, 0, 0, -1};
}

const SkillDescRecord* Desc(const SkillsRecord* row) { return row ? SkillsGetSkillDescRecord(row->wSkill) : nullptr; }

// y is the bottom edge. An icon at 80, 394 covers x 80 to 128 and y 346 to 394, both ends
// included, so neighbouring icons share a border column.
bool Inside(i32 mx, i32 my, i32 x, i32 y) { return mx >= x && mx <= x + kIcon && my >= y - kIcon && my <= y; }

bool MouseInside(i32 x, i32 y) { return Inside(GetMouseX(), GetMouseY(), x, y); }

// The command a slot's key is bound to: rows 14-21 and 46-53.
u32 SlotCommand(u32 slot) { return slot < 8 ? 14 + slot : 46 + (slot - 8); }

// The label is the key of the command's first binding (its slot 1).
void DrawKeyName(u32 command, i32 x, i32 y, u32 colour) {
  if (KeyBindingGetKey(command, 1) == -1) return;
  const char16_t* name = KeyBindingGetKeyName(command, 1);
  if (!name) return;
  std::u16string text = name;
  // Names wider than 40 pixels are first cut to 16 characters, then shortened one character at a
  // time until they fit.
  if (VqWinGetTextWidth(text.c_str()) > 40) {
    text = text.substr(0, 16);
    while (!text.empty() && VqWinGetTextWidth(text.c_str()) > 40) text.pop_back();
  }
  const i32 width = VqWinGetTextWidth(text.c_str());
  // Keeps the right edge in place for long names: a width of 30 starts 17 pixels further left and
  // still ends at the original x plus 13.
  if (width > 13) x -= width - 13;
  VqWinDrawText(text.c_str(), x, y, colour, 0);
}

void DrawLabels(i32 skill, i32 owner, i32 hand, i32 x, i32 y) {
  for (u32 slot = 0; slot < SKILL_HOTKEY_SLOTS; ++slot) {
    const SkillHotkey& k = gHotkeys[slot];
    // Skill, owner and hand must all match, so the same skill granted by an item does not show the
    // key bound to the unit's own.
    if (k.skill == skill && k.owner == owner && k.hand == hand) DrawKeyName(SlotCommand(slot), x + 34, y - 35, 4);
  }
}

void DrawCount(i32 count, i32 x, i32 y) {
  if (count <= 0) return;
  std::u16string text;
  for (char c : std::to_string(count)) text += static_cast<char16_t>(c);
  while (!text.empty() && VqWinGetTextWidth(text.c_str()) > 40) text.pop_back();
  VqWinDrawText(text.c_str(), x + 4, y - 1, 3, 0);
}

void DrawIconImage(CelFile* image, const SkillsRecord* row, u32 colour, i32 x, i32 y) {
  const SkillDescRecord* d = Desc(row);
  if (!image || !d) return;
  CelContext context{};
  context.hCel = image;
  context.nFrame = d->nIconCel;
  if (!VqCMPCelContextIsValid(&context)) return;
  DrawImageRecolored(&context, x, y, VqGfxLightOfLevel(255), kBlend, colour);
}

void DrawIcon(const SkillsRecord* row, i32 owner, i32 charges, u32 colour, i32 x, i32 y, u32 side) {
  // The image goes first so that the key name and the count lie on top of it.
  DrawIconImage(SkillIconGetCel(row), row, colour, x, y);
  DrawLabels(row->wSkill, owner, side ? 1 : 0, x, y);
  DrawCount(charges, x, y);
}

// One build of the popup: pass 0 draws and records the entries, pass 1 shows
// the hovered icon's tooltip.
void Build(Unit* unit, i32 startX, u32 side, u32 pass, u32 noDraw) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  // The left-hand popup grows rightwards from startX and the right-hand one leftwards.
  const i32 step = side ? kIcon : -kIcon;
  i32 y = h - 86;
  i32 lastRow = 0;
  // Local to one build, so both passes leave out the same skills and place icons at the same
  // spots.
  bool pools[256] = {};
  // Rows 0 to 3 follow the description's list row; row 4 collects skills granted by items, and
  // scrolls.
  for (i32 r = 0; r <= 4; ++r) {
    i32 x = startX;
    for (Skill* skill = SkillsGetFirstSkill(unit->pSkills); skill; skill = skill->pNextSkill) {
      const SkillsRecord* row = SkillsGetSkillsTxt(skill);
      if (!row || !DataTablesGetSkillsRecord(row->wSkill)) continue;
      const SkillDescRecord* d = Desc(row);
      if (!d) continue;
      if (side && !SkillsRowHasFlag(row, kFlagLeftSkill)) continue;
      if (SkillsRowHasFlag(row, kFlagPassive)) continue;
      if (SkillsGetFlags(skill) & kSkillNotOffered) continue;
      i32 owner = -1, id = 0, base = 0, charges = 0;
      bool fromItem = SkillsGetItemSkillInfo(skill, &owner, &id, &base, &charges) != 0;
      // The owner is forced back to -1 for the unit's own skills, whatever the query wrote,
      // because entries and hot keys are matched by it.
      if (!fromItem) owner = -1;
      i32 quantity = 0;
      // A scroll skill with some quantity left is treated as an item skill, which moves it to row
      // 4. Its owner stays -1, and its quantity is kept for the tooltip. The left-hand popup skips
      // this step.
      if (!side && !fromItem && SkillsGetQuantity(skill) > 0 && SkillsRowHasFlag(row, SKILL_FLAG_SCROLL)) {
        fromItem = true;
        quantity = SkillsGetQuantity(skill);
      }
      // An own skill shows only in the row its description names, so one whose list row lies
      // outside 0 to 3 is not offered.
      if (r < 4 ? (fromItem || d->nListRow != r) : !fromItem) continue;
      // Skills with the same pool number of 1 or more share one place: the first that gets this
      // far is shown and the rest are skipped, across rows too.
      if (d->nListPool >= 1) {
        if (pools[d->nListPool]) continue;
        pools[d->nListPool] = true;
      }
      // The height changes only when a row gets its first icon, so empty rows between used ones
      // take no space. With a height of 480, icons in rows 0 and 3 sit at y 394 and 346.
      if (r > lastRow) {
        y -= kIcon;
        lastRow = r;
      }
      const u32 colour = SkillIconGetColour(unit, skill);
      if (pass == 0) {
        // The entry array is full. The skill is neither drawn nor recorded, since an icon without
        // an entry could not be clicked.
        if (gEntryCount >= SKILL_SELECT_ENTRIES) {
          if (!gOverflowLogged) LogPrintf("The skill popup offers %u skills; the others are left out.", gEntryCount);
          gOverflowLogged = true;
          continue;
        }
        if (!noDraw) DrawIcon(row, owner, charges, colour, x, y, side);
        gEntries[gEntryCount++] = {x, y, row->wSkill, owner};
      } else if (MouseInside(x, y)) {
        if (quantity > 0) SkillShowQuantityTooltip(row, colour, quantity, x, y);
        else SkillIconShowTooltip(row, colour, SkillsGetLevel(unit, skill, 1), charges, x, y);
      }
      x += step;
    }
  }
}

// The hand travels in the top bit of the skill id: skill 5 for the left hand goes out as
// 0x80000005. An owner of -1 becomes all ones.
void Choose(i32 skill, i32 owner, u32 left) {
  SendCmdDD(kMsgChooseSkill, static_cast<u32>(skill) | (left ? kLeftHandBit : 0), static_cast<u32>(owner));
}

}  // namespace

void SkillSelectLoad() {
  Unit* player = GetPlayerUnit();
  if (!gGenericIcon) gGenericIcon = LoadUIImage("Spells\\Skillicon");
  const i32 cls = UnitGetClassId(player);
  if (cls >= 0 && cls < static_cast<i32>(kClasses) && !gIcons[cls].image)
    gIcons[cls].image = LoadUIImage(gIcons[cls].name);
  // Empties the slots locally without messages; SkillHotkeySet fills them again.
  for (u32 slot = 0; slot < SKILL_HOTKEY_SLOTS; ++slot) ClearSlot(slot);
  gLastUsedSlot = 0;
  ResetEntries();
  // A new controlled unit that has spent nothing sees the spend-points hint.
  SkillDescForgetSpentPoint();
}

void SkillSelectFree() {
  if (gGenericIcon) FreeArchiveFile(gGenericIcon);
  gGenericIcon = nullptr;
  for (IconFile& f : gIcons) {
    if (f.image) FreeArchiveFile(f.image);
    // The null makes the next SkillIconGetCel load the image again instead of using a freed one.
    f.image = nullptr;
  }
}

CelFile* SkillIconGetCel(const SkillsRecord* row) {
  const i32 cls = row ? SkillsGetClass(row->wSkill) : UnitGetClassId(GetPlayerUnit());
  // The generic image is loaded by SkillSelectLoad alone, so before that call or after
  // SkillSelectFree this answers null.
  if (cls < 0 || cls >= static_cast<i32>(kClasses)) return gGenericIcon;
  if (!gIcons[cls].image) gIcons[cls].image = LoadUIImage(gIcons[cls].name);
  return gIcons[cls].image;
}

void SkillSelectSetLeftSide(u32 flag) { gLeftSide = flag; }
u32 SkillSelectGetLeftSide() { return gLeftSide; }

u32 SkillIconGetColour(Unit* unit, Skill* skill) {
  const i32 reason = ClientSkillCheckUsable(unit, skill);
  if (reason == 0) return 0;
  return reason == SKILL_USE_AURA ? 4 : 1;
}

void SkillSelectDraw() {
  Unit* unit = GetControlUnit();
  // Done before the checks, so without a unit or skills no old entry stays clickable.
  ResetEntries();
  if (!unit || !unit->pSkills) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  // On a screen 640 wide the right-hand popup starts at 512 and runs left; the left-hand one
  // starts at 80.
  const i32 startX = gLeftSide ? 80 : w - 128;
  // Key labels and counts in the panels' small font, as the belt's.
  const FontId before = VqWinSetFont(1);
  Build(unit, startX, gLeftSide, 0, 0);
  const u32 drawn = gEntryCount;
  // The tooltip pass records no entries, so the count of the drawing pass is saved and put back
  // for the click handlers. Running it second puts the tooltip after the icons.
  gEntryCount = 0;
  Build(unit, startX, gLeftSide, 1, 0);
  gEntryCount = drawn;
  VqWinSetFont(before);
}

u32 SkillSelectGetEntryCount() { return gEntryCount; }
// The pointer leads into the shared array, which the next draw rewrites.
const SkillSelectEntry* SkillSelectGetEntry(u32 index) { return index < gEntryCount ? &gEntries[index] : nullptr; }

void SkillSelectOnClick(void* message) {
  Unit* unit = GetControlUnit();
  if (!unit) ERROR_HALT(__LINE__);
  i32 mx = 0, my = 0, w = 0, h = 0;
  CtrlPanelMessagePoint(message, &mx, &my);
  Screen(&w, &h);
  bool picked = false;
  for (u32 i = 0; i < gEntryCount; ++i) {
    const SkillSelectEntry& e = gEntries[i];
    if (!Inside(mx, my, e.x, e.y)) continue;
    // The skill may be gone since the popup was drawn; its icon is then skipped.
    Skill* skill = SkillsGetSkillByIdAndOwner(unit, e.skill, e.owner);
    if (!skill) continue;
    i32 owner = -1, id = 0, base = 0, charges = 0;
    // An item skill without charges closes the popup and chooses nothing.
    if (SkillsGetItemSkillInfo(skill, &owner, &id, &base, &charges) && charges <= 0) {
      if (GetUIStateUnchecked(UIStateSkillSelect)) SetUIState(UIStateSkillSelect, 1, 0);
      CtrlPanelConsume(message);
      return;
    }
    // The side is read for the message before it is cleared below.
    Choose(e.skill, e.owner, gLeftSide);
    SetUIState(UIStateSkillSelect, 1, 0);
    gLeftSide = 0;
    picked = true;
    ClientResetMouseState();
  }
  // A click that picked nothing closes the popup unless it lies in the bottom strip: with a height
  // of 480, y up to 431 closes it. The message is consumed in both cases.
  if (!picked && my <= h - 49 && GetUIStateUnchecked(UIStateSkillSelect)) SetUIState(UIStateSkillSelect, 1, 0);
  CtrlPanelConsume(message);
}

// Binds the slot to the popup icon under the mouse; away from the icons nothing changes.
void SkillHotkeyAssign(u32 slot) {
  if (slot >= SKILL_HOTKEY_SLOTS) return;
  const i32 mx = GetMouseX(), my = GetMouseY();
  for (u32 i = 0; i < gEntryCount; ++i) {
    const SkillSelectEntry& e = gEntries[i];
    if (!Inside(mx, my, e.x, e.y)) continue;
    // The server is told to drop the slot's old skill before the new one is sent.
    if (gHotkeys[slot].skill != -1) SendClear(slot);
    const i32 hand = gLeftSide ? 1 : 0;
    gHotkeys[slot] = {e.skill, hand, e.owner};
    // Skill 36 for the left hand in slot 2 packs to 0x00028024. Bit 15 carries the hand, so skill
    // ids must stay below 0x8000.
    SendCmdDD(kMsgHotkey, (static_cast<u32>(e.skill) & 0xFFFFu) | (hand ? 0x8000u : 0) | (slot << 16),
              static_cast<u32>(e.owner));
    for (u32 other = 0; other < SKILL_HOTKEY_SLOTS; ++other) {
      // A skill and owner pair keeps one key. The hand is not compared, so binding the skill for
      // the left hand also removes its right-hand key.
      if (other == slot || gHotkeys[other].skill != e.skill || gHotkeys[other].owner != e.owner) continue;
      ClearSlot(other);
      SendClear(other);
    }
  }
}

u32 SkillHotkeyIsUsable(u32 slot) {
  if (slot >= SKILL_HOTKEY_SLOTS || gHotkeys[slot].skill == -1) return 0;
  Unit* unit = GetControlUnit();
  if (!unit) return 0;
  Skill* skill = SkillsGetSkillByIdAndOwner(unit, gHotkeys[slot].skill, gHotkeys[slot].owner);
  if (!skill) return 0;
  i32 owner = -1, id = 0, base = 0, charges = 0;
  // Charges matter only for skills granted by an item; the unit's own skills pass.
  if (SkillsGetItemSkillInfo(skill, &owner, &id, &base, &charges) && charges <= 0) return 0;
  return 1;
}

void SkillHotkeyUse(u32 slot) {
  if (!SkillHotkeyIsUsable(slot)) return;
  const SkillHotkey& k = gHotkeys[slot];
  // SkillHotkeyCycle continues from this slot.
  gLastUsedSlot = static_cast<i32>(slot);
  Choose(k.skill, k.owner, k.hand == 1);
  Unit* unit = GetControlUnit();
  // The skill is set on the local unit right after the message goes out, without waiting for an
  // answer.
  if (k.hand == 1) SkillsSetLeftSkill(unit, k.skill, k.owner);
  else SkillsSetRightSkill(unit, k.skill, k.owner);
}

void SkillHotkeySet(u32 slot, i32 skill, i32 hand, i32 owner) {
  if (slot >= SKILL_HOTKEY_SLOTS) {
    LogPrintf("A hot key for slot %u is past the 16 slots; it is dropped.", slot);
    return;
  }
  // Stores the values as given: no message goes back, and other slots with the same skill are left
  // alone.
  gHotkeys[slot] = {skill, hand, owner};
}

const SkillHotkey* SkillHotkeyGet(u32 slot) { return slot < SKILL_HOTKEY_SLOTS ? &gHotkeys[slot] : nullptr; }

void SkillHotkeyCycle(i32 delta) {
  if (IsPlayerDead() || delta == 0) return;
  const i32 direction = delta > 0 ? 1 : -1;
  i32 steps = delta > 0 ? delta : -delta;
  i32 candidate = -1;
  i32 slot = gLastUsedSlot;
  for (u32 visited = 0; visited < SKILL_HOTKEY_SLOTS && steps > 0; ++visited) {
    // Adding the slot count keeps the remainder from going negative: from slot 0 one step back
    // gives 15.
    slot = (slot + direction + static_cast<i32>(SKILL_HOTKEY_SLOTS)) % static_cast<i32>(SKILL_HOTKEY_SLOTS);
    const SkillHotkey& k = gHotkeys[slot];
    // Empty, left-hand and unusable slots are passed over without using up a step.
    if (k.skill == -1 || k.hand != 0 || !SkillHotkeyIsUsable(static_cast<u32>(slot))) continue;
    // One full round is the limit. With usable slots 2, 5 and 9 and the last used slot 2, a delta
    // of 2 ends on 9, while a delta of 5 comes round to 2 and stops there.
    candidate = slot;
    --steps;
  }
  if (candidate >= 0) SkillHotkeyUse(static_cast<u32>(candidate));
}

void SkillHotkeyClearEmptyScrolls() {
  Unit* unit = GetPlayerUnit();
  if (!unit || !unit->pSkills) ERROR_HALT(__LINE__);
  for (Skill* skill = SkillsGetFirstSkill(unit->pSkills); skill; skill = skill->pNextSkill) {
    const SkillsRecord* row = SkillsGetSkillsTxt(skill);
    if (!SkillsRowHasFlag(row, SKILL_FLAG_SCROLL)) continue;
    const i32 q = SkillsGetQuantity(skill);
    // Only skills among the popup's last recorded entries are considered, so before a popup has
    // been drawn no slot is cleared.
    for (u32 i = 0; i < gEntryCount; ++i) {
      if (gEntries[i].skill != row->wSkill || q > 0) continue;
      for (u32 slot = 0; slot < SKILL_HOTKEY_SLOTS; ++slot) {
        if (gHotkeys[slot].skill != row->wSkill) continue;
        // The slot no longer matches after this, so a further entry with the same skill does not
        // send the message twice.
        ClearSlot(slot);
        SendClear(slot);
      }
    }
  }
}

void SkillIconDrawForPanel(CelFile* image, const SkillsRecord* row, i32 owner, i32 charges, u32 colour, i32 x, i32 y,
                           u32 hand) {
  if (!row) return;
  const FontId before = VqWinSetFont(1);
  DrawIconImage(image, row, colour, x, y);
  DrawLabels(row->wSkill, owner, hand ? 1 : 0, x, y);
  // The charges are shown unless a stack of throwable items below supplies a number.
  i32 count = charges;
  Unit* unit = GetControlUnit();
  Inventory* inventory = unit ? unit->pInventory : nullptr;
  if (inventory && (row->wSkill == 2 || row->wSkill == 4)) {
    Unit* wielded = INVENTORYGetWieldItem(inventory);
    Unit* item = wielded;
    if (row->wSkill == 4) {
      item = INVENTORYGetItemFromBodyLoc(inventory, kBodyRightArm);
      // Skill 4 counts the item that is not the wielded one: when the right arm holds the wielded
      // item, the left arm is taken instead.
      if (item && item == wielded) item = INVENTORYGetItemFromBodyLoc(inventory, kBodyLeftArm);
      if (item && !ITEMSIsA(item, kItemTypeThrowingKnife)) item = nullptr;
    }
    if (item && ITEMSIsThrowable(item) && ITEMSIsStackable(item)) count = StatsGetUnitStat(item, kQuantityStat, 0);
  }
  DrawCount(count, x, y);
  VqWinSetFont(before);
}

void SkillIconShowTooltip(const SkillsRecord* row, u32 colour, i32 level, i32 charges, i32 x, i32 y) {
  // Tested here as well as in the popup, so a panel can call this for each icon without its own
  // mouse check.
  if (!row || !MouseInside(x, y)) return;
  SkillDescShowSelectHover(GetControlUnit(), row->wSkill, level, charges, colour == 1 ? 1 : 0, x, y);
}

void SkillShowQuantityTooltip(const SkillsRecord* row, u32 colour, i32 quantity, i32 x, i32 y) {
  if (!row || !MouseInside(x, y)) return;
  std::u16string text = StringTableGetString(SkillDescGetStringId(row->wSkill, 1));
  text += StringTableGetString(SKILLDESC_LINE_END);
  text += StringTableGetString(kQuantityLabel);
  text += StringTableGetString(3997);
  char number[10];
  std::snprintf(number, sizeof(number), "%d", quantity);
  // The digits are widened one by one because the hover text is UTF-16.
  for (const char* c = number; *c; ++c) text += static_cast<char16_t>(*c);
  text += StringTableGetString(SKILLDESC_LINE_END);
  text += StringTableGetString(SkillDescGetStringId(row->wSkill, 0));
  // The hover text is held to 255 characters, cutting off the end.
  if (text.size() > 255) text.resize(255);
  VqWinSetHoverText(text.c_str(), x, y - 50, colour == 1 ? 1 : 0, 0);
}

namespace {
// Each walks the skills for one with the id and a quantity, and answers 0.
i32 CountQuery(Unit* unit, i32 skillId) {
  for (Skill* s = unit && unit->pSkills ? SkillsGetFirstSkill(unit->pSkills) : nullptr; s; s = s->pNextSkill)
    if (SkillsGetSkillId(s) == skillId && SkillsGetQuantity(s) > 0) break;
  return 0;
}
}  // namespace

i32 SkillSelectCalcQuery1(Unit* unit, i32 skillId) { return CountQuery(unit, skillId); }
i32 SkillSelectCalcQuery2(Unit* unit, i32 skillId) { return CountQuery(unit, skillId); }
i32 SkillSelectCalcQuery3(Unit* unit, i32 skillId) { return CountQuery(unit, skillId); }
i32 SkillSelectCalcQuery4(Unit* unit, i32 skillId) { return CountQuery(unit, skillId); }

// The skill selection popup (UI state 3), the 16 skill hot keys and the
// skill icon routines the control panel and the skill tree draw with.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;
struct Skill;
struct SkillsRecord;
struct Unit;

inline constexpr u32 SKILL_HOTKEY_SLOTS = 16;
inline constexpr u32 SKILL_SELECT_ENTRIES = 60;

struct SkillHotkey {
  i32 skill;  // -1 empty
  i32 hand;   // 0 right, 1 left, -1 cleared
  i32 owner;  // the granting item's unit id, -1 own
};

struct SkillSelectEntry {
  i32 x;  // left edge
  i32 y;  // bottom edge
  i32 skill;
  i32 owner;
};

// Per-player set-up and tear-down (also the framework's free-all).
void SkillSelectLoad();
void SkillSelectFree();
// The icon file of the row's class (null row: the player's class), loaded on
// first use; the generic one for a class above 6.
CelFile* SkillIconGetCel(const SkillsRecord* row);
// 0 for a nonzero flag offers left-hand skills.
void SkillSelectSetLeftSide(u32 flag);
u32 SkillSelectGetLeftSide();
// 0 usable, 4 an aura, 1 any other refusal.
u32 SkillIconGetColour(Unit* unit, Skill* skill);
// UI state 3's draw and its left-button handler.
void SkillSelectDraw();
void SkillSelectOnClick(void* message);
// The entries of the last drawn popup.
u32 SkillSelectGetEntryCount();
const SkillSelectEntry* SkillSelectGetEntry(u32 index);

// ---- hot keys (slot 0-15 for keys 1-16) ----
void SkillHotkeyAssign(u32 slot);
void SkillHotkeyUse(u32 slot);
u32 SkillHotkeyIsUsable(u32 slot);
// From server message 0x7B; a slot above 15 is dropped with a log line.
void SkillHotkeySet(u32 slot, i32 skill, i32 hand, i32 owner);
const SkillHotkey* SkillHotkeyGet(u32 slot);  // null above 15
void SkillHotkeyCycle(i32 delta);
void SkillHotkeyClearEmptyScrolls();

// ---- icons the panels draw ----
void SkillIconDrawForPanel(CelFile* image, const SkillsRecord* row, i32 owner, i32 charges, u32 colour, i32 x, i32 y,
                           u32 hand);
void SkillIconShowTooltip(const SkillsRecord* row, u32 colour, i32 level, i32 charges, i32 x, i32 y);
void SkillShowQuantityTooltip(const SkillsRecord* row, u32 colour, i32 quantity, i32 x, i32 y);
// The count queries of the skill description lines: always 0.
i32 SkillSelectCalcQuery1(Unit* unit, i32 skillId);
i32 SkillSelectCalcQuery2(Unit* unit, i32 skillId);
i32 SkillSelectCalcQuery3(Unit* unit, i32 skillId);
i32 SkillSelectCalcQuery4(Unit* unit, i32 skillId);

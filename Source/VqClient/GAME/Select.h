// Picking units for the controlled player: the targeting rules, the unit hit
// test, the hover unit under the cursor and the skill target search.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// ---- targeting rules ----
u32 ClientUnitCanTarget(Unit* source, Unit* target);
u32 ClientUnitCanTargetOwnPet(Unit* source, Unit* target);
u32 ClientUnitCanTargetAlly(Unit* source, Unit* target);
u32 SkillSelectProcAccepts(i32 skillId, Unit* source, Unit* target);
u32 ClientUnitValidForHandSkills(Unit* source, Unit* target);

// ---- hit test (points in world-view pixels) ----
struct SelectRect {
  i32 left, bottom, right, top;
};
u32 ClientUnitHitTest(Unit* unit, i32 x, i32 y, u32 detailed);
bool UnitComponentSelectRect(Unit* unit, u32 component, i32 frame, SelectRect* out);
u32 ObjectSelectBoxHitTest(Unit* object, i32 row, i32 x, i32 y);
u32 RoomTileHitTest(Unit* tile, i32 x, i32 y);

// ---- hover unit ----
struct HoverRect {
  i32 left, top, right, bottom;
};
Unit* GetHoverUnit();
void SetHoverUnit(Unit* unit);
void ClearHoverUnit();
void HoverUnlock();
void HoverSetUnit(Unit* unit);
void HoverUpdate();
void HoverSetExclusionRect(const HoverRect* rect);
// The rectangle a dialog keeps from the world; false when none is set.
bool HoverGetExclusionRect(HoverRect* rect);
void HoverSetItemDisabled(u32 on);
u32 HoverGetItemDisabled();
void HoverResetMonsterClasses();
u32 LastHoveredMonsterClass();
u32 LastHoveredActiveMonsterClass();
u32 UnitIsHoverDrawTarget(Unit* unit);
// Test seam: the hover record names the unit, no checks made (null clears it).
void SelectSetHoverForTest(Unit* unit);
// The mouse point in world-view pixels.
void HoverScreenToWorld(i32* x, i32* y);

// ---- aiming the pointer (test scripts) ----
enum SelectAimKind : u32 { SELECT_AIM_NONE, SELECT_AIM_UNIT, SELECT_AIM_EDGE };
struct SelectAim {
  SelectAimKind kind;
  Unit* unit;  // the unit aimed at (or toward)
  i32 x, y;    // window point
};
// Where the pointer goes to aim at a unit of that type and class (any class
// when negative; living ones only among monsters and players): the drawn
// centre of the nearest one (to the controlled unit) shown on screen above
// the control bar; else the view's edge toward the nearest one the client
// knows; else none.
SelectAim SelectAimAt(u32 type, i32 classId);
// The box of what is drawn of a room tile's warp (the pixels of its wall
// tiles, lit or not), in world-view pixels, right and bottom outside; false
// when none.
bool ClientRoomTileDrawnBox(Unit* tile, HoverRect* out);
// Whether VQ_LOG_UNIT_POINTS=1 asks for the unit points in the daily log.
bool UnitPointsWanted();
// With VQ_LOG_UNIT_POINTS=1, once a step: the daily log gets "Unit points:
// room tile ID class C drawn L T R B select L T R B" (window pixels, right
// and bottom outside) for each warp whose drawn box moved, and "Unit points:
// pointer X Y hover TYPE ID" (or "hover none") when either changed,
// "Unit points: monster ID class C drawn L T R B" for each NPC whose hovered
// box moved, "Unit points: npc menu open|closed" as an NPC's menu opens or
// goes, "Unit points: dialog line I drawn L T R B TEXT" for each line of a
// newly shown dialog, "Unit points: npc speech shown|ended" as its speech
// does, "Unit points: shop open|closed" as the NPC's shop does, "Unit points:
// shop grid drawn L T R B" and "Unit points: shop button I drawn L T R B"
// once it opens, and "Unit points: shop item ID class
// C drawn L T R B" for each item of its shown tab whose box moved (and the
// player's grid items as with the inventory), "Unit points: gold G" when the
// player's gold changed,
// "Unit points: controlled unit at X Y in level L" when its level changed and
// "Unit points: controlled unit square X Y" when its square did.
void ClientLogUnitPoints();

// ---- skill target acquisition (points in game squares) ----
struct Skill;
struct SkillsRecord;
Unit* SkillAcquireTarget(Skill* skill, Unit* unit, i32* x, i32* y, u32 requestBits, u32 aheadAllowed);
Unit* SkillFindNearestTarget(const SkillsRecord* row, Skill* skill, Unit* unit, i32* x, i32* y);
Unit* SkillFindTargetAhead(Unit* caster, const SkillsRecord* row);
Unit* SkillFindOpenPoint(Unit* unit, i32* x, i32* y);
i32 SkillItemTargetFilter(Unit* unit);
i32 UnitIsMonsterFilter(Unit* unit);

// ---- what picking asks of others (stand-ins until their issues) ----
struct LvlWarpRecord;
// The lvlwarp row of a room tile among its room's warps; null when none.
const LvlWarpRecord* ClientRoomTileWarp(Unit* tile);
void ClientRoomTileSetHighlight(Unit* tile, u32 on);
u32 ClientRoomTileIsHighlighted(Unit* tile);
// The hover text and the deferred name label emptied.
void ClientStopShowingUnitName();

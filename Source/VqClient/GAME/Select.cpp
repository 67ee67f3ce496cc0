/*
 * Decides which unit lies under the mouse, whether the player may pick it, and which unit or point
 * a skill finally aims at. HoverUpdate drives the search: it keeps the current unit while the
 * cursor is still on it, otherwise it walks the units of the adjacent rooms, hit-tests each
 * candidate and lets Replaces choose between two hits. A detailed hit joins a test of the picture
 * or table box with the targeting rules; an undetailed one asks the rules and flags without the
 * point. The result is stored in gHover as type and id and looked up again at each use.
 * SkillAcquireTarget applies the same rules when it searches for a nearby target.
 */
#include "VqClient/GAME/Select.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/PlayerList.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/text.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"

namespace {

enum : u32 {
  kMonModeDeath = 0,
  kMonModeDead = 12,
  kPlrModeDead = 17,
  kDoorModeOpen = 2,
  kUiShowItems = 13,
  kTypeSuperUnique = 0x2,
  kTypeUnique = 0x8,
  kBaseIdExcluded = 78,
  kHostile = 8,
  kMsgDoorHover = 0x3D,
  kNoClass = 19,
  kStateNoReplace = 143,
  kMaxRoomUnits = 30001,
};

// Skills-table flag bits.
enum : i32 {
  kSkillTargetableOnly = 20,
  kSkillSearchEnemyXY = 21,
  kSkillSearchEnemyNear = 22,
  kSkillSearchOpenXY = 23,
  kSkillTargetCorpse = 24,
  kSkillTargetPet = 25,
  kSkillTargetAlly = 26,
};

// Bit 20, for example, is bit 4 of byte 2. A null row has no flags.
bool SkillRowFlag(const SkillsRecord* row, i32 bit) { return row && (row->abFlags[bit >> 3] >> (bit & 7)) & 1; }

// May return null, which SkillRowFlag reads as no flags, so callers can chain the two without a
// test.
const SkillsRecord* SkillRow(const Skill* skill) {
  if (!skill) return nullptr;
  return DataTablesGetSkillsRecord(SkillsGetSkillId(skill));
}

// One hand is enough: the flag may come from the left or the right skill.
bool HandSkillHas(Unit* unit, i32 bit) {
  return SkillRowFlag(SkillRow(UnitGetLeftSkill(unit)), bit) || SkillRowFlag(SkillRow(UnitGetRightSkill(unit)), bit);
}

// For monsters only: other unit types index their own tables with dwClassId.
const MonStats2Record* Second(const Unit* monster) { return DataTablesGetMonStats2Record(monster->dwClassId); }
bool SecondHas(const Unit* monster, u32 flag) {
  const MonStats2Record* r = Second(monster);
  return r && (r->dwFlags & flag);
}

// Type and id are compared together; an id alone does not name a unit.
struct Side {
  u32 type;
  u32 id;
};

// A monster's pet owner, -1 for none (and for any other unit).
i32 PetOwnerOf(const Unit* unit) {
  return unit && unit->eType == UNIT_MONSTER ? RosterGetPetOwnerId(unit->dwUnitId) : -1;
}

// The player that stands behind a unit outside towns; owner is its PetOwnerOf.
Side BehindWith(const Unit* unit, i32 owner) {
  // The roster's pet owner comes first, then a player stored as owner in the unit, and last the
  // unit itself. A pet of player 3 becomes {player, 3}, equal to the side of player 3, which is
  // how a player and its pets count as one.
  if (!unit) return {UNIT_NONE, 0xFFFFFFFF};
  if (owner != -1) return {UNIT_PLAYER, static_cast<u32>(owner)};
  if ((unit->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER) && unit->dwOwnerType == UNIT_PLAYER)
    return {UNIT_PLAYER, unit->dwOwnerId};
  return {unit->eType, unit->dwUnitId};
}
Side Behind(const Unit* unit) { return BehindWith(unit, PetOwnerOf(unit)); }

// The flag or either of the two modes is enough.
bool PlayerIsDeadForLoot(const Unit* unit) {
  return (unit->dwFlags & UNIT_FLAG_DEAD) || unit->dwMode == 0 || unit->dwMode == kPlrModeDead;
}

// ---- corpse tests of SelectProc ----
bool UsableCorpse(Unit* unit) {
  // The base of the other corpse tests. Mode 0, a monster still in its death, does not pass; it
  // must have reached mode 12.
  return unit && unit->eType == UNIT_MONSTER && unit->dwMode == kMonModeDead && !StatsUnitHasUdeadState(unit) &&
         SecondHas(unit, MONSTATS2_CORPSESEL);
}
bool MovingCorpse(Unit* unit) {
  if (!UsableCorpse(unit)) return false;
  const MonStatsRecord* r = DataTablesGetMonStatsRecord(unit->dwClassId);
  return r && r->nVelocity != 0;
}
// Narrows MovingCorpse further: the class needs the switch flag, uniques and super uniques are
// refused, and so is one base id.
bool SwitchableCorpse(Unit* unit) {
  if (!MovingCorpse(unit)) return false;
  const MonStatsRecord* r = DataTablesGetMonStatsRecord(unit->dwClassId);
  const MonsterData* d = static_cast<const MonsterData*>(unit->uTypeData);
  // The record needs no null test here, since MovingCorpse passes only when it exists.
  if (!(r->dwFlags >> MONSTATS_FLAG_SWITCHAI & 1)) return false;
  if (d && (d->dwTypeFlags & (kTypeUnique | kTypeSuperUnique))) return false;
  return r->wBaseId != kBaseIdExcluded;
}
bool SoftCorpse(Unit* unit) { return UsableCorpse(unit) && SecondHas(unit, MONSTATS2_SOFT); }

using CorpseTest = bool (*)(Unit*);
// By SelectProc 1-6.
constexpr CorpseTest kSelectProcTable[7] = {nullptr,      UsableCorpse, MovingCorpse, SwitchableCorpse,
                                            SoftCorpse,   UsableCorpse, SoftCorpse};

}  // namespace

// ---- targeting rules ------------------------------------------------------------------------

namespace {

// What the rules need of the source, the same for every target of a search.
struct SourceFacts {
  Unit* unit;
  bool inTown;
  Side behind;
};

SourceFacts FactsOf(Unit* source) {
  // Without a source the place is not a town and the side is {none, 0xFFFFFFFF}. So inTown implies
  // a source, which CanTargetWith relies on.
  return {source, source && DungeonIsTownRoom(UnitGetRoom(source)) != 0, Behind(source)};
}

// What the rules read of a target, looked up once: its pet owner and, for a
// monster, its second stats row.
struct TargetFacts {
  i32 owner;
  const MonStats2Record* second;
};
TargetFacts TargetFactsOf(const Unit* target) {
  // The second row is looked up for monsters alone, as the class id of another type would pick an
  // unrelated row.
  const bool monster = target && target->eType == UNIT_MONSTER;
  return {PetOwnerOf(target), monster ? Second(target) : nullptr};
}

// The rules run from special to general and the first that applies decides. In town nearly
// everything may be targeted; outside, the sides are compared first, then the monster's row flags,
// and alignment comes last.
u32 CanTargetWith(const SourceFacts& f, Unit* target, const TargetFacts& tf) {
  Unit* source = f.unit;
  const u32 sourceId = source ? source->dwUnitId : 0xFFFFFFFF;
  const u32 targetId = target ? target->dwUnitId : 0xFFFFFFFF;
  const bool pet = tf.owner != -1;
  if (f.inTown) {
    // A dead player is a matter of corpse access, in town as well.
    if (target && target->eType == UNIT_PLAYER && PlayerIsDeadForLoot(target))
      return RosterMayAccessCorpse(sourceId, targetId) ? 1 : 0;
    // A player's aim at a pet needs a hand skill that takes pets, and the pet must be its own.
    if (source->eType == UNIT_PLAYER && pet) return ClientUnitCanTargetOwnPet(source, target);
    return 1;
  }
  const Side s = f.behind;
  const Side t = BehindWith(target, tf.owner);
  // Refuses the source itself, its pets, and pets that share its owner. The exceptions for skills
  // on one's own pet are granted by MayPick, not here.
  if (s.type == t.type && s.id == t.id) return 0;
  // Pets are included, as the sides are those of their owners: a pet of player 5 may be attacked
  // if player 5 is hostile.
  if (s.type == UNIT_PLAYER && t.type == UNIT_PLAYER) {
    if (target && target->eType == UNIT_PLAYER && PlayerIsDeadForLoot(target) && RosterMayAccessCorpse(s.id, targetId))
      return 1;
    return PlayerListTestRelation(s.id, t.id, kHostile) ? 1 : 0;
  }
  // These flags overrule alignment for monsters without a pet owner. If a row has both, being
  // selectable wins, as it is tested first.
  if (target && target->eType == UNIT_MONSTER && !pet && tf.second) {
    if (tf.second->dwFlags & MONSTATS2_ALSEL) return 1;
    if (tf.second->dwFlags & MONSTATS2_NOSEL) return 0;
  }
  // A warp too: a player's side is alignment 2, which every non-creature
  // shares, so the alignment test would never offer the stairs.
  if (source && source->eType == UNIT_PLAYER && target &&
      (target->eType == UNIT_ITEM || target->eType == UNIT_OBJECT || target->eType == UNIT_ROOMTILE))
    return 1;
  // One missing unit passes here; with both missing, the comparison of sides has already returned
  // 0.
  if (!source || !target) return 1;
  return UnitsAreSameAlignment(source, target) ? 0 : 1;
}

u32 CanTargetFrom(const SourceFacts& f, Unit* target) { return CanTargetWith(f, target, TargetFactsOf(target)); }

}  // namespace

u32 ClientUnitCanTarget(Unit* source, Unit* target) { return CanTargetFrom(FactsOf(source), target); }

u32 ClientUnitCanTargetOwnPet(Unit* source, Unit* target) {
  if (!source || !target) return 0;
  if (source->eType != UNIT_PLAYER || target->eType != UNIT_MONSTER) return 0;
  // Holds for either hand. Without such a skill, the player's own pet cannot be picked this way.
  if (!HandSkillHas(source, kSkillTargetPet)) return 0;
  return RosterGetPetOwnerId(target->dwUnitId) == static_cast<i32>(source->dwUnitId) ? 1 : 0;
}

u32 ClientUnitCanTargetAlly(Unit* source, Unit* target) {
  if (!source || !target) return 0;
  if (source->eType != UNIT_PLAYER || (target->eType != UNIT_PLAYER && target->eType != UNIT_MONSTER)) return 0;
  if (!HandSkillHas(source, kSkillTargetAlly)) return 0;
  u32 id = target->dwUnitId;
  // A pet stands for its owner, so the pet of a party member counts as an ally; a monster without
  // an owner never does.
  if (target->eType == UNIT_MONSTER) {
    const i32 owner = RosterGetPetOwnerId(target->dwUnitId);
    if (owner == -1) return 0;
    id = static_cast<u32>(owner);
  }
  return RosterAreInSameParty(source->dwUnitId, id) ? 1 : 0;
}

u32 SkillSelectProcAccepts(i32 skillId, Unit*, Unit* target) {
  const SkillsRecord* row = skillId >= 0 ? DataTablesGetSkillsRecord(skillId) : nullptr;
  if (!row) return 0;
  // Entry 0 of the table is null and 7 is past its end, so both must be refused before the call.
  if (row->nSelectProc == 0 || row->nSelectProc >= 7) return 0;
  return kSelectProcTable[row->nSelectProc](target) ? 1 : 0;
}

// Asks the corpse test of each hand's skill. MayPick uses it to let a dead monster through that
// has lost its selectable flag.
u32 ClientUnitValidForHandSkills(Unit* source, Unit* target) {
  if (!target || target->eType != UNIT_MONSTER || !source) return 0;
  if (const Skill* left = UnitGetLeftSkill(source))
    if (SkillSelectProcAccepts(SkillsGetSkillId(left), source, target)) return 1;
  if (const Skill* right = UnitGetRightSkill(source))
    if (SkillSelectProcAccepts(SkillsGetSkillId(right), source, target)) return 1;
  return 0;
}

// ---- hit test -------------------------------------------------------------------------------

namespace {

// The screen point of the unit's square.
void SquareOnScreen(const Unit* unit, i32* sx, i32* sy) {
  DungeonGameToScreenPoint(UnitGetX(unit), UnitGetY(unit), sx, sy);
}

}  // namespace

// Gives the component's picture rectangle with 12 pixels of margin on each side, so that small
// pictures are easier to hit. On false, out is left unchanged.
bool UnitComponentSelectRect(Unit* unit, u32 component, i32 frame, SelectRect* out) {
  GfxComponentFrame f{};
  if (!GfxGetComponentFrame(unit, component, frame, &f)) return false;
  // The frame comes from animation data: one past the image's is no picture.
  if (frame < 0 || static_cast<u32>(frame) >= f.frameCount) return false;
  const i32 px = UnitGetPixelX(unit);
  const i32 py = UnitGetPixelY(unit);
  SelectRect r{};
  // offsetX is the left edge of the picture, but offsetY is its bottom edge, so top is computed
  // upwards from bottom.
  r.left = f.offsetX - 12 + px;
  r.right = r.left + f.width + 24;
  r.bottom = f.offsetY + py + 12;
  r.top = r.bottom - f.height - 24;
  // Grows narrow rectangles evenly about their middle. A picture 4 wide gives 28 with margins, and
  // 2 more on each side make 32; the halved difference is rounded down, so 29 becomes 31.
  if (r.right - r.left < 32) {
    const i32 d = (32 - (r.right - r.left)) / 2;
    r.left -= d;
    r.right += d;
  }
  if (r.bottom - r.top < 32) {
    const i32 d = (32 - (r.bottom - r.top)) / 2;
    r.top -= d;
    r.bottom += d;
  }
  *out = r;
  return true;
}

// The box is placed relative to the screen point of the object's square. Both edges count as
// inside, so a width of 10 accepts 11 columns. A missing row halts.
u32 ObjectSelectBoxHitTest(Unit* object, i32 row, i32 x, i32 y) {
  const ObjectsRecord* r = DataTablesGetObjectsRecord(row);
  if (!r) ERROR_HALT(__LINE__);
  i32 sx = 0, sy = 0;
  SquareOnScreen(object, &sx, &sy);
  return x >= sx + r->nLeft && x <= sx + r->nLeft + r->nWidth && y >= sy + r->nTop && y <= sy + r->nTop + r->nHeight
             ? 1
             : 0;
}

u32 RoomTileHitTest(Unit* tile, i32 x, i32 y) {
  if (!tile || tile->eType != UNIT_ROOMTILE) ERROR_HALT(__LINE__);
  const LvlWarpRecord* warp = ClientRoomTileWarp(tile);
  // A tile whose room has no matching warp link cannot be hit.
  if (!warp) return 0;
  i32 sx = 0, sy = 0;
  SquareOnScreen(tile, &sx, &sy);
  return x >= sx + warp->nSelectX && x <= sx + warp->nSelectX + warp->nSelectDX && y >= sy + warp->nSelectY &&
                 y <= sy + warp->nSelectY + warp->nSelectDY
             ? 1
             : 0;
}

namespace {

bool RectHolds(const SelectRect& r, i32 x, i32 y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

enum : u32 { kPlayerClassShifter = 4, kPlayerModeSequence = 18 };

// Tests the current animation frame against component rectangles, not single pixels. Class 4 in
// mode 18 counts as hit at once; callers have tested the graphics box of a player by then, so that
// box alone decides.
u32 ComponentTest(Unit* unit, bool composite, i32 x, i32 y) {
  if (unit->eType == UNIT_PLAYER && unit->dwClassId == kPlayerClassShifter && unit->dwMode == kPlayerModeSequence)
    return 1;
  i32 frame = 0, count = 0;
  UnitGetAnimFrame(unit, &frame, &count);
  SelectRect r{};
  // A figure of one piece is drawn as component 1; a composite one is hit if any selectable
  // component holds the point.
  if (!composite) return UnitComponentSelectRect(unit, 1, frame, &r) && RectHolds(r, x, y) ? 1 : 0;
  for (u32 c = 0; c < 16; ++c)
    if (UnitComponentSelectRect(unit, c, frame, &r) && GfxIsComponentSelectable(unit, c) && RectHolds(r, x, y))
      return 1;
  return 0;
}

// Shift mode 1 covers the right half, 2 the left half and 3 the whole screen. At a width of 800,
// mode 1 covers x from 400 on.
bool PanelCovers(i32 mouseX) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  switch (ViewGetShiftMode()) {
    case 1: return mouseX >= w / 2;
    case 2: return mouseX < w / 2;
    case 3: return true;
    default: return false;
  }
}

bool BoxHit(Unit* unit, i32 x, i32 y) {
  i32 sx = 0, sy = 0;
  SquareOnScreen(unit, &sx, &sy);
  return GfxUnitHitTest(unit, sx, sy, x, y) != 0;
}

}  // namespace

namespace {

// The facts of one search: who aims, whether panels cover the mouse, and the
// second stats row of the class seen last (a room's monsters share classes).
struct SearchFacts {
  SourceFacts source;
  bool covered;
  // Mutable, because the facts are passed as const while the cache changes from unit to unit.
  mutable i32 lastClass = -1;
  mutable const MonStats2Record* lastSecond = nullptr;
};

// Valid for one search only, as it holds a unit pointer. The panel test uses the real mouse
// position, not the point passed to the hit test.
SearchFacts SearchFactsNow() { return {FactsOf(GetControlUnit()), PanelCovers(GetMouseX())}; }

const MonStats2Record* SecondOf(const SearchFacts& f, const Unit* unit) {
  // Other types return before the cache is touched, so an object between two monsters of one class
  // does not cost a second lookup.
  if (unit->eType != UNIT_MONSTER) return nullptr;
  if (unit->dwClassId != f.lastClass) {
    f.lastClass = unit->dwClassId;
    f.lastSecond = Second(unit);
  }
  return f.lastSecond;
}

u32 HitTestFrom(const SearchFacts& f, Unit* unit, i32 x, i32 y, u32 detailed);

}  // namespace

// Gathers the facts anew on each call; the loop in HoverUpdate calls HitTestFrom directly to
// gather them once.
u32 ClientUnitHitTest(Unit* unit, i32 x, i32 y, u32 detailed) {
  return HitTestFrom(SearchFactsNow(), unit, x, y, detailed);
}

namespace {

// Who may be picked, apart from where: the targeting rules and the selectable flag.
bool MayPick(const SearchFacts& f, Unit* unit, const MonStats2Record* second) {
  Unit* control = f.source.unit;
  const TargetFacts tf{PetOwnerOf(unit), second};
  // Any one of the three permissions is enough: the general rules, a skill for one's own pet, or a
  // skill for allies.
  if (!CanTargetWith(f.source, unit, tf) && !ClientUnitCanTargetOwnPet(control, unit) &&
      !ClientUnitCanTargetAlly(control, unit))
    return false;
  // Without the selectable flag, only a dead monster remains possible: a hand skill must accept
  // the corpse and the unit must still be attackable.
  if (unit->dwFlags & UNIT_FLAG_SELECTABLE) return true;
  return unit->eType == UNIT_MONSTER && ClientUnitValidForHandSkills(control, unit) && ClientUnitIsDead(unit) &&
         (unit->dwFlags & UNIT_FLAG_ATTACKABLE);
}

// A player or monster shown in its own form, whose row does not ask for the
// table box: its picture test starts with the graphics box.
bool BoxFirst(const Unit* unit, const MonStats2Record* second) {
  if (unit->dwFlagsEx & UNIT_FLAGEX_DISGUISED) return false;
  if (unit->eType == UNIT_PLAYER) return true;
  return unit->eType == UNIT_MONSTER && !(second && (second->dwFlags & MONSTATS2_NOGFXHITTEST));
}

// The component test of a BoxFirst figure whose box holds the point.
u32 OwnFormHolds(Unit* unit, const MonStats2Record* second, i32 x, i32 y) {
  // Players are tested as composite figures, monsters only when their row has more than one piece.
  return ComponentTest(unit, unit->eType == UNIT_PLAYER || (second && second->nTotalPieces > 1), x, y);
}

// Whether a player's or monster's picture holds the point, in the form it shows.
u32 FigureHolds(Unit* unit, const MonStats2Record* second, i32 x, i32 y) {
  i32 isMonsterForm = 0, formClass = -1;
  u32 formMode = 0;
  if (UnitIsDisguised(unit)) UnitGetTransformForm(unit, &isMonsterForm, &formClass, &formMode, 0, 0);
  // Both parts are needed: a transform without a valid class falls back to the unit's own form.
  const bool monsterForm = isMonsterForm && formClass >= 0;
  if (unit->eType == UNIT_PLAYER && !monsterForm) {
    if (!BoxHit(unit, x, y)) return 0;
    return ComponentTest(unit, true, x, y);
  }
  // In monster form the row of the shown class decides, so a transformed player is hit by the
  // shape on screen.
  const MonStats2Record* r = monsterForm ? DataTablesGetMonStats2Record(formClass) : second;
  if (r && (r->dwFlags & MONSTATS2_NOGFXHITTEST)) {
    const i32 px = UnitGetPixelX(unit), py = UnitGetPixelY(unit);
    const i32 left = px + r->nHtLeft, top = py + r->nHtTop;
    // Here right and bottom edges are outside, unlike in the rectangle tests above, and the box
    // starts at the unit's pixel position.
    return x >= left && x < left + r->nHtWidth && y >= top && y < top + r->nHtHeight ? 1 : 0;
  }
  if (!BoxHit(unit, x, y)) return 0;
  return ComponentTest(unit, r && r->nTotalPieces > 1, x, y);
}

u32 HitTestRest(const SearchFacts& f, Unit* unit, const MonStats2Record* second, i32 x, i32 y, u32 detailed);

// Kept small so that the search takes it inline: the flag words and a
// figure's graphics box cost least and drop most units; the rules read the
// roster, so they come after the picture.
u32 HitTestFrom(const SearchFacts& f, Unit* unit, i32 x, i32 y, u32 detailed) {
  // A panel over the mouse makes every unit fail, even in an undetailed test that ignores the
  // point.
  if (!unit || f.covered) return 0;
  if ((unit->dwFlags & UNIT_FLAG_LOCAL) || !(unit->dwFlagsEx & UNIT_FLAGEX_VISIBLE)) return 0;
  const MonStats2Record* second = SecondOf(f, unit);
  if (detailed && BoxFirst(unit, second)) {
    if (!BoxHit(unit, x, y)) return 0;
    // Both must hold; the order matters for cost alone.
    return OwnFormHolds(unit, second, x, y) && MayPick(f, unit, second) ? 1 : 0;
  }
  return HitTestRest(f, unit, second, x, y, detailed);
}

u32 HitTestRest(const SearchFacts& f, Unit* unit, const MonStats2Record* second, i32 x, i32 y, u32 detailed) {
  const bool figure = unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER;
  // Reached by figures that BoxFirst refused: disguised units and monsters that use the table box.
  if (detailed && figure) return FigureHolds(unit, second, x, y) && MayPick(f, unit, second) ? 1 : 0;
  if (!MayPick(f, unit, second)) return 0;
  // An undetailed test ends here with the rules alone; x and y are not read.
  if (!detailed) return 1;

  const i32 cls = unit->dwClassId;
  switch (unit->eType) {
    case UNIT_OBJECT: {
      const ObjectsRecord* r = DataTablesGetObjectsRecord(cls);
      if (!r) ERROR_HALT(__LINE__);
      // Missing the graphics box ends the test, except for doors and objects with substitute
      // collision, which may use their table box instead.
      if (!BoxHit(unit, x, y) && !r->nIsDoor && !r->nCollisionSubst) return 0;
      const bool composite = r->nTotalPieces > 1;
      if (r->nIsDoor) {
        // In these modes a door is tested by its table box; in the others its picture must be hit.
        if (unit->dwMode == kDoorModeOpen || unit->dwMode == 4 || unit->dwMode == 5)
          return ObjectSelectBoxHitTest(unit, cls, x, y);
        return ComponentTest(unit, composite, x, y);
      }
      if (r->nCollisionSubst) return ObjectSelectBoxHitTest(unit, cls, x, y);
      return ComponentTest(unit, composite, x, y);
    }
    case UNIT_MISSILE: return ComponentTest(unit, false, x, y);
    case UNIT_ITEM:
      // Items can be hit in mode 3 only, and not while the UI state that shows items is on.
      if (unit->dwMode != 3 || GetUIStateUnchecked(kUiShowItems)) return 0;
      return ComponentTest(unit, false, x, y);
    case UNIT_ROOMTILE: return RoomTileHitTest(unit, x, y);
    default: return 0;
  }
}

}  // namespace

// ---- hover unit -----------------------------------------------------------------------------

namespace {

// Holds type and id instead of a pointer, because the unit may disappear between frames. valid and
// lock are independent: locked but not valid means that nothing is hovered and the search must not
// change that.
struct HoverRef {
  u32 type = UNIT_NONE;
  u32 id = 0;
  u32 valid = 0;
  u32 lock = 0;
};
HoverRef gHover;
u32 gItemHoverDisabled = 0;
HoverRect gExclusion{};
u32 gExclusionOn = 0;
u32 gLastMonsterClass = kNoClass;
u32 gLastActiveMonsterClass = kNoClass;

// By unit type: player, monster, object, missile, item, room tile.
constexpr i32 kHoverPriority[6] = {0, 0, -6, 0, -4, 0};

// Ignores the point, but still fails while a panel covers the mouse.
bool Pickable(Unit* unit) { return ClientUnitHitTest(unit, 0, 0, 0) != 0; }

// Null also when the reference is valid but its unit is gone.
Unit* HoverTarget() { return gHover.valid ? FindClientUnit(gHover.id, gHover.type) : nullptr; }

void SetTileHighlight(Unit* tile, u32 on) {
  ClientRoomTileSetHighlight(tile, on);
  if (ClientView* view = ViewGetClientView()) ViewMarkDirty(view);
}

bool MonsterIsDown(const Unit* u) { return u->dwMode == kMonModeDeath || u->dwMode == kMonModeDead; }

// Higher wins. Fallen monsters get -8, below objects at -6 and items at -4. A dead player gets 1
// as a new candidate but 0 once it is the best, so isNew must match the role.
i32 Priority(Unit* u, bool isNew) {
  i32 p = kHoverPriority[u->eType < 6 ? u->eType : 0];
  if (isNew && u->eType == UNIT_PLAYER && ClientUnitIsDead(u)) p = 1;
  if (u->eType == UNIT_MONSTER && MonsterIsDown(u)) p = -8;
  return p;
}

i64 PixelDistanceSquared(const Unit* a, const Unit* b) {
  // The squares are only compared, so no root is needed; 64 bits leave room for large distances.
  const i64 dx = UnitGetPixelX(a) - UnitGetPixelX(b);
  const i64 dy = UnitGetPixelY(a) - UnitGetPixelY(b);
  return dx * dx + dy * dy;
}

// Whether the door's square lies strictly between the controlled unit's and the unit's.
bool DoorStrictlyBetween(Unit* door, Unit* unit) {
  Unit* control = GetControlUnit();
  i32 px = 0, py = 0, ux = 0, uy = 0, dx = 0, dy = 0;
  UnitGetCoords(control, &px, &py);
  UnitGetCoords(unit, &ux, &uy);
  UnitGetCoords(door, &dx, &dy);
  // Only the axis across the door counts. With the player at 10 and the door at 12, a unit at 15
  // is behind it, while one at 12 or 11 is not.
  const bool alongY = ObjectTestOrientation(door) != 0;
  const i32 p = alongY ? py : px, u = alongY ? uy : ux, d = alongY ? dy : dx;
  return (p < d && d < u) || (u < d && d < p);
}
bool DoorBetween(Unit* door, Unit* unit) { return door->dwMode == 0 && DoorStrictlyBetween(door, unit); }
// Not the opposite of DoorBetween: both require mode 0, so for a door in another mode both are
// false.
bool DoorNotBetween(Unit* door, Unit* unit) { return door->dwMode == 0 && !DoorStrictlyBetween(door, unit); }

bool IsDoor(Unit* u) { return u->eType == UNIT_OBJECT && UnitIsDoor(u); }

// The new candidate replaces the best one.
bool Replaces(Unit* candidate, Unit* best) {
  const i32 pn = Priority(candidate, true);
  const i32 pb = Priority(best, false);
  // Keeps such a monster from displacing a best unit; it can still be the first one found, which
  // is taken without this test.
  if (candidate->eType == UNIT_MONSTER && UnitHasState(candidate, kStateNoReplace)) return false;
  const bool newObject = candidate->eType == UNIT_OBJECT;
  const bool bestObject = best->eType == UNIT_OBJECT;
  if (newObject && !bestObject) {
    // At -6 an object outranks only a fallen monster, and a door must also stand between the
    // player and it.
    if (IsDoor(candidate)) return DoorBetween(candidate, best) && pb < pn;
    return pb < pn;
  }
  if (bestObject && !newObject) {
    // Priority does not matter here: the door keeps its place unless it is in mode 0 and not in
    // between.
    if (IsDoor(best)) return DoorNotBetween(best, candidate);
    return pb < pn;
  }
  if (pb < pn) return true;
  // On equal priority the one nearer the player wins; at equal distance the earlier find stays.
  return pb == pn && PixelDistanceSquared(candidate, GetControlUnit()) < PixelDistanceSquared(best, GetControlUnit());
}

// Walking through a warp with the button held must not pick the warp again.
bool WarpCrossing(Unit* tile, i32 x, i32 y) {
  Unit* control = GetControlUnit();
  i32 cx = 0, cy = 0;
  SquareOnScreen(control, &cx, &cy);
  // Both the player's own square and the mouse must lie in the warp's box.
  if (!RoomTileHitTest(tile, cx, cy) || !RoomTileHitTest(tile, x, y)) return false;
  if (!UnitIsInMovingMode(control) || !ClientGetLeftActive()) return false;
  const u32 frameTime = ClientGetFrameTime();
  // A signed difference, so it survives a wrap of the clock. At time 1000 with stamp 1200 the warp
  // is skipped and the stamp moves to 1500, which extends the skip while these conditions last.
  if (static_cast<i32>(frameTime - ClientGetActionStamp()) >= 0) return false;
  ClientSetActionStamp(frameTime + 500);
  return true;
}

bool ScreenPointCovered(i32 mx, i32 my) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  // The lowest rows belong to the control bar: at a height of 600, y from 552 on is covered.
  if (my > h - 49) return true;
  if (gExclusionOn && mx > gExclusion.left && mx < gExclusion.right && my > gExclusion.top && my < gExclusion.bottom)
    return true;
  const u32 shift = ViewGetShiftMode();
  return (shift == 1 && mx >= w / 2) || (shift == 2 && mx < w / 2);
}

// True when no search runs this frame.
bool HoverPrepare(i32* x, i32* y) {
  if (ViewGetShiftMode() == 3) {
    if (gHover.lock) return true;
    ClientStopShowingUnitName();
    // The light goes out before valid is cleared, because HoverTarget finds nothing afterwards.
    if (Unit* old = HoverTarget(); old && old->eType == UNIT_ROOMTILE) SetTileHighlight(old, 0);
    gHover.valid = 0;
    return true;
  }
  // Needs raw screen coordinates, so it runs before the conversion below.
  if (ScreenPointCovered(GetMouseX(), GetMouseY())) {
    HoverSetUnit(nullptr);
    return true;
  }
  *x = GetMouseX();
  *y = GetMouseY();
  HoverScreenToWorld(x, y);
  return false;
}

}  // namespace

// Turns a mouse point into the coordinates of the hit tests by adding the view origin.
void HoverScreenToWorld(i32* x, i32* y) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  // Perspective bends the point first, and x uses the already changed y. At 800 wide, (600, 400)
  // becomes y 390, then x 600 - 28 = 572; in the middle column x does not change.
  if (VqGfxIsPerspectiveOn()) {
    *y = *y - *y / 40;
    *x = *x + (40 - *y / 4) * (*x - w / 2) / (w / 2);
  }
  *x += ViewGetOriginX();
  *y += ViewGetOriginY();
}

namespace {
// The hover reference is cleared: a warp it held is lit no longer, since
// only the hover's own change would otherwise put its light out.
void DropHoverReference() {
  // Must run while valid is still set, or the old tile could not be found and would stay lit.
  if (gHover.valid && gHover.type == UNIT_ROOMTILE)
    if (Unit* old = HoverTarget()) SetTileHighlight(old, 0);
  gHover.valid = 0;
}
}  // namespace

// More than a getter: if the unit is gone or may no longer be picked, which includes a panel over
// the mouse, it clears the reference and the lock.
Unit* GetHoverUnit() {
  if (!gHover.valid) return nullptr;
  Unit* unit = HoverTarget();
  if (unit && Pickable(unit)) return unit;
  gHover.lock = 0;
  DropHoverReference();
  return nullptr;
}

// Pins the hover from outside the search. Null pins it to nothing, so HoverUpdate stays idle until
// the lock is released; a unit that cannot be picked clears both hover and lock.
void SetHoverUnit(Unit* unit) {
  if (!unit) {
    DropHoverReference();
    gHover.lock = 1;
    return;
  }
  if (!Pickable(unit)) {
    gHover.lock = 0;
    DropHoverReference();
    return;
  }
  // HoverSetUnit returns at once under a lock, so an older lock must be opened first and the new
  // one set after it.
  gHover.lock = 0;
  HoverSetUnit(unit);
  gHover.lock = 1;
}

void ClearHoverUnit() {
  DropHoverReference();
  gHover.lock = 0;
}

// Keeps the hovered unit, but lets the next HoverUpdate replace it.
void HoverUnlock() { gHover.lock = 0; }

void HoverSetUnit(Unit* unit) {
  if (gHover.lock) return;
  ClientStopShowingUnitName();
  // Callers must have tested the unit: passing one that cannot be picked halts, while null is
  // allowed and clears the hover.
  if (unit && !Pickable(unit)) ERROR_HALT(__LINE__);
  // Tells a new hover from one repeated each frame, so that a warp is not relit and a monster's
  // class not recorded again.
  const bool same = unit && gHover.valid && gHover.type == unit->eType && gHover.id == unit->dwUnitId;
  if (gHover.valid && gHover.type == UNIT_ROOMTILE && !same)
    if (Unit* old = HoverTarget()) SetTileHighlight(old, 0);
  if (!unit) {
    gHover.valid = 0;
    TextClearHoverUnit();
    return;
  }
  gHover.type = unit->eType;
  gHover.id = unit->dwUnitId;
  gHover.valid = 1;
  TextSetHoverUnit(unit);
  switch (unit->eType) {
    case UNIT_MONSTER: {
      if (same) break;
      const MonStatsRecord* m = DataTablesGetMonStatsRecord(unit->dwClassId);
      const MonStats2Record* s = DataTablesGetMonStats2Record(unit->dwClassId);
      // Records attackable monsters that are neither NPCs nor of alignment 1; the second value
      // leaves out inert ones as well.
      if (m && !(m->dwFlags >> MONSTATS_FLAG_NPC & 1) && m->nAlign != 1 && s && (s->dwFlags & MONSTATS2_ISATT)) {
        gLastMonsterClass = static_cast<u32>(unit->dwClassId);
        if (!(s->dwFlags & MONSTATS2_INERT)) gLastActiveMonsterClass = static_cast<u32>(unit->dwClassId);
      }
      break;
    }
    case UNIT_OBJECT:
      if (UnitIsDoor(unit) && unit->dwMode != 4) {
        const u32 now = PlatGetTickCount();
        // Runs on repeated hovers too, so the door's own tick limits the message to one in just
        // over 500 ms.
        if (now - ClientUnitGetLastRequestTick(unit) > 500) {
          ClientUnitSetLastRequestTick(unit, now);
          SendCmdD(kMsgDoorHover, unit->dwUnitId);
          LogPrintf("msg at %d\n", static_cast<i32>(now));
        }
      }
      break;
    case UNIT_ROOMTILE:
      if (!same) SetTileHighlight(unit, 1);
      break;
    default: break;
  }
}

// Order matters: lock, speaking unit, covered screen, current unit, then the full search. Each
// step may end the update before the next.
void HoverUpdate() {
  if (gHover.lock) return;
  // While a unit speaks it stays the one under the cursor.
  if (Unit* speaking = TextGetSpeakingUnit()) {
    if (Pickable(speaking)) {
      HoverSetUnit(speaking);
      return;
    }
  }
  i32 x = 0, y = 0;
  if (HoverPrepare(&x, &y)) return;
  // A unit still under the cursor is kept without a search, so a nearer one does not take the
  // hover from it.
  if (Unit* current = GetHoverUnit()) {
    if (ClientUnitHitTest(current, x, y, 1) && !(current->eType == UNIT_ITEM && gItemHoverDisabled)) {
      HoverSetUnit(current);
      return;
    }
  }
  Unit* control = GetControlUnit();
  GameRoom* room = control ? UnitGetRoom(control) : nullptr;
  // Without a room the hover stays as it is.
  if (!room) return;
  Unit* previous = HoverTarget();
  Unit* best = nullptr;
  // Gathered once, so all units are judged against the same player and panel state.
  const SearchFacts facts = SearchFactsNow();
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &rooms, &count);
  for (u32 r = 0; r < count; ++r) {
    if (!rooms[r]) continue;
    u32 seen = 0;
    Unit* last = nullptr;
    for (Unit* u = rooms[r]->ptUnitFirst; u; u = u->ptRoomNext) {
      // A unit linked to itself ends the walk; a longer loop runs until the count passes
      // kMaxRoomUnits and halts.
      if (u == last) break;
      last = u;
      if (++seen > kMaxRoomUnits) ERROR_HALT(__LINE__);
      if (u->eType == UNIT_MISSILE || u == control) continue;
      if (u->eType == UNIT_ROOMTILE && WarpCrossing(u, x, y)) continue;
      if (u->eType == UNIT_ITEM && gItemHoverDisabled) continue;
      if (!HitTestFrom(facts, u, x, y, 1)) continue;
      if (u == previous && !ClientUnitIsDead(u)) {
        best = u;
        // Leaves this room's list only: units of later rooms are still compared with it.
        break;
      }
      if (!best || Replaces(u, best)) best = u;
    }
  }
  // With no hit, best is null and the hover is cleared.
  HoverSetUnit(best);
}

void HoverSetExclusionRect(const HoverRect* rect) {
  // Null switches the rectangle off.
  gExclusionOn = rect ? 1 : 0;
  if (rect) gExclusion = *rect;
}

bool HoverGetExclusionRect(HoverRect* rect) {
  // rect is written only while the exclusion is on; null asks for the state alone.
  if (gExclusionOn && rect) *rect = gExclusion;
  return gExclusionOn != 0;
}
void HoverSetItemDisabled(u32 on) { gItemHoverDisabled = on; }
u32 HoverGetItemDisabled() { return gItemHoverDisabled; }
void HoverResetMonsterClasses() { gLastMonsterClass = gLastActiveMonsterClass = kNoClass; }
u32 LastHoveredMonsterClass() { return gLastMonsterClass; }
u32 LastHoveredActiveMonsterClass() { return gLastActiveMonsterClass; }

// Writes the reference directly, without the pick test, the text or the warp light, and leaves the
// lock alone.
void SelectSetHoverForTest(Unit* unit) {
  gHover.valid = unit ? 1 : 0;
  gHover.type = unit ? unit->eType : UNIT_NONE;
  gHover.id = unit ? unit->dwUnitId : 0;
}

// Compares with the reference alone, so drawing cannot clear the hover as GetHoverUnit can.
// Objects with the 0x80 subclass bit get no hover drawing, though they may be hovered.
u32 UnitIsHoverDrawTarget(Unit* unit) {
  if (!unit || !gHover.valid || gHover.type != unit->eType || gHover.id != unit->dwUnitId) return 0;
  if (unit->eType == UNIT_OBJECT) {
    const ObjectsRecord* r = DataTablesGetObjectsRecord(unit->dwClassId);
    if (r && (r->nSubClass & 0x80)) return 0;
  }
  return 1;
}

// ---- skill target acquisition ---------------------------------------------------------------

namespace {

enum : i32 { kSkillPickItem = 90 };
// The search ahead: square offsets by direction 0-7, and the order tried.
constexpr i32 kAheadX[8] = {0, -2, -3, -2, 0, 2, 3, 2};
constexpr i32 kAheadY[8] = {3, 2, 0, -2, -3, -2, 0, 2};
// Straight ahead first, then one and two steps to each side; the three directions behind are not
// tried.
constexpr i32 kAheadOrder[5] = {0, -1, 1, -2, 2};

i32 UnitIsMonsterTest(Unit* unit, void*) { return UnitIsMonsterFilter(unit); }

}  // namespace

i32 UnitIsMonsterFilter(Unit* unit) { return unit && unit->eType == UNIT_MONSTER ? 1 : 0; }

i32 SkillItemTargetFilter(Unit* unit) {
  // The class comes from the server: a row the table lacks passes nothing.
  return unit && unit->eType == UNIT_ITEM && DataTablesGetItemsRecord(static_cast<i32>(unit->dwClassId)) &&
                 ITEMSTestBitfield1Bit2ByIndex(static_cast<i32>(unit->dwClassId))
             ? 1
             : 0;
}

// Looks for the nearest permitted unit around the given unit or, without one, around the point.
// The given unit is also the answer when nothing is found.
Unit* SkillFindNearestTarget(const SkillsRecord* row, Skill* skill, Unit* unit, i32* x, i32* y) {
  const bool corpse = SkillRowFlag(row, kSkillTargetCorpse);
  if (unit) {
    if (corpse && ClientUnitIsDead(unit)) return unit;
    UnitGetCoords(unit, x, y);
  }
  UnitFindFilter filter{};
  filter.dwFlags = corpse ? 0x3002 : 0x2003;
  if (SkillsGetSkillId(skill) == kSkillPickItem) {
    if (unit && SkillItemTargetFilter(unit)) return unit;
    filter.dwFlags = UNIT_FILTER_ITEMS | UNIT_FILTER_CALLBACK;
    // Answers 0 for an item that passes and 1 otherwise, the reverse of SkillItemTargetFilter.
    filter.pfnFind = [](Unit* u, UnitFindFilter*) -> i32 { return SkillItemTargetFilter(u) ? 0 : 1; };
  }
  Unit* control = GetControlUnit();
  GameRoom* room = control ? UnitGetRoom(control) : nullptr;
  if (!room) return unit;
  filter.pSource = control;
  filter.nX = *x;
  filter.nY = *y;
  filter.nRadius = 9;
  UnitFindData find{};
  UnitFindAllocData(nullptr, &find, room, *x, *y, 9, nullptr, &filter);
  UnitFindCullRange(&find);
  Unit* best = unit;
  // One more than the radius of 9, so a unit at distance 9 still qualifies. Equal distances keep
  // the first one found.
  i32 bestDistance = 10;
  for (i32 i = 0; i < find.nCount; ++i) {
    Unit* u = find.phUnitsArray[i];
    const i32 d = UnitGetDistanceToPoint(u, *x, *y);
    if (d < bestDistance && ClientUnitHitTest(u, 0, 0, 0)) {
      best = u;
      bestDistance = d;
    }
  }
  // Releases the find data; the units are not owned by it, so best stays usable.
  UnitFindFreeData(&find);
  return best;
}

Unit* SkillFindTargetAhead(Unit* caster, const SkillsRecord* row) {
  GameRoom* room = UnitGetRoom(caster);
  if (!room) return nullptr;
  const i32 facing = UnitGetDirection(caster) / 8;
  i32 cx = 0, cy = 0;
  UnitGetCoords(caster, &cx, &cy);
  for (i32 k : kAheadOrder) {
    // Brings the sum back into 0 to 7, as % keeps the minus sign: facing 0 with k = -1 gives 7.
    const i32 d = ((facing + k) % 8 + 8) % 8;
    const i32 px = cx + kAheadX[d], py = cy + kAheadY[d];
    if (!CollisionTestBySize(room, px, py, 1, 0x180)) continue;
    Unit* monster = UnitFindTouchingUnit(room, px, py, UnitIsMonsterTest, nullptr, 1);
    if (!monster || !(monster->dwFlags & UNIT_FLAG_ATTACKABLE)) continue;
    // A skill without the targetable flag takes any attackable monster; otherwise the monster's
    // row or the targeting rules must allow it.
    if (!SkillRowFlag(row, kSkillTargetableOnly) || SecondHas(monster, MONSTATS2_SHIFTSEL) ||
        ClientUnitCanTarget(caster, monster)) {
      // A find also becomes the caster's stored target, not just the result.
      UnitSetTargetUnit(caster, monster);
      return monster;
    }
  }
  return nullptr;
}

Unit* SkillFindOpenPoint(Unit* unit, i32* x, i32* y) {
  if (unit) UnitGetCoords(unit, x, y);
  Unit* control = GetControlUnit();
  GameRoom* room = control ? UnitGetRoom(control) : nullptr;
  // A point without collision flags is already open and stays, and so does the unit.
  if (room && CollisionGetFlagsAt(room, *x, *y, 1)) {
    WorldPoint p{*x, *y};
    if (CollisionFindFreeSquare(room, &p, 1, 1)) {
      *x = p.nX;
      *y = p.nY;
      // The point has moved, so the unit is dropped and the skill aims at the ground.
      return nullptr;
    }
  }
  return unit;
}

// Settles the final target before a skill is used. A returned unit is the target; null leaves the
// point in x and y. The first rule that applies returns, so nearest search goes before search
// ahead and before the open point.
Unit* SkillAcquireTarget(Skill* skill, Unit* unit, i32* x, i32* y, u32 bits, u32 aheadAllowed) {
  const SkillsRecord* row = SkillRow(skill);
  Unit* player = GetControlUnit();
  if (unit && unit->eType == UNIT_PLAYER && ClientUnitIsDead(unit)) return unit;
  if (unit && ClientUnitIsDead(unit) && !SkillRowFlag(row, kSkillTargetCorpse)) {
    // A corpse is no target for this skill: the hover is cleared unless locked, and its place is
    // kept as a point, so the searches below start there.
    HoverSetUnit(nullptr);
    UnitGetCoords(unit, x, y);
    unit = nullptr;
  }
  // Moving the point off the player's own square belongs to the client skills.
  if ((bits & 8) && (bits & 1) && !(bits & 0x20) && UnitIsInMovingMode(player)) return unit;
  // A skill that cannot be used now changes nothing further and starts no search.
  if (ClientSkillCheckUsable(player, skill) != SKILL_USE_OK) return unit;
  if (SkillRowFlag(row, kSkillSearchEnemyNear)) return SkillFindNearestTarget(row, skill, unit, x, y);
  if (!unit && SkillRowFlag(row, kSkillSearchEnemyXY) && aheadAllowed) return SkillFindTargetAhead(player, row);
  if (SkillRowFlag(row, kSkillSearchOpenXY)) return SkillFindOpenPoint(unit, x, y);
  return unit;
}

// ---- room tiles -----------------------------------------------------------------------------

const LvlWarpRecord* ClientRoomTileWarp(Unit* tile) {
  GameRoom* room = UnitGetRoom(tile);
  if (!room || !room->ptDrlgRoom) return nullptr;
  // The tile's class id is the warp id; the link of its own room supplies the record.
  for (const DrlgWarpLink* link = room->ptDrlgRoom->ptWarpLinks; link; link = link->ptNext)
    if (link->ptWarp && link->ptWarp->nId == tile->dwClassId) return link->ptWarp;
  return nullptr;
}

namespace {
std::vector<std::pair<u32, u32>> gLitTiles;  // (tile id, class) of the warps shown lit
}

void ClientRoomTileSetHighlight(Unit* tile, u32 on) {
  GameRoom* room = UnitGetRoom(tile);
  if (room && room->ptDrlgRoom) {
    if (on) {
      DrlgRoomShowLitWarpTiles(room->ptDrlgRoom, tile->dwClassId);
    } else {
      DrlgRoomShowUnlitWarpTiles(room->ptDrlgRoom, tile->dwClassId);
    }
  }
  // The list is updated even when the room is missing, so it records the last request rather than
  // what the room shows.
  const std::pair<u32, u32> key{tile->dwUnitId, static_cast<u32>(tile->dwClassId)};
  // Erasing first keeps one entry per tile when it is lit twice.
  std::erase(gLitTiles, key);
  if (on) gLitTiles.push_back(key);
}

u32 ClientRoomTileIsHighlighted(Unit* tile) {
  const std::pair<u32, u32> key{tile->dwUnitId, static_cast<u32>(tile->dwClassId)};
  return std::find(gLitTiles.begin(), gLitTiles.end(), key) != gLitTiles.end() ? 1 : 0;
}

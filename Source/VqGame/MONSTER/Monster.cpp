/*
 * Thin entry points between the server and the monster code: region calls look up the game's
 * region data and forward to it, flag and component queries reach the monster data through DataOf,
 * and a hit passes through its stages in a fixed order. DataOf gives null for a null unit or one
 * of another type, so the queries answer 0 and the setter does nothing there.
 */
#include "VqGame/MONSTER/Monster.h"

#include "Corbel/Src/MemPool.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

// The stand-ins of the monster capability not built yet, and the small
// monster-data services beside them.
namespace {

MonsterData* DataOf(Unit* monster) {
  return monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
}

}  // namespace

// stand-in (monster spawning).
void MonsterPlace(KGAMEDATA*, Unit*, i32, i32, i32) {}

void HirelingRemoveEvents(KGAMEDATA* game, Unit* monster) { MonsterStopEvents(game, monster); }

// Nothing defines a share of the leader's AI yet; a player leader has none.
void MonsterAiInheritLeader(Unit*, Unit*) {}

void MonsterRegionOnRestore(KGAMEDATA* game, i32 homeRegion, i32 levelId, i32 alignment, BOOL corpse, BOOL flagged,
                            Unit* monster) {
  // The sixth argument is true only for a nonzero alignment without a unit; with a unit given it
  // is false whatever the alignment.
  MonsterRegionMove(MonsterRegionsOf(game), homeRegion, levelId, corpse, flagged, alignment != 0 && !monster,
                    monster);
}
void MonsterRegionUpdateAlignment(KGAMEDATA* game, Unit* monster, i32 oldAlignment, i32 newAlignment) {
  MonsterRegionAlignmentChanged(MonsterRegionsOf(game), monster, oldAlignment, newAlignment);
}
i32 MonsterGetRegionLevel(Unit* monster) { return MonsterGetLevelId(monster); }

BOOL MonsterTestDataFlag(Unit* monster, u16 bit) {
  MonsterData* d = DataOf(monster);
  return d && (d->wDataFlags & bit) ? 1 : 0;
}

void MonsterSetDataFlags(Unit* monster, u16 bits, BOOL on) {
  MonsterData* d = DataOf(monster);
  if (!d) return;
  // Clearing 0x4 from 0x5 leaves 0x1; bits outside the argument keep their value either way.
  d->wDataFlags = static_cast<u16>(on ? d->wDataFlags | bits : d->wDataFlags & ~bits);
}

BOOL MonsterHasComponents(Unit* monster) {
  MonsterData* d = DataOf(monster);
  if (!d) return 0;
  for (u8 c : d->anComponents)
    if (c) return 1;
  return 0;
}

void* AiGeneralGetStateBlock(KGAMEDATA*, Unit*, i32, i32) { return nullptr; }

void MonsterDamageUnit(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record) {
  // The critical roll must come first: it doubles the record's damage, so the modifiers and the
  // applied damage both work from the doubled amounts.
  MonsterRollCritical(attacker, record, defender);
  MonsterModifiersOnHit(game, attacker, defender, record);
  SUnitDmgApplyDamage(game, attacker, defender, 1, record);
  SUnitDmgApplyHitResult(game, attacker, defender, record);
}

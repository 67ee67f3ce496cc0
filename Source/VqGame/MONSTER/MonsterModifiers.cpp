// What a monster's modifiers do when it lands a hit: the on-hit row of each
// modifier in its list, run with the monster's unique flag.
#include <cstddef>

#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

constexpr u32 kTypeFlagUnique = 0x8;
constexpr i32 kBeltPositions = 16;
constexpr u32 kItemFlagTakenByMonster = 0x2000;

using OnHitFn = void (*)(KGAMEDATA* game, Unit* monster, Unit* defender, DamageRecord* record, BOOL unique);

// Modifier 7: a curse on the one hit, three times in four.
void CurseOnHit(KGAMEDATA* game, Unit* monster, Unit* defender, DamageRecord*, BOOL unique) {
  if (!unique) return;
  SeedStep(&monster->tSeed);
  if ((SeedGetLow(&monster->tSeed) & 0x3) == 0) return;
  SkillsCurseUnitFromModifier(game, monster, defender);
}

// Modifier 24: the player it fights loses the first item of its belt to the
// ground, seven times in ten, unless it holds something on the cursor.
void TakeBeltItemOnHit(KGAMEDATA* game, Unit* monster, Unit*, DamageRecord*, BOOL unique) {
  if (!unique || SeedRoll(&monster->tSeed, 100) < 30) return;
  Unit* target = SUnitGetTargetUnit(game, monster);
  if (!target || target->eType != UNIT_PLAYER || !target->pInventory) return;
  Inventory* inv = target->pInventory;
  if (INVENTORYGetCursorItem(inv)) return;
  Unit* item = nullptr;
  for (i32 position = 0; position < kBeltPositions && !item; ++position) item = INVENTORYGetBeltItem(inv, position);
  if (!item || item->dwMode != ITEM_MODE_BELT) return;
  // With no free square near the player the item stays in the belt.
  ItemModeDropBeltItem(game, target, item, kItemFlagTakenByMonster);
}

struct OnHitRow {
  u8 nModifier;
  OnHitFn pfn;
};
constexpr OnHitRow kOnHitRows[] = {
    {7, CurseOnHit},
    {24, TakeBeltItemOnHit},
};

}  // namespace

void MonsterModifiersOnHit(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record) {
  if (!game || !attacker || attacker->eType != UNIT_MONSTER) return;
  const u8* modifiers = MonsterGetUniqueModifiers(attacker);
  if (!modifiers || !modifiers[0]) return;
  const BOOL unique = MonsterTestTypeFlag(attacker, kTypeFlagUnique);
  for (u32 slot = 0; slot < MONSTER_MODIFIER_SLOTS; ++slot)
    for (const OnHitRow& row : kOnHitRows)
      if (row.nModifier == modifiers[slot]) row.pfn(game, attacker, defender, record, unique);
}

// Event hooks on units: small records that name a function of the skills'
// event table and the event kind that runs it, hung on a unit by skills,
// auras and item properties and run when the damage, death, missile and
// experience code trigger their kind; and the functions the item
// properties name.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/SKILLS/SkillTables.h"

struct KGAMEDATA;
struct Unit;
struct DamageRecord;

// Event kinds.
enum : i32 {
  UNIT_EVENT_MISSILE_HIT = 0,
  UNIT_EVENT_STRUCK = 1,
  UNIT_EVENT_STRUCK_DIRECT = 2,
  UNIT_EVENT_WEAPON_DAMAGE = 3,
  UNIT_EVENT_DAMAGE_DEALT = 5,
  UNIT_EVENT_DIRECT_DAMAGE_DEALT = 6,
  UNIT_EVENT_MELEE_RESOLVED = 7,
  UNIT_EVENT_KILLED_OTHER = 9,
  UNIT_EVENT_KILLED = 10,
  UNIT_EVENT_SCALE_DAMAGE = 11,
  UNIT_EVENT_LEVEL_UP = 12,
  UNIT_EVENT_DEAD_MODE = 13,
};

// Key 1 of a hook.
enum : i32 {
  UNIT_EVENT_KEY_ONCE = 0,
  UNIT_EVENT_KEY_STATE = 1,
  UNIT_EVENT_KEY_ITEM_STAT = 2,
};

enum : u16 {
  UNIT_EVENT_RUNNING = 0x1,
  UNIT_EVENT_REMOVE_ASKED = 0x2,
};

struct EventHook {
  u8 nKind;
  u16 wFlags;
  i32 nKey1;
  i32 nKey2;
  i32 nArg1;
  i32 nArg2;
  SrvEventHookFunc pfnCallback;
  EventHook* pPrev;
  EventHook* pNext;
};
using UnitEventHook = EventHook;

// The new hook at the head of the unit's list (null for a null unit).
EventHook* SUnitEventAddHook(KGAMEDATA* game, Unit* unit, i32 kind, i32 arg1, i32 arg2, SrvEventHookFunc callback,
                             i32 key1, i32 key2);
// The same with a row of the event table; null for a row above 49 or empty.
EventHook* SkillsRegisterEventHook(KGAMEDATA* game, Unit* unit, i32 kind, i32 arg1, i32 arg2, i32 row, i32 key1,
                                   i32 key2);
// Every hook with both keys; a running one only marked for removal.
void SUnitEventRemoveHooks(KGAMEDATA* game, Unit* unit, i32 key1, i32 key2);
EventHook* SUnitEventFindHook(KGAMEDATA* game, Unit* unit, i32 key1, i32 key2, i32 arg1);
void SUnitEventFreeHooks(KGAMEDATA* game, Unit* unit);
// Runs the unit's hooks of the kind; the result of the last one run (0 none).
i32 SUnitEventTrigger(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record);
// The hooks of an item stat whose value changed at a layer (key = stat << 16
// | layer): registered when it becomes non-zero, removed when it becomes 0.
void SUnitEventOnItemStat(KGAMEDATA* game, Unit* unit, u32 key, i32 value);

// ---- the rows the item properties name ----
i32 SrvEventReturnDamage(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32 arg2);
i32 SrvEventKnockback(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32 arg2);
i32 SrvEventOverrideMonsterAi(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                              i32 arg2);
i32 SrvEventCastCurse(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32 arg2);
i32 SrvEventReturnElement2Damage(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                                 i32 arg2);
i32 SrvEventReturnElement1Damage(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                                 i32 arg2);
i32 SrvEventReturnElement4Damage(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                                 i32 arg2);
i32 SrvEventManaFromDamage(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                           i32 arg2);
i32 SrvEventFreeze(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32 arg2);
i32 SrvEventDrainRegen(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32 arg2);
i32 SrvEventTakeLifeFraction(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                             i32 arg2);
i32 SrvEventRestoreMana(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32 arg2);
i32 SrvEventRestoreLifeFromDemon(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                                 i32 arg2);
i32 SrvEventSlow(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32 arg2);
i32 SrvEventCastSkillOnAttack(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                              i32 arg2);
i32 SrvEventCastSkillWhenStruck(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                                i32 arg2);
i32 SrvEventRestoreLife(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32 arg2);
i32 SrvEventSetState172(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32 arg2);
i32 SrvEventCastSkill(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1, i32 arg2);
i32 SrvEventReanimateOnDeath(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                             i32 arg2);
// The one-shot dead-mode hook of the row above: a monster of the class
// (argument 1) rises from the corpse for the player (argument 2).
i32 SrvEventSpawnFromCorpse(KGAMEDATA* game, i32 kind, Unit* unit, Unit* other, DamageRecord* record, i32 arg1,
                            i32 arg2);
// The banded amount of a level (0 below 2) over five bands.
i32 SUnitEventBandedAmount(i32 level, const i32 bands[5]);

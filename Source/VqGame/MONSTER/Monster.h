// The server's monsters and their AI as the rest of the server calls them.
// Creation, class changes, attack statistics, release and the monster-data
// accessors (MonsterCreate.cpp), modes, deaths, spawning, regions, the AI and
// NPCs are real; what is not built yet is a marked stand-in in Monster.cpp.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqGame/Ai/AiGeneral.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct PoolSystem;
struct DamageRecord;

inline constexpr u32 MONSTER_MODIFIER_SLOTS = 9;
inline constexpr u16 MONSTER_NO_UNIQUE = 0xFFFF;

// The one-shot movement overrides of a monster's next mode request and the
// speed bonus of its last one (0 in an override: not set).
struct MonsterModeRecord {
  i32 nSpeedBonus;
  i32 nPathKind;
  i32 nOverrideSpeed;
  u8 nMaxDistance;  // 77 at most
};

// A monster's AI control record (Ai/AiGeneral.h works it).
struct MonsterAiControl {
  i32 nState;
  void* pThink;
  u32 dwFlags;
  u32 dwTrackedType;
  u32 dwTrackedId;
  i32 anValues[3];
  void* pCurrentCommand;
  void* pCommands;  // the first node of the circle
  KGAMEDATA* pOwnerGame;
  u32 dwOwnerType;
  u32 dwOwnerId;
  void* pFollowers;
  void* pHandedOver;  // a preset's parameter list, freed with the record
  u32 dwSpawnClass;   // 0xFFFFFFFF: not chosen
  u8 bGroupAlternation;  // a leader's: its group's searches take turns with the clear line
  // The target the monster keeps to: 0 none, 1 a player, 2 a monster, 3 a
  // search under a borrowed alignment, 4 a missile; with the unit's id.
  u8 nRememberedKind;
  u32 dwRememberedId;
};
MonsterAiControl* AiGeneralCreateControl(KGAMEDATA* game);
void AiGeneralFreeControl(KGAMEDATA* game, MonsterAiControl* control);

// What the game's player count and difficulty give a monster.
struct MonsterPlayerBonus {
  i32 nLifeBonus;   // percent
  i32 nExpBonus;    // percent
  i32 nSkillBonus;  // MonsterSkillBonus of the difficulty
  i32 nDifficulty;  // 0..2
  i32 nPlayers;     // at least 1
};
// Life and experience bonus percents for n players (n below 1 counts as 1).
void MonsterBonusForPlayers(i32 players, i32* lifeBonus, i32* expBonus);
// The damage bonus in 128ths for a player-count stat of n.
i32 MonsterDamageBonusForPlayers(i32 players);
// The record for the monster in its game; false (record zeroed, one player)
// without a monster row.
bool MonsterGetPlayerBonus(KGAMEDATA* game, Unit* monster, MonsterPlayerBonus* out);

// A class's entry in its level's monster region: its rarity and up to three
// preset appearance sets, so that the class's monsters there look alike.
inline constexpr u32 MONSTER_REGION_SETS = 3;
struct MonsterRegionEntry {
  i16 nClass;
  u8 nRarity;
  u8 nSets;  // 0..3
  u8 aSets[MONSTER_REGION_SETS][16];
};

// ---- life cycle ----
void MonsterInit(KGAMEDATA* game, GameRoom* room, Unit* unit, u32 id);
// With preset sets in the region entry (null for none) one of them is the
// monster's appearance, else every piece is rolled.
void MonsterInitStats(KGAMEDATA* game, GameRoom* room, const MonsterRegionEntry* regionEntry, Unit* unit);
// 1 on success; 0 for a non-monster, a class outside the table or without
// enabled.
i32 MonsterChangeClass(KGAMEDATA* game, Unit* unit, i32 classId, u32 mode);
// To-hit, damage and elemental damage for the mode the monster enters.
void MonsterSetAttackStats(Unit* unit, u32 mode);
void MonsterClearTargetIfUnit(KGAMEDATA* game, Unit* unit, Unit* target);
// Removes the AI think and regeneration events.
void MonsterStopEvents(KGAMEDATA* game, Unit* unit);
// A monster back from an inactive room: the row's walking speed as its path
// speed, its animation data again, and its current mode asked again aimed
// at the point.
void MonsterRestartModeAt(KGAMEDATA* game, Unit* unit, i32 x, i32 y);
// Removes and frees every monster of the game.
void MonsterRemoveAll(KGAMEDATA* game);
// Every living monster of class a or b with alignment 0 in the rooms of the
// level (every room of its act for level 0) dies through the mode request.
void MonsterKillClassesInLevel(KGAMEDATA* game, i32 classA, i32 classB, i32 levelId);
// A new item of the code (item flag 0x1000) for the monster, which gets an
// inventory when it has none; at a body location other than 0 it is equipped
// there at full durability. The item, null when the code names no item or
// equipping fails (the item is removed then).
Unit* MonsterEquipItem(KGAMEDATA* game, Unit* monster, u32 itemCode, i32 bodyLocation, i32 itemLevel, i32 quality);

void MonsterPlace(KGAMEDATA* game, Unit* unit, i32 x, i32 y, i32 flag);
void MonsterFree(KGAMEDATA* game, Unit* unit);
void MonsterRescheduleEvents(KGAMEDATA* game, Unit* monster);
// Removes the monster's timed events of kinds 2 and 3, whatever their arguments.
void HirelingRemoveEvents(KGAMEDATA* game, Unit* monster);

// ---- spawning and regions ----
// MonsterSpawn.h, MonsterRegion.h and MonsterPopulate.h hold the rest.
Unit* MonsterSpawnWithId(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 mode, u32 unitId,
                         i32 searchDistance, u32 spawnFlags);
Unit* MonsterSpawnPack(KGAMEDATA* game, GameRoom* room, i32 classId, i32 x, i32 y, u32 mode);
void MonsterPopulateRoom(KGAMEDATA* game, GameRoom* room);
// MONSTER/MonsterUnique.h restores uniques and minions.
// With apply the monster counts as a unique first; the modifier takes the
// first free slot (none, or a number the server does not know: nothing) and
// its setup runs (apply 1 for the unique itself, 0 for a minion).
void MonsterUniqueAddModifier(KGAMEDATA* game, Unit* monster, i32 modifier, BOOL apply);
// A modifier's setup alone.
void MonsterModifierSetup(KGAMEDATA* game, Unit* monster, i32 modifier, BOOL apply);
// Maximum life and life grow by percent of the maximum (in 64 bits, within
// the life cap).
void MonsterLifeBonus(Unit* monster, i32 percent);
// The aura a unique of the aura modifier wears: its skill and level.
void MonsterChooseAura(Unit* monster, i32* skill, i32* level);
// The follower shares its leader's AI; a null leader takes the share away.
void MonsterAiInheritLeader(Unit* follower, Unit* leader);
// The moments a monster's modifiers act on.
enum : i32 {
  MONSTER_MOD_EVENT_BEFORE_MODE = 0,  // argument: the mode asked
  MONSTER_MOD_EVENT_MODE_STARTED = 1,
  MONSTER_MOD_EVENT_PERIODIC = 2,      // timed event type 7
  MONSTER_MOD_EVENT_DEALS_DAMAGE = 3,  // argument: MonsterHitEvent
  MONSTER_MOD_EVENT_HIT_RESOLVED = 4,  // argument: MonsterHitEvent
  MONSTER_MOD_EVENT_MISSILE = 5,       // argument: the missile
};
struct MonsterHitEvent {
  Unit* pOther;
  DamageRecord* pRecord;
};
// Each modifier of the list runs its function of the kind, with the unique flag.
void MonsterModifierEvent(KGAMEDATA* game, Unit* monster, i32 kind, void* argument);
// The attacker monster's modifiers act on a hit it deals (nothing for other
// attackers or a monster without modifiers).
void MonsterModifiersOnHit(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);
// The class's critical chance doubles the record's damage and marks the target.
void MonsterRollCritical(Unit* monster, DamageRecord* record, Unit* target);
// A get-hit on a living family-78 monster without state 1 knocks it back.
void MonsterMarkKnockback(Unit* monster, DamageRecord* record);
// A free square of the room for the class, away from warps.
BOOL MonsterFindRoomSpawnSquare(KGAMEDATA* game, GameRoom* room, i32 classId, i32* x, i32* y);
void MonsterRegionOnRestore(KGAMEDATA* game, i32 homeRegion, i32 levelId, i32 alignment, BOOL corpse, BOOL flagged,
                            Unit* monster);
void MonsterRegionUpdateAlignment(KGAMEDATA* game, Unit* monster, i32 oldAlignment, i32 newAlignment);
i32 MonsterGetRegionLevel(Unit* monster);

// ---- monster data ----
// The flag word of the monster data (only monsters with data).
BOOL MonsterTestDataFlag(Unit* monster, u16 bit);
void MonsterSetDataFlags(Unit* monster, u16 bits, BOOL on);
BOOL MonsterHasComponents(Unit* monster);
// Life x 128 / maximum life; 128 at or above the maximum, without a positive
// maximum, or for null.
i32 MonsterGetLifePercent(Unit* monster);
inline i32 MonsterGetLifeFraction(Unit* monster) { return MonsterGetLifePercent(monster); }
i32 MonsterGetLastMode(Unit* monster);  // 1 for a non-monster
void MonsterSetLastMode(Unit* monster, i32 mode);
i32 MonsterGetLevelId(Unit* monster);  // 0 for a non-monster
void MonsterSetLevelId(Unit* monster, i32 levelId);
MonsterModeRecord* MonsterGetModeRecord(Unit* monster);
// The row the class's MonProp names, null when out of range.
const struct MonPropRecord* MonsterGetMonProp(Unit* monster);

// ---- AI ----
// The address of the handed-over list field; null for a non-monster.
void** AiGeneralGetParams(Unit* monster);
void* AiGeneralGetStateBlock(KGAMEDATA* game, Unit* monster, i32 kind, i32 zero);
void MonsterAIAssign(KGAMEDATA* game, Unit* monster, void* control, i32 aiState);
// The same with the monster's own AI record; nothing without one or while it
// is held (state 54), where an assignment is refused.
void MonsterAIAssignOwn(KGAMEDATA* game, Unit* monster, i32 aiState);
void MonsterAIThink(KGAMEDATA* game, Unit* monster, u32 arg1 = 0, u32 arg2 = 0);

// ---- modes and the damage code's hooks ----
// A monster mode request: the mode (below 16), the unit, its target (a unit,
// else the point), the path kind (100 no path, 101 the monster's default,
// else a path type), a speed bonus and the path's maximum distance (0: 5).
inline constexpr u8 MONSTER_PATH_NONE = 100;
inline constexpr u8 MONSTER_PATH_DEFAULT = 101;
struct MonsterModeRequest {
  u32 dwMode;
  Unit* pUnit;
  Unit* pTarget;
  i32 nX;
  i32 nY;
  u8 nDirection;
  u8 nPathKind;
  i32 nSpeedBonus;
  u8 nMaxDistance;
};
// Clears the unit's used skill and fills the request: path kind 101 when the
// mode moves for this monster, else 100. A mode above 15 is fatal.
void MonsterModeFillRequest(MonsterModeRequest* request, u32 mode, Unit* unit, Unit* target, i32 x, i32 y);
// The same for a mode that comes from table or map data (a skill's mode, a
// spawn or preset mode): one above 15 is said in the log and the request
// filled for neutral instead, so that carrying it out leaves the monster
// neutral; 0 then, else 1.
BOOL MonsterModeFillDataRequest(MonsterModeRequest* request, u32 mode, Unit* unit, Unit* target, i32 x, i32 y);
// Carries the request out: 0 when the mode did not start (the monster went
// neutral instead), nonzero otherwise.
i32 MonsterModeSet(KGAMEDATA* game, MonsterModeRequest* request, BOOL clearSkill = 0);
i32 MonsterModeIsMoving(u32 mode, Unit* unit);
// The attack frame: in mode 14 the unit's flag 0x40, else frame-event code 1.
BOOL MonsterAttackFrameReached(Unit* unit);
// The handler of a monster's due timed event (the monsters' default).
void MonsterEventDispatch(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
// Sets the next request's one-shot overrides (0 leaves one unchanged) and
// clears them.
void MonsterModeSetOverrides(Unit* monster, i32 pathKind, i32 speedBonus, i32 maxDistance);
void MonsterModeClearOverrides(Unit* monster);
// What a monster mode does: the start (0 when it cannot start), the frame
// (its result, 2 when the mode ended there), the end, and whether the mode
// is animated.
struct MonsterModeRow {
  i32 (*pfnStart)(KGAMEDATA* game, MonsterModeRequest* request);
  i32 (*pfnFrame)(KGAMEDATA* game, Unit* unit);
  void (*pfnEnd)(KGAMEDATA* game, Unit* unit);
  u32 bAnimated;
};
// The row of the mode for the monster; null for a non-monster, a class
// outside the table or a mode above 15.
const MonsterModeRow* MonsterModeTableLookup(Unit* unit, u32 mode);
// One unit's copy of an area's record applied: the critical strike, the
// modifiers' damage event, then the damage and the hit result.
void MonsterDamageUnit(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);

// ---- NPCs ----
// Ai/AiNpc.h holds the town NPCs' conversations and thinks.

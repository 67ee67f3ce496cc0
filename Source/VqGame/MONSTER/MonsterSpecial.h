// Unique, champion and minion monsters as data: the accessors of the type
// flags, the modifier list, the unique index and the name seed; whether a
// monumod row may go to a monster; the random champion and unique picks by
// difficulty; the hand-down of modifiers from a leader to its followers; and
// the spawns of a boss and of its minions.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct MonUModRecord;
struct MonLvlRecord;
struct RoomLogicArea;
using GeneratorRoom = RoomLogicArea;

// Type-flag bits.
enum : u32 {
  MONSTER_TYPE_BOSS = 0x1,
  MONSTER_TYPE_SUPERUNIQUE = 0x2,
  MONSTER_TYPE_CHAMPION = 0x4,
  MONSTER_TYPE_UNIQUE = 0x8,  // counted as a unique of its region
  MONSTER_TYPE_MINION = 0x10,
  MONSTER_TYPE_GHOSTLY = 0x20,
  MONSTER_TYPE_POSSESSED = 0x40,
  MONSTER_TYPE_MULTISHOT_FIRING = 0x80,
  MONSTER_TYPE_CHARGED_BOLT_FIRED = 0x100,
};

inline constexpr u16 MONSTER_NO_NAME_SEED = 5382;
// Modifier numbers the server knows; higher numbers are refused.
inline constexpr i32 MONSTER_MODIFIER_NUMBERS = 44;

// ---- accessors (null, non-monsters and monsters without data give the default) ----
u8* MonsterGetUniqueModifiers(Unit* monster);  // null
u16 MonsterGetNameSeed(Unit* monster);         // MONSTER_NO_NAME_SEED
void MonsterSetNameSeed(Unit* monster, u16 seed);
BOOL MonsterTestTypeFlag(Unit* monster, u32 mask);  // 0
void MonsterSetTypeFlags(Unit* monster, u32 bits, BOOL on);
u16 MonsterGetUniqueIndex(Unit* monster);  // 0xFFFF
void MonsterSetUniqueIndex(Unit* monster, u16 index);
// The unique index only for a super-unique, else 0xFFFF.
u16 MonsterGetSuperUniqueIndex(Unit* monster);
BOOL MonsterHasModifiers(Unit* monster);
// Slots before the first 0, at most 9; 0 for null.
u32 MonsterCountModifiers(const u8* list);
// Writes the modifier into the first empty slot and returns that slot; 9
// when all are taken, without a list, or for a number the server does not
// know (said in the log).
u32 MonsterAddModifier(Unit* monster, i32 modifier);
// 1 when the class's monster type is a kind of the type.
BOOL MonsterIsOfType(Unit* monster, i32 type);
// The class's first minion when it is a row, else the monster's own class;
// -1 for null.
i32 MonsterGetMinionClass(Unit* monster);
// The first time only, the monster's region counts one more unique.
void MonsterMarkUnique(Unit* monster, KGAMEDATA* game);
inline void MonsterCountAsUnique(KGAMEDATA* game, Unit* monster) { MonsterMarkUnique(monster, game); }
// 1 for a unique, champion, super-unique or minion (any of 0x2, 0x4, 0x8, 0x10).
BOOL MonsterIsSpecial(Unit* monster);

const MonLvlRecord* DataTablesGetMonLvlRecord(i32 level);
const MonUModRecord* MonUModGetRecord(i32 row);
i32 MonUModGetConstant(i32 row);
// A modifier number that names a monumod row the server handles.
BOOL MonUModIsKnown(i32 modifier);

// ---- choice ----
BOOL MonUModIsAllowed(i32 row, BOOL expansion, Unit* monster);
i32 MonUModPickChampion(KGAMEDATA* game, Unit* monster);
// taken: one flag per row (256), the rows the monster has.
i32 MonUModPickUnique(KGAMEDATA* game, Unit* monster, const u8* taken);
void MonsterRollModifiers(Unit* monster, KGAMEDATA* game, BOOL mayBeChampion);
// The leader's handed-down modifiers into the follower's list, from its
// first empty slot or, with fromStart, over it from slot 0.
void MonsterCopyTransferModifiers(Unit* leader, Unit* follower, BOOL fromStart);

// ---- spawns ----
// A boss at the point (a free spot of the room for 0, 0); with a unit id
// other than -1 it is made with that id. Counted as a unique, type flag 0x1,
// the quest layer told, its own AI owner. Null when no spot takes it.
Unit* MonsterSpawnBoss(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 unitId, i32 classId);
struct MonsterSpawnRequest;
// The same from a spawn record: its game, room, class and generator room at
// its point (a free spot of the room for 0, 0), made once, in mode 1.
Unit* MonsterSpawnBossFromRecord(MonsterSpawnRequest* record);
// A monster of the class on a free spot of the room (of the generator room
// when given) in mode 1; null when none takes it.
Unit* MonsterSpawnFromList(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 classId, u16 flags);
// min..max minions of the leader's minion class next to the leader (of a
// given class on a free spot of the leader's room), each with the leader's handed-down modifiers, as its follower,
// type flag 0x10. The number made.
i32 MonsterSpawnMinions(i32 classId, i32 minimum, i32 maximum, Unit* leader, KGAMEDATA* game);

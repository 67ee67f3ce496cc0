// The server's monsters and their AI as the rest of the server calls them.
// Until the monster capability is built these are stand-ins: a monster's init
// sets its id (and gives it its own stat list), frees, populations, spawns, AI
// and mode handlers do nothing, lookups answer 0 or null. The monster-data
// accessors and the removal of a monster's AI events are real.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct PoolSystem;
struct DamageRecord;

inline constexpr u32 MONSTER_MODIFIER_SLOTS = 9;
inline constexpr u16 MONSTER_NO_UNIQUE = 0xFFFF;

// ---- life cycle ----
void MonsterInit(KGAMEDATA* game, GameRoom* room, Unit* unit, u32 id);
void MonsterPlace(KGAMEDATA* game, Unit* unit, i32 x, i32 y, i32 flag);
void MonsterFree(KGAMEDATA* game, Unit* unit);
void MonsterRescheduleEvents(KGAMEDATA* game, Unit* monster);
// The monsters' default timed-event handler.
void MonsterModeRunEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
void MonsterMsgSendState(KGAMEDATA* game, Unit* monster, struct ClientRecord* client, i32 fullState);
// Removes the monster's timed events of kinds 2 and 3, whatever their arguments.
void HirelingRemoveEvents(KGAMEDATA* game, Unit* monster);

// ---- spawning and regions ----
void MonsterRegionsInit(KGAMEDATA* game);
void MonsterRegionsFree(PoolSystem* pool, void* regions);
void MonsterSpawnRegisterRoom(KGAMEDATA* game, GameRoom* room);
void MonsterPopulateRoom(KGAMEDATA* game, GameRoom* room);
Unit* MonsterSpawnWithId(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 mode, u32 unitId,
                         i32 searchDistance, u32 spawnFlags);
Unit* MonsterSpawnPack(KGAMEDATA* game, GameRoom* room, i32 classId, i32 x, i32 y, u32 mode);
Unit* MonsterRestoreSpecial(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 unitId, u16 nameWord,
                            BOOL typeFlag4, BOOL unique, u16 uniqueIndex, const u8* modifiers);
Unit* MonsterRestoreMinion(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 classId, u32 unitId,
                           const u8* modifiers);
void MonsterUniqueAddModifier(KGAMEDATA* game, Unit* monster, i32 modifier, i32 zero);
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
i32 MonsterGetLifeFraction(Unit* monster);

// ---- AI ----
// The owner of a summoned or hired monster: until the AI keeps its own, the
// unit its owner reference names (null without one or when it is gone).
Unit* AiGeneralGetOwner(KGAMEDATA* game, Unit* monster);
void AiGeneralGetOwnerRef(Unit* monster, u32* type, u32* id);
void AiGeneralTakeOwner(Unit* monster, u32* ownerId, u32* ownerType, u32* firstFlag, u32* secondFlag,
                        void** commands);
void AiGeneralRestoreOwner(KGAMEDATA* game, Unit* monster, u32 ownerId, u32 ownerType, u32 firstFlag,
                           u32 secondFlag, void* commands);
void AiGeneralClearCommands(Unit* monster);
void AiGeneralPushCommand(Unit* monster, void* command);
void AiGeneralFreeCommands(KGAMEDATA* game, void* commands);
i32 AiGeneralGetParam(Unit* monster, i32 index);
void AiGeneralSetParam(Unit* monster, i32 index, i32 value);
void* AiGeneralGetParams(Unit* monster);
void* AiGeneralGetStateBlock(KGAMEDATA* game, Unit* monster, i32 kind, i32 zero);
void MonsterAIAssign(KGAMEDATA* game, Unit* monster, void* control, i32 aiRow);
void MonsterAISendMercStats(KGAMEDATA* game, Unit* player, i32 one);

// ---- modes and the damage code's hooks ----
// A monster mode request: the mode (below 16), the unit and its target (a
// unit, else the point).
struct MonsterModeRequest {
  u32 dwMode;
  Unit* pUnit;
  Unit* pTarget;
  i32 nX;
  i32 nY;
};
void MonsterModeFillRequest(MonsterModeRequest* request, u32 mode, Unit* unit, Unit* target, i32 x, i32 y);
// Starts the requested mode (stand-in until the monster modes: the unit
// faces its target and the mode is set plainly).
void MonsterModeSet(KGAMEDATA* game, MonsterModeRequest* request);
// An event code for the monster's next update (stand-in: the unit's pending
// event).
void MonsterSetEventCode(Unit* monster, u16 code);
// Where the damage code tells a monster's AI and modifiers about a hit.
enum MonsterDamageHookKind : i32 {
  MONSTER_HOOK_DAMAGE_ROLLED,  // the monster attacker rolled its damage
  MONSTER_HOOK_HIT_LANDED,     // the monster attacker's hit is applied
  MONSTER_HOOK_DAMAGED,        // the monster defender lost life and lives
  MONSTER_HOOK_HIT_RESULT,     // the monster defender reacts to a hit
};
// stand-in until the monster AI and modifiers: nothing reacts.
void MonsterDamageHook(KGAMEDATA* game, Unit* monster, Unit* other, DamageRecord* record, MonsterDamageHookKind kind);
// One unit's copy of an area's record applied (stand-in until the monster
// damage routine: the record's resistances, damage and hit result).
void MonsterDamageUnit(KGAMEDATA* game, Unit* attacker, Unit* defender, DamageRecord* record);

// ---- NPCs ----
void MonsterAIStartNpcInteraction(KGAMEDATA* game, Unit* npc, void* proxy, Unit* player);
void MonsterAIBeginTalk(KGAMEDATA* game, Unit* npc, void* proxy, Unit* player);
void MonsterAIEndTalk(KGAMEDATA* game, Unit* npc, void* proxy, Unit* player);
void MonsterRemoveInteractingPlayer(KGAMEDATA* game, Unit* monster, Unit* player);
BOOL NpcIsInConversation(KGAMEDATA* game, Unit* npc);
BOOL NpcCheckItemAction(Unit* npc, Unit* player);

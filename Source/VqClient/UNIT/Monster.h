// Client monsters: set-up from the server's announcement, the mode commands
// the server sends, the per-frame update (animation, end of mode, attack
// missiles, facing), blood, and the accessors over the monster's data.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;
struct ClientModeParams;

enum : i32 {
  NUM_CLIENT_MONSTER_MODES = 16,
  NUM_MONSTER_COMMANDS = 30,
};

// Client flag 0: the monster does not move by itself.
inline constexpr u32 MONSTER_CLIENT_FLAG_STILL = 0x1;
// Second flag word: the path is driven by the client; the unit is hidden.
inline constexpr u32 UNIT_FLAGEX_CLIENT_PATH = 0x2000;
inline constexpr u32 UNIT_FLAGEX_HIDDEN = 0x40000;

struct MonsterCommandRow {
  i32 mode;  // -1: no mode of its own
  i32 moving;
};
struct MonsterClientModeRecord {
  i32 movement;   // 1: follows its path each frame
  i32 animation;  // 0 loop, 1 report the end, 2 hold the last frame, 3 hold frame 1
  i32 end;        // 0 never, 1 path arrived, 2/3 animation ended, 4 both
};

extern const MonsterCommandRow MonsterModeCommandTable[NUM_MONSTER_COMMANDS];
extern const MonsterClientModeRecord MonsterModeTableStandard[NUM_CLIENT_MONSTER_MODES];
extern const MonsterClientModeRecord MonsterModeTableMoving[NUM_CLIENT_MONSTER_MODES];

void MonsterClientInit(Unit* unit, GameRoom* room, i32 x, i32 y, u32 classId, u32 mode);
void MonsterClientFree(Unit* unit);
// Turns the monster into the class in place (nothing for a class without rows).
void MonsterClientChangeClass(Unit* unit, u32 classId);
// Argument order as the unit-bound dispatch hands it: unit, command, params
// (null allowed).
i32 MonsterClientSetMode(Unit* unit, u32 command, ClientModeParams* params);
void MonsterClientUpdate(Unit* unit);
void MonsterClientSpawnBlood(Unit* unit, i32 count, BOOL withChance);
void MonsterClientReturnToNeutral(Unit* unit);
void MonsterClientEndMode(Unit* unit);
void MonsterClientSetLight(Unit* unit);
// Null when the mode has no record (16 and above, a non-monster).
const MonsterClientModeRecord* MonsterClientGetModeRecord(Unit* unit);
i32 MonsterClientIsMovingCommand(const MonsterCommandRow* row, Unit* unit);
// 0x98: the owner id of a monster (65535 none).
void MonsterClientSetOwnerFromMessage(const u8* message);

// ---- accessors (0, -1 or null for a null unit or a non-monster) ----
void MonsterClientResetData(Unit* unit, u32 clientFlags);
i32 MonsterClientTestClientFlag(Unit* unit, u32 flag);
void MonsterClientSetClientFlag(Unit* unit, u32 flags, BOOL on);
i32 MonsterClientTestTypeFlag(Unit* unit, u32 flags);
void MonsterClientSetTypeFlag(Unit* unit, u32 flags, BOOL on);
void MonsterClientSetHitFlag(Unit* unit, BOOL on);
void MonsterClientSetNameSeed(Unit* unit, u16 seed);
// The monster's nine modifier bytes, null for none.
u8* MonsterClientGetModifiers(Unit* unit);
i32 MonsterClientGetUniqueIndex(Unit* unit);
void MonsterClientSetUniqueIndex(Unit* unit, i32 index);
i32* MonsterClientGetTimer(Unit* unit);
i32* MonsterClientGetCritterState(Unit* unit);
i32 MonsterClientGetOwnerId(Unit* unit);
void MonsterClientSetOwnerId(Unit* unit, i32 id);
BOOL MonsterIsSuperUnique(Unit* unit);
BOOL MonsterIsChampion(Unit* unit);
BOOL MonsterIsUnique(Unit* unit);
BOOL MonsterIsMinion(Unit* unit);
BOOL MonsterIsResistantChampion(Unit* unit);
// A monster whose class may switch its mind, neither unique nor super unique.
BOOL MonsterClientCanConvert(Unit* unit);
// A hireling's level, skills and name from its info: the name index (16
// bits) and the hireling value. Nothing for a null unit or info.
void MonsterClientApplyHirelingInfo(Unit* unit, const u32* info);

// ---- the active NPC of the NPC menus ----
void NpcMenuSetActiveNpc(Unit* unit);
Unit* NpcMenuGetActiveNpc();
i32 NpcMenuGetActiveNpcClass();

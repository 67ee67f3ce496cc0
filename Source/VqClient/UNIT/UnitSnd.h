// Which sounds a client unit makes and when: mode changes (attacks, hits,
// deaths, skills), footsteps timed on the walk, monsters' idle sounds,
// objects' loops and transition sounds, players' speech and event sounds,
// level-entry remarks and the server's event sounds. Also the handles each
// unit holds and the preload references of its sound groups.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct MonSoundsRecord;

inline constexpr i32 UNIT_SND_PLAYER_CLASSES = 7;
inline constexpr i32 UNIT_SND_OBJECT_CLASSES = 573;
inline constexpr i32 UNIT_SND_HIT_CLASSES = 14;
inline constexpr i32 UNIT_SND_LEVELS = 1024;

// A player class's cries, speech rows and footstep base.
struct PlayerClassSoundRecord {
  i32 getHit, death, speech19, speech21, speech22, speech23, speech20, speech24, base25, base33, footstep;
};
extern const PlayerClassSoundRecord PlayerClassSounds[UNIT_SND_PLAYER_CLASSES];

struct LevelEntryRemarkRecord {
  i32 levels[10];  // ends at 0
  i32 questEntry;
  i32 code;
};
inline constexpr i32 UNIT_SND_REMARKS = 14;
extern const LevelEntryRemarkRecord LevelEntryRemark[UNIT_SND_REMARKS + 1];

// An object class's sounds: entering each mode 0-7, then loop A and its
// mode, loop B and its mode (mode 8: every mode).
struct ObjectClassSoundRecord {
  i32 modeSound[8];
  i32 loopA, loopAMode, loopB, loopBMode;
};
// Null for a class without sounds, and (logged once) for one past the table.
const ObjectClassSoundRecord* UnitSndGetObjectRecord(i32 objectClass);

// The unit's sound fields.
struct UnitSndFields {
  u8 modeSeen;
  i32 lastMode;
  u32 lastCry;
  u32 lastIdle;
  u32 lastFootstep;
  i32 referenced;
};
// Null for a null unit; made on first use.
UnitSndFields* UnitSndGetFields(Unit* unit);

u32 UnitSndGetType(Unit* unit);
i32 UnitSndGetClass(Unit* unit);
u32 UnitSndGetMode(Unit* unit);
const MonSoundsRecord* UnitSndGetMonSounds(Unit* unit);

void UnitSndPlayModeSound(Unit* unit, u32 mode, BOOL useGiven);
void UnitSndPlayAttack(Unit* unit, u32 mode, BOOL withDelays);
void UnitSndPlaySkill(Unit* unit, u32 mode);
void UnitSndPlayHitOrDeath(Unit* unit, u32 mode);
void UnitSndUpdateFootsteps(Unit* unit);
i32 UnitSndGetFootstep(Unit* unit, BOOL running);
void UnitSndUpdate(Unit* unit);
void UnitSndPlayInit(Unit* unit);
void UnitSndPlayEventSound(u32 unitId, u8 unitType, u32 code);
void UnitSndPlayerSpeech(Unit* player, u16 code);
void UnitSndLevelEntrySpeech();
void UnitSndAddRefs(Unit* unit, i32 delta);
void UnitSndReleaseAll(Unit* unit, BOOL force);
// Releases every handle and drops the unit's fields (the unit is freed).
void UnitSndFreeUnit(Unit* unit);
void UnitSndStopLoops(Unit* unit);
void UnitSndStopSkills(Unit* unit);
void UnitSndStopNeutral(Unit* unit, BOOL soft);
void UnitSndStopMonsterSounds(Unit* unit);
u32 UnitSndFindPlaying(Unit* unit, i32 row);
u32 UnitSndFirstPlaying(Unit* unit);
// The handles the unit holds, most recent first (count of them).
u32 UnitSndGetHandles(Unit* unit, const u32** handles);
void UnitSndAddHandle(Unit* unit, u32 handle);
void UnitSndRemoveHandle(Unit* unit, u32 handle);
// The weapon sound of a hit class (0 and, logged once, for one above 13) and
// its delay scaled by the unit's animation speed.
i32 UnitSndGetHitClassSound(Unit* unit, u32 hitClass);
u32 UnitSndGetHitClassDelay(Unit* unit, u32 hitClass);
void UnitSndReset();

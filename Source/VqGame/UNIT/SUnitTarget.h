// The server's small unit relations: the unit a player interacts with, the
// owner and last-attacker references, whether a unit counts as dead, whether
// two units may fight or are allies, the alignment of players and monsters,
// and state 54 that keeps a unit alive while a last attacker is pending.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct DamageRecord;

inline constexpr u16 SUNIT_NO_PARTY = 0xFFFF;
inline constexpr i32 SUNIT_MAX_ALIGNMENT = 2;
// The defender's owner walk of the hostility test stops after this many
// steps (owners may name each other).
inline constexpr i32 SUNIT_OWNER_WALK_LIMIT = 16;

// ---- interaction target ----
// bInteract; the type and id into the outputs.
u8 SUnitGetInteractTarget(Unit* unit, u32* type, u32* id);
// Only when no target is set.
void SUnitSetInteractTarget(Unit* unit, u32 type, u32 id);
// Id -1, type 6, flag 0.
void SUnitClearInteractTarget(Unit* unit);
// The target unit, or null when none is set or it is gone.
Unit* SUnitGetInteractUnit(KGAMEDATA* game, Unit* unit);
// Ends a player's interaction with an NPC or object that is still there.
void SUnitEndInteraction(KGAMEDATA* game, Unit* player);

// ---- owner and last attacker ----
// The owner while the reference is set; null otherwise or for null.
Unit* SUnitGetOwner(KGAMEDATA* game, Unit* unit);
// The last attacker while it is set, else null; a null unit is fatal.
Unit* SUnitGetLastAttacker(KGAMEDATA* game, Unit* unit);

// ---- life, hostility, allies ----
// 1 for null, a unit with the dead flag, a player in mode 0 or 17, a monster
// in mode 0 or 12 and every unit of another type.
BOOL SUnitIsDead(Unit* unit);
BOOL SUnitsAreHostile(KGAMEDATA* game, Unit* attacker, Unit* defender);
BOOL SUnitsAreAllies(Unit* attacker, Unit* other);
BOOL SUnitIsOwnPetForSkill(Unit* player, Unit* monster, i32 skillId);
BOOL SUnitIsPartyAllyForSkill(KGAMEDATA* game, Unit* player, Unit* target, i32 skillId);
// The party of a player in a game; 0xFFFF for none or another unit.
u16 SUnitGetPartyId(Unit* unit);

// ---- alignment and state 54 ----
// Alignment 0-2 (above 2 is fatal); a null unit and one without its own stat
// list are ignored.
void SUnitSetAlignment(Unit* unit, i32 alignment, BOOL updateRegion);
// Sets or clears state 54 (null is fatal); clearing it while state 92 is set
// ends the unit.
void SUnitClearStateAndMaybeKill(Unit* unit, BOOL on);
// ORs the bits into the result flags unless a result is decided (bits
// 0xF0); 1 when it did.
BOOL SUnitDmgSetHitFlag(DamageRecord* damage, u32 bits);

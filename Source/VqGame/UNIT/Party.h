// The parties of a game: numbered groups of its players (ids from 3, 0xFFFF
// for none), their members, the walks over them, and the sharing of picked-up
// gold. Who may invite and join is the party screen's to decide; every change
// of membership is told to it and to the clients.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct PartyRecord;

inline constexpr u16 PARTY_NONE = 0xFFFF;
inline constexpr u16 PARTY_FIRST_ID = 3;

// With the game; freeing tells nobody.
void PartyManagerCreate(KGAMEDATA* game);
void PartyManagerFree(KGAMEDATA* game);

// A new empty party; its id.
u16 PartyCreate(KGAMEDATA* game);
// 1; a player already listed is left as he is.
i32 PartyAddMember(KGAMEDATA* game, u16 partyId, Unit* player);
// Takes the player out of his party (nothing without one); a party left with
// fewer than two members is deleted.
void PartyLeave(KGAMEDATA* game, Unit* player);
void PartyDelete(KGAMEDATA* game, u16 partyId);
PartyRecord* PartyFind(KGAMEDATA* game, u16 partyId);
i32 PartyHasMember(const PartyRecord* party, u32 unitId);
// -1 when there is no such party.
i32 PartyCountMembers(KGAMEDATA* game, u16 partyId);
// The player's party id (a corpse answers for the player it came from), or
// PARTY_NONE.
u16 PartyGetIdOfUnit(KGAMEDATA* game, Unit* unit);

using PartyMemberCallback = i32 (*)(KGAMEDATA* game, Unit* member, void* context);
// Every member of the party whose unit still exists.
void PartyForEachMember(KGAMEDATA* game, u16 partyId, PartyMemberCallback callback, void* context);
// Every member standing in the player's level (the player included), or the
// player alone without a party or a room.
void PartyForEachMemberInLevel(KGAMEDATA* game, Unit* player, PartyMemberCallback callback, void* context);
// Living members in the player's level, the player counted (1 alone).
i32 PartyCountLivingInLevel(KGAMEDATA* game, Unit* player);
// Shares picked-up gold among the living members in the player's level; the
// part nobody could carry.
i32 PartyShareGold(KGAMEDATA* game, Unit* player, i32 amount);
// Every other member's client learns where the player is.
void PartyUpdateMembers(KGAMEDATA* game, Unit* player);

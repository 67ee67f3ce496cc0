// The party roster: the client's own picture of the game's players (name,
// class, level, party, score, life, area, map position, corpses, portals and
// relations) and of the pets they own, filled only from server messages, in
// the order the party panel shows. It also keeps the game-flags word.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct PlayerList;

inline constexpr u32 ROSTER_NO_ID = 0xFFFFFFFFu;
inline constexpr u16 ROSTER_NO_PARTY = 0xFFFF;
inline constexpr u32 ROSTER_PET_HIRELING = 7;
inline constexpr u32 ROSTER_NAME_SIZE = 16;
inline constexpr u32 ROSTER_TAG_SIZE = 4;
inline constexpr u32 ROSTER_DISPLAY_SIZE = 26;

struct RosterCorpse {
  u32 id;
  RosterCorpse* next;
};

struct RosterEntry {
  char name[ROSTER_NAME_SIZE];
  u32 id;
  u32 life;  // percent
  i32 score;
  u32 charClass;
  u16 level;
  u16 partyId;  // ROSTER_NO_PARTY: none
  u32 area;
  u32 mapX;
  u32 mapY;
  u32 partyState;  // 0-4: the party button toward this player
  PlayerList* relations;
  RosterCorpse* corpseIds;
  u32 portalId1;
  u32 portalId2;
  char tag[ROSTER_TAG_SIZE];
  char displayName[ROSTER_DISPLAY_SIZE];
  RosterEntry* next;
};

struct PetEntry {
  u32 monsterClass;
  u32 petType;
  u32 id;
  u32 ownerId;
  u32 area;
  u32 life;  // percent
  u32 dead;  // the own player's hireling, removed but kept
  u32 hirelingInfo[3];
  PetEntry* next;
};

// ---- players ----
// By id or by one of the player's corpse ids; null for -1.
RosterEntry* RosterFind(u32 id);
RosterEntry* RosterLookup(u32 id);
// Null when the own player has no entry (callers skip).
RosterEntry* RosterGetOwnEntry();
// The first entry for null.
RosterEntry* RosterNext(RosterEntry* entry);
const char* RosterGetDisplayName(const RosterEntry* entry);
const char* RosterGetIdDisplayName(u32 id);
// The roster's name, else the player data's; an unnamed player is "".
const char* RosterGetUnitName(Unit* player);
const char* RosterGetPortalOwnerName(u32 objectId);
u32 RosterGetId(const RosterEntry* entry);
i32 RosterGetScore(const RosterEntry* entry);
u32 RosterGetLevel(const RosterEntry* entry);
u32 RosterGetClass(const RosterEntry* entry);
u32 RosterGetArea(const RosterEntry* entry);
u32 RosterGetPartyState(const RosterEntry* entry);
void RosterGetMapPosition(const RosterEntry* entry, u32* x, u32* y);
u32 RosterGetLife(u32 id);
u32 RosterGetOtherLife(u32 id);
u16 RosterGetUnitPartyId(Unit* unit);
u16 RosterGetSharedPartyId(const RosterEntry* entry);
BOOL RosterPartyHasOtherMember(Unit* unit);
BOOL RosterAreInSameParty(u32 a, u32 b);
BOOL RosterPlayersAreHostile(u32 a, u32 b);
BOOL RosterMayAccessCorpse(u32 a, u32 b);
BOOL RosterMayShowChatFrom(u32 id);
BOOL RosterAnyoneHostileToOwn();
BOOL RosterClassUsesSecondWording(const RosterEntry* entry);
u32 RosterOwnRelation1(const RosterEntry* entry);
u32 RosterOwnRelation2(const RosterEntry* entry);
u32 RosterOwnRelation4(const RosterEntry* entry);
u32 RosterOwnRelation8(const RosterEntry* entry);
u32 RosterOwnIsHostileTo(const RosterEntry* entry);
u32 RosterIsHostileToOwn(const RosterEntry* entry);
u32 RosterOwnGrantsFlag1(const RosterEntry* entry);
u32 RosterGrantsOwnFlag1(const RosterEntry* entry);
PlayerList* RosterGetRelationList(u32 id);
void RosterFreeAll();

// What the server's messages tell (id -1 halts: the message handlers drop it).
void RosterAddPlayer(u32 id, u32 charClass, const char* name, u16 level, u16 partyId, u32 partyState,
                     const char* tag);
void RosterRemovePlayer(u32 id);
void RosterSetScore(u32 id, i16 score);
void RosterUpdatePlayer(u32 id, u16 partyId, u16 level, u32 partyState);
void RosterSetLifeAndArea(u32 id, u32 life, u32 area);
void RosterSetLife(u32 id, u32 life);
void RosterSetMapPosition(u32 id, u32 x, u32 y);
void RosterSetPortals(u32 id, u32 first, u32 second);
void RosterSetPartyState(u32 id, u32 state);
void RosterSetPartyId(u32 id, u16 partyId);
void RosterSetRelations(u32 a, u32 b, u16 flags);
void RosterAddCorpseId(u32 playerId, u32 corpseId);
void RosterRemoveCorpseId(u32 playerId, u32 corpseId);
// The party panel's order: the own party first with the own entry at its
// head, other parties by id, the no-party group last.
void RosterReorder();

// The own player's actions (the party panel's buttons).
void RosterToggleFlag1(RosterEntry* entry);
void RosterToggleFlag2(RosterEntry* entry);
void RosterToggleSquelch(RosterEntry* entry);
void RosterToggleHostile(RosterEntry* entry);
void RosterLeaveParty();
void RosterLeavePartyAndNotify();
void RosterPartyButton(RosterEntry* entry);

// ---- pets ----
// -1 for a null unit or none; includeDead 0 skips a removed own hireling.
u32 RosterFindPetId(Unit* owner, u32 petType, u32 includeDead);
i32 RosterGetPetOwnerId(u32 petId);
u32 RosterPetGetType(u32 petId);
u32 RosterPetGetClass(u32 petId);
u32 RosterPetGetLifePercent(u32 petId);
const u32* RosterPetGetHirelingInfo(u32 petId);
u32 RosterCountPets(Unit* owner, u32 petType);
// Marks the owner's pet record of the monster (its name label shows while 1).
void RosterSetPetFlag(Unit* owner, Unit* monster, u32 flag);
BOOL RosterUnitHasPets(Unit* unit);
u32 RosterPetGetAutomapRelation(u32 petId);
BOOL RosterPetIsHostile(Unit* viewer, Unit* pet);
// 1 for no known pet, an owner of -1, or no own player.
BOOL RosterPetOwnerIsHostile(Unit* pet);
const PetEntry* RosterPetsFirst();
void RosterPetsAdd(u32 petId, u32 ownerId, u32 petType, u32 monsterClass);
void RosterPetsAddHireling(u32 petId, u32 ownerId, u32 petType, u32 monsterClass, u32 valueA, u32 valueB);
void RosterPetsRemove(u32 petId);
void RosterPetsSetLifeAndArea(u32 petId, u32 percent, u32 area);
void RosterRefreshPetAllyMarks();
void RosterRefreshOwnerPetMarks(u32 ownerId);
void RosterPetsFreeAll();

// ---- the game-flags word (4 at load) ----
u32 GameFlagsGet();
void GameFlagsSet(u32 flags);
// Nonzero clears bit 0, zero sets it.
void GameFlagsSetBit0(u32 clear);
BOOL GameFlagsScoreMode();
BOOL GameFlagsHasRequestedValue();
void GameFlagsSetRequestedValue(u32 value);
u32 GameFlagsGetRequestedValue();

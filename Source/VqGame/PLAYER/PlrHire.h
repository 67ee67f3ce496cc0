// The mercenaries town NPCs offer: each seller's hire list (candidates by
// name, each with the seed of its stats), hiring for gold, a quest's gift of
// one, the mercenary a saved character brings back, and its resurrection.
// Answers are message 0x2A; the list goes out as 0x4F and one 0x4E a
// candidate.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct NpcProxy;
struct ClientRecord;

// One candidate of a hire list (the list is in name id order from the row's
// first name).
struct HireListEntry {
  u16 wNameId;
  u16 wPad;
  u32 dwSeed;
  u32 bHired;
  u32 bOffered;
};
static_assert(sizeof(HireListEntry) == 16);

inline constexpr i32 HIRE_LIST_ENTRIES = 69;
inline constexpr i32 HIRE_LIST_BYTES = HIRE_LIST_ENTRIES * static_cast<i32>(sizeof(HireListEntry));
static_assert(HIRE_LIST_BYTES == 1104);
// Candidates shown at one time.
inline constexpr i32 HIRE_LIST_OFFERED = 10;
// Below this store level the act-1 seller asks for its quest first.
inline constexpr i32 HIRE_QUEST_LEVEL = 8;

// Results of 0x2A beyond the dealings' own.
enum : u8 {
  NPC_RESULT_QUEST_NOT_DONE = 11,
  NPC_RESULT_NO_PLACE = 15,
};

// The name range of the seller's first row of difficulty column 1 in the
// game's version: the count (last - first + 1), or -1 with all outputs 0 when
// no row fits. A row whose range would not fit a hire list is passed over
// with a log line. monsterClass may be null.
i32 NpcGetHirelingNameRange(KGAMEDATA* game, i32 sellerClass, i32* first, i32* last, i32* monsterClass);
// Builds the proxy's list once (until it is freed by a refresh).
void NpcBuildHireList(KGAMEDATA* game, i32 npcClass, NpcProxy* proxy);
// For the four sellers only: 0x4F, then 0x4E for each offered candidate not
// hired, in list order; the list is built first when it is not.
void NpcSendHireList(KGAMEDATA* game, ClientRecord* client, Unit* npc);
// A fresh list once no offered candidate is left unhired.
void NpcRefreshHireList(KGAMEDATA* game, i32 npcClass, NpcProxy* proxy);
// The proxy's list; null before it is built.
const HireListEntry* NpcGetHireList(NpcProxy* proxy);

// Message 0x36: the NPC must be the player's interaction unit (else 9).
void NpcOnHireRequest(KGAMEDATA* game, Unit* player, u32 npcId, u32 nameId);
void NpcHireMercenary(KGAMEDATA* game, Unit* player, Unit* npc, u16 nameId);
// A quest's reward: the first offered candidate of the seller's list comes
// to the player, unless the player has a mercenary already.
void NpcGrantMercenary(KGAMEDATA* game, Unit* player, i32 sellerClass);
// The saved mercenary made again (unplaced until its owner is placed); null
// when its act or row does not fit.
Unit* NpcCreateMercenary(KGAMEDATA* game, Unit* player, u32 nameId, u32 seed, u32 hirelingId, i32 monsterClass,
                         BOOL dead);
// A mercenary that is not suspended is brought to the player's position.
void NpcPlaceMercenaryAtOwner(KGAMEDATA* game, Unit* player);

// Message 0x62: the NPC must be the interaction unit and a resurrector.
void NpcOnResurrectRequest(KGAMEDATA* game, Unit* player, u32 npcId);
void NpcReviveMercenary(KGAMEDATA* game, Unit* player, Unit* mercenary);
// Whether any item the unit carries had its stat list linked again.
BOOL NpcRelinkItemStats(Unit* unit);

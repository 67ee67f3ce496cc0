// What a player remembers about the town NPCs, per difficulty: which ones
// introduced themselves, and which have news the quests raised and the
// client clears. Both sets travel in the character's save.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// Two 64-bit sets, bit n of byte n / 8 from its least significant bit.
struct PlrIntroRecord {
  u8 abIntroduced[8];
  u8 abNews[8];
};

// From the game's pool (the global one without a game); all bits clear.
PlrIntroRecord* PlrIntroCreate(KGAMEDATA* game);
void PlrIntroFree(KGAMEDATA* game, PlrIntroRecord* record);  // null is ignored
// Copies of both 8-byte sets, for the save's section.
void PlrIntroGetSets(const PlrIntroRecord* record, u8* introduced, u8* news);
void PlrIntroSetSets(PlrIntroRecord* record, const u8* introduced, const u8* news);

// The bit of an NPC class (0 for every class not listed).
i32 PlrIntroGetBit(i32 monsterClass);
// The introduction bit in the record of the game's difficulty; a player
// without records has none and sets nothing.
void PlrIntroSetIntroduced(Unit* player, KGAMEDATA* game, i32 monsterClass);
BOOL PlrIntroIsIntroduced(Unit* player, KGAMEDATA* game, i32 monsterClass);
// The news set of one record, raised by the quests.
void PlrIntroSetNews(PlrIntroRecord* record, i32 monsterClass);
BOOL PlrIntroHasNews(const PlrIntroRecord* record, i32 monsterClass);
// The client heard the NPC: its news bit cleared at the game's difficulty.
void PlrIntroClearNews(KGAMEDATA* game, Unit* player, i32 monsterClass);
// The record of the game's difficulty, or null.
PlrIntroRecord* PlrIntroOfGame(KGAMEDATA* game, Unit* player);

/*
 * Keeps two bit sets per player and difficulty, introductions and news, both indexed by the bit
 * that kIntroTable gives a monster class. The functions that take a player reach the record
 * through PlrIntroOfGame and do nothing, or answer 0, when there is none; the set and news
 * functions that take a record halt on null instead.
 */
#include "VqGame/PLAYER/PlrIntroFlags.h"

#include <cstring>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"

namespace {

// {monster class, bit}; the first row stands for every class not listed.
constexpr i32 kIntroTable[35][2] = {
    {-1, 0},   {147, 1},  {148, 2},  {150, 3},  {155, 4},  {154, 5},  {265, 6},  {175, 7},  {176, 8},
    {177, 9},  {178, 10}, {202, 11}, {200, 12}, {210, 13}, {201, 14}, {198, 15}, {199, 16}, {244, 17},
    {245, 18}, {246, 19}, {251, 20}, {252, 21}, {253, 22}, {254, 23}, {255, 24}, {256, 25}, {257, 26},
    {264, 27}, {297, 28}, {511, 29}, {512, 30}, {513, 31}, {514, 32}, {515, 33}, {520, 34},
};

PlrIntroRecord* Need(PlrIntroRecord* r) {
  if (!r) ERROR_HALT(__LINE__);
  return r;
}
const PlrIntroRecord* Need(const PlrIntroRecord* r) {
  if (!r) ERROR_HALT(__LINE__);
  return r;
}

u32 Bit(i32 monsterClass) { return static_cast<u32>(PlrIntroGetBit(monsterClass)); }

}  // namespace

PlrIntroRecord* PlrIntroCreate(KGAMEDATA* game) {
  return static_cast<PlrIntroRecord*>(MEM_POOL_ALLOC_ZERO(game ? game->pMemPool : nullptr, sizeof(PlrIntroRecord)));
}

void PlrIntroFree(KGAMEDATA* game, PlrIntroRecord* record) {
  // The game must be the one given to PlrIntroCreate, since the record goes back to the pool it
  // came from.
  if (record) MEM_POOL_FREE(game ? game->pMemPool : nullptr, record);
}

void PlrIntroGetSets(const PlrIntroRecord* r, u8* introduced, u8* news) {
  // Need checks the pointer once, so it has to stay on the first of the two copies.
  std::memcpy(introduced, Need(r)->abIntroduced, 8);
  std::memcpy(news, r->abNews, 8);
}

void PlrIntroSetSets(PlrIntroRecord* r, const u8* introduced, const u8* news) {
  std::memcpy(Need(r)->abIntroduced, introduced, 8);
  std::memcpy(r->abNews, news, 8);
}

i32 PlrIntroGetBit(i32 monsterClass) {
  // Class 202 gives bit 11, while 149 isn't listed and gives 0, so all unlisted classes share one
  // bit in both sets.
  for (const auto& row : kIntroTable)
    if (row[0] == monsterClass) return row[1];
  return 0;
}

PlrIntroRecord* PlrIntroOfGame(KGAMEDATA* game, Unit* player) {
  if (!game || !player || player->eType != UNIT_PLAYER || !player->uTypeData) return nullptr;
  // The remainder keeps a difficulty at or above NUM_DIFFICULTIES inside the array. The entry
  // itself may be null, which the callers test for.
  return UnitGetPlayerData(player)->apNpcIntro[game->bDifficulty % NUM_DIFFICULTIES];
}

void PlrIntroSetIntroduced(Unit* player, KGAMEDATA* game, i32 monsterClass) {
  if (PlrIntroRecord* r = PlrIntroOfGame(game, player)) BitArraySet(r->abIntroduced, Bit(monsterClass));
}

BOOL PlrIntroIsIntroduced(Unit* player, KGAMEDATA* game, i32 monsterClass) {
  const PlrIntroRecord* r = PlrIntroOfGame(game, player);
  return r && BitArrayTest(r->abIntroduced, Bit(monsterClass)) ? 1 : 0;
}

void PlrIntroSetNews(PlrIntroRecord* record, i32 monsterClass) { BitArraySet(Need(record)->abNews, Bit(monsterClass)); }

BOOL PlrIntroHasNews(const PlrIntroRecord* record, i32 monsterClass) {
  return BitArrayTest(Need(record)->abNews, Bit(monsterClass)) ? 1 : 0;
}

void PlrIntroClearNews(KGAMEDATA* game, Unit* player, i32 monsterClass) {
  if (PlrIntroRecord* r = PlrIntroOfGame(game, player)) BitArrayClear(r->abNews, Bit(monsterClass));
}

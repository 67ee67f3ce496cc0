/*
 * Keeps each player's kill count and seen mark packed in one word per monster class, and serves a
 * fixed table of component bytes. The log calls reach their word through one range-checked
 * accessor, except the clear, which wipes the whole array.
 */
#include "VqCommon/Monsters/MonsterKillsLog.h"

#include <array>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr const char* kSource = "VqCommon/Monsters/MonsterKillsLog";

// Takes the caller's line so that a bad class is reported there. The reference is into the
// player's data, so writes through it change the log itself.
u32& Word(Unit* player, i32 eType, int line) {
  if (eType < 0 || eType >= NUM_MONSTERCLASS) ErrorHaltWithReason("eType < NUM_MONSTERCLASS", kSource, GetReturnAddress(), line);
  return UnitGetPlayerData(player)->adwKillLog[eType];
}

// Rows not listed are all zero.
constexpr std::array<std::array<u8, NUM_COMPONENTS>, NUM_MONSTERCLASS> MakeComponents() {
  std::array<std::array<u8, NUM_COMPONENTS>, NUM_MONSTERCLASS> t{};
  t[0] = {7, 3, 3, 3, 3, 10, 0, 5, 12, 12, 0, 0, 0, 0, 0, 0};
  t[5] = {3, 3, 3, 3, 3, 0, 0, 0, 3, 3, 3, 0, 0, 0, 0, 0};
  return t;
}
constexpr auto kComponents = MakeComponents();

}  // namespace

PlayerData* KillLogMarkSeen(Unit* player, i32 eType) {
  Word(player, eType, __LINE__) |= KILL_LOG_SEEN_MASK;
  return UnitGetPlayerData(player);
}

PlayerData* KillLogAddKill(Unit* player, i32 eType) {
  u32& w = Word(player, eType, __LINE__);
  u32 count = w & KILL_LOG_COUNT_MASK;
  if (count < KILL_LOG_MAX_KILLS) ++count;
  // The seen bits are carried over unchanged: 0xF0000005 becomes 0xF0000006. At 1000000 the count
  // stops rising, so it cannot spill into them.
  w = (w & KILL_LOG_SEEN_MASK) | count;
  return UnitGetPlayerData(player);
}

u32 KillLogGetKills(Unit* player, i32 eType) { return Word(player, eType, __LINE__) & KILL_LOG_COUNT_MASK; }

i32 KillLogIsSeen(Unit* player, i32 eType) { return (Word(player, eType, __LINE__) & KILL_LOG_SEEN_MASK) ? 1 : 0; }

i32 KillLogClear(Unit* player) {
  PlayerData* d = UnitGetPlayerData(player);
  // Wipes the seen marks along with the counts.
  std::memset(d->adwKillLog, 0, sizeof(d->adwKillLog));
  return 0;
}

u8 MonsterGetComponentByte(Unit* monster, i32 component) {
  // Neither index is checked here.
  return kComponents[static_cast<std::size_t>(monster->dwClassId)][static_cast<std::size_t>(component)];
}

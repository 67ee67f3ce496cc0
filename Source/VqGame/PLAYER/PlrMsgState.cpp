// What the server tells clients about a player: its stats, its public
// stats, and the message that describes its current mode.
#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// The loop in PlrMsgSendPublicStats stops at the first negative entry, so -1 must stay last and a
// new stat id goes before it.
constexpr i32 kPublicStats[] = {67, 68, 12, 0, 2, -1};
// A message kind, not a player mode: row 19 of the mode table is knockback, which sends kind 20.
constexpr u8 kModeIntroduced = 19;
constexpr u32 kSkillFlagToOwnClient = 0x04;

bool IsOwn(Unit* player, ClientRecord* client) { return SUnitGetClient(player) == client; }

u16 X(Unit* u) { return static_cast<u16>(UnitGetX(u)); }
u16 Y(Unit* u) { return static_cast<u16>(UnitGetY(u)); }
const UnitPath* PathOf(Unit* u) { return static_cast<const UnitPath*>(u->hPath); }
// The byte the mode messages carry beside the mode.
u8 ModeByte(Unit* u) { return u->nAnimEvent; }
// The unit's current life, unlike PlrMsgLifePercent below, which works out where a running heal
// will end.
u8 LifePercent(Unit* u) { return static_cast<u8>(UnitGetHitPointPercent(u)); }

void ModeAtPosition(Unit* player, ClientRecord* client, u32 kind) {
  SCmdSendUnitModeAtPosition(client, UNIT_PLAYER, UnitGetId(player), static_cast<u8>(kind), X(player), Y(player),
                             ModeByte(player), LifePercent(player));
}

void SendModeAtPosition(KGAMEDATA*, Unit* player, ClientRecord* client, u32 mode) {
  ModeAtPosition(player, client, PlayerModeMessageTable[mode].nLocationKind);
}

// The player's own client gets no message for standing; other clients get the position.
void SendStandMode(KGAMEDATA*, Unit* player, ClientRecord* client, u32 mode) {
  if (IsOwn(player, client)) return;
  ModeAtPosition(player, client, PlayerModeMessageTable[mode].nLocationKind);
}

// The own client also needs the death loss stat, which follows the mode message; other clients get
// the mode alone.
void SendDeathMode(KGAMEDATA* game, Unit* player, ClientRecord* client, u32 mode) {
  SendModeAtPosition(game, player, client, mode);
  if (IsOwn(player, client))
    PlrMsgSendStatTo(player, STATS_DEATH_LOSS, StatsGetUnitStat(player, STATS_DEATH_LOSS, 0), player);
}

// Sends both ends of the move: the path's target and the position the player has now.
void MoveToLocation(Unit* player, ClientRecord* client, u32 kind, u8 value) {
  SCmdSendUnitMoveToLocation(client, UNIT_PLAYER, UnitGetId(player), static_cast<u8>(kind),
                             static_cast<u16>(PathGetTargetX(PathOf(player))),
                             static_cast<u16>(PathGetTargetY(PathOf(player))), value, X(player), Y(player));
}

void SendMoveMessage(KGAMEDATA* game, Unit* player, ClientRecord* client, u32 mode) {
  if (IsOwn(player, client)) return;  // it predicted the move
  const PlayerModeMessageRow& row = PlayerModeMessageTable[mode];
  Unit* target = SUnitGetTargetUnit(game, player);
  // A unit can only be named to a client that sees it; any other client gets the target's
  // coordinates through MoveToLocation.
  if (target && ClientSeesUnit(target, client)) {
    SCmdSendUnitMoveToUnit(client, UNIT_PLAYER, UnitGetId(player), static_cast<u8>(row.nUnitKind), target, X(player),
                           Y(player));
    return;
  }
  MoveToLocation(player, client, row.nLocationKind, 0);
}

// Unlike SendMoveMessage this does not skip the own client, and it passes the mode byte where a
// plain move passes 0.
void SendTargetMode(KGAMEDATA*, Unit* player, ClientRecord* client, u32 mode) {
  MoveToLocation(player, client, PlayerModeMessageTable[mode].nLocationKind, ModeByte(player));
}

// Reads the skill in use instead of the mode, so the two kinds in its table rows play no part.
// Without a skill in use nothing is sent.
void SendSkillMode(KGAMEDATA* game, Unit* player, ClientRecord* client, u32) {
  Skill* skill = player->pSkills ? UnitGetUsedSkill(player) : nullptr;
  if (!skill) return;
  // The own client is skipped unless the skill's flags ask for the message to reach it too.
  if (!(SkillsGetFlags(skill) & kSkillFlagToOwnClient) && IsOwn(player, client)) return;
  const i32 id = SkillsGetSkillId(skill);
  const u16 level = static_cast<u16>(SkillsGetLevel(player, skill, 1));
  Unit* target = SUnitGetTargetUnit(game, player);
  if (target && ClientSeesUnit(target, client)) {
    SCmdSendSkillOnUnit(client, UNIT_PLAYER, UnitGetId(player), UnitGetType(target), UnitGetId(target),
                        static_cast<u16>(id), 0, level, 0);
    return;
  }
  SCmdSendUnitSkillMessage(client, UNIT_PLAYER, UnitGetId(player), static_cast<u32>(id), 0,
                           static_cast<u16>(PathGetTargetX(PathOf(player))),
                           static_cast<u16>(PathGetTargetY(PathOf(player))), level, 0);
}

}  // namespace

// Indexed directly by dwMode, so the rows must stay in mode order. One sender serves several modes
// and looks up its kinds again through the mode it is handed.
const PlayerModeMessageRow PlayerModeMessageTable[20] = {
    {SendDeathMode, 8, 8},        // 0 death
    {SendStandMode, 7, 7},        // 1 neutral
    {SendMoveMessage, 1, 0},      // 2 walk
    {SendMoveMessage, 23, 24},    // 3 run
    {SendModeAtPosition, 6, 6},   // 4 get hit
    {SendStandMode, 7, 7},        // 5 town neutral
    {SendMoveMessage, 1, 0},      // 6 town walk
    {SendSkillMode, 21, 22},      // 7
    {SendSkillMode, 21, 22},      // 8
    {SendModeAtPosition, 18, 18}, // 9 block
    {SendSkillMode, 21, 22},      // 10
    {SendSkillMode, 21, 22},      // 11
    {SendSkillMode, 21, 22},      // 12
    {SendSkillMode, 21, 22},      // 13
    {SendSkillMode, 21, 22},      // 14
    {SendSkillMode, 21, 22},      // 15
    {SendSkillMode, 21, 22},      // 16
    {SendModeAtPosition, 9, 9},   // 17 dead
    {SendSkillMode, 21, 22},      // 18 sequence
    {SendTargetMode, 20, 20},     // 19 knockback
};

// A null player counts as mode 0, which passes the range check, and leaves at the test before the
// sender is called.
void PlrMsgSendModeMessage(KGAMEDATA* game, Unit* player, ClientRecord* client) {
  const u32 mode = player ? player->dwMode : 0;
  // Must come before the table lookup, since a mode past the end would read outside the table.
  if (mode >= NUM_PLAYER_MODES) ERROR_HALT(__LINE__);
  const PlayerModeMessageRow& row = PlayerModeMessageTable[mode];
  if (!row.pfnSender || !player) return;
  row.pfnSender(game, player, client, mode);
}

// Sends the same kind whatever mode the player is in, and to the own client as well.
void PlrMsgSendPlayerMode(KGAMEDATA*, Unit* player, ClientRecord* client) {
  if (!player) return;
  ModeAtPosition(player, client, kModeIntroduced);
}

// The receiver must have a client, or the server halts. A stat of the receiver itself goes in the
// form without a unit id; another unit's stat names that unit. The stat id travels as one byte.
void PlrMsgSendStatTo(Unit* unit, i32 stat, i32 value, Unit* receiver) {
  ClientRecord* client = SUnitGetClient(receiver);
  if (!client) ERROR_HALT(__LINE__);
  if (unit == receiver) SCmdSendOwnStat(client, static_cast<u8>(stat), static_cast<u32>(value));
  else SCmdSendUnitStat(client, UnitGetId(unit), static_cast<u8>(stat), static_cast<u32>(value));
}

void PlrMsgSendStat(Unit* player, i32 stat, i32 value, i32) { PlrMsgSendStatTo(player, stat, value, player); }

void PlrMsgSendPublicStats(Unit* player, ClientRecord* client) {
  if (!player || !client) return;
  Unit* receiver = ClientGetPlayerUnit(client, 0);
  // The player itself is left out. The last test matters because PlrMsgSendStatTo finds the client
  // again through the receiver, and that has to be the client asked for.
  if (!receiver || receiver == player || SUnitGetClient(receiver) != client) return;
  for (const i32* s = kPublicStats; *s >= 0; ++s) PlrMsgSendStatTo(player, *s, StatsGetUnitBaseStat(player, *s, 0), receiver);
}

namespace {

constexpr i32 kStateHealing = 100, kStateManaEffect = 106;
constexpr i32 kManaBaseDefault = 7500;
// Compared with a difference in percent of maximum life, so 10 here means ten percent.
constexpr i64 kQuietLifeTenths = 10;
constexpr u32 kQuietUpdates = 3;
constexpr i32 kQuietSquares = 2;

// The status block in the client record: what was last sent.
struct StatusAt {
  // Byte offsets into abPlayerBlock. The counter, gold and experience take four bytes, the two
  // percentages one, the others two; a changed width moves each offset after it.
  enum : u32 { kCounter = 0, kLife = 4, kMana = 6, kStamina = 8, kLifePct = 10, kManaPct = 11, kX = 12, kY = 14,
               kDx = 16, kDy = 18, kGold = 20, kExperience = 24, kEnd = 28 };
};
static_assert(StatusAt::kEnd <= CLIENT_PLAYER_BLOCK_BYTES);

// Stats such as life hold 256 units to the point: 2600 gives 10, the fraction dropped.
u16 Whole(i32 value) { return static_cast<u16>(static_cast<u32>(value) / 256); }

}  // namespace

// The percentage life will reach when the healing effect ends, or 0 without one. With 25600 life
// (100 points), a maximum of 200 points, a rate of 64 and 100 frames left, the total is 32000,
// which is 125 points or 62 percent.
i32 PlrMsgLifePercent(KGAMEDATA* game, Unit* player) {
  const i64 max = StatsGetUnitStat(player, STATS_MAXHP, 0) / 256;
  StatList* list = StatsGetListWithState(player, kStateHealing);
  if (!list || max < 1 || !game) return 0;
  // In 64 bits: a long effect of a big rate overflows 32.
  const i64 left = static_cast<i64>(StatsListGetExpireFrame(list)) - game->nFrame;
  const i64 total = static_cast<i64>(StatsListGetStat(list, STATS_HEAL_RATE, 0)) * left +
                    StatsGetUnitStat(player, STATS_HITPOINTS, 0);
  return static_cast<i32>(std::clamp<i64>(total / 256 * 100 / max, 0, 100));
}

// The same forecast for mana, with regeneration added to the effect's rate. The maximum keeps its
// fraction here, so both sides of the division are in 256ths.
i32 PlrMsgManaPercent(KGAMEDATA* game, Unit* player) {
  const i64 max = StatsGetUnitStat(player, STATS_MAXMANA, 0);
  StatList* list = StatsGetListWithState(player, kStateManaEffect);
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(UnitGetClassId(player));
  if (!list || max == 0 || !row || !game) return 0;
  const i64 base = row->nManaRegen ? static_cast<i64>(row->nManaRegen) * 25 : kManaBaseDefault;
  // At least 1, so a small maximum still regenerates. With nManaRegen 120 the base is 3000, and a
  // maximum of 51200 gives 17; a bonus of 50 then makes it 150 * 17 / 100 = 25 a frame.
  const i64 rate = std::max<i64>(1, max / base);
  const i64 left = static_cast<i64>(StatsListGetExpireFrame(list)) - game->nFrame;
  const i64 perFrame = StatsGetUnitStat(player, STATS_MANA_RATE, 0) +
                       (static_cast<i64>(StatsGetUnitStat(player, STATS_MANA_BONUS, 0)) + 100) * rate / 100;
  const i64 total = left * perFrame + StatsGetUnitStat(player, STATS_MANA, 0);
  return static_cast<i32>(std::clamp<i64>(total * 100 / max, 0, 100));
}

// Compares the player with what the client was last sent and sends the differences. Returns 0 if
// it stopped before comparing, otherwise 1, even when no message was needed.
i32 PlrMsgUpdatePlayerStatus(Unit* player, Unit* receiver, BOOL forced) {
  ClientRecord* client = receiver ? SUnitGetClient(receiver) : nullptr;
  if (!player || !client) return 0;
  u8* b = client->abPlayerBlock;
  const u16 life = Whole(StatsGetUnitStat(player, STATS_HITPOINTS, 0));
  const i64 max = StatsGetUnitStat(player, STATS_MAXHP, 0) / 256;
  if (max < 1) return 0;
  const u16 lastLife = KLoad16(b + StatusAt::kLife);
  // Unless forced, a life change under ten percent of the maximum ends the call, and gold and
  // experience wait too. With a maximum of 200 and 150 last sent, 131 is quiet (9 percent) and 130
  // goes on. The block is left alone, so small changes add up.
  if (!forced && (std::abs(static_cast<i64>(lastLife) - life) * 100 / max < kQuietLifeTenths ||
                  (life == 0 && lastLife != 0)))
    return 0;
  KGAMEDATA* game = SUnitGetGame(player);
  const u16 x = X(player), y = Y(player);
  const UnitPath* path = PathOf(player);
  // The low byte of position minus target: 1000 against 1005 is -5, sent as 251.
  const u8 dx = path ? static_cast<u8>(x - PathGetTargetX(path)) : 0;
  const u8 dy = path ? static_cast<u8>(y - PathGetTargetY(path)) : 0;
  const u16 mana = Whole(StatsGetUnitStat(player, STATS_MANA, 0));
  const u16 stamina = Whole(StatsGetUnitStat(player, STATS_STAMINA, 0));
  const u32 gold = static_cast<u32>(StatsGetUnitStat(player, STATS_GOLD, 0));
  const u32 experience = static_cast<u32>(StatsGetUnitStat(player, STATS_EXPERIENCE, 0));
  const u8 lifePct = static_cast<u8>(PlrMsgLifePercent(game, player));
  const u8 manaPct = static_cast<u8>(PlrMsgManaPercent(game, player));

  bool sent = true;
  // The order runs from the fullest message to the shortest. All values are stored as sent at the
  // end, so a shorter message may only be chosen once the fields it lacks are known to be
  // unchanged. Only forced calls get past the life and mana test.
  if (lifePct != b[StatusAt::kLifePct] || manaPct != b[StatusAt::kManaPct]) {
    SCmdSendPlayerVitalsFull(client, life, mana, stamina, lifePct, manaPct, x, y, dx, dy);
  } else if (life != lastLife || mana != KLoad16(b + StatusAt::kMana)) {
    SCmdSendPlayerVitals(client, life, mana, stamina, x, y, dx, dy);
  } else if (stamina != KLoad16(b + StatusAt::kStamina)) {
    SCmdSendPlayerStamina(client, stamina, x, y, dx, dy);
  } else if (KLoad32(b + StatusAt::kCounter) <= kQuietUpdates ||
             (std::abs(x - KLoad16(b + StatusAt::kX)) < kQuietSquares &&
              std::abs(y - KLoad16(b + StatusAt::kY)) < kQuietSquares)) {
    // Counts quiet updates. Counts 0 to 3 stay silent wherever the player is; after that it stays
    // silent while both axes are within one square of the last sent position.
    KStore32(b + StatusAt::kCounter, KLoad32(b + StatusAt::kCounter) + 1);
    sent = false;
  } else {
    // Only the position has changed, and the stamina message is the shortest one here that carries
    // it.
    SCmdSendPlayerStamina(client, stamina, x, y, dx, dy);
  }
  if (sent) {
    // Stored only after a send, so that slow movement is measured from the position the client
    // knows and finally passes the limit.
    KStore16(b + StatusAt::kX, x);
    KStore16(b + StatusAt::kY, y);
    KStore16(b + StatusAt::kDx, dx);
    KStore16(b + StatusAt::kDy, dy);
    KStore32(b + StatusAt::kCounter, 0);
  }
  // The message takes the old amount as well, so the block is updated after the send.
  if (gold != KLoad32(b + StatusAt::kGold)) {
    SCmdSendOwnGold(client, gold, KLoad32(b + StatusAt::kGold));
    KStore32(b + StatusAt::kGold, gold);
  }
  if (experience != KLoad32(b + StatusAt::kExperience)) {
    SCmdSendOwnExperience(client, experience, KLoad32(b + StatusAt::kExperience));
    KStore32(b + StatusAt::kExperience, experience);
  }
  // Right even when nothing was sent: that branch is reached only if these five values already
  // match the block.
  KStore16(b + StatusAt::kLife, life);
  KStore16(b + StatusAt::kMana, mana);
  KStore16(b + StatusAt::kStamina, stamina);
  b[StatusAt::kLifePct] = lifePct;
  b[StatusAt::kManaPct] = manaPct;
  return 1;
}

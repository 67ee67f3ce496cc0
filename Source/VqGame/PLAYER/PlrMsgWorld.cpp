// The client's requests about its own player's state in the world: the
// resurrection after death.
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr u16 kCharFlagHardcore = 0x04;
constexpr u32 kKickReasonHardcoreDeath = 3;
constexpr u32 kFlagSelectable = 0x2;
constexpr i32 kStateFrozen = 54;

void Refill(Unit* player, i32 stat, i32 maxStat) {
  const i32 value = StatsGetUnitStat(player, maxStat, 0);
  StatsSetUnitStat(player, stat, value, 0);
  PlrMsgSendStat(player, stat, value, 0);
}

// The hand's skill chosen again, so that the client is told it.
void Reselect(Unit* player, i32 left) {
  Skill* skill = left ? UnitGetLeftSkill(player) : UnitGetRightSkill(player);
  if (!skill) return;
  SkillsSetActiveSkill(player, left, SkillsGetSkillId(skill, __FILE__, __LINE__),
                       static_cast<u32>(SkillsGetOwnerId(skill)));
}

}  // namespace

i32 PlrMsgOnResurrect(KGAMEDATA* game, Unit* player, const u8*, i32 length) {
  if (length != 1) return 3;
  if (!player || player->eType != UNIT_PLAYER || player->dwMode != PLRMODE_DEAD) return 0;
  ClientRecord* client = SUnitGetClient(player);
  if (client && ClientTestCharFlags(client, kCharFlagHardcore)) {
    SrvKickClient(game, client, kKickReasonHardcoreDeath);
    return 0;
  }
  SkillsApplyAllPassiveStates(player);
  Refill(player, STATS_HITPOINTS, STATS_MAXHP);
  Refill(player, STATS_MANA, STATS_MAXMANA);
  Refill(player, STATS_STAMINA, STATS_MAXSTAMINA);
  player->dwFlags |= kFlagSelectable;
  UnitSetState(player, kStateFrozen, 1);
  UnitSetState(player, kStateFrozen, 0);
  const GameRoom* room = UnitGetRoom(player);
  const i32 act = room ? DungeonGetActFromLevelId(DungeonGetLevelId(room)) : 0;
  LevelWarpPlayer(game, player, DungeonGetTownLevelId(act >= 0 ? act : 0), 0);
  StartModeXY(game, player, 0, PLRMODE_NEUTRAL, 0, 0, 1);
  Reselect(player, 1);
  Reselect(player, 0);
  return 0;
}

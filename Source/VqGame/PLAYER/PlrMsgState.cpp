// What the server tells clients about a player: its stats, its public
// stats, and the message that describes its current mode.
#include "Corbel/Src/ErrorManager.h"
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

constexpr i32 kPublicStats[] = {67, 68, 12, 0, 2, -1};
constexpr i32 kStatDeathMark = 175;
constexpr u8 kModeIntroduced = 19;
constexpr u32 kSkillFlagToOwnClient = 0x04;

bool IsOwn(Unit* player, ClientRecord* client) { return SUnitGetClient(player) == client; }

u16 X(Unit* u) { return static_cast<u16>(UnitGetX(u)); }
u16 Y(Unit* u) { return static_cast<u16>(UnitGetY(u)); }
const UnitPath* PathOf(Unit* u) { return static_cast<const UnitPath*>(u->hPath); }
// The byte the mode messages carry beside the mode.
u8 ModeByte(Unit* u) { return u->nAnimEvent; }
u8 LifePercent(Unit* u) { return static_cast<u8>(UnitGetHitPointPercent(u)); }

void ModeAtPosition(Unit* player, ClientRecord* client, u32 kind) {
  SCmdSendUnitModeAtPosition(client, UNIT_PLAYER, UnitGetId(player), static_cast<u8>(kind), X(player), Y(player),
                             ModeByte(player), LifePercent(player));
}

void SendModeAtPosition(KGAMEDATA*, Unit* player, ClientRecord* client, u32 mode) {
  ModeAtPosition(player, client, PlayerModeMessageTable[mode].nLocationKind);
}

void SendStandMode(KGAMEDATA*, Unit* player, ClientRecord* client, u32 mode) {
  if (IsOwn(player, client)) return;
  ModeAtPosition(player, client, PlayerModeMessageTable[mode].nLocationKind);
}

void SendDeathMode(KGAMEDATA* game, Unit* player, ClientRecord* client, u32 mode) {
  SendModeAtPosition(game, player, client, mode);
  if (IsOwn(player, client))
    PlrMsgSendStatTo(player, kStatDeathMark, StatsGetUnitStat(player, kStatDeathMark, 0), player);
}

void MoveToLocation(Unit* player, ClientRecord* client, u32 kind, u8 value) {
  SCmdSendUnitMoveToLocation(client, UNIT_PLAYER, UnitGetId(player), static_cast<u8>(kind),
                             static_cast<u16>(PathGetTargetX(PathOf(player))),
                             static_cast<u16>(PathGetTargetY(PathOf(player))), value, X(player), Y(player));
}

void SendMoveMessage(KGAMEDATA* game, Unit* player, ClientRecord* client, u32 mode) {
  if (IsOwn(player, client)) return;  // it predicted the move
  const PlayerModeMessageRow& row = PlayerModeMessageTable[mode];
  Unit* target = SUnitGetTargetUnit(game, player);
  if (target && ClientSeesUnit(target, client)) {
    SCmdSendUnitMoveToUnit(client, UNIT_PLAYER, UnitGetId(player), static_cast<u8>(row.nUnitKind), target, X(player),
                           Y(player));
    return;
  }
  MoveToLocation(player, client, row.nLocationKind, 0);
}

void SendTargetMode(KGAMEDATA*, Unit* player, ClientRecord* client, u32 mode) {
  MoveToLocation(player, client, PlayerModeMessageTable[mode].nLocationKind, ModeByte(player));
}

void SendSkillMode(KGAMEDATA* game, Unit* player, ClientRecord* client, u32) {
  Skill* skill = player->pSkills ? UnitGetUsedSkill(player) : nullptr;
  if (!skill) return;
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

void PlrMsgSendModeMessage(KGAMEDATA* game, Unit* player, ClientRecord* client) {
  const u32 mode = player ? player->dwMode : 0;
  if (mode >= NUM_PLAYER_MODES) ERROR_HALT(__LINE__);
  const PlayerModeMessageRow& row = PlayerModeMessageTable[mode];
  if (!row.pfnSender || !player) return;
  row.pfnSender(game, player, client, mode);
}

void PlrMsgSendPlayerMode(KGAMEDATA*, Unit* player, ClientRecord* client) {
  if (!player) return;
  ModeAtPosition(player, client, kModeIntroduced);
}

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
  if (!receiver || receiver == player || SUnitGetClient(receiver) != client) return;
  for (const i32* s = kPublicStats; *s >= 0; ++s) PlrMsgSendStatTo(player, *s, StatsGetUnitBaseStat(player, *s, 0), receiver);
}

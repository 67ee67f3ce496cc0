// The monsters script's lines for deaths and drops, AI commands, groups and
// talks with town NPCs.
#include <algorithm>
#include <sstream>

#include "ItemScript.h"
#include "SrvScript.h"
#include "MonsterScript.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace vqsrv {

namespace {

constexpr i32 kStateNoGetHit = 54;
// NoteDrops passes over an item in another mode without recording it, so it can still be reported
// later, once it reaches this mode.
constexpr u32 kItemOnGround = 3;

bool Number(const std::string& t, i64 low, i64 high, i64* out) { return ScriptNumber(t, low, high, out); }

std::string Hex(u32 v) {
  std::ostringstream o;
  o << "0x" << std::hex << v;
  return o.str();
}

}  // namespace

// Walks the game's item hash table and keeps each reported id in m_items, so an item that is
// picked up and dropped again under the same id gives no second line.
void MonsterSession::NoteDrops(std::vector<std::string>* out) {
  KGAMEDATA* game = m_world.Game();
  std::vector<Unit*> fresh;
  Unit** table = SUnitGetTable(game, UNIT_ITEM);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = u->pHashNext)
      if (u->dwMode == kItemOnGround && m_items.insert(u->dwUnitId).second) fresh.push_back(u);
  // The walk meets items in bucket order, so sorting by id keeps the lines in an order that does
  // not depend on hashing.
  std::sort(fresh.begin(), fresh.end(), [](Unit* a, Unit* b) { return a->dwUnitId < b->dwUnitId; });
  for (Unit* u : fresh)
    out->push_back(std::to_string(game->nFrame) + " drop " + std::to_string(u->dwUnitId) + " " +
                   ItemCodeText(ITEMSGetCode(u)));
}

// Returns false when the first word is none of the four, so the caller can try other commands. A
// failed command still returns true, with its error line as the answer. Expects t to hold at least
// one word.
bool MonsterSession::RunDeathLine(const std::vector<std::string>& t, std::vector<std::string>* out) {
  const std::string& c = t[0];
  if (c != "kill" && c != "command" && c != "group" && c != "talk") return false;
  KGAMEDATA* game = m_world.Game();
  std::string why;
  i64 v[6] = {};
  auto answer = [&](const std::string& line) {
    out->push_back(line);
    return true;
  };
  auto fail = [&](const std::string& w) { return answer("error: " + c + ": " + w); };
  if (c == "kill") {
    const bool by = t.size() == 5 && t[2] == "by";
    if (t.size() != 2 && !by) return fail("takes ID [by TYPE TID]");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    Unit* killer = nullptr;
    if (by) {
      if (!Number(t[3], 0, 5, &v[0]) || !Number(t[4], 0, 0xFFFFFFFFll, &v[1])) return fail("by takes TYPE 0-5 and an id");
      killer = SUnitFindUnit(game, static_cast<u32>(v[0]), static_cast<u32>(v[1]));
      if (!killer) return fail("no unit " + t[3] + " " + t[4]);
    }
    // Modes 0 and 12 both count as dead, so a second kill answers an error and makes no mode
    // request.
    if (m->dwMode == 0 || m->dwMode == 12) return fail("the monster is dead");
    // The mode setter takes no monster in state 54: a death clears it first.
    UnitSetState(m, kStateNoGetHit, 0);
    MonsterModeRequest r;
    MonsterModeFillRequest(&r, 0, m, killer, UnitGetX(m), UnitGetY(m));
    MonsterModeSet(game, &r);
    // The new mode is noted as already seen. The answer is read from the monster itself, so a
    // request that did not end in mode 0 reads refused.
    m_modes[m->dwUnitId] = m->dwMode;
    return answer((m->dwMode == 0 ? "dying " : "refused ") + t[1]);
  }
  if (c == "command") {
    if (t.size() != 7) return fail("takes ID C P1 P2 P3 P4");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    // The command lands in v[0] and its parameters in v[1] to v[4]: "command 7 3 10 20 0 0" gives
    // monster 7 and v = 3, 10, 20, 0, 0.
    for (i32 i = 0; i < 5; ++i)
      if (!Number(t[2 + i], 0, 0xFFFFFFFFll, &v[i])) return fail("a command and its parameters are 32-bit numbers");
    AiCommand record{};
    record.dwId = static_cast<u32>(v[0]);
    for (i32 i = 0; i < 4; ++i) record.adwParams[i] = static_cast<u32>(v[1 + i]);
    return answer(AiGeneralPushCommand(game, m, &record) ? "ok" : "refused");
  }
  if (c == "group") {
    if (t.size() != 2) return fail("takes ID");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    const MonsterAiControl* ai = AiGeneralGetControl(m);
    if (!ai) return fail("the monster has no AI");
    u32 id = 0, type = 0;
    AiGeneralGetOwnerRef(m, &id, &type);
    u32 ids[64];
    const i32 n = AiGeneralGetFollowers(m, ids, 64);
    std::string followers;
    // Ids are printed signed, here and for the owner, so 0xFFFFFFFF reads as -1.
    for (i32 i = 0; i < n; ++i) followers += (i ? "," : "") + std::to_string(static_cast<i32>(ids[i]));
    std::string commands;
    const AiCommand* first = AiGeneralGetCurrentCommand(m);
    // The list can be a ring, so the walk ends on coming back to its first command as well as on
    // null; without the first test a ring would never end.
    for (const AiCommand* k = first; k; k = k->pNext == first ? nullptr : k->pNext) {
      commands += (commands.empty() ? "" : ",") + std::to_string(k->dwId);
      for (u32 p : k->adwParams) commands += ":" + std::to_string(p);
    }
    return answer("group " + t[1] + " owner " + std::to_string(type) + " " + std::to_string(static_cast<i32>(id)) +
                  " flags " + Hex(ai->dwFlags) + " followers " + std::to_string(n) + " " +
                  (followers.empty() ? "-" : followers) + " commands " + (commands.empty() ? "-" : commands));
  }
  // talk PLAYERID NPCID
  if (t.size() != 3 || !Number(t[1], 0, 0xFFFFFFFFll, &v[0])) return fail("takes PLAYERID NPCID");
  Unit* player = SUnitFindUnit(game, UNIT_PLAYER, static_cast<u32>(v[0]));
  if (!player) return fail("no player " + t[1]);
  Unit* npc = Monster(t[2], &why);
  if (!npc) return fail(why);
  ClientRecord* client = SUnitGetClient(player);
  if (!client) return fail("the player has no client");
  // Takes and drops what was queued before the talk, so the sent lines below come from this talk
  // alone.
  ScriptTakeSent(client, "");
  const BOOL before = MonsterAIIsInteractingWith(MonsterAIGetInteractionList(npc), player);
  MonsterAIStartNpcInteraction(game, player, npc, NpcProxyFindForUnit(game, npc, nullptr));
  // Reads started only when the player was not in the NPC's list before and is now; a talk already
  // under way reads nothing.
  answer(!before && MonsterAIIsInteractingWith(MonsterAIGetInteractionList(npc), player) ? "started" : "nothing");
  for (const std::string& line : ScriptTakeSent(client, "sent ")) out->push_back(line);
  return answer("end");
}

}  // namespace vqsrv

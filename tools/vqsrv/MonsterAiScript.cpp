// The monster script's AI commands: a monster's AI control as one line, and
// the assignment of an AI state.
#include <cstdio>

#include "MonsterScript.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "Tessel/KBytes.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/Ai/AiTables.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace vqsrv {

namespace {

constexpr i32 kStateHeld = 54;  // an assignment would halt
constexpr i32 kPetTypeSingle = 1;

// Ids are kept unsigned, so an owner id of 0xFFFFFFFF prints as -1.
std::string Signed(u32 v) { return std::to_string(static_cast<i32>(v)); }

// The row number the state takes: the class's AI number, else the override
// row.
i32 RowNumber(Unit* m, i32 state) {
  // The row comes back as a pointer, so its number is found by comparing addresses, first with the
  // class table and then with the override table.
  const MonsterAiRow* row = MonsterAIGetRow(m, state);
  for (i32 i = 0; i < AI_TABLE_ROWS; ++i)
    if (row == MonsterAITableRow(i)) return i;
  // Override rows count from 0 again, so the number alone does not tell which table it came from;
  // -1 means neither table holds the row.
  for (i32 i = 0; i < AI_STATES; ++i)
    if (row == MonsterAIOverrideRow(i)) return i;
  return -1;
}

// The stat messages queued on the player for its mercenary, as S:V,...;
// the queue is emptied.
std::string TakeMercStats(Unit* player, u32 mercId) {
  std::string list;
  // The size is tested before any byte is read, as the value ends at offset 9. For mercenary 7, a
  // message with stat byte 12 and value 5 adds "12:5".
  for (const SUnitQueuedMsg* q = player->pFirstQueuedMsg; q; q = q->pNext) {
    // 0x9E: id, unit (4), stat, value (4).
    if (q->nSize < 10 || q->abData[0] != 0x9E || KLoad32(q->abData + 1) != mercId) continue;
    if (!list.empty()) list += ",";
    list += std::to_string(q->abData[5]) + ":" + std::to_string(KLoad32(q->abData + 6));
  }
  // Frees the whole queue, messages of other kinds included, and so must come after the walk.
  SUnitMsgFreeQueue(player);
  return list.empty() ? "-" : list;
}

}  // namespace

// False means the word belongs to another handler. True means the line was answered, even when the
// answer is an error, so Run stops there.
bool MonsterSession::RunHire(const std::vector<std::string>& t, std::vector<std::string>* out) {
  const std::string& c = t[0];
  if (c != "hire" && c != "merclevel" && c != "pet") return false;
  KGAMEDATA* game = m_world.Game();
  auto fail = [&](const std::string& w) {
    *out = {"error: " + c + ": " + w};
    return true;
  };
  // A missing word, a bad number and an unknown id all leave the player null. Each command checks
  // its word count first, so a malformed line gets the usage error rather than "no player".
  i64 id = 0;
  Unit* player = t.size() >= 2 && ScriptNumber(t[1], 0, 0xFFFFFFFFll, &id)
                     ? SUnitFindUnit(game, UNIT_PLAYER, static_cast<u32>(id))
                     : nullptr;
  if (c == "pet") {
    if (t.size() != 3) return fail("takes PLAYERID CLASS");
    if (!player) return fail("no player " + t[1]);
    const i32 cls = ScriptMonsterClass(t[2]);
    if (cls < 0) return fail("no class " + t[2]);
    // Made as a summoning skill makes one: beside its owner, of the single kind.
    PetCreateParams p{};
    p.dwFlags = PET_CREATE_AT_POINT;
    p.hOwner = player;
    p.nMonster = cls;
    p.nMode = 1;
    p.nX = UnitGetX(player) + 1;
    p.nY = UnitGetY(player) + 1;
    p.nPetType = kPetTypeSingle;
    p.nPetMax = 8;
    p.nAiParam = 0;  // the class's own AI row
    Unit* pet = SkillsCreatePet(game, &p);
    // Drops what making the pet queued on the player, so the next command starts from an empty
    // queue.
    SUnitMsgFreeQueue(player);
    *out = {pet ? "ok " + std::to_string(pet->dwUnitId) : "refused"};
    return true;
  }
  if (c == "hire") {
    i64 hireling = 0, level = 0;
    if (t.size() != 5 || !ScriptNumber(t[3], 0, 0xFFFF, &hireling) || !ScriptNumber(t[4], 1, 255, &level))
      return fail("takes PLAYERID ID HIRELING LEVEL");
    if (!player) return fail("no player " + t[1]);
    std::string why;
    Unit* m = Monster(t[2], &why);
    if (!m) return fail(why);
    const BOOL hired =
        MonsterAIHireMercenary(game, player, m, static_cast<i32>(hireling), static_cast<i32>(level), 0);
    SUnitMsgFreeQueue(player);
    *out = {hired ? "ok" : "refused"};
    return true;
  }
  // Stays 0 when LEVEL is left out. As a written level must be 1-255, 0 can stand for "one up" in
  // the call below.
  i64 level = 0;
  if ((t.size() != 2 && t.size() != 3) || (t.size() == 3 && !ScriptNumber(t[2], 1, 255, &level)))
    return fail("takes PLAYERID [LEVEL]");
  if (!player) return fail("no player " + t[1]);
  Unit* merc = PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 1);
  if (!merc) return fail("player " + t[1] + " has no mercenary");
  // Emptied before the level is set, so that TakeMercStats reports just what the next two calls
  // queue and no older values.
  SUnitMsgFreeQueue(player);
  MonsterAISetMercLevel(game, player, merc, static_cast<i32>(level));
  MonsterAISendMercStats(game, player, 1);
  *out = {"merc " + std::to_string(merc->dwUnitId) + " level " +
          std::to_string(StatsGetUnitBaseStat(merc, STATS_LEVEL, 0)) + " stats " +
          TakeMercStats(player, merc->dwUnitId)};
  return true;
}

// Works like RunHire: false passes the words on, true means `out` holds the answer. The ai command
// reads the control, while assign changes it.
bool MonsterSession::RunAi(const std::vector<std::string>& t, std::vector<std::string>* out) {
  const std::string& c = t[0];
  if (c != "ai" && c != "assign") return false;
  std::string why;
  auto fail = [&](const std::string& w) {
    *out = {"error: " + c + ": " + w};
    return true;
  };
  if (c == "ai") {
    if (t.size() != 2) return fail("takes ID");
    Unit* m = Monster(t[1], &why);
    if (!m) return fail(why);
    MonsterAiControl* ai = AiGeneralGetControl(m);
    if (!ai) return fail("monster " + t[1] + " has no AI control");
    // The row is looked up for the state the control is in now; without one the search mode prints
    // as "-".
    const MonsterAiRow* row = MonsterAIGetRow(m, ai->nState);
    // The ids are collected because the call wants a buffer; the answer prints the count alone.
    u32 ids[256];
    const i32 followers = AiGeneralGetFollowers(m, ids, 256);
    char flags[16];
    std::snprintf(flags, sizeof(flags), "0x%X", ai->dwFlags);
    // stand-in (AI commands): the command list's ids show once it lands.
    *out = {"ai " + t[1] + " state " + std::to_string(ai->nState) + " row " + std::to_string(RowNumber(m, ai->nState)) +
            " search " + (row ? std::to_string(row->nSearchMode) : std::string("-")) + " think " +
            (ai->pThink ? AiFunctionName(ai->pThink) : "-") + " values " + std::to_string(ai->anValues[0]) + " " +
            std::to_string(ai->anValues[1]) + " " + std::to_string(ai->anValues[2]) + " flags " + flags + " owner " +
            std::to_string(ai->dwOwnerType) + " " + Signed(ai->dwOwnerId) + " followers " +
            std::to_string(followers) + " commands -"};
    return true;
  }
  // The wide range lets any 32-bit number through to the test below: "assign 5 -1" answers
  // "refused", while "assign 5 x" is an error.
  i64 state = 0;
  if (t.size() != 3 || !ScriptNumber(t[2], INT32_MIN, INT32_MAX, &state)) return fail("takes ID STATE");
  Unit* m = Monster(t[1], &why);
  if (!m) return fail(why);
  MonsterAiControl* ai = AiGeneralGetControl(m);
  // All of this must hold before MonsterAIAssign runs, since an assignment to a monster in the
  // held state would halt. The state must lie between 0 and AI_STATES - 1.
  if (!ai || state < 0 || state >= AI_STATES || UnitHasState(m, kStateHeld)) {
    *out = {"refused"};
    return true;
  }
  MonsterAIAssign(m_world.Game(), m, ai, static_cast<i32>(state));
  // Notes the mode the assignment left, so that Frames does not report it later as a change of its
  // own.
  m_modes[m->dwUnitId] = m->dwMode;
  *out = {"ok"};
  return true;
}

}  // namespace vqsrv

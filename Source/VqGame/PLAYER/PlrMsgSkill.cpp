/*
 * Turns the client's skill messages into skill modes and handles the spending of points, skill
 * selection and hot keys. The use handlers differ only in hand, target form and range step, and
 * meet in AtLocation or AtUnit, which parse the message, fetch the hand's skill, count the request
 * and pass it to a PlrMsgUseSkill function. There Reason settles which skill really runs, and it
 * may swap the one passed in, so id and mode must be read after it. The other handlers check their
 * fields themselves before changing the player.
 */
#include "VqGame/PLAYER/PlrMsgSkill.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "Tessel/KBytes.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrLevel.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrMsgItems.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/SkillItem.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStatRequests = 328;
constexpr i32 kStateNoMinimumMana = 12;
constexpr i32 kStateRedirect = 143;
constexpr i32 kSkillAttack = 0;
constexpr i32 kSkillDualAttack = 5;
constexpr i32 kItemTypeNotCounted = 38;
constexpr i32 kItemTypeDualWeapon = 45;
constexpr u32 kOwnSkill = 0xFFFFFFFFu;
constexpr u32 kSelectLeftBit = 0x80000000u;

enum Hand { kLeft, kRight };

bool RowFlag(const Skill* skill, i32 byte, u8 bit) {
  // A null skill or a missing row counts as the flag being off.
  const SkillsRecord* row = skill ? DataTablesGetSkillsRecord(SkillsGetSkillId(skill)) : nullptr;
  return row && (row->abFlags[byte] & bit);
}
bool FallsBackToAttack(const Skill* s) { return RowFlag(s, 7, 0x10); }
bool AnyTargetType(const Skill* s) { return RowFlag(s, 7, 0x08); }

Skill* HandSkill(Unit* player, Hand hand) {
  return hand == kLeft ? UnitGetLeftSkill(player) : UnitGetRightSkill(player);
}

void CountRequest(Unit* player) {
  // Called before the use is judged, so a request whose skill is then refused counts as well.
  StatsSetUnitStat(player, kStatRequests, StatsGetUnitBaseStat(player, kStatRequests, 0) + 1, 0);
}

// Gives 0 while no tables are loaded, which makes the id checks of skill points and skill
// selection refuse everything.
i32 SkillCount() { return sgptDataTables ? sgptDataTables->nNumSkills : 0; }

// Steps 2 to 4 of a use: the dual-wield pick, the reason, the fallback.
i32 Reason(Unit* player, Skill** skill) {
  // Takes the skill by pointer to pointer, because both the dual-wield pick and the fallback may
  // replace it. The result is -1 when no usable skill row is left, else a SKILL_USE code for the
  // skill finally chosen.
  if (UnitCanDualWield(player)) *skill = PlrMsgPickDualWieldSkill(player, *skill);
  if (!*skill || !DataTablesGetSkillsRecord(SkillsGetSkillId(*skill))) return -1;
  i32 reason = SkillsCanUseSkill(player, *skill);
  // Only these three reasons lead to the basic attack, and only for skills flagged for it. The
  // attack is then judged on its own, so the result may still be a refusal.
  if ((reason == SKILL_USE_NO_MANA || reason == SKILL_USE_NO_WEAPON || reason == SKILL_USE_RESTRICTED) &&
      FallsBackToAttack(*skill)) {
    *skill = SkillsGetSkillByIdAndOwner(player, kSkillAttack, -1);
    if (!*skill) return -1;
    reason = SkillsCanUseSkill(player, *skill);
  }
  return reason;
}

bool Moving(Unit* u) {
  if (!u) return false;
  if (u->eType == UNIT_PLAYER)
    return u->dwMode == PLRMODE_WALK || u->dwMode == PLRMODE_RUN || u->dwMode == PLRMODE_TOWNWALK;
  // Units other than players and monsters never count as moving.
  return u->eType == UNIT_MONSTER && MonsterModeIsMoving(u->dwMode, u);
}

i32 AtLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length, Hand hand, bool use) {
  i32 x = 0, y = 0;
  if (const i32 r = PlrMsgParseMoveToLocation(game, player, message, length, &x, &y)) return r;
  Skill* skill = HandSkill(player, hand);
  if (!skill) return 3;
  // With use false only the parse and the hand's skill are checked: nothing is counted and no mode
  // is started.
  if (!use) return 0;
  CountRequest(player);
  PlrMsgUseSkillAtLocation(game, player, skill, x, y);
  return 0;
}

i32 AtUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length, Hand hand, bool rangeStep, bool use) {
  u32 type = 0, id = 0;
  if (const i32 r = PlrMsgParseMoveToUnit(game, player, message, length, &type, &id)) return r;
  Skill* skill = HandSkill(player, hand);
  if (!skill) return 3;
  if (!use) return 0;
  CountRequest(player);
  PlrMsgUseSkillAtUnit(game, player, skill, type, id, rangeStep ? 1 : 0);
  return 0;
}

// A repeat makes its base form's checks first, then is handled as it.
i32 RepeatAtLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length, Hand hand) {
  // The first pass is a dry run, so a repeat that gets through is counted once, not twice.
  if (const i32 r = AtLocation(game, player, message, length, hand, false)) return r;
  return AtLocation(game, player, message, length, hand, true);
}
i32 RepeatAtUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length, Hand hand, bool rangeStep) {
  if (const i32 r = AtUnit(game, player, message, length, hand, rangeStep, false)) return r;
  return AtUnit(game, player, message, length, hand, rangeStep, true);
}

}  // namespace

// ---- the core steps ----

Skill* PlrMsgPickDualWieldSkill(Unit* player, Skill* skill) {
  // Only the basic attack alternates between hands; other skills come back unchanged.
  if (!player || !skill || SkillsGetSkillId(skill) != kSkillAttack || !player->pInventory) return skill;
  auto counts = [](Unit* item) {
    const ItemsRecord* row = item ? ITEMSGetItemsRecord(item) : nullptr;
    return item && ITEMSIsActive(item) && row && row->nType != kItemTypeNotCounted;
  };
  Unit* right = INVENTORYGetItemFromBodyLoc(player->pInventory, 4);
  Unit* left = INVENTORYGetItemFromBodyLoc(player->pInventory, 5);
  // Both hands must hold an active item that passes the type tests. One broken rule in either hand
  // leaves the basic attack alone.
  if (!counts(right) || !counts(left) || !ITEMSIsA(right, kItemTypeDualWeapon) || !ITEMSIsA(left, kItemTypeDualWeapon))
    return skill;
  // The skill's fourth variable remembers whose turn it is. At 0 the call stores 5 and returns
  // skill 5; the next call finds 5, resets it to 0 and returns skill 0, so the two attacks take
  // turns.
  if (SkillsGetSkillVar4(skill) != 0) {
    SkillsSetSkillVar4(skill, 0);
    return SkillsGetSkillByIdAndOwner(player, kSkillAttack, -1);
  }
  Skill* second = SkillsGetSkillByIdAndOwner(player, kSkillDualAttack, -1);
  if (!second) {
    // Client data can bring a dual-wielder without the second attack: it
    // keeps the basic one.
    static thread_local bool s_said = false;
    // Logged once per thread, since this point would be reached on each attack of such a player.
    if (!s_said) LogPrintf("[PlrMsgSkill] a dual-wielding player has no skill %d; it attacks with skill %d",
                           kSkillDualAttack, kSkillAttack);
    s_said = true;
    return skill;
  }
  SkillsSetSkillVar4(skill, kSkillDualAttack);
  return second;
}

i32 PlrMsgUseSkillAtLocation(KGAMEDATA* game, Unit* player, Skill* skill, i32 x, i32 y) {
  if (!player || player->dwMode == PLRMODE_DEATH || player->dwMode == PLRMODE_DEAD) return 2;
  const i32 reason = Reason(player, &skill);
  // Reason is negative only when there is no skill to run, so the mode lookup below has a valid
  // one.
  if (reason < 0) return 2;
  const i32 mode = SkillsGetSkillMode(player, skill);
  if (mode == 0) return 2;
  if (reason == SKILL_USE_OK) {
    StartModeXY(game, player, SkillsGetSkillId(skill), static_cast<u32>(mode), x, y, 0);
    return 0;
  }
  // Only lack of mana is reported to the client, and only after the fallback to the basic attack
  // was tried or didn't apply.
  if (reason == SKILL_USE_NO_MANA) PlrMsgSendCannotUse(player);
  return 2;
}

i32 PlrMsgUseSkillAtUnit(KGAMEDATA* game, Unit* player, Skill* skill, u32 type, u32 id, BOOL rangeStep) {
  if (!player) return 2;
  // Unlike the location form, this one refuses without sending the client a notice.
  if (Reason(player, &skill) != SKILL_USE_OK) return 2;
  const i32 mode = SkillsGetSkillMode(player, skill);
  if (mode == 0) return 2;
  // Objects, items and warps are valid targets only for skills flagged for them.
  if (!AnyTargetType(skill) && type != UNIT_PLAYER && type != UNIT_MONSTER && type != UNIT_MISSILE) return 2;
  Unit* target = SUnitFindUnit(game, type, id);
  // A target in this state stands in for its owner. The swap comes before the range step, so both
  // the distance and the started mode concern the owner.
  if (target && UnitHasState(target, kStateRedirect))
    if (Unit* owner = SUnitGetOwner(game, target)) {
      target = owner;
      type = owner->eType;
      id = owner->dwUnitId;
    }
  if (rangeStep && target) {
    const i32 range = SkillsGetRangeType(player, skill);
    // Range type 1 runs up only when the target is out of attack range, with allowance for a
    // moving target; range type 4 always runs up. The skill id is left as the pending marker for
    // the arrival.
    if ((range == 1 && !UnitIsInAttackRange(player, target, Moving(target) ? 1 : 0)) || range == 4) {
      PlrMsgMoveToInteract(game, player, type, id, SkillsGetSkillId(skill));
      return 0;
    }
  }
  // A target that wasn't found doesn't stop the use: the mode starts with the type and id as sent.
  StartModeID(game, player, SkillsGetSkillId(skill), static_cast<u32>(mode), type, id, 0);
  return 0;
}

// Checks whether a point may go into the skill, without spending it: 2 for an id outside the
// table, 3 when the class, a prerequisite, the in-game flag or a requirement fails, 0 when
// allowed.
i32 PlrMsgCheckSkillPoint(Unit* player, i32 skillId) {
  if (skillId < 0 || skillId >= SkillCount()) {
    // An id outside the table is answered with a skill level message for skill 0 as well as the
    // code; the other refusals send nothing.
    SCmdSendSkillLevel(SUnitGetClient(player), player, 0, 1, 0);
    return 2;
  }
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!row || !SkillsIsClassSkill(player, skillId) || !SkillsMeetsPrerequisites(player, skillId) ||
      !SkillsRowHasFlag(row, SKILL_FLAG_INGAME) || !SkillsMeetsRequirements(player, skillId))
    return 3;
  return 0;
}

// ---- the handlers ----

i32 PlrMsgOnLeftSkillAtLocation(KGAMEDATA* g, Unit* p, const u8* m, i32 n) { return AtLocation(g, p, m, n, kLeft, true); }
i32 PlrMsgOnLeftSkillAtUnit(KGAMEDATA* g, Unit* p, const u8* m, i32 n) { return AtUnit(g, p, m, n, kLeft, true, true); }
// The in-place forms pass no range step, so the player doesn't run up to the target and the mode
// starts from where it stands.
i32 PlrMsgOnLeftSkillAtUnitInPlace(KGAMEDATA* g, Unit* p, const u8* m, i32 n) {
  return AtUnit(g, p, m, n, kLeft, false, true);
}
i32 PlrMsgOnLeftSkillAtLocationRepeat(KGAMEDATA* g, Unit* p, const u8* m, i32 n) {
  return RepeatAtLocation(g, p, m, n, kLeft);
}
i32 PlrMsgOnLeftSkillAtUnitRepeat(KGAMEDATA* g, Unit* p, const u8* m, i32 n) { return RepeatAtUnit(g, p, m, n, kLeft, true); }
i32 PlrMsgOnLeftSkillAtUnitInPlaceRepeat(KGAMEDATA* g, Unit* p, const u8* m, i32 n) {
  return RepeatAtUnit(g, p, m, n, kLeft, false);
}
i32 PlrMsgOnRightSkillAtLocation(KGAMEDATA* g, Unit* p, const u8* m, i32 n) {
  return AtLocation(g, p, m, n, kRight, true);
}
i32 PlrMsgOnRightSkillAtUnit(KGAMEDATA* g, Unit* p, const u8* m, i32 n) { return AtUnit(g, p, m, n, kRight, true, true); }
i32 PlrMsgOnRightSkillAtUnitInPlace(KGAMEDATA* g, Unit* p, const u8* m, i32 n) {
  return AtUnit(g, p, m, n, kRight, false, true);
}
i32 PlrMsgOnRightSkillAtLocationRepeat(KGAMEDATA* g, Unit* p, const u8* m, i32 n) {
  return RepeatAtLocation(g, p, m, n, kRight);
}
i32 PlrMsgOnRightSkillAtUnitRepeat(KGAMEDATA* g, Unit* p, const u8* m, i32 n) {
  return RepeatAtUnit(g, p, m, n, kRight, true);
}
i32 PlrMsgOnRightSkillAtUnitInPlaceRepeat(KGAMEDATA* g, Unit* p, const u8* m, i32 n) {
  return RepeatAtUnit(g, p, m, n, kRight, false);
}

i32 PlrMsgOnClearState12(KGAMEDATA*, Unit* player, const u8*, i32 length) {
  // The message is its leading byte alone and carries no fields.
  if (length != 1) return 3;
  if (player) UnitSetState(player, kStateNoMinimumMana, 0);
  return 0;
}

i32 PlrMsgOnSpendStatPoints(KGAMEDATA*, Unit* player, const u8* message, i32 length) {
  if (length != 3 || message[1] > 15 || message[2] > 99) return 3;
  // The count byte holds the points beyond the first: 0 spends one point and 99 spends a hundred.
  // Points spent before a failure stay spent, though the answer is then 2.
  for (i32 i = 0; i <= message[2]; ++i)
    if (!PlrSpendStatPoint(player, message[1])) return 2;
  return 0;
}

i32 PlrMsgOnSpendSkillPoint(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != 3 || !player) return 3;
  const i32 skillId = KLoad16(message + 1);
  if (const i32 r = PlrMsgCheckSkillPoint(player, skillId)) return r;
  // The level limit applies only to a skill the player already has, and it looks at the base
  // level, so bonus levels don't block a point.
  if (SkillsGetSkillByIdAndOwner(player, skillId, -1) &&
      SkillsGetOwnBaseLevel(player, skillId) >= SkillsGetMaxLevel(skillId)) {
    SCmdSendSkillLevel(SUnitGetClient(player), player, 0, 1, 0);
    return 2;
  }
  if (!SkillsLearnSkill(player, skillId)) return 2;
  // Runs after the learning step, so that it works from the new level.
  SkillsRefreshUnitSkills(player);
  // A granted point is kept at once: a game that ends without a clean leave
  // must not hand the point back at the next load.
  if (ClientRecord* client = game ? SUnitGetClient(player) : nullptr)
    PlrSaveSaveCharacter(game, player, ClientGetCharName(client), 0);
  return 0;
}

i32 PlrMsgOnSelectSkill(KGAMEDATA*, Unit* player, const u8* message, i32 length) {
  if (length != 9 || !player) return 3;
  const u32 word = KLoad32(message + 1);
  const u32 owner = KLoad32(message + 5);
  // The top bit chooses the hand and the rest is the id: 0x80000024 selects skill 36 for the left
  // hand. With that bit masked off the id can't be negative, so one upper check is enough.
  const i32 skillId = static_cast<i32>(word & ~kSelectLeftBit);
  const bool left = (word & kSelectLeftBit) != 0;
  if (skillId >= SkillCount()) return 3;
  Skill* skill = SkillsGetSkillByIdAndOwner(player, skillId, static_cast<i32>(owner));
  // The skill must exist under the given owner and have a total level above 0; an unlearned skill
  // can't be selected.
  if (!skill || SkillsGetTotalLevel(player, skillId) == 0) return 3;
  SkillsSetActiveSkill(player, left ? 1 : 0, skillId, owner);
  // The choice is remembered for its hand only after it has become the active skill.
  if (left) PlayerRememberLeftSkill(player);
  else PlayerRememberRightSkill(player);
  return 0;
}

i32 PlrMsgOnItemTargetSkill(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != 5) return 3;
  const u32 id = KLoad32(message + 1);
  Unit* item = SUnitFindUnit(game, UNIT_ITEM, id);
  // An unknown id gives 1, except kOwnSkill, which names no item and goes on with a null one.
  if (!item && id != kOwnSkill) return 1;
  SkillsCancelItemCursor(game, player, item);
  return 0;
}

i32 PlrMsgOnSetHotKey(KGAMEDATA* game, Unit* player, const u8* message, i32 length) {
  if (length != 9 || !player) return 3;
  const u32 word = KLoad32(message + 1);
  const u32 owner = KLoad32(message + 5);
  // The word holds the slot in its upper half, the hand in bit 15 and the skill id in the low 15
  // bits: 0x00038024 is slot 3, left hand, skill 36.
  const u32 slot = word >> 16;
  if (slot > 15) return 3;
  i32 skillId = static_cast<i32>(word & 0x7FFF);
  const bool left = (word & 0x8000) != 0;
  // An id above the table size means the slot is to be cleared and becomes -1. One equal to the
  // table size is refused below.
  if (skillId > SkillCount()) skillId = -1;
  // Clearing needs no owned skill, so -1 skips this test; other ids must be in the table and held
  // under the given owner.
  if (skillId != -1 &&
      (skillId >= SkillCount() || !SkillsGetSkillByIdAndOwner(player, skillId, static_cast<i32>(owner))))
    return 3;
  if (!PlayerSetSkillKey(game, player, slot, static_cast<i16>(skillId), left ? 1 : 0, owner)) return 3;
  // The client shows the hot key the server kept, so the stored entry goes
  // back to it (a cleared slot as a word past the skill rows).
  SCmdSendHotKey(SUnitGetClient(player), static_cast<u8>(slot), static_cast<u16>(skillId), left ? 1 : 0, owner);
  return 0;
}

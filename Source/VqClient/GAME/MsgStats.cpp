// Stats, skills and states the server keeps in step on the client: set or
// added through the rules library, then the follow-up the stat asks for.
#include "VqClient/GAME/MsgStats.h"

#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/SkillsMoveFx.h"
#include "VqClient/SKILLS/States.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The highest value 9 bits can hold, so the end mark fits the id field and needs no bits of its
// own.
constexpr i32 kStatEndMark = 511;
constexpr i32 kStatIdBits = 9;
// Ends the state list of 0xAA; as the highest 8-bit value it cannot be used there as a state
// number.
constexpr u32 kStateEndMark = 255;
constexpr u32 kModeDead = 17;
constexpr u32 kModeNeutral = 5;
// ClientMsgLifeFraction leaves units with this flag as they are.
constexpr u32 kUnitFlagNoLifeShown = 0x200;
// The state ClientMsgSkillEnd clears once it has finished a movement skill.
constexpr i32 kStateNoSkillEnd = 18;

// The controlled unit for an own-stat message; null (logged) without one.
Unit* OwnUnit(const u8* m) {
  // Own-stat messages carry no unit id, so the controlled unit is meant.
  Unit* unit = GetPlayerUnit();
  if (!unit) LogPrintf("Server message 0x%02x came without a controlled unit; it is dropped.", m[0]);
  return unit;
}

// Tested before a stat id from the wire is used; the caller stops on false and need not log again.
bool StatKnown(const u8* m, i32 stat) {
  if (DataTablesGetItemStatCostRecord(stat)) return true;
  LogPrintf("Server message 0x%02x names stat %d, which the stat table lacks; it is dropped.", m[0], stat);
  return false;
}

// Detaches and attaches again every item whose stat list hangs on the unit,
// so that the item stats follow the unit's new level.
void ReattachItemStats(Unit* unit) {
  if (!unit->pInventory) return;
  for (Unit* item = INVENTORYGetFirstItem(unit->pInventory); item; item = INVENTORYGetNextItem(item)) {
    i32 applied = 0;
    // Items that are in the inventory but lend their stats to no one, or to another unit, are left
    // alone. `applied` is there because the call asks for it.
    if (StatsGetUnitParentListOwner(item, &applied) != unit) continue;
    // Off first, then on: the item ends up attached as it was, but the attachment is made anew.
    StatsRemoveItemStats(unit, item);
    StatsSetItemListActive(unit, item, 1);
  }
}

// The hands take the same skills again (own skills), which looks their
// levels up afresh.
void ReselectHandSkills(Unit* unit) {
  if (!unit->pSkills) return;
  // Both hands are read before either is set, so setting the left cannot change what is taken for
  // the right. An empty hand stays empty.
  const Skill* left = SkillsGetLeftSkillOfList(unit->pSkills);
  const Skill* right = SkillsGetRightSkillOfList(unit->pSkills);
  if (left) SkillsSetLeftSkill(unit, SkillsGetSkillId(left), -1);
  if (right) SkillsSetRightSkill(unit, SkillsGetSkillId(right), -1);
}

// Called after the stat is stored. `value` is the new total and not the amount added, which the
// test for life relies on.
void StatFollowUp(Unit* unit, i32 stat, i32 value) {
  switch (stat) {
    case 0:
    case 2:
      ItemRecheckUnit(unit);
      break;
    case STATS_HITPOINTS:
      // Life other than zero on a unit in the dead mode means it lives again: it goes back to
      // neutral and its death flags are reset. Zero life changes no mode here.
      if (value != 0 && UnitGetMode(unit) == kModeDead) {
        ClientUnitSetMode(unit, kModeNeutral);
        ClientUnitResetDeathFlags(unit);
      }
      break;
    case STATS_LEVEL:
      // The controlled unit's items are checked on a level change of any unit that comes through
      // here. Item stats and hand skills are renewed just for the controlled unit itself, and the
      // check at the end then runs with them in place.
      if (Unit* control = GetPlayerUnit()) ItemRecheckUnit(control);
      if (unit == GetPlayerUnit()) {
        ReattachItemStats(unit);
        ReselectHandSkills(unit);
      }
      ItemRecheckUnit(unit);
      break;
    default:
      break;
  }
}

void SetOwnStat(const u8* m, i32 stat, i32 value) {
  Unit* unit = OwnUnit(m);
  // The order matters for the log: without a unit the stat is not looked up, so one line is
  // written and not two.
  if (!unit || !StatKnown(m, stat)) return;
  StatsSetUnitStat(unit, stat, value, 0);
  StatFollowUp(unit, stat, value);
}

void AddOwnStat(const u8* m, i32 stat, i32 amount) {
  Unit* unit = OwnUnit(m);
  if (!unit) return;
  // Read, add and store, so that the follow-up gets the total: 100 gold and a message of 50 store
  // and report 150. The callers pass fixed stats, hence no StatKnown.
  const i32 value = StatsGetUnitStat(unit, stat, 0) + amount;
  StatsSetUnitStat(unit, stat, value, 0);
  StatFollowUp(unit, stat, value);
}

// The unit named by a type byte at `at` and the id after it.
Unit* UnitAt(const u8* m, u32 at) { return FindClientUnit(KLoad32(m + at + 1), m[at]); }

// A skill effect message for a unit this client holds and a skill its table
// has; any other is dropped with a log line.
bool KnownCast(u32 kind, Unit* unit, i32 skill) {
  // The range is tested before the lookup. When both unit and skill are wrong, the log names the
  // unit.
  const bool row = skill >= 0 && skill < sgtDataTables.nNumSkills && DataTablesGetSkillsRecord(skill);
  if (unit && row) return true;
  LogPrintf("Skill message 0x%02X dropped: %s.", kind, unit ? "its skill is not in the skills table" : "no such unit");
  return false;
}

// What AddStateStat needs between the entries of one state. `list` starts as null and then holds
// the list the last entry returned.
struct StateContext {
  Unit* unit;
  i32 state;
  StatList* list;
};

void AddStateStat(void* context, i32 stat, i32 value, i32 parameter) {
  auto* c = static_cast<StateContext*>(context);
  // The returned list is kept so that the next entry of the same state is added to it.
  c->list = StateClientSetStat(c->unit, c->list, c->state, stat, value, parameter);
}

}  // namespace

// Reads entries of a 9-bit stat id, an optional parameter and a value until the end mark, the end
// of the bits or a stat it cannot size. `fn` is called entry by entry, so those before a stop stay
// applied; the result counts them but does not tell why reading ended.
u32 ClientReadStatEntries(BitBuffer* bits, ClientStatEntryFunction fn, void* context) {
  u32 read = 0;
  for (;;) {
    const i32 stat = static_cast<i32>(BitBufferReadBits(bits, kStatIdBits));
    if (bits->bOverflow || stat == kStatEndMark) return read;
    const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
    // The widths come from the table and not from the stream. Without a usable row the start of
    // the next entry is unknown, so reading has to stop instead of skipping one entry.
    if (!row || row->nSendBits == 0 || row->nSendBits > 32 || row->nSendParamBits > 32) return read;
    i32 parameter = 0;
    // The parameter comes before the value and is read as signed; a stat that sends none gets 0.
    if (row->nSendParamBits > 0)
      parameter = row->nSendParamBits < 32 ? BitBufferReadSigned(bits, row->nSendParamBits)
                                           : static_cast<i32>(BitBufferReadBits(bits, 32));
    // The flag decides how the same bits count: 0xFE in 8 bits is -2 when signed and 254
    // otherwise. Full 32-bit values need no sign extension, so they take the plain read and the
    // cast.
    const bool isSigned = row->nSendBits < 32 && (row->dwFlags & STAT_FLAG_SIGNED);
    const i32 value = isSigned ? BitBufferReadSigned(bits, row->nSendBits)
                               : static_cast<i32>(BitBufferReadUnsigned(bits, row->nSendBits));
    // An entry cut by the end of the bits is not applied.
    if (bits->bOverflow) return read;
    fn(context, stat, value, parameter);
    ++read;
  }
}

// One unsigned byte, so a message adds at most 255.
void ClientMsgGoldAdd(const u8* m) { AddOwnStat(m, STATS_GOLD, m[1]); }
void ClientMsgExpAddByte(const u8* m) { AddOwnStat(m, STATS_EXPERIENCE, m[1]); }
void ClientMsgExpAddWord(const u8* m) { AddOwnStat(m, STATS_EXPERIENCE, KLoad16(m + 1)); }
void ClientMsgExpSet(const u8* m) { SetOwnStat(m, STATS_EXPERIENCE, static_cast<i32>(KLoad32(m + 1))); }
// The three widths differ in the value alone. Byte and word values are taken as unsigned; a
// negative value needs the 32-bit form.
void ClientMsgOwnStatByte(const u8* m) { SetOwnStat(m, m[1], m[2]); }
void ClientMsgOwnStatWord(const u8* m) { SetOwnStat(m, m[1], KLoad16(m + 2)); }
void ClientMsgOwnStatDword(const u8* m) { SetOwnStat(m, m[1], static_cast<i32>(KLoad32(m + 2))); }

void ClientMsgPlayerStat(const u8* m) {
  Unit* unit = FindClientUnit(KLoad32(m + 1), UNIT_PLAYER);
  const i32 stat = m[5];
  // An unknown player is passed over silently, an unknown stat is logged.
  if (!unit || !StatKnown(m, stat)) return;
  const i32 value = static_cast<i32>(KLoad32(m + 6));
  StatsSetUnitStat(unit, stat, value, 0);
  StatFollowUp(unit, stat, value);
}

void ClientMsgMonsterStat(const u8* m) {
  Unit* unit = FindClientUnit(KLoad32(m + 2), UNIT_MONSTER);
  const i32 stat = m[1];
  if (!unit || !StatKnown(m, stat)) return;
  if (stat == STATS_LEVEL) ItemRecheckUnit(unit);
  // One handler for several ids with the same layout up to byte 6. The id byte picks the width of
  // the value and whether it replaces the stat (0x9E to 0xA0) or is added to it.
  switch (m[0]) {
    case 0x9E:
      StatsSetUnitStat(unit, stat, m[6], 0);
      break;
    case 0x9F:
      StatsSetUnitStat(unit, stat, KLoad16(m + 6), 0);
      break;
    case 0xA0:
      StatsSetUnitStat(unit, stat, static_cast<i32>(KLoad32(m + 6)), 0);
      break;
    case 0xA1:
      StatsAddUnitStat(unit, stat, m[6], 0);
      break;
    default:
      StatsAddUnitStat(unit, stat, KLoad16(m + 6), 0);
      break;
  }
}

void ClientMsgSkillLevel(const u8* m) {
  Unit* unit = FindClientUnit(KLoad32(m + 3), m[1]);
  if (!unit) return;
  SkillsSetLevel(unit, KLoad16(m + 7), m[9], m[2], 0, 0);
}

void ClientMsgSkillQuantity(const u8* m) {
  // A byte 11 other than zero makes the message a no-op.
  if (m[11]) return;
  Unit* unit = FindClientUnit(KLoad32(m + 3), UNIT_PLAYER);
  if (!unit) return;
  const i32 skill = KLoad16(m + 7);
  // Owner -1 asks for the player's own skill and not one that an item lends.
  Skill* own = SkillsGetSkillByIdAndOwner(unit, skill, -1);
  if (!own) {
    LogPrintf("Server message 0x22 names skill %d, which player %u lacks; it is dropped.", skill, unit->dwUnitId);
    return;
  }
  SkillsSetQuantity(own, m[9]);
}

void ClientMsgSkillHand(const u8* m) {
  Unit* unit = FindClientUnit(KLoad32(m + 2), UNIT_PLAYER);
  if (!unit) return;
  const i32 skill = KLoad16(m + 7);
  // An owner of 0xFFFFFFFF becomes -1, the value used elsewhere for the unit's own skill.
  const i32 owner = static_cast<i32>(KLoad32(m + 9));
  if (m[6])
    SkillsSetLeftSkill(unit, skill, owner);
  else
    SkillsSetRightSkill(unit, skill, owner);
}

void ClientMsgSkillTabBonus(const u8* m) {
  Unit* unit = FindClientUnit(KLoad32(m + 1), UNIT_PLAYER);
  if (!unit) {
    LogPrintf("Skill message 0x93 dropped: no such unit.");
    return;
  }
  // A signed byte, except that 128 stays positive: 0xFF gives -1, 0x81 gives -127 and 0x80 gives
  // 128.
  const i32 delta = m[5] <= 128 ? m[5] : m[5] - 256;
  ClientSkillApplyBonusLevels(unit, delta, m[6], m[7]);
}

void ClientMsgSkillLevels(const u8* m) {
  Unit* unit = FindClientUnit(KLoad32(m + 2), UNIT_PLAYER);
  if (!unit) return;
  for (u32 i = 0; i < m[1]; ++i) {
    // Records of 3 bytes, a 16-bit skill and a level, start at byte 6, so the third one is at byte
    // 12. A count of 0 does nothing.
    const u8* r = m + 6 + 3 * i;
    SkillsSetLevel(unit, KLoad16(r), r[2], 0, 0, 0);
  }
}

void ClientMsgSkillOnUnit(const u8* m) {
  Unit* unit = UnitAt(m, 1);
  Unit* target = UnitAt(m, 9);
  const i32 skill = KLoad16(m + 6);
  // KnownCast is asked first so that a bad unit or skill is logged; a missing target ends the
  // message silently.
  if (!KnownCast(0x99, unit, skill) || !target) return;
  ClientSkillCastOnUnit(unit, skill, m[8], target, KLoad16(m + 14));
}

void ClientMsgSkillAtPoint(const u8* m) {
  Unit* unit = UnitAt(m, 1);
  const i32 x = KLoad16(m + 11), y = KLoad16(m + 13);
  // The field is 32 bits wide, but its low half alone is the skill.
  const i32 skill = static_cast<i32>(KLoad32(m + 6) & 0xFFFF);
  // A zero in either coordinate counts as no point and drops the cast without a log line.
  if (!KnownCast(0x9A, unit, skill) || x == 0 || y == 0) return;
  ClientSkillCastAtPoint(unit, skill, m[10], x, y, KLoad16(m + 15));
}

void ClientMsgSkillProgress(const u8* m) {
  Unit* source = UnitAt(m, 6);
  // Signed, so 0xFFFF becomes -1 and is refused by KnownCast. That check also makes sure the row
  // read below exists.
  const i32 skill = static_cast<i16>(KLoad16(m + 2));
  if (!KnownCast(0xA3, source, skill)) return;
  const SkillsRecord* row = DataTablesGetSkillsRecord(skill);
  const i32 level = static_cast<i16>(KLoad16(m + 4));
  // Unlike the source, the target may be null; the effect call gets it together with the point.
  Unit* target = UnitAt(m, 11);
  const i32 x = static_cast<i32>(KLoad32(m + 16)), y = static_cast<i32>(KLoad32(m + 20));
  // The skills table's "progressive" flag (flag 2).
  if (row->abFlags[0] & 0x4)
    ClientSkillShowProgressiveEffect(source, target, skill, level, x, y, m[1]);
  else
    ClientSkillShowEffect(source, target, skill, level, x, y, m[1]);
}

void ClientMsgSkillEnd(const u8* m) {
  Unit* unit = UnitAt(m, 1);
  const i32 skill = KLoad16(m + 6);
  const SkillsRecord* row = DataTablesGetSkillsRecord(skill);
  if (!unit || !row) return;
  // Only the movement the unit is making now ends.
  Skill* used = unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  // Without this test a late message could end a movement started after the one it names.
  if (!used || SkillsGetSkillId(used) != skill) {
    LogPrintf("0xA5 ends skill %d of unit %u, which is not its skill in use; nothing ends.", skill, unit->dwUnitId);
    return;
  }
  // The skill's server function number picks the finish; 77 and 78 share the leap. Any other
  // number returns at once and leaves the state below untouched.
  switch (row->nSrvdofunc) {
    case 67:
      ClientChargeFinish(unit, skill);
      break;
    case 76:
      ClientWhirlFinish(unit, skill);
      break;
    case 77:
    case 78:
      ClientLeapFinish(unit, skill);
      break;
    default:
      return;
  }
  UnitSetState(unit, kStateNoSkillEnd, 0);
}

void ClientMsgStateOn(const u8* m) {
  Unit* unit = UnitAt(m, 1);
  if (!unit) return;
  // The state is applied first and set second, the order the other state messages keep too.
  StateClientApply(unit, m[6]);
  StateClientSet(unit, m[6]);
}

void ClientMsgStateStats(const u8* m) {
  const u32 length = m[6];
  // The length includes the 8 header bytes; a smaller one would wrap in the subtractions below.
  // The rest is at most 247 bytes and fits the buffer.
  if (length < 8) {
    LogPrintf("Server message 0xA8 gives a length of %u, below its header; it is dropped.", length);
    return;
  }
  Unit* unit = UnitAt(m, 1);
  if (!unit) return;
  u8 stream[256];
  std::memcpy(stream, m + 8, length - 8);
  BitBuffer bits;
  BitBufferInit(&bits, stream, static_cast<i32>(length - 8));
  StateContext context{unit, m[7], nullptr};
  StateClientApply(unit, context.state);
  // Stats are added between applying and setting the state, so they are in place when it is set.
  ClientReadStatEntries(&bits, AddStateStat, &context);
  StateClientSet(unit, context.state);
}

void ClientMsgStateOff(const u8* m) {
  Unit* unit = UnitAt(m, 1);
  if (!unit) return;
  // Taking a state off mirrors putting it on: it is removed first and unapplied second.
  StateClientRemove(unit, m[6]);
  StateClientUnapply(unit, m[6]);
}

void ClientMsgStates(const u8* m) {
  const u32 length = m[6];
  // The header is one byte shorter than that of 0xA8, because the state numbers are part of the
  // bit stream.
  if (length < 7) {
    LogPrintf("Server message 0xAA gives a length of %u, below its header; it is dropped.", length);
    return;
  }
  Unit* unit = UnitAt(m, 1);
  if (!unit) return;
  u8 stream[256];
  std::memcpy(stream, m + 7, length - 7);
  BitBuffer bits;
  BitBufferInit(&bits, stream, static_cast<i32>(length - 7));
  for (;;) {
    const u32 state = BitBufferReadBits(&bits, 8);
    if (bits.bOverflow || state == kStateEndMark) return;
    // One bit tells whether stat entries follow. A state without them takes 9 bits, and the next
    // state number comes right after. If the bit itself is cut off, the state is not applied.
    const u32 withStats = BitBufferReadBits(&bits, 1);
    if (bits.bOverflow) return;
    // A fresh context for each state starts with a null list, so the stats of one state do not go
    // into the list of the one before.
    StateContext context{unit, static_cast<i32>(state), nullptr};
    StateClientApply(unit, context.state);
    if (withStats) ClientReadStatEntries(&bits, AddStateStat, &context);
    StateClientSet(unit, context.state);
  }
}

void ClientMsgLifeFraction(const u8* m) {
  Unit* unit = UnitAt(m, 1);
  // The controlled unit is left out, as its life comes through the own-stat messages.
  if (!unit || unit == GetPlayerUnit() || (unit->dwFlags & kUnitFlagNoLifeShown)) return;
  if (unit->eType == UNIT_MONSTER)
    StatsSetUnitStat(unit, STATS_HITPOINTS, m[6] * 256, 0);
  else
    RosterSetLife(unit->dwUnitId, m[6] * 100u / 128u);
}

// Stat, skill and state messages on the client: own stats in their compact
// forms, other units' stats, the follow-ups, skills and the stat entry
// stream of the state messages.
#include "ClientMsgKit.h"
#include "Corbel/Src/BitBuffer.h"
#include "VqClient/GAME/MsgStats.h"
#include "VqClient/GAME/Roster.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/UNITS/UnitMode.h"

namespace {

using vqtest::Msg;

// A stat entry stream as the server writes it.
struct Entry {
  // Goes out in 9 bits, so a real id must stay below 511, which Stream writes as the end mark.
  u32 stat;
  // Negative numbers are passed as their unsigned bit pattern; the stat's row decides how many
  // bits are written.
  u32 value;
  // Written only when the row has nSendParamBits; for other stats it never reaches the stream and
  // reads back as 0.
  u32 parameter;
};
// Each entry is the id, then the parameter, then the value, with the last two widths taken from
// the loaded stat table. A stat without a row writes its 9-bit id alone, which is how a test
// plants an unknown stat. All entries together must fit the 64 bytes set aside here.
std::vector<u8> Stream(std::initializer_list<Entry> entries, bool endMark = true) {
  std::vector<u8> bytes(64, 0);
  BitBuffer b;
  BitBufferInit(&b, bytes.data(), static_cast<i32>(bytes.size()));
  for (const Entry& e : entries) {
    const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(static_cast<i32>(e.stat));
    BitBufferWrite(&b, e.stat, 9);
    if (row && row->nSendParamBits) BitBufferWrite(&b, e.parameter, row->nSendParamBits);
    if (row) BitBufferWrite(&b, e.value, row->nSendBits);
  }
  // Leaving the mark out lets a test make the reader stop on running out of bits instead.
  if (endMark) BitBufferWrite(&b, 511, 9);
  bytes.resize(static_cast<size_t>(BitBufferGetBytesUsed(&b)));
  return bytes;
}

// Reaches Collect as the untyped context pointer of ClientReadStatEntries, so Collect must be
// paired with this type and no other.
struct Read {
  std::vector<std::string> entries;
};
// Turns one decoded entry into text such as "16=-5/0" (stat, value, parameter). The value is
// signed here, so a missing sign extension shows up in the comparison.
void Collect(void* context, i32 stat, i32 value, i32 parameter) {
  static_cast<Read*>(context)->entries.push_back(std::to_string(stat) + "=" + std::to_string(value) + "/" +
                                                 std::to_string(parameter));
}
// The buffer is given exactly the vector's size, so shortening the vector is enough to simulate a
// message that was cut off.
std::vector<std::string> ReadAll(std::vector<u8> bytes) {
  BitBuffer b;
  BitBufferInit(&b, bytes.data(), static_cast<i32>(bytes.size()));
  Read r;
  ClientReadStatEntries(&b, Collect, &r);
  return r.entries;
}

class ClientStatMsg : public vqtest::ClientMsgKit {};

TEST_F(ClientStatMsg, OwnStatsComeInFormsSizedToTheValue) {
  const struct Case {
    const char* what;
    Msg message;
    i32 stat;
    // Written straight to the stat before the send, which tells the adding forms (500 with 200
    // gives 700) from the setting forms (10 with 25 gives 25).
    i32 before;
    i32 after;
  } cases[] = {
      {"0x19 with 0 leaves gold", Msg(0x19).b(0), 14, 500, 500},
      {"0x19 adds to gold", Msg(0x19).b(200), 14, 500, 700},
      {"0x1A adds a byte of experience", Msg(0x1A).b(255), 13, 1000, 1255},
      {"0x1B adds 16 bits of experience", Msg(0x1B).w(65535), 13, 1000, 66535},
      {"0x1C sets experience below the current", Msg(0x1C).d(40), 13, 1000, 40},
      {"0x1D sets a stat from a byte", Msg(0x1D).b(0).b(25), 0, 10, 25},
      {"0x1E sets a stat from 16 bits", Msg(0x1E).b(7).w(40000), 7, 10, 40000},
      {"0x1F sets a stat from 32 bits", Msg(0x1F).b(14).d(123456789), 14, 10, 123456789},
  };
  for (const Case& c : cases) {
    StatsSetUnitStat(m_player, c.stat, c.before, 0);
    c.message.send();
    EXPECT_EQ(Stat(m_player, c.stat), c.after) << c.what;
  }
  // A stat id the stat table lacks is dropped (the kit's table holds every
  // byte id, so a shorter table stands in).
  StatsSetUnitStat(m_player, 7, 3, 0);
  // The row count is global table state, so it is kept here and put back before anything else
  // reads the table.
  const i32 rows = sgtDataTables.nNumItemStatCost;
  // With 5 rows the valid ids are 0 to 4, so stat 7 falls outside.
  sgtDataTables.nNumItemStatCost = 5;
  Msg(0x1D).b(7).b(25).send();
  Msg(0x1F).b(7).d(25).send();
  Msg(0x20).d(1).b(7).d(25).send();
  sgtDataTables.nNumItemStatCost = rows;
  // 3 is the value from before the table was shortened; each of the three messages carried 25.
  EXPECT_EQ(Stat(m_player, 7), 3);

  // Without a controlled unit every own-stat message is dropped.
  SetPlayerUnit(nullptr);
  for (const Case& c : cases) c.message.send();
  SetPlayerUnit(m_player);
  EXPECT_EQ(Stat(m_player, 14), 123456789);
}

// Walks one player through life, level and stat changes in turn. Mode 17 stands for dead here:
// life 0 must leave it alone, while the first life above 0 moves the player to mode 5. The later
// steps compare which recheck calls each stat causes.
TEST_F(ClientStatMsg, LifeBringsADeadPlayerBackAndLevelRefreshesItsItemsAndHands) {
  UnitSetMode(m_player, 17);
  Msg(0x1D).b(6).b(0).send();
  EXPECT_EQ(UnitGetMode(m_player), 17u) << "life 0 keeps it dead";
  Msg(0x1E).b(6).w(256).send();
  EXPECT_EQ(UnitGetMode(m_player), 5u);
  EXPECT_EQ(Stat(m_player, 6), 256);

  ASSERT_NE(SkillsAddSkill(m_player, 3), nullptr);
  ASSERT_NE(SkillsAddSkill(m_player, 0), nullptr);
  SkillsSetLeftSkill(m_player, 3, -1);
  SkillsSetRightSkill(m_player, 0, -1);
  // Given() returns the calls recorded so far and starts the record again, so calling it here
  // leaves only what the level message causes.
  Given();
  Msg(0x1F).b(12).d(30).send();
  EXPECT_EQ(Stat(m_player, 12), 30);
  // The level message refreshes both hands, and each must still hold the skill it had before.
  EXPECT_EQ(SkillsGetSkillId(SkillsGetLeftSkillOfList(m_player->pSkills)), 3);
  EXPECT_EQ(SkillsGetSkillId(SkillsGetRightSkillOfList(m_player->pSkills)), 0);
  // The level stat rechecks the unit twice, while stat 2 below does so once. "0:1" is the unit's
  // type and id.
  EXPECT_EQ(Given(), "ItemRecheckUnit 0:1 | ItemRecheckUnit 0:1");
  Msg(0x1D).b(2).b(9).send();
  EXPECT_EQ(Given(), "ItemRecheckUnit 0:1");
}

// The item adds 5 to the player's own 10, so the total is 15. After the level message it must
// still be 15: 10 would mean the item's list was left detached, and 20 that it was counted twice.
TEST_F(ClientStatMsg, ANewLevelAttachesTheItemStatsAgain) {
  Unit* item = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
  item->eType = UNIT_ITEM;
  item->dwUnitId = 90;
  ITEMSDataInit(nullptr, item);
  StatsAllocUnitList(item, 0, nullptr, nullptr, __FILE__, __LINE__);
  StatsSetUnitStat(item, 0, 5, 0);
  Inventory* inventory = INVENTORYAlloc(nullptr, m_player);
  INVENTORYAppendItem(inventory, item);
  ASSERT_EQ(INVENTORYGetFirstItem(inventory), item);
  StatsSetUnitStat(m_player, 0, 10, 0);
  // Links the item's stat list under the player's, which is what lets the item's 5 count in the
  // player's total.
  StatsListLinkToUnit(m_player, item->pStatList, 1);
  ASSERT_EQ(Stat(m_player, 0), 15);
  Msg(0x1F).b(12).d(31).send();
  i32 applied = 0;
  EXPECT_EQ(StatsGetUnitParentListOwner(item, &applied), m_player);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(Stat(m_player, 0), 15);
  // The item leaves the inventory before either is freed, and the player's pointer is cleared so
  // that nothing later follows it to freed memory.
  INVENTORYRemoveItem(item);
  INVENTORYFree(inventory);
  m_player->pInventory = nullptr;
  ITEMSDataRelease(nullptr, item);
  UnitFree(item, __FILE__, __LINE__);
}

// Every row names a unit that exists, even where the message addresses an unknown one. Those rows
// expect the old value, which shows the message did not land on another unit instead. The
// differences of 0xA1 and 0xA2 are unsigned: a byte of 200 on 10 gives 210, not a decrease.
TEST_F(ClientStatMsg, OtherUnitsStatsAreSetOrAddedOnKnownUnits) {
  Unit* monster = MakeUnit(UNIT_MONSTER, 40);
  Unit* other = MakeUnit(UNIT_PLAYER, 2);
  const struct Case {
    const char* what;
    Msg message;
    Unit* unit;
    i32 stat;
    i32 before;
    i32 after;
  } cases[] = {
      {"0x20 sets a player's stat", Msg(0x20).d(2).b(7).d(9000), other, 7, 1, 9000},
      {"0x20 for an unknown player", Msg(0x20).d(3).b(7).d(9000), other, 7, 1, 1},
      {"0x9E sets from a byte", Msg(0x9E).b(7).d(40).b(200), monster, 7, 1, 200},
      {"0x9F sets from 16 bits", Msg(0x9F).b(7).d(40).w(60000), monster, 7, 1, 60000},
      {"0xA0 sets from 32 bits", Msg(0xA0).b(7).d(40).d(700000), monster, 7, 1, 700000},
      {"0xA1 adds a byte difference of 200", Msg(0xA1).b(7).d(40).b(200), monster, 7, 10, 210},
      {"0xA2 adds up to 65535", Msg(0xA2).b(7).d(40).w(65535), monster, 7, 10, 65545},
      {"0x9E for an unknown monster", Msg(0x9E).b(7).d(41).b(200), monster, 7, 1, 1},
  };
  for (const Case& c : cases) {
    StatsSetUnitStat(c.unit, c.stat, c.before, 0);
    c.message.send();
    EXPECT_EQ(Stat(c.unit, c.stat), c.after) << c.what;
  }
  // Empties the record so that the check below sees just the recheck from setting stat 12 on the
  // monster, type 1 and id 40.
  Given();
  Msg(0x9E).b(12).d(40).b(5).send();
  EXPECT_EQ(Given(), "ItemRecheckUnit 1:40");
}

// The steps build on each other: skill 3 is learned and removed, 0x94 brings it back along with 4
// and 5, and those two then serve for the quantity and hand messages. Reordering them would take
// away skills that later steps need.
TEST_F(ClientStatMsg, SkillMessagesSetLevelsQuantitiesAndHands) {
  Msg(0x21).b(UNIT_PLAYER).b(0).d(1).w(3).b(4).b(4).to(12).send();
  EXPECT_EQ(SkillsGetOwnBaseLevel(m_player, 3), 4);
  Msg(0x21).b(UNIT_PLAYER).b(1).d(1).w(3).b(0).b(0).to(12).send();
  EXPECT_EQ(SkillsGetSkillByIdAndOwner(m_player, 3, -1), nullptr) << "level 0 with the remove flag";

  // Three records of 0x94; its length comes from its count.
  Msg(0x94).b(3).d(1).w(3).b(2).w(4).b(5).w(5).b(1).send();
  // Skill 3 was removed above, so this also shows that 0x94 adds a skill the player does not have.
  EXPECT_EQ(SkillsGetOwnBaseLevel(m_player, 3), 2);
  EXPECT_EQ(SkillsGetOwnBaseLevel(m_player, 4), 5);
  EXPECT_EQ(SkillsGetOwnBaseLevel(m_player, 5), 1);

  Skill* skill = SkillsGetSkillByIdAndOwner(m_player, 4, -1);
  ASSERT_NE(skill, nullptr);
  // A starting quantity other than the 30 in the messages makes the skipped update visible.
  SkillsSetQuantity(skill, 7);
  // The last byte is the skip flag and is the sole difference from the next send, which does
  // change the quantity.
  Msg(0x22).b(0).b(0).d(1).w(4).b(30).b(0).b(1).send();
  EXPECT_EQ(SkillsGetQuantity(skill), 7) << "the skip flag";
  Msg(0x22).b(0).b(0).d(1).w(4).b(30).b(0).b(0).send();
  EXPECT_EQ(SkillsGetQuantity(skill), 30);
  Msg(0x22).b(0).b(0).d(1).w(9).b(30).b(0).b(0).send();  // a skill the player lacks: dropped

  // The byte after the unit id picks the hand: 1 puts skill 4 in the left, 0 puts skill 5 in the
  // right.
  Msg(0x23).b(0).d(1).b(1).w(4).d(0xFFFFFFFFu).send();
  Msg(0x23).b(0).d(1).b(0).w(5).d(0xFFFFFFFFu).send();
  EXPECT_EQ(SkillsGetSkillId(SkillsGetLeftSkillOfList(m_player->pSkills)), 4);
  EXPECT_EQ(SkillsGetSkillId(SkillsGetRightSkillOfList(m_player->pSkills)), 5);

}

// The same message is sent in every row; what varies is the skill's server function and which
// skill is in use. Charge and whirl add flag 0x2 to the running 0x1, the leap clears the flags and
// restores footprint 0x80, and a row that fails a condition changes nothing.
TEST_F(ClientStatMsg, AMovementSkillsEndNeedsItsUnitItsSkillInUseAndItsFunction) {
  MakeUnit(UNIT_MONSTER, 40);
  SkillsRecord* row = DataTablesGetSkillsRecord(6);
  ASSERT_NE(row, nullptr);
  if (!m_player->pSkills) m_player->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  Skill* six = SkillsAddSkill(m_player, 6);
  Skill* other = SkillsAddSkill(m_player, 7);
  ASSERT_NE(six, nullptr);
  ASSERT_NE(other, nullptr);
  UnitPath* path = static_cast<UnitPath*>(m_player->hPath);
  ASSERT_NE(path, nullptr);
  // The skill row is shared table data, so both patched values are kept for the end of the test.
  const i16 srvdo = row->nSrvdofunc;
  const u8 flags = row->abFlags[0];
  // The running movement: flag 0x1, and the leap's own footprint lifted.
  const struct Case {
    const char* what;
    Msg message;
    i16 srvdofunc;
    // Null means the unit uses no skill; the flags of skill 6 are then checked instead.
    Skill* inUse;
    u32 flagsAfter;
    i32 footprintAfter;
  } cases[] = {
      {"0xA5 ending a charge", Msg(0xA5).b(0).d(1).w(6), 67, six, 0x3, 0},
      {"0xA5 ending a whirl", Msg(0xA5).b(0).d(1).w(6), 76, six, 0x3, 0},
      {"0xA5 ending a leap", Msg(0xA5).b(0).d(1).w(6), 78, six, 0, 0x80},
      {"0xA5 with another function", Msg(0xA5).b(0).d(1).w(6), 3, six, 0x1, 0},
      {"0xA5 for a skill not in use", Msg(0xA5).b(0).d(1).w(6), 67, other, 0x1, 0},
      {"0xA5 for a unit using no skill", Msg(0xA5).b(0).d(1).w(6), 78, nullptr, 0x1, 0},
  };
  for (const Case& c : cases) {
    row->nSrvdofunc = c.srvdofunc;
    // Built from the saved byte each time, so bit 0x4 is off in every case and nothing carries
    // over.
    row->abFlags[0] = static_cast<u8>(flags & ~4u);
    // Both skills start at 0x1, the value the untouched rows expect to find again.
    for (Skill* s : {six, other}) SkillsSetFlags(s, 0x1);
    UnitSetUsedSkill(m_player, c.inUse);
    // Starting from 0 means a footprint of 0x80 afterwards can come only from the message.
    PathChangeFootprintFlag(path, 0);
    Given();
    c.message.send();
    EXPECT_EQ(SkillsGetFlags(c.inUse ? c.inUse : six), c.flagsAfter) << c.what;
    EXPECT_EQ(PathGetFootprintFlag(path), c.footprintAfter) << c.what;
  }
  PathChangeFootprintFlag(path, 0x80);
  UnitSetUsedSkill(m_player, nullptr);
  row->nSrvdofunc = srvdo;
  row->abFlags[0] = flags;
}

// The first stat of the kit's table whose send widths pass the test.
template <typename Test>
u32 FindStat(Test test) {
  // Stops at 510, since 511 is the end mark in the 9-bit id. Rows with no send bits are passed
  // over.
  for (i32 s = 0; s < 511; ++s)
    if (const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(s); row && row->nSendBits && test(*row))
      return static_cast<u32>(s);
  // Records a failure without leaving the caller, so an id still has to be returned.
  ADD_FAILURE() << "the kit has no such stat";
  return 0;
}

// Three kinds of row are picked by their widths rather than by fixed ids. The narrow signed one
// needs sign extension: in an 8-bit field, -5 would travel as 251 and must come back as -5. The
// 32-bit one returns 0x80000001 as -2147483647.
TEST_F(ClientStatMsg, TheStatEntryStreamReadsTheWidthsOfTheStatTable) {
  const u32 narrowSigned = FindStat([](const ItemStatCostRecord& r) {
    return (r.dwFlags & STAT_FLAG_SIGNED) && r.nSendBits < 32 && !r.nSendParamBits;
  });
  // At least 8 parameter bits are asked for so that the parameter 100 used below fits.
  const u32 withParameter = FindStat([](const ItemStatCostRecord& r) {
    return r.nSendParamBits >= 8 && r.nSendParamBits < 32 && r.nSendBits < 32 && !(r.dwFlags & STAT_FLAG_SIGNED);
  });
  const u32 wide = FindStat([](const ItemStatCostRecord& r) { return r.nSendBits == 32 && !r.nSendParamBits; });
  const auto e = [](u32 stat, i32 value, i32 parameter) {
    return std::to_string(stat) + "=" + std::to_string(value) + "/" + std::to_string(parameter);
  };
  EXPECT_EQ(ReadAll(Stream({{narrowSigned, static_cast<u32>(-5), 0}, {withParameter, 5, 100}, {wide, 0x80000001u, 0}})),
            (std::vector<std::string>{e(narrowSigned, -5, 0), e(withParameter, 5, 100), e(wide, -2147483647, 0)}));
  EXPECT_EQ(ReadAll(Stream({})), std::vector<std::string>{});
  // A stat without a row ends the stream; so does the end of the bits.
  EXPECT_EQ(ReadAll(Stream({{wide, 3, 0}, {500, 0, 0}, {wide, 4, 0}})), std::vector<std::string>{e(wide, 3, 0)});
  // Two entries of 9 + 32 bits make 82 bits, or 11 bytes. Dropping one byte leaves 80 bits, so the
  // second value lacks 2 bits and its entry must not be reported.
  std::vector<u8> cut = Stream({{wide, 3, 0}, {wide, 77, 0}}, false);
  cut.resize(cut.size() - 1);
  EXPECT_EQ(ReadAll(cut), std::vector<std::string>{e(wide, 3, 0)});
}

TEST_F(ClientStatMsg, StateMessagesBeginAddAndSetInOrder) {
  const std::vector<u8> stats = Stream({{16, static_cast<u32>(-5), 0}, {0, 12, 0}});
  Msg withStats(0xA8);
  // The length byte counts the whole message: id, unit type, 4 bytes of unit id, the length itself
  // and the state make 8, then the stats follow.
  withStats.b(0).d(1).b(static_cast<u32>(8 + stats.size())).b(30);
  withStats.bytes.insert(withStats.bytes.end(), stats.begin(), stats.end());

  // 0xAA: state 31 with the entries, state 32 without, the end mark.
  std::vector<u8> many(64, 0);
  BitBuffer b;
  BitBufferInit(&b, many.data(), 64);
  BitBufferWrite(&b, 31, 8);
  // This bit says whether stat entries follow the state; state 32 below writes 0 and goes straight
  // on.
  BitBufferWrite(&b, 1, 1);
  BitBufferWrite(&b, 16, 9);
  // Written by hand, so the 9 must equal stat 16's send width in the kit's table.
  BitBufferWrite(&b, 7, 9);
  BitBufferWrite(&b, 511, 9);
  BitBufferWrite(&b, 32, 8);
  BitBufferWrite(&b, 0, 1);
  BitBufferWrite(&b, 255, 8);
  many.resize(static_cast<size_t>(BitBufferGetBytesUsed(&b)));
  Msg states(0xAA);
  // The header is 7 here, one less than for 0xA8, because the state ids are inside the bit stream.
  // That stream is 53 bits, or 7 bytes, so the length is 14.
  states.b(0).d(1).b(static_cast<u32>(7 + many.size()));
  states.bytes.insert(states.bytes.end(), many.begin(), many.end());

  const struct Case {
    const char* what;
    Msg message;
    // The calls in the order they must happen: apply, each stat, then set. An empty string means
    // that no call may be made.
    const char* given;
  } cases[] = {
      {"0xA7", Msg(0xA7).b(0).d(1).b(30), "StateClientApply 0:1 30 | StateClientSet 0:1 30"},
      {"0xA9", Msg(0xA9).b(0).d(1).b(30), "StateClientRemove 0:1 30 | StateClientUnapply 0:1 30"},
      {"0xA7 on an unknown unit", Msg(0xA7).b(0).d(5).b(30), ""},
      {"0xA8", withStats,
       "StateClientApply 0:1 30 | StateClientSetStat 0:1 30 16 -5 0 | StateClientSetStat 0:1 30 0 12 0 | "
       "StateClientSet 0:1 30"},
      {"0xA8 whose length is below its header", Msg(0xA8).b(0).d(1).b(7).zeros(0).to(7), ""},
      {"0xAA", states,
       "StateClientApply 0:1 31 | StateClientSetStat 0:1 31 16 7 0 | StateClientSet 0:1 31 | "
       "StateClientApply 0:1 32 | StateClientSet 0:1 32"},
      {"0xAA whose first state is the end mark", Msg(0xAA).b(0).d(1).b(8).b(255), ""},
  };
  for (const Case& c : cases) {
    c.message.send();
    EXPECT_EQ(Given(), c.given) << c.what;
  }
}

TEST_F(ClientStatMsg, TheLifeFractionGoesToMonstersAndTheRoster) {
  Unit* monster = MakeUnit(UNIT_MONSTER, 40);
  Unit* hidden = MakeUnit(UNIT_MONSTER, 41);
  // With this flag set on the unit the life update must be ignored, so its 999 stays.
  hidden->dwFlags |= 0x200;
  MakeUnit(UNIT_PLAYER, 2);
  StatsSetUnitStat(m_player, 6, 999, 0);
  StatsSetUnitStat(hidden, 6, 999, 0);
  Msg(0xAB).b(1).d(40).b(64).send();
  EXPECT_EQ(Stat(monster, 6), 64 * 256);
  Msg(0xAB).b(1).d(41).b(64).send();
  EXPECT_EQ(Stat(hidden, 6), 999);
  Msg(0xAB).b(0).d(1).b(64).send();
  EXPECT_EQ(Stat(m_player, 6), 999) << "the controlled unit";
  // The life of another player is kept in the roster, so the entry has to exist before the message
  // arrives.
  RosterAddPlayer(2, 0, "Two", 1, ROSTER_NO_PARTY, 0, "");
  Msg(0xAB).b(0).d(2).b(64).send();
  EXPECT_EQ(RosterGetLife(2), 50u) << "64 of 128";
  // The roster is global and would otherwise carry this player into later tests.
  RosterFreeAll();
}

}  // namespace

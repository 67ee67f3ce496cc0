// The builders that read a unit of the sample data: a monster's appearance
// bit stream, skill levels and lists, object messages and a monster's move
// with its velocity.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "UnitKit.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Pets.h"
#include "net/SRC/VqNet.h"

namespace {

constexpr u32 kPlace = SUNIT_CREATE_PLACE;

// Builders queue their bytes on m_client, Queued() cuts them back into messages, and the tests
// compare those with hand-written bytes or bits. SendStat and Choices edit the data tables in
// place, so the fixture keeps copies of the rows and must put them back before another test reads
// the tables.
class SCmdBuildUnits : public srvtest::UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    m_client = ClientCreate(m_game, 2, 0, "c", "");
    ASSERT_NE(m_client, nullptr);
    m_class = PlainMonsterClass();
    ASSERT_GE(m_class, 0);
  }
  void TearDown() override {
    // Rows go back here as well as in the loop of MonsterAppearPacksItsStream, because a failed
    // ASSERT leaves that test before its own restore.
    for (auto& [row, saved] : m_statRows) *row = saved;
    if (m_row2) *m_row2 = m_savedRow2;
    // The client is unlinked from m_game, so this has to come before UnitKit::TearDown.
    ClientQueueFreeAll(m_client);
    ClientUnlinkAndFree(m_game, m_client);
    UnitKit::TearDown();
  }
  Unit* Monster(u32 mode = 1) { return New(UNIT_MONSTER, m_class, kPlace, mode, 0, true); }
  // The messages queued since the last call, each one's bytes.
  std::vector<std::vector<u8>> Queued() {
    // The blocks are joined before cutting, so a message need not start or end at a block's edge.
    std::vector<u8> all;
    for (ClientMessageBlock* b = ClientQueueGetHead(m_client); b; b = b->pNext)
      all.insert(all.end(), b->abData, b->abData + b->nUsed);
    ClientQueueFreeAll(m_client);
    std::vector<std::vector<u8>> out;
    for (size_t at = 0; at < all.size();) {
      u32 size = 0;
      // A size of zero would hold the loop at the same place forever, and one past the end would
      // copy foreign bytes. Either ends the cut with a test failure; the messages cut so far are
      // still returned.
      if (!NetGetServerMessageSize(all.data() + at, static_cast<u32>(all.size() - at), &size) || size == 0 ||
          at + size > all.size()) {
        ADD_FAILURE() << "the cutter refuses the bytes at " << at;
        break;
      }
      out.emplace_back(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + size));
      at += size;
    }
    return out;
  }
  static std::string Hex(const std::vector<u8>& m) {
    std::string s;
    for (u8 c : m) {
      // Room for a space, two digits and the terminator. The first byte gets no space, so 0x21
      // 0x01 becomes "21 01".
      char h[4];
      std::snprintf(h, sizeof(h), "%s%02x", s.empty() ? "" : " ", c);
      s += h;
    }
    return s;
  }
  // A stat row the client is told about, with these widths (put back after).
  void SendStat(i32 stat, u8 bits, u8 paramBits) {
    ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
    ASSERT_NE(row, nullptr);
    // The copy is taken before the row changes. Call SendStat once per stat between restores: rows
    // go back in the order they were saved, so a second copy of the same row, already changed,
    // would win.
    m_statRows.emplace_back(row, *row);
    row->dwFlags |= STAT_FLAG_SEND_OTHER;
    row->nSendBits = bits;
    // With a parameter width of 0 the stream holds just the stat's id and value; with 3, three
    // parameter bits stand between them.
    row->nSendParamBits = paramBits;
  }
  // The class's component choices (put back after).
  void Choices(std::initializer_list<u8> counts) {
    m_row2 = DataTablesGetMonStats2Record(m_class);
    ASSERT_NE(m_row2, nullptr);
    // There is one slot for the saved row, so a second call before the restore would save the
    // counts already changed.
    m_savedRow2 = *m_row2;
    u32 i = 0;
    // Cleared first, so that the slots beyond the given counts hold 0 whatever the table says.
    // Such a slot still costs one bit in the stream.
    for (u8& c : m_row2->anVariantCount) c = 0;
    for (u8 c : counts) m_row2->anVariantCount[i++] = c;
  }
  // The monster's list of sent stats: state 0, flag 0x40.
  StatList* SentList(Unit* monster) {
    // The list comes from the monster's own pool and is linked to it, so that the builder can
    // reach it through the unit. Callers fill it after the link.
    StatList* list = StatsAllocList(monster->pMemPool, 0x40, 0, UNIT_MONSTER, UnitGetId(monster), __FILE__, __LINE__);
    StatsListSetState(list, 0);
    StatsListLinkToUnit(monster, list, 1);
    return list;
  }

  ClientRecord* m_client = nullptr;
  i32 m_class = -1;
  std::vector<std::pair<ItemStatCostRecord*, ItemStatCostRecord>> m_statRows;
  MonStats2Record* m_row2 = nullptr;
  MonStats2Record m_savedRow2{};
};

// Expected bits in the order written: "0110" is four bits, "1506:16" the
// value 0x1506 in 16 bits (least significant first), spaces apart.
std::vector<int> Bits(const std::string& spec) {
  std::vector<int> bits;
  size_t at = 0;
  while (at < spec.size()) {
    const size_t end = spec.find(' ', at) == std::string::npos ? spec.size() : spec.find(' ', at);
    const std::string token = spec.substr(at, end - at);
    // Stepping past the space may leave at beyond the end, which stops the loop. Two spaces in a
    // row give an empty token, which is skipped.
    at = end + 1;
    if (token.empty()) continue;
    const size_t colon = token.find(':');
    if (colon == std::string::npos) {
      for (char c : token) bits.push_back(c == '1');
      continue;
    }
    // The value is hexadecimal but the width decimal: "155:11" is 0x155 in eleven bits,
    // 10101010100 as written out. Bits of the value above the width are dropped.
    const u32 value = static_cast<u32>(std::stoul(token.substr(0, colon), nullptr, 16));
    const int width = std::stoi(token.substr(colon + 1));
    for (int i = 0; i < width; ++i) bits.push_back(static_cast<int>((value >> i) & 1));
  }
  while (bits.size() % 8) bits.push_back(0);
  // Zeros fill the last byte, as in a message, so comparing the vectors also checks the stream's
  // length. "1:4 0 0 0 0" is eight bits and one byte; the case with a list that sends nothing has
  // nine, hence two bytes.
  return bits;
}

// Starts after the 13 fixed bytes: message id 1, unit id 4, class 2, x 2, y 2, life 1, length 1.
// Bits come lowest first to match Bits(), padding included.
std::vector<int> StreamBits(const std::vector<u8>& m) {
  std::vector<int> bits;
  for (size_t i = 13; i < m.size(); ++i)
    for (int b = 0; b < 8; ++b) bits.push_back((m[i] >> b) & 1);
  return bits;
}

// A case makes a fresh monster, alters it through setUp and compares the whole stream. After four
// mode bits, one flag bit each announces components, special data, owner and stats, and a
// section's data follows its flag when that is 1. The special section ends with a flag of its own
// for a pet's owner, which is why the special cases close with three zeros.
TEST_F(SCmdBuildUnits, MonsterAppearPacksItsStream) {
  const u8 mods[MONSTER_MODIFIER_SLOTS] = {5, 7};
  const u8 nineMods[MONSTER_MODIFIER_SLOTS] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const struct Case {
    const char* name;
    // Modes 0, 8, 9 and 12 travel unchanged while 3 and 13 go as 1. As 13 would fit in four bits,
    // the change is a rule of the builder and not an effect of the width.
    u32 mode;
    std::function<void(Unit*)> setUp;
    const char* bits;  // mode, components, special, owner, stats
    u8 life;
  } cases[] = {
      {"mode 3 goes as 1, no stat list", 3, nullptr, "1:4 0 0 0 0", 128},
      {"mode 0", 0, nullptr, "0:4 0 0 0 0", 128},
      {"mode 8", 8, nullptr, "8:4 0 0 0 0", 128},
      {"mode 9", 9, nullptr, "9:4 0 0 0 0", 128},
      {"mode 12", 12, nullptr, "c:4 0 0 0 0", 128},
      {"mode 13 goes as 1", 13, nullptr, "1:4 0 0 0 0", 128},
      {"a quarter of its life", 1,
       [](Unit* m) {
         // Life is kept in 1/256 points and sent as a share of 128: 100 of 400 gives 32.
         StatsSetUnitStat(m, 7, 400 << 8, 0);
         StatsSetUnitStat(m, 6, 100 << 8, 0);
       },
       "1:4 0 0 0 0", 32},
      {"above its maximum life", 1,
       [](Unit* m) {
         // 500 of 400 would give 160; the byte stops at 128.
         StatsSetUnitStat(m, 7, 400 << 8, 0);
         StatsSetUnitStat(m, 6, 500 << 8, 0);
       },
       "1:4 0 0 0 0", 128},
      {"components in their class's widths", 1,
       [&](Unit* m) {
         // A component takes the bits needed for values below its count, at least one: count 2
         // takes 1, 5 takes 3, 3 takes 2, 1 and 0 take 1, 255 takes 8. The ten slots left at 0 add
         // the ten zero bits. The counts change after the monster is made, so its creation saw the
         // real ones.
         Choices({2, 5, 3, 1, 0, 255});
         u8* c = MonsterGetComponents(m);
         c[0] = 1;
         c[1] = 4;
         c[2] = 2;
         c[3] = 3;  // wider than its one bit: the low bit goes
         c[5] = 0xAB;
       },
       "1:4 1 1 4:3 2:2 1 0 ab:8 0000000000 0 0 0", 128},
      {"special by its flag word: unique with modifiers", 1,
       [&](Unit* m) {
         m->dwFlags |= 0x200;
         auto* d = static_cast<MonsterData*>(m->uTypeData);
         // The two modifier cases divide the five flag bits between them: 0x02 and 0x10 set the
         // third and fourth, while 0x04, 0x08 and 0x40 in the next case set the other three.
         d->dwTypeFlags = 0x02 | 0x10;
         // The index goes out in 16 bits here; the next case, without 0x02 and 0x10, has no such
         // field.
         d->wUniqueIndex = 0x0123;
         // The monster merely borrows this local array, so the pointer must be cleared before the
         // monster is freed. The stream carries 5 and 7 in a byte each and then a zero byte as the
         // end mark.
         d->pModifiers = const_cast<u8*>(mods);
       },
       "1:4 0 1 00110 123:16 5:8 7:8 0:8 1506:16 0 0 0", 128},
      {"nine modifiers, then the zero", 1,
       [&](Unit* m) {
         m->dwFlags |= 0x200;
         auto* d = static_cast<MonsterData*>(m->uTypeData);
         d->dwTypeFlags = 0x04 | 0x08 | 0x40;
         d->pModifiers = const_cast<u8*>(nineMods);
       },
       "1:4 0 1 11001 1:8 2:8 3:8 4:8 5:8 6:8 7:8 8:8 9:8 0:8 1506:16 0 0 0", 128},
      {"owned by a player: 31 bits of the id, bits 28-30 cleared", 1,
       [](Unit* m) { UnitSetOwnerTypeAndId(m, UNIT_PLAYER, 0x7ABCDEF1); }, "1:4 0 0 1 abcdef1:31 0", 128},
      {"owned by a monster: no owner", 1, [](Unit* m) { UnitSetOwnerTypeAndId(m, UNIT_MONSTER, 5); },
       "1:4 0 0 0 0", 128},
      {"a stat list with nothing sent", 1,
       [&](Unit* m) { StatsListSetStatValue(SentList(m), 20, 3, 0); }, "1:4 0 0 0 00", 128},
      {"sent stats, with a layer where the row has its width", 1,
       [&](Unit* m) {
         // An entry is the stat's id in 9 bits, its parameter if the row has a width for one, then
         // its value; 1ff, nine ones, ends the list. Stat 20 appears as 14:9 5:3 21:6. The whole
         // stream is 55 bits, padded to seven bytes.
         SendStat(0, 11, 0);
         SendStat(20, 6, 3);
         StatList* list = SentList(m);
         StatsListSetStatValue(list, 0, 0x155, 0);
         StatsListSetStatValue(list, 20, 0x21, 5);
         StatsListSetStatValue(list, 1, 9, 0);  // its row is not sent
       },
       "1:4 0 0 0 1 0:9 155:11 14:9 5:3 21:6 1ff:9", 128},
  };
  for (const Case& k : cases) {
    Unit* m = Monster(k.mode);
    ASSERT_NE(m, nullptr) << k.name;
    if (k.setUp) k.setUp(m);
    SCmdSendMonsterAppear(m_client, m);
    const auto msgs = Queued();
    ASSERT_EQ(msgs.size(), 1u) << k.name;
    const std::vector<u8>& b = msgs[0];
    // Thirteen fixed bytes and at least one of stream, which makes the indexed reads below valid.
    ASSERT_GE(b.size(), 14u) << k.name;
    EXPECT_EQ(b[0], 0xAC) << k.name;
    EXPECT_EQ(KLoad32(b.data() + 1), UnitGetId(m)) << k.name;
    EXPECT_EQ(KLoad16(b.data() + 5), static_cast<u16>(m_class)) << k.name;
    EXPECT_EQ(KLoad16(b.data() + 7), static_cast<u16>(UnitGetX(m))) << k.name;
    EXPECT_EQ(KLoad16(b.data() + 9), static_cast<u16>(UnitGetY(m))) << k.name;
    EXPECT_EQ(b[11], k.life) << k.name;
    // The length byte counts the whole message, fixed part included.
    EXPECT_EQ(b[12], b.size()) << k.name;
    EXPECT_EQ(StreamBits(b), Bits(k.bits)) << k.name;
    // Put back what the monster's free must not see.
    static_cast<MonsterData*>(m->uTypeData)->pModifiers = nullptr;
    // The next case must start from the tables as they were loaded, and the next SendStat must
    // save an unchanged row.
    for (auto& [row, saved] : m_statRows) *row = saved;
    m_statRows.clear();
    if (m_row2) *m_row2 = m_savedRow2;
    m_row2 = nullptr;
  }
}

TEST_F(SCmdBuildUnits, MonsterAppearNamesThePetsOwner) {
  Unit* player = New(UNIT_PLAYER, 0, kPlace, 1, 0, true);
  ASSERT_NE(player, nullptr);
  Unit* merc = HirelingCreate(m_game, player, 1, 2, 3, m_class, 0);
  ASSERT_NE(merc, nullptr);
  UnitSetOwner(merc, player);
  // The special section carries the pet owner's id, so the flag has to be set for it to appear.
  // With no type flags and no modifiers, the section opens with five zero bits and a lone zero
  // byte.
  merc->dwFlags |= 0x200;
  const u32 id = UnitGetId(player);
  SCmdSendMonsterAppear(m_client, merc);
  char bits[96];
  // The player's id is expected twice: in 32 bits inside the special section and in 31 as the
  // owner. The same number serves for both as long as its bits 28 to 30 are clear, since the owner
  // field drops them. The mode is expected to be 0 or one that is sent as 1.
  std::snprintf(bits, sizeof(bits), "%x:4 0 1 00000 0:8 1506:16 1 %x:32 1 %x:31 0", merc->dwMode == 0 ? 0 : 1, id,
                id);
  const auto msgs = Queued();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(StreamBits(msgs[0]), Bits(bits));
}

// A player, a null unit and a null client are passed over quietly, without a halt and without a
// byte in the queue.
TEST_F(SCmdBuildUnits, MonsterAppearIsForMonstersOnly) {
  SCmdSendMonsterAppear(m_client, New(UNIT_PLAYER, 0, kPlace, 1, 0, true));
  SCmdSendMonsterAppear(m_client, nullptr);
  SCmdSendMonsterAppear(nullptr, Monster());
  EXPECT_TRUE(Queued().empty());
}

TEST_F(SCmdBuildUnits, SkillLevelAndList) {
  Unit* m = Monster();
  ASSERT_NE(m, nullptr);
  // The monster has no skills at first, so a list is attached before skills can be added.
  m->pSkills = SkillsAllocList(m_game->pMemPool, __FILE__, __LINE__);
  ASSERT_NE(SkillsAddSkill(m, 3), nullptr);
  ASSERT_NE(SkillsAddSkill(m, 0x40), nullptr);
  SkillsSetLevel(m, 3, 4, 0, 0, 0);
  SkillsSetLevel(m, 0x40, 2, 0, 0, 0);
  StatsSetUnitStat(m, 127, 2, 0);  // every skill two levels up
  const u32 id = UnitGetId(m);
  char want[96];

  // 04 is the base level passed in and 06 that level plus the two from stat 127. The last argument
  // lands in the third byte.
  SCmdSendSkillLevel(m_client, m, 3, 4, 1);
  auto msgs = Queued();
  ASSERT_EQ(msgs.size(), 1u);
  std::snprintf(want, sizeof(want), "21 01 01 %02x %02x %02x %02x 03 00 04 06 00", id & 0xFF, (id >> 8) & 0xFF,
                (id >> 16) & 0xFF, id >> 24);
  EXPECT_EQ(Hex(msgs[0]), want);

  // Six bytes of head, with the count 2 in the second, then three per skill: the id in two bytes
  // and the base level. The levels are 4 and 2, without the bonus of stat 127.
  SCmdSendSkillList(m_client, m);
  msgs = Queued();
  ASSERT_EQ(msgs.size(), 1u);
  std::snprintf(want, sizeof(want), "94 02 %02x %02x %02x %02x 03 00 04 40 00 02", id & 0xFF, (id >> 8) & 0xFF,
                (id >> 16) & 0xFF, id >> 24);
  EXPECT_EQ(Hex(msgs[0]), want);

  // Without a client a monster's skill goes to its owner player's client,
  // and nowhere without one.
  SCmdSendSkillLevel(nullptr, m, 3, 4, 0);
  EXPECT_TRUE(Queued().empty());
  Unit* player = New(UNIT_PLAYER, 0, kPlace, 1, 0, true);
  ASSERT_NE(player, nullptr);
  UnitGetPlayerData(player)->pClient = m_client;
  UnitSetOwner(m, player);
  SCmdSendSkillLevel(nullptr, m, 3, 4, 0);
  msgs = Queued();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0][2], 0);
  // TearDown frees m_client before UnitKit::TearDown runs, so the player must not keep a pointer
  // to it.
  UnitGetPlayerData(player)->pClient = nullptr;

  // A unit without skills gets no list: the size rule cannot cut 6 bytes.
  SCmdSendSkillList(m_client, Monster());
  EXPECT_TRUE(Queued().empty());
}

TEST_F(SCmdBuildUnits, ObjectMessagesNeedTheObject) {
  Unit* object = New(UNIT_OBJECT, 1);
  ASSERT_NE(object, nullptr);
  const u32 oid = UnitGetId(object);
  char want[128];
  // The class sent is the argument 0x0119, although the object was made with class 1. The id,
  // however, has to belong to an existing unit, as the halt at the end of the test shows.
  SCmdSendObjectAppear(m_client, UNIT_OBJECT, oid, 0x0119, 20, 21, 1, 2);
  auto msgs = Queued();
  ASSERT_EQ(msgs.size(), 1u);
  std::snprintf(want, sizeof(want), "51 02 %02x %02x %02x %02x 19 01 14 00 15 00 01 02", oid & 0xFF,
                (oid >> 8) & 0xFF, (oid >> 16) & 0xFF, oid >> 24);
  EXPECT_EQ(Hex(msgs[0]), want);

  // 0x82: nothing without an owner player, nor for a missing object.
  SCmdSendObjectOwner(m_game, m_client, oid, 0xFFFFFFFF);
  SCmdSendObjectOwner(m_game, m_client, 0xDEAD, 0xFFFFFFFF);
  EXPECT_TRUE(Queued().empty());
  Unit* player = New(UNIT_PLAYER, 0, kPlace, 1, 0, true);
  ASSERT_NE(player, nullptr);
  // The name travels as 16 fixed bytes, here five letters and eleven zeros, which makes 1 + 4 + 16
  // + 4 + 4 = 29 bytes in all.
  std::snprintf(UnitGetPlayerData(player)->szName, PLAYER_NAME_SIZE, "Owner");
  UnitSetOwner(object, player);
  SCmdSendObjectOwner(m_game, m_client, oid, 0x44);
  msgs = Queued();
  ASSERT_EQ(msgs.size(), 1u);
  const u32 pid = UnitGetId(player);
  std::snprintf(want, sizeof(want),
                "82 %02x %02x %02x %02x 4f 77 6e 65 72 00 00 00 00 00 00 00 00 00 00 00 %02x %02x %02x %02x 44 00 00 00",
                pid & 0xFF, (pid >> 8) & 0xFF, (pid >> 16) & 0xFF, pid >> 24, oid & 0xFF, (oid >> 8) & 0xFF,
                (oid >> 16) & 0xFF, oid >> 24);
  EXPECT_EQ(Hex(msgs[0]), want);

  // A missing object halts this builder, whereas the 0x82 builder above just sends nothing.
  EXPECT_HALTS(SCmdSendObjectAppear(m_client, UNIT_OBJECT, 0xDEAD, 1, 2, 3, 4, 5));
}

// The velocity, stat 67, is held to a signed 16-bit range instead of being cut: 40000 becomes
// 32767, while its low 16 bits alone would read as -25536. In range it passes unchanged, -5 as
// 0xFFFB.
TEST_F(SCmdBuildUnits, MonsterMovesClampTheirVelocity) {
  Unit* m = Monster();
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->hPath, nullptr);
  const struct {
    i32 velocity;
    u16 sent;
  } cases[] = {{40000, 0x7FFF}, {-40000, 0x8000}, {-5, 0xFFFB}, {300, 300}};
  for (const auto& k : cases) {
    StatsSetUnitStat(m, 67, k.velocity, 0);
    SCmdSendMonsterMoveToPoint(m_client, m, 1, 2, 3, 4);
    SCmdSendMonsterMoveToUnit(m_client, m, 1, 2, 0x55, 3);
    const auto msgs = Queued();
    ASSERT_EQ(msgs.size(), 2u);
    // The move to a point is queued first. The two layouts differ, so the same velocity lies at
    // byte 13 in one and at byte 18 in the other.
    EXPECT_EQ(KLoad16(msgs[0].data() + 13), k.sent) << k.velocity;
    EXPECT_EQ(KLoad16(msgs[1].data() + 18), k.sent) << k.velocity;
  }
}

}  // namespace

// Skill animation sequences: the players' table, frame reads that never lose
// an event, and the sequence of the skill a unit uses (skills and monster
// rows are adjusted in memory where a case needs a value the kit lacks).
#include <deque>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/SKILLS/SkillSequence.h"
#include "VqCommon/SKILLS/Skills.h"

namespace {

TEST(SkillSequenceTable, TheFirstSequenceStrikesOnItsNinthFrame) {
  const SequenceEntry* e = SequenceGetPlayerEntry(1, 0);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(e->pList, nullptr);
  ASSERT_EQ(e->nFrames, 13);
  ASSERT_EQ(e->pList->nLength, 13);
  for (i32 f = 0; f < 13; ++f) {
    const SequenceFrame& r = e->pList->pFirst[f];
    EXPECT_EQ(r.nMode, 7) << f;
    EXPECT_EQ(r.nFrame, f) << f;
    EXPECT_EQ(r.nEvent, f == 8 ? 1 : 0) << f;
  }
  // Slot 0 holds nothing; slots and indices outside the table find nothing.
  for (i32 w = 0; w < NUM_SEQUENCE_WEAPON_CLASSES; ++w) EXPECT_EQ(SequenceGetPlayerEntry(0, w)->pList, nullptr);
  EXPECT_EQ(SequenceGetPlayerEntry(24, 0), nullptr);
  EXPECT_EQ(SequenceGetPlayerEntry(-1, 0), nullptr);
  EXPECT_EQ(SequenceGetPlayerEntry(1, 14), nullptr);
  // Every list's frame count is its own length.
  for (i32 s = 1; s < NUM_PLAYER_SEQUENCES; ++s)
    for (i32 w = 0; w < NUM_SEQUENCE_WEAPON_CLASSES; ++w) {
      const SequenceEntry* x = SequenceGetPlayerEntry(s, w);
      if (x->pList) {
        EXPECT_EQ(x->nFrames, x->pList->nLength) << s << " " << w;
      }
    }
}

TEST(SkillSequenceTable, WeaponClassNumbersMapToIndices) {
  const i32 expected[] = {0, 5, 3, 1, 7, 4, 2, 6, 8, 9, 10, 11, 12, 13};
  for (i32 n = 0; n < 14; ++n) EXPECT_EQ(SequenceGetWeaponClassIndex(n), expected[n]) << n;
  EXPECT_EQ(SequenceGetWeaponClassIndex(14), -1);
  EXPECT_EQ(SequenceGetWeaponClassIndex(-1), -1);
}

TEST(SkillSequenceFrames, StepsReportTheLastEventTheyPassed) {
  // Ten frames of mode 7 (frame 20 + f, third value f): events 2 on frame 3
  // and 1 on frame 8.
  SequenceFrame frames[10] = {};
  for (u8 f = 0; f < 10; ++f) {
    frames[f].wSequence = 0xBEEF;  // not read
    frames[f].nMode = 7;
    frames[f].nFrame = static_cast<u8>(20 + f);
    frames[f].nDir = f;
  }
  frames[3].nEvent = 2;
  frames[8].nEvent = 1;
  const SkillSequence list = {frames, 10, 10};
  struct Case {
    i32 frame, previous;
    i32 mode, shown, value, event;
  };
  const Case cases[] = {
      {9 << 8, 5 << 8, 7, 29, 9, 1},           // frames 6-9 hold only frame 8's event
      {8 << 8, 8 << 8, 7, 28, 8, 1},           // unmoved: that frame's own
      {(8 << 8) + 0x80, 8 << 8, 7, 28, 8, 0},  // within frame 8: nothing passed
      {9 << 8, 9 << 8, 7, 29, 9, 0},
      {9 << 8, 1 << 8, 7, 29, 9, 1},           // two events passed: the last one
      {4 << 8, 1 << 8, 7, 24, 4, 2},
      {3 << 8, -1, 7, 23, 3, 2},               // from before the start
      {2 << 8, 7 << 8, 7, 22, 2, 0},           // wrapped: nothing after 7 up to 2
      {0, 0, 7, 20, 0, 0},
      {10 << 8, 5 << 8, 0, 0, 0, 0},           // at the count: nothing
      {(10 << 8) + 0x80, (10 << 8) + 0x80, 0, 0, 0, 0},
      {255 << 8, 0, 0, 0, 0, 0},
      {-256, -256, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    i32 mode = -1, shown = -1, value = -1, event = -1;
    SequenceGetFrameData(&list, c.frame, c.previous, &mode, &shown, &value, &event);
    EXPECT_EQ(mode, c.mode) << c.frame << " " << c.previous;
    EXPECT_EQ(shown, c.shown) << c.frame << " " << c.previous;
    EXPECT_EQ(value, c.value) << c.frame << " " << c.previous;
    EXPECT_EQ(event, c.event) << c.frame << " " << c.previous;
  }
  // A short list sharing its records: frame 8 lies past its count.
  const SkillSequence shortList = {frames, 8, 8};
  i32 mode = -1, shown = -1, value = -1, event = -1;
  SequenceGetFrameData(&shortList, 8 << 8, 5 << 8, &mode, &shown, &value, &event);
  EXPECT_EQ(mode + shown + value + event, 0);
  SequenceGetFrameData(&shortList, 7 << 8, 2 << 8, &mode, &shown, &value, &event);
  EXPECT_EQ(event, 2);
  SequenceGetFrameData(nullptr, 3 << 8, 3 << 8, &mode, &shown, &value, &event);
  EXPECT_EQ(mode + shown + value + event, 0);

  struct EventCase {
    const SkillSequence* list;
    i32 frame, event;
  };
  const EventCase events[] = {{&list, 8 << 8, 1}, {&list, (3 << 8) + 0xFF, 2}, {&list, 9 << 8, 0},
                              {&list, 10 << 8, 0}, {&shortList, 8 << 8, 0}, {nullptr, 8 << 8, 0},
                              {&list, -1, 0}};
  for (const EventCase& c : events) {
    i32 event2 = -1;
    SequenceGetFrameEvent(c.list, c.frame, &event2);
    EXPECT_EQ(event2, c.event) << c.frame;
  }
}

class SkillSequenceUnits : public itemtest::ItemKit {
 protected:
  void TearDown() override {
    if (m_row) m_row->nSeqnum = m_savedSeqnum;
    if (m_monster) *m_monster = m_savedMonster;
    ItemKit::TearDown();
  }
  // The unit uses a skill whose row has the sequence number.
  Skill* Using(Unit* u, i32 skillRow, i32 seqnum) {
    SkillsRecord* row = DataTablesGetSkillsRecord(skillRow);
    EXPECT_NE(row, nullptr);
    if (!m_row) {
      m_row = row;
      m_savedSeqnum = row->nSeqnum;
    }
    row->nSeqnum = static_cast<u8>(seqnum);
    if (!u->pSkills) u->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    m_skills.push_back(Skill{});
    Skill* s = &m_skills.back();
    s->pSkillsTxt = row;
    s->nOwnerId = -1;
    UnitSetUsedSkill(u, s);
    return s;
  }
  SkillsRecord* m_row = nullptr;
  u8 m_savedSeqnum = 0;
  MonStatsRecord* m_monster = nullptr;
  MonStatsRecord m_savedMonster{};
  std::deque<Skill> m_skills;
};

TEST_F(SkillSequenceUnits, PlayersTakeTheirWeaponClassesSequence) {
  struct Case {
    const char* right;
    i32 seqnum;
    i32 frames, rate;  // 0, 0: no sequence
  };
  const Case cases[] = {
      {"", 1, 13, 256},    // bare hands: the table's first row
      {"swd", 1, 16, 256},
      {"bow", 1, 0, 0},    // no such sequence for a bow
      {"bow", 4, 12, 256},
      {"", 4, 0, 0},
      {"", 0, 0, 0},       // a skill without a sequence
      {"", 24, 0, 0},      // a number past the table (the skills table's value)
      {"", 255, 0, 0},
  };
  for (const Case& c : cases) {
    Unit* p = NewPlayer(0);
    p->dwMode = 18;
    if (*c.right) {
      Unit* item = NewItem(c.right);
      ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(p->pInventory, item, 4));
      ITEMSDataSetBodyLocation(item, 4);
    }
    Using(p, 5, c.seqnum);
    const SkillSequence* list = UnitGetSkillSequence(p);
    EXPECT_EQ(list != nullptr, c.frames != 0) << c.right << " " << c.seqnum;
    EXPECT_EQ(UnitGetSkillSequenceFrames(p), c.frames) << c.right << " " << c.seqnum;
    EXPECT_EQ(UnitGetSkillSequenceRate(p), c.rate) << c.right << " " << c.seqnum;
    if (list) {
      EXPECT_EQ(list->nLength, c.frames);
    }
  }
  // No used skill, and the types without sequences.
  Unit* idle = NewPlayer(0);
  idle->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  EXPECT_EQ(UnitGetSkillSequence(idle), nullptr);
  EXPECT_EQ(UnitGetSkillSequenceRate(idle), 0);
  EXPECT_EQ(UnitGetSkillSequence(nullptr), nullptr);
  EXPECT_EQ(UnitGetSkillSequenceFrames(nullptr), 0);
  Unit* object = NewUnit(UNIT_OBJECT, 0);
  object->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  Using(object, 5, 1);
  EXPECT_EQ(UnitGetSkillSequence(object), nullptr);
}

TEST_F(SkillSequenceUnits, MonstersTakeTheirSlotsMonsterSequence) {
  m_monster = DataTablesGetMonStatsRecord(0);
  ASSERT_NE(m_monster, nullptr);
  m_savedMonster = *m_monster;
  Unit* m = NewUnit(UNIT_MONSTER, 0);
  Skill* s = Using(m, 5, 0);
  const u16 id = static_cast<u16>(SkillsGetSkillId(s));
  m_monster->wSkill[2] = id;
  m_monster->wSkillSequence[2] = 1;  // the kit's second sequence: two frames
  const SkillSequence* list = UnitGetSkillSequence(m);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, DataTablesGetMonSeqSequence(1));
  EXPECT_EQ(UnitGetSkillSequenceFrames(m), 2);
  EXPECT_EQ(UnitGetSkillSequenceRate(m), 256);
  i32 mode = 0, frame = 0, value = 0, event = 0;
  SequenceGetFrameData(list, 1 << 8, 0, &mode, &frame, &value, &event);
  EXPECT_EQ(event, 2);
  SequenceGetFrameData(list, 2 << 8, 1 << 8, &mode, &frame, &value, &event);  // past its two rows
  EXPECT_EQ(mode + frame + value + event, 0);
  // A slot without a sequence, and a class without a monster row.
  m_monster->wSkillSequence[2] = 0;
  EXPECT_EQ(UnitGetSkillSequence(m), nullptr);
  Unit* stray = NewUnit(UNIT_MONSTER, 100000);
  Using(stray, 5, 0);
  EXPECT_EQ(UnitGetSkillSequence(stray), nullptr);
}

}  // namespace

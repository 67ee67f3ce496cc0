// Unit animation: the per-tick advance over edge frame counts and loop
// starts, the events it records, the kit's one- and no-frame records,
// sequences and the frame queries.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"

namespace {

// Skill whose sequence has 13 frames, with an event on frame 8.
constexpr i32 kSequenceStrike = 38;
constexpr i32 kEdgeMonster = 8;  // the kit's one-frame (mode 10) and no-frame (mode 11) records

// The advance over a record of our own: no tables needed.
TEST(UnitAnimation, AdvanceOverEdgeCounts) {
  // Frames, rates and counts are fixed point with 8 fraction bits: 0x180 is one and a half frames.
  // Type, class and mode matter here because they select the loop start.
  struct Case {
    const char* what;
    u32 type;
    i32 cls;
    u32 mode;
    i32 frame, rate, count;
    std::vector<std::pair<i32, u8>> events;
    i32 frameAfter;
    u8 eventAfter;
  };
  // First row: 0x380 + 0x180 = 0x500, less the count 0x400, leaves 0x100. The rate is at least one
  // frame, so recording starts after frame 3; past the wrap, frames 0 and 1 are passed and the
  // later event, 3, stays. In the fast row, 0x7FFF wraps many times over a count of 0x100 and
  // leaves 0xFF.
  const Case cases[] = {
      {"wraps once, frames 0 and 1 recorded", UNIT_MONSTER, 0, 1, 0x380, 0x180, 0x400, {{0, 2}, {1, 3}}, 0x100, 3},
      {"frame 3 is not recorded again", UNIT_MONSTER, 0, 1, 0x380, 0x180, 0x400, {{3, 4}}, 0x100, 0},
      {"frames passed before the wrap", UNIT_MONSTER, 0, 1, 0x100, 0x380, 0x400, {{2, 1}, {3, 2}}, 0x080, 2},
      {"a slow rate records the frame it stays on", UNIT_MONSTER, 0, 1, 0x220, 0x40, 0x400, {{2, 1}}, 0x260, 1},
      {"event kinds beyond 4 are ignored", UNIT_MONSTER, 0, 1, 0, 0x100, 0x400, {{1, 5}}, 0x100, 0},
      {"no frames: rests on 0", UNIT_MONSTER, 0, 1, 0x300, 0x100, 0, {{0, 1}}, 0, 0},
      {"a negative count rests on 0", UNIT_MONSTER, 0, 1, 0x300, 0x100, -0x100, {{0, 1}}, 0, 0},
      {"one frame at loop start 1 restarts at 0", UNIT_PLAYER, 0, 7, 0, 0x100, 0x100, {{0, 1}}, 0, 1},
      {"loop start 1 within the count", UNIT_PLAYER, 0, 7, 0x300, 0x100, 0x400, {{1, 4}}, 0x100, 4},
      {"a fast rate over one frame", UNIT_MONSTER, 0, 1, 0, 0x7FFF, 0x100, {{0, 1}}, 0xFF, 1},
      {"no events past frame 143", UNIT_MONSTER, 0, 1, 143 << 8, 0x200, 200 << 8, {{143, 1}}, 145 << 8, 0},
  };
  for (const Case& c : cases) {
    AnimDataRecord record;
    std::memset(&record, 0, sizeof(record));
    for (auto [f, e] : c.events) record.abEvents[f] = e;
    Unit u;
    std::memset(static_cast<void*>(&u), 0, sizeof(u));
    u.eType = c.type;
    u.dwClassId = c.cls;
    u.dwMode = c.mode;
    u.pAnimData = &record;
    u.nAnimFrame = c.frame;
    u.nAnimRate = static_cast<i16>(c.rate);
    u.nFrameCount = c.count;
    // 9 is not a recordable event, so a row that expects 0 fails if the advance leaves the old
    // value standing.
    u.nAnimEvent = 9;
    UnitAdvanceAnimation(&u);
    EXPECT_EQ(u.nAnimFrame, c.frameAfter) << c.what;
    EXPECT_EQ(u.nAnimEvent, c.eventAfter) << c.what;
  }
}

// The advance as plainly written: the faster roads must agree with it.
void ReferenceAdvance(Unit* u) {
  u->nAnimEvent = 0;
  const i32 count = u->nFrameCount;
  // This return has to come before the loop below: with a count of 0 or less, taking the count off
  // would never bring the frame under it.
  if (count <= 0) {
    u->nAnimFrame = 0;
    return;
  }
  // The event table has 144 entries, so the range is cut there. A later frame overwrites an
  // earlier one, which leaves the last event passed in the tick.
  auto record = [u](i32 from, i32 to) {
    for (i32 f = from < 0 ? 0 : from; f <= to && f < 144; ++f) {
      const u8 e = u->pAnimData ? u->pAnimData->abEvents[f] : 0;
      if (e >= 1 && e <= 4) u->nAnimEvent = e;
    }
  };
  // At a rate of a whole frame or more the current frame was already recorded by the tick that
  // reached it, so recording starts at the next. A slower rate may stay on the frame and records
  // it again.
  i32 k = (u->nAnimFrame >> 8) + (u->nAnimRate >= 0x100 ? 1 : 0);
  i32 frame = u->nAnimFrame + u->nAnimRate;
  i32 loop = UnitGetLoopStartFrame(u) << 8;
  // A loop start at or past the count would give back at least as much as the wrap takes off, and
  // the loop would not end. With count 0x100 and loop start 1, the restart is therefore 0.
  if (loop >= count) loop = 0;
  while (frame >= count) {
    record(k, (count >> 8) - 1);
    frame = frame - count + loop;
    // After a wrap, recording restarts at frame 0 even when the frame itself restarts at a later
    // loop start.
    k = 0;
  }
  record(k, frame >> 8);
  u->nAnimFrame = frame;
}

TEST(UnitAnimation, AgreesWithThePlainAdvanceOverRandomUnits) {
  // The fixed seed gives the same units on every run, so a reported index can be reproduced.
  std::mt19937 rng(29);
  AnimDataRecord records[3];
  for (AnimDataRecord& r : records) {
    std::memset(&r, 0, sizeof(r));
    // About a quarter of the frames draw a value from 0 to 6, which includes 5 and 6, kinds the
    // advance must ignore.
    for (u8& e : r.abEvents) e = static_cast<u8>(rng() % 4 == 0 ? rng() % 7 : 0);
  }
  for (i32 i = 0; i < 20000; ++i) {
    Unit a;
    std::memset(static_cast<void*>(&a), 0, sizeof(a));
    a.eType = rng() % 3 == 0 ? UNIT_PLAYER : UNIT_MONSTER;
    a.dwMode = rng() % 20;
    a.pAnimData = rng() % 10 == 0 ? nullptr : &records[rng() % 3];
    // Most counts are below 24 frames, including 0; one in six can reach 199, past the end of the
    // 144-entry event table.
    const i32 frames = static_cast<i32>(rng() % 6 == 0 ? rng() % 200 : rng() % 24);
    // One count in eight may get a fraction, so wraps are also tried where the count is not a
    // whole number of frames.
    a.nFrameCount = frames * 256 + (rng() % 8 == 0 ? static_cast<i32>(rng() % 256) : 0);
    a.nAnimRate = static_cast<i16>(rng() % 4 == 0 ? rng() % 0x8000 : rng() % 0x300);
    // Starts may lie up to 0x300 beyond the count, so a unit can already be past its end before
    // the first tick.
    a.nAnimFrame = static_cast<i32>(rng() % static_cast<u32>(a.nFrameCount + 0x300 + 1));
    Unit b = a;
    // Several ticks in a row check that the state one advance leaves is a valid start for the
    // next.
    for (i32 t = 0; t < 4; ++t) {
      UnitAdvanceAnimation(&a);
      ReferenceAdvance(&b);
      ASSERT_EQ(a.nAnimFrame, b.nAnimFrame) << i << " tick " << t;
      ASSERT_EQ(a.nAnimEvent, b.nAnimEvent) << i << " tick " << t;
    }
  }
}

TEST(UnitAnimation, StepsAndQueries) {
  AnimDataRecord record;
  std::memset(&record, 0, sizeof(record));
  record.abEvents[143] = 2;
  Unit u;
  std::memset(static_cast<void*>(&u), 0, sizeof(u));
  u.eType = UNIT_MONSTER;
  u.pAnimData = &record;
  u.nFrameCount = 0x400;
  u.nAnimRate = 0x180;
  u.nAnimFrame = 0x300;
  EXPECT_EQ(UnitIsAnimFinished(&u), 1);
  UnitStepAnimFrame(&u);
  // 0x300 + 0x180 = 0x480, and taking off the count 0x400 leaves 0x80.
  EXPECT_EQ(u.nAnimFrame, 0x80);
  EXPECT_EQ(UnitIsAnimFinished(&u), 0);
  u.nAnimFrame = 0x500;
  UnitStepAnimFrameInLoop(&u, 2, 6);
  // 0x500 + 0x180 = 0x680 passes the loop end at frame 6. Going back by the loop's length of 4
  // frames gives 0x280.
  EXPECT_EQ(u.nAnimFrame, 0x280);
  i32 frame = 0, count = 0;
  UnitGetAnimFrame(&u, &frame, &count);
  EXPECT_EQ(frame, 2);
  EXPECT_EQ(count, 4);
  // With no unit the outputs are still written, so the 2 and 4 from the call above must turn to 0.
  UnitGetAnimFrameRaw(nullptr, &frame, &count);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(count, 0);
  // 143 is the last index of the event table; the indexes just outside it answer 0 instead of
  // reading past the array.
  EXPECT_EQ(UnitGetAnimEventAt(&u, 143), 2);
  EXPECT_EQ(UnitGetAnimEventAt(&u, 144), 0);
  EXPECT_EQ(UnitGetAnimEventAt(&u, -1), 0);
  u.nSeqFrame = 0x3A7;
  UnitSetAnimSeqFrame(&u, 9);
  // Only the whole frame is replaced; the fraction 0xA7 stays.
  EXPECT_EQ(u.nSeqFrame, 0x9A7);
  EXPECT_EQ(UnitGetAnimOrSeqMode(nullptr), 0u);
}

class UnitAnimationKit : public itemtest::ItemKit {
 protected:
  Unit* Mover(u32 type, i32 cls) {
    Unit* u = NewUnit(type, cls);
    u->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    StatsSetUnitStat(u, 67, 100, 0);
    StatsSetUnitStat(u, 68, 100, 0);
    return u;
  }
};

TEST_F(UnitAnimationKit, OneAndNoFrameRecordsEndEveryTick) {
  Unit* m = Mover(UNIT_MONSTER, kEdgeMonster);
  ASSERT_EQ(UnitSetMode(m, 10), 1);
  ASSERT_EQ(m->nFrameCount, 1 << 8);
  i32 events = 0;
  for (i32 t = 0; t < 50; ++t) {
    UnitAdvanceAnimation(m);
    // The frame must stay below the count after every tick, also when a single step covers the
    // whole animation.
    EXPECT_LT(m->nAnimFrame, m->nFrameCount);
    events += m->nAnimEvent != 0;
  }
  EXPECT_EQ(events, 50) << "the one frame carries an event, passed every tick";
  ASSERT_EQ(UnitSetMode(m, 11), 1);
  ASSERT_EQ(m->nFrameCount, 0);
  for (i32 t = 0; t < 50; ++t) {
    UnitAdvanceAnimation(m);
    EXPECT_EQ(m->nAnimFrame, 0);
    EXPECT_EQ(m->nAnimEvent, 0);
  }
}

TEST_F(UnitAnimationKit, SequenceRunsItsFramesAndEvents) {
  Unit* p = Mover(UNIT_PLAYER, 0);
  SkillsInitPlayerSkills(p);
  // The skill has to be set before the mode, because the mode change picks the sequence from the
  // skill in use.
  UnitSetUsedSkill(p, SkillsGetUnitSkill(p, kSequenceStrike));
  ASSERT_NE(UnitGetUsedSkill(p), nullptr);
  ASSERT_EQ(UnitSetMode(p, PLRMODE_SEQUENCE), 1);
  ASSERT_NE(p->hAnimSequence, nullptr);
  EXPECT_EQ(p->nSeqLength, 13 << 8);
  EXPECT_EQ(p->nFrameCount, 13 << 8);
  EXPECT_TRUE(p->dwFlags & UNIT_FLAG_SEQ_SWITCHED);
  // The unit's own mode is the sequence mode, but this query answers the mode shown by the current
  // sequence frame.
  EXPECT_EQ(UnitGetAnimOrSeqMode(p), 7u);
  EXPECT_EQ(UnitGetAnimEventAt(p, 8), 1);
  EXPECT_EQ(UnitGetAnimEventAt(p, 7), 0);
  // Replaces the rate the mode change computed, so that ticks and sequence frames can be compared
  // one to one.
  p->nSeqRate = 0x100;  // one sequence frame a tick
  i32 eventTick = -1, ticks = 0;
  // The limit of 100 ticks ends the loop if the sequence never reports its end; the tick count
  // check then fails.
  while (!UnitIsAnimFinished(p) && ticks < 100) {
    UnitAdvanceAnimation(p);
    ++ticks;
    EXPECT_FALSE(p->dwFlags & UNIT_FLAG_SEQ_SWITCHED) << "the shown mode stays 7";
    // The animation frame follows the sequence frame with its fraction dropped.
    EXPECT_EQ(p->nAnimFrame, p->nSeqFrame & ~0xFF);
    if (p->nAnimEvent) eventTick = ticks;
  }
  EXPECT_EQ(ticks, 13);
  EXPECT_EQ(eventTick, 8);
  // Leaving the mode ends the sequence.
  UnitSetMode(p, 1);
  EXPECT_EQ(p->hAnimSequence, nullptr);
  EXPECT_EQ(UnitGetAnimOrSeqMode(p), 1u);
  // A skill without a sequence plays the mode's own animation.
  UnitSetUsedSkill(p, SkillsGetUnitSkill(p, 0));
  UnitSetMode(p, PLRMODE_SEQUENCE);
  // The mode is the same as before and only the skill differs, so the missing sequence comes from
  // the skill.
  EXPECT_EQ(p->hAnimSequence, nullptr);
  EXPECT_GT(p->nFrameCount, 0);
}

}  // namespace

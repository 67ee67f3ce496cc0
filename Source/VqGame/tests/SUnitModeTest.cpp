// Unit modes: the frame schedules a mode's animation becomes, their
// reschedules, the one-frame change marks, the animation reset, the path
// target, portals and the host's summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "UnitKit.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillSequence.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMsg.h"

namespace {

// A player enters the world with its two periodic events; these tests count
// only the events they add themselves.
Unit* Quiet(KGAMEDATA* game, Unit* player) {
  // Left in place, these two would turn up in Events() and fail the exact list comparisons.
  EventRemoveUnitEventsOfType(game, player, PLAYER_EVENT_FIRST, 0);
  EventRemoveUnitEventsOfType(game, player, PLAYER_EVENT_PERIODIC, 0);
  return player;
}

// Not 0, so a mode can have begun three or five frames ago without its frame number falling below
// 0.
constexpr i32 kNow = 100;

// One scheduled event: frames after now, type, arguments.
struct Ev {
  // Counted from the game's current frame, so an event stored for frame -1 reads as -1 - kNow,
  // that is -101.
  i32 in;
  i32 type;
  u32 arg1, arg2;
  bool operator==(const Ev& o) const { return in == o.in && type == o.type && arg1 == o.arg1 && arg2 == o.arg2; }
};
// GoogleTest prints a failing Ev through this operator. It finds it by argument-dependent lookup,
// so the operator has to stay in the namespace of Ev.
std::ostream& operator<<(std::ostream& o, const Ev& e) {
  return o << "{+" << e.in << " t" << e.type << " " << e.arg1 << " " << e.arg2 << "}";
}

// An animation: its length and rate (8.8) and the codes of up to four of
// its frames (code 0 ends the list).
struct Code {
  u32 frame;
  u8 code;
};
// Both numbers are 8.8 fixed point: a length of 3 * F at rate F is three frames at one frame a
// step, and at F / 2 it takes six steps.
struct Anim {
  i32 length;
  i32 rate;
  Code codes[4];
  // Stops at the first code 0, so an entry behind a zero is not seen. An Anim written with {} for
  // its codes counts 0.
  u32 Count() const {
    u32 n = 0;
    while (n < 4 && codes[n].code) ++n;
    return n;
  }
};

// The tests give a unit an animation of their own, call the scheduling functions and read the
// unit's timed events back. An event of type 0 stands for a frame with a code, which is its first
// argument; type 1 is the end of the mode.
class SUnitMode : public srvtest::UnitKit {
 protected:
  // A monster (start frame 0) or a player in attack mode 7 (start frame 1)
  // playing the animation.
  Unit* Playing(const Anim& a, bool player = false) {
    // The animation fields are written last, after the mode is set, so nothing a mode change puts
    // into them is left when a test starts.
    Unit* u = player ? Quiet(m_game, New(UNIT_PLAYER, 0, SUNIT_CREATE_PLACE, PLRMODE_ATTACK1))
                     : New(UNIT_MONSTER, MonsterClass());
    // Entering the world made the player neutral: back into the attack.
    if (player && u) SUnitSetMode(m_game, u, PLRMODE_ATTACK1);
    auto& rec = m_records.emplace_back();
    std::memset(&rec, 0, sizeof(rec));
    // The frame number is the index into the table. Frames that are not named keep the 0 of the
    // memset and raise nothing.
    for (u32 i = 0; i < a.Count(); ++i) rec.abEvents[a.codes[i].frame] = a.codes[i].code;
    // The unit only borrows the record, which stays owned by m_records.
    u->pAnimData = &rec;
    // Without a sequence the schedule reads the record above. The sequence test sets one
    // afterwards to see it take precedence.
    u->hAnimSequence = nullptr;
    u->nFrameCount = a.length;
    u->nAnimRate = static_cast<i16>(a.rate);
    return u;
  }
  // The unit's events in the order added.
  std::vector<Ev> Events(Unit* u) const {
    std::vector<Ev> out;
    // The list has the newest event at its head, so the walk yields the reverse of the order added
    // and is turned round afterwards.
    for (const TimedEventRecord* r = u->pTimedEvents; r; r = r->pUnitNext)
      out.push_back({r->nFrame - m_game->nFrame, r->nType, r->dwArg1, r->dwArg2});
    std::reverse(out.begin(), out.end());
    return out;
  }
  void SetUp() override {
    UnitKit::SetUp();
    // Units keep pointers to these records. Growing past 64 would move the records and leave those
    // pointers dangling, so a test that calls Playing more often than that needs a larger number
    // here.
    m_records.reserve(64);
    m_game->nFrame = kNow;
  }
  std::vector<AnimDataRecord> m_records;
};

// GoogleTest runs suites whose names end in DeathTest before the others, so the halting checks
// have a suite of their own.
class SUnitModeDeathTest : public SUnitMode {};

// This is 1.0 on the 8.8 scale that lengths, rates and nAnimFrame share.
constexpr i32 F = 256;  // one frame

// The second argument of a frame event is the number of codes 1, 2 and 4 raised before it. Codes
// 1, 3, 2, 4 therefore carry 0, 0, 1, 2: code 3 gets 0 and does not move the count on.
TEST_F(SUnitMode, SchedulesTurnAnimationsIntoFrameEvents) {
  struct Case {
    const char* name;
    Anim anim;
    bool player;
    std::vector<Ev> events;
  };
  // A code at frame f falls due f * F / rate steps on. At two frames a step, frames 1 and 2 both
  // come at +1 and frame 3 at +2; at half a frame a step, frame 1 comes at +2. A code at frame 0
  // cannot fire in the current frame and comes at +1.
  const std::vector<Case> cases = {
      {"no events and no frame past the start: the end two frames on", {F, F, {}}, false, {{2, 1, 0, 0}}},
      {"codes 1, 2 and 4 count; code 3 has argument 0",
       {6 * F, F, {{1, 1}, {2, 3}, {3, 2}, {4, 4}}},
       false,
       {{1, 0, 1, 0}, {2, 0, 3, 0}, {3, 0, 2, 1}, {4, 0, 4, 2}, {6, 1, 0, 0}}},
      {"codes other than 1 to 4 add nothing", {3 * F, F, {{1, 5}, {2, 0xFF}}}, false, {{3, 1, 0, 0}}},
      {"frames from 144 on raise nothing",
       {200 * F, F, {{143, 1}, {150, 2}}},
       false,
       {{143, 0, 1, 0}, {200, 1, 0, 0}}},
      {"two frames a step", {6 * F, 2 * F, {{1, 1}, {2, 1}, {3, 2}}}, false,
       {{1, 0, 1, 0}, {1, 0, 1, 1}, {2, 0, 2, 2}, {3, 1, 0, 0}}},
      {"half a frame a step", {3 * F, F / 2, {{1, 1}}}, false, {{2, 0, 1, 0}, {6, 1, 0, 0}}},
      {"a player's attack starts at frame 1", {4 * F, F, {{0, 1}, {1, 2}}}, true, {{1, 0, 2, 0}, {3, 1, 0, 0}}},
      {"a long animation at the slowest rate is counted, not walked",
       {INT32_MAX, 1, {{0, 1}}},
       false,
       {{1, 0, 1, 0}, {(INT32_MAX - 1) + 1, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    Unit* u = Playing(c.anim, c.player);
    ASSERT_NE(u, nullptr);
    // The row's times rest on this start frame: the code at frame 0 is passed over, and the three
    // frames left of four put the end at +3.
    if (c.player) {
      ASSERT_EQ(UnitGetModeStartFrame(u), 1);
    }
    // The end of this row lies INT32_MAX frames ahead. Counted from 100 the sum would overflow an
    // i32, so the clock stands at 0.
    if (c.anim.rate == 1) m_game->nFrame = 0;
    SUnitScheduleModeEvents(m_game, u);
    EXPECT_EQ(Events(u), c.events) << c.name;
    // The beginning is stored as the current frame in 8.8, so frame 100 gives 25600.
    EXPECT_EQ(u->nAnimFrame, m_game->nFrame * F) << c.name;
    SUnitRemove(m_game, u);
    m_game->nFrame = kNow;
  }
}

TEST_F(SUnitMode, ARateOfZeroOrLessEndsNextFrameAndKeepsTheBeginning) {
  // Neither rate ever reaches the last frame, so no end can be worked out from it.
  for (i32 rate : {0, -256}) {
    Unit* u = Playing({4 * F, rate, {{1, 1}}});
    // An arbitrary mark: a schedule that wrote the beginning would replace it with kNow * F.
    u->nAnimFrame = 777;
    SUnitScheduleModeEvents(m_game, u);
    EXPECT_EQ(Events(u), (std::vector<Ev>{{1, 1, 0, 0}})) << rate;
    EXPECT_EQ(u->nAnimFrame, 777) << rate;
    // A restart takes the same way out. The list still holds one event, so the earlier end was
    // removed and not doubled.
    SUnitRestartModeEventsAt(m_game, u, 2);
    EXPECT_EQ(Events(u), (std::vector<Ev>{{1, 1, 0, 0}})) << rate;
  }
}

// The record below has code 2 at frame 2 and six frames, the sequence has code 1 at frame 1 and
// three. The expected events at +1 and +3 can therefore come only from the sequence.
TEST_F(SUnitMode, ASkillSequenceIsReadInPlaceOfTheAnimation) {
  MonSeqRecord frames[3] = {};
  frames[1].nEvent = 1;
  SkillSequence seq{frames, 3, 3};
  Unit* u = Playing({6 * F, F, {{2, 2}}});
  u->hAnimSequence = &seq;
  u->nSeqLength = 3 * F;
  u->nSeqRate = F;
  SUnitScheduleModeEvents(m_game, u);
  EXPECT_EQ(Events(u), (std::vector<Ev>{{1, 0, 1, 0}, {3, 1, 0, 0}}));
  // Frame -1 of a restart and the frames past the sequence read nothing.
  SUnitRescheduleModeEventsByPercent(m_game, u, 100);
  EXPECT_EQ(Events(u), (std::vector<Ev>{{1, 0, 1, 0}, {3, 1, 0, 0}}));
  // Starting from 9 shows that a frame outside the sequence writes 0 and does not leave the
  // variable as it was.
  i32 ev = 9;
  SequenceGetFrameEvent(&seq, -F, &ev);
  EXPECT_EQ(ev, 0);
  SequenceGetFrameEvent(&seq, 3 * F, &ev);
  EXPECT_EQ(ev, 0);
  // The sequence and its frames are locals of this test while the unit lives on, so the unit must
  // let go of them before they disappear.
  u->hAnimSequence = nullptr;
}

// In these rows the second argument is 0, unlike in a fresh schedule, where it counts the codes.
// The restart at frame 5 has one frame left and ends two frames on, just as the one-frame
// animation does in the schedule test.
TEST_F(SUnitMode, ReschedulesCountThePlayedFramesAgain) {
  // Six frames, one a step; the mode began three frames ago.
  const Anim anim{6 * F, F, {{1, 1}, {2, 3}, {3, 2}, {4, 4}}};
  struct Case {
    const char* name;
    void (*call)(KGAMEDATA*, Unit*);
    i32 began;  // the frame nAnimFrame names afterwards
    std::vector<Ev> events;
  };
  // A code is due at the new beginning plus its frame, but no earlier than +1. At 50 percent, 3 *
  // 50 / 100 = 1 elapsed frame counts, so the mode began at kNow - 1: code 1 at frame 1 would be
  // due now and moves to +1, code 3 at frame 2 is due at +1, and the end comes at 6 - 1 = +5.
  const std::vector<Case> cases = {
      {"100 percent: as just begun (frame -1 first)",
       [](KGAMEDATA* g, Unit* u) { SUnitRescheduleModeEventsByPercent(g, u, 100); },
       kNow,
       {{1, 0, 1, 0}, {2, 0, 3, 0}, {3, 0, 2, 0}, {4, 0, 4, 0}, {6, 1, 0, 0}}},
      {"0 percent: everything elapsed counts",
       [](KGAMEDATA* g, Unit* u) { SUnitRescheduleModeEventsByPercent(g, u, 0); },
       kNow - 3,
       {{1, 0, 3, 0}, {1, 0, 2, 0}, {1, 0, 4, 0}, {3, 1, 0, 0}}},
      {"50 percent: one of three frames",
       [](KGAMEDATA* g, Unit* u) { SUnitRescheduleModeEventsByPercent(g, u, 50); },
       kNow - 1,
       {{1, 0, 1, 0}, {1, 0, 3, 0}, {2, 0, 2, 0}, {3, 0, 4, 0}, {5, 1, 0, 0}}},
      {"a frame later", [](KGAMEDATA* g, Unit* u) { SUnitRescheduleModeEventsByFrames(g, u, 1); }, kNow - 2,
       {{1, 0, 1, 0}, {1, 0, 3, 0}, {1, 0, 2, 0}, {2, 0, 4, 0}, {4, 1, 0, 0}}},
      {"a thousand frames later: counted past the frames before 0",
       [](KGAMEDATA* g, Unit* u) { SUnitRescheduleModeEventsByFrames(g, u, 1000); },
       kNow + 997,
       {{998, 0, 1, 0}, {999, 0, 3, 0}, {1000, 0, 2, 0}, {1001, 0, 4, 0}, {1003, 1, 0, 0}}},
      {"restarted at frame 5: the end only", [](KGAMEDATA* g, Unit* u) { SUnitRestartModeEventsAt(g, u, 5); },
       kNow - 5,
       {{2, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    Unit* u = Playing(anim);
    // The beginning is set by hand, so three frames have elapsed without the clock being moved.
    u->nAnimFrame = (kNow - 3) * F;
    EventAddToUnit(m_game, u, 0, kNow + 1, 9, 9);  // the old schedule goes
    c.call(m_game, u);
    EXPECT_EQ(Events(u), c.events) << c.name;
    EXPECT_EQ(u->nAnimFrame, c.began * F) << c.name;
    SUnitRemove(m_game, u);
  }
}

TEST_F(SUnitMode, ASkillsRestartBringsTheActionFrameAgainOrKeepsTheTiming) {
  // Eight frames, one a step; the action (code 1) at frame 2, another code at
  // 5. Scheduled at kNow they fall at +2, +5 and the end at +8; the restart
  // comes three frames later. Times below are frames after kNow.
  const Anim anim{8 * F, F, {{2, 1}, {5, 2}}};
  struct Case {
    const char* name;
    i32 percent;
    i32 began;
    std::vector<std::array<i32, 3>> events;  // (when, type, code)
  };
  // At 33 percent the mode counts as begun at 1. The action at frame 2 would fall at 3, which is
  // now, so it comes at 4; the other code falls at 1 + 5 = 6 and the end at 1 + 8 = 9.
  const std::vector<Case> cases = {
      {"100: from the first frame, the action again three frames on", 100, 3, {{5, 0, 1}, {8, 0, 2}, {11, 1, 0}}},
      // The frame just played is read again at the next one (F = k - 1).
      {"0: what lies ahead keeps its time", 0, 0, {{4, 0, 1}, {5, 0, 2}, {8, 1, 0}}},
      {"33: two of the three frames count as run (3 x 67 / 100)", 33, 1, {{4, 0, 1}, {6, 0, 2}, {9, 1, 0}}},
  };
  for (const Case& c : cases) {
    Unit* u = Playing(anim);
    // A real schedule comes first, so the restart has pending events to replace; any left over
    // would show up in the list.
    SUnitScheduleModeEvents(m_game, u);
    m_game->nFrame += 3;
    SkillsRestartMode(u, c.percent);
    std::vector<std::array<i32, 3>> got;
    // Event times are relative to the moved clock. Adding the three frames that passed makes them
    // relative to kNow, as in the table.
    for (const Ev& e : Events(u)) got.push_back({e.in + 3, e.type, static_cast<i32>(e.arg1)});
    EXPECT_EQ(got, c.events) << c.name;
    EXPECT_EQ(u->nAnimFrame, (kNow + c.began) * F) << c.name;
    SUnitRemove(m_game, u);
    m_game->nFrame = kNow;
  }
  // A rate of 0 only ends the mode next frame, whatever the percent.
  for (i32 percent : {0, 50, 100}) {
    Unit* u = Playing({8 * F, 0, {{2, 1}}});
    EventAddToUnit(m_game, u, 0, kNow + 1, 9, 9);
    SkillsRestartMode(u, percent);
    EXPECT_EQ(Events(u), (std::vector<Ev>{{1, 1, 0, 0}})) << percent;
    SUnitRemove(m_game, u);
  }
  // A null unit is let through without a halt; the check is simply that the call returns.
  SkillsRestartMode(nullptr, 100);
}

TEST_F(SUnitMode, ReschedulesByFramesBelowOneChangeNothing) {
  Unit* u = Playing({6 * F, F, {{1, 1}}});
  u->nAnimFrame = 5 * F;
  EventAddToUnit(m_game, u, 0, kNow + 1, 9, 9);
  // INT32_MIN is included because it has no positive counterpart in an i32. The planted event and
  // the beginning both survive, so such a call does not even clear the old schedule.
  for (i32 n : {0, -3, INT32_MIN}) SUnitRescheduleModeEventsByFrames(m_game, u, n);
  EXPECT_EQ(Events(u), (std::vector<Ev>{{1, 0, 9, 9}}));
  EXPECT_EQ(u->nAnimFrame, 5 * F);
}

TEST_F(SUnitMode, ExtremeReschedulesEndAndReadOnlyTheirFrames) {
  struct Case {
    const char* name;
    void (*call)(KGAMEDATA*, Unit*);
  } cases[] = {
      {"restart at the largest frame", [](KGAMEDATA* g, Unit* u) { SUnitRestartModeEventsAt(g, u, INT32_MAX); }},
      {"restart at the smallest frame", [](KGAMEDATA* g, Unit* u) { SUnitRestartModeEventsAt(g, u, INT32_MIN); }},
      {"the most frames later", [](KGAMEDATA* g, Unit* u) { SUnitRescheduleModeEventsByFrames(g, u, INT32_MAX); }},
      {"percent at its lowest", [](KGAMEDATA* g, Unit* u) { SUnitRescheduleModeEventsByPercent(g, u, INT32_MIN); }},
      {"percent at its highest", [](KGAMEDATA* g, Unit* u) { SUnitRescheduleModeEventsByPercent(g, u, INT32_MAX); }},
  };
  for (const auto& c : cases) {
    // The first animation has a code at frame 143, far beyond its six frames. The second combines
    // the greatest length with the lowest rate, so walking it step by step would take about two
    // billion steps.
    for (const Anim& a : {Anim{6 * F, F, {{1, 1}, {143, 2}}}, Anim{INT32_MAX, 1, {{143, 1}}}}) {
      Unit* u = Playing(a);
      // With the beginning at the lowest value, the elapsed time is extreme as well, whatever the
      // call's own argument.
      u->nAnimFrame = INT32_MIN;
      c.call(m_game, u);
      u32 ends = 0, frames = 0;
      for (const Ev& e : Events(u)) {
        ends += e.type == 1;
        frames += e.type == 0;
        EXPECT_GE(e.in, 1) << c.name;
      }
      // Exact times are not compared here. What must hold is one end, no more frame events than
      // the animation has codes, and nothing due in the current frame or before it.
      EXPECT_EQ(ends, 1u) << c.name;
      EXPECT_LE(frames, a.Count()) << c.name;
      SUnitRemove(m_game, u);
    }
  }
}

TEST_F(SUnitMode, ModeEventsAreRemovedOrReplacedByAnEveryFrameEvent) {
  Unit* u = Playing({6 * F, F, {{1, 1}}});
  SUnitScheduleModeEvents(m_game, u);
  EventAddToUnit(m_game, u, 2, kNow + 3, 5, 0);
  // This replaces the pending type 0 events by a single one stored for frame -1. The end and the
  // foreign type 2 event stay, and keep their places in the list.
  SUnitSetEveryFrameModeEvent(m_game, u);
  EXPECT_EQ(Events(u), (std::vector<Ev>{{6, 1, 0, 0}, {3, 2, 5, 0}, {-1 - kNow, 0, 0, 0}}));
  // Types 0 and 1 both go, the every-frame event included; other types are left alone.
  SUnitRemoveModeEvents(m_game, u);
  EXPECT_EQ(Events(u), (std::vector<Ev>{{3, 2, 5, 0}}));
}

TEST_F(SUnitMode, AResetTakesTheModesAnimation) {
  Unit* m = New(UNIT_MONSTER, MonsterClass());
  // Values a reset has to overwrite; a fresh unit might hold zeros already.
  m->nAnimEvent = 3;
  m->nAnimFrame = 5 * F;
  SUnitResetAnimation(m);
  ASSERT_NE(m->pAnimData, nullptr);
  EXPECT_EQ(m->nAnimEvent, 0);
  EXPECT_EQ(m->nAnimFrame, 0);
  EXPECT_EQ(m->hAnimSequence, nullptr);
  EXPECT_EQ(m->nFrameCount, static_cast<i32>(m->pAnimData->dwFrames * F));
  // Mode 14 without a skill sequence plays the mode's own animation.
  m->dwMode = 14;
  SUnitResetAnimation(m);
  EXPECT_EQ(m->hAnimSequence, nullptr);
}

TEST_F(SUnitMode, ClearingChangesDropsTheMarksOfEachType) {
  // Bits set before and missing from the columns of what is left must be cleared. The bit 0x100
  // tells the types apart: it goes for players, monsters and objects but stays on items and
  // missiles.
  struct Case {
    u32 type;
    u32 flags, flagsEx;  // set before
    u32 flagsLeft, flagsExLeft;
  } cases[] = {
      {UNIT_PLAYER, 0x8511 | 0x100, (1u << 11) | (1u << 21) | 0x4, 0, 0x4},
      {UNIT_MONSTER, 0x8511 | 0x100 | 0x800, (1u << 12) | (1u << 16), 0, 0},
      {UNIT_OBJECT, 0x111, 0, 0, 0},
      {UNIT_ITEM, 0x1011 | 0x100, 0, 0x100, 0},
      {UNIT_MISSILE, 0x511 | 0x100, 0, 0x100, 0},
  };
  for (const Case& c : cases) {
    Unit* u = c.type == UNIT_MONSTER ? New(UNIT_MONSTER, MonsterClass()) : New(c.type, 0);
    ASSERT_NE(u, nullptr);
    // Bits the new unit has of its own are masked out of the comparison. The bits 0x11 are not
    // masked, so they must be gone even where creation set them.
    const u32 keep = u->dwFlags & ~c.flags & ~0x11u;
    u->dwFlags |= c.flags;
    u->dwFlagsEx |= c.flagsEx;
    // Bits named by the row are left out of the mask, so the player's 0x4 is compared and must
    // survive.
    const u32 keepEx = u->dwFlagsEx & ~c.flagsEx;
    const u8 msg[3] = {1, 2, 3};
    // Gives both queue pointers something to lose.
    SUnitMsgQueue(u, msg, sizeof(msg));
    if (c.type == UNIT_MONSTER) MonsterSetDataFlags(u, 1, 1);
    if (c.type == UNIT_ITEM) ITEMSDataSetFlags(u, 0x2020, 1);
    SUnitClearChanges(m_game, u);
    EXPECT_EQ(u->dwFlags & ~keep, c.flagsLeft) << c.type;
    EXPECT_EQ(u->dwFlagsEx & ~keepEx, c.flagsExLeft) << c.type;
    EXPECT_EQ(u->pFirstQueuedMsg, nullptr);
    EXPECT_EQ(u->pLastQueuedMsg, nullptr);
    if (c.type == UNIT_PLAYER) {
      EXPECT_EQ(StatsGetUnitStat(u, 29, 0), -1);
    }
    if (c.type == UNIT_MONSTER) {
      EXPECT_EQ(MonsterTestDataFlag(u, 1), 0);
    }
    if (c.type == UNIT_ITEM) {
      EXPECT_EQ(ITEMSDataTestFlags(u, 0x2020), 0u);
    }
  }
}

TEST_F(SUnitMode, APendingEventMarksTheUnit) {
  Unit* u = New(UNIT_OBJECT, 0);
  // Emptied first, so that finding the unit at the head of the list proves that the call put it
  // there.
  RoomClearChangedUnits(UnitGetRoom(u));
  SUnitSetEventId(u, 20, 7);
  EXPECT_EQ(u->wPendingEvent, 20);
  EXPECT_EQ(u->dwPendingEventArg, 7u);
  EXPECT_TRUE(u->dwFlags & SUNIT_FLAG_PENDING_EVENT);
  EXPECT_EQ(UnitGetRoom(u)->ptChangedUnits, u);
}

TEST_F(SUnitMode, APathTargetIsDroppedWhenGoneWornOrTheUnitItself) {
  Unit* p = Quiet(m_game, New(UNIT_PLAYER, 0));
  Unit* item = New(UNIT_ITEM, 0, SUNIT_CREATE_PLACE, ITEM_MODE_ON_GROUND);
  Unit* loose = New(UNIT_ITEM, 0, 0);  // not in the store
  auto* path = static_cast<UnitPath*>(p->hPath);
  struct Case {
    const char* name;
    Unit* target;
    u32 itemMode;
    Unit* kept;
  } cases[] = {
      {"an item on the ground", item, ITEM_MODE_ON_GROUND, item},
      {"an item now worn", item, ITEM_MODE_BODY, nullptr},
      {"an item now in the belt", item, ITEM_MODE_BELT, nullptr},
      {"a unit the store does not hold", loose, ITEM_MODE_ON_GROUND, nullptr},
      {"the unit itself", p, ITEM_MODE_ON_GROUND, nullptr},
  };
  for (const Case& c : cases) {
    // One item serves several rows, so its mode is set anew each time; the rows with another
    // target do not depend on it.
    item->dwMode = c.itemMode;
    PathSetTargetUnit(path, c.target);
    EXPECT_EQ(SUnitGetTargetUnit(m_game, p), c.kept) << c.name;
    // A refused target is also cleared in the path, with one exception: a unit targeting itself
    // gets null back while its path still names it.
    EXPECT_EQ(PathGetTargetUnit(path), c.target == p ? p : c.kept) << c.name;
  }
  // The store does not hold this item, so the test removes it itself.
  SUnitRemove(m_game, loose);
}

TEST_F(SUnitMode, PortalsNameEachOtherAndTheirRooms) {
  Unit* a = New(UNIT_OBJECT, 0);
  Unit* b = New(UNIT_OBJECT, 0);
  SUnitLinkPortals(a, b);
  auto* da = static_cast<ObjectData*>(a->uTypeData);
  auto* db = static_cast<ObjectData*>(b->uTypeData);
  RoomCoords cb{};
  // The partner's tile position is that of the room it stands in, not of the object.
  DungeonGetRoomCoords(UnitGetRoom(b), &cb);
  EXPECT_EQ(da->nPartnerX, UnitGetX(b));
  EXPECT_EQ(da->nPartnerY, UnitGetY(b));
  EXPECT_EQ(db->nPartnerX, UnitGetX(a));
  EXPECT_EQ(da->nPartnerTileX, cb.nTileX);
  EXPECT_EQ(da->nPartnerTileY, cb.nTileY);
  da->nObjectCode1 = static_cast<u8>(DungeonGetTownLevelId(0));
  // The lookup is tried with a town level in the object code and the partner as owner, both set by
  // hand after the linking.
  UnitSetOwnerTypeAndId(a, UNIT_OBJECT, b->dwUnitId);
  EXPECT_EQ(SUnitGetPortalPartner(m_game, a), b);
}

TEST_F(SUnitMode, TheSummaryNamesPlayersAndKeepsTheReservedWord) {
  Unit* p = Quiet(m_game, New(UNIT_PLAYER, 3, SUNIT_CREATE_PLACE, 1, 0, true));
  PlayerSetName(p, "Edrun");
  UnitSetOwnerTypeAndId(p, 1, 42);
  SUnitSummary s;
  // The fill makes untouched bytes recognisable: the reserved word must still read 0x5A5A5A5A
  // after the call.
  std::memset(&s, 0x5A, sizeof(s));
  SUnitGetSummary(p, &s);
  EXPECT_EQ(s.dwType, 0u);
  EXPECT_EQ(s.dwClassId, 3u);
  EXPECT_EQ(s.dwUnitId, p->dwUnitId);
  EXPECT_EQ(s.dwMode, p->dwMode);
  EXPECT_EQ(s.dwX, static_cast<u32>(UnitGetX(p)));
  EXPECT_EQ(s.dwOwnerType, 1u);
  EXPECT_EQ(s.dwOwnerId, 42u);
  EXPECT_EQ(s.dwReserved, 0x5A5A5A5Au);
  EXPECT_STREQ(s.szName, "Edrun");
  // The summary is reused with the player's name still in it, so an empty name shows that it was
  // overwritten.
  SUnitGetSummary(New(UNIT_OBJECT, 0), &s);
  EXPECT_STREQ(s.szName, "");
}

TEST_F(SUnitModeDeathTest, NullUnitsAndPathsHalt) {
  Unit* object = New(UNIT_OBJECT, 0);
  Unit* loose = New(UNIT_MONSTER, MonsterClass(), 0);  // no path
  EXPECT_HALTS(SUnitSetEventId(nullptr, 1, 0));
  EXPECT_HALTS(SUnitClearChanges(m_game, nullptr));
  EXPECT_HALTS(SUnitResetAnimation(nullptr));
  EXPECT_HALTS(SUnitValidatePathTarget(m_game, loose));
  // Here the unit is valid and the game is null, which must halt too.
  EXPECT_HALTS(SUnitValidatePathTarget(nullptr, object));
  EXPECT_HALTS(SUnitLinkPortals(object, nullptr));
  EXPECT_HALTS(SUnitGetSummary(object, nullptr));
  EXPECT_HALTS(SUnitGetOperateByte(nullptr));
  SUnitRemove(m_game, loose);
}

}  // namespace

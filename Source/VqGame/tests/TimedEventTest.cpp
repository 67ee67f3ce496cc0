// Timed events: when and in which order a frame runs them, what handlers may
// do to the lists they run from, the removals, and the record blocks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UnitKit.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// A player enters the world with its two periodic events; these tests count
// only the events they add themselves.
Unit* Quiet(KGAMEDATA* game, Unit* player) {
  // Argument 0 matches every event of the type, whatever argument it was added with.
  EventRemoveUnitEventsOfType(game, player, PLAYER_EVENT_FIRST, 0);
  EventRemoveUnitEventsOfType(game, player, PLAYER_EVENT_PERIODIC, 0);
  return player;
}

// One run as a handler sees it.
struct Ran {
  i32 frame;
  u32 unitType, unitId;
  i32 type;
  u32 arg1, arg2;
  // Lets whole run lists be compared at once, so a wrong order fails just like a missing run.
  bool operator==(const Ran& o) const {
    return frame == o.frame && unitType == o.unitType && unitId == o.unitId && type == o.type && arg1 == o.arg1 &&
           arg2 == o.arg2;
  }
};

// Googletest prints a failed comparison through this operator, found because it shares a namespace
// with Ran.
std::ostream& operator<<(std::ostream& o, const Ran& r) {
  return o << "{" << r.frame << " " << r.unitType << ":" << r.unitId << " type " << r.type << " " << r.arg1 << " "
           << r.arg2 << "}";
}

class TimedEvent : public srvtest::UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    s_self = this;
    EventSetStandInReporter(&TimedEvent::Seen, this);
  }
  void TearDown() override {
    // The reporter and s_self go before the base teardown, so nothing run there can reach this
    // fixture's lists.
    EventSetStandInReporter(nullptr, nullptr);
    s_self = nullptr;
    UnitKit::TearDown();
  }
  // Copies everything it needs from the unit before calling m_act, because the action may remove
  // the unit. Recording first also keeps the run in the list whatever the action does.
  static void Seen(void* self, KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
    auto* t = static_cast<TimedEvent*>(self);
    t->m_runs.push_back({game->nFrame, UnitGetType(unit), UnitGetId(unit), type, arg1, arg2});
    if (t->m_act) t->m_act(unit, type, arg1);
  }
  // A callback that does what the test's m_act says, after recording the run.
  static void Acting(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
    Seen(s_self, game, unit, type, arg1, arg2);
  }
  void Frames(i32 n) {
    for (i32 i = 0; i < n; ++i) {
      // The frame advances before it is run, so from frame 10 the first pass runs what is due at
      // 11.
      m_game->nFrame += 1;
      EventRunFrame(m_game);
    }
  }
  // One unit of each type that has events: player, monster, object, missile, item.
  std::vector<Unit*> OneOfEach() {
    // The index in this vector equals the unit type number seen in the runs: 0 player, 1 monster,
    // 2 object, 3 missile, 4 item.
    return {Quiet(m_game, New(UNIT_PLAYER, 0)), New(UNIT_MONSTER, MonsterClass()), New(UNIT_OBJECT, 0),
            New(UNIT_MISSILE, 0), New(UNIT_ITEM, 0)};
  }
  // Walks the blocks and not the event lists, so a record that was unlinked but never freed is
  // still counted.
  u32 CountRecords() const {
    u32 n = 0;
    for (const EventBlock* b = m_game->pEvents->pBlocks; b; b = b->pNext)
      for (const TimedEventRecord& r : b->aRecords) n += r.wFlags != EVENT_FLAGS_FREE;
    return n;
  }

  static inline TimedEvent* s_self = nullptr;
  std::vector<Ran> m_runs;
  // Actions capture locals of a test by reference, so tests clear this before those locals go.
  std::function<void(Unit*, i32, u32)> m_act;
};

// Googletest runs suites whose names end in DeathTest ahead of the others, so these checks get a
// fixture name of their own.
class TimedEventDeathTest : public TimedEvent {};

TEST_F(TimedEvent, FramesRunWhatIsDueInClassAndAddOrder) {
  struct Case {
    const char* name;
    // Adds the events to the five units (player, monster, object, missile,
    // item) at frame 10, then runs `frames`.
    std::function<void(KGAMEDATA*, const std::vector<Unit*>&)> add;
    i32 frames;
    std::vector<Ran> runs;
  };
  const std::vector<Case> cases = {
      // Type 14 reaches the objects' report of types without a handler.
      {"an event for the current frame runs in the next",
       [](KGAMEDATA* g, const std::vector<Unit*>& u) { EventAddToUnit(g, u[2], 14, 10, 1, 0); },
       2,
       {{11, 2, 1, 14, 1, 0}}},
      {"a past frame is the next frame",
       [](KGAMEDATA* g, const std::vector<Unit*>& u) { EventAddToUnit(g, u[2], 14, -5, 1, 0); },
       2,
       {{11, 2, 1, 14, 1, 0}}},
      {"an event due at f + 64 shares f's slot and waits",
       [](KGAMEDATA* g, const std::vector<Unit*>& u) {
         // 76 and 12 leave the same remainder by 64, so both events share a slot. The later one is
         // added first and so stands in front: a frame must step over it to reach the one that is
         // due. Seventy frames from 10 reach 80, enough to see it run at 76.
         EventAddWithCallback(g, u[1], 5, 12 + 64, Acting, 2, 0);
         EventAddWithCallback(g, u[1], 5, 12, Acting, 1, 0);
       },
       70,
       {{12, 1, 1, 5, 1, 0}, {76, 1, 1, 5, 2, 0}}},
      {"one class's events of a frame run in the order added",
       [](KGAMEDATA* g, const std::vector<Unit*>& u) {
         for (u32 i = 1; i <= 3; ++i) EventAddWithCallback(g, u[2], 5, 11, Acting, i, 0);
       },
       1,
       {{11, 2, 1, 5, 1, 0}, {11, 2, 1, 5, 2, 0}, {11, 2, 1, 5, 3, 0}}},
      // A callback of type 5 runs in every class (the players' frame and end
      // events are the player modes' own).
      {"missiles, players, monsters, objects, items",
       [](KGAMEDATA* g, const std::vector<Unit*>& u) {
         // Added from the item down to the player, so the expected order 3, 0, 1, 2, 4 can come
         // neither from the order of adding nor from the type numbers.
         for (i32 t = 4; t >= 0; --t) EventAddWithCallback(g, u[static_cast<u32>(t)], 5, 11, Acting, 0, 0);
       },
       1,
       {{11, 3, 1, 5, 0, 0}, {11, 0, 1, 5, 0, 0}, {11, 1, 1, 5, 0, 0}, {11, 2, 1, 5, 0, 0}, {11, 4, 1, 5, 0, 0}}},
      {"every-frame events run each frame, newest first, before the slot",
       [](KGAMEDATA* g, const std::vector<Unit*>& u) {
         // Type 14 is reported by the objects.
         EventAddToUnit(g, u[2], 14, 12, 9, 0);
         // Two ways to add the same kind of event. The one added second runs first, and at frame
         // 12 both come before the slot's event with argument 9.
         EventAddEveryFrameToUnit(g, u[2], 14, 1, 0);
         EventAdd(14, EVENT_EVERY_FRAME, g, u[2], nullptr, 2, 0);
       },
       2,
       {{11, 2, 1, 14, 2, 0}, {11, 2, 1, 14, 1, 0}, {12, 2, 1, 14, 2, 0}, {12, 2, 1, 14, 1, 0},
        {12, 2, 1, 14, 9, 0}}},
      {"types of 15 and more add nothing",
       [](KGAMEDATA* g, const std::vector<Unit*>& u) {
         // A refused type returns null; the valid event added afterwards shows that the lists
         // still work.
         EXPECT_EQ(EventAddToUnit(g, u[1], 15, 11, 0, 0), nullptr);
         EXPECT_EQ(EventAddEveryFrameToUnit(g, u[1], 200, 0, 0), nullptr);
         EventAddToUnit(g, u[2], 14, 11, 0, 0);
       },
       1,
       {{11, 2, 1, 14, 0, 0}}},
  };
  for (const Case& c : cases) {
    // The old world is destroyed before the new one is built; a plain assignment would have both
    // alive for a moment. A new world also starts its unit ids at 1 again, which the expected runs
    // rely on.
    m_world.reset();
    m_world = std::make_unique<vqsrv::UnitWorld>();
    m_game = m_world->Game();
    m_runs.clear();
    m_game->nFrame = 10;
    const std::vector<Unit*> units = OneOfEach();
    c.add(m_game, units);
    Frames(c.frames);
    EXPECT_EQ(m_runs, c.runs) << c.name;
  }
}

TEST_F(TimedEvent, HandlersChangeTheListsTheyRunFrom) {
  struct Case {
    const char* name;
    // What the handler of the run with argument 1 == 1 does; events a1 1..3
    // are added to one object, due at frame 1.
    std::function<void(KGAMEDATA*, Unit*, TimedEventRecord* const*)> act;
    std::vector<u32> ranNow;    // arg1 of the runs of frame 1
    std::vector<u32> ranLater;  // of frames 2 to 70
  };
  const std::vector<Case> cases = {
      {"removing its own event", [](KGAMEDATA* g, Unit*, TimedEventRecord* const* r) { EventRemove(g, r[0]); },
       {1, 2, 3},
       {}},
      {"removing the next of the list", [](KGAMEDATA* g, Unit*, TimedEventRecord* const* r) { EventRemove(g, r[1]); },
       {1, 3},
       {}},
      {"adding for this frame goes to the next",
       [](KGAMEDATA* g, Unit* u, TimedEventRecord* const*) { EventAddWithCallback(g, u, 0, g->nFrame, Acting, 7, 0); },
       {1, 2, 3},
       {7}},
      {"adding 64 frames on lands behind the list being walked",
       [](KGAMEDATA* g, Unit* u, TimedEventRecord* const*) {
         // Added at frame 1, it is due at 65, which falls into the very slot being walked. It must
         // wait for its own frame and not run in this pass.
         EventAddWithCallback(g, u, 0, g->nFrame + 64, Acting, 8, 0);
       },
       {1, 2, 3},
       {8}},
  };
  for (const Case& c : cases) {
    m_world.reset();
    m_world = std::make_unique<vqsrv::UnitWorld>();
    m_game = m_world->Game();
    m_runs.clear();
    Unit* object = New(UNIT_OBJECT, 0);
    TimedEventRecord* records[3];
    for (u32 i = 0; i < 3; ++i) records[i] = EventAddWithCallback(m_game, object, 0, 1, Acting, i + 1, 0);
    // The condition on argument 1 keeps the events added by an action, with 7 or 8, from
    // triggering the action again.
    m_act = [&](Unit* u, i32, u32 arg1) {
      if (arg1 == 1) c.act(m_game, u, records);
    };
    Frames(1);
    std::vector<u32> now, later;
    for (const Ran& r : m_runs) now.push_back(r.arg1);
    m_runs.clear();
    // Frames 2 to 70 cover both the next frame and frame 65, where the event added 64 frames on
    // runs.
    Frames(69);
    for (const Ran& r : m_runs) later.push_back(r.arg1);
    EXPECT_EQ(now, c.ranNow) << c.name;
    EXPECT_EQ(later, c.ranLater) << c.name;
    // Every record is freed exactly once, including one that its own handler had already removed.
    EXPECT_EQ(CountRecords(), 0u) << c.name;
  }
  m_act = nullptr;
}

TEST_F(TimedEvent, AnEveryFrameEventRemovingItselfRunsOnceMore) {
  Unit* p = Quiet(m_game, New(UNIT_PLAYER, 0));
  TimedEventRecord* r = EventAddEveryFrameWithCallback(m_game, p, 2, Acting, 1, 0);
  u32 calls = 0;
  m_act = [&](Unit*, i32, u32) {
    // Removes the event during its second run. That run still completes, and frames 3 and 4 must
    // not call it again.
    if (++calls == 2) EventRemove(m_game, r);
  };
  Frames(4);
  EXPECT_EQ(calls, 2u);
  // The unit's own chain is empty as well, which holds because Quiet took away the events it
  // entered the world with.
  EXPECT_EQ(p->pTimedEvents, nullptr);
  m_act = nullptr;
}

TEST_F(TimedEvent, AHandlerFreeingItsOwnUnitLeavesNoRecordBehind) {
  for (bool everyFrame : {false, true}) {
    std::vector<Unit*> units = OneOfEach();
    Unit* victim = units[1];
    // Relative to the current frame, as both passes use the same game and the second starts ten
    // frames later.
    const i32 due = m_game->nFrame + 1;
    // The victim's other events, the next in the same list among them.
    if (everyFrame) EventAddEveryFrameWithCallback(m_game, victim, 3, Acting, 1, 0);
    else EventAddWithCallback(m_game, victim, 3, due, Acting, 1, 0);
    EventAddWithCallback(m_game, victim, 3, due, Acting, 2, 0);
    EventAddToUnit(m_game, victim, 4, due + 5, 3, 0);
    // Objects run after monsters in a frame, so this event shows that the walk goes on after the
    // victim is gone.
    EventAddToUnit(m_game, units[2], 14, due, 4, 0);  // an object after the monster (a type without handler)
    m_act = [&](Unit* u, i32, u32 arg1) {
      // Removes the unit while its event is running. Its events 2 and 3 go with it, which leaves 1
      // and 4 as the runs expected.
      if (arg1 == 1) SUnitRemove(m_game, u);
    };
    m_runs.clear();
    Frames(10);
    std::vector<u32> ran;
    for (const Ran& r : m_runs) ran.push_back(r.arg1);
    EXPECT_EQ(ran, (std::vector<u32>{1, 4})) << everyFrame;
    EXPECT_EQ(CountRecords(), 0u) << everyFrame;
    // Clears the other units, so the second pass begins without units or events from the first.
    for (Unit* u : units)
      if (u != victim) SUnitRemove(m_game, u);
  }
  m_act = nullptr;
}

TEST_F(TimedEvent, RemovalsPickByTypeArgumentAndCallback) {
  // Type 14 has no object handler, so each run is reported.
  Unit* m = New(UNIT_OBJECT, 0);
  // All events are due at frame 5, so the five frames run below reach them in the last one.
  auto add = [&](i32 type, u32 arg1, EventCallback cb) { EventAddWithCallback(m_game, m, type, 5, cb, arg1, 0); };
  struct Case {
    const char* name;
    std::function<void()> remove;
    std::vector<u32> left;  // arg1 of what runs afterwards
  };
  // For argument 0 the type's events 1, 2 and 3 all go, while a given argument takes just its
  // match. A null callback is matched like any other: it removes 1 and 3, which were added without
  // one, and leaves 2.
  const std::vector<Case> cases = {
      {"of a type with argument 1", [&] { EventRemoveUnitEventsOfType(m_game, m, 14, 2); }, {1, 3, 9}},
      {"all of a type for argument 0", [&] { EventRemoveUnitEventsOfType(m_game, m, 14, 0); }, {9}},
      {"of a type by callback", [&] { EventRemoveUnitEventsByCallback(m_game, m, 14, nullptr); }, {2, 9}},
      {"everything", [&] { EventRemoveAllUnitEvents(m_game, m); }, {}},
  };
  for (const Case& c : cases) {
    // Set back so that frame 5 lies ahead again. Whatever the last case left has already run, so
    // no event carries over.
    m_game->nFrame = 0;
    add(14, 1, nullptr);
    add(14, 2, Acting);
    add(14, 3, nullptr);
    // Another type, heard through its own callback.
    add(7, 9, Acting);
    c.remove();
    m_runs.clear();
    Frames(5);
    std::vector<u32> ran;
    for (const Ran& r : m_runs) ran.push_back(r.arg1);
    EXPECT_EQ(ran, c.left) << c.name;
  }
}

TEST_F(TimedEvent, NextFrameOfATypeIgnoresEveryFrameEvents) {
  Unit* p = Quiet(m_game, New(UNIT_PLAYER, 0));
  EXPECT_EQ(EventGetNextFrameOfType(p, 1), 0);
  // An every-frame event has no due frame to report, so the answer stays 0, the value for none.
  EventAddEveryFrameToUnit(p->pGame, p, 1, 0, 0);
  EXPECT_EQ(EventGetNextFrameOfType(p, 1), 0);
  EventAddToUnit(m_game, p, 1, 40, 0, 0);
  EventAddToUnit(m_game, p, 1, 30, 0, 0);
  EventAddToUnit(m_game, p, 2, 20, 0, 0);
  // The earliest of the type wins though it was added last, and the type 2 event at 20 does not
  // count.
  EXPECT_EQ(EventGetNextFrameOfType(p, 1), 30);
  EXPECT_EQ(EventGetNextFrameOfType(nullptr, 1), 0);
}

TEST_F(TimedEvent, RecordsComeFromBlocksOf600AndAreReused) {
  Unit* missile = New(UNIT_MISSILE, 0);
  // The events are spread over frames 2, 3 and 4, 500 in each, so the four frames below run them
  // all. 1500 records at 600 a block need 3 blocks, the last one half used.
  for (u32 i = 0; i < 1500; ++i) EventAddToUnit(m_game, missile, 1, 2 + static_cast<i32>(i % 3), i, 0);
  u32 blocks = 0;
  for (const EventBlock* b = m_game->pEvents->pBlocks; b; b = b->pNext) ++blocks;
  EXPECT_EQ(blocks, 3u);
  Frames(4);
  EXPECT_EQ(m_runs.size(), 1500u);
  // Within a frame the order added.
  for (std::size_t i = 1; i < m_runs.size(); ++i) {
    // Arguments rise in the order of adding, so within one frame each run must have a higher
    // argument than the one before.
    if (m_runs[i].frame == m_runs[i - 1].frame) {
      EXPECT_GT(m_runs[i].arg1, m_runs[i - 1].arg1);
    }
  }
  for (u32 i = 0; i < 1500; ++i) EventAddToUnit(m_game, missile, 1, 10, i, 0);
  blocks = 0;
  for (const EventBlock* b = m_game->pEvents->pBlocks; b; b = b->pNext) ++blocks;
  // The count stays at 3, so all 1500 new events took records that the finished ones had given
  // back.
  EXPECT_EQ(blocks, 3u);
  EXPECT_EQ(CountRecords(), 1500u);
}

TEST_F(TimedEvent, AMonsterInState54LosesItWhenItGetsAnAiEvent) {
  Unit* m = New(UNIT_MONSTER, MonsterClass());
  UnitSetState(m, 54, 1);
  // Adding the event is enough to clear the state; no frame has been run yet.
  EventAddToUnit(m_game, m, 2, 5, 0, 0);
  EXPECT_EQ(UnitHasState(m, 54), 0);
  EXPECT_EQ(EventGetNextFrameOfType(m, 2), 5);
  // Other types leave the state alone.
  UnitSetState(m, 54, 1);
  EventAddToUnit(m_game, m, 1, 5, 0, 0);
  EXPECT_EQ(UnitHasState(m, 54), 1);
}

TEST_F(TimedEventDeathTest, EventsNeedAUnitWithAClassAndALiveRecord) {
  // A room tile is a unit of a type that has no event class, so adding to it halts just as adding
  // to no unit does.
  Unit* tile = New(UNIT_ROOMTILE, 0, SUNIT_CREATE_PLACE);
  EXPECT_HALTS(EventAddToUnit(m_game, nullptr, 1, 5, 0, 0));
  EXPECT_HALTS(EventAddToUnit(m_game, tile, 1, 5, 0, 0));
  Unit* p = Quiet(m_game, New(UNIT_PLAYER, 0));
  TimedEventRecord* r = EventAddToUnit(m_game, p, 1, 5, 0, 0);
  EventRemove(m_game, r);
  // A removed record stays in its block marked free, so the second removal can recognise it and
  // halts instead of unlinking it twice.
  EXPECT_HALTS(EventRemove(m_game, r));
  EXPECT_HALTS(EventRunFrame(nullptr));
}

}  // namespace

// The sound system's lifecycle and tick, its frame counter, and the client
// random numbers drawn from the controlled unit's seed.
#include <gtest/gtest.h>

#include "SoundKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonTypes.h"

namespace {

using soundkit::Row;

// Checks the small helpers without the sound library, then runs a whole game from init to
// shutdown. The random draws advance the seed of the controlled unit, so that test installs one
// and compares seeds before and after. The lifecycle test passes Record as the event sink and
// compares all lines in gEvents at once, which also fixes the order of loads and unloads.
std::vector<std::string> gEvents;
// Keeps a copy of the text, so the line need not outlive the call.
void Record(const char* line) { gEvents.push_back(line); }

class SoundSystem : public soundkit::SoundWorld {};

TEST_F(SoundSystem, ClientRandomDrawsFromTheControlledUnit) {
  // Without a controlled unit nothing is drawn.
  EXPECT_EQ(ClientRandom(10), 0u);
  Control(99);
  const SeedRecord start = m_player.tSeed;
  // A bound of 0 or less gives 0 and leaves the seed alone. A bound of 1 can give nothing but 0
  // either, yet it uses up a roll.
  EXPECT_EQ(ClientRandom(0), 0u);
  EXPECT_EQ(ClientRandom(-4), 0u);
  EXPECT_EQ(m_player.tSeed.dwLow, start.dwLow);
  EXPECT_EQ(ClientRandom(1), 0u);
  EXPECT_NE(m_player.tSeed.dwLow, start.dwLow);
  // The draw is the seed's own roll.
  SeedRecord copy = m_player.tSeed;
  // The copy rolls beside the unit's seed; the second comparison holds only if both advanced
  // alike.
  EXPECT_EQ(ClientRandom(1000), SeedRoll(&copy, 1000));
  EXPECT_EQ(ClientRandom(64), SeedRoll(&copy, 64));
  // The starting values lie outside 450 to 750, so both ends must really be drawn. With 301
  // values, 20000 draws give each about 66 chances.
  i32 lo = 1000, hi = 0, spreadLo = 0, spreadHi = 0;
  for (int i = 0; i < 20000; ++i) {
    const i32 v = ClientRandomRange(450, 750);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const i32 s = ClientRandomSpread(3);
    spreadLo = std::min(spreadLo, s);
    spreadHi = std::max(spreadHi, s);
  }
  EXPECT_EQ(lo, 450);
  EXPECT_EQ(hi, 750);
  EXPECT_EQ(spreadLo, -3);
  EXPECT_EQ(spreadHi, 3);
}

TEST_F(SoundSystem, RingDistancesAndVectors) {
  struct Case {
    // The shorter way round a ring of n. Positions are wrapped first: 70 on a ring of 64 is 6,
    // five from 1, and -1 on a ring of 8 is 7, two from 1. An empty ring gives 0.
    i32 a, b, n, distance;
  } cases[] = {{1, 9, 10, 2}, {0, 5, 10, 5}, {3, 3, 8, 0}, {-1, 1, 8, 2}, {7, 0, 8, 1}, {70, 1, 64, 5},
               {0, 40, 64, 24}, {5, 5, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(RingDistance(c.a, c.b, c.n), c.distance) << c.a << " " << c.b << " " << c.n;
  EXPECT_EQ(SoundVectorLength(3, 4), 5.0f);
  EXPECT_EQ(SoundVectorLengthSquared(3, 4), 25.0f);
  EXPECT_EQ(SoundFloatClamp(5, 0, 2), 2.0f);
  EXPECT_EQ(SoundFloatClamp(-5, 0, 2), 0.0f);
  EXPECT_EQ(SoundFloatClamp(1.5f, 0, 2), 1.5f);
}

TEST_F(SoundSystem, MonsterTypeRecordsFallBackToTheFirst) {
  MonTypeRecord rows[3] = {{1, {}, 0, 0}, {2, {}, 0, 0}, {3, {}, 0, 0}};
  DataTables& t = sgtDataTables;
  MonTypeRecord* kept = t.ptMonType;
  const i32 keptCount = t.nNumMonType;
  t.ptMonType = rows;
  t.nNumMonType = 3;
  struct Case {
    i32 index;
    u16 type;
  } cases[] = {{0, 1}, {2, 3}, {3, 1}, {-1, 1}};
  for (const Case& c : cases) EXPECT_EQ(DataTablesGetMonTypeRecord(c.index)->wType, c.type) << c.index;
  t.nNumMonType = 0;
  EXPECT_EQ(DataTablesGetMonTypeRecord(0), nullptr);
  // The global must not keep pointing at the local rows once the test returns.
  t.ptMonType = kept;
  t.nNumMonType = keptCount;
}

TEST_F(SoundSystem, WithoutTheSoundLibraryNothingRunsAndNoTimePasses) {
  // StartSound was not called, so the init loads no tables and the ticks below leave the frame at
  // 0.
  SoundSystemInit(0);
  EXPECT_FALSE(SoundTablesLoaded());
  EXPECT_FALSE(SoundChannelsReady());
  for (int i = 0; i < 5; ++i) SoundTick();
  EXPECT_EQ(SoundGetFrame(), 0u);
  SoundStopEverything();
  SoundSystemShutdown();
}

TEST_F(SoundSystem, AGameStartsTicksAndEnds) {
  StartSound();
  // Rows 1 and 3 ask to be cached and load unasked; row 2 doesn't, so it needs no wave.
  std::vector<Row> rows = {{}, {"a", {{"Cache", "1"}}}, {"b"}, {"c", {{"Cache", "1"}}}};
  OpenTables(rows, {0, 0, 0}, {{"t\\a.wav", soundkit::Wave(100)}, {"t\\c.wav", soundkit::Wave(50)}});
  SoundSetMemoryBudget(1 << 20);
  gEvents.clear();
  // Set before the init, whose own line is the first one expected.
  SoundSetEventSink(Record);
  SoundSystemInit(0);
  EXPECT_TRUE(SoundTablesLoaded());
  EXPECT_TRUE(SoundChannelsReady());
  EXPECT_EQ(SoundGetFrame(), 0u);
  SoundTick();
  EXPECT_EQ(SoundGetFrame(), 1u);
  EXPECT_EQ(SoundGetEntry(1)->nLoadState, 2);
  EXPECT_EQ(SoundGetEntry(3)->nLoadState, 2);
  EXPECT_EQ(SoundGetEntry(2)->nLoadState, 0);
  for (int i = 0; i < 30; ++i) SoundTick();
  EXPECT_EQ(SoundGetFrame(), 31u);
  SoundStopEverything();
  SoundSystemShutdown();
  EXPECT_FALSE(SoundTablesLoaded());
  EXPECT_FALSE(SoundChannelsReady());
  EXPECT_EQ(SoundGetLoadedBytes(), 0u);
  // A wave of 100 samples loads as 244 bytes: a 44-byte header and two bytes a sample. The
  // shutdown unloads both rows before its own line.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"init rows 4 envs 3 slots 16 mode 0", "load 1 244 wait",
                                               "load 3 144 wait", "unload 1", "unload 3", "shutdown"}));
  // A new game starts from frame 0 again.
  SoundSystemInit(0);
  EXPECT_EQ(SoundGetFrame(), 0u);
  EXPECT_EQ(SoundGetLoadedBytes(), 0u);
  SoundSystemShutdown();
}

}  // namespace

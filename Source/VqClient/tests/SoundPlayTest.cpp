// Sound requests through the sound tick: joining compound requests, range
// and the one-shot drop, fades out and in, the pause and solo ducking, the
// holders of a loop and the handle counter.
#include <gtest/gtest.h>

#include "SoundKit.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/UnitSnd.h"

namespace {

using soundkit::Row;

// Plays requests through SoundTick and reads the results back by handle: the id, the volume, the
// channel and the units that hold the sound. SetUp fills a table of 16 sounding rows, five of them
// with cells that change how the row plays, and starts the sound system on it. Requests reach
// their channels as ticks pass, so the tests count ticks between a request and its check. The
// zeroed units m_a and m_b serve as holders.
enum : i32 { kPlain = 1, kCompound, kLoop, kFadeOut, kFadeIn, kSolo, kDucked = 16, kRows = 17 };

class SoundPlay : public soundkit::SoundWorld {
 protected:
  void SetUp() override {
    StartSound();
    std::vector<Row> rows(kRows);
    const std::map<i32, std::map<std::string, std::string>> cells = {
        {kCompound, {{"Compound", "10"}, {"Loop", "1"}}}, {kLoop, {{"Loop", "1"}}},
        {kFadeOut, {{"Fade Out", "25"}}},                  {kFadeIn, {{"Fade In", "10"}}},
        {kSolo, {{"Solo", "1"}}}};
    std::map<std::string, std::vector<u8>> sfx;
    // Row 0 stays blank and gets no wave, as 0 is no valid request. Names and files must agree:
    // row 5 is r5 and its wave is t\r5.wav.
    for (i32 r = 1; r < kRows; ++r) {
      rows[r].name = "r" + std::to_string(r);
      if (auto it = cells.find(r); it != cells.end()) rows[r].cells = it->second;
      sfx["t\\r" + std::to_string(r) + ".wav"] = soundkit::Wave(4000);
    }
    OpenTables(rows, {0}, sfx);
    SoundSetMemoryBudget(1 << 22);
    // The init reads the tables, so the archive has to be open by now.
    SoundSystemInit(0);
    ASSERT_TRUE(SoundChannelsReady());
  }
  void TearDown() override {
    // The UI state outlives a test, so a menu left open by a failed check would duck the sounds of
    // the next one.
    if (GetUIStateUnchecked(UIStateKeyConfig)) SetUIState(UIStateKeyConfig, 1, 0);
    soundkit::SoundWorld::TearDown();
  }
  static void Ticks(u32 n) {
    for (u32 i = 0; i < n; ++i) SoundTick();
  }
  // The volume the handle's channel plays at (-1 without a channel).
  static i32 Heard(SoundHandle h) {
    const SoundInstance* in = SoundFindInstance(h);
    // The -1 keeps a sound without a channel apart from one ducked to volume 0, which still has
    // its channel.
    return in && in->slot ? static_cast<i32>(VqSoundChannelGetVolume(in->slot->channel)) : -1;
  }
  // The handle must be live, since its instance is read without a check.
  static u32 Holders(SoundHandle h) {
    u32 n = 0;
    for (const SoundUnitLink* l = SoundFindInstance(h)->units; l; l = l->next) ++n;
    return n;
  }
  Unit m_a{}, m_b{};
};

TEST_F(SoundPlay, CompoundRequestsJoinWithinTheirWindow) {
  struct Case {
    u32 gap;
    // The row's Compound cell is 10 and the window includes its last tick: a gap of 10 still
    // joins, 11 makes a new instance.
    bool joined;
  } cases[] = {{5, true}, {10, true}, {11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    // The row also loops, so the first sound is still there after the gap and a new handle can't
    // come from its having ended.
    const SoundHandle first = SoundPlayAtUnit(kCompound, &m_a, 0, 0, 0);
    ASSERT_NE(first, 0u);
    Ticks(c.gap);
    const SoundHandle second = SoundPlayAtUnit(kCompound, &m_b, 0, 0, 0);
    EXPECT_EQ(second == first, c.joined);
    if (c.joined) EXPECT_EQ(Holders(first), 2u);
    // Both units let go, or the next case's first request could join this case's sound. Two ticks
    // stop and free it.
    UnitSndReleaseAll(&m_a, 1);
    UnitSndReleaseAll(&m_b, 1);
    Ticks(2);
    EXPECT_EQ(SoundFindById(kCompound), 0u);
  }
}

TEST_F(SoundPlay, AOneShotOutOfRangeIsDroppedWhileALoopWaitsForTheListener) {
  const SoundHandle once = SoundPlayAtUnit(kPlain, nullptr, 0, 0, 0);
  const SoundHandle loop = SoundPlayAtUnit(kLoop, nullptr, 0, 0, 0);
  // The positions are set before the first tick, which decides who gets a channel. 800 lies
  // outside the rows' range and 600 inside it.
  SoundSetPosition(once, 800, 0, 0);
  SoundSetPosition(loop, 800, 0, 0);
  Ticks(1);
  EXPECT_EQ(SoundGetId(once), 0) << "due and unheard: gone";
  EXPECT_EQ(SoundGetId(loop), kLoop);
  EXPECT_FALSE(SoundIsPlaying(loop));
  SoundSetPosition(loop, 600, 0, 0);
  Ticks(1);
  EXPECT_TRUE(SoundIsPlaying(loop));
  SoundSetPosition(loop, 800, 0, 0);
  Ticks(1);
  EXPECT_FALSE(SoundIsPlaying(loop)) << "out of range: off its channel, waiting again";
  EXPECT_EQ(SoundGetId(loop), kLoop);
}

TEST_F(SoundPlay, FadesOutAndInTakeTheRowsFrames) {
  const SoundHandle out = SoundPlayAtUnit(kFadeOut, nullptr, 0, 0, 0);
  Ticks(1);
  ASSERT_TRUE(SoundIsPlaying(out));
  SoundStopById(out);
  u32 frames = 0;
  // One above the highest volume of 255, so the first comparison can't fail.
  i32 last = 256;
  // The limit of 60 ends the loop if the fade never finishes.
  for (; SoundIsPlaying(out) && frames < 60; ++frames) {
    const i32 v = static_cast<i32>(SoundGetVolume(out));
    EXPECT_LE(v, last) << frames;
    last = v;
    Ticks(1);
  }
  EXPECT_GE(frames, 25u);
  EXPECT_LE(frames, 28u) << "and the two ticks that stop and free it";
  EXPECT_EQ(SoundGetId(out), 0);

  // A fade to 255 over no frames takes the row's "Fade In" of 10.
  const SoundHandle in = SoundPlayAtUnit(kPlain, nullptr, 0, 0, 0);
  // The flag holds back the row's own fade, so the one heard below is the one asked for by
  // SoundFade.
  SoundHandle fading = SoundPlayAtUnit(kFadeIn, nullptr, 0, SOUND_FLAG_NO_FADE_IN, 0);
  Ticks(1);
  ASSERT_TRUE(SoundIsPlaying(fading));
  SoundSetVolume(fading, 0);
  SoundFade(fading, 255, 0, 0);
  // Halfway through ten frames the volume is strictly between the ends; after eleven ticks it is
  // full.
  Ticks(5);
  EXPECT_GT(SoundGetVolume(fading), 0u);
  EXPECT_LT(SoundGetVolume(fading), 255u);
  Ticks(6);
  EXPECT_EQ(SoundGetVolume(fading), 255u);
  EXPECT_EQ(SoundGetVolume(in), 255u);
  // Without the flag the row's own fade-in starts it from silence.
  fading = SoundPlayAtUnit(kFadeIn, nullptr, 0, 0, 0);
  Ticks(1);
  EXPECT_LT(SoundGetVolume(fading), 255u);
  Ticks(11);
  EXPECT_EQ(SoundGetVolume(fading), 255u);
}

TEST_F(SoundPlay, TheMenuDucksAllButInterfaceSoundsAndASoloRowDucksTheRest) {
  const SoundHandle ui = SoundPlayAtUnit(kPlain, nullptr, 0, 0, 0);
  const SoundHandle world = SoundPlayAtUnit(kDucked, nullptr, 0, 0, 0);
  Ticks(2);
  const i32 full = Heard(world);
  ASSERT_GT(full, 0);
  EXPECT_EQ(Heard(ui), full);
  ASSERT_NE(SetUIState(UIStateKeyConfig, 0, 0), 0u);
  // The pause level falls by 50 in ten ticks, so twenty take it from 100 to 0. One more tick lets
  // the channels follow.
  Ticks(10);
  EXPECT_EQ(SoundGetPauseLevel(), 50u);
  Ticks(10);
  EXPECT_EQ(SoundGetPauseLevel(), 0u);
  Ticks(1);
  EXPECT_EQ(Heard(world), 0);
  EXPECT_EQ(Heard(ui), full);
  SetUIState(UIStateKeyConfig, 1, 0);
  // Twenty ticks for the way back up and one for the channel volume.
  Ticks(21);
  EXPECT_EQ(SoundGetPauseLevel(), 100u);
  EXPECT_EQ(Heard(world), full);

  const SoundHandle solo = SoundPlayAtUnit(kSolo, nullptr, 0, 0, 0);
  Ticks(15);
  EXPECT_EQ(SoundGetSoloLevel(), 70u);
  Ticks(1);
  // The division drops the fraction: a full volume of 255 would give 178. The solo sound itself
  // keeps its volume.
  EXPECT_EQ(Heard(world), full * 70 / 100);
  EXPECT_EQ(Heard(solo), full);
  SoundStopById(solo);
  Ticks(16);
  EXPECT_EQ(SoundGetSoloLevel(), 100u);
}

TEST_F(SoundPlay, ALoopHeldByTwoUnitsPlaysUntilBothLetGo) {
  const SoundHandle h = SoundPlayAtUnit(kCompound, &m_a, 0, 0, 0);
  // No tick lies between the requests, so the second joins the first and gets its handle.
  EXPECT_EQ(SoundPlayAtUnit(kCompound, &m_b, 0, 0, 0), h);
  EXPECT_TRUE(SoundIsShared(h));
  Ticks(1);
  SoundReleaseUnit(h, &m_a, 0);
  Ticks(2);
  EXPECT_TRUE(SoundIsPlaying(h));
  EXPECT_FALSE(SoundIsShared(h));
  const u32* handles = nullptr;
  // The release clears both sides of the link: the sound's list of holders and the unit's list of
  // handles.
  EXPECT_EQ(UnitSndGetHandles(&m_a, &handles), 0u);
  SoundReleaseUnit(h, &m_b, 0);
  Ticks(2);
  EXPECT_EQ(SoundGetId(h), 0);
  EXPECT_EQ(UnitSndGetHandles(&m_b, &handles), 0u);
}

TEST_F(SoundPlay, HandlesSkipZeroAndLiveOnesWhenTheCounterWraps) {
  // The counter holds the last handle given out, so 0 makes the next one 1.
  SoundSetHandleCounter(0);
  const SoundHandle one = SoundPlayAtUnit(kLoop, nullptr, 0, 0, 0);
  EXPECT_EQ(one, 1u);
  SoundSetHandleCounter(0xFFFFFFFEu);
  EXPECT_EQ(SoundPlayAtUnit(kLoop, nullptr, 0, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(SoundPlayAtUnit(kLoop, nullptr, 0, 0, 0), 2u) << "0 and the live 1 are skipped";
  struct Case {
    // Row 0, a negative row and row 22 of a 17-row table give handle 0, which means no sound.
    i32 row;
  } refused[] = {{0}, {-3}, {kRows + 5}};
  for (const Case& c : refused) EXPECT_EQ(SoundPlayAtUnit(c.row, nullptr, 0, 0, 0), 0u) << c.row;
}

}  // namespace

// The channel slots: slot kinds by mixer mode, taking slots from weaker
// sounds, the duplicate rule, loop starts, the volume of positional bias and
// distance, release and reaping, refused files and the listener's
// environment.
#include <gtest/gtest.h>

#include "SoundKit.h"
#include "VqClient/Sound/SoundInstance.h"

namespace {

using soundkit::Row;

// A software-only start brings every stored mixer mode down to 0. With this profile, stored modes
// 1 and 2 take effect, so tests of 3D slots or reverb pass it to Start.
PlatSoundProfile Hardware() {
  PlatSoundProfile p;
  p.hw3DBuffers = 32;
  p.eaxVersion = 2;
  return p;
}

// Tests fill pool entries by hand and start them straight on channel slots, so slot choice, volume
// and state can be checked with no other sound code choosing the instances.
class SoundChannels : public soundkit::SoundWorld {
 protected:
  // Rows: 1 mono, 2 stereo, 3 looping from frame 100000, 4 at 44100 Hz,
  // 5 mono of falloff class 0, 6 of class 4.
  void Start(u32 mode, const PlatSoundProfile* profile = nullptr) {
    // The order matters: sound must be running before the mixer mode is stored, and mode, tables
    // and cache must be in place before SoundChannelsInit creates the slots.
    StartSound(profile);
    VqSoundSetMixer(mode);
    std::vector<Row> rows = {{}, {"mono"}, {"stereo"}, {"loop", {{"Loop", "1"}, {"Block 1", "100000"}}},
                             {"fast"}, {"near", {{"Falloff", "0"}}}, {"wide", {{"Falloff", "4"}}}};
    std::map<std::string, std::vector<u8>> sfx = {
        {"t\\mono.wav", soundkit::Wave(2000)},     {"t\\stereo.wav", soundkit::Wave(2000, 2)},
        {"t\\loop.wav", soundkit::Wave(110000)},   {"t\\fast.wav", soundkit::Wave(2000, 1, 44100)},
        {"t\\near.wav", soundkit::Wave(2000)},     {"t\\wide.wav", soundkit::Wave(2000)}};
    // Two songs give soundenviron.txt rows 0 and 1, so the environment test has a second row to
    // change to.
    OpenTables(rows, {0, 0}, sfx);
    SoundTablesLoad();
    SoundCacheReset();
    SoundSetMemoryBudget(1 << 24);
    SoundChannelsInit(0);
    // Tests write pool entries directly, so whatever an earlier world left in them is wiped before
    // the first start.
    for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i) SoundInstancePool()[i] = SoundInstance{};
  }
  // Overwrites the pool entry without releasing a channel slot it may hold, so an index is reused
  // only once its sound was refused, released or torn down. Index also matters to the outcome: it
  // breaks ties between equal priorities.
  static SoundInstance* Instance(u32 index, i32 row, u8 priority = 10) {
    SoundInstance* in = &SoundInstancePool()[index];
    *in = SoundInstance{};
    in->inUse = 1;
    in->sound = row;
    in->handle = index + 1;
    in->volume = 255;
    in->priority = priority;
    in->flags = SOUND_FLAG_EXACT_ROW;
    SoundInstanceSetPosition(in, 0, 0, 0);
    return in;
  }
  // Gives -1 for a refused start, so a failed expectation shows a slot number and not a pointer.
  static i32 SlotIndex(const SoundChannelSlot* s) { return s ? static_cast<i32>(s - SoundChannelSlots()) : -1; }
};

TEST_F(SoundChannels, SlotKindsFollowTheMixerMode) {
  struct Case {
    u32 stored;
    bool hardware;
    u32 mode, monoKind;
  } cases[] = {{0, false, 0, 0}, {1, false, 0, 0}, {2, false, 0, 0}, {1, true, 1, 2}, {2, true, 2, 6}, {7, true, 0, 0}};
  // A stored mode that cannot be used falls back to 0 and reads back as 0: stored 1 without
  // hardware gives mode 0 and mono kind 0, and so does the unknown 7 even with hardware.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << (c.hardware ? " hardware" : " software"));
    const PlatSoundProfile p = Hardware();
    Start(c.stored, c.hardware ? &p : nullptr);
    ASSERT_TRUE(SoundChannelsReady());
    EXPECT_EQ(SoundChannelsGetMixerMode(), c.mode);
    EXPECT_EQ(VqSoundGetMixer(), c.mode);
    // Slots 0 to 3 are stereo, kind 1, in every mode; only the slots from 4 on change kind with
    // the mode.
    for (u32 i = 0; i < SOUND_CHANNEL_SLOTS; ++i) EXPECT_EQ(SoundChannelSlots()[i].kind, i < 4 ? 1u : c.monoKind) << i;
    EXPECT_EQ(SoundMixerIs3D(), c.mode != 0);
    EXPECT_EQ(SoundMixerIsEax(), c.mode == 2);
    // Each case needs a fresh world. The framework calls TearDown once more after the test body,
    // which it tolerates because it clears the archive handle and checks that sound is still
    // enabled.
    TearDown();
  }
}

TEST_F(SoundChannels, AStereoRowTakesAStereoSlotInEveryMode) {
  const PlatSoundProfile p = Hardware();
  Start(2, &p);
  SoundChannelSlot* slot = SoundChannelStart(Instance(0, 2));
  EXPECT_EQ(SlotIndex(slot), 0);
  EXPECT_EQ(SoundGetEntry(2)->nStereo, 1);
  EXPECT_EQ(SlotIndex(SoundChannelStart(Instance(1, 1))), 4);
  EXPECT_EQ(SoundChannelSlots()[4].kind, 6u);
  // The id is the sound row, not the handle: row 2 plays in slot 0 under handle 1, while handle 2
  // belongs to the mono sound in slot 4.
  EXPECT_EQ(SoundChannelFindById(2), slot);
  EXPECT_EQ(SoundInstancePool()[0].state, SOUND_STATE_PLAYING);
}

TEST_F(SoundChannels, SeventeenEqualMonoRequestsFillTwelveSlotsThenTakeTheWeakest) {
  Start(0);
  // Two frames apart, out of the duplicate rule's reach.
  for (u32 i = 0; i < 12; ++i) {
    // Pool entry i + 1 lands in slot 4 + i, which leaves entry 0 free for a request that comes
    // earlier in the pool than every playing sound.
    SoundInstance* in = Instance(i + 1, 1);
    in->startFrame = 2 * (i + 1);
    EXPECT_EQ(SlotIndex(SoundChannelStart(in)), static_cast<i32>(4 + i));
  }
  // The oldest start is the weakest; of equal priority, a request later in
  // the pool takes its slot, an earlier one does not.
  SoundInstance* late = Instance(20, 1);
  late->startFrame = 100;
  // Entry 1, started at frame 2, is the oldest and sits in slot 4. Entry 20 beats it at equal
  // priority, and the loser is finished and detached from its slot.
  EXPECT_EQ(SlotIndex(SoundChannelStart(late)), 4);
  EXPECT_EQ(SoundInstancePool()[1].state, SOUND_STATE_FINISHED);
  EXPECT_EQ(SoundInstancePool()[1].slot, nullptr);
  SoundInstance* early = Instance(0, 1);
  early->startFrame = 200;
  // The weakest is now entry 2 in slot 5. Entry 0 comes before it at equal priority and gets
  // nothing, so its pool entry can be refilled below.
  EXPECT_EQ(SoundChannelStart(early), nullptr);
  // A stronger request takes the weakest slot whatever its place.
  SoundInstance* strong = Instance(0, 1, 11);
  strong->startFrame = 200;
  EXPECT_EQ(SlotIndex(SoundChannelStart(strong)), 5);
  EXPECT_EQ(SoundInstancePool()[2].state, SOUND_STATE_FINISHED);
}

TEST_F(SoundChannels, TheSameRowStartedTwiceWithinAFrameIsRefused) {
  Start(0);
  ASSERT_NE(SoundChannelStart(Instance(0, 1, 20)), nullptr);
  // The first sound has priority 20 and a fresh instance's startFrame. Less than two frames apart,
  // only a higher priority gets through: 20 is refused at frame 0 and 21 starts at frame 1, while
  // at frame 2 an equal priority is enough.
  struct Case {
    u32 frame;
    u8 priority;
    bool starts;
  } cases[] = {{0, 20, false}, {1, 10, false}, {2, 20, true}, {1, 21, true}};
  for (const Case& c : cases) {
    SoundInstance* again = Instance(1, 1, c.priority);
    again->startFrame = c.frame;
    SoundChannelSlot* slot = SoundChannelStart(again);
    EXPECT_EQ(slot != nullptr, c.starts) << c.frame << " " << int(c.priority);
    // Without the release, a repeat that started would stay in its slot and affect the cases after
    // it.
    if (slot) SoundChannelRelease(slot);
  }
}

TEST_F(SoundChannels, ALoopingRowOfOneBlockLoopsFromIt) {
  Start(0);
  SoundChannelSlot* slot = SoundChannelStart(Instance(0, 3));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->channel->looping, 1u);
  // Block 1 counts frames and loopStart counts bytes: 100000 frames of 16-bit mono are 200000
  // bytes, inside the 110000-frame file.
  EXPECT_EQ(slot->channel->loopStart, 200000u);
  // A looping row is never reaped, a one-shot one that ended is.
  SoundChannelSlot* once = SoundChannelStart(Instance(1, 1));
  // Both channels are stopped, so the loop flag is what decides which slot the reaping empties.
  VqSoundChannelStop(slot->channel);
  VqSoundChannelStop(once->channel);
  SoundChannelsReap();
  EXPECT_NE(slot->instance, nullptr);
  EXPECT_EQ(once->instance, nullptr);
  EXPECT_EQ(SoundInstancePool()[1].state, SOUND_STATE_FINISHED);
}

TEST_F(SoundChannels, PositionalBiasLowersSlotsByKind) {
  struct Case {
    u32 bias;
    // Above 50 both kinds are lowered, below 50 only mono: 80 gives 153 of 255 (60 percent) for
    // each, while 20 leaves stereo at 255.
    u32 stereo, mono;
  } cases[] = {{50, 255, 255}, {80, 153, 153}, {20, 255, 153}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bias);
    const PlatSoundProfile p = Hardware();
    Start(1, &p);
    VqSoundSetPositionalBias(c.bias);
    SoundChannelSlot* stereo = SoundChannelStart(Instance(0, 2));
    SoundChannelSlot* mono = SoundChannelStart(Instance(1, 1));
    ASSERT_NE(stereo, nullptr);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(VqSoundChannelGetVolume(stereo->channel), c.stereo);
    EXPECT_EQ(VqSoundChannelGetVolume(mono->channel), c.mono);
    // Back to 50, where neither kind is lowered, so later tests expecting 255 do not depend on
    // whether the setting outlives the shutdown.
    VqSoundSetPositionalBias(50);
    TearDown();
  }
}

TEST_F(SoundChannels, DistanceLowersTheVolumeToNothingAtTheMaximum) {
  const PlatSoundProfile p = Hardware();
  Start(1, &p);
  // The row 5 values fit a straight fall from 60 to 400: at 230, 170 of the 340 units remain, half
  // of 255, cut to 127. Row 6, of a wider class, is still full at 3000.
  struct Case {
    i32 row;
    float x;
    u32 volume;
  } cases[] = {{5, 0, 255}, {5, 60, 255}, {5, 230, 127}, {5, 400, 0}, {5, 900, 0}, {6, 3000, 255}};
  for (const Case& c : cases) {
    SoundInstance* in = Instance(0, c.row);
    SoundInstanceSetPosition(in, c.x, 0, 0);
    SoundChannelSlot* slot = SoundChannelStart(in);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(VqSoundChannelGetVolume(slot->channel), c.volume) << c.row << " at " << c.x;
    // Every case reuses pool entry 0 with the same startFrame, so the slot must be free before the
    // next one; a row 5 still playing would also bring in the duplicate rule.
    SoundChannelRelease(slot);
  }
  // Nothing changed, nothing is applied; a new position is.
  SoundInstance* in = Instance(0, 5);
  SoundChannelSlot* slot = SoundChannelStart(in);
  // Sets 7 on the channel behind the slot's back. If SoundChannelApply recomputed an unchanged
  // sound, the 7 would be overwritten with 255.
  VqSoundChannelApplyVolume(slot->channel, 7);
  SoundChannelApply(slot);
  EXPECT_EQ(VqSoundChannelGetVolume(slot->channel), 7u);
  SoundInstanceSetPosition(in, 400, 0, 0);
  SoundChannelApply(slot);
  EXPECT_EQ(VqSoundChannelGetVolume(slot->channel), 0u);
}

TEST_F(SoundChannels, AFileAt44100IsBadAndNeverPlays) {
  Start(0);
  EXPECT_EQ(SoundChannelStart(Instance(0, 4)), nullptr);
  EXPECT_TRUE(SoundGetEntry(4)->bBad);
  // A second instance is refused as well, since the bad mark belongs to the row and not to the
  // instance that first tried it.
  EXPECT_EQ(SoundChannelStart(Instance(1, 4)), nullptr);
  for (u32 i = 0; i < SOUND_CHANNEL_SLOTS; ++i) EXPECT_EQ(SoundChannelSlots()[i].instance, nullptr);
}

TEST_F(SoundChannels, StopAllReleasesEverySlotAndSavesPositions) {
  Start(0);
  // One mono and one stereo sound, so that slots of both kinds have something to release.
  SoundChannelStart(Instance(0, 1));
  SoundChannelStart(Instance(1, 2));
  SoundChannelsStopAll();
  for (u32 i = 0; i < SOUND_CHANNEL_SLOTS; ++i) EXPECT_EQ(SoundChannelSlots()[i].instance, nullptr);
  EXPECT_EQ(SoundInstancePool()[0].state, SOUND_STATE_FINISHED);
  EXPECT_EQ(SoundChannelFindById(1), nullptr);
  EXPECT_EQ(VqSoundGetLiveMasterVolume(), 255u);
}

TEST_F(SoundChannels, EnvironmentsReachTheListenerInTheReverbModeOrForTheFirst) {
  const PlatSoundProfile p = Hardware();
  struct Case {
    u32 mode;
    bool writes;
  } cases[] = {{2, true}, {1, false}};
  for (const Case& c : cases) {
    Start(c.mode, &p);
    EXPECT_EQ(SoundGetCurrentEnvironment(), 0);
    // Counted after Start, so that writes made while sound comes up are not taken for the
    // environment's.
    const u32 before = PlatSoundProfileWriteCount();
    SoundApplyEnvironment(1);
    EXPECT_EQ(PlatSoundProfileWriteCount() > before, c.writes) << c.mode;
    // The current environment moves to 1 even in mode 1, where nothing was written to the
    // listener.
    EXPECT_EQ(SoundGetCurrentEnvironment(), 1);
    const u32 after = PlatSoundProfileWriteCount();
    SoundApplyEnvironment(1);
    // Applying the environment that is already current writes nothing, in either mode.
    EXPECT_EQ(PlatSoundProfileWriteCount(), after);
    TearDown();
  }
}

TEST_F(SoundChannels, MixerSwitchesRecreateTheSlots) {
  const PlatSoundProfile p = Hardware();
  Start(0, &p);
  EXPECT_TRUE(SoundToggle3D());
  EXPECT_EQ(SoundChannelsGetMixerMode(), 1u);
  EXPECT_TRUE(SoundToggleEax());
  EXPECT_EQ(SoundChannelsGetMixerMode(), 2u);
  EXPECT_EQ(VqSoundGetMixer(), 2u);
  // Turning reverb off goes back to mode 1, not 0; a separate 3D toggle is needed to reach
  // software mixing.
  EXPECT_TRUE(SoundToggleEax());
  EXPECT_EQ(SoundChannelsGetMixerMode(), 1u);
  EXPECT_TRUE(SoundToggle3D());
  EXPECT_EQ(SoundChannelsGetMixerMode(), 0u);
  EXPECT_EQ(VqSoundGetLiveMasterVolume(), 255u);
  TearDown();
  // Without hardware the switch fails and the old mode stays.
  Start(0);
  EXPECT_FALSE(SoundToggle3D());
  EXPECT_EQ(SoundChannelsGetMixerMode(), 0u);
  // A failed switch must still leave usable slots behind, not only the old mode number.
  EXPECT_TRUE(SoundChannelsReady());
}

}  // namespace

// The level music over a sound table of two songs in two environments: the
// 75-frame rule for a new level, the first song without its fade-in, the
// resume positions cleared by a reset, and music events that pause the level
// song.
#include <gtest/gtest.h>

#include <string>

#include "ClientSoundLevelKit.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/Sound/Music.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"

namespace {

constexpr i32 kSongA = 90, kSongB = 91;

// The newest live instance of the row, or null.
const SoundInstance* Live(i32 row) {
  const SoundInstance* found = nullptr;
  for (const SoundInstance* in : vqtest::LiveSounds(row))
    if (!found || in->handle > found->handle) found = in;
  return found;
}

class ClientMusic : public vqtest::ClientSoundLevelKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    if (HasFatalFailure()) return;
    std::string sounds = "Sound\tFilename\tVolume\tBlock 1\tBlock 2\tBlock 3\r\n\t\t0\t-1\t-1\t-1\r\n";
    for (i32 r = 1; r <= 100; ++r) {
      const bool song = r == kSongA || r == kSongB;
      sounds += "r" + std::to_string(r) + "\tr.wav\t255\t" + (song ? "1000\t2000\t3000" : "-1\t-1\t-1") + "\r\n";
    }
    LoadSounds(sounds, "Song\r\n0\r\n" + std::to_string(kSongA) + "\r\n" + std::to_string(kSongB) + "\r\n");
    MusicReset();
  }
  // One sound tick: the music, then the instances (stopped ones go).
  static void Tick(u32 frame) {
    MusicUpdate(frame);
    SoundUpdateInstances(frame);
  }
};

TEST_F(ClientMusic, ANewLevelsSongWaitsSeventyFiveFrames) {
  ASSERT_EQ(SoundGetFirstSong(), kSongA);
  ASSERT_EQ(SoundGetLastSong(), kSongB);
  Enter(kLevelA);
  MusicUpdate(0);
  EXPECT_EQ(MusicGetCurrentSong(), kSongA);
  const SoundInstance* first = Live(kSongA);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->flags & SOUND_FLAG_NO_FADE_IN, 0u) << "the game's first song comes in at once";
  EXPECT_EQ(first->startOffset, 0);

  struct Step {
    u32 frame;
    i32 level;
    i32 song;
  } steps[] = {
      {10, kLevelB, kSongA},   // in B from 10
      {80, kLevelA, kSongA},   // back to A before 85
      {100, kLevelB, kSongA},  // in B again from 100
      {174, kLevelB, kSongA},  // 74 frames
      {175, kLevelB, kSongB},  // 75 frames: B's song
      {176, kLevelA, kSongB},
  };
  for (const Step& s : steps) {
    Enter(s.level);
    MusicUpdate(s.frame);
    EXPECT_EQ(MusicGetCurrentSong(), s.song) << "frame " << s.frame;
    EXPECT_NE(Live(s.song), nullptr) << "frame " << s.frame;
  }
  EXPECT_EQ(Live(kSongA), nullptr) << "the old song stops";
}

TEST_F(ClientMusic, AnEventPausesTheLevelSongUntilItEnds) {
  Enter(kLevelA);
  MusicUpdate(0);
  ASSERT_NE(Live(kSongA), nullptr);
  // Song 0 for a long time: the level song stays silent.
  MusicPlayEvent(0, 0, 1500, 0, 0, 0, 0);
  EXPECT_TRUE(MusicEventActive());
  EXPECT_EQ(Live(kSongA), nullptr);
  for (u32 f = 1; f < 40; ++f) Tick(f);
  EXPECT_EQ(Live(kSongA), nullptr);
  EXPECT_TRUE(MusicEventActive());
  // An event's own song plays at once and, ended, gives way to the level's.
  MusicPlayEvent(kSongB, 0, 0, 1, 0, 0, 0);
  // The stopped songs are gone, as the channels' reap leaves them.
  SoundInstancesFree();
  SoundInstancesInit();
  MusicUpdate(40);
  EXPECT_FALSE(MusicEventActive());
  EXPECT_NE(Live(kSongA), nullptr) << "the level song is back";
  // Without an event the second-sound call changes nothing.
  MusicSetEventSecond(25, 1);
  EXPECT_FALSE(MusicEventActive());
}

TEST_F(ClientMusic, AResetForgetsTheSongsAndTheirResumePoints) {
  i32* positions = SoundGetSongPositions();
  ASSERT_NE(positions, nullptr);
  positions[0] = 2000;
  positions[1] = 3000;
  Enter(kLevelA);
  MusicUpdate(0);
  const SoundInstance* resumed = Live(kSongA);
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(resumed->startOffset, 2000) << "a song resumes at its block";
  EXPECT_EQ(resumed->flags & SOUND_FLAG_NO_FADE_IN, 0u) << "a resumed song fades in";
  MusicReset();
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(positions[1], 0);
  EXPECT_EQ(MusicGetCurrentSong(), 0);
  // A level without a sound environment's song plays none.
  DataTablesGetLevelsRecord(kLevelA)->nSoundEnv = 0;
  MusicStop();
  MusicUpdate(1);
  EXPECT_EQ(MusicGetCurrentSong(), 0);
  EXPECT_EQ(Live(kSongA), nullptr);
}

}  // namespace

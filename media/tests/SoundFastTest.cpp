// The menus' interface sounds and menu music over the kit's sound archives on
// the null device: slots by kind, dropped and refused sounds, and the cycle of
// menu tracks.
#include <gmock/gmock.h>

#include <set>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatTime.h"
#include "SoundFixture.h"
#include "kit/Kit.h"

namespace {

using ::testing::HasSubstr;

const char kTest[] = "data\\global\\sfx\\test\\";

std::string SfxName(const std::string& name) { return kTest + name; }

u32 Count(const std::string& text, const std::string& what) {
  u32 n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SoundKit : public soundtest::SoundRun {
 protected:
  void SetUp() override {
    vqdata::Kit kit;
    std::string why;
    ASSERT_TRUE(vqdata::AddSounds(kit, vqtest::SourceDir() + "/data", false, &why)) << why;
    // The spoiled forms of a UI sound beside the kit's own.
    for (const char* const* b = vqdata::kWaveBreaks; *b; ++b) {
      vqdata::WaveSound s;
      s.channels = 2;
      s.samples = vqdata::WaveTone(2, 22050, 300, 2000, 6000);
      std::vector<u8> image;
      ASSERT_TRUE(vqdata::BuildWave(s, *b, &image, &why)) << why;
      kit.Add("vqsfx.yaq", SfxName(std::string("break\\") + *b + ".wav"), std::move(image));
    }
    ASSERT_TRUE(kit.Pack(m_root.Install(), &why)) << why;
    FileSystemStart(0, 0);
    m_sfx = ArchiveOpen("vqsfx.yaq", 0, nullptr, 1000);
    m_music = ArchiveOpen("vqmusic.yaq", 0, nullptr, 1000);
    ASSERT_TRUE(m_sfx && m_music);
    Start();
  }
  void TearDown() override {
    soundtest::SoundRun::TearDown();
    ArchiveClose(m_music);
    ArchiveClose(m_sfx);
  }
  ArchiveRecord* m_sfx = nullptr;
  ArchiveRecord* m_music = nullptr;
};

class SoundFastRun : public SoundKit {};

TEST_F(SoundFastRun, SlotsByKindAndDroppedSounds) {
  EXPECT_EQ(VqSoundUiIsReady(), 0u);
  VqSoundUiPlay(SfxName("ui300.wav").c_str());  // before init: nothing
  VqSoundUiInit();
  ASSERT_EQ(VqSoundUiIsReady(), 1u);
  const char* stereo[] = {"ui300.wav", "ui400.wav", "ui500.wav", "ui600.wav", "ui700.wav"};
  for (const char* n : stereo) ASSERT_EQ(VqSoundUiLoad(SfxName(n).c_str()), 1u) << n;
  ASSERT_EQ(VqSoundUiLoad(SfxName("ui800m.wav").c_str()), 1u);
  EXPECT_EQ(VqSoundUiIsPlaying(), 0u);
  // A name that differs in case only is not the same sound.
  VqSoundUiPlay("DATA\\GLOBAL\\SFX\\TEST\\UI300.WAV");
  EXPECT_EQ(VqSoundUiIsPlaying(), 0u);
  // Five stereo sounds at once: four slots, the fifth is dropped.
  for (const char* n : stereo) VqSoundUiPlay(SfxName(n).c_str());
  for (u32 s = 0; s < 8; ++s) EXPECT_EQ(VqSoundChannelIsPlaying(VqSoundUiSlot(s)), s < 4 ? 1u : 0u) << s;
  std::set<u32> lengths;
  for (u32 s = 0; s < 4; ++s) lengths.insert(VqSoundUiSlot(s)->length);
  EXPECT_EQ(lengths.size(), 1u);  // all of the same length, the 700 Hz one absent
  i16 first = 0;
  // Slot 3 holds the fourth sound (600 Hz): its first samples rise more
  // slowly than 700 Hz would.
  ASSERT_TRUE(PlatSoundNullPeek(VqSoundUiSlot(3)->buffer, 4 * 4, &first, 2));
  EXPECT_NEAR(first, 6000 * std::sin(2 * 3.14159265 * 600 * 4 / 22050), 2);
  // Mono sounds take mono slots only, never a stereo one.
  for (int i = 0; i < 5; ++i) VqSoundUiPlay(SfxName("ui800m.wav").c_str());
  for (u32 s = 4; s < 8; ++s) EXPECT_EQ(VqSoundChannelIsPlaying(VqSoundUiSlot(s)), 1u) << s;
  VqSoundUiStopAll();
  EXPECT_EQ(VqSoundUiIsPlaying(), 0u);
  // The fade ramps every playing slot to 0; the pass stops them at its end.
  VqSoundUiPlay(SfxName("ui300.wav").c_str());
  VqSoundUiFadeAll();
  EXPECT_EQ(VqSoundUiSlot(0)->fading, 1u);
  EXPECT_EQ(VqSoundUiSlot(0)->fadeEnd - VqSoundUiSlot(0)->fadeStart, 200u);
  VqSoundUiShutdown();
  EXPECT_EQ(VqSoundUiIsReady(), 0u);
  EXPECT_EQ(VqSoundUiSlot(0), nullptr);
}

TEST_F(SoundFastRun, RefusedFilesAreLoggedOnceByName) {
  VqSoundUiInit();
  const std::string longName = SfxName(std::string(70, 'x') + ".wav");
  std::vector<std::string> refused = {longName};
  for (const char* const* b = vqdata::kWaveBreaks; *b; ++b) refused.push_back(SfxName(std::string("break\\") + *b + ".wav"));
  testing::internal::CaptureStderr();
  for (int twice = 0; twice < 2; ++twice)
    for (const std::string& n : refused) EXPECT_EQ(VqSoundUiLoad(n.c_str()), 0u) << n;
  const std::string log = testing::internal::GetCapturedStderr();
  for (const std::string& n : refused) {
    EXPECT_EQ(Count(log, n), 1u) << n << "\n" << log;
    VqSoundUiPlay(n.c_str());
  }
  EXPECT_THAT(log, HasSubstr("UI sound refused (name too long)"));
  EXPECT_EQ(VqSoundUiIsPlaying(), 0u);
  EXPECT_EQ(VqSoundUiLoad(SfxName("missing.wav").c_str()), 0u);
}

class MenuMusicRun : public SoundKit {
 protected:
  u32 PlayedCount() {
    u32 n = 0;
    for (u32 i = 0; i < SOUND_MENU_TRACKS; ++i) n += VqSoundGetMenuTrack(i)->played;
    return n;
  }
  // Ends the streaming track as its end would.
  void EndTrack() { VqSoundChannelStopStream(VqSoundGetMusicChannel()); }
};

TEST_F(MenuMusicRun, FirstTrackThenEachOnceInACycle) {
  ASSERT_NE(VqSoundGetMusicChannel(), nullptr);
  VqSoundSeedMenuMusic(7);
  EXPECT_STREQ(VqSoundGetMenuTrack(0)->path, "data\\global\\music\\common\\options.wav");
  VqSoundMixerPass();  // music off: nothing starts
  EXPECT_EQ(VqSoundIsMenuMusicPlaying(), 0u);
  VqSoundSetMenuMusic(1);
  VqSoundMixerPass();
  ASSERT_EQ(VqSoundIsMenuMusicPlaying(), 1u);
  EXPECT_EQ(VqSoundGetMenuTrack(0)->played, 1u);
  EXPECT_EQ(PlayedCount(), 1u);
  EXPECT_EQ(VqSoundChannelGetVolume(VqSoundGetMusicChannel()), 110u);
  for (u32 n = 2; n <= SOUND_MENU_TRACKS; ++n) {
    EndTrack();
    VqSoundMixerPass();
    ASSERT_EQ(VqSoundIsMenuMusicPlaying(), 1u);
    EXPECT_EQ(PlayedCount(), n);
  }
  // Every track played: the marks clear and a new cycle begins.
  EndTrack();
  VqSoundMixerPass();
  EXPECT_EQ(VqSoundIsMenuMusicPlaying(), 1u);
  EXPECT_EQ(PlayedCount(), 1u);
  // Off and on again starts at track 0.
  VqSoundStopMenuMusic();
  EXPECT_EQ(VqSoundIsMenuMusicPlaying(), 0u);
  VqSoundMixerPass();
  EXPECT_EQ(VqSoundIsMenuMusicPlaying(), 0u);
  VqSoundSetMenuMusic(1);
  VqSoundMixerPass();
  EXPECT_EQ(PlayedCount(), 1u);
  EXPECT_EQ(VqSoundGetMenuTrack(0)->played, 1u);
}

TEST_F(MenuMusicRun, SilentMasterAndFade) {
  VqSoundSetMasterVolume(0);
  VqSoundSetMenuMusic(1);
  VqSoundMixerPass();
  EXPECT_EQ(VqSoundIsMenuMusicPlaying(), 0u);
  EXPECT_EQ(PlayedCount(), 0u);  // nothing marked
  VqSoundSetMasterVolume(255);
  VqSoundMixerPass();
  ASSERT_EQ(VqSoundIsMenuMusicPlaying(), 1u);
  SoundChannel* music = VqSoundGetMusicChannel();
  VqSoundFadeMenuMusic();
  EXPECT_EQ(VqSoundGetMenuMusic(), 0u);
  ASSERT_EQ(music->fading, 1u);
  EXPECT_EQ(music->fadeEnd - music->fadeStart, 200u);
  const u32 now = PlatGetTickCount();
  music->fadeStart = now - 100;
  music->fadeEnd = now + 100;
  VqSoundMixerPass();
  EXPECT_NEAR(static_cast<double>(VqSoundChannelGetVolume(music)), 55.0, 3.0);
  music->fadeStart = now - 300;
  music->fadeEnd = now - 100;
  VqSoundMixerPass();
  EXPECT_EQ(VqSoundIsMenuMusicPlaying(), 0u);
  VqSoundMixerPass();  // music is off: no new track
  EXPECT_EQ(VqSoundIsMenuMusicPlaying(), 0u);
}

TEST_F(MenuMusicRun, TracksThatCannotStartSwitchMusicOff) {
  ArchiveClose(m_music);
  m_music = nullptr;
  testing::internal::CaptureStderr();
  VqSoundSetMenuMusic(1);
  VqSoundMixerPass();
  VqSoundMixerPass();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(VqSoundIsMenuMusicPlaying(), 0u);
  EXPECT_EQ(VqSoundGetMenuMusic(), 0u);
  for (u32 i = 0; i < SOUND_MENU_TRACKS; ++i)
    EXPECT_EQ(Count(log, std::string("menu track cannot start: ") + VqSoundGetMenuTrack(i)->path), 1u) << i;
}

}  // namespace

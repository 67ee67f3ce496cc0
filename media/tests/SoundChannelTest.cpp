// Sound channels on the null device: the WAVE parser, refused samples, the
// ring's first fill and feeding by halves, levels in millibels, the list,
// lost buffers, ramps, the master fade-out and 3D channels.
#include <gmock/gmock.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "Platform/PlatTime.h"
#include "SoundFixture.h"

namespace {

using soundtest::Peek;
using soundtest::Ramp;
using soundtest::SoundRun;
using soundtest::Wave;
using ::testing::HasSubstr;

// Both from and count are in bytes, not samples, so sample 5 starts at byte 10. Nothing is
// range-checked: from + count must not exceed twice the number of samples.
std::vector<u8> Bytes(const std::vector<i16>& samples, u32 from, u32 count) {
  std::vector<u8> out(count);
  std::memcpy(out.data(), reinterpret_cast<const u8*>(samples.data()) + from, count);
  return out;
}

// A new mono channel holding a looping sample from its start; null when
// it cannot.
SoundChannel* Looping(const std::vector<u8>& image) {
  SoundChannel* c = VqSoundChannelCreate(0, 0);
  if (!c) return nullptr;
  VqSoundChannelReset(c);
  // The loop flag has to be set before the sample, because setting the sample already fills the
  // ring and that first fill either wraps to the loop start or pads with zeros.
  VqSoundChannelSetLoop(c, 1);
  return VqSoundChannelSetSample(c, image.data(), static_cast<u32>(image.size())) ? c : nullptr;
}

TEST(SoundChannelWave, ParsedOrRefused) {
  const std::vector<i16> samples = Ramp(100);
  struct Case {
    const char* spoil;
    bool parses;
    u32 bytes, rate, bits;
  };
  // The 100 samples make 200 bytes at 16 bits and 100 at 8 bits. An empty data chunk still parses,
  // with size 0; turning it away is left to VqSoundChannelSetSample, as a later test shows.
  const Case cases[] = {
      {"", true, 200, 22050, 16},          {"fmt14", false, 0, 0, 0},    {"datafirst", false, 0, 0, 0},
      {"cut", false, 0, 0, 0},             {"rate44100", true, 200, 44100, 16}, {"bits8", true, 100, 22050, 8},
      {"empty", true, 0, 22050, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spoil);
    const std::vector<u8> image = Wave(samples, 1, c.spoil);
    // The size goes in as the image's length and comes back as the length of the sample data, so
    // it is set again before each parse.
    u32 size = static_cast<u32>(image.size());
    PlatWaveFormat f{};
    const u8* data = VqSoundParseWave(image.data(), &size, &f);
    ASSERT_EQ(data != nullptr, c.parses);
    if (!c.parses) continue;
    // The data starts at 44: 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data chunk
    // header.
    EXPECT_EQ(data, image.data() + 44);
    EXPECT_EQ(size, c.bytes);
    EXPECT_EQ(f.samplesPerSec, c.rate);
    EXPECT_EQ(f.bitsPerSample, c.bits);
  }
  // Fewer than 32 bytes, other magic, and a chunk before the format walked
  // by its stated length (no pad after its odd size).
  std::vector<u8> image = Wave(samples);
  // The image itself is intact, so only the stated length can cause the refusal. The null format
  // pointer here and below shows that a caller may leave the format out.
  u32 size = 31;
  EXPECT_EQ(VqSoundParseWave(image.data(), &size, nullptr), nullptr);
  std::vector<u8> wrong = image;
  // Byte 8 is the first letter of "WAVE", which follows the "RIFF" tag and its length.
  wrong[8] = 'X';
  size = static_cast<u32>(wrong.size());
  EXPECT_EQ(VqSoundParseWave(wrong.data(), &size, nullptr), nullptr);
  std::vector<u8> listed(image.begin(), image.begin() + 12);
  // The added chunk is 8 bytes of header and 3 of content, 11 in all, which moves the data from 44
  // to 55. A parser that padded the odd length would look for the format chunk one byte too late.
  for (u8 b : std::vector<u8>{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c'}) listed.push_back(b);
  listed.insert(listed.end(), image.begin() + 12, image.end());
  size = static_cast<u32>(listed.size());
  EXPECT_EQ(VqSoundParseWave(listed.data(), &size, nullptr), listed.data() + 44 + 11);
  EXPECT_EQ(size, 200u);
  // A data chunk that claims more than the image holds.
  std::vector<u8> longer = image;
  // Byte 40 is the low byte of the data chunk's length. 200 becomes 255, which is 55 bytes more
  // than the image has left.
  longer[40] = 0xFF;
  size = static_cast<u32>(longer.size());
  EXPECT_EQ(VqSoundParseWave(longer.data(), &size, nullptr), nullptr);
}

TEST(SoundChannelList, PushAppendRemove) {
  VqSoundList list = nullptr;
  // Push adds at the head and Append at the tail, so pushing 2, then 1, and appending 3 gives 1,
  // 2, 3.
  VqSoundListPush(&list, 2);
  VqSoundListPush(&list, 1);
  VqSoundListAppend(&list, 3);
  EXPECT_EQ(VqSoundListCount(list), 3u);
  EXPECT_EQ(list->value, 1u);
  VqSoundListRemove(&list, 9);  // absent: nothing changes
  EXPECT_EQ(VqSoundListCount(list), 3u);
  VqSoundListRemove(&list, 1);  // the first: the head moves
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->value, 2u);
  EXPECT_EQ(VqSoundListContains(list, 3), 1u);
  EXPECT_EQ(VqSoundListContains(list, 1), 0u);
  VqSoundListClear(&list);
  EXPECT_EQ(list, nullptr);
  VqSoundListAppend(&list, 5);  // append to an empty list makes the first node
  EXPECT_EQ(VqSoundListCount(list), 1u);
  VqSoundListClear(&list);
}

TEST(SoundChannelLevels, MillibelMappings) {
  struct Case {
    float max, x, mB;
  };
  // The mapping is 2000 * log10(x / max): 128 of 255 gives -598.7 and a half gives -602.06. Zero
  // has no logarithm and takes the floor of -10000.
  const Case toMb[] = {{255, 255, 0}, {255, 0, -10000}, {255, 128, -598.7f}, {127, 127, 0}, {1, 0.5f, -602.06f}};
  for (const Case& c : toMb) EXPECT_NEAR(VqSoundLinearToMillibels(c.max, c.x), c.mB, 0.05f) << c.x;
  // The way back is 10 to the power mB / 2000, so -2000 gives 0.1. Inputs above 0 are held at 1,
  // and -10000 or less gives exactly 0.
  const std::pair<float, float> toLinear[] = {{0, 1}, {1, 1}, {-10000, 0}, {-20000, 0}, {-2000, 0.1f}, {-602, 0.5f}};
  for (const auto& [mB, g] : toLinear) EXPECT_NEAR(VqSoundMillibelsToLinear(mB), g, 0.001f) << mB;

  struct Pos {
    float x, y, z;
    u32 volume, pan;
  };
  // The volumes fit 255 * 2 / distance with the distance held between 2 and 100: 4 gives 127,
  // while 100 and 200 both give 5. Pan runs from 0 at the left through 128 to 255 at the right.
  const Pos positions[] = {{0, 0, 1, 255, 128}, {4, 0, 0, 127, 255},   {-4, 0, 0, 127, 0},
                           {0, 200, 0, 5, 128}, {0, 100, 0, 5, 128},   {0.625f, 0, 0, 255, 191}};
  for (const Pos& p : positions) {
    const VqSoundVolumePan vp = VqSoundPositionToVolumePan(p.x, p.y, p.z);
    EXPECT_EQ(vp.volume, p.volume) << p.x << "," << p.y;
    EXPECT_EQ(vp.pan, p.pan) << p.x << "," << p.y;
  }
}

TEST(SoundChannelCreate, RefusedWithoutSoundOr3D) {
  EXPECT_EQ(VqSoundChannelCreate(0, 0), nullptr);  // sound not running
  // Headless mode is set before VqSoundInit so that start-up already meets the null device, which
  // offers no 3D here.
  PlatLayerSetHeadless(true);
  vqtest::TempRoot root;
  VqSoundInit(0, 0);
  ASSERT_NE(VqSoundIsEnabled(), nullptr);
  EXPECT_EQ(VqSoundIs3dEnabled(), 0u);
  EXPECT_EQ(VqSoundChannelCreate(SOUND_CHANNEL_3D, 0), nullptr);
  // Counts are compared with this starting value, so the test does not depend on how many channels
  // start-up itself makes.
  const u32 before = VqSoundChannelCount();
  SoundChannel* focus = VqSoundChannelCreate(0, 1);
  SoundChannel* plain = VqSoundChannelCreate(SOUND_CHANNEL_STEREO, 0);
  ASSERT_TRUE(focus && plain);
  EXPECT_EQ(VqSoundChannelCount(), before + 2);
  // The first member is the structure's own size, which DirectSound-style calls expect to be
  // filled in before GetCaps.
  PlatSoundBufferCaps caps{sizeof(caps), 0, 0, 0, 0};
  ASSERT_EQ(focus->buffer->GetCaps(&caps), PLAT_DS_OK);
  EXPECT_TRUE(caps.flags & PLAT_DSBCAPS_GLOBALFOCUS);
  EXPECT_TRUE(caps.flags & PLAT_DSBCAPS_CTRLPAN);
  EXPECT_EQ(caps.bufferBytes, SOUND_RING_MONO);
  ASSERT_EQ(plain->buffer->GetCaps(&caps), PLAT_DS_OK);
  EXPECT_FALSE(caps.flags & PLAT_DSBCAPS_GLOBALFOCUS);
  EXPECT_EQ(caps.bufferBytes, SOUND_RING_STEREO);
  VqSoundChannelFree(focus);
  VqSoundChannelFree(plain);
  EXPECT_EQ(VqSoundChannelCount(), before);
  // Shutting down matters to other tests in the process: the first check of this one expects sound
  // not to be running.
  VqSoundShutdown();
}

class SoundChannelRun : public SoundRun {};

TEST_F(SoundChannelRun, RefusedSamplesLeaveTheChannelIdle) {
  SoundChannel* c = VqSoundChannelCreate(0, 0);
  ASSERT_NE(c, nullptr);
  const std::vector<i16> samples = Ramp(1000);
  struct Case {
    const char* spoil;
    u32 loopStart;
    const char* reason;
  };
  // 1000 samples are 2000 bytes, so a loop start of 2000 is the first offset refused and 1998, the
  // last whole sample, is still taken below.
  const Case cases[] = {
      {"fmt14", 0, "no WAVE"},          {"datafirst", 0, "no WAVE"},   {"cut", 0, "no WAVE"},
      {"empty", 0, "empty data"},       {"bits8", 0, "not 16-bit PCM"},
      {"", 2000, "loop start at or past the data's end"}, {"", 5000, "loop start at or past the data's end"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.spoil);
    const std::vector<u8> image = Wave(samples, 1, k.spoil);
    // The one channel serves every case, so it is reset first and the loop settings are written
    // again. A case with loop start 0 runs without looping.
    VqSoundChannelReset(c);
    VqSoundChannelSetLoop(c, k.loopStart ? 1 : 0);
    VqSoundChannelSetLoopStart(c, k.loopStart);
    // Standard error is captured round this one call, so the reason found must come from this
    // refusal.
    testing::internal::CaptureStderr();
    EXPECT_EQ(VqSoundChannelSetSample(c, image.data(), static_cast<u32>(image.size())), 0u);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(std::string("sound sample refused: ") + k.reason));
    EXPECT_EQ(c->data, nullptr);
    EXPECT_EQ(VqSoundChannelIsPlaying(c), 0u);
    VqSoundMixerPass();  // an idle channel is left alone
    EXPECT_EQ(VqSoundChannelIsPlaying(c), 0u);
  }
  // The loop start just below the end is taken.
  const std::vector<u8> image = Wave(samples);
  VqSoundChannelReset(c);
  VqSoundChannelSetLoop(c, 1);
  VqSoundChannelSetLoopStart(c, 1998);
  EXPECT_EQ(VqSoundChannelSetSample(c, image.data(), static_cast<u32>(image.size())), 1u);
}

TEST_F(SoundChannelRun, AShortSampleIsZeroFilledAndStopsWhenPlayedOut) {
  SoundChannel* c = VqSoundChannelCreate(0, 0);
  ASSERT_NE(c, nullptr);
  VqSoundChannelReset(c);
  const std::vector<i16> samples = Ramp(5000);  // 10000 bytes
  const std::vector<u8> image = Wave(samples);
  ASSERT_EQ(VqSoundChannelSetSample(c, image.data(), static_cast<u32>(image.size())), 1u);
  EXPECT_EQ(Peek(c->buffer, 0, 10000), Bytes(samples, 0, 10000));
  // The rest of the ring must be zeros, or what it held before would be heard after the sample's
  // end.
  EXPECT_EQ(Peek(c->buffer, 10000, SOUND_RING_MONO - 10000), std::vector<u8>(SOUND_RING_MONO - 10000, 0));
  // Here finished means that the whole sample has been written to the ring, not that it has been
  // heard: it is set before play even starts.
  EXPECT_EQ(c->finished, 1u);
  EXPECT_EQ(c->endOffset, 10000);
  ASSERT_EQ(VqSoundChannelPlay(c), 1u);
  EXPECT_EQ(VqSoundChannelIsBufferPlaying(c), 1u);
  // The null device's play position moves by the bytes given here. At exactly 10000, the end
  // offset, the channel still counts as playing; one sample further, at 10002, the pass stops it.
  PlatSoundNullAdvance(c->buffer, 10000);
  VqSoundMixerPass();
  EXPECT_EQ(VqSoundChannelIsPlaying(c), 1u);  // not past the end yet
  PlatSoundNullAdvance(c->buffer, 2);
  VqSoundMixerPass();
  EXPECT_EQ(VqSoundChannelIsPlaying(c), 0u);
  EXPECT_EQ(VqSoundChannelIsBufferPlaying(c), 0u);
}

TEST_F(SoundChannelRun, ALoopFeedsFromItsLoopStartByHalves) {
  SoundChannel* c = VqSoundChannelCreate(0, 0);
  ASSERT_NE(c, nullptr);
  VqSoundChannelReset(c);
  const std::vector<i16> samples = Ramp(50000);  // 100000 bytes
  const std::vector<u8> image = Wave(samples);
  VqSoundChannelSetLoop(c, 1);
  VqSoundChannelSetLoopStart(c, 40000);
  ASSERT_EQ(VqSoundChannelSetSample(c, image.data(), static_cast<u32>(image.size())), 1u);
  EXPECT_EQ(Peek(c->buffer, 0, 100000), Bytes(samples, 0, 100000));
  // The ring is 131072 bytes. The sample fills 100000 and the remaining 31072 come from the loop
  // start, so the next byte to feed is at 40000 + 31072 = 71072.
  EXPECT_EQ(Peek(c->buffer, 100000, 31072), Bytes(samples, 40000, 31072));
  // written is a running total of bytes, not a position in the ring, so it goes on growing past
  // the ring's size.
  EXPECT_EQ(c->written, SOUND_RING_MONO);
  EXPECT_EQ(c->finished, 0u);
  ASSERT_EQ(VqSoundChannelPlay(c), 1u);
  // Half a ring ahead: no feeding yet.
  PlatSoundNullAdvance(c->buffer, 65536);
  VqSoundMixerPass();
  EXPECT_EQ(c->written, SOUND_RING_MONO);
  // Less than half ahead: the first half takes the next bytes of the loop.
  PlatSoundNullAdvance(c->buffer, 2);
  VqSoundMixerPass();
  EXPECT_EQ(c->written, SOUND_RING_MONO + 65536);
  EXPECT_EQ(c->newestHalf, 0u);
  // From 71072 the sample has 28928 bytes left. The other 36608 of the half start again at 40000,
  // which puts the next read at 76608.
  EXPECT_EQ(Peek(c->buffer, 0, 28928), Bytes(samples, 71072, 28928));
  EXPECT_EQ(Peek(c->buffer, 28928, 36608), Bytes(samples, 40000, 36608));
  // Round the ring: the second half follows on, still inside the loop.
  PlatSoundNullAdvance(c->buffer, 65536);
  VqSoundMixerPass();
  EXPECT_EQ(c->newestHalf, 1u);
  // From 76608 there are 23392 bytes to the end, and 23392 + 42144 = 65536 fills the second half.
  EXPECT_EQ(Peek(c->buffer, 65536, 23392), Bytes(samples, 76608, 23392));
  EXPECT_EQ(Peek(c->buffer, 65536 + 23392, 42144), Bytes(samples, 40000, 42144));
  EXPECT_EQ(VqSoundChannelIsPlaying(c), 1u);
}

TEST_F(SoundChannelRun, CountsThatWrapPastTwoToTheThirtyTwo) {
  const std::vector<u8> image = Wave(Ramp(50000));
  SoundChannel* c = Looping(image);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(VqSoundChannelPlay(c), 1u);
  // As after hours of play: played just below 2^32, written wrapped past it.
  const u32 base = 0u - SOUND_RING_MONO;
  // Both counters are set together so that the distance between them stays one ring. base is
  // 4294836224, and adding 131072 wraps written to 0.
  c->played = base;
  c->written = base + SOUND_RING_MONO;
  PlatSoundNullAdvance(c->buffer, 10);
  VqSoundMixerPass();
  EXPECT_EQ(c->played, base + 10);
  EXPECT_EQ(c->written, 0u);  // a full ring ahead: nothing fed
  // Played is then base + 65546, and written minus played in 32-bit arithmetic is 65526, under
  // half a ring. Comparing the two counters directly would go wrong here, since 0 is less than
  // base. After one half is fed the lead is 131062, so the next pass adds nothing.
  PlatSoundNullAdvance(c->buffer, 65536);
  VqSoundMixerPass();
  EXPECT_EQ(c->written, 65536u);  // one half, once
  VqSoundMixerPass();
  EXPECT_EQ(c->written, 65536u);
}

TEST_F(SoundChannelRun, VolumeAndPanInMillibels) {
  SoundChannel* c = VqSoundChannelCreate(0, 0);
  ASSERT_NE(c, nullptr);
  VqSoundChannelReset(c);
  struct Case {
    u32 master, volume;
    float occlusion;
    i32 mB;
  };
  // Master and channel volume multiply, and results are cut to whole numbers: 128 gives -598, not
  // -599. Occlusion of 0.5 turns 255 into 127.5, taken as 127, which gives -605.
  const Case volumes[] = {{255, 255, 0, 0},     {255, 0, 0, -10000},  {255, 128, 0, -598},
                          {255, 255, 0.5f, -605}, {128, 255, 0, -598}, {0, 255, 0, -10000}};
  for (const Case& k : volumes) {
    VqSoundSetMasterVolume(k.master);
    VqSoundChannelSetOcclusion(c, k.occlusion);
    VqSoundChannelApplyVolume(c, k.volume);
    // Starts at 1, a value no case expects, so a GetVolume that wrote nothing would be noticed.
    i32 v = 1;
    ASSERT_EQ(c->buffer->GetVolume(&v), PLAT_DS_OK);
    EXPECT_EQ(v, k.mB) << k.master << " " << k.volume << " " << k.occlusion;
  }
  // A master change applies every channel's stored volume again.
  VqSoundChannelSetOcclusion(c, 0);
  // The master is still 0 from the last case, so this volume is stored but silent. Only the master
  // change on the next line can bring the buffer to 0 millibels.
  VqSoundChannelApplyVolume(c, 255);
  VqSoundSetMasterVolume(255);
  i32 v = 1;
  c->buffer->GetVolume(&v);
  EXPECT_EQ(v, 0);
  // Each side is scaled to its own range of 127, and 127 and 128 both count as the centre. 64
  // gives 2000 * log10(64 / 127) = -595; 192 leaves 63 of 127 on the left, which gives +608.
  const std::pair<u32, i32> pans[] = {{0, -10000}, {255, 10000}, {127, 0}, {128, 0}, {64, -595}, {192, 608}};
  for (const auto& [pan, mB] : pans) {
    VqSoundChannelSetPan(c, pan);
    i32 p = 1;
    ASSERT_EQ(c->buffer->GetPan(&p), PLAT_DS_OK);
    EXPECT_EQ(p, mB) << pan;
  }
}

TEST_F(SoundChannelRun, RampsAppliedByThePass) {
  const std::vector<u8> image = Wave(Ramp(50000));
  SoundChannel* c = Looping(image);
  ASSERT_NE(c, nullptr);
  VqSoundChannelPlay(c);
  VqSoundChannelApplyVolume(c, 255);
  // Halfway through a ramp down (the ramp's times put round the tick now).
  VqSoundChannelFade(c, 0, 200);
  const u32 now = PlatGetTickCount();
  // Moving the times avoids a real wait: the pass sees 100 of 200 ms gone and works out about
  // 127.5. One millisecond is worth about 1.3 levels, and the tolerance of 3 allows for the time
  // between the tick and the pass.
  c->fadeStart = now - 100;
  c->fadeEnd = now + 100;
  VqSoundMixerPass();
  EXPECT_NEAR(static_cast<double>(VqSoundChannelGetVolume(c)), 128.0, 3.0);
  EXPECT_EQ(c->fading, 1u);
  c->fadeStart = now - 300;
  c->fadeEnd = now - 100;
  VqSoundMixerPass();
  EXPECT_EQ(VqSoundChannelGetVolume(c), 0u);
  EXPECT_EQ(c->fading, 0u);
  EXPECT_EQ(VqSoundChannelIsPlaying(c), 0u);  // a ramp to 0 stops
  // A ramp of 0 ms takes its target at the next pass, without dividing by 0.
  VqSoundChannelPlay(c);
  VqSoundChannelApplyVolume(c, 40);
  VqSoundChannelFade(c, 200, 0);
  VqSoundMixerPass();
  EXPECT_EQ(VqSoundChannelGetVolume(c), 200u);
  EXPECT_EQ(c->fading, 0u);
  EXPECT_EQ(VqSoundChannelIsPlaying(c), 1u);
}

TEST_F(SoundChannelRun, LostBuffersAreRestoredAndStopped) {
  struct Case {
    u32 failures;
    i32 failure;
    bool restored;
  };
  // The first number is how many restore attempts fail before one works. With 50 tries in a pass,
  // 49 failures still succeed on the last try, while 1000 outlast them. That case stands last
  // because the same channel serves them all.
  const Case cases[] = {{0, PLAT_DSERR_BUFFERLOST, true},
                        {3, PLAT_DSERR_BUFFERLOST, true},
                        {49, PLAT_DSERR_GENERIC, true},
                        {1000, PLAT_DSERR_GENERIC, false}};
  const std::vector<u8> image = Wave(Ramp(50000));
  SoundChannel* c = VqSoundChannelCreate(0, 0);
  ASSERT_NE(c, nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.failures);
    VqSoundChannelReset(c);
    VqSoundChannelSetLoop(c, 1);
    ASSERT_EQ(VqSoundChannelSetSample(c, image.data(), static_cast<u32>(image.size())), 1u);
    ASSERT_EQ(VqSoundChannelPlay(c), 1u);
    ASSERT_TRUE(PlatSoundNullLose(c->buffer, k.failures, k.failure));
    EXPECT_EQ(VqSoundChannelPlay(c), 0u);  // a lost buffer does not play
    testing::internal::CaptureStderr();
    VqSoundMixerPass();
    const std::string log = testing::internal::GetCapturedStderr();
    // The channel is stopped even when its buffer came back: restoring does not resume the sound.
    EXPECT_EQ(VqSoundChannelIsPlaying(c), 0u);
    u32 status = 0;
    ASSERT_EQ(c->buffer->GetStatus(&status), PLAT_DS_OK);
    EXPECT_EQ((status & PLAT_DSBSTATUS_BUFFERLOST) == 0, k.restored);
    // The message must appear exactly when the buffer stays lost, so a successful restore may not
    // log it.
    EXPECT_EQ(log.find("sound buffer not restored after 50 tries") == std::string::npos, k.restored) << log;
  }
}

TEST_F(SoundChannelRun, MasterFadeOutSteps) {
  SoundChannel* c = VqSoundChannelCreate(0, 0);
  ASSERT_NE(c, nullptr);
  VqSoundChannelReset(c);
  struct Case {
    u32 master, ms, sleeps;
  };
  // From 255 over 180 ms the step is 28: ten 20 ms sleeps; a master below
  // the step count, or a fade shorter than one step, still ends.
  const Case cases[] = {{255, 180, 10}, {5, 180, 5}, {255, 10, 1}, {1, 1000, 1}};
  // With the test clock on, sleeps move a simulated time forward, so the elapsed milliseconds can
  // be compared exactly.
  PlatTestClockEnable(true);
  for (const Case& k : cases) {
    VqSoundSetMasterVolume(k.master);
    const u64 start = PlatTestClockNow();
    VqSoundFadeOut(k.ms);
    EXPECT_EQ(PlatTestClockNow() - start, 20u * k.sleeps) << k.master << " " << k.ms;
    i32 v = 0;
    c->buffer->GetVolume(&v);
    EXPECT_EQ(v, -10000);
    EXPECT_EQ(VqSoundGetLiveMasterVolume(), 0u);
  }
  // The clock and the master volume are shared by the whole process, so both are put back for the
  // tests that follow.
  PlatTestClockEnable(false);
  VqSoundSetMasterVolume(255);
}

TEST_F(SoundChannelRun, BufferClearZeroesAStretch) {
  const std::vector<i16> samples = Ramp(50000);
  const std::vector<u8> image = Wave(samples);
  SoundChannel* c = Looping(image);
  ASSERT_NE(c, nullptr);
  // The offset and the length are in bytes. The two bytes on either side are checked as well, so a
  // clear that is one sample too long or starts too early is caught.
  EXPECT_EQ(VqSoundBufferClear(c->buffer, 100, 50), 1u);
  EXPECT_EQ(Peek(c->buffer, 98, 2), Bytes(samples, 98, 2));
  EXPECT_EQ(Peek(c->buffer, 100, 50), std::vector<u8>(50, 0));
  EXPECT_EQ(Peek(c->buffer, 150, 2), Bytes(samples, 150, 2));
  PlatSoundNullLose(c->buffer, 0);
  EXPECT_EQ(VqSoundBufferClear(c->buffer, 0, 10), 0u);  // cannot be locked
}

// Drivers that cannot reuse a buffer get a new one at each reset; one that
// cannot be made leaves the channel silent (logged once) until a later reset
// makes it. The driver flag lasts the run: a child of its own.
TEST(SoundChannelReset, AFailedRecreationLeavesTheChannelSilent) {
  auto run = [] {
    // A failed ASSERT returns from the lambda before _Exit is reached. The child then does not
    // leave with code 0, and the death test fails.
    ASSERT_TRUE(soundtest::kLogToStderr);
    PlatLayerSetHeadless(true);
    vqtest::TempRoot root;
    PlatSoundProfile p;
    // With this module name start-up reports that buffers cannot be reused, which the check of
    // VqSoundCanReuseBuffers confirms before the rest runs.
    p.module = "YDSXG.VXD";
    PlatSoundSetProfile(&p);
    VqSoundInit(0, 0);
    // With the mixer thread stopped, the pass runs only where this test calls it, so no other
    // thread touches the channel or adds to the log.
    VqSoundStopMixerThread();
    bool ok = VqSoundIsEnabled() && VqSoundCanReuseBuffers() == 0;
    SoundChannel* c = VqSoundChannelCreate(0, 0);
    const std::vector<u8> image = Wave(Ramp(1000));
    ok = ok && c;
    // Set only after the channel has its first buffer. The next two creations fail, one for each
    // of the next two resets, and the third reset succeeds.
    p.failBuffers = 2;
    PlatSoundSetProfile(&p);
    // The death test holds standard error: the log goes to a file.
    const std::string logPath = root / "stderr.txt";
    std::fflush(stderr);
    // A copy of the standard error descriptor is kept so that it can be put back. Flushing before
    // each switch keeps earlier text out of the file and later text in it.
    const int saved = dup(2);
    const int fd = open(logPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    dup2(fd, 2);
    VqSoundChannelReset(c);
    ok = ok && !c->buffer && VqSoundChannelSetSample(c, image.data(), static_cast<u32>(image.size())) == 0 &&
         VqSoundChannelPlay(c) == 0 && VqSoundChannelIsBufferPlaying(c) == 0;
    // These calls and the pass run while the channel has no buffer; each must return without using
    // it.
    VqSoundChannelApplyVolume(c, 200);
    VqSoundChannelSetPan(c, 10);
    VqSoundMixerPass();
    VqSoundChannelReset(c);  // fails again, not logged again
    std::fflush(stderr);
    dup2(saved, 2);
    const std::string log = vqtest::ReadText(logPath);
    std::size_t first = log.find("its buffer could not be made again");
    // The second search starts one character after the first hit, so the message must occur
    // exactly once although two resets failed.
    ok = ok && first != std::string::npos && log.find("its buffer could not be made again", first + 1) == std::string::npos;
    VqSoundChannelReset(c);  // the device gives buffers again
    ok = ok && c->buffer && VqSoundChannelSetSample(c, image.data(), static_cast<u32>(image.size())) == 1 &&
         VqSoundChannelPlay(c) == 1;
    VqSoundChannelFree(c);
    VqSoundShutdown();
    // _Exit ends the child at once, without exit handlers or static destructors, and the exit code
    // is the only result the parent sees.
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

class SoundChannel3D : public SoundRun {
  void SetUp() override {
    // This start replaces the base fixture's own: the null device now offers 16 hardware 3D
    // buffers and EAX version 2, without which no 3D channel could be made.
    PlatSoundProfile p;
    p.hw3DBuffers = 16;
    p.eaxVersion = 2;
    Start(&p);
  }
};

TEST_F(SoundChannel3D, PositionDistancesAndEaxWrites) {
  ASSERT_EQ(VqSoundIs3dEnabled(), 1u);
  ASSERT_EQ(VqSoundGetEaxVersion(), 2u);
  EXPECT_EQ(VqSoundChannelCreate(SOUND_CHANNEL_3D | SOUND_CHANNEL_STEREO, 0), nullptr);
  SoundChannel* c = VqSoundChannelCreate(SOUND_CHANNEL_3D, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->buffer3D, nullptr);
  ASSERT_NE(c->eax, nullptr);
  // Moved away from the origin first, so that the zeros read after the reset show that the reset
  // itself put the position back.
  c->buffer3D->SetPosition(5, 5, 5, PLAT_DS3D_IMMEDIATE);
  VqSoundChannelReset(c);
  float x = 1, y = 1, z = 1, lo = 0, hi = 0;
  c->buffer3D->GetPosition(&x, &y, &z);
  c->buffer3D->GetMinDistance(&lo);
  c->buffer3D->GetMaxDistance(&hi);
  EXPECT_EQ(x + y + z, 0.0f);
  EXPECT_EQ(lo, 2.0f);
  EXPECT_EQ(hi, 100.0f);
  VqSoundChannelSetPosition(c, 1, 2, 3);
  c->buffer3D->GetPosition(&x, &y, &z);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(z, 3.0f);
  // Occlusion goes to the driver on an EAX-processed channel or when it is 0.
  const u32 before = PlatSoundProfileWriteCount();
  VqSoundChannelSetOcclusion(c, 0.5f);  // not EAX-processed: through the volume only
  EXPECT_EQ(PlatSoundProfileWriteCount(), before);
  VqSoundChannelSetOcclusion(c, 0.0f);
  ASSERT_EQ(PlatSoundProfileWriteCount(), before + 1);
  EXPECT_EQ(PlatSoundProfileWrite(before).id, 7u);
  EXPECT_EQ(static_cast<i32>(PlatSoundProfileWrite(before).value), 0);
  // Set by hand to mark the channel as EAX-processed. The driver then gets occlusion in millibels:
  // 2000 * log10(0.5), cut to -602.
  c->flags |= SOUND_CHANNEL_EAX;
  VqSoundChannelSetOcclusion(c, 0.5f);
  EXPECT_EQ(static_cast<i32>(PlatSoundProfileWrite(before + 1).value), -602);
  // EAX-processed with version 2: the volume ignores occlusion.
  VqSoundChannelApplyVolume(c, 255);
  i32 v = 1;
  c->buffer->GetVolume(&v);
  EXPECT_EQ(v, 0);
  // The reverb send: room HF then room. Reverb is off after start-up.
  VqSoundChannelSetReverbMix(c, 0.5f);
  // Four writes in all: two for occlusion above and two for this send. With reverb off, the room
  // value is -10000 even though the mix asked for is 0.5.
  ASSERT_EQ(PlatSoundProfileWriteCount(), before + 4);
  EXPECT_EQ(PlatSoundProfileWrite(before + 2).id, 5u);
  EXPECT_EQ(PlatSoundProfileWrite(before + 3).id, 4u);
  EXPECT_EQ(static_cast<i32>(PlatSoundProfileWrite(before + 3).value), -10000);
  VqSoundChannelFree(c);
}

}  // namespace

// The sound devices of the layer: what start-up asks of the SDL2 device, and
// the mixer's sums, pulled without SDL so every sample can be checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatSound.h"
#include "Platform/PlatWindow.h"
#include "VqTest.h"

namespace {

// The sizes follow from the arguments: stereo at 16 bits gives a block of 2 * 16 / 8 = 4 bytes,
// and at 22050 frames a second that makes 88200 bytes a second. Tests that need a wrong format
// take a good one from here and spoil one field.
PlatWaveFormat Format(u16 channels, u16 bits, u32 rate) {
  u16 block = static_cast<u16>(channels * bits / 8);
  return PlatWaveFormat{PLAT_WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits};
}

TEST(PlatAudioDevice, TheSdlDeviceAnswersWhatSoundStartUpAsks) {
  // The backend choice is process-wide and counts for devices made after it, so it must come
  // before the create call.
  PlatLayerSetHeadless(false);
  PlatSoundDevice* d = nullptr;
  ASSERT_EQ(PlatSoundCreateDevice(&d), PLAT_DS_OK);
  EXPECT_STREQ(PlatSoundDeviceKind(d), "sdl");
  EXPECT_EQ(d->SetCooperativeLevel(0, PLAT_DSSCL_PRIORITY), PLAT_DS_OK);
  EXPECT_EQ(d->SetCooperativeLevel(0, 9), PLAT_DSERR_INVALIDPARAM);

  PlatSoundCaps caps{};
  // The caller states the size of its record before the call. One byte under the accepted 96 must
  // be refused.
  caps.size = 95;
  EXPECT_EQ(d->GetCaps(&caps), PLAT_DSERR_INVALIDPARAM);
  caps.size = 96;
  ASSERT_EQ(d->GetCaps(&caps), PLAT_DS_OK);
  EXPECT_EQ(caps.maxHw3DAllBuffers, 0u);  // start-up then takes its plain-stereo road
  EXPECT_NE(caps.flags & PLAT_DSCAPS_PRIMARYSTEREO, 0u);

  // The primary buffer, also when asked for 3D control, takes the fixed format.
  PlatSoundBufferDesc pd{PLAT_DSBCAPS_PRIMARYBUFFER | PLAT_DSBCAPS_CTRL3D, 0, nullptr};
  PlatSoundBuffer* primary = nullptr;
  ASSERT_EQ(d->CreateSoundBuffer(&pd, &primary), PLAT_DS_OK);
  PlatWaveFormat f = Format(2, 16, 22050);
  EXPECT_EQ(primary->SetFormat(&f), PLAT_DS_OK);
  PlatWaveFormat bad = f;
  bad.bitsPerSample = 24;
  EXPECT_EQ(primary->SetFormat(&bad), PLAT_DSERR_BADFORMAT);
  PlatWaveFormat got{};
  ASSERT_EQ(primary->GetFormat(&got), PLAT_DS_OK);
  EXPECT_EQ(got.samplesPerSec, 22050u);
  PlatSoundBufferCaps bc{};
  // As with the device's caps, the record's size is filled in before asking.
  bc.size = 20;
  ASSERT_EQ(primary->GetCaps(&bc), PLAT_DS_OK);
  EXPECT_GT(bc.bufferBytes, 0u);
  void *p1 = nullptr, *p2 = nullptr;
  u32 n1 = 0, n2 = 0;
  // With the entire-buffer flag the offset and size stay 0, and the first span alone covers all
  // bufferBytes. The second span is for a range that wraps past the end.
  ASSERT_EQ(primary->Lock(0, 0, &p1, &n1, &p2, &n2, PLAT_DSBLOCK_ENTIREBUFFER), PLAT_DS_OK);
  EXPECT_EQ(n1, bc.bufferBytes);
  std::memset(p1, 0, n1);
  primary->Unlock(p1, n1, p2, n2);
  EXPECT_EQ(primary->Play(0, 0, PLAT_DSBPLAY_LOOPING), PLAT_DS_OK);
  PlatSoundBuffer* again = nullptr;
  ASSERT_EQ(d->CreateSoundBuffer(&pd, &again), PLAT_DS_OK);
  EXPECT_EQ(again, primary);  // one primary, one more reference
  // Release returns the references that are left: two creates on one object leave 1 here, and the
  // release near the end brings it to 0.
  EXPECT_EQ(again->Release(), 1u);

  // A secondary buffer: no format change, no 3D buffer, no property set.
  PlatWaveFormat mono = Format(1, 16, 22050);
  // The buffer asks for volume control but not for frequency control, which is why SetFrequency
  // below must be refused. 1024 bytes of 16-bit mono are 512 frames.
  PlatSoundBufferDesc sd{PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_STATIC, 1024, &mono};
  PlatSoundBuffer* b = nullptr;
  ASSERT_EQ(d->CreateSoundBuffer(&sd, &b), PLAT_DS_OK);
  EXPECT_EQ(b->SetFormat(&f), PLAT_DSERR_INVALIDCALL);
  // Starts as a non-null value so that the null check after the call proves the refused query
  // cleared it.
  void* iface = &iface;
  EXPECT_EQ(b->QueryInterface(PLAT_SOUND_IID_3DBUFFER, &iface), PLAT_DSERR_NOINTERFACE);
  EXPECT_EQ(iface, nullptr);
  EXPECT_EQ(b->QueryInterface(PLAT_SOUND_IID_PROPERTYSET, &iface), PLAT_DSERR_NOINTERFACE);
  EXPECT_EQ(b->SetFrequency(11025), PLAT_DSERR_CONTROLUNAVAIL);
  PlatSoundBufferDesc wrongSize{0, 1024, &mono};
  PlatWaveFormat badBlock = mono;
  // One channel of 16 bits needs a block of 2, so 3 contradicts the other fields and the format is
  // refused.
  badBlock.blockAlign = 3;
  wrongSize.format = &badBlock;
  PlatSoundBuffer* none = nullptr;
  EXPECT_EQ(d->CreateSoundBuffer(&wrongSize, &none), PLAT_DSERR_BADFORMAT);
  // A primary buffer is described with size 0 and no format; giving it a size is an error.
  PlatSoundBufferDesc primaryWithSize{PLAT_DSBCAPS_PRIMARYBUFFER, 64, nullptr};
  EXPECT_EQ(d->CreateSoundBuffer(&primaryWithSize, &none), PLAT_DSERR_INVALIDPARAM);
  // Buffers go before their device. Each count reaching 0 shows that the refused calls above left
  // no reference behind.
  EXPECT_EQ(b->Release(), 0u);
  EXPECT_EQ(primary->Release(), 0u);
  EXPECT_EQ(d->Release(), 0u);
}

// SDL's output opens with the first play: a device made and given up before
// anything played (a start that tries forms the machine lacks) never opens
// it, so it never waits for SDL's audio thread to end. The disk driver shows
// it: its file comes with the output.
TEST(PlatAudioDevice, TheOutputOpensWithTheFirstPlay) {
  vqtest::TempDir dir;
  const std::string file = dir / "out.raw";
  const char* was = std::getenv("SDL_AUDIODRIVER");
  // The value is copied because setenv may invalidate the pointer getenv gave. After this, the
  // pointer is only compared with null.
  const std::string saved = was ? was : "";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  PlatLayerSetHeadless(false);
  // The order matters: the turn that plays leaves its file in the folder, so the turn that must
  // find no file has to run first.
  for (const bool play : {false, true}) {
    SCOPED_TRACE(play);
    PlatSoundDevice* d = nullptr;
    ASSERT_EQ(PlatSoundCreateDevice(&d), PLAT_DS_OK);
    PlatSoundBufferDesc pd{PLAT_DSBCAPS_PRIMARYBUFFER, 0, nullptr};
    PlatSoundBuffer* primary = nullptr;
    ASSERT_EQ(d->CreateSoundBuffer(&pd, &primary), PLAT_DS_OK);
    EXPECT_FALSE(std::filesystem::exists(file)) << "made, not played";
    if (play) {
      EXPECT_EQ(primary->Play(0, 0, PLAT_DSBPLAY_LOOPING), PLAT_DS_OK);
      // The file must be there as soon as Play returns, so the output is opened within the call
      // and not later.
      EXPECT_TRUE(std::filesystem::exists(file));
    }
    primary->Release();
    d->Release();
    EXPECT_EQ(std::filesystem::exists(file), play);
  }
  unsetenv("SDL_DISKAUDIOFILE");
  // A variable that was unset is removed again, since an empty value is not the same as none.
  if (was) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

TEST(PlatAudioDevice, WithoutAnAudioDeviceSoundStaysOffAndHeadlessIsNull) {
  const char* was = std::getenv("SDL_AUDIODRIVER");
  std::string saved = was ? was : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  PlatLayerSetHeadless(false);
  // A non-null pointer that is never followed: it lets the next check see that a failed create
  // sets the result to null.
  PlatSoundDevice* d = reinterpret_cast<PlatSoundDevice*>(&saved);
  EXPECT_EQ(PlatSoundCreateDevice(&d), PLAT_DSERR_NODRIVER);
  EXPECT_EQ(d, nullptr);
  if (was) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }

  // The headless backend needs no audio driver, so creation succeeds here and gives the device of
  // kind "null".
  PlatLayerSetHeadless(true);
  ASSERT_EQ(PlatSoundCreateDevice(&d), PLAT_DS_OK);
  EXPECT_STREQ(PlatSoundDeviceKind(d), "null");
  PlatSoundCaps caps{};
  caps.size = sizeof(caps);
  EXPECT_EQ(d->GetCaps(&caps), PLAT_DS_OK);
  d->Release();
  // The choice would otherwise carry over to the enumeration below and to later tests in this
  // process.
  PlatLayerSetHeadless(false);

  // The callback is a plain function pointer and its lambda can capture nothing, so the results
  // travel through the context pointer.
  struct Seen {
    int count = 0;
    std::string description;
    bool guid = false;
  } seen;
  ASSERT_EQ(PlatSoundEnumerate(
                [](const u8* guid, const char* description, const char*, void* ctx) {
                  auto* s = static_cast<Seen*>(ctx);
                  ++s->count;
                  s->description = description;
                  s->guid = guid != nullptr;
                  return true;
                },
                &seen),
            PLAT_DS_OK);
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.description, "Software mixer");
  EXPECT_TRUE(seen.guid);
}

// One buffer's samples through the mixer, against what each control should do.
struct MixCase {
  const char* name;
  u16 channels, bits;
  std::vector<i32> samples;  // as stored: 8-bit unsigned or 16-bit signed
  // The controls asked for at creation. A case with 0 here also leaves volume, pan and frequency
  // at 0, so no setter is called on a buffer that lacks the control.
  u32 flags;
  // Both count hundredths of a decibel, so the factor is 10^(value / 2000): -2000 gives 0.1, and
  // -600 gives about 0.5012, turning 10000 into 5012. A negative pan lowers the right side, a
  // positive one the left.
  i32 volume, pan;
  u32 frequency;  // 0: the format's (22050)
  // Often longer than the samples need: frames past the end of the buffer must come out as 0.
  std::vector<i16> want;  // left, right, ...
};

// Lays the samples out as the buffer stores them, 16-bit ones low byte first: -200 is 0xFF38 and
// becomes 38 FF.
std::vector<u8> Bytes(const MixCase& c) {
  std::vector<u8> out;
  for (i32 s : c.samples) {
    if (c.bits == 8) {
      out.push_back(static_cast<u8>(s));
    } else {
      out.push_back(static_cast<u8>(s & 0xFF));
      out.push_back(static_cast<u8>((s >> 8) & 0xFF));
    }
  }
  return out;
}

TEST(PlatAudioMixer, VolumePanFrequencyAndFormatsGiveTheRightSamples) {
  const u32 kAll = PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_CTRLPAN | PLAT_DSBCAPS_CTRLFREQUENCY;
  // 8-bit samples become (s - 128) * 256: 255 gives 32512, 0 gives -32768 and 129 gives 256. Mono
  // samples appear twice in the expected output, once for each side.
  const MixCase cases[] = {
      {"mono at full volume goes to both sides", 1, 16, {100, -200, 32767, -32768}, 0, 0, 0, 0,
       {100, 100, -200, -200, 32767, 32767, -32768, -32768, 0, 0}},
      {"pan all left silences the right", 1, 16, {8000, -8000}, kAll, 0, -10000, 0, {8000, 0, -8000, 0, 0, 0}},
      {"pan all right silences the left", 1, 16, {8000, -8000}, kAll, 0, 10000, 0, {0, 8000, 0, -8000, 0, 0}},
      {"pan -600 halves the right", 1, 16, {10000}, kAll, 0, -600, 0, {10000, 5012, 0, 0}},
      {"volume -2000 is a tenth", 2, 16, {10000, -20000}, kAll, -2000, 0, 0, {1000, -2000, 0, 0}},
      {"volume at the bottom is silence", 1, 16, {10000}, kAll, -10000, 0, 0, {0, 0}},
      {"8-bit stereo is centred on 128", 2, 8, {128, 255, 0, 129}, 0, 0, 0, 0, {0, 32512, -32768, 256, 0, 0}},
      {"twice the rate takes every second sample", 1, 16, {1, 2, 3, 4, 5, 6}, kAll, 0, 0, 44100,
       {1, 1, 3, 3, 5, 5, 0, 0}},
      {"half the rate holds each sample twice", 1, 16, {7, 9}, kAll, 0, 0, 11025, {7, 7, 7, 7, 9, 9, 9, 9, 0, 0}},
  };
  for (const MixCase& c : cases) {
    // This device has no output of its own; time passes for its buffers only as the test pulls
    // frames from it.
    PlatSoundDevice* d = PlatSoundCreateMixerDevice();
    PlatWaveFormat f = Format(c.channels, c.bits, 22050);
    std::vector<u8> bytes = Bytes(c);
    PlatSoundBufferDesc desc{c.flags, static_cast<u32>(bytes.size()), &f};
    PlatSoundBuffer* b = nullptr;
    ASSERT_EQ(d->CreateSoundBuffer(&desc, &b), PLAT_DS_OK) << c.name;
    void* p = nullptr;
    u32 n = 0;
    ASSERT_EQ(b->Lock(0, static_cast<u32>(bytes.size()), &p, &n, nullptr, nullptr, 0), PLAT_DS_OK);
    std::memcpy(p, bytes.data(), n);
    b->Unlock(p, n, nullptr, 0);
    // Zero means the control is left alone, so the cases without control flags also test a
    // buffer's defaults.
    if (c.volume) {
      ASSERT_EQ(b->SetVolume(c.volume), PLAT_DS_OK);
    }
    if (c.pan) {
      ASSERT_EQ(b->SetPan(c.pan), PLAT_DS_OK);
    }
    if (c.frequency) {
      ASSERT_EQ(b->SetFrequency(c.frequency), PLAT_DS_OK);
    }
    ASSERT_EQ(b->Play(0, 0, 0), PLAT_DS_OK);
    // The filler 12345 is in no expected result, so a sample the mixer failed to write, silence
    // included, would show. Two values make one frame, hence the division by 2 below.
    std::vector<i16> out(c.want.size(), 12345);
    ASSERT_TRUE(PlatSoundMixerRender(d, out.data(), static_cast<u32>(out.size() / 2)));
    EXPECT_EQ(out, c.want) << c.name;
    // Starts at 1 so that the 0 must come from GetStatus. The silent case renders exactly its one
    // frame, so a buffer counts as stopped once its last frame is taken, not at the next pull.
    u32 status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u) << c.name << ": a buffer that is not looping stops at its end";
    b->Release();
    d->Release();
  }
}

TEST(PlatAudioMixer, BuffersSumAndClipAndTheirCursorsFollowWhatWasTaken) {
  PlatSoundDevice* d = PlatSoundCreateMixerDevice();
  PlatWaveFormat f = Format(1, 16, 22050);
  // Makes a buffer of equal 16-bit mono samples, two bytes a frame. The caller owns the reference
  // and releases it.
  auto make = [&](i16 value, u32 frames) {
    PlatSoundBufferDesc desc{0, frames * 2, &f};
    PlatSoundBuffer* b = nullptr;
    EXPECT_EQ(d->CreateSoundBuffer(&desc, &b), PLAT_DS_OK);
    void* p = nullptr;
    u32 n = 0;
    b->Lock(0, 0, &p, &n, nullptr, nullptr, PLAT_DSBLOCK_ENTIREBUFFER);
    for (u32 i = 0; i < frames; ++i) static_cast<i16*>(p)[i] = value;
    b->Unlock(p, n, nullptr, 0);
    return b;
  };
  PlatSoundBuffer* loud = make(30000, 10);
  PlatSoundBuffer* quiet = make(-1000, 4);
  loud->Play(0, 0, PLAT_DSBPLAY_LOOPING);
  quiet->Play(0, 0, 0);
  std::vector<i16> out(2 * 6);
  ASSERT_TRUE(PlatSoundMixerRender(d, out.data(), 6));
  // Four frames hold 30000 - 1000 = 29000 on both sides; then the short buffer has ended and the
  // looping one goes on alone for two.
  EXPECT_EQ(out, (std::vector<i16>{29000, 29000, 29000, 29000, 29000, 29000, 29000, 29000, 30000, 30000, 30000,
                                   30000}));
  u32 play = 0;
  loud->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 12u);  // 6 frames of 2 bytes
  quiet->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);  // ended and back at the start
  // Twelve frames taken from a loop of ten leave the cursor at frame 2, which is byte 4.
  ASSERT_TRUE(PlatSoundMixerRender(d, out.data(), 6));  // the looping one wraps
  loud->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 4u);

  PlatSoundBuffer* more = make(30000, 4);
  more->Play(0, 0, 0);
  ASSERT_TRUE(PlatSoundMixerRender(d, out.data(), 1));
  // 30000 + 30000 = 60000 is beyond 16 bits and is held at 32767.
  EXPECT_EQ(out[0], 32767);  // clipped, not wrapped
  loud->Stop();
  ASSERT_TRUE(PlatSoundMixerRender(d, out.data(), 1));
  EXPECT_EQ(out[0], 30000);
  // Positions are in bytes: 6 is frame 3, the last of four. The next pull gets one sample and then
  // silence, seen in out[2], the left side of the second frame.
  ASSERT_EQ(more->SetCurrentPosition(6), PLAT_DS_OK);
  ASSERT_TRUE(PlatSoundMixerRender(d, out.data(), 2));
  EXPECT_EQ(out[0], 30000);
  EXPECT_EQ(out[2], 0);
  EXPECT_FALSE(PlatSoundMixerRender(nullptr, out.data(), 1));
  loud->Release();
  quiet->Release();
  more->Release();
  EXPECT_EQ(d->Release(), 0u);
}

}  // namespace

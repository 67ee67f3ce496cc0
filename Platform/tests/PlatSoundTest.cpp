// The null sound device: buffers hold their bytes, locks wrap at the ring's
// end, and the play position moves only when the test moves it.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/PlatSound.h"

namespace {

// The fields agree with each other: 2 channels of 2 bytes give a block of 4 bytes, and 44100
// blocks of 4 give 176400 bytes a second.
PlatWaveFormat Pcm16() { return PlatWaveFormat{PLAT_WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16}; }

TEST(NullSound, LocksWrapAndTheCursorMovesOnlyWhilePlaying) {
  PlatSoundDevice* device = PlatSoundCreateNullDevice();
  PlatWaveFormat format = Pcm16();
  // Volume is the only control asked for, which the SetPan check near the end relies on. The ring
  // of 1000 bytes is what the numbers below are worked out from.
  PlatSoundBufferDesc desc{PLAT_DSBCAPS_CTRLVOLUME, 1000, &format};
  PlatSoundBuffer* b = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &b), PLAT_DS_OK);
  EXPECT_EQ(PlatSoundNullBufferCount(device), 1u);

  void *p1 = nullptr, *p2 = nullptr;
  u32 n1 = 0, n2 = 0;
  // 900 + 300 passes the end at 1000, so the first part is the 100 bytes up to the end and the
  // second is the remaining 200 from offset 0.
  ASSERT_EQ(b->Lock(900, 300, &p1, &n1, &p2, &n2, 0), PLAT_DS_OK);
  EXPECT_EQ(n1, 100u);
  EXPECT_EQ(n2, 200u);
  std::memset(p1, 1, n1);
  std::memset(p2, 2, n2);
  b->Unlock(p1, n1, p2, n2);
  u8 peek[3];
  // The second part filled offsets 0 to 199, so the two bytes read here straddle its end: the last
  // 2 written, then a byte still zero from creation.
  ASSERT_TRUE(PlatSoundNullPeek(b, 199, peek, 2));
  EXPECT_EQ(peek[0], 2);
  EXPECT_EQ(peek[1], 0);
  // The parts are a copy: only Unlock writes them into the buffer, so the
  // mixer never reads bytes while they are written.
  ASSERT_EQ(b->Lock(0, 10, &p1, &n1, &p2, &n2, 0), PLAT_DS_OK);
  std::memset(p1, 7, n1);
  // Offset 0 still holds the 2 from the wrapped write, not the 7 just put into the copy.
  ASSERT_TRUE(PlatSoundNullPeek(b, 0, peek, 1));
  EXPECT_EQ(peek[0], 2);
  u8 other[10];
  // Unlock takes only the pointer Lock gave out and no more bytes than were locked. A refused call
  // leaves the lock open, since the correct Unlock below still succeeds.
  EXPECT_EQ(b->Unlock(other, 10, nullptr, 0), PLAT_DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Unlock(p1, n1 + 1, nullptr, 0), PLAT_DSERR_INVALIDPARAM);
  ASSERT_EQ(b->Unlock(p1, n1, p2, n2), PLAT_DS_OK);
  ASSERT_TRUE(PlatSoundNullPeek(b, 0, peek, 1));
  EXPECT_EQ(peek[0], 7);
  // An offset equal to the size is already out of range; the last valid one is 999.
  EXPECT_EQ(b->Lock(1000, 10, &p1, &n1, &p2, &n2, 0), PLAT_DSERR_INVALIDPARAM);

  // Starts at a value that is not expected back, so reading 0 proves the call wrote it.
  u32 play = 7;
  PlatSoundNullAdvance(b, 500);  // stopped: nothing moves
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
  b->Play(0, 0, PLAT_DSBPLAY_LOOPING);
  PlatSoundNullAdvance(b, 1300);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 300u);  // wrapped
  // Play on a playing buffer changes only the loop mode and keeps the position: from 300, 800 more
  // bytes pass the end at 1000. Had it started over at 0, the buffer would still be playing at
  // 800.
  b->Play(0, 0, 0);
  PlatSoundNullAdvance(b, 800);  // not looping: it stops at its end
  u32 status = 1;
  b->GetStatus(&status);
  EXPECT_EQ(status, 0u);

  // Controls the buffer was not made with are unavailable; values are range-checked.
  EXPECT_EQ(b->SetPan(100), PLAT_DSERR_CONTROLUNAVAIL);
  // Zero is full volume and lower values are quieter, so a positive one is refused.
  EXPECT_EQ(b->SetVolume(1), PLAT_DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-300), PLAT_DS_OK);
  i32 v = 0;
  EXPECT_EQ(b->GetVolume(&v), PLAT_DS_OK);
  EXPECT_EQ(v, -300);

  // Only the sample size differs from the format accepted above, so it alone causes the refusal,
  // and the out pointer stays null.
  PlatWaveFormat odd = Pcm16();
  odd.bitsPerSample = 12;
  PlatSoundBufferDesc bad{0, 1000, &odd};
  PlatSoundBuffer* none = nullptr;
  EXPECT_EQ(device->CreateSoundBuffer(&bad, &none), PLAT_DSERR_BADFORMAT);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(b->Release(), 0u);
  // The count is read through the device, so the device has to outlive its buffers here.
  EXPECT_EQ(PlatSoundNullBufferCount(device), 0u);
  device->Release();
}

TEST(NullSound, ALostBufferRefusesPlayAndLockUntilRestored) {
  PlatSoundDevice* device = PlatSoundCreateNullDevice();
  PlatWaveFormat format = Pcm16();
  PlatSoundBufferDesc desc{PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_GLOBALFOCUS, 1000, &format};
  PlatSoundBuffer* b = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &b), PLAT_DS_OK);
  // The first field carries the struct's own size, which the caller fills in before the call.
  PlatSoundBufferCaps caps{sizeof(caps), 0, 0, 0, 0};
  ASSERT_EQ(b->GetCaps(&caps), PLAT_DS_OK);
  EXPECT_TRUE(caps.flags & PLAT_DSBCAPS_GLOBALFOCUS);
  ASSERT_EQ(b->Play(0, 0, PLAT_DSBPLAY_LOOPING), PLAT_DS_OK);
  // The 2 is how many Restore calls still fail before one succeeds, as the three calls below show.
  ASSERT_TRUE(PlatSoundNullLose(b, 2));
  u32 status = 0;
  ASSERT_EQ(b->GetStatus(&status), PLAT_DS_OK);
  EXPECT_EQ(status, u32{PLAT_DSBSTATUS_BUFFERLOST});  // and no longer playing
  void *p1 = nullptr, *p2 = nullptr;
  u32 n1 = 0, n2 = 0;
  EXPECT_EQ(b->Lock(0, 10, &p1, &n1, &p2, &n2, 0), PLAT_DSERR_BUFFERLOST);
  EXPECT_EQ(b->Play(0, 0, 0), PLAT_DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), PLAT_DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), PLAT_DSERR_BUFFERLOST);
  EXPECT_EQ(b->Restore(), PLAT_DS_OK);
  ASSERT_EQ(b->GetStatus(&status), PLAT_DS_OK);
  // A restored buffer comes back stopped even though it was looping when lost, so the caller has
  // to start it again.
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(b->Play(0, 0, 0), PLAT_DS_OK);
  EXPECT_EQ(b->Restore(), PLAT_DS_OK);  // not lost: nothing to do
  b->Release();
  device->Release();
}

TEST(NullSound, ThreeDInterfaceKeepsPositionAndDistances) {
  PlatSoundDevice* device = PlatSoundCreateNullDevice();
  PlatWaveFormat format{PLAT_WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16};
  PlatSoundBufferDesc desc{PLAT_DSBCAPS_CTRLVOLUME | PLAT_DSBCAPS_CTRL3D, 1000, &format};
  PlatSoundBuffer* b = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &b), PLAT_DS_OK);
  PlatSound3DBuffer* b3 = nullptr;
  // The plain layer has no 3D interface; a profile with 3D buffers does.
  EXPECT_EQ(b->QueryInterface(PLAT_SOUND_IID_3DBUFFER, reinterpret_cast<void**>(&b3)), PLAT_DSERR_NOINTERFACE);
  PlatSoundProfile profile;
  // The profile is set after the buffer was made, yet the same buffer now hands out the interface.
  profile.hw3DBuffers = 16;
  PlatSoundSetProfile(&profile);
  ASSERT_EQ(b->QueryInterface(PLAT_SOUND_IID_3DBUFFER, reinterpret_cast<void**>(&b3)), PLAT_DS_OK);
  PlatSoundPropertySet* set = nullptr;
  EXPECT_EQ(b3->QueryInterface(PLAT_SOUND_IID_PROPERTYSET, reinterpret_cast<void**>(&set)), PLAT_DSERR_NOINTERFACE);
  EXPECT_EQ(b3->SetPosition(1.5f, -2.0f, 3.0f, PLAT_DS3D_IMMEDIATE), PLAT_DS_OK);
  EXPECT_EQ(b3->SetMinDistance(2.0f, PLAT_DS3D_IMMEDIATE), PLAT_DS_OK);
  EXPECT_EQ(b3->SetMaxDistance(100.0f, PLAT_DS3D_IMMEDIATE), PLAT_DS_OK);
  // The refused zero leaves the earlier 100 in place, as the read below confirms.
  EXPECT_EQ(b3->SetMaxDistance(0.0f, PLAT_DS3D_IMMEDIATE), PLAT_DSERR_INVALIDPARAM);
  float x = 0, y = 0, z = 0, lo = 0, hi = 0;
  b3->GetPosition(&x, &y, &z);
  b3->GetMinDistance(&lo);
  b3->GetMaxDistance(&hi);
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(y, -2.0f);
  EXPECT_EQ(z, 3.0f);
  EXPECT_EQ(lo, 2.0f);
  EXPECT_EQ(hi, 100.0f);
  b3->Release();
  // The profile is shared by the whole process, so it is put back for the tests that follow.
  PlatSoundSetProfile(nullptr);
  b->Release();
  device->Release();
}

}  // namespace

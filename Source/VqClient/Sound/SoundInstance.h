// The requested sounds: the instance record, its pool of 200 and the order
// the channels rank instances by. The playback that fills and steps them
// comes with the client sound playback.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct SoundChannelSlot;

inline constexpr u32 SOUND_INSTANCE_POOL = 200;

enum : u32 { SOUND_FLAG_EXACT_ROW = 0x1, SOUND_FLAG_NO_FADE_IN = 0x2 };
enum : i32 { SOUND_STATE_WAITING = 0, SOUND_STATE_PLAYING = 1, SOUND_STATE_FINISHED = 2 };

struct SoundUnitLink {
  Unit* unit;
  SoundUnitLink* next;
};

struct SoundInstance {
  u32 inUse;
  i32 sound;
  u32 handle;
  float x, y, z;
  float distanceSquared;
  i32 volume;
  float obstruction;
  i32 startOffset;
  SoundUnitLink* units;
  SoundChannelSlot* slot;
  i32 state;
  u32 startFrame;
  u32 flags;
  u8 priority;
  u32 stopping;
  i32 savedPosition;
  u32 fading;
  i32 fadeFrom;
  i32 fadeTarget;
  u32 fadeStart;
  u32 fadeEnd;
  SoundInstance* next;  // the instance list
};

SoundInstance* SoundInstancePool();
// The instance's place in the pool, or -1 for one outside it.
i32 SoundInstancePoolIndex(const SoundInstance* instance);
// Whether a ranks above b: higher priority, then nearer, then the later start,
// then the later place in the pool.
bool SoundInstancePrecedes(const SoundInstance* a, const SoundInstance* b);
// Sets the position and its clamped distance squared.
void SoundInstanceSetPosition(SoundInstance* instance, float x, float y, float z);

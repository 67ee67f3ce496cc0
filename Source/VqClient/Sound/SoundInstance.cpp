/*
 * Holds the fixed pool of instances and the order they rank in. Setting a position also refreshes
 * the squared distance that ranking reads.
 */
#include "VqClient/Sound/SoundInstance.h"

#include "VqClient/Sound/SoundSystem.h"

namespace {
SoundInstance gPool[SOUND_INSTANCE_POOL];
}

SoundInstance* SoundInstancePool() { return gPool; }

i32 SoundInstancePoolIndex(const SoundInstance* instance) {
  if (instance < gPool || instance >= gPool + SOUND_INSTANCE_POOL) return -1;
  return static_cast<i32>(instance - gPool);
}

bool SoundInstancePrecedes(const SoundInstance* a, const SoundInstance* b) {
  if (a->priority != b->priority) return a->priority > b->priority;
  if (a->distanceSquared != b->distanceSquared) return a->distanceSquared < b->distanceSquared;
  if (a->startFrame != b->startFrame) return a->startFrame > b->startFrame;
  return SoundInstancePoolIndex(a) > SoundInstancePoolIndex(b);
}

void SoundInstanceSetPosition(SoundInstance* instance, float x, float y, float z) {
  instance->x = x;
  instance->y = y;
  instance->z = z;
  // Only the distance uses the clamped values: x = 3000 is stored as it is but measured as 2000.
  // Height does not count towards it.
  const float cx = SoundFloatClamp(x, -2000.0f, 2000.0f), cy = SoundFloatClamp(y, -2000.0f, 2000.0f);
  instance->distanceSquared = SoundVectorLengthSquared(cx, cy);
}

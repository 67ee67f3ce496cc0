#include "VqCommon/COLLISN/Collision.h"

#include <atomic>

namespace {
std::atomic<CollisionFlagsHook> gHook{nullptr};
}  // namespace

u16 CollisionGetFlagsAt(GameRoom* room, i32 x, i32 y, u16 mask) {
  CollisionFlagsHook hook = gHook.load(std::memory_order_acquire);
  return hook ? static_cast<u16>(hook(room, x, y) & mask) : 0;
}

void CollisionSetTestHook(CollisionFlagsHook hook) { gHook.store(hook, std::memory_order_release); }

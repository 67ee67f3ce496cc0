// The passive controls: images, framed and animated images and the timer.
#include "VqWin/Src/VqWinImage.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinControls.h"

namespace {

// One schedule for every repeating timer: the first tick fires at once.
u32 gTimerNextFire = 0;

void CheckType(const ControlRecord* control, u32 type) {
  if (!control || control->eType != type) ErrorHaltWithReason("control of the wrong type", "", GetReturnAddress(), __LINE__);
}

bool Live(const ControlRecord* c) {
  return (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED);
}

// A message that holds only the control: the control goes beside it.
u32 CallBack(ControlRecord* c) {
  MSGPARAMS m{};
  return VqWinRunClick(c, &m);
}

WinTimerRecord* Timer(ControlRecord* c) {
  CheckType(c, VqWIN_TIMER);
  return reinterpret_cast<WinTimerRecord*>(c);
}

}  // namespace

ControlCallback VqWinClickSlot(WinControlClickFn fn) { return reinterpret_cast<ControlCallback>(fn); }

u32 VqWinRunClick(ControlRecord* control, MSGPARAMS* message) {
  if (!control->pfCallback) return 0;
  return reinterpret_cast<WinControlClickFn>(control->pfCallback)(control, message);
}

// ---- timer ----------------------------------------------------------------------------------

ControlRecord* VqWinTimerCreate(const std::uintptr_t* args, u32 count) {
  if (count < 2) ErrorHaltWithReason("timer: too few creation words", "", GetReturnAddress(), __LINE__);
  auto* t = static_cast<WinTimerRecord*>(MEM_ALLOC(sizeof(WinTimerRecord)));
  std::memset(t, 0, sizeof(WinTimerRecord));
  t->head.eType = VqWIN_TIMER;
  t->nInterval = static_cast<i32>(static_cast<u32>(args[0]));
  t->dwStartTick = PlatGetTickCount();
  t->head.pfTick = VqWinTimerTickOnce;
  t->head.pfKeyDown = VqWinTimerOnKeyDown;
  t->head.pfCallback = reinterpret_cast<ControlCallback>(args[1]);
  t->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  VqWinControlRegister(&t->head);
  return &t->head;
}

u32 VqWinTimerDestroy(ControlRecord* timer) {
  Timer(timer);
  return VqWinControlUnregister(timer);
}

void VqWinTimerSetRepeating(ControlRecord* timer) { Timer(timer)->head.pfTick = VqWinTimerTickRepeat; }

void VqWinTimerDisableSkipKey(ControlRecord* timer) { Timer(timer)->head.pfKeyDown = nullptr; }

void VqWinTimerTickOnce(ControlRecord* timer) {
  WinTimerRecord* t = Timer(timer);
  if (!Live(timer)) return;
  // Whole seconds on each side, compared unsigned; nothing resets, so it
  // keeps firing until the owner ends it.
  if (PlatGetTickCount() / 1000 - t->dwStartTick / 1000 > static_cast<u32>(t->nInterval)) CallBack(timer);
}

void VqWinTimerTickRepeat(ControlRecord* timer) {
  WinTimerRecord* t = Timer(timer);
  const u32 now = PlatGetTickCount();
  if (now < gTimerNextFire) return;
  CallBack(timer);
  gTimerNextFire = now + static_cast<u32>(t->nInterval);
}

u32 VqWinTimerOnKeyDown(ControlRecord* timer, MSGPARAMS* message) {
  Timer(timer);
  if (message->message == PLAT_WM_CHAR || message->wparam != PLAT_VK_SPACE) return 0;
  CallBack(timer);
  return 1;
}

void VqWinTimerResetSchedule() { gTimerNextFire = 0; }

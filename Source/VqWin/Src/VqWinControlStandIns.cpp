// Stand-ins of the control types until they come: the core's calls land here.
#include "VqWin/Src/VqWinControls.h"

namespace {
WinControlHooks gHooks{};

ControlRecord* Create(u32 type, const std::uintptr_t* args, u32 count) {
  return gHooks.create[type] ? gHooks.create[type](args, count) : nullptr;
}
}  // namespace

void VqWinSetControlHooks(const WinControlHooks* hooks) { gHooks = hooks ? *hooks : WinControlHooks{}; }
const WinControlHooks& VqWinGetControlHooks() { return gHooks; }
ControlCreator VqWinControlCreateHook(u32 type) { return type < VqWIN_TYPE_COUNT ? gHooks.create[type] : nullptr; }

ControlRecord* VqWinSmackCreate(const std::uintptr_t* a, u32 n) { return Create(VqWIN_SMACK, a, n); }

u32 VqWinAnimImageDestroy(ControlRecord* c) { return VqWinControlUnregister(c); }
u32 VqWinSmackDestroy(ControlRecord* c) { return VqWinControlUnregister(c); }

u32 VqWinPopupIsActive() { return gHooks.popupIsActive ? gHooks.popupIsActive() : 0; }
u32 VqWinPopupOnMouseDown(MSGPARAMS* m) { return gHooks.popupOnMouseDown ? gHooks.popupOnMouseDown(m) : 0; }
void VqWinPopupDestroy() {
  if (gHooks.popupDestroy) gHooks.popupDestroy();
}
void VqWinDrawPreviews(u32 pass) {
  if (gHooks.drawPreviews) gHooks.drawPreviews(pass);
}

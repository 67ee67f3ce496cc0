// Stand-ins of the control types until they come: the core's calls land here.
#include "VqWin/Src/VqWinControls.h"

namespace {
WinControlHooks gHooks{};
}  // namespace

void VqWinSetControlHooks(const WinControlHooks* hooks) { gHooks = hooks ? *hooks : WinControlHooks{}; }
const WinControlHooks& VqWinGetControlHooks() { return gHooks; }
ControlCreator VqWinControlCreateHook(u32 type) { return type < VqWIN_TYPE_COUNT ? gHooks.create[type] : nullptr; }

u32 VqWinAnimImageDestroy(ControlRecord* c) { return VqWinControlUnregister(c); }

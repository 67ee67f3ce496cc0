// What the core needs of the control types (edit box, button, scroll bar,
// popup, list, previews): stand-ins until those types come. The creators give
// null, the input hooks answer 0 and the drawing does nothing; tests may put
// hooks of their own in place.
#pragma once

#include <cstdint>

#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinList.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinScrollbar.h"
#include "VqWin/Src/VqWinTextBox.h"

// Creators by creation type (the factory's rows); 3 and 13 make records of type 2.
ControlRecord* VqWinSmackCreate(const std::uintptr_t* args, u32 count);
// Destroyers by record type: each takes its control off the live list.
u32 VqWinAnimImageDestroy(ControlRecord* control);
u32 VqWinSmackDestroy(ControlRecord* control);

u32 VqWinPopupIsActive();
u32 VqWinPopupOnMouseDown(MSGPARAMS* message);
void VqWinPopupDestroy();
// Three passes: shadows, figures, the rest.
void VqWinDrawPreviews(u32 pass);

// Test hooks: a non-null entry answers in place of the stand-in.
struct WinControlHooks {
  ControlCreator create[VqWIN_TYPE_COUNT];
  void (*editBoxDeselect)(ControlRecord*);
  u32 (*editBoxOnChar)(ControlRecord*, MSGPARAMS*);
  u32 (*editBoxOnKeyDown)(ControlRecord*, MSGPARAMS*);
  u32 (*buttonPress)(ControlRecord*, MSGPARAMS*);
  u32 (*buttonOnWheel)(MSGPARAMS*, ControlRecord*, i32);
  u32 (*scrollbarGetMaxValue)(ControlRecord*);
  u32 (*scrollbarOnWheel)(MSGPARAMS*, ControlRecord*, i32);
  u32 (*popupIsActive)();
  u32 (*popupOnMouseDown)(MSGPARAMS*);
  void (*popupDestroy)();
  void (*drawPreviews)(u32 pass);
};
// Null removes them.
void VqWinSetControlHooks(const WinControlHooks* hooks);
// The test's creator for a type (the factory asks it first), or null.
ControlCreator VqWinControlCreateHook(u32 type);
// The hooks in place (built controls ask theirs first, so the core's tests
// can drive bare records).
const WinControlHooks& VqWinGetControlHooks();

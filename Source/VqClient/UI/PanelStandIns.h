// Stand-ins of the panels the UI states open but that are not built yet:
// their input handlers consume nothing and their hooks do nothing.
// Each waits for its own panel's issue.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqClient/UI/AutomapDraw.h"
#include "VqClient/UI/Chat.h"

#define VQ_PANEL_STAND_IN_HANDLERS(X)                                                                         \
  X(HireListOnF11) X(MiniPanelOnLeftButtonDown) X(MiniPanelOnLeftButtonUp)          \
  X(HirelingDisplayOnLeftButtonDown) X(HirelingDisplayOnMouseMove) X(HirelingDisplayOnRightButtonDown)       \
  X(HirelingInventoryOnLeftButtonDown) X(HirelingInventoryOnLeftButtonUp) X(HirelingInventoryOnMouseMove)

#define VQ_PANEL_DECLARE_HANDLER(name) void name(void* params);
VQ_PANEL_STAND_IN_HANDLERS(VQ_PANEL_DECLARE_HANDLER)
#undef VQ_PANEL_DECLARE_HANDLER

// The panels' load, free and draw steps the panel pass runs.
#define VQ_PANEL_STAND_IN_STEPS(X)                                                                            \
  X(MiniPanelLoad) X(HirelingsLoad)            \
  X(MiniPanelFree)                   \
  X(HirelingsFree)        \
  X(InventoryLoadPlayer) X(HirelingPopupLoadSetting)     \
  X(AlwaysRunLoadSetting)                                        \
  X(NpcMenuFreePlayer) X(TextFreePlayer) X(HirelingListsFree) X(AlwaysRunSaveSetting)  \
  X(HirelingPanelsUpdate) X(HireListDraw)                        \
  X(HirelingInventoryDraw)                \
  X(MiniPanelDraw) X(UIPanelsUpdateColorsOfPanels)

#define VQ_PANEL_DECLARE_STEP(name) void name();
VQ_PANEL_STAND_IN_STEPS(VQ_PANEL_DECLARE_STEP)
#undef VQ_PANEL_DECLARE_STEP

struct Unit;
struct ClientView;

// A unit's two draw marks, kept here until the client core keeps them.
void ClientUnitSetDrawMarkA(Unit* unit, u32 value);
void ClientUnitSetDrawMarkB(Unit* unit, u32 value);
u32 ClientUnitGetDrawMarkA(Unit* unit);
u32 ClientUnitGetDrawMarkB(Unit* unit);

// Until the hireling panels: the icon bar shows while the controlled unit
// has a living hireling.
u32 HireablesIconsShown();

// The hooks the UI states run on open and close.
void HirelingsInitColors(u32 flag);
// Until the hireling portraits: the server's hire action is noted.
void HireStart();

// What the inventory's clicks and draw ask of panels not built yet.
struct BitBuffer;
using QuestRecord = BitBuffer;

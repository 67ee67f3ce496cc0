// Stand-ins of the panels the UI states open but that are not built yet:
// their input handlers consume nothing and their hooks do nothing.
// Each waits for its own panel's issue.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqClient/UI/AutomapDraw.h"
#include "VqClient/UI/Chat.h"

// The panels' load, free and draw steps the panel pass runs.
#define VQ_PANEL_STAND_IN_STEPS(X)                                                                            \
  X(InventoryLoadPlayer)     \
  X(NpcMenuFreePlayer) X(TextFreePlayer)  \
  X(UIPanelsUpdateColorsOfPanels)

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


// What the inventory's clicks and draw ask of panels not built yet.
struct BitBuffer;
using QuestRecord = BitBuffer;

// The panels' load and free steps in their fixed order, the per-character
// pictures that follow the controlled unit, and the draw pass that draws
// the open panels back to front over the world view.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;
struct ClientView;

// Once when the game interface starts; at the client's shut-down.
void UIPanelsLoad();
void UIPanelsFree();
// Every panel's pictures freed and taken again in the game (after a disc
// prompt drew its own), the unit graphics left as they are.
void UIPanelsReload();
// Around a change of the controlled unit (free for the old, load for the new).
void UIPlayerPanelsLoad();
void UIPlayerPanelsFree();
void UIPanelsUpdateColors();
// Every drawn frame, after the world view.
void DrawUI(ClientView* view);
CelFile* UIGetPentspinCel();
CelFile* UIGetFocusCel();
CelFile* UIGetBoxPiecesCel();
// The screen height less 49.
i32 UIGetControlPanelTop();
// 1 when more than 50 ms passed since it last answered 1.
u32 UIPaceTick();
void UIOnResolutionChange();
// (80, -60) at 800 x 600, else (0, 0); set by every draw pass.
i32 UIGetPanelOffsetX();
i32 UIGetPanelOffsetY();

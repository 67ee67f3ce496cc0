// The control panel across the bottom of the game screen (orbs, stamina and
// experience bars, run and menu buttons, skill buttons, item warnings, the
// hostile picture, the 800 x 600 border frames) and the belt in its row.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Inventory;

// ---- control panel ----
void CtrlPanelLoad();
void CtrlPanelFree();
void CtrlPanelDraw();
void CtrlPanelDrawOrbTexts();
void CtrlPanelDrawDurabilityWarnings();
void CtrlPanelDrawQuantityWarnings();
void CtrlPanelDrawHostilePicture();
void CtrlPanelInitStaminaColors();
void CtrlPanelInitBeltColors();
// Life 6, mana 8 or stamina 10, in the stat's units (256ths); 0 otherwise.
i32 CtrlPanelGetSmoothedStat(i32 stat);
// The palette index of belt colour 0-3 (dark red, green, blue, olive).
u8 CtrlPanelGetBeltColor(u32 index);
// UI state 0's four handlers.
void CtrlPanelOnLeftButtonDown(void* message);
void CtrlPanelOnLeftButtonUp(void* message);
void CtrlPanelOnMouseMove(void* message);
void CtrlPanelOnRightButtonDown(void* message);
// The panel pictures other panels draw: the inventory background and the
// gem socket.
struct CelFile;
CelFile* CtrlPanelGetInventoryBackground();
CelFile* CtrlPanelGetGemSocket();
CelFile* CtrlPanelGetSkillPoints();
CelFile* CtrlPanelGetPopBelt();

// The message's point (low and high words) and its consumption: handled,
// the handler chain broken. Shared by the panel's handlers.
void CtrlPanelMessagePoint(void* message, i32* x, i32* y);
void CtrlPanelConsume(void* message);

// ---- belt ----
void BeltDraw();
void BeltDrawHoverText();
// Each frame while UI state 31 is open: the pop-up shows.
void BeltPinPopup();
void BeltClearHoveredItem();
// Box index under the point, -1 none (every box, shown or not).
i32 BeltHitTest(i32 x, i32 y);
// 1 when the message's point lies over the belt as it shows now.
u32 BeltIsPointOver(void* message);
u32 BeltIsPointOverAt(i32 x, i32 y);
void BeltOnClick(i32 x, i32 y, Inventory* inventory);
void BeltOnHover(i32 x, i32 y, Inventory* inventory);
void BeltUseSlot(Inventory* inventory, Unit* unit, u32 forHireling, i32 slot);
// The belt use keys: slots 0-3, only once the slot's item is confirmed.
void BeltUseSlotKey(u32 slot);
u32 BeltIsPopupRowsShown();
u32 BeltIsPopupShown();
i32 BeltGetRowCount();
i32 BeltGetType();
// From the client item code: an item entered (1) or left (0) slot 0-3;
// slots of 4 and more are ignored.
void BeltSetSlotFlag(i32 slot, u32 flag);
// 1 while slot 0-3 holds an item the server confirmed (0 otherwise).
u32 BeltGetSlotFlag(i32 slot);
void BeltResetHover();
void BeltHidePopup();
// UI state 31's space key: every closable panel and the automap close.
void BeltOnClearScreenKey(void* message);

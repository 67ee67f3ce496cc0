// The shop's left-hand panel: the NPC's stock by tab, the shop buttons that
// arm buy, sell, repair and repair all, the panel modes they set and the
// clicks that turn into the shop's transactions.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 SHOP_TABS = 4;
inline constexpr u32 SHOP_BUTTONS = 4;
inline constexpr u32 SHOP_TAB_DELAY_MS = 500;

struct ShopTab {
  i32 centreX;
  i32 offsetY;
  u16 string;
  u32 selected;
  u32 hasItems;
};

struct ShopButton {
  u32 active;
  u32 pressed;
  u16 string;
  u32 mode;   // the panel mode it arms
  u16 frame;  // pressed: frame + 1
  u32 cursorFrame;
};

// The shop panel's input setup, run when its UI state opens.
void ShopOpen();
void ShopConfigureButtons();
void ShopSelectTab(u32 tab);
void ShopMarkTabsStale();
void ShopResetPanel();
void ShopClearLastMouse();
void NpcShopBackToBrowse();
void ShopLeaveSaleWait();
// Modes of a request in flight and of the error dialog; from an unexpected
// mode they log and set it.
void ShopSetConfirmMode();
u32 ShopEnterConfirm();
void ShopEnterMode7();
void ShopLeaveMode7();
void ShopBackToBrowse();
void ShopRememberButton();
void ShopReturnToButton();
u32 ShopIsBrowseMode();
u32 ShopIsRepairMode();
u32 ShopIsRepairAllActive();
u32 ShopIsOpenMode();
u32 ShopCanResetCursor();

// Handlers of the shop's input table (the right button also the stash's and the cube's).
void ShopOnRightButtonDown(void* message);
void ShopOnLeftButtonDown(void* message);
void ShopOnLeftButtonUp(void* message);
void ShopOnMouseMove(void* message);
void ShopOnCancelKey(void* message);

// Each frame of the item panels in modes 1-9: the tab refresh, then the panel.
void ShopDrawFrame();
void ShopDrawButtonHover();

// ---- views for tests and the probe ----
const ShopTab* ShopGetTabs();
const ShopButton* ShopGetButtons();
u32 ShopGetButtonCount();
u32 ShopGetLastTab();
i32 ShopGetLastButton();
u32 ShopGetTabTimer();
// The x offset from the panel's left of button i in the current layout.
i32 ShopGetButtonX(u32 i);

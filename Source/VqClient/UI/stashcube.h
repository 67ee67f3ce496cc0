// The stash and cube panels: the second item grid beside the inventory with
// its own buttons, the stash's gold line, the cube's transmute button and the
// animation played when something lands in the cube. Every change of items
// is a request to the server; the panels only show and ask.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// Object class of the stash chest.
inline constexpr i32 STASH_CHEST_CLASS = 267;
// Codes of message 0x4F these panels send.
enum : u16 { STASH_REQ_CLOSE = 18, CUBE_REQ_CLOSE = 23, CUBE_REQ_TRANSMUTE = 24 };

struct StashCubeFlags {
  u32 stashGoldPressed, stashClosePressed, stashCloseArmed;
  u32 cubeTransmutePressed, cubeTransmuteArmed, cubeClosePressed, cubeCloseArmed;
  u32 buttonHeld, goldDialogUp, cubeCloseSent;
};
const StashCubeFlags& StashCubeGetFlags();

// The server's trade actions 16 and 21: the panels open (their UI states'
// open hooks below do the rest); 17: the stash closes from the server's side.
void StashOpenFromServer();
void StashCloseFromServer();
void CubeOpenFromServer();

// The UI states' hooks. Opening the stash looks for the chest of the
// player's act (StashGetChestId, 0 when there is none).
void StashOpen();
void StashClose();
void CubeOpen();
void CubeClose();
void CubeTransmute();
u32 StashGetChestId();

bool StashPointInGoldButton(i32 x, i32 y);
bool StashPointInCloseButton(i32 x, i32 y);
bool CubePointInClose(i32 x, i32 y);
bool CubePointInTransmute(i32 x, i32 y);
// The gold dialog reports it went or came.
void StashGoldDialogClosed();
void StashGoldDialogOpened();

void StashOnMouseMove(void* message);
void StashOnLeftButtonDown(void* message);
void StashOnLeftButtonUp(void* message);
void StashOnCancelKey(void* message);
void CubeOnMouseMove(void* message);
void CubeOnLeftButtonDown(void* message);
void CubeOnLeftButtonUp(void* message);
void CubeOnCancelKey(void* message);
// Enter opens the chat line (the shop's too); the belt key toggles the belt
// pop-up when a belt is worn.
void PanelOnEnterKey(void* message);
void PanelOnBeltKey(void* message);

// An item arrived in the cube: the quest items play the animation once per
// character (the quest bit is remembered), everything else every time.
void CubePlayAnimation(u32 itemCode);
void CubeFreeAnimation();
// A quest item stored in the cube (the item actions tell): its animation.
void InvOnQuestItemStored(Unit* item);
u32 CubeAnimIsPlaying();
u32 CubeAnimGetFrame();

// The left half of panel modes 12-14, drawn before the inventory.
void StashCubeDrawFrame();
// Images of the item panels' left halves.
void InvLoadPanelImages();
void InvFreePanelImages();
// At a game's start and end: every flag and the animation back to rest.
void StashCubeReset();

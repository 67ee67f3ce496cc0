// The loading screen shown while a game starts, an act changes or the client
// waits for graphics and server data, with its progress bar for network
// games; and the memory budget the client gives sound data and sprites.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;

void UILoadingScreenStart();
// One loading frame; with advance 1 the frame index grows afterwards.
void UILoadingScreenDraw(u32 advance);
// Ends the screen; with a picture up the act palette and the colours come back.
void UILoadingScreenEnd();
// The game closes: the picture goes with the session's memory, nothing redrawn.
void UILoadingScreenFree();
u32 UILoadingScreenIsActive();
// The act (0-4) whose palette the end of the screen loads.
void UISetPaletteAct(u32 act);
void UILoadLoadingPalette();
// The frame index the next draw shows (before its clamp).
i32 UILoadingScreenGetFrame();
CelFile* UILoadingScreenGetPicture();

// The budgets of a machine with `physical` bytes: false when it has too
// little to run. The sprite reserve is taken with `reserve` 1.
struct UIMemoryBudget {
  u32 available;
  u32 sound;
  u32 spriteCache;
  u32 reserved;
};
bool UIMemoryBudgetCompute(u64 physical, u32 reserve, UIMemoryBudget* out);
// Once per game interface: too little memory logs and ends the program (-1).
void UIMemoryBudgetInit(void* pool, u32 reserve);

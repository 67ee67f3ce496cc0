// The overlays the panel draw pass draws near its end: the death screen, the
// area title shown for two seconds after entering a new level and the own
// score; and the display name of a level.
#pragma once

#include "Platform/PlatTypes.h"

void UIDrawDeathScreen();
void UIDrawAreaTitle();
void UIDrawOwnScore();
const char16_t* UIGetLevelName(u32 levelId);
// The death screen's pictures; the area title's picture.
void UIOverlaysFreeDeathPictures();
void UIOverlaysFreeAreaTitle();
// A new game: no last level, no title running.
void UIOverlaysReset();
// 1 while the area title's two seconds run.
u32 UIAreaTitleIsRunning();

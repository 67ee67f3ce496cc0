// The skill tree (UI state 4): the class's skills on three pages, spending
// skill points and picking the right-hand skill.
#pragma once

#include "Platform/PlatTypes.h"

// Per-player set-up and tear-down (also the framework's free-all).
void SkillTreeLoad();
void SkillTreeFree();
void SkillTreeDraw();
void SkillTreeOnLeftButtonDown(void* message);
void SkillTreeOnLeftButtonUp(void* message);
// Presses of the class's skills are let go.
void SkillTreeOnClose();
u8 SkillTreeUpdateBlackColour();
// 1 while the controlled unit may spend no point (state 54).
u32 SkillTreeIsLocked();
// A slot's bottom edge and left edge; 0 outside the tables.
i32 SkillTreeGetRowY(i32 row);
i32 SkillTreeGetColumnX(i32 column);
// The page shown (1-3).
i32 SkillTreeGetPage();
void SkillTreeSetPage(i32 page);

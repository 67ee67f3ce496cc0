// The level-up buttons: new stats (UI state 6) and new skills (UI state 7),
// shown while the controlled character has points to spend.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;

void LevelUpLoad();
void LevelUpFree();
// Opens and closes the two states by the points, each frame.
void LevelUpUpdateStates();
void LevelUpDrawNewStats();
void LevelUpDrawNewStatsIdle();
void LevelUpDrawNewSkills();
void LevelUpDrawNewSkillsIdle();
void LevelUpOnNewStatsDown(void* message);
void LevelUpOnNewStatsUp(void* message);
void LevelUpOnNewSkillsDown(void* message);
void LevelUpOnNewSkillsUp(void* message);
// The button (frames 0 normal, 1 pressed, 2 greyed) and its socket, which
// the character panel draws too.
CelFile* LevelUpGetButtonCel();
CelFile* LevelUpGetSocketCel();

// The player profile panes: the player's own profile to edit, another
// user's to view, each with a way to the user's character on its ladder.
#pragma once

#include "Platform/PlatTypes.h"

// Profile value sizes with their terminators.
inline constexpr u32 PROFILE_SEX_BYTES = 8, PROFILE_LOCATION_BYTES = 40, PROFILE_DESCRIPTION_BYTES = 200;

void ProfileEditOpen(const char* characterName, u32 hardcore, u32 expansion);
void ProfileViewOpen(const char* channelName, const char* characterName, u32 hardcore, u32 expansion);
// The three values of an account; false when the player cancelled the wait.
bool ProfileRead(const char* account, char* sex, char* location, char* description);
bool ProfileWrite(const char* account, const char* sex, const char* location, const char* description);
void ProfileClose();
// The pane's OK and Ladder buttons.
void ProfileOkPressed();
void ProfileLadderPressed();
// 0 closed, 1 view, 2 edit.
u32 ProfileMode();
// The pane's controls are gone (the lobby's panes closed).
void ProfilePaneClosed();

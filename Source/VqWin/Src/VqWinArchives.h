// The data archives that the window library opens for the whole program.
#pragma once

struct StartOptions;

// Opens the base data archives; false when a required one is missing.
bool VqWinArchivesOpenData();
// Opens the character, music and expansion archives.
bool VqWinArchivesOpen(StartOptions* options);
// Closes every archive opened here.
void VqWinArchivesCloseAll();

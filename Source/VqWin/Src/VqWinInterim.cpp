// Interim window library: no archive is required yet and no window is shown.
#include "VqWin/Src/VqWinArchives.h"
#include "VqWin/Src/VqWinMain.h"

bool VqWinArchivesOpenData() { return true; }
bool VqWinArchivesOpen(StartOptions*) { return true; }
void VqWinArchivesCloseAll() {}

bool VqWinStartGraphics(void*, u32, u32, u32) { return true; }
bool VqWinCreateMainWindow(u32, u32) { return true; }
int VqWinDestroyMainWindow() { return 1; }

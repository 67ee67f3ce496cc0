// Graphics start-up and the main window.
#pragma once

#include "Platform/PlatTypes.h"

bool VqWinStartGraphics(void* instance, u32 videoMode, u32 windowed, u32 compressedData);
bool VqWinCreateMainWindow(u32 windowed, u32 resolutionFlag);
int VqWinDestroyMainWindow();

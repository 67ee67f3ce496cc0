// Background whole-file loading.
#pragma once

#include "Platform/PlatTypes.h"

void AsyncDataStart(BOOL background);
void AsyncDataStop();

// Interim sound library: nothing is heard yet.
#include "media/VqSound.h"

void VqSoundInit(u32, u32) {}
void VqSoundShutdown() {}

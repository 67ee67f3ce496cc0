// Stand-ins of the client's unit and ambient sound until their issue builds
// them: nothing plays.
#include "VqClient/Sound/ClientSound.h"

void SoundSetBackground(u32) {}
void SoundTick() {}
void MusicStop() {}
void SoundReleaseBanks() {}
void SoundFrameUpdate() {}
void SoundFadeOut(u32) {}

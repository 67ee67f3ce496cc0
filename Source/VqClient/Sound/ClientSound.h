// The client's sound as the core drives it.
#pragma once

#include "Platform/PlatTypes.h"

void SoundSetBackground(u32 flag);
void SoundTick();
void MusicStop();
void SoundReleaseBanks();
// The sound library's fade (180), listener and master volume of a started frame.
void SoundFrameUpdate();
void SoundFadeOut(u32 steps);

// The client's sound parts still to come, as the built ones call them, and
// the playback's own operations.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqClient/Sound/NpcVoice.h"
#include "VqClient/Sound/SoundPlay.h"

struct Unit;

// Music (Music.cpp) and ambience (Ambience.cpp).
void MusicStop();
void MusicReset();
// Once a sound tick, with the tick's sound frame.
void MusicUpdate(u32 now);
void AmbienceUpdate(u32 now);
void MusicPlayEvent(i32 song, i32 songDelay, i32 duration, i32 block, i32 line, i32 lineDelay, i32 playLine);
void MusicSetEventSecond(i32 value, i32 on);

// The client's sound parts still to come, as the built ones call them, and
// the playback's own operations.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqClient/Sound/SoundPlay.h"

struct Unit;

// Music (Music.cpp) and ambience (Ambience.cpp); NPC voices and speech texts
// (stand-ins: nothing plays or shows; the quest log answers every entry open).
void MusicStop();
void MusicReset();
// Once a sound tick, with the tick's sound frame.
void MusicUpdate(u32 now);
void AmbienceUpdate(u32 now);
void MusicPlayEvent(i32 song, i32 songDelay, i32 duration, i32 block, i32 line, i32 lineDelay, i32 playLine);
void MusicSetEventSecond(i32 value, i32 on);
i32 NpcVoicePick(Unit* npc, i32 kind);
// Until the client unit sounds voice string texts: the speech sound row of a
// string (0: none has a voice) and the stop of an NPC's own sounds.
i32 NpcSpeechSoundOfString(u16 stringId);
void UnitSndStopNpcSounds(Unit* npc);

// The level's ambience, rain and event sounds (AmbienceUpdate is declared
// with the client's other sound services).
#pragma once

#include "Platform/PlatTypes.h"
#include "VqClient/Sound/SoundPlay.h"

// Clears the state and stops the ambience and rain loops.
void AmbienceReset();
i32 AmbienceGetRow();
SoundHandle AmbienceGetRainHandle();
// The floor-material groups the footsteps use: all cleared, or one
// material's six added.
void SoundClearMaterialRefs();
void SoundAddMaterialRefs(i32 material);

/*
 * Passes parameter reads and writes straight on to the AiGeneral value functions, unchecked here.
 */
#include "VqGame/Ai/AiParams.h"

#include "VqGame/Ai/AiGeneral.h"

i32 AiGeneralGetParam(Unit* monster, i32 parameter) { return AiGeneralGetValue(monster, parameter); }

void AiGeneralSetParam(Unit* monster, i32 parameter, i32 value) { AiGeneralSetValue(monster, parameter, value); }

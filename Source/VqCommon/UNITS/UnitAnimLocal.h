// The skill-sequence readers the animation drives its sequences through.
#pragma once

#include "Platform/PlatTypes.h"

// Declares the lookups of a unit's skill sequence and the readers of its frames.
struct Unit;
struct SkillSequence;

const SkillSequence* UnitGetSkillSequence(Unit* unit);
i32 UnitGetSkillSequenceRate(Unit* unit);
i32 UnitGetSkillSequenceFrames(Unit* unit);
void SequenceGetFrameData(const SkillSequence* list, i32 frame, i32 previous, i32* mode, i32* outFrame, i32* third,
                          i32* event);
// frame is in 8.8, so callers shift a whole frame left by 8.
void SequenceGetFrameEvent(const SkillSequence* list, i32 frame, i32* event);

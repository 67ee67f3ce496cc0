// Temporary definitions of what sibling branches build; deleted at merge.
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/UnitAnimLocal.h"
#include "VqCommon/UNITS/Units.h"

// Only the binding sequence: 13 frames of mode 7, event 1 on frame 8.
struct SkillSequence {
  i32 nFrames;
};
namespace {
const SkillSequence kBinding{13};
const SkillSequence* Resolve(Unit* unit) {
  if (!unit || unit->eType != UNIT_PLAYER || !unit->pSkills) return nullptr;
  return SkillsGetSequenceId(unit, unit->pSkills->pUsedSkill) == 1 ? &kBinding : nullptr;
}
}  // namespace

// seam: built by composit
const SkillSequence* UnitGetSkillSequence(Unit* unit) { return Resolve(unit); }
// seam: built by composit
i32 UnitGetSkillSequenceRate(Unit* unit) { return Resolve(unit) ? 0x100 : 0; }
// seam: built by composit
i32 UnitGetSkillSequenceFrames(Unit* unit) { return Resolve(unit) ? kBinding.nFrames : 0; }
// seam: built by composit
void SequenceGetFrameData(const SkillSequence* list, i32 frame, i32 previous, i32* mode, i32* outFrame, i32* third,
                          i32* event) {
  *mode = *outFrame = *third = *event = 0;
  if (!list || frame < 0 || (frame >> 8) >= list->nFrames) return;
  *mode = 7;
  *outFrame = frame >> 8;
  const i32 from = frame == previous ? frame >> 8 : (previous >> 8) + 1;
  for (i32 f = from; f <= (frame >> 8); ++f)
    if (f == 8) *event = 1;
}
// seam: built by composit
void SequenceGetFrameEvent(const SkillSequence* list, i32 frame, i32* event) {
  *event = list && (frame >> 8) == 8 ? 1 : 0;
}

/*
 * Puts a monster under a borrowed AI row for a time. The timed state is set first and carries
 * SkillsEndAiCurse as its end callback; the path target, the AI row and the next think change only
 * once that state has taken, so a refusal returns 0 before any of them is touched.
 */
#include "VqGame/MONSTER/MonsterTakeOver.h"

#include <algorithm>

#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStateShielded = 54, kStateTakenOver = 56;
constexpr i32 kAiRowTakenOver = 11;
constexpr i32 kEventAi = 2;

}  // namespace

BOOL MonsterAiTakeOver(KGAMEDATA* game, Unit* source, Unit* monster, i32, i32, i32 frames) {
  if (!game || !source || !monster || monster->eType != UNIT_MONSTER || SUnitIsDead(monster)) return 0;
  if (UnitHasState(monster, kStateShielded) || !AiTaticsCanEnterState(monster, kAiRowTakenOver)) return 0;
  MonsterAiControl* control = AiGeneralGetControl(monster);
  if (!control) return 0;
  TimedStateParams state{source, monster, 0, 0, std::max(frames, 0), -1, 0, kStateTakenOver, SkillsEndAiCurse};
  if (!SkillsSetUnitStateStats(&state)) return 0;
  if (auto* path = static_cast<UnitPath*>(monster->hPath)) PathSetTargetUnit(path, source);
  MonsterAIAssign(game, monster, control, kAiRowTakenOver);
  // The pending think goes before the new one is queued, so two never stand side by side; at
  // nFrame 500 the next falls on 501.
  EventRemoveUnitEventsOfType(game, monster, kEventAi, 0);
  EventAddToUnit(game, monster, kEventAi, game->nFrame + 1, 0, 0);
  return 1;
}

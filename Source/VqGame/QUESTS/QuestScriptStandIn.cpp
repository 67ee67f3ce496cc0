// stand-in (quest scripts): every script hook does nothing or answers 0
// until its script lands.
#include "VqGame/QUESTS/QuestScripts.h"

#include <atomic>

#include "VqGame/QUESTS/Quests.h"

namespace {

std::atomic<QuestScriptWatch> gWatch{nullptr};

void Heard(const char* hook) {
  if (QuestScriptWatch w = gWatch.load()) w(hook);
}

}  // namespace

void QuestsSetScriptWatch(QuestScriptWatch watch) { gWatch.store(watch); }

// The way's guardians bind to their quest; other kinds wait for their scripts.
void QuestsSpecialUnitHook(KGAMEDATA* game, Unit* unit, i32 kind) {
  if (kind == 19 && unit) {
    QuestsNotifySpecialUnit(game, unit, kind);
    return;
  }
  Heard("QuestsSpecialUnitHook");
}

// Quests of act 4 and the first two of act 5: no captive is freed yet.
BOOL QuestsCaptiveGetGoal(KGAMEDATA*, Unit*, Unit** object) {
  Heard("QuestsCaptiveGetGoal");
  if (object) *object = nullptr;
  return 0;
}
BOOL QuestsCaptiveCanBeFreed(KGAMEDATA*, Unit*, Unit*) {
  Heard("QuestsCaptiveCanBeFreed");
  return 0;
}
void QuestsCaptiveFree(KGAMEDATA*, Unit*, Unit*) { Heard("QuestsCaptiveFree"); }
void QuestsCaptiveNotify(KGAMEDATA*, Unit*) { Heard("QuestsCaptiveNotify"); }
BOOL QuestsCaptiveHasLeft(KGAMEDATA*, Unit*) {
  Heard("QuestsCaptiveHasLeft");
  return 0;
}
void QuestsCaptiveCountLeave(KGAMEDATA*, Unit*) { Heard("QuestsCaptiveCountLeave"); }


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

void A5Q3DoorEvent(QuestControl*, Unit*) { Heard("A5Q3DoorEvent"); }
void A5Q4OnPortalSpotEvent(KGAMEDATA*, Unit*) { Heard("A5Q4OnPortalSpotEvent"); }
void A5Q3SpotEvent(KGAMEDATA*, Unit*) { Heard("A5Q3SpotEvent"); }
void A5Q3ReleaseSecondNpc(KGAMEDATA*, Unit*) { Heard("A5Q3ReleaseSecondNpc"); }
void A5Q5OnGuardianObjectEvent(QuestControl*, Unit*) { Heard("A5Q5OnGuardianObjectEvent"); }

void A5Q3OnPresetListA(KGAMEDATA*, Unit*, i32) { Heard("A5Q3OnPresetListA"); }
void A5Q3OnPresetListB(KGAMEDATA*, Unit*, i32) { Heard("A5Q3OnPresetListB"); }

i32 A5Q5RefusesWarp(KGAMEDATA*, Unit*, i32, i32) {
  Heard("A5Q5RefusesWarp");
  return 0;
}
i32 A5Q6RefusesWarp(KGAMEDATA*, Unit*, i32, i32) {
  Heard("A5Q6RefusesWarp");
  return 0;
}

// Begun until the trio's quest says otherwise.
BOOL QuestsGuardTrioFightBegun(KGAMEDATA*, Unit*) {
  Heard("QuestsGuardTrioFightBegun");
  return 1;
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

// The last quests of act 5 and the introductions: no goal, nothing set.
void QuestsAdvanceQuest34(KGAMEDATA*) { Heard("QuestsAdvanceQuest34"); }
void QuestsAdvanceQuest36(KGAMEDATA*) { Heard("QuestsAdvanceQuest36"); }
BOOL QuestsQuest35TestFlag17(KGAMEDATA*) {
  Heard("QuestsQuest35TestFlag17");
  return 0;
}
i32 QuestsQuest35TestWord3(KGAMEDATA*) {
  Heard("QuestsQuest35TestWord3");
  return 0;
}


// stand-in (quest scripts): every script hook does nothing or answers 0
// until its script lands.
#include "VqGame/QUESTS/QuestScripts.h"

#include <atomic>

namespace {

std::atomic<QuestScriptWatch> gWatch{nullptr};

void Heard(const char* hook) {
  if (QuestScriptWatch w = gWatch.load()) w(hook);
}

}  // namespace

void QuestsSetScriptWatch(QuestScriptWatch watch) { gWatch.store(watch); }

void QuestsSpecialUnitHook(KGAMEDATA*, Unit*, i32) { Heard("QuestsSpecialUnitHook"); }
void QuestsTimerHook(KGAMEDATA*, Unit*) { Heard("QuestsTimerHook"); }

void A2Q4OnGuideMarker(QuestControl*, ObjInitParams*) { Heard("A2Q4OnGuideMarker"); }
void A2Q4OnSecondMarker(QuestControl*, ObjInitParams*) { Heard("A2Q4OnSecondMarker"); }

void A2Q4OnMarkerObject(QuestControl*, Unit*) { Heard("A2Q4OnMarkerObject"); }
void A3Q6OnExitObjectEvent(QuestControl*, Unit*) { Heard("A3Q6OnExitObjectEvent"); }


void A3Q5OnGuardianCreated(KGAMEDATA*, Unit*) { Heard("A3Q5OnGuardianCreated"); }

i32 A2Q6MayWarpToLevel73(KGAMEDATA*, Unit*, i32, i32) {
  Heard("A2Q6MayWarpToLevel73");
  return 0;
}
i32 A3Q5WayAllows(KGAMEDATA*, Unit*, i32, i32) {
  Heard("A3Q5WayAllows");
  return 0;
}
i32 A2Q6TownPortalSpot(KGAMEDATA*, i32*, i32*, GameRoom**) {
  Heard("A2Q6TownPortalSpot");
  return 0;
}

void A2Q6OnScrollRead(KGAMEDATA*, Unit*) { Heard("A2Q6OnScrollRead"); }
void A3Q6OnActTravel(KGAMEDATA*, Unit*) { Heard("A3Q6OnActTravel"); }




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

// Act 3's walking monster: no goal, nothing set.
BOOL QuestsQuest28GetWalkerGoal(KGAMEDATA*, Unit*, i32*, i32*) {
  Heard("QuestsQuest28GetWalkerGoal");
  return 0;
}
void QuestsQuest28WalkerDone(KGAMEDATA*, Unit*) { Heard("QuestsQuest28WalkerDone"); }

// What the staff quest asks of the act's later quests.
BOOL A2Q6StaffJoinedMark(KGAMEDATA*) { return 0; }
BOOL A2Q6Completed(KGAMEDATA*) { return 0; }
void A2Q6SetItemsGone(KGAMEDATA*, BOOL, i32) { Heard("A2Q6SetItemsGone"); }
void A2Q4OnStaffJoined(KGAMEDATA*, Unit*) { Heard("A2Q4OnStaffJoined"); }

// What the parts quest asks of the way's quest.
BOOL A3Q5WayOpen(KGAMEDATA*) { return 0; }

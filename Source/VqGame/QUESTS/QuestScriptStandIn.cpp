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
void A4Q2OnGuardianObjectEvent(KGAMEDATA*, Unit*) { Heard("A4Q2OnGuardianObjectEvent"); }
void A5Q3DoorEvent(QuestControl*, Unit*) { Heard("A5Q3DoorEvent"); }
void A5Q2OnDoorEvent(QuestControl*, Unit*) { Heard("A5Q2OnDoorEvent"); }
void A3Q6OnExitObjectEvent(QuestControl*, Unit*) { Heard("A3Q6OnExitObjectEvent"); }
void A4Q3ForgeReward(QuestControl*, Unit*) { Heard("A4Q3ForgeReward"); }
void A5Q4OnPortalSpotEvent(KGAMEDATA*, Unit*) { Heard("A5Q4OnPortalSpotEvent"); }
void A5Q3SpotEvent(KGAMEDATA*, Unit*) { Heard("A5Q3SpotEvent"); }
void A5Q3ReleaseSecondNpc(KGAMEDATA*, Unit*) { Heard("A5Q3ReleaseSecondNpc"); }
void A5Q5OnGuardianObjectEvent(QuestControl*, Unit*) { Heard("A5Q5OnGuardianObjectEvent"); }

void A5Q3OnPresetListA(KGAMEDATA*, Unit*, i32) { Heard("A5Q3OnPresetListA"); }
void A5Q3OnPresetListB(KGAMEDATA*, Unit*, i32) { Heard("A5Q3OnPresetListB"); }
void A5Q1OnPresetList(KGAMEDATA*, Unit*, i32) { Heard("A5Q1OnPresetList"); }

void A3Q5OnGuardianCreated(KGAMEDATA*, Unit*) { Heard("A3Q5OnGuardianCreated"); }

i32 A2Q6MayWarpToLevel73(KGAMEDATA*, Unit*, i32, i32) {
  Heard("A2Q6MayWarpToLevel73");
  return 0;
}
i32 A3Q5WayAllows(KGAMEDATA*, Unit*, i32, i32) {
  Heard("A3Q5WayAllows");
  return 0;
}
i32 A5Q5RefusesWarp(KGAMEDATA*, Unit*, i32, i32) {
  Heard("A5Q5RefusesWarp");
  return 0;
}
i32 A5Q6RefusesWarp(KGAMEDATA*, Unit*, i32, i32) {
  Heard("A5Q6RefusesWarp");
  return 0;
}
i32 A2Q6TownPortalSpot(KGAMEDATA*, i32*, i32*, GameRoom**) {
  Heard("A2Q6TownPortalSpot");
  return 0;
}

void A2Q6OnScrollRead(KGAMEDATA*, Unit*) { Heard("A2Q6OnScrollRead"); }
void A3Q6OnActTravel(KGAMEDATA*, Unit*) { Heard("A3Q6OnActTravel"); }


u16 A5Q2GetRemaining(QuestControl*) { return 0; }


// Begun until the trio's quest says otherwise.
BOOL QuestsGuardTrioFightBegun(KGAMEDATA*, Unit*) {
  Heard("QuestsGuardTrioFightBegun");
  return 1;
}

// What the staff quest asks of the act's later quests.
BOOL A2Q6StaffJoinedMark(KGAMEDATA*) { return 0; }
BOOL A2Q6Completed(KGAMEDATA*) { return 0; }
void A2Q6SetItemsGone(KGAMEDATA*, BOOL, i32) { Heard("A2Q6SetItemsGone"); }
void A2Q4OnStaffJoined(KGAMEDATA*, Unit*) { Heard("A2Q4OnStaffJoined"); }

// What the parts quest asks of the way's quest.
BOOL A3Q5WayOpen(KGAMEDATA*) { return 0; }

// Client objects: set-up, animation, modes from the server, light and
// footprint by mode, day and night, shrines, portals and the ClientFn table.
#include "VqClient/UNIT/Object.h"
#include "VqClient/UNIT/Critter.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/ObjectStandIn.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// One whole frame in the scale of nAnimFrame and nFrameCnt, so a mode's last frame begins at
// nFrameCnt - kFrame. nStart counts whole frames and is multiplied by this where a mode loops.
constexpr i32 kFrame = OBJECTS_FRAME_SCALE;
constexpr u32 kFlagSelectable = 0x02;
constexpr u32 kFlagAttackable = 0x04;
constexpr u32 kFlagSetUpClear = 0x08;
constexpr u32 kFlagPassesLight = 0x20;
constexpr u32 kFlagDrawnUnder = 0x100000;
constexpr u32 kOverlayKindLoop = 3;

// Classes whose "Overlay" shows overlay 71 while they stand in mode 0.
bool IsMode0OverlayClass(i32 c) {
  switch (c) {
    case 354: case 355: case 356: case 397: case 405: case 406: case 407:
      return true;
    default:
      return false;
  }
}

// Neither helper tests for null: the unit must already carry the ObjectData that ObjectClientInit
// allocates, with its table row filled in.
ObjectData* Data(Unit* unit) { return static_cast<ObjectData*>(unit->uTypeData); }
const ObjectsRecord* Row(Unit* unit) { return Data(unit)->pObjectTxt; }

// Logs a line once per key, so a bad table value does not flood the log.
void LogOnce(u32 key, const char* text, u32 value) {
  static std::set<u32> seen;
  // The size test comes first, so after 256 keys the set stops growing and new keys are silent
  // too. Callers put a tag in the key's high bits to keep their values apart.
  if (seen.size() >= 256 || !seen.insert(key).second) return;
  LogPrintf(text, value);
}

void RefreshComposite(Unit* unit) {
  if (GfxGetRecord(unit)) GfxSetupCurrentMode(unit);
}

void AddOverlay(Unit* unit, i32 overlay) {
  if (GfxGetRecord(unit) && GfxGetOverlayRecord(overlay))
    GfxUnitAddOverlay(unit, static_cast<u32>(overlay), kOverlayKindLoop, 0, 0, 0, 0, 0);
}

void RemoveOverlay(Unit* unit, i32 overlay) {
  if (GfxGetRecord(unit) && GfxGetOverlayRecord(overlay)) GfxUnitRemoveOverlay(unit, static_cast<u32>(overlay));
}

void SetSelectable(Unit* unit, bool on) {
  if (on)
    unit->dwFlags |= kFlagSelectable;
  else
    unit->dwFlags &= ~kFlagSelectable;
}

// Reads the current mode, so it must run after dwMode has been written.
void SetPassesLight(Unit* unit) {
  if (Row(unit)->nBlocksLight[unit->dwMode] == 0)
    unit->dwFlags |= kFlagPassesLight;
  else
    unit->dwFlags &= ~kFlagPassesLight;
}

void StampFootprint(Unit* unit) {
  if (GameRoom* room = UnitGetRoom(unit)) UnitStampFootprintAt(unit, room, UnitGetX(unit), UnitGetY(unit));
}

void ClearFootprint(Unit* unit) {
  if (UnitGetRoom(unit)) UnitClearFootprint(unit);
}

// A radius of 0 in the row's column for the mode puts the light out, as ObjectClientSetLight frees
// it then.
void LightByMode(Unit* unit) {
  const ObjectsRecord* row = Row(unit);
  ObjectClientSetLight(unit, row->nLit[unit->dwMode], row->nRed, row->nGreen, row->nBlue);
}

// A mode stored without the shared mode change (no changed mark), then the
// mode's composite and animation.
void StoreMode(Unit* unit, u32 mode, bool refresh = true) {
  unit->dwMode = mode;
  if (refresh) RefreshComposite(unit);
  UnitStartModeAnimation(unit);
}

// Set mode: the shared mode change with a composite refresh.
void SetMode(Unit* unit, u32 mode) {
  UnitSetMode(unit, mode);
  RefreshComposite(unit);
}

bool Cycling(Unit* unit) { return Row(unit)->nCycleAnim[unit->dwMode] != 0; }

// ---- the animation ----

void EndDoorStep(Unit* unit) {
  // Closing (3) ends shut in mode 0 and keeps the footprint that SetDoorMode stamped when the
  // closing began. Opening (1) ends in mode 2 and gives up its squares only now, so the door
  // blocks until it is fully open.
  if (unit->dwMode == 3) {
    StoreMode(unit, 0);
  } else {
    ClearFootprint(unit);
    StoreMode(unit, 2);
  }
  // Comes after StoreMode because the row is read for the mode just entered. SetDoorMode had
  // switched selection off for the length of the movement.
  SetSelectable(unit, Row(unit)->nSelectable[unit->dwMode] != 0);
}

void DoorStep(Unit* unit) {
  const ObjectsRecord* row = Row(unit);
  const i32 speed = unit->nAnimRate;
  if (unit->dwMode == 1) {
    const i32 target = row->nFrameCnt[1] - kFrame;
    // The end is handled one step after the last frame is reached. With a target of 1000 and a
    // rate of 300, a frame at 900 is held to 1000, and the next step calls EndDoorStep.
    if (unit->nAnimFrame >= target) return EndDoorStep(unit);
    unit->nAnimFrame = std::min(unit->nAnimFrame + speed, target);
  } else if (unit->dwMode == 3) {
    // Closing runs the frames down to 0 instead of up, with the same one-step delay at the end.
    if (unit->nAnimFrame <= 0) return EndDoorStep(unit);
    unit->nAnimFrame = std::max(unit->nAnimFrame - speed, 0);
  }
  // A door resting open or shut with a many-frame picture holds its frame.
}

void LastFrameReached(Unit* unit) {
  const ObjectsRecord* row = Row(unit);
  const u32 mode = unit->dwMode;
  // Class 189 goes through a chain of its own, 2 to 3 and 3 to 4, and skips the selection, light
  // and footprint work below.
  if (unit->dwClassId == 189 && (mode == 2 || mode == 3)) {
    StoreMode(unit, mode + 1);
    return;
  }
  // In other modes that do not cycle, the object simply rests on its last frame; only the
  // operating mode 1 leads on to mode 2.
  if (mode != 1) return;
  if (row->nOrderFlag[2] == 1) unit->dwFlags |= kFlagDrawnUnder;
  // Parameter 7 picks what is spawned: 255 gives 339, other values but zero give 151, and zero
  // spawns nothing.
  if (row->nParm[7] != 0) ClientSpawnMonstersNear(unit, row->nParm[7] == 255 ? 339 : 151, 4);
  StoreMode(unit, 2);
  if (IsMode0OverlayClass(unit->dwClassId)) RemoveOverlay(unit, 71);
  SetSelectable(unit, row->nSelectable[2] != 0);
  LightByMode(unit);
  // The squares are given up only if mode 1 blocked them and mode 2 does not. When both modes
  // block, the footprint stays as it is.
  if (row->nHasCollision[2] == 0 && row->nHasCollision[1] != 0) ClearFootprint(unit);
}

// ---- shrines ----

void ShrineClientShowOverlays(Unit* unit, const ShrinesRecord* shrine);
void ShrineClientOperate16(Unit* object, Unit* player, const ShrinesRecord* shrine);
void ShrineClientOperate19(Unit* object, Unit* player, const ShrinesRecord* shrine);
void ShrineClientOperate21(Unit* object, Unit* player, const ShrinesRecord* shrine);
void ShrineClientOperate22(Unit* object, Unit* player, const ShrinesRecord* shrine);

bool IsShrine(Unit* unit) { return (Row(unit)->nSubClass & 0x1) != 0; }

// The client table's row of the object's shrine record, null for none.
const ShrineClientRow* ShrineRowOf(Unit* unit) {
  // A code past the table is treated like no shrine at all, so callers can use the returned row
  // without a range test.
  const ShrinesRecord* shrine = Data(unit)->pShrineTxt;
  if (!shrine || shrine->nCode >= SHRINE_CLIENT_ROWS) return nullptr;
  return &ShrineClientTable[shrine->nCode];
}

void RunShrineModeFn(Unit* unit) {
  if (const ShrineClientRow* r = ShrineRowOf(unit))
    if (r->mode) r->mode(unit, Data(unit)->pShrineTxt);
}

// One missile level for each five points of the stat, held between 1 and 8: 23 gives 4, 3 gives 0
// and is raised to 1, 60 gives 12 and is cut to 8.
i32 MissileLevel(Unit* player) { return std::clamp(StatsGetUnitStat(player, 12, 0) / 5, 1, 8); }

void ShrineClientShowOverlays(Unit* unit, const ShrinesRecord* shrine) {
  if (!shrine || shrine->nCode >= SHRINE_CLIENT_ROWS) return;
  const ShrineClientRow& r = ShrineClientTable[shrine->nCode];
  for (i32 overlay : {r.overlay1, r.overlay2}) {
    if (overlay == -1) continue;
    // The overlay is taken off on each call and put back only in mode 0. The same call therefore
    // shows it on an unused shrine and strips it once the mode has moved on.
    RemoveOverlay(unit, overlay);
    if (!unit || unit->dwMode == 0) AddOverlay(unit, overlay);
  }
}

void ShrineClientOperate16(Unit*, Unit* player, const ShrinesRecord*) {
  if (!player || player->eType != UNIT_PLAYER || !player->uTypeData) return;
  char* name = UnitGetPlayerData(player)->szName;
  // Works in place on the name in the player's data, so "Tessa" becomes "asseT" and a second use
  // turns it back. The limit of 16 stops the scan when the name has no terminator within that
  // length.
  std::reverse(name, name + strnlen(name, 16));
}

void ShrineClientOperate19(Unit* object, Unit* player, const ShrinesRecord*) {
  const i32 x = UnitGetX(object), y = UnitGetY(object);
  for (i32 a = 1; a <= 4; ++a)
    for (i32 b = 1; b <= 4; ++b) {
      ClientMissileParams p{};
      p.flags = 3;
      p.owner = player;
      p.missile = 62;
      p.x = x;
      p.y = y;
      // Odd numbers go to the positive side and even ones to the negative: 1 to 4 give 5, -10, 15
      // and -20. Combined with the same four values for b, this makes 16 different targets.
      p.targetX = a % 2 ? 5 * a : -5 * a;
      p.targetY = b % 2 ? 5 * b : -5 * b;
      p.level = MissileLevel(player);
      ClientCreateMissile(&p);
    }
}

// Shared by operations 21 and 22, which differ only in the missile. The offsets are added to the
// object's square: from (100, 200) the first missile aims at (94, 206). The player is the owner,
// while the object is the source.
void ShrineMissileRing(Unit* object, Unit* player, i32 missile) {
  static const i32 kOffsets[6][2] = {{-6, 6}, {-6, -6}, {0, 6}, {0, -6}, {6, 6}, {6, -6}};
  const i32 x = UnitGetX(object), y = UnitGetY(object);
  for (const auto& o : kOffsets) {
    ClientMissileParams p{};
    p.flags = 0x520;
    p.owner = player;
    p.source = object;
    p.missile = missile;
    p.x = x;
    p.y = y;
    p.targetX = x + o[0];
    p.targetY = y + o[1];
    p.level = MissileLevel(player);
    p.loops = 1;
    ClientCreateMissile(&p);
  }
}

void ShrineClientOperate21(Unit* object, Unit* player, const ShrinesRecord*) { ShrineMissileRing(object, player, 45); }
void ShrineClientOperate22(Unit* object, Unit* player, const ShrinesRecord*) { ShrineMissileRing(object, player, 48); }

void ShrineOperateStep(Unit* unit, u32 playerId) {
  const ShrinesRecord* shrine = Data(unit)->pShrineTxt;
  // A shrine takes its operation from its record; other objects take it from their own row. A
  // shrine without a record gets SHRINE_CLIENT_ROWS, the first number out of range, so the test
  // below turns it away.
  const u32 number = IsShrine(unit) ? (shrine ? shrine->nCode : SHRINE_CLIENT_ROWS) : Row(unit)->nShrineFunction;
  if (!shrine || number >= SHRINE_CLIENT_ROWS) {
    LogPrintf("A shrine operation on object %u names shrine %u, which the client lacks; it is dropped.",
              unit->dwUnitId, number);
    return;
  }
  Unit* player = FindClientUnit(playerId, UNIT_PLAYER);
  // A player this client does not find ends the operation without a log line or a sound.
  if (!player) return;
  const ShrineClientRow& r = ShrineClientTable[number];
  if (r.operate && number >= 1) r.operate(unit, player, shrine);
  // The sound follows the record's code and not the number chosen above, so an object that is no
  // shrine can run one row's operation and play another row's sound. A sound of 0 means none.
  if (shrine->nCode < SHRINE_CLIENT_ROWS && ShrineClientTable[shrine->nCode].sound)
    SoundPlayAtUnit(ShrineClientTable[shrine->nCode].sound, player, 0, 0, 0);
}

// ---- ClientFn ----

u32 Now() { return PlatGetTickCount(); }
// One step of the unit's own seed.
u32 Roll(Unit* unit) {
  SeedStep(&unit->tSeed);
  return SeedGetLow(&unit->tSeed);
}
// The tick has passed the timer (wrapping as the tick does).
bool Passed(u32 now, u32 timer) { return static_cast<i32>(now - timer) > 0; }

i32 ObjectClientFn1(Unit*) { return 1; }

// Here the timer counts calls, not milliseconds. Mode 1 starts when the count is a multiple of 64,
// LastFrameReached takes it on to mode 2, and a later call brings it back to 0.
void CounterStep(Unit* unit) {
  ObjectData* d = Data(unit);
  if (!d->bClientStarted) {
    // A random start from 0 to 63 keeps objects of one class from moving in step. A start of 60
    // begins mode 1 on the fifth call, when the count has reached 64.
    d->dwClientTimer = Roll(unit) & 63;
    d->bClientStarted = 1;
  }
  if ((d->dwClientTimer & 63) == 0 && unit->dwMode != 1) StoreMode(unit, 1, false);
  ++d->dwClientTimer;
  if (unit->dwMode == 2) {
    // Skipping up to 63 counts varies the pause before the next round.
    d->dwClientTimer += Roll(unit) & 63;
    StoreMode(unit, 0, false);
  }
}

i32 ObjectClientFn2(Unit* unit) {
  CounterStep(unit);
  return 1;
}

i32 ObjectClientFn3(Unit* unit) {
  CounterStep(unit);
  UnitSndUpdate(unit);
  return 1;
}

// Fn 4 and 6: an action in mode 3 every while; end: the test that it played.
i32 TimedAction(Unit* unit, i32 low, i32 high, bool exactEnd) {
  ObjectData* d = Data(unit);
  const ObjectsRecord* row = Row(unit);
  const u32 now = Now();
  if (Passed(now, d->dwClientTimer)) {
    // The next due time is drawn when the action starts, so the interval includes the action's own
    // length.
    d->dwClientTimer = now + static_cast<u32>(SeedRandomBetween(&unit->tSeed, low, high));
    if (unit->dwMode == 3)
      unit->nAnimFrame = row->nStart[5];
    else
      SetMode(unit, 3);
  }
  // Must be worked out after the step above, which may have changed the mode and with it the frame
  // count.
  const i32 last = row->nFrameCnt[unit->dwMode] - kFrame;
  // The exact test accepts modes above 2 but needs the frame to stand precisely on the last one.
  // The other test accepts only mode 3, but also a frame beyond that point.
  const bool ended = exactEnd ? (unit->dwMode > 2 && unit->nAnimFrame == last)
                              : (unit->dwMode == 3 && unit->nAnimFrame >= row->nFrameCnt[3] - kFrame);
  if (ended) SetMode(unit, 0);
  UnitSndUpdate(unit);
  return 0;
}

i32 ObjectClientFn4(Unit* unit) { return TimedAction(unit, 7000, 12000, false); }

i32 ObjectClientFn5(Unit* unit) {
  ObjectData* d = Data(unit);
  const ObjectsRecord* row = Row(unit);
  const u32 now = Now();
  if (Passed(now, d->dwClientTimer)) {
    d->dwClientTimer = now + static_cast<u32>(SeedRandomBetween(&unit->tSeed, 23000, 33000));
    // An even roll chooses mode 4, an odd one mode 3. If the object is already in the chosen mode,
    // only its frame is set back and the mode change is skipped.
    const u32 mode = Roll(unit) % 2 == 0 ? 4 : 3;
    if (unit->dwMode == mode)
      unit->nAnimFrame = row->nStart[5];
    else
      SetMode(unit, mode);
  }
  if ((unit->dwMode == 3 || unit->dwMode == 4) && unit->nAnimFrame >= row->nFrameCnt[unit->dwMode] - kFrame)
    SetMode(unit, 0);
  UnitSndUpdate(unit);
  return 0;
}

i32 ObjectClientFn6(Unit* unit) { return TimedAction(unit, 20000, 30000, true); }

// Alternates between mode 1 for a fixed time and mode 0 for a random one, with the timer as the
// due tick. An object found in a mode other than 0 is sent back to 0 when the time is up.
i32 Blink(Unit* unit, u32 onFor, i32 low, i32 high) {
  ObjectData* d = Data(unit);
  const u32 now = Now();
  if (!Passed(now, d->dwClientTimer)) return 1;
  if (unit->dwMode == 0) {
    d->dwClientTimer = now + onFor;
    SetMode(unit, 1);
  } else {
    d->dwClientTimer = now + static_cast<u32>(SeedRandomBetween(&unit->tSeed, low, high));
    SetMode(unit, 0);
  }
  return 1;
}

i32 ObjectClientFn7(Unit* unit) { return Blink(unit, 10000, 4500, 7500); }

i32 ObjectClientFn8(Unit* unit) {
  // The preload is asked for on each run while the object is out of mode 0, so it has to bear
  // being repeated.
  if (unit->dwMode != 0) ClientPreloadMonsterAnimsA();
  return 1;
}

i32 ObjectClientFn9(Unit* unit) {
  ObjectData* d = Data(unit);
  const u32 now = Now();
  // A timer of 0 leaves the check off; ObjectClientSetTimer has to give it a starting tick. After
  // that the distance is looked at about once a second.
  if (d->dwClientTimer && now - d->dwClientTimer > 1000) {
    Unit* control = GetPlayerUnit();
    if (control && UnitGetDistance(unit, control) > 25) {
      RemoveLocalClientUnit(unit->dwUnitId, unit->eType);
      // The unit has just been removed and must not be used again; 0 tells ObjectClientUpdate to
      // leave it alone.
      return 0;
    }
    d->dwClientTimer = now;
  }
  return 1;
}

i32 ObjectClientFn10(Unit* unit) { return Blink(unit, 3000, 2500, 7500); }
i32 ObjectClientFn11(Unit*) { return 1; }

i32 ObjectClientFn12(Unit* unit) {
  if (unit->dwMode != 0) ClientPreloadMonsterAnimsB();
  return 1;
}

i32 ObjectClientFn13(Unit* unit) {
  Unit* control = GetPlayerUnit();
  if (unit->dwMode != 0 || !control || control->eType != UNIT_PLAYER || !control->uTypeData) return 1;
  // The remainder keeps the index inside the array of quest records, one for each difficulty.
  QuestRecord* quests = UnitGetPlayerData(control)->pQuestData[ClientGetDifficulty() % NUM_DIFFICULTIES];
  // Goes on only while quest 39 has state 0 set and state 4 not set.
  if (!quests || !QUESTRECORDGetQuestState(quests, 39, 0) || QUESTRECORDGetQuestState(quests, 39, 4)) return 1;
  if (UnitGetDistance(unit, control) >= 25) return 1;
  // The player's remaining steps are dropped before the mode event is sent, so the old walk does
  // not go on underneath it.
  if (control->hPath) PathClearSteps(static_cast<UnitPath*>(control->hPath));
  ClientUnitModeEvent(19, control, 2, unit->dwUnitId, 0);
  // Leaving mode 0 makes this happen once, since the first test above then returns at once.
  SetMode(unit, 2);
  return 1;
}

i32 ObjectClientFn14(Unit* unit) {
  ObjectData* d = Data(unit);
  const u32 now = Now();
  // The timer holds the tick of the last run here, not a due time. The unsigned difference
  // survives the wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
  if (now - d->dwClientTimer < 500) return 1;
  d->dwClientTimer = now;
  ObjectClientDoEnvironment(unit, 0);
  return 1;
}

i32 ObjectClientFn15(Unit* unit) {
  ObjectData* d = Data(unit);
  const u32 now = Now();
  if (now - d->dwClientTimer < 500) return 1;
  d->dwClientTimer = now;
  // Checking the mode at intervals brings the overlay into line however the mode was changed, with
  // a delay of about half a second.
  if (unit->dwMode == 0)
    AddOverlay(unit, 72);
  else
    RemoveOverlay(unit, 72);
  return 1;
}

i32 ObjectClientFn16(Unit* unit) {
  // The frame has to equal the start frame exactly; one that steps over it does not trigger the
  // jump. nStart is scaled up because it counts whole frames.
  if (unit->dwMode == 1 && unit->nAnimFrame == Row(unit)->nStart[1] * kFrame) {
    unit->dwMode = 2;
    unit->nAnimFrame = 0;
    RefreshComposite(unit);
    UnitStartModeAnimation(unit);
  }
  return 1;
}

i32 ObjectClientFn17(Unit* unit) {
  // Nothing is spawned while a unit of the effect exists, so repeated runs do not pile up more of
  // them.
  if (ClientQuestEffectIsOn() && !ClientQuestEffectUnitExists())
    ClientQuestEffectSpawnAt(UnitGetX(unit), UnitGetY(unit));
  return 1;
}

i32 ObjectClientFn18(Unit* unit) {
  ObjectData* d = Data(unit);
  const u32 now = Now();
  if (!Passed(now, d->dwClientTimer)) return 1;
  // One check in ten plays the sound. The checks are 0 to 59 seconds apart, 29.5 on average, so it
  // is heard about every five minutes.
  if (Roll(unit) % 100 < 10) SoundPlayAtUnit(2505, unit, 0, 0, 0);
  d->dwClientTimer = now + (Roll(unit) % 60) * 1000;
  return 1;
}

}  // namespace

// Indexed by the shrine's effect code.
const ShrineClientRow ShrineClientTable[SHRINE_CLIENT_ROWS] = {
    {nullptr, nullptr, -1, -1, 0},                       // 0: none
    {nullptr, nullptr, -1, -1, 2673},                    // 1: refill
    {nullptr, nullptr, -1, -1, 2673},                    // 2
    {nullptr, nullptr, -1, -1, 2672},                    // 3
    {nullptr, nullptr, -1, -1, 2666},                    // 4
    {nullptr, nullptr, -1, -1, 2666},                    // 5
    {ShrineClientShowOverlays, nullptr, 59, 57, 2664},   // 6: overlays while unused
    {ShrineClientShowOverlays, nullptr, 60, 57, 2665},   // 7
    {ShrineClientShowOverlays, nullptr, 62, 57, 2675},   // 8
    {ShrineClientShowOverlays, nullptr, 63, 58, 2674},   // 9
    {ShrineClientShowOverlays, nullptr, 61, 58, 2676},   // 10
    {ShrineClientShowOverlays, nullptr, 64, 58, 2677},   // 11
    {ShrineClientShowOverlays, nullptr, 65, 57, 2679},   // 12
    {ShrineClientShowOverlays, nullptr, 66, 58, 2672},   // 13
    {ShrineClientShowOverlays, nullptr, 67, 58, 2672},   // 14
    {ShrineClientShowOverlays, nullptr, 68, 57, 2667},   // 15
    {nullptr, ShrineClientOperate16, -1, -1, 2678},      // 16: the user's name reversed
    {nullptr, nullptr, -1, -1, 2671},                    // 17
    {nullptr, nullptr, -1, -1, 2669},                    // 18
    {nullptr, ShrineClientOperate19, -1, -1, 2680},      // 19: a square of 16 missiles
    {nullptr, nullptr, -1, -1, 2671},                    // 20
    {nullptr, ShrineClientOperate21, -1, -1, 2668},      // 21: six missiles of class 45
    {nullptr, ShrineClientOperate22, -1, -1, 2670},      // 22: six missiles of class 48
};

// The position in the table is the ClientFn number in the objects row, so entries must not be
// reordered. Slot 0 is null and is not called, because ObjectClientRunClientFn returns before the
// lookup.
const ObjectClientFn ObjectClientFnTable[OBJECT_CLIENT_FN_SLOTS] = {
    nullptr,           // 0: none
    ObjectClientFn1,   // 1: nothing
    ObjectClientFn2,   // 2: mode 1 about every 64 frames, random phase
    ObjectClientFn3,   // 3: as 2, with the unit sounds
    ObjectClientFn4,   // 4: mode 3 every 7-12 s
    ObjectClientFn5,   // 5: mode 3 or 4 every 23-33 s
    ObjectClientFn6,   // 6: mode 3 every 20-30 s, exact end frame
    ObjectClientFn7,   // 7: mode 1 for 10 s, then 0 for 4.5-7.5 s
    ObjectClientFn8,   // 8: preloads a monster's pictures once used
    ObjectClientFn9,   // 9: a client-only object leaves when far from the player
    ObjectClientFn10,  // 10: mode 1 for 3 s, then 0 for 2.5-7.5 s
    ObjectClientFn11,  // 11: nothing
    ObjectClientFn12,  // 12: preloads three monsters' pictures once used
    ObjectClientFn13,  // 13: a quest object that stops the player near it
    ObjectClientFn14,  // 14: day and night every 500 ms
    ObjectClientFn15,  // 15: overlay 72 in mode 0, every 500 ms
    ObjectClientFn16,  // 16: mode 1 at its start frame jumps to mode 2
    ObjectClientFn17,  // 17: the quest effect's units at the object
    ObjectClientFn18,  // 18: a sound now and then
};

// The one timer field means different things by ClientFn: a due tick, the tick of the last run, or
// a count of calls. Callers have to know which function the object's row names.
u32 ObjectClientGetTimer(Unit* unit) { return unit && unit->uTypeData ? Data(unit)->dwClientTimer : 0; }
void ObjectClientSetTimer(Unit* unit, u32 value) {
  if (unit && unit->uTypeData) Data(unit)->dwClientTimer = value;
}
// The object keeps ownership of the record, and a later ObjectClientSetLight with radius 0 frees
// it, so the pointer should not be held across mode changes.
LightRecord* ObjectClientGetLight(Unit* unit) {
  return unit && unit->uTypeData ? static_cast<LightRecord*>(Data(unit)->pClientLight) : nullptr;
}

// The table's radius is halved for the light, so 9 becomes 4. The colour counts only when the
// light is created; later calls change the radius alone.
void ObjectClientSetLight(Unit* unit, i32 radius, u8 red, u8 green, u8 blue) {
  ObjectData* d = Data(unit);
  auto* light = static_cast<LightRecord*>(d->pClientLight);
  if (radius == 0) {
    if (light) LightFree(light);
    d->pClientLight = nullptr;
    return;
  }
  if (!light) {
    light = LightCreate(unit, LIGHT_KIND_STATIC, radius / 2, 255, red, green, blue);
    // The stored pointer stays null when no light could be made, so the next call tries again.
    if (!light) return;
    d->pClientLight = light;
  }
  LightSetRadius(light, radius / 2);
}

// Both range checks come before the allocation, so a false return leaves no data behind. Without a
// room the object gets its data, flags and light, but no position, footprint or place in a room.
bool ObjectClientInit(Unit* unit, GameRoom* room, i32 x, i32 y, i32 classId, u8 mode) {
  if (classId < 0 || classId >= DataTablesGetObjectsCount()) {
    LogPrintf("Object %u names class %d, which the objects table lacks; it is not made.", unit->dwUnitId, classId);
    return false;
  }
  if (mode >= NUM_OBJECT_MODES) {
    LogPrintf("Object %u comes in mode %u, which objects lack; it is not made.", unit->dwUnitId, mode);
    return false;
  }
  unit->dwMode = mode;
  auto* d = static_cast<ObjectData*>(MEM_ALLOC(sizeof(ObjectData)));
  // The zeroes matter: a null light, a null shrine record, a timer of 0 and a cleared start mark
  // are all read later as "not set yet".
  std::memset(d, 0, sizeof(*d));
  unit->uTypeData = d;
  const ObjectsRecord* row = DataTablesGetObjectsRecord(classId);
  // Has to be stored before the light helpers below, which reach the row through the unit's data.
  d->pObjectTxt = row;
  SetSelectable(unit, row->nSelectable[mode] != 0);
  if (room) {
    UnitSetStaticPosition(unit, room, x, y);
    if (row->nHasCollision[mode]) UnitStampFootprintAt(unit, room, x, y);
  }
  if (row->nIsAttackable)
    unit->dwFlags |= kFlagAttackable;
  else
    unit->dwFlags &= ~kFlagAttackable;
  if (room) UnitAddToRoom(unit, room);
  unit->dwFlags &= ~kFlagSetUpClear;
  UnitStartModeAnimation(unit);
  SetPassesLight(unit);
  if (row->nOrderFlag[mode] == 1) unit->dwFlags |= kFlagDrawnUnder;
  if (room && classId == 59) {
    const i32 town = DungeonGetTownLevelId(DungeonGetActFromLevelId(DungeonGetLevelId(room)));
    // The destination is kept in one byte, so a level number above 255 is logged and left at 0
    // rather than cut short.
    if (town > 255)
      LogOnce(0x59000000u | static_cast<u32>(town & 0xFFFFFF), "A town portal's destination %u is past 255; it has none.",
              static_cast<u32>(town));
    else
      d->nObjectCode1 = static_cast<u8>(town);
  } else if (room && classId == 60) {
    const i32 level = DungeonGetLevelId(room);
    // This portal class joins levels 38 and 4, each leading to the other; in other levels the
    // destination is 0.
    d->nObjectCode1 = level == 38 ? 4 : level == 4 ? 38 : 0;
  }
  // The environment step sets the light itself when it applies, so the light by mode is needed
  // only when it returns 0. The 1 skips the composite refresh during set-up.
  if (!ObjectClientDoEnvironment(unit, 1)) LightByMode(unit);
  return true;
}

void ObjectClientInitOverlay(Unit* unit) {
  if (!unit || !unit->uTypeData || Row(unit)->nOverlay == 0) return;
  const i32 c = unit->dwClassId;
  // Class 149 needs mode 1 for overlay 182, while class 152 gets it in whatever mode it starts.
  if ((c == 149 && unit->dwMode == 1) || c == 152)
    AddOverlay(unit, 182);
  else if ((IsMode0OverlayClass(c) || c == 455) && unit->dwMode == 0)
    AddOverlay(unit, 71);
}

bool ObjectClientShrineInit(Unit* unit) {
  ObjectData* d = Data(unit);
  // nObjectCode1 must already hold the shrine's row number. That number differs from nCode, the
  // effect code found in the row, which is why both are tested against their own limits.
  const u32 number = d->nObjectCode1;
  if (number >= static_cast<u32>(DataTablesGetShrinesCount()) ||
      DataTablesGetShrinesRecord(static_cast<i32>(number))->nCode >= SHRINE_CLIENT_ROWS) {
    LogPrintf("Object %u names shrine %u, which the client lacks; it is dropped.", unit->dwUnitId, number);
    return false;
  }
  d->pShrineTxt = DataTablesGetShrinesRecord(static_cast<i32>(number));
  RunShrineModeFn(unit);
  return true;
}

void ObjectClientStampFootprint(Unit* unit) {
  if (unit && unit->uTypeData && Row(unit)->nHasCollision[unit->dwMode]) StampFootprint(unit);
}

void ObjectClientFree(Unit* unit) {
  if (!unit || !unit->uTypeData) return;
  if (ClientGetCurrentAct() && unit->hPath) {
    // The footprint goes first because ClearFootprint needs the unit still to be in a room.
    if (Row(unit)->nHasCollision[unit->dwMode]) ClearFootprint(unit);
    UnitRemoveFromWorld(unit);
  }
  // The light's pointer lives in the type data, so it has to be freed before that memory is. The
  // null afterwards makes a second call return at the top.
  ObjectClientSetLight(unit, 0, 0, 0, 0);
  MEM_FREE(unit->uTypeData);
  unit->uTypeData = nullptr;
}

void ObjectClientAnimate(Unit* unit) {
  const ObjectsRecord* row = Row(unit);
  const u32 mode = unit->dwMode;
  const i32 c = row->nFrameCnt[mode];
  // A mode with a single frame has nothing to play and does not reach the end-of-animation steps
  // either.
  if (c == kFrame) return;
  const bool cycling = Cycling(unit);
  if (!cycling && row->nIsDoor) return DoorStep(unit);
  // As with doors, the end is handled on the step after the last frame is reached, so that frame
  // is shown before the mode changes.
  if (!cycling && unit->nAnimFrame >= c - kFrame) return LastFrameReached(unit);
  const i32 speed = unit->nAnimRate;
  // Class 12 plays backwards and wraps at the bottom: with 1000 in all, a frame at 30 and a rate
  // of 50 goes to -20 and then to 980.
  if (unit->dwClassId == 12) {
    unit->nAnimFrame -= speed;
    if (unit->nAnimFrame < 0) unit->nAnimFrame += c;
    return;
  }
  if (unit->dwClassId == 189 && mode == 3) {
    unit->nAnimFrame -= speed;
    if (unit->nAnimFrame < 0) StoreMode(unit, 4);
    return;
  }
  unit->nAnimFrame += speed;
  if (unit->nAnimFrame >= c) {
    // Without cycling the frame is pinned to the last one, which the next step recognises as the
    // end. With cycling the overshoot is kept: 1030 out of 1000 becomes 30 past the loop's start
    // frame.
    if (!cycling)
      unit->nAnimFrame = c - kFrame;
    else
      unit->nAnimFrame = unit->nAnimFrame - c + row->nStart[mode] * kFrame;
  }
}

// 1 means the caller may go on with the unit; 0 means the function has updated the sounds itself
// or removed the unit.
i32 ObjectClientRunClientFn(Unit* unit) {
  const u32 fn = Row(unit)->nClientFn;
  if (fn == 0) return 1;
  if (fn >= OBJECT_CLIENT_FN_SLOTS) {
    LogOnce(fn, "An objects row names ClientFn %u, which is none.", fn);
    return 1;
  }
  return ObjectClientFnTable[fn](unit);
}

void ObjectClientUpdate(Unit* unit) {
  if (!unit || !unit->uTypeData) return;
  ObjectClientAnimate(unit);
  // ClientFn 0 to 3 are not run from here; such objects only get their animation and sounds.
  if (Row(unit)->nClientFn <= 3) {
    UnitSndUpdate(unit);
    return;
  }
  // Copied beforehand because the ClientFn may remove the unit, after which its fields cannot be
  // read.
  const u32 id = unit->dwUnitId, type = unit->eType;
  const bool local = unit->dwFlags & UNIT_FLAG_LOCAL;
  // The lookup only compares pointers, so a removed unit is not touched. Local units are looked up
  // separately, hence the flag saved above.
  if (ObjectClientRunClientFn(unit) && (local ? FindLocalClientUnit(id, type) : FindClientUnit(id, type)) == unit)
    UnitSndUpdate(unit);
}

namespace {

void SetDoorMode(Unit* unit, u32 m, u32 b) {
  const ObjectsRecord* row = Row(unit);
  const u32 from = unit->dwMode;
  // An open door told to shut plays mode 3 first, if that mode has more than one frame. It blocks
  // its squares from the start of the movement, and EndDoorStep takes it to mode 0.
  if (from == 2 && m == 0 && row->nFrameCnt[3] != kFrame) {
    UnitSetMode(unit, 3);
    RefreshComposite(unit);
    SetSelectable(unit, false);
    StampFootprint(unit);
    return;
  }
  // The opening counterpart goes through mode 1 and leaves the footprint in place until
  // EndDoorStep.
  if (from == 0 && m == 2 && row->nFrameCnt[1] != kFrame) {
    UnitSetMode(unit, 1);
    RefreshComposite(unit);
    SetSelectable(unit, false);
    return;
  }
  SetSelectable(unit, b != 0);
  auto open = [](u32 mode) { return mode == 2 || mode == 4 || mode == 5; };
  // Squares are freed only on a change from a shut mode to an open one: going from 0 to 4 clears
  // them, going from 2 to 4 leaves them untouched.
  if (m != from && open(m) && !open(from)) ClearFootprint(unit);
  if (m != from && m == 0) StampFootprint(unit);
  UnitSetMode(unit, m);
  RefreshComposite(unit);
}

}  // namespace

// m indexes the row's columns unchecked, so callers must keep it below NUM_OBJECT_MODES. b matters
// only to doors, as their selectable state; other objects take that from the row.
void ObjectClientSetMode(Unit* unit, u32 b, u32 m) {
  const ObjectsRecord* row = Row(unit);
  if (row->nIsDoor) {
    SetDoorMode(unit, m, b);
  } else {
    UnitSetMode(unit, m);
    RefreshComposite(unit);
    if (IsMode0OverlayClass(unit->dwClassId) && row->nOverlay && m == 0) AddOverlay(unit, 71);
    SetSelectable(unit, row->nSelectable[m] != 0);
    if (row->nHasCollision[m] == 0) ClearFootprint(unit);
    if (row->nOrderFlag[m] == 1) unit->dwFlags |= kFlagDrawnUnder;
    LightByMode(unit);
  }
  UnitSndUpdate(unit);
  UnitStartModeAnimation(unit);
  // Comes last for both branches, since a door may have been put in mode 1 or 3 instead of the
  // mode asked for.
  SetPassesLight(unit);
}

// The meaning of b depends on the kind: for a mode message it is the door's selectable state, for
// a shrine message the id of the player using it.
void ObjectClientSetModeFromMessage(u32 kind, Unit* unit, u32 b, u32 m) {
  if (!unit || unit->eType != UNIT_OBJECT || !unit->uTypeData) return;
  if (kind == OBJECT_CLIENT_KIND_MODE) {
    if (m >= NUM_OBJECT_MODES) {
      LogPrintf("An object mode message gives object %u mode %u, which objects lack; it is dropped.", unit->dwUnitId, m);
      return;
    }
    ObjectClientSetMode(unit, b, m);
    // Runs after the mode change because the shrine's overlays are chosen by the new mode.
    if (IsShrine(unit)) RunShrineModeFn(unit);
    return;
  }
  if (kind == OBJECT_CLIENT_KIND_SHRINE) {
    ShrineOperateStep(unit, b);
    return;
  }
  LogPrintf("An object mode message of kind %u for object %u is none; it is dropped.", kind, unit->dwUnitId);
}

// Byte 1 holds the interaction bits, byte 2 the destination and the four bytes from 3 the object's
// id. The destination replaces the one ObjectClientInit worked out.
void ObjectClientSetPortalInfo(const u8* message) {
  if (!message) ERROR_HALT(__LINE__);
  Unit* portal = FindClientUnit(KLoad32(message + 3), UNIT_OBJECT);
  if (!portal || !portal->uTypeData) return;
  if (portal->dwClassId != 59 && portal->dwClassId != 60) {
    LogPrintf("Server message 0x60 names object %u of class %d, which is no portal; it is dropped.",
              portal->dwUnitId, portal->dwClassId);
    return;
  }
  ObjectData* d = Data(portal);
  d->nObjectCode1 = message[2];
  // Only the low two bits are taken, and they are added to those already there, so a later message
  // cannot clear one.
  d->nInteractType |= message[1] & 0x03;
}

void ObjectClientSetOwnerName(Unit* unit, const char* name) {
  if (!unit || unit->eType != UNIT_OBJECT || !unit->uTypeData || !name) return;
  char* kept = Data(unit)->szOwnerName;
  std::memset(kept, 0, sizeof(Data(unit)->szOwnerName));
  // Copying at most one byte less than the buffer leaves a zero at the end, so a longer name is
  // cut and still terminated.
  std::memcpy(kept, name, strnlen(name, sizeof(Data(unit)->szOwnerName) - 1));
}

const char* ObjectClientGetOwnerName(Unit* unit) {
  if (!unit || unit->eType != UNIT_OBJECT || !unit->uTypeData) return "";
  // Points into the object's own data: it is good until ObjectClientFree, and the text changes
  // with ObjectClientSetOwnerName.
  return Data(unit)->szOwnerName;
}

// Returns 1 only when the time of day governs the object. A row without the effect, no current act
// or a period outside 0 to 3 gives 0 and leaves mode and light alone.
i32 ObjectClientDoEnvironment(Unit* unit, i32 keep) {
  const ObjectsRecord* row = Row(unit);
  WorldAct* act = ClientGetCurrentAct();
  if (!row->nEnvEffect || !act) return 0;
  const i32 period = EnvGetTimeOfDay(act, nullptr);
  if (period < 0 || period >= 4) {
    LogOnce(0xE0000000u | static_cast<u32>(period & 0xFFFF), "The act's time of day %u is none; objects keep their mode.",
            static_cast<u32>(period));
    return 0;
  }
  auto switchTo = [unit, keep](u32 mode) {
    unit->dwMode = mode;
    if (!keep) RefreshComposite(unit);
    UnitStartModeAnimation(unit);
    SetSelectable(unit, Row(unit)->nSelectable[mode] != 0);
  };
  // Periods 1 to 3 move an object from mode 0 to 1; period 0 brings modes 1 and 2 back to 0.
  // Higher modes are left as they are, so repeated calls in one period do not restart the
  // animation.
  if (period >= 1) {
    if (unit->dwMode == 0) switchTo(1);
  } else if (unit->dwMode == 1 || unit->dwMode == 2) {
    switchTo(0);
  }
  // Set on each call, even when the mode stays, because the mode may have moved from 1 to 2 by
  // itself since the last one.
  LightByMode(unit);
  return 1;
}

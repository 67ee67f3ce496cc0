// Event effects and quest timers of the client. The state is a handful of
// globals the game start clears; the timers only run inside game frames.
#include "VqClient/GAME/ClientEvents.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MathText.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/SysTime.h"
#include "Corbel/Src/Unicode.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxPreload.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/SKILLS/SkillEffects.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/uiactions.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Critter.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

// A timer at -1 is not running and 0 starts it. countdownEnd 0 means no countdown, and
// countdownBoss -1 means no boss is known.
constexpr ClientEventState kResetState{-1, 0, 0, -1, 0, -1, 0, 0};
ClientEventState gState = kResetState;
FadeEffectRecord gFade{};

constexpr i32 kWaveFrames = 30, kRedLightFrames = 30;
constexpr i32 kWaveLevel = 8;
constexpr i32 kCountdownSeconds = 90, kCountdownShownBelow = 70;
constexpr u32 kModeSequence = 14;
constexpr u32 kFlagsToPoint = CLT_MISSILE_TARGET_POINT | CLT_MISSILE_FIT_DISTANCE;

// No room reads as level 0, which matches none of the levels tested here.
i32 LevelOf(GameRoom* room) { return room ? DungeonGetLevelId(room) : 0; }
i32 ControlLevel() {
  Unit* unit = GetControlUnit();
  return unit ? LevelOf(UnitGetRoom(unit)) : 0;
}
i32 Now() { return static_cast<i32>(SysGetTimeSeconds()); }

void Square(Unit* unit, i32* x, i32* y) { ClientUnitGetSquare(unit, x, y); }

struct Wanted {
  u32 type, classId;
  Unit* found;
};
i32 Match(Unit*, Unit* other, void* a, void*) {
  auto* w = static_cast<Wanted*>(a);
  if (!other || other->eType != w->type || other->dwClassId != w->classId) return 0;
  w->found = other;
  return 1;
}
// The first unit of the type and class in the unit's room or those next to it.
Unit* Near(Unit* unit, u32 type, u32 classId) {
  // The search starts from the unit's room, so a unit that has none finds nothing.
  if (!unit || !UnitGetRoom(unit)) return nullptr;
  Wanted w{type, classId, nullptr};
  ClientUnitsForEachNear(unit, &w, nullptr, Match);
  return w.found;
}
Unit* ObjectNear(Unit* unit, u32 classId) { return Near(unit, UNIT_OBJECT, classId); }

// The control unit owns the missile, whoever it is placed on. Null for either unit gives null
// back, so callers may pass the result of Near unchecked.
Unit* OnUnit(Unit* at, i32 missile) {
  Unit* owner = GetControlUnit();
  if (!owner || !at) return nullptr;
  i32 x, y;
  Square(at, &x, &y);
  return ClientCreateMissileAtPoint(owner, missile, x, y, 0, 1);
}

Unit* FromBoss(Unit* boss, i32 missile) {
  ClientMissileParams p = ClientSkillMissileRecord(boss, missile, 0, 1, 0);
  return ClientCreateMissile(&p);
}
// The boss owns this missile, which heads for the given square instead of staying where it is
// made.
Unit* FromBossTo(Unit* boss, i32 missile, i32 x, i32 y) {
  ClientMissileParams p = ClientSkillMissileRecord(boss, missile, 0, 1, kFlagsToPoint);
  p.targetX = x;
  p.targetY = y;
  return ClientCreateMissile(&p);
}
// Accepts null so that the result of a missile creation can be handed straight in; SetB does the
// same.
void SetA(Unit* missile, i32 value) {
  if (missile) MissileSetScratchA(missile, value);
}
void SetB(Unit* missile, i32 value) {
  if (missile) MissileSetScratchB(missile, value);
}
// The object's square, or 15 squares up-left of the boss without one.
void TargetOr(Unit* object, Unit* boss, i32* x, i32* y) {
  if (object) return Square(object, x, y);
  Square(boss, x, y);
  *x -= 15;
  *y -= 15;
}

// ---- event slots ----

void Fx0() { gState.waveTimer = 0; }

void Fx1() {
  Unit* object = ObjectNear(GetControlUnit(), 17);
  if (!object) return;
  OnUnit(object, 288);
  const MissilesRecord* row = DataTablesGetMissileRecord(288);
  const i32 p = row ? row->nParam1 : 0, r = row ? row->nRange : 0;
  // The three parts add up to the missile's range: range 100 and parameter 20 give 20 in, 60 held
  // and 20 out. Without a record all three are 0, which FadeEffectStart turns into 1, 0 and 25.
  FadeEffectStart(p, r - 2 * p, p, 4, 1);
}

void Fx3() {
  Unit* object = ObjectNear(GetControlUnit(), 152);
  if (!object) return;
  MusicPlayEvent(4690, 0, 725, 1, 0, 0, 0);
  // Only the particle setup depends on the missile; the overlay and the preload happen without it.
  if (Unit* missile = OnUnit(object, 338)) {
    ParticleSetPosition(missile, 0, 0, 40);
    ParticleSetVelocity(missile, 0, 0, 512, 0);
    ParticleSetLimit(missile, 0, 0, 70, 0);
    ParticleSetLimitAbove(missile, 1);
  }
  GfxUnitAddOverlay(object, 181, 2, 0, 0, 0, 0, 0);
  GfxPreloadMonsterClass(211, 0);
}

void Fx6() {
  Unit* object = ObjectNear(GetPlayerUnit(), 149);
  // The missile gets the object's unit id rather than a pointer, so it holds no reference to the
  // object itself.
  if (object) SetB(OnUnit(object, 350), static_cast<i32>(object->dwUnitId));
}

void Fx12() {
  // Set before the level test, so the light is on for levels 107 and 108 wherever the player
  // stands; the missile and the preload need level 108.
  gState.redLightOn = 1;
  Unit* unit = GetControlUnit();
  if (!unit || ControlLevel() != 108) return;
  OnUnit(unit, 372);
  GfxPreloadMonsterClass(243, 0);
}

void Fx13() {
  // Stored as an absolute second and replaces a countdown that is already running, unlike
  // ClientEventStartCountdown.
  gState.countdownEnd = Now() + kCountdownSeconds;
  // The red light goes out as soon as the timer leaves -1; the frames counted after that only
  // delay the clearing of redLightOn.
  gState.redLightTimer = 0;
}

void Fx14() {
  Unit* object = ObjectNear(GetControlUnit(), 376);
  if (!object) return;
  MusicPlayEvent(4689, 0, 350, 0, 0, 0, 0);
  SoundPlayAtUnit(35, object, 0, 0, 0);
  Unit* missile = OnUnit(object, 373);
  SetA(missile, static_cast<i32>(object->dwUnitId));
  SetB(missile, 0);
}

void Fx16() {
  if (Unit* object = ObjectNear(GetControlUnit(), 460)) SetA(OnUnit(object, 528), 25);
}

void Fx17() {
  Unit* monster = Near(GetControlUnit(), UNIT_MONSTER, 526);
  if (!monster) return;
  OnUnit(monster, 606);
  OnUnit(monster, 603);
  // Hidden after the missiles are placed on its square; the unit itself stays in the world.
  monster->dwFlagsEx |= UNIT_FLAGEX_HIDDEN;
}

// Nothing is launched here. ClientEventPlayerRoomChanged fires the missile when it next finds the
// player in level 131 or 132.
void Fx19() { gState.arrivalArmed = 1; }

// ---- the wave ----

void WaveRoom(GameRoom* room) {
  Unit* owner = GetControlUnit();
  if (!room || !owner) return;
  DungeonRect rect{};
  DungeonGetRoomGameRect(room, &rect);
  const i32 w = rect.nRight - rect.nLeft, h = rect.nBottom - rect.nTop;
  // An empty rectangle leaves no range to roll in.
  if (w <= 0 || h <= 0) return;
  i32 placed = 0;
  for (i32 tries = 0; tries < 25 && placed < 3; ++tries) {
    const i32 x = rect.nLeft + static_cast<i32>(SeedRoll(&owner->tSeed, w));
    const i32 y = rect.nTop + static_cast<i32>(SeedRoll(&owner->tSeed, h));
    if (CollisionGetFlagsAt(room, x, y, 5)) continue;
    ClientMissileParams p{};
    p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_OFFSET | CLT_MISSILE_RANDOM_FACING;
    p.owner = owner;
    p.missile = 287;
    p.x = x;
    p.y = y;
    p.level = 1;
    ClientCreateMissile(&p);
    ++placed;
  }
}

void WaveLevel() {
  WorldAct* act = ClientGetCurrentAct();
  // Covers the rooms in the act's list at this moment; those that become active later get their
  // missiles from ClientEventRoomActivated.
  for (GameRoom* room = act ? ActGetFirstRoom(act) : nullptr; room; room = room->ptNextInAct)
    if (LevelOf(room) == kWaveLevel) WaveRoom(room);
}

u32 Level8Light(u8* r, u8* g, u8* b) {
  if (gState.waveDone || ClientGetQuestState(1) == 0) return 0;
  *r = 255;
  *g = 64;
  *b = 48;
  // Before the event arrives the light holds steady at 80.
  if (gState.waveTimer < 0) return 80;
  // The angle climbs towards 128 while the wave timer runs, 64 at frame 15 and 123 at frame 29,
  // and the light dims with its cosine.
  const float c = MathGetCos(gState.waveTimer * 128 / kWaveFrames);
  return c > 0 ? static_cast<u32>(80 * c) : 0;
}

}  // namespace

const ClientEventFxFunc ClientEventFxTable[CLIENT_EVENT_FX_SLOTS] = {
    Fx0,     Fx1,     nullptr, Fx3,  nullptr,  // 0 the wave, 1 the shrine's flash, 3 the altar
    nullptr, Fx6,     nullptr, nullptr, nullptr,  // 6 the missile on object 149
    nullptr, nullptr, Fx12,    Fx13, Fx14,     // 12 the red light, 13 its end and the countdown, 14 object 376
    nullptr, Fx16,    Fx17,    nullptr, Fx19,  // 16 object 460, 17 monster 526 vanishes, 19 the arrival
};

void RunClientEventFx(u32 number) {
  if (number >= CLIENT_EVENT_FX_SLOTS) ERROR_HALT(number);
  // An empty slot is a valid number without an effect and is passed over; only numbers past the
  // table halt.
  if (ClientEventFxTable[number]) ClientEventFxTable[number]();
}

void FadeEffectStart(i32 fadeIn, i32 hold, i32 fadeOut, i32 levelId, BOOL) {
  // A start without force replaces a running fade as well.
  if (fadeIn <= 0) {
    LogPrintf("A fade of %d frames in reads as 1.", fadeIn);
    fadeIn = 1;
  }
  // Clearing the whole record also sets frame and scale to 0, so the new fade begins at its first
  // frame.
  gFade = FadeEffectRecord{};
  gFade.active = 1;
  gFade.fadeIn = fadeIn;
  gFade.hold = hold;
  gFade.fadeOut = fadeOut == 0 ? 25 : fadeOut;
  // Summed after the two corrections: a start with 0, 10 and 0 becomes 1 + 10 + 25 = 36 frames.
  gFade.total = gFade.fadeIn + gFade.hold + gFade.fadeOut;
  gFade.levelId = levelId;
}

void FadeEffectStep() {
  if (!gFade.active) return;
  // Stays 0 when the control unit has no room, which makes the intensity 0 as well.
  u8 normal = 0;
  Unit* unit = GetControlUnit();
  if (GameRoom* room = unit ? UnitGetRoom(unit) : nullptr)
    RoomGetAmbientLight(room, &normal, &gFade.red, &gFade.green, &gFade.blue, 0);
  const i32 c = gFade.frame, outStart = gFade.total - gFade.fadeOut;
  // Reads scale when it is called. Both branches call it before they store the new scale, so each
  // frame shows the value worked out one frame earlier: with 20 frames in, frame 10 stores 64 and
  // frame 11 uses it.
  auto faded = [&] {
    const float k = MathGetCos(gFade.scale);
    return k > 0 ? static_cast<i32>(normal * k) : 0;
  };
  if (c < gFade.fadeIn) {
    gFade.intensity = faded();
    gFade.scale = c * 128 / gFade.fadeIn;
  } else if (c >= outStart && gFade.fadeOut > 0) {
    gFade.intensity = faded();
    // Runs from 128 back to 0: with 20 frames out starting at frame 80, frame 90 gives 128 - 10 *
    // 128 / 20 = 64.
    gFade.scale = 128 - (c - outStart) * 128 / gFade.fadeOut;
  } else {
    gFade.intensity = 0;
  }
  ++gFade.frame;
  // A total of 36 ends on the step that raises frame to 37. Leaving the fade's level, or having no
  // control unit, ends it early.
  if (gFade.frame > gFade.total || ControlLevel() != gFade.levelId) gFade = FadeEffectRecord{};
}

const FadeEffectRecord& FadeEffectGet() { return gFade; }
const ClientEventState& ClientEventGetState() { return gState; }

u32 ClientEventGetLightOverride(GameRoom* room, u8* red, u8* green, u8* blue) {
  *red = *green = *blue = 0;
  switch (LevelOf(room)) {
    case kWaveLevel:
      return Level8Light(red, green, blue);
    case 107:
    case 108:
      // A timer at 0 or more means event 13 has come, and the level's own light returns at once.
      if (!gState.redLightOn || gState.redLightTimer >= 0) return 0;
      *red = 255;
      *green = 64;
      *blue = 48;
      return 160;
    // Fades reach only levels without a case above. While a fade is held the intensity is 0 but
    // the colour is still set, so the room goes dark; the cleared record gives black, which means
    // no override.
    default:
      *red = gFade.red;
      *green = gFade.green;
      *blue = gFade.blue;
      return static_cast<u32>(gFade.intensity);
  }
}

void ClientEventRoomActivated(GameRoom* room) {
  if (!room) {
    LogPrintf("A room made active without a room; no event effect.");
    return;
  }
  // Before the wave is done nothing is placed, since WaveLevel will reach the room if it is still
  // listed then.
  if (gState.waveDone && LevelOf(room) == kWaveLevel) WaveRoom(room);
}

void ClientEventFrame() {
  // The increment sits last in the condition, so the timer moves only while the wave runs. From 0,
  // the 30th frame fires it.
  if (gState.waveTimer >= 0 && !gState.waveDone && ++gState.waveTimer >= kWaveFrames) {
    gState.waveDone = 1;
    WaveLevel();
  }
  if (gState.redLightOn && gState.redLightTimer >= 0 && ++gState.redLightTimer >= kRedLightFrames) {
    gState.redLightOn = 0;
    // Back to -1 so that a later event 12 can show the red light again.
    gState.redLightTimer = -1;
  }
  FadeEffectStep();
}

void ClientEventPlayerRoomChanged(GameRoom* room) {
  const i32 level = LevelOf(room);
  if (level != 131 && level != 132) {
    // Leaving both levels allows the missile again on the next arrival, as long as the event stays
    // armed.
    gState.arrivalDone = 0;
    return;
  }
  if (!gState.arrivalArmed || gState.arrivalDone) return;
  Unit* unit = GetControlUnit();
  if (!unit) return;
  ClientSkillMissileToTarget(unit, 639, 0, 1);
  gState.arrivalDone = 1;
}

void ClientEventReset() {
  // These two values must be read before the assignment below overwrites the whole state; they
  // alone carry over.
  const i32 redTimer = gState.redLightTimer, arrivalDone = gState.arrivalDone;
  gState = kResetState;
  gState.redLightTimer = redTimer;
  gState.arrivalDone = arrivalDone;
  gFade = FadeEffectRecord{};
}

void ClientEventStartCountdown(i32 seconds) {
  // countdownEnd keeps its value after the time is up, so a further start is ignored until
  // ClientEventReset clears it.
  if (seconds >= 1 && gState.countdownEnd == 0) gState.countdownEnd = Now() + seconds;
}

void ClientEventMonster543Init(Unit* unit) {
  // Missile 625 is the one BossDeathFx544 places; without it nearby nothing here happens.
  Unit* missile = Near(unit, UNIT_MISSILE, 625);
  if (!missile) return;
  if (ParticleCreate(unit)) {
    ParticleSetPosition(unit, 0, 0, 300);
    ParticleSetVelocity(unit, 0, 0, -2, 1);
    ParticleSetLimit(unit, 0, 0, 5, 0);
    ParticleSetLimitAbove(unit, 0);
  }
  MissileSetScratchB(missile, 1);
  Unit* control = GetControlUnit();
  // Runs the arrival check for the room the player is already in, so an armed event need not wait
  // for a room change.
  ClientEventPlayerRoomChanged(control ? UnitGetRoom(control) : nullptr);
}

void ClientEventDrawCountdown() {
  const i32 left = gState.countdownEnd - Now();
  if (gState.countdownEnd == 0 || left <= 0) return;
  Unit* boss = gState.countdownBoss < 0 ? nullptr : FindClientUnit(static_cast<u32>(gState.countdownBoss), UNIT_MONSTER);
  // While the boss is found and not yet in its dead mode, the text stays hidden until 69 seconds
  // are left. With no boss found it shows from the start.
  if (boss && boss->dwMode != MONMODE_DEAD && left >= kCountdownShownBelow) return;
  char16_t text[256] = {};
  // A text without its one number still shows the seconds.
  const char16_t* format = StringTableGetString(5097);
  // The text must take exactly one integer, since that is all the call below passes.
  if (!format || !Unicode::formatMatches(format, "d")) format = u"%d";
  Unicode::sprintf(256, text, format, left);
  const FontId kept = VqWinSetFont(13);
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  // The width has to be measured under font 13, set above: a text 100 wide on a 640 screen starts
  // at 270.
  VqWinDrawText(text, w / 2 - VqWinGetTextWidth(text) / 2, 375, 9, 0);
  VqWinSetFont(kept);
}

// ---- boss deaths ----

void BossDeathFx45(Unit* boss) {
  i32 x, y;
  TargetOr(ObjectNear(boss, 371), boss, &x, &y);
  FromBossTo(boss, 291, x, y);
  SetB(ClientCreateMissileAtPoint(boss, 332, x, y, 0, 1), 0);
}
void BossDeathFx156(Unit* boss) { FromBoss(boss, 307); }
void BossDeathFx211(Unit* boss) { OnUnit(boss, 363); }
void BossDeathFx229(Unit* boss) { OnUnit(boss, 347); }
void BossDeathFx242(Unit* boss) {
  Unit* first = FromBoss(boss, 299);
  SetA(first, 75);
  SetB(first, 75);
  FromBoss(boss, 358);
  FromBoss(boss, 306);
}
// Keeps the id, not the pointer, and ClientEventDrawCountdown looks the unit up afresh for each
// draw.
void BossDeathFx243(Unit* boss) { gState.countdownBoss = boss ? static_cast<i32>(boss->dwUnitId) : -1; }
void BossDeathFx256(Unit* boss) {
  MusicPlayEvent(4691, 0, 250, 0, 0, 0, 0);
  FromBoss(boss, 379);
}
void BossDeathFx267(Unit* boss) {
  SetA(FromBoss(boss, 284), 50);
  FromBoss(boss, 296);
  FromBoss(boss, 293);
}
void BossDeathFx284(Unit* boss) { OnUnit(boss, 353); }
void BossDeathFx366(Unit* boss) {
  Unit* object = ObjectNear(boss, 386);
  if (object) MusicPlayEvent(4687, 0, 350, 0, 0, 0, 0);
  i32 x, y;
  TargetOr(object, boss, &x, &y);
  // Without object 386 the missile still flies, towards the fallback square, but gets no object id
  // and no music plays.
  Unit* missile = FromBossTo(boss, 368, x, y);
  if (object) SetA(missile, static_cast<i32>(object->dwUnitId));
}
void BossDeathFx479(Unit* boss) {
  i32 x, y;
  Square(boss, &x, &y);
  SetA(ClientCreateMissileAtPoint(boss, 602, x, y, 0, 1), 25);
}
void BossDeathFx540(Unit* boss) {
  static constexpr struct {
    u32 classId, object;
  } kLinked[] = {{540, 475}, {541, 476}, {542, 474}};
  // Each of the three classes aims at its own object: 541 looks for object 476. Another class, or
  // an object that is not near, gives no missile.
  for (const auto& link : kLinked) {
    if (link.classId != boss->dwClassId) continue;
    Unit* object = ObjectNear(boss, link.object);
    if (!object) return;
    i32 x, y;
    Square(object, &x, &y);
    SetA(FromBossTo(boss, 541, x, y), static_cast<i32>(object->dwUnitId));
  }
}
void BossDeathFx544(Unit* boss) {
  (void)boss;
  // Searches from the control unit for the monster instead of using the argument; if none is near,
  // OnUnit receives null and does nothing.
  OnUnit(Near(GetControlUnit(), UNIT_MONSTER, 544), 625);
}

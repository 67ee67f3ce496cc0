/*
 * Chooses and plays the sounds of client units: attacks, hits, deaths, skills, footsteps, idle
 * cries, object modes and speech. A word in each unit leads to a slot holding its timers and the
 * handles of its sounds, while module-wide timers space the cries of different units. Type, class
 * and mode are read through the unit's transformed form, and these pick a table row; a row of 0 or
 * less is silent. UnitSndPlayModeSound sends a mode on to the attack, skill or hit code, and
 * UnitSndUpdate handles objects and idle monsters. UnitSndFreeUnit must run while the unit is
 * still valid, since it reads the unit to drop its references, handles and slot.
 */
#include "VqClient/UNIT/UnitSnd.h"

#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/Sound/SoundSystem.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqClient/UI/questlog.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

// Indexed by player class, which callers check against UNIT_SND_PLAYER_CLASSES first. The speech
// and footstep entries are bases that code adds offsets to, so the sound rows behind them must
// stay in one unbroken run: codes 33 to 83, for example, reach as far as base33 + 50.
const PlayerClassSoundRecord PlayerClassSounds[UNIT_SND_PLAYER_CLASSES] = {
    {2878, 2883, 2953, 2957, 2955, 2934, 2936, 2959, 2937, 2961, 2768},
    {2910, 2915, 3265, 3269, 3267, 3246, 3248, 3271, 3249, 3273, 2720},
    {2894, 2899, 3109, 3113, 3111, 3090, 3092, 3115, 3093, 3117, 2720},
    {2886, 2891, 3187, 3191, 3189, 3168, 3170, 3193, 3171, 3195, 2768},
    {2902, 2907, 3031, 3035, 3033, 3012, 3014, 3037, 3015, 3039, 2816},
    {2926, 2931, 3421, 3425, 3423, 3402, 3404, 3427, 3405, 3429, 2720},
    {2918, 2923, 3343, 3347, 3345, 3324, 3326, 3349, 3327, 3351, 2720},
};

// Levels in one row share a single remark: entering level 35 also marks 34, 36 and 37 as said.
// Unused level places are 0 and are skipped. The last row, whose first level is 0, ends the
// search, so new rows go before it.
const LevelEntryRemarkRecord LevelEntryRemark[UNIT_SND_REMARKS + 1] = {
    {{17}, 2, 38},
    {{34, 35, 36, 37}, 6, 40},
    {{8}, 1, 41},
    {{29, 30, 31}, 6, 42},
    {{26, 27}, 3, 43},
    {{20, 21, 22, 23, 24, 25}, 5, 44},
    {{38}, 6, 46},
    {{2, 3, 4, 5, 6, 7}, 1, 47},
    {{74}, 12, 55},
    {{58}, 13, 56},
    {{110}, 31, 76},
    {{120}, 35, 78},
    {{121}, 34, 77},
    {{132}, 36, 79},
    {{0}, 0, 0},
};

namespace {

// ---- object classes' sounds ----
constexpr ObjectClassSoundRecord kDoorLike{{0, 2545, 0, 0, 0, 0, 0, 0}, 0, 0, 0, 0};
constexpr ObjectClassSoundRecord kChestLike{{2564, 0, 2563, 0, 0, 0, 0, 0}, 0, 0, 0, 0};
// The same loop stands under modes 1 and 2. On a change from 1 to 2 UpdateObject finds it still
// playing and lets it run on instead of starting it again.
constexpr ObjectClassSoundRecord kLoopTwice{{0, 0, 0, 0, 0, 0, 0, 0}, 2574, 1, 2574, 2};
constexpr ObjectClassSoundRecord kTwoSteps{{0, 2584, 0, 2585, 0, 0, 0, 0}, 0, 0, 0, 0};
constexpr ObjectClassSoundRecord kLoopAndSound{{0, 0, 46, 0, 0, 0, 0, 0}, 49, 1, 0, 0};
// The table holds just the sound of mode 6; the loops of modes 1 to 5 are computed in
// ObjectLoopSound.
constexpr ObjectClassSoundRecord kStages{{0, 0, 0, 0, 0, 0, 418, 0}, 0, 0, 0, 0};
// Sounds in modes 1 and 2, but only on the way up: UpdateObject mutes a change to a lower mode for
// the classes listed below.
constexpr ObjectClassSoundRecord kRising{{0, 2644, 2644, 0, 0, 0, 0, 0}, 0, 0, 0, 0};
constexpr i32 kRisingClasses[] = {111, 113, 115, 130, 132, 137, 138, 322, 426, 493, 498, 513, 519};
constexpr i32 kStagesClass = 61, kProximityClass = 26, kAlwaysModeSoundClass = 59;

// Built at compile time, so a class number outside the array fails the build. Classes not set here
// keep a null row, which UpdateObject takes as soundless.
struct ObjectTable {
  const ObjectClassSoundRecord* rows[UNIT_SND_OBJECT_CLASSES] = {};
  constexpr ObjectTable() {
    rows[1] = &kDoorLike;
    rows[13] = rows[14] = &kChestLike;
    rows[39] = &kLoopTwice;
    rows[kProximityClass] = &kTwoSteps;
    rows[131] = &kLoopAndSound;
    rows[kStagesClass] = &kStages;
    for (i32 c : kRisingClasses) rows[c] = &kRising;
  }
};
constexpr ObjectTable kObjects;

bool IsRising(i32 cls) {
  for (i32 c : kRisingClasses)
    if (c == cls) return true;
  return false;
}

struct WeaponSound {
  i32 row, delay;
};
// Indexed by the low four bits of the hit class. The delay is in frames at an animation rate of
// 256 and is rescaled for other rates in UnitSndGetHitClassDelay.
constexpr WeaponSound kWeaponSounds[UNIT_SND_HIT_CLASSES] = {{0, 0},   {251, 6}, {262, 6}, {268, 6}, {274, 8},
                                                              {280, 8}, {286, 6}, {292, 8}, {268, 6}, {298, 6},
                                                              {0, 0},   {0, 0},   {0, 0},   {0, 0}};

// ---- fixed rows ----
constexpr i32 kBlockSwing = 398, kBlockMagic = 401, kKick = 255, kSlowSkill = 2692;
constexpr i32 kProximity = 3671, kHitSpecial = 745;
constexpr i32 kStateSilent = 146, kStateStill = 1, kStateSkillSound = 68, kStatSkillSound = 350;
constexpr u32 kMonsterFlagNoBodyHit = 13;
constexpr u32 kSharedIdleGap = 90;

// State shared by all units. The idle and cry times keep a crowd of monsters from sounding at
// once, and the logged flags limit each kind of message to one until UnitSndReset.
struct Module {
  u8 said[UNIT_SND_LEVELS] = {};
  u32 lastIdle = 0;
  // Least number of frames between two idle sounds of any monsters. It starts at 90 and is drawn
  // anew from 30 to 90 after each one.
  u32 idleGap = kSharedIdleGap;
  u32 lastCry = 0;
  i32 lastSpeechRow = 0;
  u32 lastSpeechFrame = 0;
  i32 lastLevel = -1;
  bool loggedHitClass = false, loggedPlayerClass = false, loggedObjectClass = false, loggedObjectMode = false;
};
Module gModule;

// The fields by the unit's record word (index + 1; 0: none yet).
constexpr u32 kSoundWord = 4;
struct Slot {
  UnitSndFields fields;
  std::vector<u32> handles;  // most recent first
  bool used;
};
// Growing this vector moves the slots, so a Slot or UnitSndFields pointer holds only until another
// unit gets a new slot. Don't keep one across calls that may add units.
std::vector<Slot> gSlots;
std::vector<u32> gFreeSlots;

// The unit's word is the slot index plus 1, so 0 means no slot. A word past the end or pointing to
// an unused slot also counts as none. With make set, a freed slot is taken before the table grows;
// without it, a unit that never made a sound gets a null and costs nothing.
Slot* SlotOf(Unit* unit, bool make) {
  if (!unit) return nullptr;
  u32& word = unit->adwReserved2[kSoundWord];
  if (word != 0 && word <= gSlots.size() && gSlots[word - 1].used) return &gSlots[word - 1];
  if (!make) return nullptr;
  u32 index;
  if (!gFreeSlots.empty()) {
    index = gFreeSlots.back();
    gFreeSlots.pop_back();
  } else {
    gSlots.emplace_back();
    index = static_cast<u32>(gSlots.size() - 1);
  }
  // A reused slot must start empty, or the new unit would inherit the timers and handles of the
  // last one.
  gSlots[index] = Slot{};
  gSlots[index].used = true;
  word = index + 1;
  return &gSlots[index];
}

u32 Now() { return ClientGetGameFrame(); }

// Rows of 0 or less return handle 0 without a sound, which lets callers pass empty table entries
// unchecked. The unit may be null, as it is for speech codes 2 to 6.
u32 Play(i32 row, Unit* unit, u32 delay = 0) {
  return row > 0 ? SoundPlayAtUnit(row, unit, delay, 0, 0) : 0;
}

// Stamps two clocks: the unit's own, which holds back its idle sounds, and the module's, which
// spaces attack and flee cries between units. Callers may stamp even when the row they picked was
// silent.
void Cried(Unit* unit) {
  if (UnitSndFields* f = UnitSndGetFields(unit)) f->lastCry = Now();
  gModule.lastCry = Now();
}

i32 PlayingRow(u32 handle) { return SoundGetId(handle); }

// Releases with force every handle whose playing row's group base is one of rows.
void ReleaseGroups(Unit* unit, const i32* rows, u32 count) {
  Slot* s = SlotOf(unit, false);
  if (!s) return;
  // Walks a copy, because a release that takes its handle out through UnitSndRemoveHandle would
  // otherwise invalidate the loop. The other release functions below copy for the same reason.
  const std::vector<u32> handles = s->handles;
  for (u32 h : handles) {
    // Compares group bases and not rows, since the row that is playing can be another member of
    // the group than the one named in the table.
    const i32 base = SoundGetGroupBase(PlayingRow(h));
    for (u32 i = 0; i < count; ++i)
      if (rows[i] > 0 && SoundGetGroupBase(rows[i]) == base) {
        SoundReleaseUnit(h, unit, 1);
        break;
      }
  }
}

bool Speaking(Unit* unit) { return SoundUnitSpeechActive(unit) != 0; }

i32 AnimSpeed(Unit* unit) { return unit->nAnimRate != 0 ? unit->nAnimRate : 0; }

// ---- footsteps ----
i32 Material(Unit* unit) {
  // Gives the floor material, 1 to 6, under the unit. It looks at the floor tile in the unit's
  // room, then in the adjacent rooms, then at the player's sound environment, and settles on 1
  // when none of these gives an answer.
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  GameRoom* room = UnitGetRoom(unit);
  auto inRoom = [x, y](GameRoom* r) -> i32 {
    if (!r) return 0;
    RoomCoords c{};
    DungeonGetRoomCoords(r, &c);
    i32 count = 0;
    const DrlgTile* tiles = DungeonGetRoomFloorTiles(r, &count);
    for (i32 i = 0; tiles && i < count; ++i) {
      const DrlgTile& t = tiles[i];
      // A tile covers 5 by 5 squares. With the room at x 100, a tile with nX 3 spans x 115 to 119;
      // the upper edge belongs to the next tile.
      const i32 tx = c.nGameX + t.nX * 5, ty = c.nGameY + t.nY * 5;
      if (x < tx || x >= tx + 5 || y < ty || y >= ty + 5) continue;
      const u32 f = t.dwFlags;
      // The first flag that matches wins, so the order of these tests matters for a tile with
      // several flags. A tile with none returns 0, which sends the search on to the neighbours.
      if (f & 0x20) return 1;
      if (f & 0x08) return 2;
      if (f & 0x10) return 3;
      if (f & 0x40) return 4;
      if (f & 0x80) return 6;
      if (f & 0x400) return 5;
      return 0;
    }
    return 0;
  };
  i32 m = inRoom(room);
  if (!m && room) {
    GameRoom** near = nullptr;
    u32 n = 0;
    DungeonGetAdjacentRooms(room, &near, &n);
    for (u32 i = 0; i < n && !m; ++i) m = inRoom(near[i]);
  }
  if (m) return m;
  const SoundEnvironEntry* env = SoundGetEnvironEntry(SoundGetPlayerEnvironIndex());
  return env && env->nMaterial1 >= 1 && env->nMaterial1 <= 6 ? env->nMaterial1 : 1;
}

// The distance of p from the offset on a ring of the period.
i32 RingFromOffset(i32 p, i32 offset, i32 period) { return RingDistance(p, offset, period); }

// ---- objects ----
i32 ObjectModeSound(const ObjectClassSoundRecord* r, u32 mode) {
  // The table has eight mode entries, so a higher mode would read past its end.
  if (mode > 7) {
    if (!gModule.loggedObjectMode) LogPrintf("An object in mode %u has no mode sound; none plays.", mode);
    gModule.loggedObjectMode = true;
    return 0;
  }
  return r->modeSound[mode];
}

i32 ObjectLoopSound(i32 cls, const ObjectClassSoundRecord* r, u32 mode) {
  // Modes 1 to 5 of this class map to rows 413 to 417; mode 3 gives 415. Other modes have no loop.
  if (cls == kStagesClass) return mode >= 1 && mode <= 5 ? 412 + static_cast<i32>(mode) : 0;
  // A loop mode of 8 lies outside the table's modes 0 to 7 and stands for any mode. When both
  // loops fit, the first is taken.
  if (r->loopA && (static_cast<u32>(r->loopAMode) == mode || r->loopAMode == 8)) return r->loopA;
  if (r->loopB && (static_cast<u32>(r->loopBMode) == mode || r->loopBMode == 8)) return r->loopB;
  return 0;
}

void UpdateObject(Unit* unit, UnitSndFields* f) {
  const i32 cls = UnitSndGetClass(unit);
  const u32 mode = UnitSndGetMode(unit);
  Unit* player = GetPlayerUnit();
  // lastIdle serves here as a once-only mark: while it is 0, the sound plays as soon as the player
  // comes nearer than 20 with the object in mode 0, and the stamp then keeps it from repeating.
  // This stands before the mode check because the distance changes while the mode does not.
  if (cls == kProximityClass && mode == 0 && f->lastIdle == 0 && player && UnitGetDistance(unit, player) < 20) {
    Play(kProximity, unit);
    f->lastIdle = Now();
  }
  // Everything below runs on a change of mode or at the first sight of the object.
  if (f->modeSeen && f->lastMode == static_cast<i32>(mode)) return;
  const ObjectClassSoundRecord* r = UnitSndGetObjectRecord(cls);
  if (!r) {
    f->lastMode = static_cast<i32>(mode);
    f->modeSeen = 1;
    return;
  }
  if (const i32 loop = ObjectLoopSound(cls, r, mode)) {
    // A loop that is already running is left alone, so that a change between two modes with the
    // same loop makes no break.
    if (!UnitSndFindPlaying(unit, loop)) Play(loop, unit);
  } else {
    UnitSndStopLoops(unit);
  }
  // For the rising classes a change from mode 2 to 1 is silent, while 0 to 1 plays. For the
  // classes in the table, the first mode seen starts its loop but plays no mode sound, so an
  // object met already open doesn't sound as if it had just opened.
  const bool lower = IsRising(cls) && f->modeSeen && mode < static_cast<u32>(f->lastMode);
  if ((f->modeSeen || cls == kAlwaysModeSoundClass) && !lower) Play(ObjectModeSound(r, mode), unit);
  f->lastMode = static_cast<i32>(mode);
  f->modeSeen = 1;
}

// Plays a monster's idle sound when every check passes: an idle mode, no idle sound still running,
// the shared gap and the monster's own wait over, not in town, and within hearing. A draw of one
// in fifteen then scatters the starts, so monsters that become ready together don't sound
// together.
void UpdateMonsterIdle(Unit* unit, UnitSndFields* f) {
  const u32 mode = UnitSndGetMode(unit);
  const i32 base = MonsterGetBaseId(unit);
  const bool idleMode = mode == 1 || mode == 2 || mode == 15 || (mode == 8 && base == 110) || (mode == 11 && base == 136);
  const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
  if (!idleMode || !r || r->nNeutral <= 0) return;
  const u32 now = Now(), wait = static_cast<u32>(r->nNeuTime > 0 ? r->nNeuTime : 0);
  if (UnitSndFindPlaying(unit, r->nNeutral)) return;
  if (now - gModule.lastIdle < gModule.idleGap) return;
  // The wait counts from the monster's last cry as well as its last idle sound. With a wait of
  // 100, a cry at frame 1000 and an idle sound at 950, it stays quiet until frame 1100.
  if (now - f->lastCry < wait || now - f->lastIdle < wait) return;
  if (DungeonIsTownRoom(UnitGetRoom(unit))) return;
  if (!SoundUnitInHearingRange(unit)) return;
  if (ClientRandom(15) != 0) return;
  Play(r->nNeutral, unit);
  // Both clocks are set: the module's holds back other monsters, the unit's holds back this one
  // for its longer or shorter wait.
  gModule.lastIdle = f->lastIdle = now;
  gModule.idleGap = static_cast<u32>(ClientRandomRange(30, 90));
}

}  // namespace

const ObjectClassSoundRecord* UnitSndGetObjectRecord(i32 objectClass) {
  if (objectClass < 0 || objectClass >= UNIT_SND_OBJECT_CLASSES) {
    if (!gModule.loggedObjectClass) LogPrintf("Object class %d has no sound row; it makes no sound.", objectClass);
    gModule.loggedObjectClass = true;
    return nullptr;
  }
  return kObjects.rows[objectClass];
}

// Makes the slot when the unit has none, so the result is null just for a null unit. Callers that
// have checked the unit may use it directly.
UnitSndFields* UnitSndGetFields(Unit* unit) {
  Slot* s = SlotOf(unit, true);
  return s ? &s->fields : nullptr;
}

// A negative monsterForm means the unit isn't transformed, 0 a player form, and above 0 a monster
// form. A player in a monster form therefore takes the monster paths of this code, including idle
// sounds and monster footsteps.
u32 UnitSndGetType(Unit* unit) {
  if (!unit) return UNIT_NONE;
  if (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER) {
    i32 monsterForm = -1, form = -1;
    UnitGetTransformForm(unit, &monsterForm, &form, nullptr, 0, 0);
    if (monsterForm >= 0) return monsterForm ? UNIT_MONSTER : UNIT_PLAYER;
  }
  return unit->eType;
}

// For a transformed unit this is the class of the form, so it is meaningful only together with
// UnitSndGetType: the same number indexes player classes for one type and monster rows for
// another.
i32 UnitSndGetClass(Unit* unit) {
  if (!unit) return -1;
  if (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER) {
    i32 monsterForm = -1, form = -1;
    UnitGetTransformForm(unit, &monsterForm, &form, nullptr, 0, 0);
    if (monsterForm >= 0) return form;
  }
  return unit->dwClassId;
}

u32 UnitSndGetMode(Unit* unit) {
  if (!unit) return 0;
  u32 mode = UnitGetAnimOrSeqMode(unit);
  if (unit->eType == UNIT_PLAYER || unit->eType == UNIT_MONSTER) UnitGetTransformForm(unit, nullptr, nullptr, &mode, 0, 0);
  return mode;
}

// The most specific row wins: the super unique's own, then the one for uniques, then the plain one
// of the class. A special row of 0 or less falls through to the next. The first two need a real
// monster, so a player in monster form gets the plain row.
const MonSoundsRecord* UnitSndGetMonSounds(Unit* unit) {
  if (!unit || UnitSndGetType(unit) != UNIT_MONSTER) return nullptr;
  const i32 cls = UnitSndGetClass(unit);
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  if (!row) return nullptr;
  if (unit->eType == UNIT_MONSTER && MonsterIsSuperUnique(unit)) {
    const SuperUniquesRecord* su = DataTablesGetSuperUniquesRecord(MonsterClientGetUniqueIndex(unit));
    if (su && su->nMonSound > 0) return DataTablesGetMonSoundsRecord(su->nMonSound);
  }
  if (unit->eType == UNIT_MONSTER && (MonsterIsUnique(unit) || MonsterClientTestTypeFlag(unit, 0x10)) &&
      row->wUMonSound > 0)
    return DataTablesGetMonSoundsRecord(row->wUMonSound);
  return DataTablesGetMonSoundsRecord(row->wMonSound);
}

i32 UnitSndGetHitClassSound(Unit* unit, u32 hitClass) {
  if (!unit) return 0;
  if (hitClass >= UNIT_SND_HIT_CLASSES) {
    if (!gModule.loggedHitClass) LogPrintf("Hit class %u has no weapon sound; none plays.", hitClass);
    gModule.loggedHitClass = true;
    return 0;
  }
  return kWeaponSounds[hitClass].row;
}

u32 UnitSndGetHitClassDelay(Unit* unit, u32 hitClass) {
  if (!unit || hitClass >= UNIT_SND_HIT_CLASSES) return 0;
  const u32 speed = unit->nAnimRate != 0 ? static_cast<u32>(static_cast<u16>(unit->nAnimRate)) : 1u;
  // Scales the delay to the animation rate. A delay of 6 gives 1664 / 256 = 6 at rate 256 and 1664
  // / 512 = 3 at double speed, so the sound stays with the swing. A rate of 0 is taken as 1 to
  // avoid dividing by zero.
  return (static_cast<u32>(kWeaponSounds[hitClass].delay) * 256u + 128u) / speed;
}

void UnitSndPlayAttack(Unit* unit, u32 mode, BOOL withDelays) {
  if (!unit) return;
  const u32 type = UnitSndGetType(unit);
  if (type == UNIT_PLAYER) {
    // The low four bits pick the weapon; the high bits have no part in a swing.
    const u32 hit = static_cast<u32>(UnitGetHitClass(unit)) & 0x0F;
    Play(UnitSndGetHitClassSound(unit, hit), unit, withDelays ? UnitSndGetHitClassDelay(unit, hit) : 0);
    Cried(unit);
    return;
  }
  const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
  if (type != UNIT_MONSTER || !r) return;
  const bool first = mode == 4;
  const i32 cry = first ? r->nAttack1 : r->nAttack2;
  const i32 chance = first ? r->nAtt1Prb : r->nAtt2Prb;
  const u32 delay = withDelays ? static_cast<u32>(first ? r->nAtt1Del : r->nAtt2Del) : 0;
  // A cry with a chance of 100 or more ignores the spacing. Others need 15 frames since the last
  // cry of any unit and no speech from this one, and then still have to win the draw.
  const bool spaced = chance >= 100 || (Now() - gModule.lastCry >= 15 && !Speaking(unit));
  if (spaced && cry > 0 && static_cast<i32>(ClientRandom(100)) < chance) {
    // Fades the idle sound first, so the attack cry isn't heard over it.
    UnitSndStopNeutral(unit, 1);
    Play(cry, unit, delay);
    Cried(unit);
  }
  const i32 weapon = first ? r->nWeapon1 : r->nWeapon2;
  const i32 weaponDelay = first ? r->nWea1Del : r->nWea2Del;
  const i32 speed = AnimSpeed(unit) ? AnimSpeed(unit) : 1;
  // The weapon sound plays whether or not the cry did, and its delay applies even without
  // withDelays. It is scaled by the rate: a delay of 10 at rate 128 gives 2688 / 128 = 21 frames.
  const u32 h = Play(weapon, unit, static_cast<u32>((weaponDelay * 256 + 128) / speed));
  if (h) SoundSetVolume(h, static_cast<u32>(first ? r->nWea1Vol : r->nWea2Vol));
}

void UnitSndPlaySkill(Unit* unit, u32 mode) {
  const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
  if (!r || mode < 8 || mode > 11) return;
  const i32 row = r->nSkill[mode - 8];
  if (row <= 0) return;
  UnitSndFields* f = UnitSndGetFields(unit);
  // This one row is held to one start in 25 frames, counted from the unit's last cry, so a quickly
  // repeated skill doesn't stack it.
  if (row == kSlowSkill && Now() - f->lastCry < 25) return;
  Play(row, unit);
  Cried(unit);
}

// Plays up to three layers: the impact from the low bits of the hit class, a second one from the
// high bits, and the cry of the unit. Mode 0 is death for both types; hits are modes 3 and 13 for
// monsters, 4 and 19 for players.
void UnitSndPlayHitOrDeath(Unit* unit, u32 mode) {
  if (!unit) return;
  const u32 type = UnitSndGetType(unit);
  if (type == UNIT_MONSTER && UnitHasState(unit, kStateSilent)) return;
  const u32 hit = ClientUnitGetHitClass(unit);
  const u32 low = hit & 0x0F, high = hit & 0xF0;
  if (!(type == UNIT_MONSTER && MonsterTestStats2Flag(UnitSndGetClass(unit), kMonsterFlagNoBodyHit))) {
    i32 a = 0, b = 0;
    if (low == 1) a = 321;
    else if (low >= 2 && low <= 5) a = 341;
    else if (low == 6 || low == 7) a = 335;
    else if (low == 8 || low == 9) a = 329;
    else if (low == 10 || low == 11) a = 347;
    else if (low == 12) a = 325;
    const bool living = type == UNIT_PLAYER || type == UNIT_MONSTER;
    // The second layer depends on whether an impact was found. Class 0x23 plays 341 and 356, while
    // 0x20 has no impact and plays 353 alone. For 0x30 and 0x50 a dying player or monster with an
    // impact gets no second layer.
    switch (high) {
      case 0x10: b = a ? 379 : 0; break;
      case 0x20: b = a ? 356 : 353; break;
      case 0x30: b = !a ? 359 : (!living || mode != 0) ? 362 : 0; break;
      case 0x40: b = a ? 372 : 368; break;
      case 0x50: b = (!a || !living || mode != 0) ? 376 : 0; break;
      case 0x60: b = 382; break;
      case 0x70: b = 395; break;
      case 0x80: b = 2390; break;
      case 0xB0: b = 391; break;
      default: break;
    }
    const u32 h = Play(a, unit);
    if (h && unit == GetPlayerUnit()) SoundSetVolume(h, 255);
    Play(b, unit);
  }
  if (type == UNIT_MONSTER && mode == 0) {
    // The monster's other cries end before the death sound starts. Its group references go here
    // too; UnitSndAddRefs remembers that, so the later call from UnitSndFreeUnit doesn't drop them
    // twice.
    UnitSndStopMonsterSounds(unit);
    UnitSndAddRefs(unit, -1);
  }
  // From here on come just the cries. These cases keep the impact layers above but leave the unit
  // mute, and its cry clocks unstamped.
  if (UnitHasState(unit, kStateStill) || high == 0xA0) return;
  if (type == UNIT_MONSTER) {
    const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
    if (!r) return;
    if (mode == 3 || mode == 13) {
      // A hit cry gives way to speech, but a death sound doesn't.
      if (!Speaking(unit)) Play(r->nHitSound, unit, static_cast<u32>(r->nHitDelay > 0 ? r->nHitDelay : 0));
    } else {
      Play(r->nDeathSound, unit, static_cast<u32>(r->nDeaDelay > 0 ? r->nDeaDelay : 0));
      // This death sound is the first of three parts; the others are queued with it at 106 and 193
      // frames.
      if (r->nDeathSound == kHitSpecial) {
        Play(746, unit, 106);
        Play(747, unit, 193);
      }
    }
  } else if (type == UNIT_PLAYER) {
    const i32 cls = UnitSndGetClass(unit);
    if (cls < 0 || cls >= UNIT_SND_PLAYER_CLASSES) {
      if (!gModule.loggedPlayerClass) LogPrintf("Player class %d has no cries; none plays.", cls);
      gModule.loggedPlayerClass = true;
      return;
    }
    const PlayerClassSoundRecord& s = PlayerClassSounds[cls];
    if (mode == 4 || mode == 19) {
      if (!Speaking(unit)) Play(s.getHit, unit, 2);
    } else {
      Play(s.death, unit, 1);
    }
  }
  Cried(unit);
}

void UnitSndPlayModeSound(Unit* unit, u32 mode, BOOL useGiven) {
  if (!unit) return;
  // Without useGiven the mode argument is ignored and the unit's current one is read.
  if (!useGiven) mode = UnitSndGetMode(unit);
  const u32 type = UnitSndGetType(unit);
  if (type == UNIT_PLAYER) {
    const i32 cls = UnitSndGetClass(unit);
    switch (mode) {
      case 0:
      case 4:
      case 19:
        UnitSndPlayHitOrDeath(unit, mode);
        break;
      case 7:
      case 8:
        UnitSndPlayAttack(unit, mode, 1);
        break;
      case 9: {
        const u32 low = ClientUnitGetHitClass(unit) & 0x0F;
        // Classes 1 to 9 and 10 to 11 have their own block sounds. Others are silent but still
        // count as a cry.
        const i32 row = low >= 1 && low <= 9 ? kBlockSwing : low == 10 || low == 11 ? kBlockMagic : 0;
        Play(row, unit);
        Cried(unit);
        break;
      }
      case 12:
        Play(kKick, unit, cls == 6 ? 4 : 0);
        break;
      case 15:
        if (cls == 4) UnitSndPlayAttack(unit, 15, 1);
        break;
      case 16:
        if (cls == 6) UnitSndPlayAttack(unit, 16, 1);
        break;
      default:
        break;
    }
    return;
  }
  if (type != UNIT_MONSTER) return;
  const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
  if (!r) return;
  // Swaps modes before choosing the sound, so a monster can, for example, use an attack mode with
  // a skill's sound. Entries run in order on the changed value, so a later one can convert the
  // result again. Those bound to a skill are passed over.
  for (const MonSoundsRecord::Convert& c : r->aConvert)
    if (mode == c.nMode && c.nSkill < 0) mode = c.nTarget;
  if (mode == 0 || mode == 3 || mode == 13) UnitSndPlayHitOrDeath(unit, mode);
  else if (mode == 4 || mode == 5) UnitSndPlayAttack(unit, mode, 1);
  else if (mode >= 8 && mode <= 11) UnitSndPlaySkill(unit, mode);
  else if (mode == 12) UnitSndStopMonsterSounds(unit);
}

i32 UnitSndGetFootstep(Unit* unit, BOOL running) {
  if (!unit) return 0;
  i32 base = 0;
  if (UnitSndGetType(unit) == UNIT_PLAYER) {
    const i32 cls = UnitSndGetClass(unit);
    if (cls >= 0 && cls < UNIT_SND_PLAYER_CLASSES) base = PlayerClassSounds[cls].footstep;
  } else if (const MonSoundsRecord* r = UnitSndGetMonSounds(unit)) {
    base = r->nFootstep;
  }
  if (base <= 0) return 0;
  // Each material takes four rows, and the running steps follow the 24 walking ones. From base
  // 2768, material 3 while running gives 2768 + 8 + 24 = 2800.
  return base + 4 * (Material(unit) - 1) + (running ? 24 : 0);
}

void UnitSndUpdateFootsteps(Unit* unit) {
  if (!unit) return;
  const u32 type = UnitSndGetType(unit);
  const u32 mode = UnitSndGetMode(unit);
  const i32 cls = UnitSndGetClass(unit);
  if (type == UNIT_MONSTER) {
    const bool walking = mode == 2 || mode == 15 || (cls == 15 && mode == 1);
    // Class 110 makes steps in mode 8 alone, whatever the usual walking modes say.
    if (cls == 110 ? mode != 8 : !walking) return;
  } else if (type == UNIT_PLAYER) {
    if (mode != 2 && mode != 3 && mode != 6) return;
  } else {
    return;
  }
  const i32 speed = unit->nAnimRate;
  if (speed <= 0) return;
  i32 n = 2, offset = 0, layer = 0, chance = 100;
  if (type == UNIT_MONSTER) {
    const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
    if (!r) return;
    n = r->nFsCnt;
    if (n <= 0) return;
    offset = r->nFsOff * 256;
    layer = r->nFootstepLayer;
    chance = r->nFsPrb;
  }
  UnitSndFields* f = UnitSndGetFields(unit);
  const i32 length = unit->nFrameCount;
  if (length <= 0) return;
  // Frames between two steps. A length of 4096 with 2 steps at rate 256 gives 8, so the check
  // below refuses a new step until 5 frames have passed and one footfall can't sound twice.
  const u32 stepTime = static_cast<u32>(length / (n * speed));
  const u32 elapsed = Now() - f->lastFootstep;
  if (n > 1 && elapsed < 2 * stepTime / 3) return;
  const i32 period = length / n;
  if (period <= 0) return;
  const i32 p = unit->nAnimFrame;
  const i32 d = RingFromOffset(p, offset, period);
  // Plays on the frame nearest to the footfall, as the animation may jump over the exact point.
  // With period 2048, offset 0 and rate 256, position 2000 is 48 away, the next frame 208 and the
  // one before 304, so the step sounds now.
  if (!(d < RingFromOffset(p + speed, offset, period) && d < RingFromOffset(p - speed, offset, period))) return;
  const bool running = (type == UNIT_PLAYER && mode == 3) || (type == UNIT_MONSTER && mode == 15);
  const i32 row = UnitSndGetFootstep(unit, running);
  if (row > 0) {
    u32 volume = unit == GetPlayerUnit() ? 255 : 200;
    // A step that comes later than one and a half step times, such as the first after a halt, is
    // softer: 255 becomes 160 and 200 becomes 125.
    if (elapsed > 3 * stepTime / 2) volume = volume * 160 / 255;
    if (const u32 h = Play(row, unit)) SoundSetVolume(h, volume);
    if (layer > 0 && static_cast<i32>(ClientRandom(100)) < chance) Play(layer, unit);
  }
  f->lastFootstep = Now();
}

void UnitSndUpdate(Unit* unit) {
  if (!unit) return;
  UnitSndFields* f = UnitSndGetFields(unit);
  const u32 type = UnitSndGetType(unit);
  if (type == UNIT_OBJECT) UpdateObject(unit, f);
  else if (type == UNIT_MONSTER) UpdateMonsterIdle(unit, f);
}

void UnitSndPlayInit(Unit* unit) {
  if (!unit || UnitSndGetType(unit) != UNIT_MONSTER) return;
  const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
  if (!r) return;
  UnitSndFields* f = UnitSndGetFields(unit);
  // lastIdle at 0 means that no idle or first sound has played yet, so this one plays once. It
  // also counts as an idle sound and starts the shared gap, which keeps a group that appears
  // together from following with idle cries at once.
  if (r->nInit > 0 && !ClientUnitIsDead(unit) && f->lastIdle == 0) {
    Play(r->nInit, unit);
    gModule.lastIdle = f->lastIdle = Now();
    gModule.idleGap = static_cast<u32>(ClientRandomRange(30, 90));
  } else if (unit->dwMode == 8) {
    UnitSndPlaySkill(unit, 8);
  }
}

// Codes not named in the switch go on to UnitSndPlayerSpeech when the unit is a player by its real
// type, transformed or not. The codes handled here never reach it.
void UnitSndPlayEventSound(u32 unitId, u8 unitType, u32 code) {
  Unit* unit = FindClientUnit(unitId, unitType);
  if (!unit) return;
  const u32 c = code & 0xFFFF;
  const bool special = UnitSndGetClass(unit) == 271;
  switch (c) {
    case 10:
      if (const u32 h = Play(2673, unit)) SoundSetVolume(h, 120);
      break;
    case 12:
      if (UnitHasState(unit, kStateSkillSound)) {
        StatList* list = StatsGetListWithState(unit, kStateSkillSound);
        const i32 skill = list ? StatsListGetBaseStatEx(list, kStatSkillSound, 0) : 0;
        // The skill number comes from the list of the state, and its sound plays only if the unit
        // has that skill.
        const SkillsRecord* s = SkillsGetUnitSkill(unit, skill) ? DataTablesGetSkillsRecord(skill) : nullptr;
        if (s && s->nStsound > 0) Play(s->nStsound, unit);
      }
      break;
    case 13: Play(2634, unit); break;
    case 14: Play(2635, unit); break;
    case 15:
      if (special) Play(4290, unit);
      break;
    case 16:
      if (const MonSoundsRecord* r = UnitSndGetMonSounds(unit)) Play(r->nTaunt, unit);
      break;
    case 17:
      if (const MonSoundsRecord* r = UnitSndGetMonSounds(unit); r && Now() - gModule.lastCry >= 4) {
        Play(r->nFlee, unit, static_cast<u32>(ClientRandomRange(6, 8)));
        Cried(unit);
      }
      break;
    case 18:
      // The line is picked for the unit but played at the player. The flag asks for exactly the
      // chosen row.
      if (const i32 row = NpcVoicePick(unit, 1)) SoundPlayAtUnit(row, GetPlayerUnit(), 0, SOUND_FLAG_EXACT_ROW, 0);
      break;
    case 84:
    case 85:
    case 86:
    case 87: {
      static constexpr i32 kSpecial[4] = {4615, 4612, 4613, 4614}, kOther[4] = {4625, 4616, 4619, 4622};
      const u32 h = Play((special ? kSpecial : kOther)[c - 84], unit);
      // The subtitle follows the row that is playing, read back from the handle, as it can differ
      // from the one asked for.
      if (h) TextShowSpeechSubtitle(unit, static_cast<u32>(SoundGetId(h)));
      break;
    }
    case 90: Play(4379, unit); break;
    case 91: Play(8, GetPlayerUnit()); break;
    case 92: MusicSetEventSecond(25, 1); break;
    case 93: Play(2553, unit); break;
    default:
      if (unit->eType == UNIT_PLAYER) UnitSndPlayerSpeech(unit, static_cast<u16>(c));
      break;
  }
}

void UnitSndPlayerSpeech(Unit* player, u16 code) {
  if (!player || player->eType != UNIT_PLAYER) return;
  const i32 cls = player->dwClassId;
  if (cls < 0 || cls >= UNIT_SND_PLAYER_CLASSES) {
    if (!gModule.loggedPlayerClass) LogPrintf("Player class %d has no speech; none plays.", cls);
    gModule.loggedPlayerClass = true;
    return;
  }
  // The player's own character says nothing once dead; other players aren't checked here.
  if (player == GetPlayerUnit() && IsPlayerDead()) return;
  const PlayerClassSoundRecord& s = PlayerClassSounds[cls];
  i32 row = 0;
  u32 delay = 0;
  switch (code) {
    case 1: Play(235, player); return;
    case 2: Play(7, nullptr); return;
    case 3: Play(10, nullptr); return;
    case 4: Play(11, nullptr); return;
    case 5: Play(12, nullptr); return;
    case 6: Play(13, nullptr); return;
    case 7: Play(2230, player); return;
    case 8: Play(2231, player); return;
    case 9: Play(9, player); return;
    case 11: Play(228, player); return;
    default: break;
  }
  if (code >= 19 && code <= 24) {
    if (Speaking(player)) return;
    const i32 rows[6] = {s.speech19, s.speech20, s.speech21, s.speech22, s.speech23, s.speech24};
    row = rows[code - 19];
    // The same line is refused for 75 frames. The memory is shared by all players, so two of the
    // same class can't repeat it to each other either.
    if (row == gModule.lastSpeechRow && Now() - gModule.lastSpeechFrame < 75) return;
    gModule.lastSpeechRow = row;
    gModule.lastSpeechFrame = Now();
  } else if (code >= 25 && code <= 32) {
    if (Speaking(player)) return;
    // Each code has two rows, so code 27 starts at base25 + 4.
    row = s.base25 + 2 * (code - 25);
  } else if (code >= 33 && code <= 83) {
    struct Scripted {
      u16 code;
      i32 song, songDelay, duration, block, lineDelay, played;
    };
    static constexpr Scripted kScripted[] = {
        {33, 4685, 0, 475, 0, 425, 1},   {34, 4686, 475, 800, 1, 525, 1}, {35, 4688, 0, 300, 1, 250, 1},
        {37, 0, 0, 1500, 0, 0, 0},       {50, 4693, 475, 1100, 1, 525, 1}, {52, 4694, 0, 425, 1, 375, 1},
        {66, 4692, 0, 425, 0, 375, 1},   {75, 4695, 0, 475, 0, 325, 1},    {80, 4698, 0, 500, 1, 475, 1},
        {82, 4697, 0, 550, 1, 400, 1},   {83, 4696, 0, 525, 1, 425, 1}};
    row = s.base33 + (code - 33);
    // Lines in the table go to the music event along with their voice row and line delay. The
    // function returns there, since playing the row below as well would speak it twice.
    for (const Scripted& m : kScripted)
      if (m.code == code) {
        MusicPlayEvent(m.song, m.songDelay, m.duration, m.block, row, m.lineDelay, m.played);
        return;
      }
    const bool soon = code == 38 || (code >= 40 && code <= 44) || code == 46 || code == 47 || code == 55 || code == 56;
    delay = soon ? 0 : 12;
  } else {
    return;
  }
  if (const u32 h = Play(row, player, delay)) TextShowSpeechSubtitle(player, static_cast<u32>(SoundGetId(h)));
}

void UnitSndLevelEntrySpeech() {
  Unit* player = GetPlayerUnit();
  GameRoom* room = player ? UnitGetRoom(player) : nullptr;
  if (!room) return;
  const i32 level = DungeonGetLevelId(room);
  if (level <= 0 || level >= UNIT_SND_LEVELS || level == gModule.lastLevel) return;
  gModule.lastLevel = level;
  // Compared after lastLevel is set, so this work is done on a change of level and not at each
  // call.
  if (gModule.said[level]) return;
  for (const LevelEntryRemarkRecord& r : LevelEntryRemark) {
    if (r.levels[0] == 0) break;
    bool listed = false;
    for (i32 l : r.levels) listed = listed || (l != 0 && l == level);
    if (!listed) continue;
    // The whole group is marked before the conditions are tested. A remark held back by its quest,
    // a cry in the last 62 frames or running speech is therefore lost until UnitSndReset, not put
    // off to the next visit.
    for (i32 l : r.levels)
      if (l > 0 && l < UNIT_SND_LEVELS) gModule.said[l] = 1;
    UnitSndFields* f = UnitSndGetFields(player);
    if ((r.questEntry == 0 || QuestLogIsQuestOpen(r.questEntry)) && Now() - f->lastCry > 62 && !SoundAnySpeechActive())
      UnitSndPlayerSpeech(player, static_cast<u16>(r.code));
    return;
  }
}

void UnitSndAddRefs(Unit* unit, i32 delta) {
  UnitSndFields* f = UnitSndGetFields(unit);
  // A unit holds its references once at most: a second add or a second drop does nothing. Callers
  // may thus drop at death and again when the unit is freed.
  if (!f || delta == 0 || (f->referenced && delta > 0) || (!f->referenced && delta < 0)) return;
  f->referenced = delta > 0;
  const u32 type = UnitSndGetType(unit);
  if (type == UNIT_MONSTER) {
    const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
    if (!r) return;
    for (i32 row : {r->nAttack1, r->nAttack2, r->nHitSound, r->nDeathSound, r->nFlee, r->nFootstepLayer})
      if (row > 0) SoundGroupAddRef(row, delta);
  } else if (type == UNIT_OBJECT) {
    if (const ObjectClassSoundRecord* r = UnitSndGetObjectRecord(UnitSndGetClass(unit)))
      for (i32 row : r->modeSound)
        if (row > 0) SoundGroupAddRef(row, delta);
  }
}

void UnitSndReleaseAll(Unit* unit, BOOL force) {
  Slot* s = SlotOf(unit, false);
  if (!s) return;
  const std::vector<u32> handles = s->handles;
  for (u32 h : handles) SoundReleaseUnit(h, unit, force);
}

void UnitSndFreeUnit(Unit* unit) {
  if (!unit) return;
  // The order matters. Dropping references and releasing handles both need the slot, so it is
  // emptied after them; doing it first would leave sounds playing with no unit to stop them.
  UnitSndAddRefs(unit, -1);
  UnitSndReleaseAll(unit, 1);
  u32& word = unit->adwReserved2[kSoundWord];
  if (word != 0 && word <= gSlots.size() && gSlots[word - 1].used) {
    gSlots[word - 1] = Slot{};
    gFreeSlots.push_back(word - 1);
  }
  // Cleared last, so the unit can't reach the slot after another unit has taken it over.
  word = 0;
}

void UnitSndStopLoops(Unit* unit) {
  Slot* s = SlotOf(unit, false);
  if (!s) return;
  const std::vector<u32> handles = s->handles;
  for (u32 h : handles)
    if (SoundGetLoop(PlayingRow(h))) SoundReleaseUnit(h, unit, 0);
}

void UnitSndStopSkills(Unit* unit) {
  const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
  if (r) ReleaseGroups(unit, r->nSkill, 4);
}

void UnitSndStopNeutral(Unit* unit, BOOL soft) {
  const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
  Slot* s = SlotOf(unit, false);
  if (!r || !s || r->nNeutral <= 0) return;
  const i32 base = SoundGetGroupBase(r->nNeutral);
  const std::vector<u32> handles = s->handles;
  for (u32 h : handles) {
    if (SoundGetGroupBase(PlayingRow(h)) != base) continue;
    // A soft stop fades the sound, except for a shared handle, which is released from this unit
    // instead of being faded as a whole.
    if (!soft || SoundIsShared(h)) SoundReleaseUnit(h, unit, 1);
    else SoundFade(h, 0, 0, 6);
  }
}

// The death sound and the footstep layer aren't in the list, so a call made during death leaves
// the death sound running.
void UnitSndStopMonsterSounds(Unit* unit) {
  const MonSoundsRecord* r = UnitSndGetMonSounds(unit);
  if (!r) return;
  const i32 rows[] = {r->nAttack1, r->nAttack2, r->nHitSound, r->nNeutral, r->nSkill[0], r->nSkill[1],
                      r->nSkill[2], r->nSkill[3], r->nInit, r->nTaunt, r->nFlee};
  ReleaseGroups(unit, rows, sizeof(rows) / sizeof(rows[0]));
}

u32 UnitSndFindPlaying(Unit* unit, i32 row) {
  Slot* s = SlotOf(unit, false);
  if (!s || !SoundChannelsReady() || row <= 0) return 0;
  const i32 base = SoundGetGroupBase(row), size = SoundGetGroupSize(row);
  for (u32 h : s->handles) {
    const i32 playing = PlayingRow(h);
    // Matches any row of the group: base 100 with size 3 accepts 100 to 102. A size of 0 counts as
    // 1, the row itself.
    if (playing >= base && playing < base + (size > 0 ? size : 1)) return h;
  }
  return 0;
}

u32 UnitSndFirstPlaying(Unit* unit) {
  Slot* s = SlotOf(unit, false);
  return s && !s->handles.empty() ? s->handles.front() : 0;
}

// Lends the slot's own storage, so the pointer is good until a handle is next added or removed.
u32 UnitSndGetHandles(Unit* unit, const u32** handles) {
  Slot* s = SlotOf(unit, false);
  *handles = s && !s->handles.empty() ? s->handles.data() : nullptr;
  return s ? static_cast<u32>(s->handles.size()) : 0;
}

void UnitSndAddHandle(Unit* unit, u32 handle) {
  if (!unit) ERROR_HALT(__LINE__);
  Slot* s = SlotOf(unit, true);
  // New handles go in front, which UnitSndFirstPlaying relies on to return the latest sound.
  s->handles.insert(s->handles.begin(), handle);
}

void UnitSndRemoveHandle(Unit* unit, u32 handle) {
  if (!unit) ERROR_HALT(__LINE__);
  Slot* s = SlotOf(unit, false);
  if (!s) return;
  for (auto it = s->handles.begin(); it != s->handles.end(); ++it)
    if (*it == handle) {
      s->handles.erase(it);
      return;
    }
}

// Resets the shared clocks, the remarks already said and the log flags. The slots of the units
// stay, with their handles and timers; those end through UnitSndFreeUnit.
void UnitSndReset() {
  gModule = Module{};
}

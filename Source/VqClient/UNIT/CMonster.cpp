// Client monsters: made from the server's announcement or by the client for
// its own effects; a re-announced hireling keeps its unit.
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqClient/GAME/ClientEvents.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/PalShift.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UNIT/PlayerList.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The client's words of the monster data.
constexpr u32 kValueWord = 0;
// The creation seed is kept whole in this word; wNameSeed holds just its low 16 bits.
constexpr u32 kSeedWord = 1;
constexpr u32 kUniqueNameWord = 2;
constexpr u32 kModifierWords = 3;  // 12 bytes: the list and a spare
// The modifier bytes start at word 3, which leaves (6 - 3) * 4 = 12 bytes. The check keeps the
// memcpy in ClientCreateMonster from running past the sixth word if the list grows.
static_assert((6 - kModifierWords) * 4 >= CLIENT_MONSTER_MODIFIERS);

// This and the next are bit values tested against dwTypeFlags, not bit numbers.
constexpr u32 kTypeFlagSuperUnique = 2;
constexpr u32 kTypeFlagUnique = 8;
// Transform indexes run from 0 to 29; anything from 30 up is replaced by kPaletteDefault.
constexpr u32 kPaletteShifts = 30;
constexpr u32 kPaletteDefault = 2;
// In anUtrans this value is no index: it asks ClientMonsterPaletteTransform to choose by whether
// the monster is a friendly pet.
constexpr u8 kUtransPetRule = 255;

// No test of the type or of the pointer: callers must pass a monster whose data is there.
MonsterData* Data(Unit* monster) { return static_cast<MonsterData*>(monster->uTypeData); }

// A class's own overlay; a follower (kind 4) names the overlay that comes after it.
void Overlay(Unit* unit, i32 overlay, u32 kind, i32 parameter = -1) {
  GfxUnitAddOverlay(unit, static_cast<u32>(overlay), kind, 0, parameter, -1, 0, 0);
}

// The picture stands off the unit's square by a fixed offset.
void Displace(Unit* unit, i32 x, i32 y, i32 z) {
  ParticleCreate(unit);
  ParticleSetPosition(unit, x, y, z);
}

// The unit's owner is hostile to the controlled player, or it is no pet.
bool WildOrHostile(Unit* monster) {
  const i32 owner = RosterGetPetOwnerId(monster->dwUnitId);
  // A negative owner id means the monster is in nobody's pet list, so it counts as wild.
  if (owner < 0) return true;
  Unit* control = GetPlayerUnit();
  // An owned pet counts as friendly while there is no controlled unit to compare its owner with.
  return control && PlayerListTestRelation(static_cast<u32>(owner), control->dwUnitId, RELATION_HOSTILE) != 0;
}

}  // namespace

u32 ClientMonsterGetValue(Unit* monster) { return Data(monster)->adwMonsterCode[kValueWord]; }
u32 ClientMonsterGetSeedWord(Unit* monster) { return Data(monster)->adwMonsterCode[kSeedWord]; }
u16 ClientMonsterGetUniqueName(Unit* monster) {
  // The word is 32 bits wide but the setter stores a u16 in it, so the cast loses nothing.
  return static_cast<u16>(Data(monster)->adwMonsterCode[kUniqueNameWord]);
}
void ClientMonsterSetUniqueName(Unit* monster, u16 name) { Data(monster)->adwMonsterCode[kUniqueNameWord] = name; }
u8* ClientMonsterGetModifiers(Unit* monster) {
  // Points into the monster's own data, not to a copy. ClientCreateMonster writes the bytes
  // through it and also keeps it as pModifiers, so it lives as long as that data does.
  return reinterpret_cast<u8*>(&Data(monster)->adwMonsterCode[kModifierWords]);
}

void ClientMonsterClassExtras(Unit* unit, u32 classId) {
  switch (classId) {
    case 242:
    case 704:
      Overlay(unit, 122, 3);
      break;
    case 333:
      Overlay(unit, 186, 2);
      break;
    case 340:
      // Classes 340 to 343 each take one of the four diagonal offsets of 32, all at height 0.
      Displace(unit, -32, -32, 0);
      break;
    case 341:
      Displace(unit, -32, 32, 0);
      break;
    case 342:
      Displace(unit, 32, 32, 0);
      break;
    case 343:
      Displace(unit, 32, -32, 0);
      break;
    case 351:
    case 352:
    case 353:
      // Both overlay numbers follow from the class. Class 351 gives overlay 172 followed by 175,
      // 352 gives 173 and 176, and 353 gives 174 and 177.
      Overlay(unit, static_cast<i32>(classId) - 179, 4, static_cast<i32>(classId) - 176);
      break;
    case 406:
      // It rises out of the ground until it stands on it.
      Displace(unit, 0, 0, -55);
      ParticleSetVelocity(unit, 0, 0, 1, 1);
      ParticleSetAcceleration(unit, 0, 0, 50, 0);
      ParticleSetLimitAbove(unit, 1);
      break;
    case 417:
    case 418:
      Overlay(unit, 270, 2);
      break;
    case 543:
      Overlay(unit, 275, 3);
      ClientEventMonster543Init(unit);
      break;
    default:
      break;
  }
}

// Rules run from general to special and a later one overrides an earlier: the class's level, the
// roll for uniques, the class's entry for the difficulty, then the super unique's own entry. The
// type flags and unique index must already be in the monster's data.
u8 ClientMonsterPaletteTransform(Unit* unit, u32 seedWord) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(unit->dwClassId);
  if (!row || !row2) return kPaletteDefault;
  const MonsterData* data = Data(unit);
  // Levels 0 to 7 become transforms 2 to 9; a level of 8 or more takes the default, 2.
  u32 t = row->nTransLvl < 8 ? row->nTransLvl + 2u : kPaletteDefault;
  if ((data->dwTypeFlags & kTypeFlagUnique) && !(row2->dwFlags & MONSTATS2_NOUNIQUESHIFT)) {
    t = PalShiftRollRandomTransform(unit, seedWord);
  }
  // A difficulty outside 0 to 2 reads the first entry, so the three-way arrays below are not
  // indexed past their end.
  const u32 difficulty = ClientGetDifficulty() < 3 ? ClientGetDifficulty() : 0;
  const u8 u = row2->anUtrans[difficulty];
  // Zero keeps the transform found so far. 255 gives 0 for a wild or hostile monster and 1 for a
  // friendly pet; another value, such as 12, is used as it stands.
  if (u != 0) t = u == kUtransPetRule ? (WildOrHostile(unit) ? 0 : 1) : u;
  // wUniqueIndex has a meaning under this flag alone; ClientCreateMonster fills it under the same
  // condition.
  if (data->dwTypeFlags & kTypeFlagSuperUnique) {
    if (const SuperUniquesRecord* su = DataTablesGetSuperUniquesRecord(data->wUniqueIndex))
      if (su->nUTrans[difficulty] != 0) t = su->nUTrans[difficulty];
  }
  // 29 passes unchanged, while 30 or more becomes 2. The test comes last so that it covers
  // whichever rule supplied the value.
  return static_cast<u8>(t >= kPaletteShifts ? kPaletteDefault : t);
}

Unit* ClientCreateMonster(const ClientMonsterRecord* record, const u8* components, const u8* modifiers, u32 seedWord,
                          i32 superUnique, BOOL local) {
  if (!record) return nullptr;
  // A hireling the server announces again keeps its unit.
  if (Unit* control = GetPlayerUnit(); control && RosterFindPetId(control, ROSTER_PET_HIRELING, 1) == record->id) {
    // The kept unit takes just the mode from the record and gets fresh graphics; its position and
    // data stay. If the roster knows the hireling but the client has no such unit, the code goes
    // on and makes one.
    if (Unit* kept = FindClientUnit(record->id, UNIT_MONSTER)) {
      GfxFreeUnitGfx(kept);
      ClientUnitSetupGraphics(kept);
      UnitSetMode(kept, record->mode);
      return kept;
    }
  }
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(record->classId));
  // Rows, difficulty and room are all checked before UnitAlloc, so none of these early returns has
  // a unit to give back.
  if (!row || !DataTablesGetMonStats2Record(static_cast<i32>(record->classId))) return nullptr;
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(static_cast<i32>(record->classId));
  if (ClientGetDifficulty() >= NUM_MONSTAT_DIFFICULTIES) {
    LogPrintf("Monster %u: the game's difficulty %u is none of the three; the monster is not made.", record->id,
              ClientGetDifficulty());
    return nullptr;
  }

  GameRoom* room = nullptr;
  // The point 0, 0 means no position: the monster is made without a room. Any other point must lie
  // in a room, or no monster is made.
  if (record->x != 0 || record->y != 0) {
    room = ClientFindRoomForPoint(record->x, record->y);
    if (!room) return nullptr;
  }
  Unit* unit = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  if (!unit) return nullptr;
  // ClientUnitInsertOrReplace receives nothing but the unit, so the marks of a local one have to
  // be on it before that call.
  if (local) unit->dwFlags |= UNIT_FLAG_LOCAL | UNIT_FLAG_CLIENT_ONLY;
  unit->eType = UNIT_MONSTER;
  unit->dwClassId = static_cast<i32>(record->classId);
  unit->dwUnitId = record->id;
  unit->pMemPool = nullptr;
  unit->dwLastMessageTick = 0;

  SeedInitDefault(&unit->tSeed);
  if (room) {
    // Stepping the room's seed first gives the next unit made in this room a different start
    // value.
    SeedStep(&room->tSeed);
    unit->dwInitSeed = room->tSeed.dwLow;
  }
  SeedInit(&unit->tSeed, unit->dwInitSeed);

  MonsterData* data = Data(unit);
  data->pMonStatsTxt = row;
  data->dwTypeFlags |= record->typeFlags;
  if (record->typeFlags & kTypeFlagSuperUnique) data->wUniqueIndex = static_cast<u16>(superUnique);
  data->adwMonsterCode[kValueWord] = record->value;
  MonsterSetName(unit, StringTableGetString(row->wNameStr));
  // Set even when no modifiers were passed, so the pointer leads to the monster's own words in
  // both cases.
  data->pModifiers = ClientMonsterGetModifiers(unit);
  if (modifiers) {
    // The seed is stored only together with modifiers. For 0x12345678 this word keeps all of it
    // and wNameSeed gets 0x5678.
    data->adwMonsterCode[kSeedWord] = seedWord;
    data->wNameSeed = static_cast<u16>(seedWord);
    std::memcpy(ClientMonsterGetModifiers(unit), modifiers, CLIENT_MONSTER_MODIFIERS);
  }
  if (components) std::memcpy(data->anComponents, components, NUM_COMPONENTS);

  MonsterClientInit(unit, room, record->x, record->y, record->classId, record->mode);
  // The path is tested because it may be absent after the set-up. The class's melee range becomes
  // the step limit.
  if (unit->hPath) PathSetStepLimit(static_cast<UnitPath*>(unit->hPath), row2->nMeleeRng);
  ClientUnitSetupGraphics(unit);
  ClientMonsterClassExtras(unit, record->classId);
  // Needs the type flags and unique index written above. The one result goes into both transform
  // indexes.
  const u8 palette = ClientMonsterPaletteTransform(unit, seedWord);
  ClientUnitSetPaletteTransform(unit, palette);
  ClientUnitSetPaletteTransform2(unit, palette);
  HandOverRecord("palette %u:%u %u", unit->eType, unit->dwUnitId, palette);

  // The table decides which unit stays, so everything below works on the returned pointer and not
  // on the one allocated here.
  unit = ClientUnitInsertOrReplace(unit);
  if (!unit) return nullptr;
  if (RosterPetGetType(unit->dwUnitId) == ROSTER_PET_HIRELING)
    MonsterClientApplyHirelingInfo(unit, RosterPetGetHirelingInfo(unit->dwUnitId));
  // Monsters without a special class get no inventory, and one that is already there is kept.
  if (MonsterGetSpecialClass(unit) != 0 && !unit->pInventory) unit->pInventory = INVENTORYAlloc(nullptr, unit);
  UnitSndAddRefs(unit, 1);
  UnitSndPlayInit(unit);
  return unit;
}

/*
 * Records per class which animation modes have had their images asked of the sprite cache, and
 * walks the units near the controlled unit to fill those records. GfxPreloadTick and
 * GfxPreloadForLoading start a pass, the pass hands monsters and players on to PreloadThroughRow,
 * and that calls GfxLoadAnimBlock until a mode counts as queued and later as done. GfxPreloadInit
 * has to size the monster table first, since a monster class without a row is skipped.
 * GfxPreloadMonsterClass takes a separate path by class id that neither reads nor writes the
 * flags.
 */
#include "VqClient/ENGINE/GfxPreload.h"

#include "VqClient/UI/LoadingScreen.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"

namespace {

// The list order is the request order. A mode left out, such as 14, is passed over by
// GfxPreloadMonsterUnit and GfxPreloadMonsterClass even when the class row has it.
constexpr u32 kMonsterModes[] = {12, 0, 1, 2, 15, 4, 3, 5, 7, 6, 13, 8, 9, 10, 11};
constexpr u32 kPlayerModes[] = {5, 6, 1, 2, 3, 7, 10, 4};
constexpr u32 kPassPeriodMs = 600;
constexpr u32 kPendingLimit = 30;
constexpr u32 kDeathLookFlag = 16;  // second monster row: dying monsters keep their weapon class

AnimPreloadRow gPlayers[GFX_PRELOAD_PLAYER_CLASSES];
std::vector<AnimPreloadRow> gMonsters;
// Nonzero only while GfxPreloadForLoading runs; it lifts both the pending limit in TooBusy and the
// waiting time in GfxPreloadTick.
u32 gLoadingPass = 0;
u32 gLastPass = 0;

// The bound keeps the shift within 32 bits. With dwModes 5, modes 0 and 2 are present and mode 1
// is not.
bool ClassHasMode(const MonStats2Record* row, u32 mode) { return mode < 32 && (row->dwModes >> mode & 1u); }

AnimPreloadRow* RowOf(Unit* unit) {
  const i32 classId = GfxGetUnitClass(unit);
  switch (GfxGetUnitType(unit)) {
    case UNIT_MONSTER:
      return GfxGetMonsterPreloadRow(classId);
    case UNIT_PLAYER:
      return classId >= 0 && classId < static_cast<i32>(GFX_PRELOAD_PLAYER_CLASSES) ? &gPlayers[classId] : nullptr;
    default:
      return nullptr;
  }
}

// A mode needs at least two calls to become done: the call in which GfxLoadAnimBlock returns 1
// only sets queued, and a later one sets done once the cache reports no pending block for that
// type, mode and class. A result of 0 or -1 leaves both flags clear, so the next call tries the
// load again.
void PreloadThroughRow(AnimPreloadRow* row, Unit* unit, u32 mode, u32 async) {
  if (!row || mode >= GFX_PRELOAD_MODES || row->done[mode]) return;
  if (!row->queued[mode]) {
    if (GfxLoadAnimBlock(unit, mode, async) == 1) {
      row->queued[mode] = 1;
    } else {
      row->queued[mode] = 0;
      row->done[mode] = 0;
    }
    return;
  }
  if (!VqCMPIsBlockPending(GfxGetUnitType(unit), mode, static_cast<u32>(GfxGetUnitClass(unit)))) row->done[mode] = 1;
}

// The pass tests this between rooms and units, not between layers, so the requests of one unit can
// carry the count past 30.
bool TooBusy() { return !gLoadingPass && VqCMPCountPendingLoads() >= kPendingLimit; }

// The code cut at its first space: at most three characters.
void CutCode(u32 code, char* out) {
  // The lowest byte is the first character and the fourth is never read: 0x20687468 gives hth.
  u32 n = 0;
  for (; n < 3; ++n) {
    const char ch = static_cast<char>(code >> (8 * n) & 0xFF);
    if (ch == ' ' || ch == 0) break;
    out[n] = ch;
  }
  out[n] = 0;
}

void PreloadMonsterMode(const MonStatsRecord*, u32 mode, u32 async, i32 classId) {
  char path[260] = "", weaponClass[5] = "";
  GfxGetMonsterCofPath(classId, mode, path, sizeof(path), weaponClass);
  CofCacheEntry* entry = CofCacheFind(&ActCofCache, path);
  if (!entry) entry = CofCacheLoad(&ActCofCache, path);
  // The class comes from the server: a file the kit lacks skips the mode.
  const u8* cof = entry ? entry->data : nullptr;
  // No unit means no facing, so the layer list is that of direction 0, frame 0.
  const u8* order = cof ? CofGetFrameOrder(cof, 0, 0) : nullptr;
  if (!order) {
    LogPrintf("Monster class %d has no composite %s; mode %u is not preloaded.", classId, path, mode);
    return;
  }
  const MonStatsRecord* stats = DataTablesGetMonStatsRecord(classId);
  const u32 token = stats ? stats->dwCode : 0;
  for (u32 i = 0; i < CofGetLayerCount(cof); ++i) {
    const u32 c = order[i];
    if (c >= COF_COMPONENTS) ERROR_HALT(__LINE__);
    CelContext context{};
    if (!GfxSetupMonsterCel(&context, 0, 0, c, mode, weaponClass, cof, classId, token, nullptr, 0)) continue;
    // The blocking form loads at once; the background form files a request only when the first try
    // fails. The result of the request is not looked at, so a refused one is not repeated here.
    if (!async) {
      VqCMPLoadCelContext(&context, 0, 0);
    } else if (!VqCMPLoadCelContext(&context, 1, 1)) {
      VqCMPRequestCelContext(&context);
    }
  }
}

}  // namespace

// The monster rows are replaced, so pointers from GfxGetMonsterPreloadRow or
// ClientGetMonsterGfxInfo must not be kept across this call. A count of zero or less leaves the
// table empty, and every monster lookup then gives null.
void GfxPreloadInit() {
  std::memset(gPlayers, 0, sizeof(gPlayers));
  const i32 count = DataTablesGetMonStatsCount();
  gMonsters.assign(count > 0 ? static_cast<size_t>(count) : 0, AnimPreloadRow{});
  gLoadingPass = 0;
  gLastPass = 0;
}

void GfxPreloadShutdown() {
  std::memset(gPlayers, 0, sizeof(gPlayers));
  gMonsters.clear();
  gMonsters.shrink_to_fit();
  gLoadingPass = 0;
}

AnimPreloadRow* GfxGetMonsterPreloadRow(i32 classId) {
  if (classId < 0 || static_cast<size_t>(classId) >= gMonsters.size()) return nullptr;
  return &gMonsters[static_cast<size_t>(classId)];
}

const u32* ClientGetMonsterGfxInfo(i32 classId) {
  const AnimPreloadRow* row = GfxGetMonsterPreloadRow(classId);
  return row ? row->done : nullptr;
}

i32 GfxLoadAnimBlock(Unit* unit, u32 mode, u32 async) {
  // A unit not set up for drawing has no composite to load.
  if (!unit || !GfxGetRecord(unit)) return 0;
  i32 result = 1;
  // The weapon class and the composite are looked up for the mode asked for, which need not be the
  // mode the unit is in.
  const u32 weaponClass =
      COMPOSITGetWeaponClass(unit, GfxGetUnitInventory(unit, nullptr), nullptr, static_cast<i32>(mode), 0);
  CompositeEntry* entry = GfxFindComposite(unit, weaponClass, static_cast<i32>(mode));
  if (!entry) entry = GfxSetupComposite(unit, weaponClass, static_cast<i32>(mode));
  if (!entry || !entry->cof || !entry->cof->data) return 0;
  const u8* cof = entry->cof->data;
  const u32 direction = UnitGetDirection(unit) & 63;
  // The file may hold fewer directions than the unit's 64, so the layer order is read at the
  // mapped one, while the cel setup below takes the unit's own.
  const u32 fileDirection = VqCMPMapDirection(direction, CofGetDirectionCount(cof));
  const u8* order = CofGetFrameOrder(cof, fileDirection, 0);
  if (!order) ERROR_HALT(__LINE__);
  for (u32 i = 0; i < CofGetLayerCount(cof); ++i) {
    const u32 c = order[i];
    if (c >= COF_COMPONENTS) ERROR_HALT(__LINE__);
    CelContext context{};
    i32 itemRow = 0;
    if (!GfxSetupUnitCel(&context, unit, nullptr, direction, 0, &itemRow, c, static_cast<i32>(mode))) continue;
    if (VqCMPLoadCelContext(&context, async, async)) continue;
    // A refused request ends the block at once. The -1 keeps the mode unqueued, so a later call
    // starts again from the first layer.
    if (!VqCMPRequestCelContext(&context)) return -1;
    if (!(context.dwCelFlags & 4)) result = 0;
  }
  return result;
}

void GfxPreloadMonsterAnim(Unit* unit, u32 mode, u32 async) {
  if (GfxGetUnitType(unit) != UNIT_MONSTER) return;
  PreloadThroughRow(GfxGetMonsterPreloadRow(GfxGetUnitClass(unit)), unit, mode, async);
}

void GfxPreloadPlayerAnim(Unit* unit, u32 mode, u32 async) {
  if (GfxGetUnitType(unit) != UNIT_PLAYER) return;
  PreloadThroughRow(RowOf(unit), unit, mode, async);
}

void GfxPreloadMonsterUnit(Unit* unit, u32 async) {
  const i32 classId = GfxGetUnitClass(unit);
  if (!GfxGetMonsterPreloadRow(classId)) return;
  const MonStats2Record* row = DataTablesGetMonStats2Record(classId);
  if (!row) return;
  for (u32 mode : kMonsterModes)
    if (ClassHasMode(row, mode)) GfxPreloadMonsterAnim(unit, mode, async);
}

// A pass can stop early at the pending limit; the units not reached wait for a later one, in which
// modes already done return at once.
void GfxPreloadPass(u32 async) {
  Unit* controlled = GetPlayerUnit();
  GameRoom* room = controlled ? UnitGetRoom(controlled) : nullptr;
  if (!room) return;
  GameRoom** rooms = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &rooms, &count);
  // The room itself leads when the neighbour list does not hold it.
  std::vector<GameRoom*> order;
  bool hasOwn = false;
  for (u32 r = 0; r < count; ++r) hasOwn |= rooms[r] == room;
  if (!hasOwn) order.push_back(room);
  order.insert(order.end(), rooms, rooms + count);
  u32 k = 0;
  for (GameRoom* r : order) {
    if (gLoadingPass && (!async || GfxIsCharArchiveMissing())) {
      if (k % 32 != 0) UILoadingScreenDraw(1);
      ++k;
    }
    if (TooBusy()) return;
    for (Unit* u = r->ptUnitFirst; u; u = u->ptRoomNext) {
      switch (GfxGetUnitType(u)) {
        case UNIT_MONSTER: {
          const AnimPreloadRow* row = GfxGetMonsterPreloadRow(GfxGetUnitClass(u));
          // A monster in mode 12 is passed over once its class has that mode done; any other gets
          // all the listed modes of its class.
          if (row && !(GfxGetUnitMode(u) == 12 && row->done[12])) GfxPreloadMonsterUnit(u, async);
          break;
        }
        case UNIT_PLAYER:
          // The change holds for the rest of the pass, so units visited after this player are
          // loaded in the blocking form too.
          if (GfxIsCharArchiveMissing()) async = 0;
          for (u32 mode : kPlayerModes) GfxPreloadPlayerAnim(u, mode, async);
          break;
        default:
          break;
      }
      if (TooBusy()) return;
    }
  }
}

void GfxPreloadTick(u32 async) {
  const u32 now = PlatGetTickCount();
  // Unsigned subtraction survives the wrap of the tick count: a last pass at 0xFFFFFF00 and a now
  // of 100 are 356 ms apart, so the pass still waits.
  if (!gLoadingPass && now - gLastPass < kPassPeriodMs) return;
  GfxPreloadPass(async);
  gLastPass = now;
}

// The blocking pass leaves fully loaded modes queued, and the second pass can then turn them into
// done. The flag must be cleared at the end, or every tick would run an unlimited pass.
void GfxPreloadForLoading() {
  gLoadingPass = 1;
  GfxPreloadPass(0);
  gLastPass = PlatGetTickCount();
  GfxPreloadPass(1);
  gLastPass = PlatGetTickCount();
  gLoadingPass = 0;
}

void GfxPreloadNewMonster(Unit* unit) {
  if (!unit || GfxGetUnitType(unit) != UNIT_MONSTER) return;
  AnimPreloadRow* row = GfxGetMonsterPreloadRow(GfxGetUnitClass(unit));
  if (!row) return;
  const u32 mode = GfxGetUnitMode(unit);
  // The flags belong to the class but the images are found through the unit, so a mode done for an
  // earlier monster has to be opened again for this one.
  if (mode < GFX_PRELOAD_MODES) row->done[mode] = row->queued[mode] = 0;
  const u32 async = UnitGetRoom(unit) && !VqGfxUpdateMinimized() ? 1 : 0;
  GfxPreloadMonsterUnit(unit, async);
}

void GfxPreloadMonsterClass(i32 classId, u32 async) {
  if (!GfxGetMonsterPreloadRow(classId)) return;
  const MonStats2Record* row = DataTablesGetMonStats2Record(classId);
  const MonStatsRecord* stats = DataTablesGetMonStatsRecord(classId);
  if (!row || !stats) return;
  for (u32 mode : kMonsterModes)
    if (ClassHasMode(row, mode)) PreloadMonsterMode(stats, mode, async, classId);
}

// With class code XX, mode 13 and base weapon code hth, the path is
// DATA\GLOBAL\MONSTERS\XX\COF\XXghhth.COF. The path is cut to size, while weaponClass must have
// room for 5 bytes.
u32 GfxGetMonsterCofPath(i32 classId, u32 mode, char* path, u32 size, char* weaponClass) {
  const MonStatsRecord* stats = DataTablesGetMonStatsRecord(classId);
  const MonStats2Record* row = DataTablesGetMonStats2Record(classId);
  if (!stats || !row) return 0;
  char modeCode[4] = "";
  if (mode == 13) {
    std::strcpy(modeCode, "gh");
  } else {
    const TokenRecord* token = DataTablesGetMonsterTokenRecord(mode, 1);
    if (!token) ERROR_HALT(__LINE__);
    CutCode(token->dwToken, modeCode);
  }
  // Modes 0 and 12 use the fixed code hth instead of the class's base weapon code, unless the
  // class carries the flag.
  const bool plainDeath = (mode == 0 || mode == 12) && !MonsterTestStats2Flag(classId, kDeathLookFlag);
  char wc[4] = "";
  CutCode(plainDeath ? 0x20687468u : row->dwBaseW, wc);
  char code[4] = "";
  CutCode(stats->dwCode, code);
  std::snprintf(path, size, "%s\\%s\\COF\\%s%s%s.COF", "DATA\\GLOBAL\\MONSTERS", code, code, modeCode, wc);
  std::snprintf(weaponClass, 5, "%s", wc);
  return 1;
}

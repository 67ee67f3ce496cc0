// Unit graphics helpers.
#include "VqClient/ENGINE/GfxUtil.h"

#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

constexpr i32 kStatTranslucent = 181;
constexpr u32 kFlashMs = 500;

struct CodeTables {
  bool filled = false;
  u32 components[GFX_CODE_COMPONENTS] = {};
  u32 playerModes[GFX_CODE_PLAYER_MODES] = {};
  u32 monsterModes[GFX_CODE_MONSTER_MODES] = {};
  u32 objectModes[GFX_CODE_OBJECT_MODES] = {};
  u32 armorTypes[GFX_CODE_ARMOR_TYPES] = {};
};
CodeTables gCodes;
u32 gFlashEnd = 0;

u32 Code(const TokenRecord* row, const char* table, i32 index) {
  if (row && row->dwToken) return row->dwToken;
  LogPrintf("The %s token table has no row %d; units needing it are not drawn.", table, index);
  return 0;
}

void EnsureCodes() {
  if (!gCodes.filled) GfxUtilInit();
}

// The mode lookups halt on a table that is not loaded: a client started
// before its data fills its codes when it first needs them.
bool TokenTablesLoaded() {
  for (i32 which = 0; which < 3; ++which)
    if (!DataTablesGetTokenTable(which)->ptTokenStats) return false;
  return true;
}

}  // namespace

void GfxUtilInit() {
  if (!TokenTablesLoaded()) return;
  for (i32 i = 0; i < GFX_CODE_COMPONENTS; ++i)
    gCodes.components[i] = Code(DataTablesGetComponentTokenRecord(i), "composit", i);
  for (i32 i = 0; i < GFX_CODE_PLAYER_MODES; ++i)
    gCodes.playerModes[i] = Code(DataTablesGetPlayerTokenRecord(static_cast<u32>(i), TOKEN_KIND_MODE), "plrmode", i);
  for (i32 i = 0; i < GFX_CODE_MONSTER_MODES; ++i)
    gCodes.monsterModes[i] = Code(DataTablesGetMonsterTokenRecord(static_cast<u32>(i), TOKEN_KIND_MODE), "monmode", i);
  for (i32 i = 0; i < GFX_CODE_OBJECT_MODES; ++i)
    gCodes.objectModes[i] = Code(DataTablesGetObjectTokenRecord(static_cast<u32>(i), TOKEN_KIND_MODE), "objmode", i);
  for (i32 i = 0; i < GFX_CODE_ARMOR_TYPES; ++i)
    gCodes.armorTypes[i] = Code(DataTablesGetArmorTokenRecord(i), "armtype", i);
  gCodes.filled = true;
}

u32 GfxGetComponentCode(i32 component) {
  EnsureCodes();
  return component >= 0 && component < GFX_CODE_COMPONENTS ? gCodes.components[component] : 0;
}
u32 GfxGetMonsterModeCode(i32 mode) {
  EnsureCodes();
  return mode >= 0 && mode < GFX_CODE_MONSTER_MODES ? gCodes.monsterModes[mode] : 0;
}

u32 GfxGetUnitTranslucency(Unit* unit, u32, u32* blend, i32 itemRow) {
  if (!unit || !blend) return 0;
  const i32 t = unit->pStatList ? StatsGetUnitStat(unit, kStatTranslucent, 0) : 0;
  if ((unit->eType == UNIT_PLAYER && t != 0) || (unit->eType == UNIT_MONSTER && t >= 1 && t <= 15)) {
    *blend = 1;
    return 1;
  }
  if (itemRow >= 0) {
    if (const ItemsRecord* row = DataTablesGetItemsRecord(itemRow); row && row->nTransparent) {
      *blend = row->nTranstbl;
      return 1;
    }
  }
  // The worn items' own blends come with the client items.
  return 0;
}

u32 GfxIsFrameOnScreen(const CelFrame* frame, i32 x, i32 y, u32 wide) {
  if (!frame) return 0;
  i32 width = 640, height = 480;
  ClientGetScreenSize(&width, &height);
  const i64 h = VqCMPCelGetHeight(frame);
  i64 left = static_cast<i64>(x) + VqCMPCelGetOffsetX(frame);
  i64 w = VqCMPCelGetWidth(frame);
  if (wide) {
    left -= h;
    w += h;
  }
  const i64 bottom = static_cast<i64>(y) + VqCMPCelGetOffsetY(frame);
  return left <= width && left + w >= 0 && bottom - h <= height && bottom + h >= 0 ? 1 : 0;
}

void GfxFlashStart() { gFlashEnd = PlatGetTickCount() + kFlashMs; }
void GfxFlashStop() { gFlashEnd = 0; }

u32 GfxFlashGetAlpha() {
  if (!gFlashEnd) return 0;
  const u32 now = PlatGetTickCount();
  const i32 left = static_cast<i32>(gFlashEnd - now);
  if (left <= 0) return 0;
  return static_cast<u32>(left) * 255 / kFlashMs;
}

void GfxFlashDraw() {
  if (!gFlashEnd) return;
  if (static_cast<i32>(gFlashEnd - PlatGetTickCount()) <= 0) {
    gFlashEnd = 0;
    return;
  }
  i32 width = 640, height = 480;
  ClientGetScreenSize(&width, &height);
  i32 left = 0, right = width;
  if (ViewGetShiftMode() == 1) right = width - width / 2;
  if (ViewGetShiftMode() == 2) left = width / 2;
  DrawFilledRectAlpha(left, 0, right, height - 47, 0, static_cast<u8>(GfxFlashGetAlpha()));
}

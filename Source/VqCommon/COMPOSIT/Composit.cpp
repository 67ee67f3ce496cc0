#include "VqCommon/COMPOSIT/Composit.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ExcelIndex.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 kHandToHand = ExcelMakeCode('h', 't', 'h', ' ');
constexpr i32 kModeDeath = 0;
constexpr i32 kModeDead = 12;
constexpr i32 kModeKnockBack = 13;
constexpr const char* kMonsterFolder = "DATA\\GLOBAL\\MONSTERS";

// A token as names take it: at most three characters, up to its first space.
void Cut(u32 token, char out[4]) {
  i32 n = 0;
  for (; n < 3; ++n) {
    const char c = static_cast<char>((token >> (8 * n)) & 0xFF);
    if (c == ' ' || c == 0) break;
    out[n] = c;
  }
  out[n] = 0;
}

}  // namespace

u32 COMPOSITResolveMonsterWeaponClass(i32 monClass, i32 mode) {
  const MonStats2Record* row = DataTablesGetMonStats2Record(monClass);
  if (!row) return kHandToHand;
  if ((mode == kModeDeath || mode == kModeDead) && !(row->dwFlags & MONSTATS2_COMPOSITEDEATH)) return kHandToHand;
  return row->dwBaseW;
}

void COMPOSITGetAnimName(const Unit*, i32 unitClass, i32 mode, u32 unitType, void*, char* buffer, u32 size,
                         u32* code, BOOL fullPath, BOOL) {
  if (!buffer || size == 0) return;
  u32 typeToken = 0;
  u32 modeToken = 0;
  u32 weapon = 0;
  const char* folder = nullptr;
  if (unitType == UNIT_MONSTER) {
    if (unitClass < 0 || unitClass >= sgtDataTables.nNumMonStats) return;
    const TokenRecord* modeRecord = mode >= 0 ? DataTablesGetMonsterTokenRecord(static_cast<u32>(mode), TOKEN_KIND_MODE)
                                              : nullptr;
    if (!modeRecord) return;
    typeToken = DataTablesGetMonClassCode(unitClass);
    modeToken = modeRecord->dwToken;
    weapon = COMPOSITResolveMonsterWeaponClass(unitClass, mode);
    if (code) *code = weapon;
    if (mode == kModeKnockBack) modeToken = ExcelMakeCode('g', 'h');
    folder = kMonsterFolder;
  } else {
    return;
  }
  char type[4], modeText[4], weaponText[4];
  Cut(typeToken, type);
  Cut(modeToken, modeText);
  Cut(weapon, weaponText);
  char out[260];
  const int n = fullPath ? std::snprintf(out, sizeof(out), "%s\\%s\\COF\\%s%s%s.COF", folder, type, type, modeText,
                                         weaponText)
                         : std::snprintf(out, sizeof(out), "%s%s%s", type, modeText, weaponText);
  if (n < 0 || static_cast<u32>(n) >= size) {
    buffer[0] = 0;
    return;
  }
  std::memcpy(buffer, out, static_cast<std::size_t>(n) + 1);
}

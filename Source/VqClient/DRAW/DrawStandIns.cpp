// Stand-ins of the client units and effects for the drawing.
#include "VqClient/DRAW/DrawStandIns.h"

u32 UnitLightOption() { return 1; }
u32 LevelLightOverride(GameRoom*, u8*, u8*, u8*) { return 0; }

#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"

void ClientUnitUpdateVisibility() {
  for (u32 type = 0; type < CLIENT_UNIT_TYPES; ++type) {
    for (ClientUnitRow* row : {&ClientUnitTableRow(type), &LocalClientUnitTableRow(type)}) {
      for (Unit* head : *row) {
        for (Unit* u = head; u; u = u->pHashNext) {
          // The client's rooms are the active ones around its player.
          if (UnitGetRoom(u)) {
            u->dwFlagsEx |= UNIT_FLAGEX_VISIBLE;
          } else {
            u->dwFlagsEx &= ~UNIT_FLAGEX_VISIBLE;
          }
        }
      }
    }
  }
}

void ClientDrawWorldUnit(Unit* unit, u32, u32 flag) {
  u8 intensity = 255, red, green, blue;
  LightMapGetAt(static_cast<i32>(UnitGetPreciseX(unit) >> 13) + 4, static_cast<i32>(UnitGetPreciseY(unit) >> 13) + 4,
                &intensity, &red, &green, &blue);
  GfxDrawUnit(unit, VqGfxLightOfLevel(intensity), UnitGetPixelX(unit), UnitGetPixelY(unit), flag, 1);
}

const u8* PalShiftGetGreenBloodTable() { return nullptr; }

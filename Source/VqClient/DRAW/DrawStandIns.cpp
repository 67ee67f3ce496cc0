// Stand-ins of the client units and effects for the drawing.
#include "VqClient/DRAW/DrawStandIns.h"

u32 UnitLightOption() { return 1; }
u32 LevelLightOverride(GameRoom*, u8*, u8*, u8*) { return 0; }
i32 ParticleUnitOffsetX(const Unit*) { return 0; }
i32 ParticleUnitOffsetY(const Unit*) { return 0; }
i32 ParticleUnitOffsetZ(const Unit*) { return 0; }

#include <cstring>
#include <unordered_map>

#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/UNIT/CUnit.h"
#include "media/VqGfx.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPCel.h"

namespace {
constexpr u32 kOverlayGraphicType = 6;  // the codec names overlays by their file name
const char* const kComponents[16] = {"HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH",
                                     "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
u32 Token(const char* text, u32 length) {
  u32 v = 0x20202020;
  for (u32 i = 0; i < length && i < 4 && text[i]; ++i)
    v = (v & ~(0xFFu << (8 * i))) | static_cast<u32>(static_cast<u8>(text[i])) << (8 * i);
  return v;
}
// Pictures of items, as tests give them until the item graphics come.
std::unordered_map<const Unit*, CelFile*> gItemCels;
}  // namespace


u32 GfxSetupUnitCel(CelContext* context, Unit* unit, u32, u32 direction, u32 frame, i32* weaponClassIndex,
                    u32 component, i32 mode) {
  if (!unit) {
    // An overlay's image: its row's file name.
    const u32 overlay = context->tUnitInfo.nOverlayId;
    const OverlayRecord* row = GfxGetOverlayRecord(static_cast<i32>(overlay));
    if (!row || !row->szFilename[0]) return 0;
    std::memset(context, 0, sizeof(*context));
    context->nFrame = frame;
    context->nDirection = direction;
    context->tUnitInfo.eUnitType = kOverlayGraphicType;
    context->tUnitInfo.bUnitFlags = 2;
    context->tUnitInfo.nOverlayId = overlay;
    context->tUnitInfo.nMode = mode < 0 ? 0 : static_cast<u32>(mode);
    context->tUnitInfo.pszFileName = row->szFilename;
    return 1;
  }
  if (unit->eType == UNIT_ITEM) {
    const auto it = gItemCels.find(unit);
    if (it == gItemCels.end()) return 0;
    std::memset(context, 0, sizeof(*context));
    context->nFrame = frame;
    context->nDirection = direction;
    context->hCel = it->second;
    if (weaponClassIndex) *weaponClassIndex = -1;
    return 1;
  }
  if (component >= 16) return 0;
  UnitGfxRecord* record = GfxGetRecord(unit);
  if (!record) return 0;
  const u32 shown = mode < 0 ? GfxGetUnitMode(unit) : static_cast<u32>(mode);
  CompositeEntry* entry = nullptr;
  for (CompositeEntry* e = record->composites; e && !entry; e = e->next)
    if (e->mode == shown && e->cof) entry = e;
  if (!entry) return 0;
  // A composite's name is its token, mode code and weapon class run together.
  const char* name = entry->cof->name;
  if (std::strlen(name) < 5) return 0;
  std::memset(context, 0, sizeof(*context));
  context->nFrame = frame;
  // The direction is the composite's; the codec takes the 64-step facing.
  const u32 directions = CofGetDirectionCount(entry->cof->data);
  context->nDirection = directions ? direction * 64 / directions : 0;
  CelUnitInfo& info = context->tUnitInfo;
  info.nComponent = static_cast<u8>(component);
  info.eUnitType = GfxGetUnitType(unit);
  info.nClassId = static_cast<u32>(GfxGetUnitClass(unit));
  info.nMode = shown;
  info.dwUnitToken = Token(name, 2);
  info.dwComponentToken = Token(kComponents[component], 2);
  info.dwStyleToken = Token("lit", 3);
  info.dwModeToken = Token(name + 2, 2);
  info.dwWClassToken = entry->weaponClass;
  if (weaponClassIndex) *weaponClassIndex = -1;
  return 1;
}

u32 GfxGetCofDirection(Unit*, u32, i32, u32, u32 facing, u32 directions, u32) {
  return directions ? (facing & 63) * directions / 64 : 0;
}

const u8* GfxGetLayerColorTable(Unit*, u32, const u8* table) { return table; }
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

void GfxStandInSetItemCel(const Unit* item, CelFile* cel) {
  if (cel)
    gItemCels[item] = cel;
  else
    gItemCels.erase(item);
}

/*
 * Moves client items between modes and keeps their flags, room, footprint and animation in step.
 * ItemClientInit makes the full change; for a dropping item it starts the animation, which
 * ItemClientUpdate steps until it ends and the mode becomes ground. ItemClientSetMode goes through
 * UnitSetMode instead and takes the pickable flag from the message. The sound getters share one
 * walk over the item's data rows. ItemClientFree detaches the item from the cursor, its graphics,
 * its inserted items and the room.
 */
#include "VqClient/UNIT/Item.h"

#include "Corbel/Src/LogManager.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 kPickable = 0x2;  // a unit flag: lies on the ground, may be picked up
constexpr u32 kModeChangeCleared = 0x4 | 0x8, kModeChangeSet = 0x20;
constexpr u32 kMadeByClient = 0x10;  // an item data flag
constexpr u32 kDropStartSound = 216, kCursorSound = 235;
constexpr u32 kGroundOverlay = 70, kGroundOverlayKind = 6;
constexpr u32 kDropVolume = 180;
constexpr i32 kDefaultDropFrame = 12;
constexpr i32 kDropFrames = 17;
// Animation positions are fixed point with 256 to a frame, so the 17 drop frames make a length of
// 4352.
constexpr i32 kOneFrame = 256;

bool Ground(u32 mode) { return mode == ITEM_CLIENT_GROUND || mode == ITEM_CLIENT_DROPPING; }

const ItemsRecord* BaseRow(Unit* item) {
  return item ? DataTablesGetItemsRecord(static_cast<i32>(item->dwClassId)) : nullptr;
}
// The file index counts rows of the unique table only for a unique item, so the caller checks the
// quality first. An index outside the table gives null.
const UniqueItemsRecord* UniqueRow(Unit* item) {
  const i32 i = ITEMSGetFileIndex(item);
  return i >= 0 && i < sgtDataTables.nNumUniqueItems ? &sgtDataTables.ptUniqueItems[i] : nullptr;
}
const SetItemsRecord* SetRow(Unit* item) {
  const i32 i = ITEMSGetFileIndex(item);
  return i >= 0 && i < sgtDataTables.nNumSetItems ? &sgtDataTables.ptSetItems[i] : nullptr;
}

// The three rows an item's sounds come from, each gated by its drop sound.
template <typename Pick>
i32 SelectSound(Unit* item, i32* frame, Pick pick) {
  i32 sound = 0, f = kDefaultDropFrame;
  auto take = [&](i16 drop, i16 use, u8 sfxFrame) {
    // The drop sound gates the use sound as well: a row without a drop sound contributes nothing,
    // even when a use sound is asked for.
    if (drop <= 0) return;
    sound = pick(drop, use);
    if (sfxFrame) f = sfxFrame;
  };
  if (const ItemsRecord* r = BaseRow(item)) take(r->nDropsound, r->nUsesound, r->nDropsfxframe);
  if (item && ITEMSGetItemData(item)) {
    const i32 quality = ITEMSGetQuality(item);
    if (quality == ITEM_QUALITY_UNIQUE)
      if (const UniqueItemsRecord* u = UniqueRow(item)) take(u->nDropSound, u->nUseSound, u->nDropSfxFrame);
    if (quality == ITEM_QUALITY_SET)
      if (const SetItemsRecord* s = SetRow(item)) take(s->nDropSound, s->nUseSound, s->nDropSfxFrame);
  }
  if (frame) *frame = f;
  return sound;
}

void SetAnimation(Unit* unit, i32 frame, i32 rate) {
  unit->nAnimFrame = frame * kOneFrame;
  unit->nFrameCount = kDropFrames * kOneFrame;
  unit->nAnimRate = static_cast<i16>(rate);
}

void AddGroundOverlay(Unit* unit) {
  if (GfxGetRecord(unit)) GfxUnitAddOverlay(unit, kGroundOverlay, kGroundOverlayKind, 8, 0, 0, 8, 0);
}

// The items inside an item leave it with their stats.
void ReleaseInserted(Unit* unit) {
  Inventory* inv = unit->pInventory;
  while (Unit* inner = INVENTORYGetFirstItem(inv)) {
    StatsRemoveItemStats(unit, inner);
    INVENTORYRemoveItem(inner);
    // The id is looked up first so that a different unit registered under the same id is not
    // removed in its place.
    if (FindClientUnit(inner->dwUnitId, UNIT_ITEM) == inner) RemoveClientUnit(inner->dwUnitId, UNIT_ITEM);
  }
  INVENTORYFree(inv);
  unit->pInventory = nullptr;
}

}  // namespace

void ItemClientInit(Unit* unit, GameRoom* room, i32 x, i32 y, u32 mode, i32 isNew) {
  if (!unit) return;
  if (mode > ITEM_CLIENT_OTHER) {
    LogPrintf("Item %u was given mode %u, which items lack; it keeps mode %u.", unit->dwUnitId, mode, unit->dwMode);
    return;
  }
  // A ground mode needs a room for the position, the footprint and the room's list below; without
  // one the item falls back to a mode that needs none.
  if (Ground(mode) && !room) {
    LogPrintf("Item %u lies at %d,%d, which no loaded room holds; it stays carried.", unit->dwUnitId, x, y);
    mode = ITEM_CLIENT_OTHER;
  }
  // Must run before dwMode is overwritten, since the old mode tells whether there is a footprint
  // to clear.
  if (Ground(unit->dwMode) && !Ground(mode)) UnitClearFootprint(unit);
  unit->dwMode = mode;
  // The item leaves its old room before it is given a new position, so it is not listed in two
  // rooms.
  if (unit->hPath && UnitGetRoom(unit)) UnitRemoveFromRoom(unit);
  if (Ground(mode)) {
    UnitSetStaticPosition(unit, room, x, y);
    UnitSetFootprint(unit, room, x, y);
    UnitAddToRoom(unit, room);
    if (mode == ITEM_CLIENT_DROPPING) {
      // A falling item cannot be picked up; ItemClientUpdate sets the flag again once the item is
      // in ground mode.
      unit->dwFlags &= ~kPickable;
      SetAnimation(unit, 0, kOneFrame);
      ItemPlayDropSound(unit);
    } else {
      unit->dwFlags |= kPickable;
      // An item that already lies there shows the last drop frame, 16 (position 4096), and rate 0
      // holds it.
      SetAnimation(unit, kDropFrames - 1, 0);
    }
  } else {
    if (mode == ITEM_CLIENT_CURSOR) SoundPlayAtUnit(kCursorSound, nullptr, 0, 0, 0);
    unit->dwFlags &= ~kPickable;
  }
  unit->dwFlags = (unit->dwFlags & ~kModeChangeCleared) | kModeChangeSet;
  if (!isNew) return;
  ITEMSDataSetFlags(unit, kMadeByClient, 1);
  // The stat list and the inventory are made only when missing, so a unit that already has them
  // keeps them.
  if (!unit->pStatList) StatsAllocUnitList(unit, 0, nullptr, nullptr, __FILE__, __LINE__);
  const ItemsRecord* row = BaseRow(unit);
  if (row && row->nHasinv && !unit->pInventory) INVENTORYAlloc(nullptr, unit);
}

void ItemClientFree(Unit* unit) {
  if (!unit) return;
  // The cursor never shows an item that is gone.
  if (GetCursorItem() == unit) SetCursorItem(nullptr);
  GfxFreeUnitGfx(unit);
  if (unit->pInventory) ReleaseInserted(unit);
  // Footprint and room are touched only while an act is loaded and the unit has a path.
  if (ClientGetCurrentAct() && unit->hPath) {
    if (Ground(unit->dwMode)) UnitClearFootprint(unit);
    if (UnitGetRoom(unit)) UnitRemoveFromRoom(unit);
  }
}

void ItemClientUpdate(Unit* unit) {
  if (!unit) return;
  switch (unit->dwMode) {
    case ITEM_CLIENT_GROUND:
      unit->dwFlags |= kPickable;
      // Graphics may turn up after the item has landed, so the overlay is tried on each update
      // until it is there.
      if (GfxGetRecord(unit) && !GfxUnitHasOverlay(unit, kGroundOverlay)) AddGroundOverlay(unit);
      return;
    case ITEM_CLIENT_DROPPING:
      if (UnitIsAnimFinished(unit)) {
        unit->dwMode = ITEM_CLIENT_GROUND;
        AddGroundOverlay(unit);
      } else {
        UnitStepAnimFrame(unit);
      }
      return;
    case ITEM_CLIENT_STORED:
    case ITEM_CLIENT_BODY:
    case ITEM_CLIENT_BELT:
    case ITEM_CLIENT_CURSOR:
    case ITEM_CLIENT_OTHER:
      unit->dwFlags &= ~kPickable;
      return;
    default:
      // Only a mode the client set itself can get here; the unit waits.
      return;
  }
}

void ItemClientSetMode(u32 kind, Unit* unit, const i32 record[2]) {
  if (kind != 2 || !unit) return;
  // Checked while still signed: after the cast to u32 a negative mode would be a huge one.
  if (record[1] < 0 || record[1] > static_cast<i32>(ITEM_CLIENT_OTHER)) {
    LogPrintf("A mode message gives item %u mode %d, which items lack; it is dropped.", unit->dwUnitId, record[1]);
    return;
  }
  UnitSetMode(unit, static_cast<u32>(record[1]));
  // Set after the mode change, so the message has the last word on whether the item can be picked
  // up.
  if (record[0])
    unit->dwFlags |= kPickable;
  else
    unit->dwFlags &= ~kPickable;
}

void ItemClientSetModeAndPage(Unit* item, i32 x, i32 y, u32 mode, i32 findRoom, u8 page) {
  if (!item) return;
  // The point 0,0 counts as no place. A ground mode then has no room and ItemClientInit turns it
  // into ITEM_CLIENT_OTHER.
  GameRoom* room = findRoom && (x || y) ? ClientFindRoomForPoint(x, y) : nullptr;
  ItemClientInit(item, room, x, y, mode, 0);
  ITEMSDataSetPage(item, page);
}

void ItemPlayDropSound(Unit* item) {
  SoundPlayAtUnit(kDropStartSound, item, 0, 0, 0);
  i32 frame = kDefaultDropFrame;
  const i32 sound = ItemGetDropSoundAndFrame(item, &frame);
  if (sound <= 0) return;
  // A zero handle means no sound was started, so there is no volume to set.
  if (const u32 handle = SoundPlayAtUnit(static_cast<u32>(sound), item, static_cast<u32>(frame), 0, 0))
    SoundSetVolume(handle, kDropVolume);
}

i32 ItemGetDropSoundAndFrame(Unit* item, i32* frame) {
  return SelectSound(item, frame, [](i16 drop, i16) { return static_cast<i32>(drop); });
}

i32 ItemGetDropSound(Unit* item) { return ItemGetDropSoundAndFrame(item, nullptr); }

i32 ItemGetUseSound(Unit* item) {
  return SelectSound(item, nullptr, [](i16, i16 use) { return static_cast<i32>(use); });
}

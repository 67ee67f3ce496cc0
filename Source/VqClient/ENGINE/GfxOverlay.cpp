// Unit overlays: adding, removing, the per-step rules and the state turns.
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/ENGINE/GfxOverlay.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/ENGINE/PalShift.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/View.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"

namespace {

constexpr u32 kNoOverlayFlagEx = 0x40000;
constexpr u32 kNoOverlayStats2Bit = 2;
constexpr i32 kExpansionVersion = 100;
// Adding one of these four ids leaves entries with the same id in place, so a unit can carry
// several at once. The first is the one a finished chain entry adds, with the second and third as
// its follow-ups.
constexpr u32 kChainFirst = 140, kChainSecond = 141, kChainThird = 142, kRepeatable = 158;

// The null last member makes GfxGetOverlayFrameCount count frames from the picture itself.
const OverlayWorld kDataTables = {DataTablesGetOverlayRecord, UnitHasState, nullptr};
const OverlayWorld* gWorld = &kDataTables;

UnitGfxRecord* RequireRecord(Unit* unit) {
  UnitGfxRecord* record = GfxGetRecord(unit);
  if (!record) ERROR_HALT(__LINE__);
  return record;
}

u32 Roll(i32 n) { return SeedRoll(ViewGetDecorationSeed(), n); }

// The turn of state s passes to the next state among the kind-8 entries.
void PassTurn(UnitGfxRecord* record, u32 s) {
  // 0 stands for "none found" in both, so a state of 0 is never given the turn. With states 5, 9
  // and 12, leaving 9 gives next = 12; leaving 12 finds no higher state and wraps to the smallest,
  // 5.
  u32 next = 0, smallest = 0;
  for (UnitOverlay* e = record->overlays; e; e = e->next) {
    if (e->kind != OVERLAY_KIND_STATE) continue;
    if (e->state == s) {
      // Entries of one state share the turn, so all of them go inactive together; param1 is their
      // update count and -1 marks them as waiting.
      e->active = 0;
      e->param1 = -1;
    }
    if (e->state > s && (next == 0 || e->state < next)) next = e->state;
    if (e->state > 0 && (smallest == 0 || e->state < smallest)) smallest = e->state;
  }
  // When s is the only state left, smallest is s itself and it gets the turn back with a fresh
  // count.
  const u32 turn = next ? next : smallest;
  if (!turn) return;
  for (UnitOverlay* e = record->overlays; e; e = e->next)
    if (e->kind == OVERLAY_KIND_STATE && e->state == turn) {
      e->active = 1;
      e->param1 = 0;
    }
}

// Expects the entry to be linked and its state set. It copies the turn and count of an entry with
// the same state, waits behind another active state, and starts active only when no other state
// entry exists.
void JoinTurn(UnitGfxRecord* record, UnitOverlay* entry) {
  for (UnitOverlay* e = record->overlays; e; e = e->next) {
    if (e == entry || e->kind != OVERLAY_KIND_STATE) continue;
    if (e->state == entry->state) {
      entry->active = e->active;
      entry->param1 = e->param1;
      return;
    }
    if (e->active) {
      entry->active = 0;
      entry->param1 = -1;
      return;
    }
  }
  bool others = false;
  for (UnitOverlay* e = record->overlays; e; e = e->next)
    if (e != entry && e->kind == OVERLAY_KIND_STATE) others = true;
  entry->active = others ? 0 : 1;
  entry->param1 = others ? -1 : 0;
}

// A follow entry also matches by the ids it has yet to add, so removing a follow-up overlay early
// cancels the entry that would bring it in. The newest match wins, since entries are added at the
// head.
UnitOverlay* FindEntry(UnitGfxRecord* record, u32 overlay) {
  for (UnitOverlay* e = record->overlays; e; e = e->next)
    if (e->overlay == overlay ||
        ((e->kind == OVERLAY_KIND_FOLLOW || e->kind == OVERLAY_KIND_STATE_FOLLOW) &&
         (e->param1 == static_cast<i32>(overlay) || e->param2 == static_cast<i32>(overlay))))
      return e;
  return nullptr;
}

// An id of -1 means no follow-up. For the state kind the state number travels in param1, where
// GfxUnitAddOverlay picks it up.
void AddFollowUps(Unit* unit, u32 kind, i32 a, i32 b, i32 state) {
  for (i32 id : {a, b})
    if (id != -1) GfxUnitAddOverlay(unit, static_cast<u32>(id), kind, 0, kind == OVERLAY_KIND_STATE ? state : 0, 0, 0, 0);
}

}  // namespace

void GfxSetOverlayWorld(const OverlayWorld* world) { gWorld = world ? world : &kDataTables; }
const OverlayRecord* GfxGetOverlayRecord(i32 overlay) { return gWorld->row(overlay); }

i32 GfxGetOverlayFrameCount(Unit* unit, const UnitOverlay* entry) {
  u32 frames = 0;
  if (gWorld->imageFrames) {
    const OverlayRecord* row = GfxGetOverlayRecord(static_cast<i32>(entry->overlay));
    frames = row ? gWorld->imageFrames(row) : 0;
  } else {
    // The picture's own frames per direction, loaded as the overlay is drawn
    // (its file, the unit's direction, frame 0), whatever the row says.
    CelContext context{};
    context.tUnitInfo.nOverlayId = entry->overlay;
    if (GfxSetupUnitCel(&context, nullptr, nullptr, unit ? UnitGetDirection(unit) : 0, 0, nullptr, 1,
                        unit ? static_cast<i32>(GfxGetUnitMode(unit)) : 0) &&
        VqCMPLoadCelContext(&context, 0, 0) && context.pFrame)
      frames = context.nFramesPerDir;
  }
  // The count is in 1/256 frames: 10 frames give 2560. The upper bound keeps the product inside an
  // i32. The fallback of 1 is less than one whole frame, so DrawEntries skips such an entry.
  return frames > 0 && frames < (1u << 23) ? static_cast<i32>(frames * 256) : 1;
}

void GfxUnitAddOverlay(Unit* unit, u32 overlay, u32 kind, i32 randomStart, i32 param1, i32 param2, i32 param3,
                       i32 randomRate) {
  const OverlayRecord* row = GfxGetOverlayRecord(static_cast<i32>(overlay));
  if (!row) return;
  if (!SysIsExpansionInstalled() && row->nVersion >= kExpansionVersion) return;
  if (unit->dwFlagsEx & kNoOverlayFlagEx) return;
  if (unit->eType == UNIT_MONSTER && MonsterTestStats2Flag(unit->dwClassId, kNoOverlayStats2Bit)) return;
  // A state overlay already on the unit keeps its position and turn; adding it again must not
  // restart it.
  if (kind == OVERLAY_KIND_STATE && GfxUnitHasOverlay(unit, overlay)) return;
  if (overlay != kChainFirst && overlay != kChainSecond && overlay != kChainThird && overlay != kRepeatable)
    GfxUnitRemoveOverlay(unit, overlay);

  auto* e = static_cast<UnitOverlay*>(MEM_ALLOC(sizeof(UnitOverlay)));
  // Zeroing matters beyond tidiness: updateStamp 0 lets an entry added during an update be stepped
  // in that same pass, and param1 0 with waitStart 0 is the starting state of the wait kind.
  std::memset(e, 0, sizeof(*e));
  e->kind = kind;
  e->overlay = overlay;
  // Needs e->overlay set first, as the count is looked up by it.
  e->frameCount = GfxGetOverlayFrameCount(unit, e);
  // The once and wait kinds use param1 as their own running flag, so the caller's three parameters
  // are ignored for them.
  if (kind == OVERLAY_KIND_ONCE) {
    e->param1 = 1;
  } else if (kind == OVERLAY_KIND_WAIT) {
    e->position = static_cast<i32>(Roll(e->frameCount));
  } else {
    e->param1 = param1;
    e->param2 = param2;
    e->param3 = param3;
  }
  e->xOffset = row->nXOffset;
  e->yOffset = row->nYOffset;
  // Heights 0 to 3 index the row's offsets, -1 takes a fixed 75 pixels, and other values add
  // nothing.
  const i32 height = UnitGetOverlayHeight(unit);
  if (height == -1) e->yOffset += 75;
  else if (height >= 0 && height <= 3) e->yOffset += row->nHeight[height];
  if (row->nRadius != 0) {
    e->light = LightCreate(unit, LIGHT_KIND_PLAIN, row->nInitRadius, 255, row->nRed, row->nGreen, row->nBlue);
    if (e->light && row->nRadius != row->nInitRadius) LightSetTargetRadius(e->light, row->nRadius);
  }
  UnitGfxRecord* record = RequireRecord(unit);
  e->drawnBefore = row->nPreDraw;
  e->next = record->overlays;
  record->overlays = e;
  if (kind == OVERLAY_KIND_STATE) {
    // The state number moves out of param1 here, because JoinTurn reuses param1 as the turn's
    // update count.
    e->state = static_cast<u32>(param1);
    JoinTurn(record, e);
  }
  // Replaces the position rolled above for the wait kind, if both apply.
  if (randomStart) e->position = static_cast<i32>(Roll(randomStart * 256));
  // In 1/256 frames per update: a table rate of 8 gives 128, one frame every two updates.
  e->rate = row->nAnimRate * 16;
  if (randomRate) e->rate += static_cast<i32>(Roll(randomRate * 16));
  e->loopWait = static_cast<u32>(row->nLoopWaitTime);
}

void GfxUnitRemoveOverlay(Unit* unit, u32 overlay) {
  UnitGfxRecord* record = GfxGetRecord(unit);
  if (!record) return;
  // An id without a table row is fatal here, while a unit without a record is quietly left alone.
  if (!GfxGetOverlayRecord(static_cast<i32>(overlay))) ERROR_HALT(__LINE__);
  if (UnitOverlay* e = FindEntry(record, overlay)) GfxUnitFreeOverlay(unit, e);
}

void GfxUnitRemoveAllOverlays(Unit* unit) {
  UnitGfxRecord* record = RequireRecord(unit);
  while (record->overlays) GfxUnitFreeOverlay(unit, record->overlays);
}

// Unlike FindEntry, this ignores follow-ups that an entry has still to add.
u32 GfxUnitHasOverlay(Unit* unit, u32 overlay) {
  UnitGfxRecord* record = RequireRecord(unit);
  for (UnitOverlay* e = record->overlays; e; e = e->next)
    if (e->overlay == overlay) return 1;
  return 0;
}

void GfxUnitFreeOverlay(Unit* unit, UnitOverlay* entry) {
  UnitGfxRecord* record = RequireRecord(unit);
  // Walking the links rather than the entries lets the head be unlinked like any other. An entry
  // that is not in this unit's list is not freed.
  UnitOverlay** link = &record->overlays;
  while (*link && *link != entry) link = &(*link)->next;
  if (!*link) return;
  if (entry->light) LightFree(entry->light);
  *link = entry->next;
  // The entry must be out of the list by now, or the turn could pass to it just before it is
  // freed.
  if (entry->kind == OVERLAY_KIND_STATE) PassTurn(record, entry->state);
  MEM_FREE(entry);
}

// Empties the list without passing turns, so it needs only the record and not the unit.
void GfxFreeOverlays(UnitGfxRecord* record) {
  while (UnitOverlay* e = record->overlays) {
    record->overlays = e->next;
    if (e->light) LightFree(e->light);
    MEM_FREE(e);
  }
}

u32 GfxOverlayIsShown(const UnitOverlay* e, u32 now) {
  // The unsigned difference stays right when the tick count wraps. This is the same test that
  // holds the position in GfxUpdateUnitOverlays.
  if (e->kind == OVERLAY_KIND_WAIT && e->param1 == 0 && now - e->waitStart < e->loopWait) return 0;
  if (e->kind == OVERLAY_KIND_STATE && !e->active) return 0;
  return 1;
}

void GfxUpdateUnitOverlays(Unit* unit) {
  UnitGfxRecord* record = RequireRecord(unit);
  const u32 now = PlatGetTickCount();
  // Each round starts again from the head, because a step may free entries or add new ones and a
  // saved next pointer could dangle. The stamp skips entries already stepped, so a second call
  // within the same tick changes nothing.
  for (;;) {
    UnitOverlay* e = record->overlays;
    while (e && e->updateStamp == now) e = e->next;
    if (!e) return;
    e->updateStamp = now;
    bool removed = false, waits = false;
    switch (e->kind) {
      case OVERLAY_KIND_MODE:
        removed = GfxGetUnitMode(unit) != static_cast<u32>(e->param1);
        break;
      case OVERLAY_KIND_COUNTDOWN:
        // A count of 2 survives two updates and is removed on the third.
        if (e->param1 == 0) removed = true;
        else --e->param1;
        break;
      case OVERLAY_KIND_ONCE:
        removed = e->param1 == 0;
        break;
      case OVERLAY_KIND_WAIT:
        if (e->param1 == 0) {
          if (now - e->waitStart < e->loopWait) waits = true;
          else e->param1 = 1;
        }
        break;
      case OVERLAY_KIND_STATE:
        // Only the active state counts up, but waiting ones still advance their position below.
        if (!gWorld->hasState(unit, static_cast<i32>(e->state))) {
          removed = true;
        } else if (e->active && ++e->param1 >= static_cast<i32>(OVERLAY_TURN_UPDATES)) {
          PassTurn(record, e->state);
        }
        break;
      default:
        break;
    }
    if (removed) {
      GfxUnitFreeOverlay(unit, e);
      continue;
    }
    if (waits) continue;
    // A waiting entry never gets here, so its position stands still during the pause.
    e->position += e->rate;
    if (e->position < e->frameCount) continue;
    switch (e->kind) {
      case OVERLAY_KIND_COUNTDOWN:
      case OVERLAY_KIND_LOOP:
      case OVERLAY_KIND_STATE:
        // Subtracting keeps the fraction past the end: with 2560 as the count, 2500 + 128 = 2628
        // goes on at 68.
        e->position -= e->frameCount;
        break;
      case OVERLAY_KIND_ONCE:
        // Removal waits for the next update; until then the position is past the last frame and
        // nothing is drawn.
        e->param1 = 0;
        break;
      case OVERLAY_KIND_FOLLOW: {
        // The ids are copied and the entry freed before anything is added: GfxUnitAddOverlay first
        // removes entries matching the new id, and this one would match through its own param1 or
        // param2.
        const i32 a = e->param1, b = e->param2;
        GfxUnitFreeOverlay(unit, e);
        AddFollowUps(unit, OVERLAY_KIND_LOOP, a, b, 0);
        break;
      }
      case OVERLAY_KIND_HOLD:
        e->rate = 0;
        // The last position inside the last frame: 2560 - 1 = 2559, which is frame 9 of 0 to 9.
        // With the rate at 0 it stays there.
        e->position = e->frameCount - 1;
        e->param1 = 1;
        break;
      case OVERLAY_KIND_WAIT:
        e->position -= e->frameCount;
        e->param1 = 0;
        e->waitStart = now;
        break;
      case OVERLAY_KIND_CHAIN:
        GfxUnitFreeOverlay(unit, e);
        GfxUnitAddOverlay(unit, kChainFirst, OVERLAY_KIND_FOLLOW, 0, kChainSecond, kChainThird, 0, 0);
        break;
      case OVERLAY_KIND_STATE_FOLLOW: {
        const i32 a = e->param1, b = e->param2, state = e->param3;
        GfxUnitFreeOverlay(unit, e);
        // The state may have ended while the first overlay played, so it is tested again before
        // its follow-ups join the turns.
        if (gWorld->hasState(unit, state)) AddFollowUps(unit, OVERLAY_KIND_STATE, a, b, state);
        break;
      }
      // A mode entry is not wrapped: past its last frame it stays in the list undrawn until the
      // unit's mode changes.
      default:
        break;
    }
  }
}

namespace {

constexpr u32 kOverlayPanelLight = 0xFFFFFF80;
constexpr u32 kGroundMode = 3;

// Draws the entries of one pass that pass the filter; false when an image
// could not be set up (the rest of the pass is not drawn).
template <typename Filter>
void DrawEntries(Unit* unit, UnitGfxRecord* record, u32 pass, i32 x, i32 y, u32 light, bool panel, Filter keep) {
  const u32 now = PlatGetTickCount();
  for (UnitOverlay* e = record->overlays; e; e = e->next) {
    // Pass 1 takes the entries drawn before the unit, any other pass the rest.
    if ((pass == 1) != (e->drawnBefore != 0) || !keep(e) || !GfxOverlayIsShown(e, now)) continue;
    const OverlayRecord* row = GfxGetOverlayRecord(static_cast<i32>(e->overlay));
    if (!row) ERROR_HALT(__LINE__);
    CelContext context{};
    context.tUnitInfo.nOverlayId = e->overlay;
    const u32 frame = static_cast<u32>(e->position >> 8);
    if (!GfxSetupUnitCel(&context, nullptr, nullptr, UnitGetDirection(unit), frame, nullptr, 1,
                         static_cast<i32>(GfxGetUnitMode(unit))))
      return;
    // Covers entries that have run past their end and those whose frame count fell back to 1,
    // since 1 >> 8 is 0.
    if (frame >= static_cast<u32>(e->frameCount >> 8)) continue;
    const u8* table = !panel && row->nLocalBlood && ClientGetColorFileFlag() ? PalShiftGetGreenBloodTable() : nullptr;
    DrawImage(&context, x + e->xOffset, y + e->yOffset, panel ? kOverlayPanelLight : light, row->nTrans, table);
  }
}

}  // namespace

void GfxDrawUnitOverlays(Unit* unit, u32 light, u32 pass, i32 x, i32 y, u32 lift) {
  UnitGfxRecord* record = RequireRecord(unit);
  i32 sx = 0, sy = 0;
  // An item in any other mode is placed by the caller's point, never by the perspective
  // projection.
  const bool panelItem = unit->eType == UNIT_ITEM && unit->dwMode != kGroundMode;
  if (VqGfxIsPerspectiveOn() && !panelItem) {
    PerspectiveProject(static_cast<i32>(UnitGetPreciseX(unit)), static_cast<i32>(UnitGetPreciseY(unit)), 0, &sx, &sy);
    i32 width = 640, height = 480;
    VqGfxGetResolutionSize(VqGfxGetResolution(), &width, &height);
    const u32 shift = VqGfxGetViewShiftMode();
    if (shift == 1) sx -= width / 4;
    if (shift == 2) sx += width / 4;
    sy += 16;
  } else if (unit->eType == UNIT_ITEM && x != -1 && y != -1) {
    sx = x;
    sy = y;
  } else {
    sx = UnitGetPixelX(unit) - ViewGetOriginX();
    sy = UnitGetPixelY(unit) - ViewGetOriginY();
  }
  sx += ParticleGetScreenX(unit);
  sy += ParticleGetScreenY(unit) + ParticleGetHeight(unit);
  // GfxDrawCompositeUnit asks for this when it has switched perspective off for the local player's
  // draw.
  if (lift) sy -= 8;
  DrawEntries(unit, record, pass, sx, sy, light, false, [](const UnitOverlay*) { return true; });
}

void GfxDrawOverlayAt(Unit* unit, u32 overlay, i32 x, i32 y) {
  UnitGfxRecord* record = GfxGetRecord(unit);
  if (!record) return;
  auto same = [overlay](const UnitOverlay* e) { return e->overlay == overlay; };
  // Both passes are drawn, so the overlay shows whichever side of the unit its row puts it on.
  for (u32 pass : {0u, 1u}) DrawEntries(unit, record, pass, x, y, kOverlayPanelLight, true, same);
}

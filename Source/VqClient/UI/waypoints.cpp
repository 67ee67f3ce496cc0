/*
 * Turns the server's waypoint record into a clickable list and sends the player's choice back.
 * WaypointOnServerOpen picks the act tab and copies the record; FillEntries builds gEntries from
 * the two and must run again after either changes. Drawing and hit tests share that array, so
 * index k is the same row in both. For rows and the close button a press only notes the target,
 * and the release acts if it lands there again. The ways out share gCancelSent: once a cancel or a
 * travel request is sent, no further cancel follows.
 */
#include "VqClient/UI/waypoints.h"

#include <cstring>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/UIOverlays.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/minipanel.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr u32 kBlend = 5;
constexpr u16 kHeaderUsable = 3990, kHeaderNone = 3991, kCloseLabel = 4130;
constexpr i32 kSoundTab = 6, kSoundPress = 4, kSoundTravel = 2231;

// first to last are the level ids searched; lowest and highest are the waypoint numbers found
// there. 255 in lowest means none.
struct ActRange {
  u8 computed;
  i32 first, last;
  u8 lowest, highest;
};
// Ids 39 and 108 lie in no row, so ComputeRange never asks about those levels.
ActRange gActs[5] = {{0, 1, 38, 255, 0}, {0, 40, 74, 255, 0}, {0, 75, 102, 255, 0},
                     {0, 103, 107, 255, 0}, {0, 109, 136, 255, 0}};

// Offsets down from the panel's top. Hit boxes are 30 tall and start 36 or 37 apart, so
// neighbouring rows never overlap.
struct EntryPlace {
  i32 icon, text, hit;
};
constexpr EntryPlace kPlaces[WAYPOINT_MAX_ENTRIES] = {{89, 84, 60},    {125, 119, 96},  {161, 154, 132},
                                                     {197, 189, 168}, {234, 224, 205}, {270, 259, 241},
                                                     {306, 294, 277}, {342, 329, 313}, {378, 364, 349}};

WaypointEntry gEntries[WAYPOINT_MAX_ENTRIES] = {};
i32 gCount = 0, gUsable = 0;
WaypointRecord gRecord = {};
bool gHaveRecord = false;
u32 gObjectId = 0;
u32 gTab = 0;
bool gCancelSent = false;
bool gClosePressed = false;
i32 gPressed = -1;
CelFile* gBackground = nullptr;
CelFile* gTabs = nullptr;
CelFile* gIcons = nullptr;
WaypointTravelWatcher gWatcher = nullptr;
bool gEntriesLogged = false;

void Screen(i32* w, i32* h) { UIGetScreenSize(w, h); }
i32 Px() { return UIGetPanelOffsetX(); }
i32 Py() { return UIPanelTop(); }
const char16_t* T(u16 id) { return UIString(id); }

bool Expansion() { return SysIsExpansionInstalled() && ClientIsExpansionGame(); }
bool QuestDone(i32 quest) {
  QuestRecord* record = ClientGetQuestRecord();
  return record && QUESTRECORDGetQuestState(record, quest, 0) != 0;
}

i32 CurrentLevel() { return UIControlUnitLevel(); }
u32 CurrentAct() { return UIControlUnitAct(); }

// Scans once per act; the result is kept until WaypointLoadAll clears it. An act without waypoints
// is marked computed too, so it isn't scanned again.
void ComputeRange(ActRange* r) {
  if (r->computed) return;
  r->computed = 1;
  for (i32 level = r->first; level <= r->last; ++level) {
    u16 field = 255;
    if (!WaypointGetIndexFromLevel(level, &field)) continue;
    if (field < r->lowest) r->lowest = static_cast<u8>(field);
    if (field > r->highest) r->highest = static_cast<u8>(field);
  }
}

void FillEntries() {
  gCount = gUsable = 0;
  for (WaypointEntry& e : gEntries) e = {};
  if (gTab > 5) {
    gCancelSent = false;
    return;
  }
  if (gTab > 4) return;
  ActRange* r = &gActs[gTab];
  ComputeRange(r);
  if (r->lowest == 255) return;
  const i32 here = CurrentLevel();
  for (i32 field = r->lowest; field <= r->highest && gCount < WAYPOINT_MAX_ENTRIES; ++field) {
    i32 level = 0;
    // A number without a level is skipped.
    if (!WaypointGetLevelFromIndex(static_cast<u16>(field), &level) || level <= 0) continue;
    WaypointEntry& e = gEntries[gCount++];
    e.level = static_cast<u32>(level);
    e.usable = 0;
    // Rows that aren't activated, and the player's own level, stay listed but can't be clicked.
    // The bound on field comes before the lookup in the record.
    if (gHaveRecord && field < MAX_WAYPOINT_FIELDS && WaypointIsActivated(&gRecord, field) && level != here) {
      e.usable = 1;
      ++gUsable;
    }
  }
}

// Decides only which unselected tabs are drawn; WaypointSetActTab makes its own checks when one is
// clicked.
bool Reachable(u32 act) {
  switch (act) {
    case 0: return true;
    case 1: return QuestDone(7);
    case 2: return QuestDone(15);
    case 3: return QuestDone(23);
    case 4: return QuestDone(26) && Expansion();
    default: return false;
  }
}

void LoadImages() {
  if (!gBackground) gBackground = LoadUIImage("menu\\waygatebackground");
  // Chosen at the first load and kept until WaypointFreeAll, even if Expansion() changes in
  // between.
  if (!gTabs) gTabs = LoadUIImage(Expansion() ? "menu\\expwaygatetabs" : "menu\\waygatetabs");
  if (!gIcons) gIcons = LoadUIImage("menu\\waygateicons");
}
void FreeImage(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}

// Layout point of a screen point.
void Layout(void* message, i32* x, i32* y, i32* sx, i32* sy) {
  CtrlPanelMessagePoint(message, sx, sy);
  *x = *sx - Px();
  *y = *sy - Py();
}
bool InClose(i32 x, i32 y) { return x >= 273 && x <= 308 && y >= 387 && y <= 420; }
i32 HitTab(i32 x, i32 y) {
  // The x < 0 test matters because division rounds toward zero: -10 / 80 is 0 and would hit the
  // first tab.
  if (y > 27 || x >= 320 || x < 0) return -1;
  const bool exp = Expansion();
  const i32 tab = exp ? x / 64 : x / 80;
  if (tab >= 5 || (tab == 4 && !exp)) return -1;
  return tab;
}
i32 HitEntry(i32 x, i32 y) {
  for (i32 k = 0; k < gCount; ++k) {
    if (gEntries[k].usable != 1) continue;
    const i32 top = kPlaces[k].hit;
    // Strict bounds: row 0 takes y offsets 61 to 89 and x offsets 18 to 296.
    if (x > 17 && x < 17 + 280 && y > top && y < top + 30) return k;
  }
  return -1;
}
void ResetPressed() {
  gClosePressed = false;
  gPressed = -1;
}

}  // namespace

void WaypointLoadAll() {
  gRecord = {};
  gHaveRecord = false;
  gCancelSent = false;
  ResetPressed();
  for (ActRange& r : gActs) {
    r.computed = 0;
    r.lowest = 255;
    r.highest = 0;
  }
}

void WaypointFreeAll() {
  WaypointSendCancel();
  gHaveRecord = false;
  FreeImage(&gBackground);
  FreeImage(&gTabs);
  FreeImage(&gIcons);
}

void WaypointSendCancel() {
  if (gCancelSent) return;
  Unit* unit = GetControlUnit();
  // gCancelSent stays false here, so a later call can still send the cancel.
  if (!unit || !UnitGetRoom(unit)) return;
  SendCmdDD(WAYPOINT_MSG_TRAVEL, gObjectId, 0);
  gCancelSent = true;
}

void WaypointOnClose() { WaypointSendCancel(); }

// Steps down through the acts, so a gap counts: asked for 3 with quests 23 and 7 done but 15 not,
// it ends at 1. Only gTab changes; the caller refills the entries.
u32 WaypointSetActTab(u32 act) {
  if (act >= 5) act = 0;
  if (act == 4 && !QuestDone(28)) act = 3;
  if (act >= 3 && !QuestDone(23)) act = 2;
  if (act >= 2 && !QuestDone(15)) act = 1;
  if (act >= 1 && !QuestDone(7)) act = 0;
  gTab = act;
  return act;
}

void WaypointOnServerOpen(const u8* m) {
  // If the panel's state doesn't open, the message is dropped and the old record and object id
  // stay.
  if (!SetUIState(UIStateWaypoints, 0, 1)) return;
  ClientResetMouseState();
  ResetPressed();
  WaypointSetActTab(CurrentAct());
  FillEntries();
  std::memcpy(&gObjectId, m + 1, 4);
  WaypointRecordCopyFromBuffer(&gRecord, m + 5);
  gHaveRecord = true;
  gCancelSent = false;
  gEntriesLogged = false;
  // The fill above ran on the previous record; this one sets the usable flags from the new one.
  FillEntries();
}

void WaypointDraw() {
  LoadImages();
  if (Unit* unit = GetControlUnit(); unit && ClientUnitIsDead(unit)) {
    SetUIState(UIStateWaypoints, 1, 0);
    WaypointSendCancel();
    return;
  }
  const i32 px = Px(), py = Py();
  VqWinSetFont(1);
  UIDrawLeftPanelPicture(gBackground);
  if (gTabs) {
    const bool exp = Expansion();
    const u32 tabs = exp ? 5 : 4;
    for (u32 a = 0; a < tabs; ++a) {
      const i32 x = exp ? 5 + 62 * static_cast<i32>(a) : 3 + 78 * static_cast<i32>(a);
      const i32 y = exp ? 34 : 33;
      // Frames come in pairs: act 2 uses 4 when selected and 5 when not. Unreachable acts that
      // aren't selected get no tab.
      if (a == gTab)
        VqWinDrawCelFrame(gTabs, 2 * a, px + x, py + y, kBlend);
      else if (Reachable(a))
        VqWinDrawCelFrame(gTabs, 2 * a + 1, px + x, py + y, kBlend);
    }
  }
  if (CelFile* cel = UIGetBuySellButtonCel()) VqWinDrawCelFrame(cel, gClosePressed ? 11 : 10, px + 273, py + 417, kBlend);
  const i32 here = CurrentLevel();
  for (i32 k = 0; k < gCount; ++k) {
    const WaypointEntry& e = gEntries[k];
    // Colour 5 marks a row that can't be used, 0 a usable one, and 3 the pressed row or the
    // player's own level.
    u32 colour = 5;
    if (e.usable) {
      if (gIcons) VqWinDrawCelFrame(gIcons, gPressed == k ? 4 : 3, px + 17, py + kPlaces[k].icon, kBlend);
      colour = gPressed == k && !gClosePressed ? 3 : 0;
    } else if (static_cast<i32>(e.level) == here) {
      if (gIcons) VqWinDrawCelFrame(gIcons, 0, px + 17, py + kPlaces[k].icon, kBlend);
      colour = 3;
    }
    VqWinDrawText(UIGetLevelName(e.level), px + 80, py + kPlaces[k].text, colour, 0);
  }
  const i32 mx = GetMouseX() - px, my = GetMouseY() - py;
  if (InClose(mx, my)) {
    const char16_t* label = T(kCloseLabel);
    const i32 w = VqWinGetTextWidth(label);
    GfxDrawRectangle(px + 287 - w / 2, py + 370, w + 7, 17, 0, 2);
    VqWinDrawText(label, px + 292 - w / 2, py + 385, 0, 0);
  }
  const char16_t* header = T(gUsable > 0 ? kHeaderUsable : kHeaderNone);
  VqWinDrawText(header, px + 160 - VqWinGetTextWidth(header) / 2, py + 48, 0, 0);
  // The usable entries' boxes as first drawn, for a real pointer to click.
  if (!gEntriesLogged && UnitPointsWanted()) {
    for (i32 k = 0; k < gCount; ++k)
      if (gEntries[k].usable)
        LogPrintf("Unit points: waypoint entry %d level %u drawn %d %d %d %d", k, gEntries[k].level, px + 18,
                  py + kPlaces[k].hit + 1, px + 17 + 280, py + kPlaces[k].hit + 30);
  }
  // Set on every full draw, so the boxes are logged on the first draw of an opening or not at all.
  gEntriesLogged = true;
}

void WaypointOnMouseDown(void* message) {
  if (MiniPanelIsOverShifted()) return;
  i32 x = 0, y = 0, sx = 0, sy = 0, w = 0, h = 0;
  Layout(message, &x, &y, &sx, &sy);
  Screen(&w, &h);
  // A press in the right half or in the strip along the bottom closes the panel. It isn't consumed
  // here, unlike the presses handled below.
  if (sx > w / 2 || sy > h - 49) {
    WaypointSendCancel();
    SetUIState(UIStateWaypoints, 1, 1);
    return;
  }
  const i32 tab = HitTab(x, y);
  if (tab >= 0) {
    if (static_cast<u32>(tab) != gTab) SoundPlayAtUnit(kSoundTab, nullptr, 0, 0, 0);
    WaypointSetActTab(static_cast<u32>(tab));
    FillEntries();
    CtrlPanelConsume(message);
    return;
  }
  // Clearing first keeps the close button and a row from being pressed together.
  ResetPressed();
  if (InClose(x, y)) {
    gClosePressed = true;
    SoundPlayAtUnit(kSoundPress, nullptr, 0, 0, 0);
  } else {
    gPressed = HitEntry(x, y);
    if (gPressed >= 0) SoundPlayAtUnit(kSoundPress, nullptr, 0, 0, 0);
  }
  CtrlPanelConsume(message);
}

void WaypointOnMouseUp(void* message) {
  if (MiniPanelIsOverShifted()) return;
  i32 x = 0, y = 0, sx = 0, sy = 0, w = 0, h = 0;
  Layout(message, &x, &y, &sx, &sy);
  Screen(&w, &h);
  if (sx > w || sy > h - 49) {
    ResetPressed();
    return;
  }
  if (gClosePressed && InClose(x, y)) {
    ResetPressed();
    SetUIState(UIStateWaypoints, 1, 0);
    WaypointSendCancel();
  } else if (gPressed >= 0 && HitEntry(x, y) == gPressed) {
    // Read before ResetPressed, which sets gPressed to -1 and would make the index invalid.
    const u32 level = gEntries[gPressed].level;
    ResetPressed();
    CtrlPanelConsume(message);
    SendCmdDD(WAYPOINT_MSG_TRAVEL, gObjectId, level);
    if (gWatcher) gWatcher(level);
    // Must precede SetUIState: the close hook would otherwise send a cancel after the travel
    // request.
    gCancelSent = true;
    SetUIState(UIStateWaypoints, 1, 0);
    SoundPlayAtUnit(kSoundTravel, nullptr, 0, 0, 0);
    return;
  }
  ResetPressed();
  CtrlPanelConsume(message);
}

void WaypointOnChar(void* message) {
  const MSGPARAMS* m = KMsgParams(message);
  // Character 9 (Tab) and Alt+F4 pass through unconsumed and leave the panel open; other messages
  // that arrive here close it.
  if (m->message == PLAT_WM_CHAR && m->wparam == 9) return;
  if (m->message == PLAT_WM_SYSKEYDOWN && m->wparam == 0x73) return;
  WaypointSendCancel();
  SetUIState(UIStateWaypoints, 1, 1);
  CtrlPanelConsume(message);
}

// The pointer is to the live array, which the next FillEntries overwrites.
i32 WaypointGetEntries(const WaypointEntry** entries, i32* usable) {
  if (entries) *entries = gEntries;
  if (usable) *usable = gUsable;
  return gCount;
}
u32 WaypointGetActTab() { return gTab; }
u32 WaypointGetObjectId() { return gObjectId; }
void WaypointSetTravelWatcher(WaypointTravelWatcher watcher) { gWatcher = watcher; }

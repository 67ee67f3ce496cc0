// The automap's drawing and options (see AutomapDraw.h).
#include "VqClient/UI/AutomapDraw.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Socket.h"
#include "Corbel/Src/StartOptions.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/Automap.h"
#include "VqClient/UI/AutomapFile.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/UIOverlays.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/hireportraits.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/CUnitName.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

// Draws the automap and keeps its mode, options, sprite sheets and marker colours. AutomapDraw
// first settles the layout, then draws the explored cells, which also fixes the map origin, and
// then places the unit markers, the remote party members and the text lines. The markers reuse
// that origin, so these steps must keep their order. The steps share file-level state: gMode and
// gScale set the size, gLayout the screen area, gOriginX and gOriginY the scroll position. Option
// setters write straight to the registry, and AutomapInit reads the values back.
constexpr const char* kProductKey = "Vharune II";
constexpr i32 kBossInventoryFlag = 37;  // the states table's "bossinv"

// These defaults hold until AutomapInit runs and equal the fallbacks it passes to LoadOption, so
// change both together.
struct Options {
  u32 fade = 0;
  u32 centers = 1;
  u32 party = 1;
  u32 partyNames = 1;
  u32 left = 1;
};
Options gOptions;
// Kept in memory only, unlike the options. Change it through AutomapSetMode, because gScale and
// the loaded sheets depend on it.
u32 gMode = AUTOMAP_MODE_FULL;
// Divisor from view pixels to map pixels: 10 for the full map, 20 for the small one. Cells are
// stored at scale 10 and drawn at x * 10 / gScale, so a cell at 100 comes out at 100 or 50 before
// the origin is subtracted.
i32 gScale = 10;
i32 gCentreX = 0, gCentreY = 0;

CelFile* gSheets[4] = {};

// The order is shared with the rows of kTriples in AutomapInitColors; a new marker needs a row at
// the same place, before MARKERS.
enum Marker { OWN, OTHER, CORPSE, PARTY, OWN_PET, PARTY_PET, NPC, PORTAL, MARKERS };
u8 gColours[MARKERS] = {};

// Layout of the last draw.
struct Layout {
  // hv is the height without the bottom 40 pixels. The map is centred vertically on hv, not on h.
  i32 w = 640, h = 480, hv = 440;
  i32 x0 = 0, y0 = 0;
  i32 markLeft = 0, markRight = 0, markTop = 0, markBottom = 0;
  bool left = true;
  bool hireIcons = false;
  // False until the first small-map draw after AutomapInit, which makes UpdateLayout recentre once
  // even if nothing else changed.
  bool known = false;
};
Layout gLayout;
i32 gOriginX = 0, gOriginY = 0;
i32 gShift = 0;
u32 gLastDrawn = 0;

void SaveOption(const char* name, u32 value) { KRegSaveValue(kProductKey, name, 0, value); }
// The value is stored as given, and the code that reads these switches takes any nonzero value as
// on.
void SetOption(u32* field, const char* name, u32 value) {
  *field = value;
  SaveOption(name, value);
}
u32 LoadOption(const char* name, u32 fallback) {
  u32 value = fallback;
  // Sets the fallback again, so a failed read returns it whatever the call left in value.
  if (!KRegLoadValue(kProductKey, name, 0, &value)) value = fallback;
  return value;
}

void FreeSheets() {
  for (CelFile*& sheet : gSheets) {
    if (sheet) FreeArchiveFile(sheet);
    sheet = nullptr;
  }
}

// Reloads all sheets for the current gMode, since the small map uses files with an S suffix. The
// old ones are released first, as the slots are about to be overwritten.
void LoadSheets() {
  FreeSheets();
  static const char* const kNames[4] = {"MaxiMap", "Act2Map", "Act4Map", "ExTnMap"};
  AutomapSheetFrames frames{{0, 0, 0, 0}};
  for (int s = 0; s < 4; ++s) {
    if (s == 3 && gMode != AUTOMAP_MODE_SMALL && !SysIsExpansionInstalled()) continue;
    const std::string name =
        std::string("DATA\\GLOBAL\\UI\\AutoMap\\") + kNames[s] + (gMode == AUTOMAP_MODE_SMALL ? "S" : "");
    gSheets[s] = LoadArchiveFile(name.c_str(), 0);
    // A sheet that did not load keeps a count of 0. These counts are the limits AutomapSlotLoad
    // checks stored frame numbers against.
    if (gSheets[s]) frames.frames[s] = static_cast<i32>(VqCMPCelFileGetFramesPerDir(gSheets[s]));
  }
  AutomapFileSetSheetFrames(frames);
}

// The view shift mode overrides the option: 1 forces the left side, 2 the right, and other values
// leave the choice to the player.
bool EffectiveLeft() {
  const u32 shift = ViewGetShiftMode();
  if (shift == 1) return true;
  if (shift == 2) return false;
  return gOptions.left != 0;
}

// Reads l.left but does not set it, so callers must store the side first. At 640x480 a small map
// on the right gets x0 = 426, y0 = 78 and a marker box from 418 to 639 across and 78 to 238 down.
void ComputeLayout() {
  Layout& l = gLayout;
  ClientGetScreenSize(&l.w, &l.h);
  l.hv = l.h - 40;
  l.hireIcons = HireIsShown() != 0;
  if (gMode == AUTOMAP_MODE_SMALL) {
    if (l.left) {
      l.x0 = 0;
      l.y0 = l.hireIcons ? 96 : 0;
    } else {
      l.x0 = l.w * 2 / 3;
      l.y0 = 78;
    }
    l.markLeft = l.x0 - 8;
    l.markRight = l.x0 + l.w / 3;
    l.markTop = l.y0;
    l.markBottom = l.y0 + l.h / 3;
  } else {
    l.x0 = l.y0 = 0;
    l.markLeft = -16;
    l.markRight = l.w;
    l.markTop = -16;
    l.markBottom = l.h;
  }
}

void UpdateLayout() {
  const bool left = EffectiveLeft();
  const bool icons = HireIsShown() != 0;
  // The centring offset depends on x0 and y0, so a small map that changes side or makes room for
  // the hireling icons must be recentred. This is forced even with centring off and discards an
  // offset set by hand. The comparison has to come before ComputeLayout, which refreshes
  // hireIcons.
  if (gMode == AUTOMAP_MODE_SMALL && (!gLayout.known || left != gLayout.left || icons != gLayout.hireIcons)) {
    gLayout.left = left;
    gLayout.hireIcons = icons;
    gLayout.known = true;
    AutomapRecenter(1);
  }
  gLayout.left = left;
  ComputeLayout();
}

struct Box {
  i32 left, right, top, bottom;
};

struct TreeDraw {
  CelFile* sheet;
  Box box;
  i32 halfW, halfH;
  u32 general;
  GfxClipRect clip;
};

void DrawNode(const AutomapCell* c, TreeDraw* d) {
  const i32 sx = c->x * 10 / gScale - gOriginX;
  const i32 sy = c->y * 10 / gScale - gOriginY;
  // Only x is tested here, because DrawTree has already kept y inside the box.
  if (sx < d->box.left || sx > d->box.right) return;
  CelContext context{};
  context.hCel = d->sheet;
  context.nFrame = static_cast<u32>(c->frame);
  // A frame the sheet does not have is skipped and not counted in gLastDrawn.
  if (!VqCMPCelContextIsValid(&context)) return;
  DrawImageClipped(&context, sx, sy, &d->clip, AutomapGetCellDrawMode(sx + d->halfW, sy + d->halfH, d->general));
  ++gLastDrawn;
}

// In order, y first: rows above the box are skipped with their left side,
// the walk ends below it.
void DrawTree(const AutomapCell* c, TreeDraw* d) {
  // Only left children recurse; right children are followed in the loop, which saves stack depth
  // on long right-hand runs. Dividing by gScale keeps the y order, so whole subtrees can be
  // skipped on the scaled value.
  while (c) {
    const i32 sy = c->y * 10 / gScale - gOriginY;
    if (sy < d->box.top) {
      c = c->right;
      continue;
    }
    if (sy > d->box.bottom) {
      DrawTree(c->left, d);
      return;
    }
    DrawTree(c->left, d);
    DrawNode(c, d);
    c = c->right;
  }
}

// Clip limits are inclusive. The small map's clip is a fixed 280 by 226 pixels, not a third of the
// screen: at width 640 on the right it spans 359 to 638 across and 57 to 282 down.
GfxClipRect MapClip() {
  const Layout& l = gLayout;
  if (gMode != AUTOMAP_MODE_SMALL) return GfxClipRect{0, l.w - 1, 0, l.h - 1};
  const i32 left = l.left ? 0 : l.w - 281;
  const i32 top = l.left ? (l.hireIcons ? 75 : -21) : 57;
  return GfxClipRect{left, left + 279, top, top + 225};
}

void DrawCells() {
  const Layout& l = gLayout;
  gShift = 0;
  if (gMode != AUTOMAP_MODE_SMALL) {
    const u32 shift = ViewGetShiftMode();
    // The map moves into the half left free by an open panel. At width 640 mode 1 gives -160,
    // which raises gOriginX by 160 and so draws everything 160 pixels further left.
    if (shift == 1) gShift = -l.w / 4;
    if (shift == 2) gShift = l.w / 4;
  }
  // The origin is set before the early return below, since the markers need it even when there is
  // no level or general sheet. At width 640 with no shift or offset, a raw origin of 0 gives 0 -
  // 320 + 40 = -280, so map x 0 lands on screen x 280.
  gOriginX = ViewGetRawOriginX() / gScale - l.w / 2 - gShift + gCentreX + 40;
  gOriginY = ViewGetRawOriginY() / gScale - l.hv / 2 + gCentreY + 15;
  AutomapLevel* level = AutomapGetCurrentLevel();
  if (!level || !gSheets[0]) return;
  const bool small = gMode == AUTOMAP_MODE_SMALL;
  TreeDraw d{};
  d.sheet = gSheets[0];
  // The box reaches past the visible area because a cell is placed by one point while its image
  // extends beyond it; the clip trims the overlap.
  d.box = small ? Box{l.x0 - 8, l.w / 3 + l.x0 + 8, l.y0 - 16, l.hv / 3 + l.y0 + 16}
                : Box{-16, l.w + 16, -32, l.hv + 32};
  d.halfW = small ? 4 : 8;
  d.halfH = small ? 8 : 16;
  d.general = 1;
  d.clip = MapClip();
  for (i32 t = AUTOMAP_TREE_FLOORS; t <= AUTOMAP_TREE_UNITS; ++t) DrawTree(level->trees[t], &d);
  static const struct {
    i32 w, h;
  } kMargins[4] = {{0, 0}, {160, 100}, {136, 90}, {180, 170}};
  // The town tree may use a sheet of its own with much larger pieces, so the box grows and the
  // half sizes change. For sheet 1 on the full map the left limit goes from -16 to -176 and halfW
  // becomes 80. Any other sheet number keeps the general sheet, while a listed sheet that is not
  // loaded leaves the town tree undrawn.
  const u32 sheet = level->sheet;
  if (sheet >= 1 && sheet <= 3) {
    if (!gSheets[sheet]) return;
    d.sheet = gSheets[sheet];
    d.box.left -= kMargins[sheet].w;
    d.box.right += kMargins[sheet].w;
    d.box.top -= kMargins[sheet].h;
    d.box.bottom += kMargins[sheet].h;
    d.halfW = kMargins[sheet].w / 2;
    d.halfH = kMargins[sheet].h / 2;
    // Tells AutomapGetCellDrawMode to leave these large pieces out of the distance fade.
    d.general = 0;
  }
  DrawTree(level->trees[AUTOMAP_TREE_TOWN], &d);
}

// Takes at most max bytes, and null gives an empty string. The cast to unsigned char matters for
// bytes from 0x80 up: 0xE9 becomes 0x00E9 instead of being sign-extended to 0xFFE9.
std::u16string Widen(const char* text, size_t max) {
  std::u16string out;
  for (size_t i = 0; text && text[i] && i < max; ++i) out.push_back(static_cast<unsigned char>(text[i]));
  return out;
}

// A monster that carries a player's inventory (a shape-shifted form's boss
// state) is marked as that player.
Unit* BossInventoryOwner(Unit* monster) {
  if ((monster->dwFlagsEx & UNIT_FLAG_EX_TRANSFORMED) || !StatsUnitHasStateFlag(monster, kBossInventoryFlag))
    return nullptr;
  return UnitGetOwnerUnit(monster);
}

// Draws a closed outline of 12 points, 16 pixels wide and 8 high, around (x, y). With smallMove
// the cross shifts by (-1, +5) on the small map only.
void DrawCross(i32 x, i32 y, u8 colour, bool smallMove) {
  static const i32 kPoints[12][2] = {{0, -2}, {4, -4}, {8, -2}, {4, 0}, {8, 2},   {4, 4},
                                     {0, 2},  {-4, 4}, {-8, 2}, {-4, 0}, {-8, -2}, {-4, -4}};
  if (smallMove && gMode == AUTOMAP_MODE_SMALL) {
    x -= 1;
    y += 5;
  }
  for (int i = 0; i < 12; ++i) {
    // The modulo joins the last point back to the first.
    const int j = (i + 1) % 12;
    DrawLine(x + kPoints[i][0], y + kPoints[i][1], x + kPoints[j][0], y + kPoints[j][1], colour, 255);
  }
}

void DrawLabel(const char16_t* text, i32 x, i32 y, u32 colour) {
  if (!text || !*text) return;
  std::u16string cut(text);
  // Labels are limited to 22 characters, and a colour outside 0 to 12 falls back to 0.
  if (cut.size() > 22) cut.resize(22);
  if (colour >= 13) colour = 0;
  const FontId previous = VqWinSetFont(6);
  VqWinDrawText(cut.c_str(), x, y - 10, colour, 1);
  // Restores the caller's font, so later text is not drawn in the label font.
  VqWinSetFont(previous);
}

bool InMarkerBox(i32 x, i32 y) {
  const Layout& l = gLayout;
  return x >= l.markLeft && x <= l.markRight && y >= l.markTop && y <= l.markBottom;
}

void DrawUnit(Unit* unit) {
  if (unit->eType == UNIT_PLAYER && ClientUnitIsDead(unit)) return;
  const u32 colour = AutomapGetUnitMarkerColor(unit);
  // Must be tested on the full 32 bits, before the cast to u8 below: 0 is a valid palette index
  // and must not be mistaken for no marker.
  if (colour == AUTOMAP_NO_COLOUR) return;
  // Same scale and origin as the cells, plus a fixed offset of (+8, -8) that the remote party
  // members also get.
  const i32 x = UnitGetPixelX(unit) / gScale - gOriginX + 8;
  const i32 y = UnitGetPixelY(unit) / gScale - gOriginY - 8;
  if (!InMarkerBox(x, y)) return;
  // This object is shown by its name alone, without a cross.
  if (unit->eType == UNIT_OBJECT && unit->dwClassId == 267 && gOptions.partyNames) {
    DrawLabel(StringTableGetString(3315), x, y, 0);
    return;
  }
  if (unit->eType == UNIT_PLAYER && unit != GetPlayerUnit() && !gOptions.party) {
    const u16 own = RosterGetUnitPartyId(GetPlayerUnit());
    // With the party option off only party members are hidden; other players keep their cross.
    // 0xFFFF means no party, so two players without one do not count as members of the same party.
    if (own != 0xFFFF && RosterGetUnitPartyId(unit) == own) return;
  }
  DrawCross(x, y, static_cast<u8>(colour), true);
  if (!gOptions.partyNames) return;
  if (unit->eType == UNIT_MONSTER) {
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
    // Monsters that can be talked to are labelled by their own name; one that stands for a player
    // is labelled with that player's name, and only while the party option is on.
    if (row && (row->dwFlags & (1u << MONSTATS_FLAG_INTERACT))) {
      DrawLabel(ClientUnitGetName(unit), x, y, 4);
    } else if (Unit* owner = BossInventoryOwner(unit); owner && owner->eType == UNIT_PLAYER && gOptions.party) {
      DrawLabel(Widen(RosterGetUnitName(owner), 64).c_str(), x, y, 1);
    }
  } else if (unit->eType == UNIT_PLAYER && unit != GetPlayerUnit() && gOptions.party) {
    const u16 own = RosterGetUnitPartyId(GetPlayerUnit());
    const bool member = own != 0xFFFF && RosterGetUnitPartyId(unit) == own;
    const char* name = RosterGetUnitName(unit);
    std::u16string wide;
    for (const char* c = name; c && *c; ++c) wide.push_back(static_cast<unsigned char>(*c));
    DrawLabel(wide.c_str(), x, y, member ? 2 : 1);
  }
}

// Works in two passes: units in the rooms around the player come from the room lists, then party
// members without a client unit come from the roster.
void DrawUnitsAndParty(GameRoom* room) {
  GameRoom** near = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &near, &count);
  for (u32 i = 0; near && i < count; ++i) {
    Unit** head = near[i] ? DungeonGetRoomUnitList(near[i]) : nullptr;
    for (Unit* unit = head ? *head : nullptr; unit; unit = unit->ptRoomNext) DrawUnit(unit);
  }
  if (!gOptions.party) return;
  // The first roster entry is taken as the local player, and the loop below starts after it.
  RosterEntry* own = RosterNext(nullptr);
  if (!own || RosterGetSharedPartyId(own) == 0xFFFF) return;
  const i32 act = DungeonGetActFromLevelId(DungeonGetLevelId(room));
  for (RosterEntry* e = RosterNext(own); e; e = RosterNext(e)) {
    // A member whose unit exists on this client is left out here, so that it does not get a second
    // cross from its roster position.
    if (e->partyId != own->partyId || FindClientUnit(e->id, UNIT_PLAYER)) continue;
    // Members in another act are left out, since their position does not belong on this map.
    if (DungeonGetActFromLevelId(static_cast<i32>(e->area)) != act) continue;
    u32 mx = 0, my = 0;
    RosterGetMapPosition(e, &mx, &my);
    i32 x = static_cast<i32>(mx), y = static_cast<i32>(my);
    // Roster positions are game coordinates and must become pixels before they can be scaled like
    // the units' positions.
    DungeonGameToScreenCoords(&x, &y);
    x = x / gScale - gOriginX + 8;
    y = y / gScale - gOriginY - 8;
    if (!InMarkerBox(x, y)) continue;
    DrawCross(x, y, gColours[PARTY], false);
    if (gOptions.partyNames) {
      std::u16string wide;
      for (const char* c = RosterGetDisplayName(e); c && *c; ++c) wide.push_back(static_cast<unsigned char>(*c));
      DrawLabel(wide.c_str(), x, y, 2);
    }
  }
}

// Builds the lines from top to bottom; a line whose text is missing is usually left out, so
// callers must not rely on fixed positions. The password appears only when there is a game name or
// a server address.
std::vector<std::u16string> TextLines(GameRoom* room) {
  std::vector<std::u16string> lines;
  const StartOptions* options = ClientGetStartOptions();
  const char* gameName = options ? options->gameName : "";
  const char* serverIp = options ? options->serverIp : "";
  if (gameName[0] || serverIp[0]) {
    if (gameName[0]) {
      const char16_t* label = StringTableGetString(4181);
      lines.push_back(std::u16string(label ? label : u"") + Widen(gameName, 24));
    }
    const char* password = options ? startfields::Password(const_cast<StartOptions*>(options)) : "";
    if (password[0]) {
      const char16_t* label = StringTableGetString(4182);
      lines.push_back(std::u16string(label ? label : u"") + Widen(password, 24));
    }
  }
  if (const char16_t* level = UIGetLevelName(static_cast<u32>(DungeonGetLevelId(room)))) lines.push_back(level);
  {
    char version[32];
    // The %c prints 100 as the letter d, so the line reads "v 1.14d".
    std::snprintf(version, sizeof(version), "v %d.%d%c", 1, 14, 100);
    lines.push_back(Widen(version, sizeof(version)));
  }
  const u8 difficulty = ClientGetDifficulty();
  // Difficulty 0 adds no line.
  if (difficulty == 1 || difficulty == 2) {
    const char16_t* format = StringTableGetString(4183);
    const char16_t* name = StringTableGetString(difficulty == 1 ? 5155 : 5154);
    std::u16string f = format ? format : u"%s";
    std::u16string line;
    const size_t at = f.find(u"%s");
    // Puts the name in place of the first %s by hand, so the table text is never used as a printf
    // format. With "A %s B" the marker is at 2, and the parts "A " and " B" surround the name. A
    // text without %s is kept unchanged.
    line = at == std::u16string::npos ? f : f.substr(0, at) + (name ? name : u"") + f.substr(at + 2);
    // A long table text is cut to the line's buffer, not fatal.
    if (line.size() >= 300) line.resize(299);
    lines.push_back(line);
  }
  const u32 type = ClientGetGameType();
  if (type == 6 || type == 8) lines.push_back(Widen(SockGetLocalAddress(), 64));
  if (ClientIsExpansionGame())
    if (const char16_t* exp = StringTableGetString(22730)) lines.push_back(exp);
  return lines;
}

void DrawTextLines(GameRoom* room) {
  const Layout& l = gLayout;
  const std::vector<std::u16string> lines = TextLines(room);
  const int n = static_cast<int>(lines.size());
  // The font must be set before the widths are measured, as each line is right-aligned by its
  // width to end 16 pixels from the screen edge. Lines are 16 pixels apart from y = 24, so the
  // third sits at 56.
  const FontId previous = VqWinSetFont(1);
  for (int i = 0; i < n; ++i)
    VqWinDrawText(lines[i].c_str(), l.w - 16 - VqWinGetTextWidth(lines[i].c_str()), 24 + 16 * i, 4, 0);
  VqWinSetFont(previous);
}

bool IsPartyMember(Unit* unit) {
  const u16 own = RosterGetUnitPartyId(GetPlayerUnit());
  return own != 0xFFFF && RosterGetUnitPartyId(unit) == own;
}

}  // namespace

void AutomapInit() {
  AutomapCellsInit();
  gOptions.fade = LoadOption("AutoMapFade", 0);
  gOptions.centers = LoadOption("AutoMap Centers", 1);
  gOptions.party = LoadOption("AutoMap Party", 1);
  gOptions.partyNames = LoadOption("AutoMap Party Names", 1);
  gOptions.left = LoadOption("AutoMap Left", 1);
  // Worked out from gMode again, because the mode survives a shutdown and may already be small.
  gScale = gMode == AUTOMAP_MODE_SMALL ? 20 : 10;
  // Resetting the layout clears known, so the next small-map draw recentres.
  gLayout = Layout{};
  LoadSheets();
}

void AutomapShutdown() {
  AutomapCellsShutdown();
  FreeSheets();
  // With zero counts AutomapLoadLevel leaves the files alone until sheets are loaded again.
  AutomapFileSetSheetFrames(AutomapSheetFrames{{0, 0, 0, 0}});
}

void AutomapDraw() {
  // Cleared before the early return, so a draw that shows nothing reports 0 cells.
  gLastDrawn = 0;
  Unit* player = GetPlayerUnit();
  GameRoom* room = player ? UnitGetRoom(player) : nullptr;
  if (!ClientGetCurrentAct() || !room) return;
  UpdateLayout();
  DrawCells();
  DrawUnitsAndParty(room);
  DrawTextLines(room);
  // Runs that log their unit points see the map drawn (on a change).
  static u32 lastLogged = ~0u;
  if (UnitPointsWanted() && gLastDrawn != lastLogged) {
    lastLogged = gLastDrawn;
    LogPrintf("Unit points: automap drawn %u cells", gLastDrawn);
  }
}

u32 AutomapGetMode() { return gMode; }
void AutomapSetMode(u32 mode) {
  if (mode == gMode) return;
  // Any value other than the small mode becomes the full one. gMode and gScale must change before
  // the two calls below, which read the new mode to pick the files and the layout.
  gMode = mode == AUTOMAP_MODE_SMALL ? AUTOMAP_MODE_SMALL : AUTOMAP_MODE_FULL;
  gScale = gMode == AUTOMAP_MODE_SMALL ? 20 : 10;
  LoadSheets();
  AutomapRecenter(1);
}

void AutomapRecenter(u32 force) {
  if (!gOptions.centers && !force) return;
  // Refreshes the layout itself, because it can be called between draws, when x0 and y0 may still
  // belong to the old mode or side.
  gLayout.left = EffectiveLeft();
  ComputeLayout();
  const Layout& l = gLayout;
  if (gMode == AUTOMAP_MODE_SMALL) {
    // At 640x480 this is 213 - 0 - 16 = 197 on the left and 213 - 426 - 16 = -229 on the right.
    // The difference of 426 is x0, so the right-hand map is the same picture moved over by x0.
    gCentreX = l.w / 3 - l.x0 - 16;
    gCentreY = l.h / 3 - l.y0 - 16;
  } else {
    gCentreX = gCentreY = 0;
  }
}

void AutomapGetCentreOffset(i32* x, i32* y) {
  if (x) *x = gCentreX;
  if (y) *y = gCentreY;
}
void AutomapSetCentreOffset(i32 x, i32 y) {
  gCentreX = x;
  gCentreY = y;
}

u32 AutomapGetFade() {
  // Reading the fade on the small map also changes it from 1 to 0 in memory, but the registry
  // keeps the 1 until a setter runs.
  if (gMode == AUTOMAP_MODE_SMALL && gOptions.fade == 1) gOptions.fade = 0;
  return gOptions.fade;
}
void AutomapSetFade(u32 fade) {
  // The small map has no distance fade: 1 steps on to the next value.
  if (gMode == AUTOMAP_MODE_SMALL && fade == 1) fade = gOptions.fade > 0 ? 0 : 2;
  gOptions.fade = fade;
  SaveOption("AutoMapFade", fade);
}
u32 AutomapGetCenters() { return gOptions.centers; }
void AutomapSetCenters(u32 on) { SetOption(&gOptions.centers, "AutoMap Centers", on); }
u32 AutomapGetParty() { return gOptions.party; }
void AutomapSetParty(u32 on) { SetOption(&gOptions.party, "AutoMap Party", on); }
u32 AutomapGetPartyNames() { return gOptions.partyNames; }
void AutomapSetPartyNames(u32 on) { SetOption(&gOptions.partyNames, "AutoMap Party Names", on); }
u32 AutomapGetLeft() { return gOptions.left; }
void AutomapSetLeft(u32 on) { SetOption(&gOptions.left, "AutoMap Left", on); }

// Stores palette indices, not colours, so it has to run again whenever the palette changes.
void AutomapInitColors() {
  static const u8 kTriples[MARKERS][3] = {{0, 0, 255},    {255, 0, 0},     {255, 0, 255},   {0, 255, 0},
                                          {68, 112, 116}, {72, 160, 52},   {244, 244, 244}, {244, 244, 0}};
  for (int i = 0; i < MARKERS; ++i) gColours[i] = VqWinGetNearestPaletteIndex(kTriples[i][0], kTriples[i][1], kTriples[i][2]);
}

std::vector<std::u16string> AutomapGetTextLines(GameRoom* room) { return room ? TextLines(room) : std::vector<std::u16string>{}; }

// Decides both the colour and whether a unit is marked at all; DrawUnit only adds the position,
// dead-player and party checks.
u32 AutomapGetUnitMarkerColor(Unit* unit) {
  if (!unit) return AUTOMAP_NO_COLOUR;
  switch (unit->eType) {
    case UNIT_PLAYER:
      if (unit->dwMode == 17) return gColours[CORPSE];
      if (unit == GetPlayerUnit()) return gColours[OWN];
      return IsPartyMember(unit) ? gColours[PARTY] : gColours[OTHER];
    case UNIT_MONSTER: {
      if (unit->dwMode == 12 || (unit->dwFlags & (1u << 21))) return AUTOMAP_NO_COLOUR;
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
      if (row && (row->dwFlags & (1u << MONSTATS_FLAG_INTERACT))) {
        if (unit->dwClassId >= 537 && unit->dwClassId <= 539) return AUTOMAP_NO_COLOUR;
        return gColours[NPC];
      }
      // Comes before the pet check, so a monster standing for a player gets the colour of other
      // players.
      if (BossInventoryOwner(unit)) return gColours[OTHER];
      const u32 relation = RosterPetGetAutomapRelation(unit->dwUnitId);
      if (relation == 1) return gColours[OWN_PET];
      if (relation == 2) return gOptions.party ? gColours[PARTY_PET] : AUTOMAP_NO_COLOUR;
      return AUTOMAP_NO_COLOUR;
    }
    case UNIT_OBJECT: {
      if (unit->dwClassId == 59) return gColours[PORTAL];
      if (unit->dwClassId == 60) {
        // The portal marker is withheld for this class on the listed levels.
        const i32 level = DungeonGetLevelId(UnitGetRoom(unit));
        for (i32 no : {111, 112, 117, 125, 126, 127})
          if (level == no) return AUTOMAP_NO_COLOUR;
        return gColours[PORTAL];
      }
      // Colour 0 rather than AUTOMAP_NO_COLOUR, so that DrawUnit goes on to the label.
      if (unit->dwClassId == 267) return 0;
      return AUTOMAP_NO_COLOUR;
    }
    default:
      return AUTOMAP_NO_COLOUR;
  }
}

// Uses gShift and gLayout from the current draw, so outside a draw the answer belongs to the last
// one.
u32 AutomapGetCellDrawMode(i32 px, i32 py, u32 generalSheet) {
  const u32 fade = AutomapGetFade();
  const bool small = gMode == AUTOMAP_MODE_SMALL;
  switch (fade) {
    case 1: {
      if (small || !generalSheet) return 5;
      const i32 cx = gLayout.w / 2 + gShift, cy = gLayout.hv / 2 - 10;
      const i32 dx = std::abs(px - cx), dy = std::abs(py - cy);
      if (dx > 140 || dy > 140) return 5;
      const i32 hi = std::max(dx, dy), lo = std::min(dx, dy);
      // Approximates the distance without a square root, as the larger side plus half the smaller.
      // An offset of (60, 40) gives (120 + 40) / 2 = 80 and mode 1; (140, 10) gives 145 and mode
      // 2.
      const i32 d = (2 * hi + lo) / 2;
      if (d < 50) return 0;
      if (d < 100) return 1;
      if (d < 150) return 2;
      return 5;
    }
    case 2:
      return 1;
    case 3: {
      Unit* player = GetPlayerUnit();
      // Without a player the act is -1, which falls through to mode 5.
      const i32 act = player ? DungeonGetActFromLevelId(DungeonGetLevelId(UnitGetRoom(player))) : -1;
      if (act == 0 || act == 2) return small ? 1 : 2;
      return 5;
    }
    default:
      return 5;
  }
}

u32 AutomapGetLastDrawnCells() { return gLastDrawn; }

// The hover information of the unit under the cursor (see Hover.h).
#include "VqClient/UI/Hover.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqClient/UI/uiactions.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/UIOverlays.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/invtext.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/MonUnique.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/CUnitName.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/Object.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "media/VqGfx.h"

namespace {

// String table ids, turned into text through Str wherever they are used.
constexpr u16 kSeparator = 3995, kLineEnd = 3998, kListSeparator = 3852;
// A wDescStr equal to kNoDesc counts as no description, so no title text is taken from it.
constexpr u16 kDeadWord = 2315, kNoDesc = 5382, kDemon = 10078, kUndead = 10077;
constexpr u32 kMonsterDead = 12, kPlayerDead = 17;
// Measured with UnitGetDistance; a warp at exactly 100 still shows its name, one at 101 does not.
constexpr u32 kWarpReach = 100;

// A resistance stat that counts as an immunity from 100 upward, with the string and colour of its
// entry in the line.
struct Immunity {
  i32 stat;
  u16 string;
  u32 colour;
};
// The order here is the order of the names in the immunity line.
constexpr Immunity kImmunities[] = {{36, 10085, 4}, {37, 10086, 8}, {39, 10081, 1},
                                    {41, 10083, 9}, {43, 10082, 3}, {45, 10084, 2}};


// An empty text means there is nothing to draw, whatever the colour holds.
struct Line {
  char16_t text[HOVER_TITLE_CHARS] = {};
  u32 colour = 0;
};
// Filled while a hovered monster is processed and drawn later by UIDrawHoverTitles and
// UIDrawMonsterTitle. The colour of gModifier is not used, since UIDrawMonsterTitle works it out
// again from the unit.
Line gTitle, gModifier, gImmunity;
// A label set by UIShowUnitNameLabel and held until UIDrawNameLabel draws and empties it.
struct Deferred {
  char16_t text[HOVER_LABEL_CHARS] = {};
  i32 x = 0, y = 0;
} gLabel;
// Screen position shared by the Show functions. Anchor sets it for one unit and some helpers then
// shift it in place, so it must be set again for each unit.
i32 gAnchorX = 0, gAnchorY = 0;

// UIDrawMonsterInfo gives these classes colour 4 after its other colour rules, so it wins even
// over the dead colour.
bool IsBossColourClass(u32 cls) {
  return cls == 211 || cls == 229 || cls == 242 || cls == 243 || cls == 333 || cls == 544 || cls == 570 ||
         (cls >= 704 && cls <= 709);
}

// Turns a missing string into an empty one, so callers can append the result without a null test.
const char16_t* Str(u16 id) {
  const char16_t* s = StringTableGetString(id);
  return s ? s : u"";
}

// Replaces the contents of out, where TextAppend would add to them; size counts characters, not
// bytes.
void Put(char16_t* out, u32 size, const char16_t* text) {
  if (!size) return;
  out[0] = 0;
  TextAppend(out, size, text ? text : u"");
}

// Leaves out terminated whatever the conversion does; a null utf8 gives an empty text.
void Widen(char16_t* out, u32 size, const char* utf8) {
  if (!size) return;
  out[0] = 0;
  if (utf8) Unicode::utf8ToUnicode(out, utf8, size);
  out[size - 1] = 0;
}

std::string Utf8(const char16_t* text) {
  char out[1024] = {};
  if (text) Unicode::toUtf(out, text, sizeof(out));
  return out;
}

bool Dead(Unit* monster) { return monster->dwMode == kMonsterDead; }

bool NpcBusy() {
  u32 id = 0;
  return NpcMenuGetActiveNpcId(&id) != 0 || TextIsNpcSpeechShown() != 0;
}

// ~0u stands for no local player.
u32 Own() {
  Unit* player = GetPlayerUnit();
  return player ? player->dwUnitId : ~0u;
}

// 640 by 480 is set first and stays if the call below leaves the values alone.
void ScreenSize(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}

const MonStatsRecord* MonRow(Unit* monster) {
  return DataTablesGetMonStatsRecord(static_cast<i32>(monster->dwClassId));
}

// Screen y grows downward, so taking the height off moves the text up, above the monster. Without
// a record the anchor stays as it is.
void LowerByPixHeight(Unit* monster) {
  if (const MonStats2Record* row = DataTablesGetMonStats2Record(static_cast<i32>(monster->dwClassId)))
    gAnchorY -= row->nPixHeight;
}

// The run log follows what the hover text shows, one line per change.
void LogHover(Unit* unit) {
  // An empty line is remembered too but not logged, so hovering the same unit again after a gap
  // gives a new log line.
  static std::string last;
  i32 x = 0, y = 0;
  u32 colour = 0, centre = 0;
  // Reads back what was really set as hover text, so every Show function is logged without code of
  // its own.
  const char16_t* text = VqWinGetHoverText(&x, &y, &colour, &centre);
  std::string line;
  if (unit && text && text[0])
    line = std::to_string(unit->eType) + ":" + std::to_string(unit->dwUnitId) + " \"" + Utf8(text) + "\" fill " +
           std::to_string(VqWinGetHoverFill()) + " colour " + std::to_string(colour);
  if (line == last) return;
  last = line;
  if (!line.empty()) ClientLogEvent("hover %s", line.c_str());
}

// Index 0 is the title or modifier line, index 1 the immunity line. Each slot logs only on change,
// and an empty text resets it so the same line can be logged again later.
void LogTitle(u32 index, const char16_t* text, u32 colour) {
  static std::string last[2];
  const std::string line = text && text[0] ? "\"" + Utf8(text) + "\" colour " + std::to_string(colour) : "";
  if (line == last[index]) return;
  last[index] = line;
  if (!line.empty()) ClientLogEvent("title %s", line.c_str());
}

// The anchor of a unit on the screen; false when perspective drawing cannot
// place it.
bool Anchor(Unit* unit) {
  // The range test has to pass before projecting; on false the anchor keeps its old value and the
  // caller must show nothing.
  if (VqGfxIsPerspectiveOn()) {
    const i32 px = static_cast<i32>(UnitGetPreciseX(unit)), py = static_cast<i32>(UnitGetPreciseY(unit));
    if (!VqGfxProjectPointInRange(px, py)) return false;
    i32 sx = 0, sy = 0;
    PerspectiveProject(px, py, 0, &sx, &sy);
    i32 w, h;
    ScreenSize(&w, &h);
    // The projection is moved a quarter of the screen to match the shifted view: at width 640,
    // mode 1 moves it 160 pixels left and mode 2 160 right.
    const u32 shift = ViewGetShiftMode();
    if (shift == 1) sx -= w / 4;
    else if (shift == 2) sx += w / 4;
    gAnchorX = sx;
    gAnchorY = sy + 16;
    return true;
  }
  // Without perspective the anchor is the unit's pixel position relative to the view origin, and
  // this cannot fail.
  gAnchorX = UnitGetPixelX(unit) - ViewGetOriginX();
  gAnchorY = UnitGetPixelY(unit) - ViewGetOriginY();
  return true;
}

void EmptyMonsterLines() {
  gTitle.text[0] = 0;
  gImmunity.text[0] = 0;
  gModifier.text[0] = 0;
}

// Picks between a bare name label, a pet label with its owner's name, and the full monster
// information.
void ShowMonster(Unit* monster) {
  const u32 cls = monster->dwClassId;
  if (cls == 417 || cls == 418) {
    // The name is set from the record first, because the label asks for the unit's name right
    // after.
    if (const MonStatsRecord* row = MonRow(monster)) MonsterSetName(monster, Str(row->wNameStr));
    UIShowUnitNameLabel(monster, false);
    EmptyMonsterLines();
    return;
  }
  // Only the name is shown; the three lines are emptied so that nothing from another monster is
  // drawn with it.
  if (UnitTestFlag(monster, 0x200)) {
    UIShowUnitNameLabel(monster, false);
    EmptyMonsterLines();
    return;
  }
  if (cls == 356) {
    char16_t text[128] = {};
    // Colour 3 marks "nothing written". UIGetPetLabel only writes 0 or 1, and returns true without
    // writing for a pet in mode 0 or 12, so such a pet shows no label at all.
    u32 fill = 0, colour = 3;
    if (!UIGetPetLabel(monster, text, &fill, &colour)) {
      UIDrawMonsterInfo(monster);
    } else if (colour != 3) {
      VqWinSetHoverTextFill(text, gAnchorX, gAnchorY - 72, colour, 1, fill);
    }
    return;
  }
  UIDrawMonsterInfo(monster);
}

// The subclass bits are tested in the order 0x04, 0x80, 0x40, and the first one set decides the
// text.
void ShowObject(Unit* object) {
  if (NpcBusy()) return;
  const i32 offset = ObjectGetNameOffset(object);
  // A class id outside the table gives subclass 0, which shows the plain object name.
  const ObjectsRecord* row = object->dwClassId >= 0 && object->dwClassId < DataTablesGetObjectsCount()
                                 ? DataTablesGetObjectsRecord(object->dwClassId)
                                 : nullptr;
  const u8 sub = row ? row->nSubClass : 0;
  char16_t text[512] = {};
  if (sub & 0x04) {
    const auto* data = static_cast<const ObjectData*>(object->uTypeData);
    Put(text, sizeof(text) / 2, UIGetLevelName(data ? data->nObjectCode1 : 0));
    const u32 type = ClientGetGameType();
    // Outside game types 0 and 1 the owner's name follows in brackets, taken from the roster first
    // and from the object itself if the roster has none.
    if (type != 0 && type != 1) {
      const char* owner = RosterGetPortalOwnerName(object->dwUnitId);
      if (!owner || !owner[0]) owner = ObjectClientGetOwnerName(object);
      if (owner && owner[0]) {
        char narrow[160];
        std::snprintf(narrow, sizeof(narrow), " (%s) ", owner);
        char16_t wide[128];
        Widen(wide, 128, narrow);
        TextAppend(text, sizeof(text) / 2, wide);
      }
    }
  } else if (sub & 0x80) {
    return;
  } else if (sub & 0x40) {
    // The object's name and the name of the level it stands in, joined by the two separator
    // strings; without a room nothing is shown.
    GameRoom* room = UnitGetRoom(object);
    if (!room) return;
    Put(text, sizeof(text) / 2, ClientUnitGetName(object));
    TextAppend(text, sizeof(text) / 2, Str(kSeparator));
    TextAppend(text, sizeof(text) / 2, Str(kLineEnd));
    if (const LevelsRecord* level = DataTablesGetLevelsRecord(DungeonGetLevelId(room)))
      if (const char16_t* name = StringTableGetTextByKey(level->szLevelName)) TextAppend(text, sizeof(text) / 2, name);
  } else {
    Put(text, sizeof(text) / 2, ClientUnitGetName(object));
  }
  VqWinSetHoverText(text, gAnchorX, gAnchorY + offset, 0, 1);
}

// Shows the name of the level a warp leads to, in the middle of its selection box. Each lookup
// depends on the one before, and a failed one ends with no text.
void ShowWarp(Unit* tile) {
  GameRoom* room = UnitGetRoom(tile);
  DrlgRoom* drlg = room ? DungeonGetDrlgRoom(room) : nullptr;
  if (!drlg) return;
  // A warp that leads nowhere yet has no level to name.
  GameRoom* far = DrlgGetWarpDestination(drlg, tile->dwClassId, nullptr, nullptr);
  const i32 levelId = far ? DungeonGetLevelId(far) : -1;
  const LevelsRecord* level = levelId >= 0 ? DataTablesGetLevelsRecord(levelId) : nullptr;
  const LvlWarpRecord* warp = level ? ClientRoomTileWarp(tile) : nullptr;
  if (!warp) return;
  char16_t text[200] = {};
  const char16_t* name = level->wszLevelName;
  // Level 8 has two names, chosen by the state of quest 1, instead of the one in its record.
  if (levelId == 8) name = Str(ClientGetQuestState(1) ? 5086 : 5085);
  Put(text, 200, name);
  // The box is relative to the anchor: nSelectX -20 with nSelectDX 60 puts the text 10 pixels
  // right of it.
  VqWinSetHoverText(text, warp->nSelectX + warp->nSelectDX / 2 + gAnchorX, warp->nSelectY + warp->nSelectDY / 2 + gAnchorY,
                    0, 1);
}

// Later tests override earlier ones: quality, then quest, then the listed codes, then type 74.
u32 ItemColour(Unit* item) {
  u32 colour = 0;
  switch (ITEMSGetQuality(item)) {
    case 4: colour = 3; break;
    case 5: colour = 2; break;
    case 6: colour = 9; break;
    case 7: colour = 4; break;
    case 8: colour = 8; break;
    case 9: colour = 10; break;
    // The two flags matter only for qualities outside 4 to 9.
    default: colour = ITEMSDataTestFlags(item, 0x800) || ITEMSDataTestFlags(item, 0x400000) ? 5 : 0;
  }
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  // Compares all four bytes of the code, so three-letter codes need their trailing space.
  auto code = [row](const char* c) { return row && std::memcmp(&row->dwCode, c, 4) == 0; };
  // A quest item with the code "leg " keeps the colour of its quality.
  if (row && row->nQuest && !code("leg ")) colour = 4;
  for (const char* c : {"ceh ", "bet ", "tes ", "fed ", "toa ", "dhn ", "bey ", "mbr ", "pk1 ", "pk2 ", "pk3 "})
    if (code(c)) colour = 8;
  if (ITEMSIsA(item, 74)) colour = 8;
  return colour;
}

}  // namespace

// Drops both the immediate hover text and a deferred label that is still waiting to be drawn.
void ClientStopShowingUnitName() {
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  std::memset(gLabel.text, 0, sizeof(gLabel.text));
}

// Without this, a title or immunity line would stay when the next monster writes none. gModifier
// is not touched here; the monster functions empty it.
void UIHoverBeginPass() {
  gTitle.text[0] = 0;
  gImmunity.text[0] = 0;
}

// Sets the anchor, then hands the unit to the function for its type.
void UIDrawHoverUnitInfo(Unit* unit) {
  // Logs from the destructor, so every early return is covered; a null unit resets the log.
  struct LogAtEnd {
    Unit* unit;
    ~LogAtEnd() { LogHover(unit); }
  } log{unit};
  if (ViewGetShiftMode() == 3 || !unit) return;
  if (unit->eType == UNIT_ROOMTILE) {
    Unit* player = GetPlayerUnit();
    if (!player || UnitGetDistance(unit, player) > static_cast<i32>(kWarpReach)) return;
  }
  if (!Anchor(unit)) return;
  switch (unit->eType) {
    case UNIT_PLAYER: {
      char16_t text[128] = {};
      u32 fill = 0, colour = 0;
      UIGetPlayerLabel(unit, text, 128, &fill, &colour);
      VqWinSetHoverTextFill(text, gAnchorX, gAnchorY - 72, colour, 1, fill);
      break;
    }
    case UNIT_MONSTER: ShowMonster(unit); break;
    case UNIT_OBJECT: ShowObject(unit); break;
    case UNIT_ITEM:
      // While UIStateShowItems is on, the label of the single hovered item is left out.
      if (!GetUIStateUnchecked(UIStateShowItems)) UIShowItemLabel(unit, nullptr, 0);
      break;
    case UNIT_ROOMTILE: ShowWarp(unit); break;
    default: break;
  }
}

// Sets the name with its life bar at the top of the view and prepares the title, modifier and
// immunity lines for the later draw calls.
void UIDrawMonsterInfo(Unit* monster) {
  const FontId before = VqWinSetFont(1);
  // Font 1 must stay set while the text is measured below; the destructor puts the old font back
  // on every return.
  struct Restore {
    FontId font;
    ~Restore() { VqWinSetFont(font); }
  } restore{before};
  const MonStatsRecord* row = MonRow(monster);
  // Monsters that can be talked to or cannot be killed, or that lack a record or name string, get
  // just their name at the anchor, with no life bar.
  if (!row || (row->dwFlags >> MONSTATS_FLAG_INTERACT & 1) || !(row->dwFlags >> MONSTATS_FLAG_KILLABLE & 1) ||
      !row->wNameStr) {
    gModifier.text[0] = 0;
    if (NpcBusy()) return;
    LowerByPixHeight(monster);
    VqWinSetHoverText(ClientUnitGetName(monster), gAnchorX, gAnchorY, 0, 1);
    return;
  }
  LowerByPixHeight(monster);
  char16_t text[HOVER_TITLE_CHARS * 2] = {};
  constexpr u32 size = sizeof(text) / 2;
  TextAppend(text, size, Str(kSeparator));
  TextAppend(text, size, Str(kSeparator));
  TextAppend(text, size, ClientUnitGetName(monster));
  TextAppend(text, size, Str(kSeparator));
  const bool dead = Dead(monster);
  if (dead) {
    // A dead monster in a town room shows nothing.
    if (DungeonIsTownRoom(UnitGetRoom(monster))) return;
    if (StringTableGetLanguage() == 0) {
      TextAppend(text, size, Str(kDeadWord));
    } else {
      TextAppend(text, size, u"(");
      TextAppend(text, size, Str(kDeadWord));
      TextAppend(text, size, u")");
    }
    TextAppend(text, size, Str(kSeparator));
  }
  TextAppend(text, size, Str(kSeparator));
  const u32 fill = UIGetUnitLifeBarFill(monster);
  u32 colour = 0;
  // The order matters: champion replaces unique, dead replaces both, and the boss classes replace
  // everything.
  if (MonsterIsUnique(monster)) colour = 4;
  if (MonsterIsChampion(monster)) colour = 3;
  if (dead) colour = 1;
  if (IsBossColourClass(monster->dwClassId)) colour = 4;
  UIWorldViewSpan span{};
  if (!UIGetWorldViewSpan(&span)) return;
  // Centres the text in the free part of the view. With a span of 0 to 640 and a text 100 wide, x
  // is 270; with 320 to 640 it is 430.
  const i32 x = span.left / 2 + span.right / 2 - VqWinGetTextWidth(text) / 2;
  VqWinSetHoverTextFill(text, x, 32, colour, 0, fill);
  // The dead get no title, modifiers or immunities.
  if (dead) {
    gModifier.text[0] = 0;
    return;
  }
  const u16 kind = MonsterIsDemon(monster) ? kDemon : MonsterIsUndead(monster) ? kUndead : 0;
  // A true result means the modifier line already carries the kind; otherwise kind and description
  // go into the title, which is drawn at the same height.
  if (!UIGetMonsterModifierText(monster, kind)) {
    if (kind) {
      char16_t title[HOVER_TITLE_CHARS] = {};
      TextAppend(title, HOVER_TITLE_CHARS, Str(kind));
      TextAppend(title, HOVER_TITLE_CHARS, Str(kSeparator));
      if (row->wDescStr != kNoDesc) TextAppend(title, HOVER_TITLE_CHARS, Str(row->wDescStr));
      UISetHoverTitle(title, colour);
    } else if (row->wDescStr != kNoDesc) {
      UISetHoverTitle(Str(row->wDescStr), colour);
    }
  }
  UIBuildImmunityLine(monster);
}

// True only for unique monsters and minions, even if the text built is empty. The two early
// returns leave gModifier as it was.
bool UIGetMonsterModifierText(Unit* monster, u16 kindString) {
  if (ViewGetShiftMode() == 3) return false;
  u32 npc = 0;
  if (NpcMenuGetActiveNpcId(&npc)) return false;
  gModifier.text[0] = 0;
  if (!MonsterIsUnique(monster) && !MonsterIsMinion(monster)) return false;
  MonsterBuildModifierText(monster, gModifier.text, HOVER_TITLE_CHARS, kindString);
  return true;
}

void MonsterBuildModifierText(Unit* monster, char16_t* out, u32 max, u16 kindString) {
  if (!out || max == 0) return;
  out[0] = 0;
  if (!monster || monster->eType != UNIT_MONSTER) return;
  // A minion gets one fixed string after its kind, and its own modifiers are not listed.
  if (MonsterIsMinion(monster)) {
    if (kindString) {
      TextAppend(out, max, Str(kindString));
      TextAppend(out, max, Str(kSeparator));
    }
    TextAppend(out, max, Str(3221));
    return;
  }
  // The line is drawn in font 6, so the 480 pixel limit below has to be measured in it.
  const FontId before = VqWinSetFont(6);
  if (kindString) TextAppend(out, max, Str(kindString));
  const u32 cls = monster->dwClassId;
  const u8* mods = ClientMonsterGetModifiers(monster);
  if (!(cls >= 704 && cls <= 709) && mods) {
    for (u32 i = 0; i < CLIENT_MONSTER_MODIFIERS; ++i) {
      // An id beyond the name table, or one without a name, is skipped.
      const u16 id = mods[i] < MON_UNIQUE_MOD_FX_SLOTS ? MonUniqueModNameTable[mods[i]] : 0;
      if (!id) continue;
      u32 length = static_cast<u32>(Unicode::strlen(out));
      if (length && length + 1 < max - 1) {
        TextAppend(out, max, u" ");
        ++length;
      }
      const u32 nameLength = static_cast<u32>(Unicode::strlen(Str(id)));
      // A name that does not fit is left out whole, not cut. With max 20, a length of 11 and a
      // name of 8 make 19, which is not below 19, so it is skipped.
      if (length < max - 1 && length + nameLength < max - 1) TextAppend(out, max, Str(id));
      // Tested after appending, so the last name may take the line past 480 pixels.
      if (VqWinGetTextWidth(out) > 480) break;
    }
  }
  VqWinSetFont(before);
}

void UIBuildImmunityLine(Unit* monster) {
  const u32 cls = monster->dwClassId;
  // For these classes gImmunity keeps what it held before the call.
  if (cls >= 704 && cls <= 709) return;
  char16_t line[HOVER_TITLE_CHARS] = {};
  bool first = true;
  for (const Immunity& row : kImmunities) {
    if (StatsGetUnitStat(monster, row.stat, 0) < 100) continue;
    if (!first) {
      TextAppend(line, HOVER_TITLE_CHARS, Str(kListSeparator));
      TextAppend(line, HOVER_TITLE_CHARS, Str(kSeparator));
    }
    first = false;
    // Each name is coloured in its own buffer, so the colour is applied to the name without the
    // separators before it.
    char16_t entry[HOVER_TITLE_CHARS] = {};
    Put(entry, HOVER_TITLE_CHARS, Str(row.string));
    UITextAddColour(entry, HOVER_TITLE_CHARS, row.colour);
    TextAppend(line, HOVER_TITLE_CHARS, entry);
  }
  Put(gImmunity.text, HOVER_TITLE_CHARS, line);
  gImmunity.colour = 4;
}

// Life as a bar length of up to 128. Anything dead or not a monster gives 0; a living monster gets
// at least 2, so its bar never vanishes.
u32 UIGetUnitLifeBarFill(Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER || ClientUnitIsDead(unit)) return 0;
  const i32 percent = static_cast<i32>(RosterPetGetLifePercent(unit->dwUnitId));
  Unit* player = GetPlayerUnit();
  i64 fill = 0;
  // Hit points are used when flag 0x4 is set and the player can target the unit, or when the
  // roster has no positive percentage. 50 of 200 points gives 32, as does a roster value of 25
  // percent.
  if ((UnitTestFlag(unit, 0x4) && player && ClientUnitCanTarget(player, unit)) || percent <= 0) {
    const i32 max = StatsGetUnitMaxHitPoints(unit);
    // A maximum of 0 counts as a full bar and avoids the division. The product is 64-bit because
    // 20,000,000 * 128 would overflow an i32.
    fill = max == 0 ? 128 : static_cast<i64>(StatsGetUnitStat(unit, 6, 0)) * 128 / max;
  } else {
    fill = static_cast<i64>(percent) * 128 / 100;
  }
  return static_cast<u32>(std::clamp<i64>(fill, 2, 128));
}

// A dead player is shown through the possessive form with the dead word, in colour 1 with an empty
// bar. Otherwise 75 percent life gives a fill of 96, and colour 1 marks a hostile player.
void UIGetPlayerLabel(Unit* player, char16_t* text, u32 capacity, u32* fill, u32* colour) {
  const char* name = RosterGetUnitName(player);
  char16_t wide[128] = {};
  Widen(wide, 128, name);
  if (player->dwMode == kPlayerDead) {
    *fill = 0;
    *colour = 1;
    char16_t out[128] = {};
    Unicode::composePossessive(out, wide, Str(kDeadWord), 128, StringTableGetLanguage());
    Put(text, capacity, out);
    return;
  }
  *fill = RosterGetOtherLife(player->dwUnitId) * 128 / 100;
  *colour = RosterPlayersAreHostile(Own(), player->dwUnitId) ? 1 : 0;
  Put(text, capacity, wide);
}

// False when the unit has no owner or the owner no name. The text buffer must hold 128 characters,
// and fill shows the owner's life, not the pet's.
bool UIGetPetLabel(Unit* pet, char16_t* text, u32* fill, u32* colour) {
  const i32 owner = RosterGetPetOwnerId(pet->dwUnitId);
  if (owner == -1) return false;
  // True with the outputs untouched, so the caller must preset them to recognise this case.
  if (pet->dwMode == 0 || pet->dwMode == kMonsterDead) return true;
  const char* name = RosterGetIdDisplayName(static_cast<u32>(owner));
  if (!name) return false;
  Widen(text, 128, name);
  *fill = RosterGetOtherLife(static_cast<u32>(owner)) * 128 / 100;
  *colour = RosterPlayersAreHostile(static_cast<u32>(owner), Own()) ? 1 : 0;
  return true;
}

// Either sets the hover text at once, with the life bar, or stores name and position for
// UIDrawNameLabel, without the bar. Needs a fresh anchor; does nothing while an NPC is active.
void UIShowUnitNameLabel(Unit* unit, bool deferred) {
  u32 npc = 0;
  if (NpcMenuGetActiveNpcId(&npc)) return;
  const u32 fill = UIGetUnitLifeBarFill(unit);
  const char16_t* name = ClientUnitGetName(unit);
  if (!deferred) {
    VqWinSetHoverTextFill(name, gAnchorX, gAnchorY - 72, 0, 1, fill);
    return;
  }
  gLabel.text[0] = 0;
  if (!name || !name[0]) return;
  Put(gLabel.text, HOVER_LABEL_CHARS, name);
  gLabel.x = gAnchorX;
  gLabel.y = gAnchorY - 72;
}

// Draws the stored label once, kept on the screen, then empties it, so it must be set again for
// each draw.
void UIDrawNameLabel() {
  if (!gLabel.text[0]) return;
  i32 w, h;
  ScreenSize(&w, &h);
  const i32 width = VqWinGetTextWidth(gLabel.text) + 8;
  i32 x = gLabel.x - width / 2;
  // With a width of 108 and a label at x 20, the left edge would be -34; it becomes 0 and the text
  // is centred at 54.
  if (x < 0) x = 0;
  if (x + width > w) x = w - width;
  i32 y = gLabel.y + 2;
  const i32 top = static_cast<i32>(VqWinGetFontHeight()) + 7;
  if (y < top) y = top;
  // On a screen 480 high y stops at 449, and the 2 added above is taken off again, so the text is
  // drawn at 447.
  if (y > h - 31) y = h - 31;
  y -= 2;
  VqWinDrawText(gLabel.text, x + width / 2, y, 0, 1);
  std::memset(gLabel.text, 0, sizeof(gLabel.text));
}

// With a null buffer the label becomes the hover text; otherwise it is copied to the buffer, whose
// capacity counts characters. The anchor moves up 16 pixels on every call, even for a null item.
void UIShowItemLabel(Unit* item, char16_t* buffer, std::size_t capacity) {
  gAnchorY -= 16;
  if (!item) return;
  const u32 colour = ItemColour(item);
  char16_t text[HOVER_TITLE_CHARS] = {};
  // For type 4 the amount in stat 14 goes before the name.
  if (ITEMSGetType(item) == 4) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%i", StatsGetUnitStat(item, 14, 0));
    char16_t amount[10] = {};
    Widen(amount, 10, digits);
    Put(text, 128, amount);
    TextAppend(text, 128, Str(kSeparator));
    TextAppend(text, 128, ClientUnitGetName(item));
  } else {
    ItemPopupBuildName(item, text, HOVER_TITLE_CHARS);
  }
  if (!buffer) {
    VqWinSetHoverText(text, gAnchorX, gAnchorY, colour, 1);
    return;
  }
  if (capacity == 0) return;
  // The buffer has no separate colour, so it is put into the text, before the length is compared
  // with the capacity.
  UITextAddColour(text, HOVER_TITLE_CHARS, colour);
  // A label longer than the caller's buffer is cut there.
  if (static_cast<std::size_t>(Unicode::strlen(text)) >= capacity)
    LogPrintf("Item label of %zu characters or more cut to %zu.", capacity, capacity - 1);
  Put(buffer, static_cast<u32>(capacity), text);
}

// Prepares the deferred label of the player's hireling. Anchor overwrites the shared position, so
// a hovered unit needs its own Anchor call afterwards.
void HirelingDisplayDraw() {
  if (ViewGetShiftMode() == 3) return;
  Unit* player = GetPlayerUnit();
  if (!player) return;
  const u32 id = RosterFindPetId(player, 7, 0);
  if (id == ~0u) return;
  const u32* info = RosterPetGetHirelingInfo(id);
  if (!info || info[2] != 1) return;
  Unit* hireling = FindClientUnit(id, UNIT_MONSTER);
  if (!hireling || !Anchor(hireling)) return;
  UIShowUnitNameLabel(hireling, true);
}

// Finds the horizontal part of the screen that open panels leave free; false when there is none.
bool UIGetWorldViewSpan(UIWorldViewSpan* span) {
  i32 w, h;
  ScreenSize(&w, &h);
  span->left = 0;
  span->right = w;
  auto open = [](std::initializer_list<u32> states) {
    for (u32 s : states)
      if (GetUIStateUnchecked(s)) return true;
    return false;
  };
  // Any of these states leaves no room for text, whatever else is open.
  if (open({12, 23, 25, 26, 27, 28})) return false;
  if (open({2, 15, 20, 22, 29, 36, 37})) span->left = w / 2;
  if (open({1, 4})) span->right = w / 2;
  // With a panel on each side at width 640, both edges are 320 and the result is false.
  return span->left != span->right;
}

void UIDrawCentredTitle(const char16_t* text, u32 font, i32 y, u32 colour) {
  UIWorldViewSpan span{};
  if (!UIGetWorldViewSpan(&span) || !text || !text[0]) return;
  // Set before measuring, since the centring depends on the width in this font.
  const FontId before = VqWinSetFont(font);
  char16_t copy[HOVER_TITLE_CHARS] = {};
  Put(copy, HOVER_TITLE_CHARS, text);
  const i32 x = span.left / 2 + span.right / 2 - VqWinGetTextWidth(copy) / 2;
  VqWinDrawText(copy, x, y, colour, 1);
  VqWinSetFont(before);
}

// Draws the title and, below it, the immunity line. The height comes from the font current at the
// call, as in UIDrawMonsterTitle, which draws the modifier line at the title's height.
void UIDrawHoverTitles() {
  Unit* hovered = GetHoverUnit();
  if (!hovered || hovered->eType != UNIT_MONSTER) {
    // Resets both log slots, so the same monster is logged again when next hovered.
    LogTitle(0, nullptr, 0);
    LogTitle(1, nullptr, 0);
    return;
  }
  i32 y = static_cast<i32>(VqWinGetFontHeight()) + 39;
  UIDrawCentredTitle(gTitle.text, 6, y, gTitle.colour);
  if (gTitle.text[0]) LogTitle(0, gTitle.text, gTitle.colour);
  else if (!gModifier.text[0]) LogTitle(0, nullptr, 0);
  // The immunity line moves down one line only if a title or modifier line takes the first.
  if (gTitle.text[0] || gModifier.text[0]) y += static_cast<i32>(VqWinGetFontHeight());
  UIDrawCentredTitle(gImmunity.text, 6, y, gImmunity.colour);
  LogTitle(1, gImmunity.text, gImmunity.colour);
}

void UIDrawMonsterTitle() {
  Unit* hovered = GetHoverUnit();
  if (!gModifier.text[0] || !hovered || hovered->eType != UNIT_MONSTER) return;
  u32 colour = 0;
  if (MonsterIsUnique(hovered)) colour = 4;
  if (MonsterIsChampion(hovered)) colour = 3;
  UIDrawCentredTitle(gModifier.text, 6, static_cast<i32>(VqWinGetFontHeight()) + 39, colour);
  LogTitle(0, gModifier.text, colour);
}

// Null empties the title and leaves its colour alone.
void UISetHoverTitle(const char16_t* text, u32 colour) {
  if (!text) {
    gTitle.text[0] = 0;
    return;
  }
  Put(gTitle.text, HOVER_TITLE_CHARS, text);
  gTitle.colour = colour;
}

// Points into the shared buffer, so the text changes when the title is next set or emptied; colour
// may be null.
const char16_t* UIGetHoverTitle(u32* colour) {
  if (colour) *colour = gTitle.colour;
  return gTitle.text;
}
const char16_t* UIGetModifierLine() { return gModifier.text; }
const char16_t* UIGetImmunityLine(u32* colour) {
  if (colour) *colour = gImmunity.colour;
  return gImmunity.text;
}
// After the label is drawn the text is empty, but x and y keep their last values.
const char16_t* UIGetDeferredLabel(i32* x, i32* y) {
  if (x) *x = gLabel.x;
  if (y) *y = gLabel.y;
  return gLabel.text;
}
u32 UIGetHoverFill() { return VqWinGetHoverFill(); }

// The death screen, the area title and the own score.
#include "VqClient/UI/UIOverlays.h"

#include <cstdio>
#include <set>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqClient/UI/uiactions.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/hireportraits.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

constexpr u32 kDrawMode = 5;
constexpr u32 kTitleMs = 2000;
constexpr i32 kStatDeathLine = 175;
constexpr u32 kFirstExpansionLevel = 109;

struct QuestTitle {
  u32 level;
  u32 questByte;
  const char* name;
};
// A level whose quest has moved on shows the quest's picture in place of its own.
constexpr QuestTitle kQuestTitles[] = {{8, 1, "A1Q1"}, {20, 5, "A1Q5"}};

CelFile* gDiedHardcore = nullptr;
CelFile* gDiedInst = nullptr;
bool gDiedLoaded = false;

// 0 stands for no level yet; UIDrawAreaTitle compares against it to notice a change of level.
u32 gLastLevel = 0;
ClientTimer gTitleTimer{};
CelFile* gTitle = nullptr;
bool gTitleTried = false;

// One line per path that could not be loaded.
std::set<std::string> gMissing;

// The set's insert reports true only for a path not yet in it, so a picture asked for again after
// a failure adds no second log line. The result may be null.
CelFile* Load(const char* path) {
  CelFile* cel = LoadArchiveFile(path, 0);
  if (!cel && gMissing.insert(path).second) LogPrintf("overlay picture %s cannot be loaded, not drawn", path);
  return cel;
}

std::string Language() {
  char code[8] = {};
  StringTableGetLanguageCode(code, 0);
  return code;
}

// Clearing the pointer makes a second call do nothing, which the area title relies on: it is freed
// again on each frame without a room.
void Free(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}

// The view's width when it has one, else the whole screen's. The death screen centres on this,
// while the area title centres on the full screen.
i32 ViewWidth() {
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  return ViewGetWidth() > 0 ? ViewGetWidth() : w;
}

void DrawCentred(const char16_t* text, i32 centreX, i32 y) {
  // The font is set before the width is measured, so measuring and drawing agree; the caller's
  // font is put back afterwards.
  const FontId before = VqWinSetFont(2);
  VqWinDrawText(text, centreX - VqWinGetTextBlockWidth(text) / 2, y, 1, 0);
  VqWinSetFont(before);
}

}  // namespace

void UIDrawDeathScreen() {
  Unit* unit = GetPlayerUnit();
  if (!unit || !ClientUnitIsDead(unit)) return;
  if (!gDiedLoaded) {
    const std::string lang = Language();
    char path[260];
    std::snprintf(path, sizeof(path), "%s\\UI\\%s\\youdiedhardcore", "DATA\\LOCAL", lang.c_str());
    gDiedHardcore = Load(path);
    std::snprintf(path, sizeof(path), "%s\\UI\\%s\\youdiedinst", "DATA\\LOCAL", lang.c_str());
    gDiedInst = Load(path);
    // Set even when a picture failed to load, so the archive is not searched again on each frame.
    // UIOverlaysFreeDeathPictures clears it.
    gDiedLoaded = true;
  }
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  const i32 centre = ViewWidth() / 2;
  // On a 480-row screen the pictures go to rows 146 and 194 and the text line to 242. The last
  // line lands on 290, or on 242 when there was no text line, because y moves only for what is
  // drawn.
  i32 y = h / 2 - 94;
  VqWinDrawCelStrip(gDiedHardcore, centre, y, 1, kDrawMode, -1);
  y += 48;
  VqWinDrawCelStrip(gDiedInst, centre, y, 1, kDrawMode, -1);
  const bool hardcore = ClientIsHardcoreCharacter() != 0;
  char16_t line[257] = {};
  if (hardcore) {
    const char16_t* s = StringTableGetString(5096);
    // Copies at most 256 characters; copy writes no terminator, so the zero left in the last cell
    // by the initializer ends the text.
    if (s) std::u16string(s).substr(0, 256).copy(line, 256);
  } else if (const i32 value = StatsGetUnitStat(unit, kStatDeathLine, 0)) {
    // Reached only for a value other than 0; otherwise the line stays empty and takes no row.
    Unicode::sprintfChecked(257, line, StringTableGetString(5094), "d", value);
  }
  if (line[0]) {
    y += 48;
    DrawCentred(line, centre, y);
  }
  if (ClientGetDifficulty() > 0 && !hardcore) {
    y += 48;
    if (const char16_t* s = StringTableGetString(5095)) DrawCentred(s, centre, y);
  }
}

void UIDrawAreaTitle() {
  GameRoom* room = GetPlayerRoom();
  if (!room) {
    // The last level is kept here, so coming back to the same level after a moment without a room
    // starts no new title.
    UIOverlaysFreeAreaTitle();
    return;
  }
  const u32 level = static_cast<u32>(DungeonGetLevelId(room));
  if (level != gLastLevel) {
    HireSetBarColors(1);
    // The old level's picture must go before the new timer starts: this also clears gTitleTried,
    // without which the new level's picture would not be loaded below.
    UIOverlaysFreeAreaTitle();
    // Only a change from a known level starts the two seconds; the first level after
    // UIOverlaysReset gets an empty timer.
    gTitleTimer = gLastLevel != 0 ? ClientTimer{PlatGetTickCount(), kTitleMs} : ClientTimer{};
    gLastLevel = level;
  }
  if (ClientTimerExpired(&gTitleTimer)) {
    UIOverlaysFreeAreaTitle();
    return;
  }
  if (!gTitleTried) {
    // Marked before the attempt, so a level without a picture, or with one that fails to load, is
    // looked up once per title and not on every frame.
    gTitleTried = true;
    const std::string lang = Language();
    char path[260] = {};
    const LevelsRecord* record = DataTablesGetLevelsRecord(static_cast<i32>(level));
    if (record && record->szEntryFile[0]) {
      char folder[16];
      if (level < kFirstExpansionLevel)
        std::snprintf(folder, sizeof(folder), "ACT%d", DungeonGetActFromLevelId(static_cast<i32>(level)) + 1);
      else
        std::snprintf(folder, sizeof(folder), "EXPANSION");
      // The precision stops the read at the end of the record's field, even when the name fills it
      // without a terminator.
      std::snprintf(path, sizeof(path), "%s\\UI\\%s\\%s\\%.*s", "DATA\\LOCAL", lang.c_str(), folder,
                    static_cast<int>(sizeof(record->szEntryFile)), record->szEntryFile);
    }
    // A match overwrites the path built from the level's record: on level 8 with a quest state for
    // byte 1, A1Q1 is loaded in place of the entry picture.
    for (const QuestTitle& q : kQuestTitles)
      if (q.level == level && ClientGetQuestState(q.questByte))
        std::snprintf(path, sizeof(path), "%s\\UI\\%s\\ACT1\\%s", "DATA\\LOCAL", lang.c_str(), q.name);
    // A level without an entry picture shows no title.
    if (path[0]) gTitle = Load(path);
  }
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  VqWinDrawCelStrip(gTitle, w / 2, h / 2 - 140, 1, kDrawMode, -1);
}

void UIDrawOwnScore() {
  Unit* unit = GetPlayerUnit();
  if (!GameFlagsScoreMode() || !unit) return;
  RosterEntry* entry = RosterLookup(unit->dwUnitId);
  if (!entry) return;
  char16_t text[16];
  StringTableFormatInt(text, RosterGetScore(entry), 16);
  VqWinDrawText(text, 25, 4, 0, 0);
}

// An unknown level gives string 5389. Level 8 has two names, 5048 once quest byte 1 has a state
// and 5047 before, much as its title picture changes. No copy is made of any of them.
const char16_t* UIGetLevelName(u32 levelId) {
  const LevelsRecord* record = DataTablesGetLevelsRecord(static_cast<i32>(levelId));
  if (!record) return StringTableGetString(5389);
  if (levelId == 8) return StringTableGetString(ClientGetQuestState(1) ? 5048 : 5047);
  return record->wszLevelName;
}

void UIOverlaysFreeDeathPictures() {
  Free(&gDiedHardcore);
  Free(&gDiedInst);
  gDiedLoaded = false;
}

// Leaves the last level and the timer alone, so a title still running loads its picture again on
// the next draw.
void UIOverlaysFreeAreaTitle() {
  Free(&gTitle);
  gTitleTried = false;
}

void UIOverlaysReset() {
  UIOverlaysFreeAreaTitle();
  gLastLevel = 0;
  gTitleTimer = ClientTimer{};
}

u32 UIAreaTitleIsRunning() { return ClientTimerRunning(&gTitleTimer) ? 1 : 0; }

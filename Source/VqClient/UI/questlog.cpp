/*
 * Drives the quest log panel and the small notice button that announces quest news. Server
 * messages fill the state bytes and counters, and QuestLogBuildEntry combines these with the
 * player's and the game's quest records to give each listed quest its text, speech and status. The
 * draw call rebuilds the entries of the current act every frame; the mouse handlers then work on
 * those entries. gLogState ties the two parts together: 0 is closed, 1 is notice showing, 2 is log
 * open. Images load on demand and are freed at close.
 */
#include "VqClient/UI/questlog.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxPreload.h"
#include "VqClient/GAME/Cinematic.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/LevelUp.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/text.h"
#include "VqClient/UI/uiactions.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr u32 kBlend = 5;
constexpr u32 kReopenMs = 250;
constexpr u32 kFrameMs = 100;
constexpr u32 kFrames = 25;
// One past the last act: both the size of the per-act arrays and the tab value that means no page
// is chosen.
constexpr u32 kNoAct = 5;
constexpr u16 kNone = 3724, kNoText = 3725, kDoneText = 3726, kOpenText = 3727, kFinishedText = 3728;
constexpr u16 kOtherGame = 3729, kOtherGameType = 3730, kCountNone = 3739;
constexpr u16 kCloseLabel = 4144, kReplayLabel = 3720, kNoticeText = 3928;
// Stands for a count outside 0 to 5; the text code treats it like having no count.
constexpr u16 kCountUnset = 666;
constexpr i32 kSoundPress = 4, kSoundAnimate = 14;

// ---- the quest table and the text records ----

struct QuestRow {
  // The icon number also indexes kTitles, kIconNames, kRecords and gIconCels, so those tables must
  // keep the same order. The slot is the place on the page, and the event is the number the server
  // uses for the quest.
  u8 shown, icon, slot, act, event;
};
constexpr u32 kIcons = 27;
constexpr u32 kRecordWords = 32;

constexpr QuestRow kRows[QUEST_LOG_QUESTS] = {
    {0, 0, 0, 0, 37},  {1, 0, 0, 0, 1},   {1, 1, 1, 0, 2},   {1, 2, 4, 0, 3},   {1, 3, 2, 0, 4},
    {1, 4, 3, 0, 5},   {1, 5, 5, 0, 6},   {0, 0, 0, 0, 37},  {0, 0, 0, 0, 37},  {1, 6, 0, 1, 8},
    {1, 7, 1, 1, 9},   {1, 8, 2, 1, 10},  {1, 9, 3, 1, 11},  {1, 10, 4, 1, 12}, {1, 11, 5, 1, 13},
    {0, 0, 0, 0, 37},  {0, 0, 0, 0, 37},  {1, 12, 3, 2, 15}, {1, 13, 2, 2, 16}, {1, 14, 1, 2, 17},
    {1, 15, 0, 2, 18}, {1, 16, 4, 2, 19}, {1, 17, 5, 2, 20}, {0, 0, 0, 0, 37},  {0, 0, 0, 0, 37},
    {1, 18, 0, 3, 22}, {1, 20, 2, 3, 23}, {1, 19, 1, 3, 24}, {0, 0, 0, 0, 37},  {0, 0, 0, 0, 37},
    {0, 0, 0, 0, 37},  {0, 0, 0, 0, 37},  {0, 0, 0, 0, 37},  {0, 0, 0, 0, 37},  {0, 0, 0, 0, 30},
    {1, 21, 0, 4, 31}, {1, 22, 1, 4, 32}, {1, 23, 2, 4, 33}, {1, 24, 3, 4, 34}, {1, 25, 4, 4, 35},
    {1, 26, 5, 4, 36},
};
constexpr u16 kTitles[kIcons] = {3714, 3715, 3716, 3717, 3718, 3719, 923,   924,   925,   926,   927,   928,  930, 931,
                                 932,  933,  934,  935,  937,  939,  938,   22618, 22622, 22627, 22633, 22637, 22641};
constexpr const char* kIconNames[kIcons] = {"a1q1", "a1q2", "a1q3", "a1q4", "a1q5", "a1q6", "a2q1", "a2q2", "a2q3",
                                            "a2q4", "a2q5", "a2q6", "a3q1", "a3q2", "a3q3", "a3q4", "a3q5", "a3q6",
                                            "a4q1", "a4q2", "a4q3", "a5q1", "a5q2", "a5q3", "a5q4", "a5q5", "a5q6"};

using TextRecord = u16[kRecordWords];
// The wrapper lets a constexpr function return the table, as a bare array can't be returned by
// value.
struct TextRecords {
  TextRecord r[kIcons];
};
// Title; then (description, speech) of states 0-13. The speech of state 0
// names the state flag 1 shows (0xFFFF: none).
constexpr TextRecords MakeRecords() {
  // State s has its description at word 1 + 2s and its speech at word 2 + 2s, so state 13 ends at
  // word 28 and the last three words stay zero.
  TextRecords t{};
  for (u32 i = 0; i < kIcons; ++i) {
    u16* r = t.r[i];
    r[0] = kTitles[i];
    r[1] = kNoText;
    r[2] = 0xFFFF;
    for (u32 s = 1; s <= 12; ++s) {
      // The first six icons start with no text, which hides a state until a later step here fills
      // it; the others show the general open text for states 1 to 12.
      r[1 + 2 * s] = i < 6 ? kNoText : kOpenText;
      r[2 + 2 * s] = kNoText;
    }
    // Act 1's quests tell their three steps in their own words.
    if (i >= 1 && i < 6)
      for (u32 s = 1; s <= 3; ++s) r[1 + 2 * s] = static_cast<u16>(8700 + 3 * (i - 1) + (s - 1));
    r[27] = kDoneText;
    r[28] = kNoText;
  }
  // Quest 1 replaces its whole record. Its word 2 holds 4, which QuestLogBuildEntry turns into
  // state 5, text 3740.
  const u16 first[29] = {3714, 76,   4,    3735, 64,   3736, 64,   3737, 64,   3738, 64,   3740, 64,   3725, 3725,
                         3725, 3725, 3725, 3725, 3725, 3725, 3740, 64,   3728, 3725, 3727, 3725, 3726, 64};
  for (u32 k = 0; k < 29; ++k) t.r[0][k] = first[k];
  return t;
}
constexpr TextRecords kRecords = MakeRecords();
// Catches a word added to or dropped from the list above, which would shift the later texts to the
// wrong states.
static_assert(kRecords.r[0][1 + 2 * 13] == 3726, "quest 1's last state");

// Null both for a number out of range and for a row that isn't shown, so callers need just the one
// test.
const QuestRow* RowOf(u32 quest) { return quest < QUEST_LOG_QUESTS && kRows[quest].shown ? &kRows[quest] : nullptr; }
const u16* RecordOf(const QuestRow* row) { return row && row->icon < kIcons ? kRecords.r[row->icon] : nullptr; }
u16 Description(const u16* r, u32 state) { return state <= 13 ? r[1 + 2 * state] : kNoText; }
u16 Speech(const u16* r, u32 state) { return state <= 13 ? r[2 + 2 * state] : kNoText; }
// Rows that aren't shown are skipped, because they share filler event numbers. Returns -1 when no
// shown quest has the event.
i32 QuestOfEvent(i32 eventId) {
  for (u32 q = 0; q < QUEST_LOG_QUESTS; ++q)
    if (kRows[q].shown && kRows[q].event == eventId) return static_cast<i32>(q);
  return -1;
}

struct SlotPlace {
  i32 iconX, iconY, hitX, hitY;
};
// Three columns by two rows. The hit box lies above the icon's drawing point: slot 0 draws at y
// 121 but is hit from y 65 to 116.
constexpr SlotPlace kSlots[QUEST_LOG_SLOTS] = {{26, 121, 32, 65},   {123, 121, 128, 65},  {220, 121, 224, 65},
                                               {26, 218, 32, 163}, {123, 218, 128, 163}, {220, 218, 224, 163}};

// ---- state ----

u8 gStates[QUEST_LOG_QUESTS] = {};
// The state each quest had when it was last built with a text; comparing against it is how an
// entry is found to have changed.
u8 gLastShown[QUEST_LOG_QUESTS] = {};
QuestLogEntry gEntries[QUEST_LOG_SLOTS] = {};
i32 gCount = 0;
u32 gTab = kNoAct;
i32 gSelected = -1, gPressed = -1;
// The slot last clicked on each act's page, -1 for none. It outlasts closing the log and goes back
// to -1 in QuestLogLoadAll.
i32 gRemembered[5] = {-1, -1, -1, -1, -1};
// The slot of the quest whose event raised the notice, by act. LoadAct prefers it to any other
// choice.
i32 gNewest[5] = {-1, -1, -1, -1, -1};
// Animation step and time of its last change, kept by slot rather than by quest, so SetTab must
// zero them when the page changes.
u32 gFrame[QUEST_LOG_SLOTS] = {}, gFrameTime[QUEST_LOG_SLOTS] = {};
u32 gLogState = 0;
u32 gCloseTime = 0;
// Tells a real close time from the initial zero, so the reopen delay can't apply before the first
// close.
bool gCloseStamped = false;
bool gNoticePressed = false, gSpeech = false, gClosePressed = false, gReplayPressed = false;
bool gOverlay = false;
u16 gCount16 = 0, gImageFrame = 0, gValue = 0;
bool gPreloadA = false, gPreloadB = false, gArmed = false;
u32 gArmValue = 0;
CelFile* gBackground = nullptr;
CelFile* gTabs = nullptr;
CelFile* gSockets = nullptr;
CelFile* gDone = nullptr;
CelFile* gOverlayCel = nullptr;
CelFile* gLast = nullptr;
CelFile* gIconCels[kIcons] = {};
QuestLogWatcher gPageWatcher = nullptr;
QuestLogEntryWatcher gEntryWatcher = nullptr;
u32 gReportedAct = ~0u;
i32 gReportedCount = -1;
// Holds the status plus one, so that zero can mean not yet reported.
u32 gReportedStatus[QUEST_LOG_QUESTS] = {};

i32 Px() { return UIGetPanelOffsetX(); }
i32 Py() { return UIPanelTop(); }

bool Expansion() { return SysIsExpansionInstalled() && ClientIsExpansionGame(); }
bool Cinematic() { return ClientIsPlayingCinematic() || GetUIState(UIStateCinematic); }
bool PlayerDead() {
  Unit* unit = GetControlUnit();
  return unit && ClientUnitIsDead(unit);
}
// A missing record reads as a clear flag, so callers needn't check for one.
bool Bit(QuestRecord* record, u32 quest, i32 bit) {
  return record && QUESTRECORDGetQuestState(record, static_cast<i32>(quest), bit) != 0;
}
// F reads the player's own record and G the game's. The build rules compare the two to find quests
// that stand differently for this player.
bool F(u32 quest, i32 bit) { return Bit(ClientGetQuestRecord(), quest, bit); }
bool G(u32 quest, i32 bit) { return Bit(ClientGetGameQuestRecord(), quest, bit); }

void FreeImage(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}
// Loads just what is missing, so it can run on every draw. The tab picture is chosen at load time
// and stays until the images are freed.
void LoadImages() {
  if (!gBackground) gBackground = LoadUIImage("menu\\questbackground");
  if (!gTabs) gTabs = LoadUIImage(Expansion() ? "menu\\expquesttabs" : "menu\\questtabs");
  if (!gSockets) gSockets = LoadUIImage("menu\\questsockets");
  if (!gDone) gDone = LoadUIImage("menu\\questdone");
  if (!gOverlayCel) gOverlayCel = LoadUIImage("menu\\invps");
  if (!gLast) gLast = LoadUIImage("menu\\questlast");
}
void LoadActIcons(u32 act) {
  for (u32 q = 0; q < QUEST_LOG_QUESTS; ++q) {
    const QuestRow* row = RowOf(q);
    if (!row || row->act != act || gIconCels[row->icon]) continue;
    char name[32];
    std::snprintf(name, sizeof(name), "menu\\%s", kIconNames[row->icon]);
    gIconCels[row->icon] = LoadUIImage(name);
  }
}
void FreeAllImages() {
  FreeImage(&gBackground);
  FreeImage(&gTabs);
  FreeImage(&gSockets);
  FreeImage(&gDone);
  FreeImage(&gOverlayCel);
  FreeImage(&gLast);
  for (CelFile*& cel : gIconCels) FreeImage(&cel);
}

// Dropping the preload flags lets the next preload call do its work again.
void ClearEffects() {
  gPreloadA = gPreloadB = gArmed = false;
}
void ClearFlags() {
  gNoticePressed = gSpeech = gClosePressed = gReplayPressed = false;
}
void StampClose() {
  gCloseTime = PlatGetTickCount();
  gCloseStamped = true;
}

// Cuts the text to leave room for the terminator; null gives an empty text.
void SetText(QuestLogEntry* e, const char16_t* text) {
  std::size_t n = 0;
  if (text)
    for (; text[n] && n + 1 < QUEST_LOG_TEXT; ++n) e->text[n] = text[n];
  e->text[n] = 0;
}
void SetDescription(QuestLogEntry* e, u16 id) { SetText(e, UIString(id)); }
u16 GameTypeText() { return ClientGetGameType() == 0 ? kOtherGame : kOtherGameType; }

// The state's text and speech, its status 3; a state without text hides it.
void ShowState(QuestLogEntry* e, const u16* r, u32 state) {
  // The state is stored even when the text is missing, but title and valid are left alone, so a
  // hidden entry can't be selected.
  e->state = static_cast<u8>(state);
  const u16 description = Description(r, state);
  if (description == kNoText) {
    e->status = QUEST_STATUS_HIDDEN;
    return;
  }
  SetDescription(e, description);
  e->speech = Speech(r, state);
  e->title = r[0];
  e->valid = 1;
  e->status = QUEST_STATUS_OPEN;
}

// Quest 1's count after its text; a text that would reach 280 characters is cut there.
void SetCountText(QuestLogEntry* e, u16 description) {
  const char16_t* base = UIString(description);
  char digits[8];
  std::snprintf(digits, sizeof(digits), "%u", static_cast<u32>(gCount16));
  // Leaves the last of 280 places for the terminator. The digits go straight after the text, with
  // no space added.
  constexpr std::size_t kLimit = 279;
  std::size_t n = 0;
  for (; base[n] && n < kLimit; ++n) e->text[n] = base[n];
  for (const char* d = digits; *d && n < kLimit; ++d) e->text[n++] = static_cast<char16_t>(*d);
  e->text[n] = 0;
}

void Formatted(QuestLogEntry* e, u16 description, u32 value) {
  if (value == 0) {
    SetDescription(e, kOtherGame);
    return;
  }
  char16_t out[QUEST_LOG_TEXT] = {};
  const char16_t* format = UIString(description);
  std::size_t n = 0;
  for (std::size_t i = 0; format[i] && n + 12 < QUEST_LOG_TEXT; ++i) {
    if (format[i] == u'%' && (format[i + 1] == u'd' || format[i + 1] == u'u')) {
      char digits[12];
      std::snprintf(digits, sizeof(digits), "%u", value);
      for (const char* d = digits; *d; ++d) out[n++] = static_cast<char16_t>(*d);
      ++i;
    } else {
      out[n++] = format[i];
    }
  }
  SetText(e, out);
}

}  // namespace

// Needs only e->quest set and fills in the rest. The tests run from special cases through the
// record flags down to the server's state byte, and the first that matches decides. Building also
// updates gLastShown, so changed is set just on the first build after a new state; a caller that
// only wants to look must save and restore that byte.
void QuestLogBuildEntry(QuestLogEntry* e) {
  const u32 q = e->quest;
  e->title = kNone;
  e->speech = kNone;
  e->text[0] = 0;
  e->changed = 0;
  e->valid = 0;
  const QuestRow* row = RowOf(q);
  const u16* r = RecordOf(row);
  if (!r) {
    e->status = QUEST_STATUS_HIDDEN;
    return;
  }
  e->slot = row->slot;
  e->icon = row->icon;
  u32 s = gStates[q];
  e->state = static_cast<u8>(s);
  u8& last = gLastShown[q];

  bool toStep9 = false;
  // Quest 36 with flag 1 set skips the flag tests below, even the finished one, and goes by its
  // state byte, with 0 read as 4.
  if (q == 36 && F(q, 1)) {
    if (s == 0) s = 4;
    toStep9 = true;
  }
  if (!toStep9) {
    // Unfinished quest 14 takes its state from flags: 7 when quest 12 is done and the byte is 1,
    // else 5 for flag 3, else 6 for flag 4. With none of these it goes on to the later tests.
    if (q == 14 && !F(q, 0) && !F(q, 13)) {
      u32 shown = 0;
      if ((F(12, 0) || F(12, 13)) && s == 1)
        shown = 7;
      else if (F(q, 3))
        shown = 5;
      else if (F(q, 4))
        shown = 6;
      if (shown) {
        ShowState(e, r, shown);
        last = static_cast<u8>(shown);
        return;
      }
    } else if (F(q, 0)) {
      const bool finished = F(q, 13);
      e->state = finished ? 13 : 11;
      SetDescription(e, finished ? kDoneText : kFinishedText);
      e->title = r[0];
      // Word 1 of the record serves as the speech here: 76 for quest 1 and kNoText for the others,
      // so of the finished quests only quest 1 has one to replay.
      e->speech = r[1];
      e->valid = 1;
      last = e->state;
      // Flag 12 marks a completion the player has already seen. Without it the entry becomes
      // NEW_DONE and DrawEntries plays the animation.
      e->status = F(q, 12) ? QUEST_STATUS_DONE : QUEST_STATUS_NEW_DONE;
      return;
    }
    // Flag 1 names a state of its own.
    if (r[2] != 0xFFFF && F(q, 1) && q != 27) {
      // Word 2 is one less than the state it stands for: quest 1 holds 4 and shows state 5.
      const u32 n = r[2] + 1u;
      ShowState(e, r, n);
      e->changed = n != last;
      last = static_cast<u8>(n);
      return;
    }
    if (F(q, 1) && F(q, 15)) {
      u32 n = 10;
      // Quest 37 shows 5 until flag 8 is set, 6 while flag 8 is set without flag 9, and 10 once
      // both are.
      if (q == 37) n = F(q, 8) && !F(q, 9) ? 6 : (!F(q, 8) ? 5 : 10);
      if (q == 38) n = F(q, 4) ? 5 : 4;
      ShowState(e, r, n);
      if (e->status == QUEST_STATUS_HIDDEN) return;
      last = static_cast<u8>(n);
      if (q == 27) e->status = QUEST_STATUS_DONE;
      return;
    }
    // A zero byte normally hides the quest. It is still listed, without speech, when the game's
    // record has flag 13 or 15 and the player's has neither 13 nor 1. Quest 21 with flag 4 gets
    // its own text under the game's flag 13.
    if (s == 0) {
      u16 description = 0;
      if (G(q, 13)) {
        if (q == 21 && !F(q, 0) && F(q, 4))
          description = 989;
        else if (!F(q, 13) && !F(q, 1))
          description = GameTypeText();
      } else if (G(q, 15) && !F(q, 13) && !F(q, 1)) {
        description = GameTypeText();
      }
      if (!description) {
        e->status = QUEST_STATUS_HIDDEN;
        return;
      }
      SetDescription(e, description);
      e->title = r[0];
      e->speech = kNoText;
      e->valid = 1;
      e->status = QUEST_STATUS_OPEN;
      return;
    }
  }
  // A state byte beyond the record's states has no text.
  if (s > 13) {
    e->status = QUEST_STATUS_HIDDEN;
    return;
  }
  e->state = static_cast<u8>(s);
  e->title = r[0];
  u16 description = Description(r, s);
  if (description == kNoText) {
    e->status = QUEST_STATUS_HIDDEN;
    return;
  }
  if (q == 1 && (s == 3 || s == 4)) {
    // Counts of 0, 1 and 666 all give the fixed text 3739; a count of 3 is written after the
    // state's own text.
    if (gCount16 > 1 && gCount16 != kCountUnset)
      SetCountText(e, description);
    else
      SetDescription(e, kCountNone);
  } else if (q != 1 && ((!F(q, 0) && !F(q, 13) && !F(q, 1) && G(q, 13) && q != 19) || F(q, 14))) {
    SetDescription(e, GameTypeText());
  } else {
    if (description == kOpenText && ClientGetGameType() == 0) description = kOtherGame;
    if (q == 36 && description == 22624)
      Formatted(e, description, gValue);
    else
      SetDescription(e, description);
  }
  // Must come before last is overwritten, or the comparison would never find a difference.
  e->changed = s != last;
  last = static_cast<u8>(s);
  e->speech = Speech(r, s);
  e->valid = 1;
  e->status = QUEST_STATUS_OPEN;
  if (s == 13) e->status = F(q, 12) ? QUEST_STATUS_DONE : QUEST_STATUS_NEW_DONE;
}

namespace {

// Rebuilds gEntries from nothing. Entries stand in quest order, not slot order: in act 0 the third
// entry is quest 3, which sits in slot 4. With needIcon, quests whose picture hasn't loaded are
// left out.
void BuildAct(u32 act, bool needIcon) {
  gCount = 0;
  for (QuestLogEntry& e : gEntries) e = {};
  gOverlay = false;
  if (act >= kNoAct) return;
  for (u32 q = 0; q < QUEST_LOG_QUESTS && gCount < static_cast<i32>(QUEST_LOG_SLOTS); ++q) {
    const QuestRow* row = RowOf(q);
    if (!row || row->act != act) continue;
    if (needIcon && !gIconCels[row->icon]) continue;
    QuestLogEntry& e = gEntries[gCount++];
    e.quest = q;
    QuestLogBuildEntry(&e);
    // Title 928 in state 7 is quest 14 in its special case; QuestLogDraw then shows the extra
    // picture while slot 5 is selected.
    if (e.title == 928 && e.state == 7) gOverlay = true;
  }
}

// Tells the watchers only about differences since the last report, so calling it on every draw is
// cheap. Nothing is recorded while a watcher is null.
void Report() {
  if (gPageWatcher && (gReportedAct != gTab || gReportedCount != gCount)) {
    gReportedAct = gTab;
    gReportedCount = gCount;
    gPageWatcher(gTab, gCount);
  }
  if (!gEntryWatcher) return;
  for (i32 k = 0; k < gCount; ++k) {
    const QuestLogEntry& e = gEntries[k];
    if (gReportedStatus[e.quest] == e.status + 1) continue;
    gReportedStatus[e.quest] = e.status + 1;
    gEntryWatcher(e.quest, e.status);
  }
}

// Every entry that animates is acknowledged at once.
void AcknowledgeDone() {
  QuestRecord* record = ClientGetQuestRecord();
  for (i32 k = 0; k < gCount; ++k) {
    QuestLogEntry& e = gEntries[k];
    if (e.status != QUEST_STATUS_NEW_DONE) continue;
    // Setting the flag locally makes the next build give DONE without waiting for the server.
    if (record) QUESTRECORDSetQuestState(record, static_cast<i32>(e.quest), 12);
    SendCmdW(QUEST_LOG_MSG_SEEN, static_cast<u16>(e.quest));
    e.status = QUEST_STATUS_DONE;
  }
}

void SetTab(u32 act) {
  gTab = act;
  for (u32 k = 0; k < QUEST_LOG_SLOTS; ++k) gFrame[k] = gFrameTime[k] = 0;
  gSelected = gPressed = -1;
}

// Steps down from the highest act, each test passing its result to the next. With flag 0 set on
// quest 7 alone, act 3 drops to 2, then to 1, and stays there.
u32 LoweredAct(u32 act) {
  if (act >= kNoAct) act = 0;
  if (act == 4 && !F(26, 0)) act = 3;
  if (act >= 3 && !F(23, 0)) act = 2;
  if (act >= 2 && !F(15, 0)) act = 1;
  if (act >= 1 && !F(7, 0)) act = 0;
  return act;
}

// Picks the slot to select: the newest event's, else the first entry changed or newly done, else
// the current selection, else the remembered slot, else the first open one. Callers that switch
// pages run SetTab first, since a selection already made would otherwise survive. With clear, the
// newest slots of all acts are forgotten, not just this one's.
void LoadAct(u32 act, bool clear) {
  if (act >= kNoAct || (act == 4 && !Expansion())) return;
  LoadActIcons(act);
  if (gNewest[act] >= 0) {
    gSelected = gNewest[act];
  } else {
    BuildAct(act, false);
    i32 counted = 0, firstOpen = -1;
    for (i32 k = 0; k < gCount; ++k) {
      const QuestLogEntry& e = gEntries[k];
      if (e.changed || e.status == QUEST_STATUS_NEW_DONE) {
        gSelected = e.slot;
        break;
      }
      ++counted;
      if (e.status == QUEST_STATUS_OPEN && firstOpen < 0) firstOpen = e.slot;
    }
    if (gSelected < 0 && counted > 0) gSelected = gRemembered[act] >= 0 ? gRemembered[act] : firstOpen;
  }
  if (clear)
    for (i32& n : gNewest) n = -1;
}

void Open() {
  // If the panel can't be opened, nothing else is touched, so gLogState never claims a log that
  // isn't there.
  if (!SetUIState(UIStateQuestLog, 0, 0)) return;
  LoadImages();
  gLogState = 2;
  SetTab(LoweredAct(UIControlUnitAct()));
  LoadAct(gTab, false);
  // Matches no tab, so the page watcher is told again even when the same act reopens.
  gReportedAct = ~0u;
  SendCmdB(QUEST_LOG_MSG_OPENED);
}

void CloseLog(u32 extra) {
  SetUIState(UIStateQuestLog, 1, extra);
  // Only state 2 is dropped, so this can run together with QuestLogOnClose and doesn't disturb a
  // waiting notice.
  if (gLogState == 2) gLogState = 0;
  ClearFlags();
  QuestLogFreeImages();
}

// Ends the time in which clicks on the panel are swallowed and the quest text is held back.
i32 SpeechEnded(void*, u32, u32) {
  gSpeech = false;
  return 0;
}

// Gives both the panel point, for tabs, slots and buttons, and the screen point, for the test
// against the panel's half of the screen.
void Layout(void* message, i32* x, i32* y, i32* sx, i32* sy) {
  CtrlPanelMessagePoint(message, sx, sy);
  *x = *sx - Px();
  *y = *sy - Py();
}
bool InClose(i32 x, i32 y) { return x >= 278 && x <= 313 && y >= 392 && y <= 425; }
bool InReplay(i32 x, i32 y) { return x >= 230 && x <= 259 && y >= 391 && y <= 423; }
// The lowest screen row that belongs to the panel: 553 at height 600, 431 at height 480.
i32 Bottom(i32 h) { return h - (h == 600 ? 47 : 49); }
// Boxes are 56 by 52 and exclude their far edges. Point (130, 70) falls in slot 1, which covers x
// 128 to 183 and y 65 to 116. The slot may be empty; EntryOfSlot tells.
i32 SlotAt(i32 x, i32 y) {
  for (u32 k = 0; k < QUEST_LOG_SLOTS; ++k) {
    const SlotPlace& p = kSlots[k];
    if (x >= p.hitX && x < p.hitX + 56 && y >= p.hitY && y < p.hitY + 52) return static_cast<i32>(k);
  }
  return -1;
}
// Searches because an entry's index isn't its slot. Hidden entries aren't valid, so they come back
// as null and can't be pressed.
const QuestLogEntry* EntryOfSlot(i32 slot) {
  for (i32 k = 0; k < gCount; ++k)
    if (gEntries[k].slot == slot && gEntries[k].valid) return &gEntries[k];
  return nullptr;
}

// Asks for the same quests as LoweredAct, but tests just the one that opens this act.
bool TabReachable(u32 act) {
  switch (act) {
    case 0: return true;
    case 1: return F(7, 0);
    case 2: return F(15, 0);
    case 3: return F(23, 0);
    case 4: return F(26, 0);
    default: return false;
  }
}

void DrawEntries(i32 px, i32 py) {
  const u32 now = PlatGetTickCount();
  for (i32 k = 0; k < gCount; ++k) {
    QuestLogEntry& e = gEntries[k];
    const SlotPlace& p = kSlots[e.slot];
    CelFile* icon = gIconCels[e.icon];
    const bool pressed = gPressed == e.slot;
    switch (e.status) {
      case QUEST_STATUS_NEW_DONE: {
        // Frames 0-24 every 100 ms; past the last one the completion is
        // acknowledged once (frame 25 marks it).
        u32& frame = gFrame[e.slot];
        u32& time = gFrameTime[e.slot];
        // Zero means the animation hasn't begun, so its first step comes 100 ms after the entry is
        // first drawn.
        if (time == 0) time = now;
        // At most one step per draw, so slow drawing stretches the animation instead of skipping
        // frames. Once frame reaches 25 the block is closed, which keeps the message from being
        // sent again.
        if (frame < kFrames && now - time >= kFrameMs) {
          if (frame == 0 && SysIsExpansionInstalled()) SoundPlayAtUnit(kSoundAnimate, nullptr, 0, 0, 0);
          time = now;
          if (++frame >= kFrames) {
            if (QuestRecord* record = ClientGetQuestRecord())
              QUESTRECORDSetQuestState(record, static_cast<i32>(e.quest), 12);
            SendCmdW(QUEST_LOG_MSG_SEEN, static_cast<u16>(e.quest));
          }
        }
        // Holding frame 24 matches what a DONE entry draws, so the picture doesn't jump when the
        // status changes.
        if (icon) VqWinDrawCelFrame(icon, frame < kFrames ? frame : kFrames - 1, px + p.iconX, py + p.iconY, kBlend);
        break;
      }
      case QUEST_STATUS_DONE:
        if (pressed && gDone)
          VqWinDrawCelFrame(gDone, e.icon, px + p.iconX, py + p.iconY - 1, kBlend);
        else if (icon)
          VqWinDrawCelFrame(icon, 24, px + p.iconX, py + p.iconY, kBlend);
        break;
      case QUEST_STATUS_HIDDEN:
        if (icon) VqWinDrawCelFrame(icon, 26, px + p.iconX, py + p.iconY, kBlend);
        break;
      default:
        // Frame 25 is the pressed look and 0 the resting one; 24 and 26 serve the finished and
        // hidden cases above.
        if (icon) VqWinDrawCelFrame(icon, pressed ? 25 : 0, px + p.iconX, py + p.iconY, kBlend);
        break;
    }
    if (gSockets) {
      const bool selected = gSelected == e.slot;
      VqWinDrawCelFrame(gSockets, selected ? 1 : 0, px + p.iconX - 4, py + p.iconY + 5 - (selected ? 1 : 0), kBlend);
    }
  }
}

void DrawSelected(i32 px, i32 py) {
  const QuestLogEntry* e = EntryOfSlot(gSelected);
  if (!e) return;
  // The font must be set before the width is measured, as the title is centred on x 160 with it.
  VqWinSetFont(8);
  const char16_t* title = UIString(e->title);
  VqWinDrawText(title, px + 160 - VqWinGetTextWidth(title) / 2, py + 248, 0, 0);
  if (gSpeech || TextIsSpeechActive()) return;
  u32 lines = 0;
  TextLine* first = VqWinWrapText(e->text, &lines, 270);
  i32 y = py + 270;
  for (TextLine* l = first; l; l = l->next, y += 20) VqWinDrawText(l->text, px + 16, y, 0, 0);
  // The wrapped lines belong to this function and must be freed after drawing.
  VqWinFreeTextLines(first);
}

}  // namespace

// Puts the log back to its starting state. Dropping the images also makes the next load choose the
// tab picture afresh. The watchers stay set, and their status memory is cleared so they hear each
// status again; gNewest is left to QuestLogLoadPlayer.
void QuestLogLoadAll() {
  KRegSaveValue(kProductKey, "GAMEOVER", 0, 0);
  FreeAllImages();
  gCount16 = gImageFrame = gValue = 0;
  gCloseTime = 0;
  gCloseStamped = false;
  std::memset(gStates, 0, sizeof(gStates));
  std::memset(gLastShown, 0, sizeof(gLastShown));
  std::memset(gReportedStatus, 0, sizeof(gReportedStatus));
  ClearFlags();
  ClearEffects();
  gPressed = -1;
  for (i32& r : gRemembered) r = -1;
  gLogState = 0;
  gTab = kNoAct;
  gCount = 0;
}

void QuestLogFreeImages() { FreeAllImages(); }

void QuestLogLoadPlayer() {
  for (i32& n : gNewest) n = -1;
}
void QuestLogFreePlayer() {
  std::memset(gStates, 0, sizeof(gStates));
  std::memset(gLastShown, 0, sizeof(gLastShown));
}

// Closes an open log, turns a waiting notice into the log, or opens it from closed. Only the last
// case has the delay after closing and the check for a dead player.
void QuestLogToggle(u32 extra) {
  if (gLogState == 2) {
    CloseLog(extra);
    StampClose();
    TextSkipSpeech();
    return;
  }
  if (gLogState == 1) {
    gLogState = 0;
    if (!Cinematic()) Open();
    return;
  }
  // A log closed at tick 10000 ignores a toggle at 10200 and opens at 10250. Unsigned subtraction
  // keeps this right when the tick count wraps.
  if (gCloseStamped && PlatGetTickCount() - gCloseTime < kReopenMs) return;
  if (PlayerDead() || Cinematic()) return;
  Open();
}

void QuestLogOnClose() {
  // Done while gEntries still holds the page on screen, so an animation cut short by closing
  // counts as seen.
  if (gTab < kNoAct) AcknowledgeDone();
  gNoticePressed = false;
  if (gLogState == 2) gLogState = 0;
  gSpeech = false;
  QuestLogFreeImages();
}

void QuestNoticeOnClose() {
  // Leaves state 2 alone, so a notice that closes late can't mark an open log as closed.
  if (gLogState == 1) gLogState = 0;
}

void QuestLogDraw() {
  if (PlayerDead() || Cinematic()) {
    CloseLog(0);
    return;
  }
  LoadImages();
  // Must precede BuildAct, which leaves out quests without a loaded icon.
  LoadActIcons(gTab);
  const i32 px = Px(), py = Py();
  UIDrawLeftPanelPicture(gBackground);
  if (gTabs) {
    const bool exp = Expansion();
    for (u32 a = 0; a < (exp ? 5u : 4u); ++a) {
      // Five tabs stand 62 pixels apart and four stand 77 apart. Each act has two frames: act 2
      // uses 4 when current and 5 when it can be chosen; an act out of reach isn't drawn.
      const i32 x = exp ? 5 + 62 * static_cast<i32>(a) : 5 + 77 * static_cast<i32>(a);
      const i32 y = exp ? 33 : 32;
      if (a == gTab)
        VqWinDrawCelFrame(gTabs, 2 * a, px + x, py + y, kBlend);
      else if (TabReachable(a))
        VqWinDrawCelFrame(gTabs, 2 * a + 1, px + x, py + y, kBlend);
    }
  }
  // Built anew each frame so the page follows the records and state bytes; Report and the drawing
  // below depend on it.
  BuildAct(gTab, true);
  Report();
  DrawEntries(px, py);
  if (gOverlay && gSelected == 5 && gOverlayCel)
    VqWinDrawCelFrame(gOverlayCel, gImageFrame <= 6 ? gImageFrame : 0, px + 110, py + 370, 3);
  DrawSelected(px, py);
  if (CelFile* cel = UIGetBuySellButtonCel()) VqWinDrawCelFrame(cel, gClosePressed ? 11 : 10, px + 278, py + 422, kBlend);
  if (gLast) VqWinDrawCelFrame(gLast, gReplayPressed ? 1 : 0, px + 226, py + 422, kBlend);
  const i32 mx = GetMouseX() - px, my = GetMouseY() - py;
  VqWinSetFont(9);
  if (InClose(mx, my)) VqWinSetHoverText(UIString(kCloseLabel), px + 296, py + 385, 0, 1);
  else if (InReplay(mx, my)) VqWinSetHoverText(UIString(kReplayLabel), px + 241, py + 385, 0, 1);
}

void QuestLogOnMouseDown(void* message) {
  if (Cinematic()) return;
  i32 x = 0, y = 0, sx = 0, sy = 0, w = 0, h = 0;
  Layout(message, &x, &y, &sx, &sy);
  UIGetScreenSize(&w, &h);
  // A click outside the panel's area is left unconsumed for others to handle.
  if (sx > w / 2 || sy > Bottom(h)) return;
  CtrlPanelConsume(message);
  if (gSpeech) return;
  if (y <= 27 && x >= 0 && x < 320) {
    const bool exp = Expansion();
    // The 320 pixel strip is divided evenly: x 200 is tab 3 of five, or tab 2 of four.
    const u32 tab = static_cast<u32>(exp ? x / 64 : x / 80);
    if (tab >= kNoAct || tab == gTab || (tab == 4 && !exp) || !TabReachable(tab)) return;
    // Must run before SetTab and LoadAct, while the entries are still those of the page being
    // left.
    AcknowledgeDone();
    SetTab(tab);
    LoadAct(tab, true);
    ClearFlags();
    ClearEffects();
    return;
  }
  const i32 slot = SlotAt(x, y);
  if (slot >= 0 && slot < static_cast<i32>(QUEST_LOG_SLOTS) && EntryOfSlot(slot)) {
    gPressed = slot;
    SoundPlayAtUnit(kSoundPress, nullptr, 0, 0, 0);
  } else if (InClose(x, y)) {
    gClosePressed = true;
    SoundPlayAtUnit(kSoundPress, nullptr, 0, 0, 0);
  } else if (InReplay(x, y)) {
    gReplayPressed = true;
    SoundPlayAtUnit(kSoundPress, nullptr, 0, 0, 0);
  }
}

// A release acts only on the item that was pressed. The pressed flags are cleared wherever the
// release happens, even off the panel, so no button sticks; only a release inside the panel is
// consumed.
void QuestLogOnMouseUp(void* message) {
  i32 x = 0, y = 0, sx = 0, sy = 0, w = 0, h = 0;
  Layout(message, &x, &y, &sx, &sy);
  UIGetScreenSize(&w, &h);
  if (gClosePressed && InClose(x, y)) {
    gClosePressed = false;
    QuestLogToggle(0);
  } else if (!gSpeech) {
    if (gPressed >= 0 && SlotAt(x, y) == gPressed) {
      gSelected = gPressed;
      // Remembered so the act opens on this quest again when nothing newer calls for attention.
      if (gTab < kNoAct) gRemembered[gTab] = gPressed;
    }
    if (gReplayPressed && InReplay(x, y))
      if (const QuestLogEntry* e = EntryOfSlot(gSelected); e && e->speech != kNone && e->speech != kNoText) {
        gSpeech = true;
        TextStartSpeech(e->speech, 1, 0);
        TextSetSpeechEndCallback(SpeechEnded, nullptr);
      }
  }
  gPressed = -1;
  gClosePressed = gReplayPressed = false;
  ClearEffects();
  if (sx > w / 2 || sy > Bottom(h)) return;
  ClientClearMouseHeld();
  CtrlPanelConsume(message);
}

// Closes with its own extra value of 1 and stamps the time, so the reopen delay applies here too.
void QuestLogOnEscape(void* message) {
  CtrlPanelConsume(message);
  ClearFlags();
  QuestLogFreeImages();
  SetUIState(UIStateQuestLog, 1, 1);
  if (gLogState == 2) gLogState = 0;
  StampClose();
}

void QuestLogOnServerStates(const u8* m) {
  // Byte 0 is skipped, so the message must hold at least QUEST_LOG_QUESTS + 1 bytes.
  std::memcpy(gStates, m + 1, QUEST_LOG_QUESTS);
  gNoticePressed = false;
  if (Cinematic()) return;
  if (gLogState == 2 && GetUIState(UIStateQuestLog)) {
    LoadImages();
    // The page isn't reset first, so the player's selection stays unless an entry is new or
    // changed.
    LoadAct(gTab, true);
  }
}

// Reads the event at byte 1, flags at 2, state at 3 and a signed 16-bit value at 4. Flags are
// tried in order: 1 and 2 play a one-off effect and return, 16 counts only when it is the sole
// flag, and 32 stores a value. What remains updates an open log or raises the notice.
void QuestLogOnServerEvent(const u8* m) {
  if (!m) return;
  const u32 event = m[1], flags = m[2];
  const u8 state = m[3];
  i16 value = 0;
  // Copied as bytes because the message need not be aligned for a 16-bit read.
  std::memcpy(&value, m + 4, 2);
  if (flags & 1) {
    switch (event) {
      case 3: TextAddMessage(UIString(3708), 0); break;
      case 4:
        ClientForEachMonsterUnit([](Unit* u) {
          if (u->dwClassId == 146) ClientUnitSetFlag(u, 2, 0);
        });
        break;
      case 13: QuestEffectPreloadA(); break;
      case 15: TextAddMessage(UIString(3710), 0); break;
      case 23: ClientSetGameEnding(); break;
      case 33: SoundPlayAtUnit(237, nullptr, 0, 0, 0); break;
      default: break;
    }
    return;
  }
  if (flags & 2) {
    i32 sound = 0;
    switch (event) {
      case 4: sound = 241; break;
      case 8: case 15: case 18: case 22: case 35: sound = 7; break;
      case 32: sound = 217; break;
      case 33: sound = 243; break;
      default: break;
    }
    if (sound) SoundPlayAtUnit(sound, nullptr, 0, 0, 0);
    return;
  }
  if (flags == 16) {
    if (event == 10) {
      SoundPlayAtUnit(2456, nullptr, 0, 0, 0);
      SoundPlayAtUnit(2474, nullptr, 0, 0, 0);
    } else if (event == 33 && value > 0) {
      SoundPlayAtUnit(value, nullptr, 0, 0, 0);
    }
    return;
  }
  bool asLast = true;
  if (flags & 32) {
    asLast = false;
    if (event == 32) {
      gValue = static_cast<u16>(value);
      asLast = true;
    } else if (event == 33) {
      ClientForEachMonsterUnit([](Unit* u) {
        if (u->dwClassId == 527) ClientUnitSetFlag(u, 2, 0);
      });
    } else if (!F(1, 0) && !F(1, 1)) {
      gCount16 = value < 0 || value > 5 ? kCountUnset : static_cast<u16>(value);
      if (value != 5) gStates[1] = state;
      asLast = value == 5 && event != 23;
    }
  }
  if (!asLast) return;
  const i32 q = QuestOfEvent(static_cast<i32>(event));
  // Only a log on screen takes the state byte and moves the selection. While the notice is up
  // nothing is stored, so gNewest keeps the slot that raised it.
  if (gLogState != 0) {
    if (GetUIState(UIStateQuestLog) && q >= 0) {
      gStates[q] = state;
      if (!gSpeech && kRows[q].act == gTab) gSelected = kRows[q].slot;
    }
    return;
  }
  if (!SetUIState(UIStateQuestNotice, 0, 0)) return;
  // An event with no shown quest still raises the notice, but leaves no slot to select.
  if (q >= 0) gNewest[kRows[q].act] = kRows[q].slot;
  gLogState = 1;
}

void QuestLogSetValues(const u8* r) {
  u16 action = 0;
  // Four 16-bit fields: the action, then three values taken only when the action is 1. The buffer
  // must hold 8 bytes.
  std::memcpy(&action, r, 2);
  if (action != 1) return;
  std::memcpy(&gCount16, r + 2, 2);
  std::memcpy(&gImageFrame, r + 4, 2);
  std::memcpy(&gValue, r + 6, 2);
}

// Open means the client's state for the event is set, the game hasn't flag 13, and the player has
// none of flags 0, 1 and 14. If either record is missing the answer is no. Event 1 must also be
// below state 5.
u32 QuestLogIsQuestOpen(i32 eventId) {
  if (eventId < 0 || ClientGetQuestState(static_cast<u32>(eventId)) == 0) return 0;
  const i32 q = QuestOfEvent(eventId);
  if (q < 0) return 0;
  QuestRecord* game = ClientGetGameQuestRecord();
  QuestRecord* player = ClientGetQuestRecord();
  if (!game || Bit(game, q, 13) || !player) return 0;
  if (Bit(player, q, 1) || Bit(player, q, 0) || Bit(player, q, 14)) return 0;
  if (eventId == 1) {
    QuestLogEntry e = {};
    e.quest = static_cast<u32>(q);
    const u8 last = gLastShown[q];
    QuestLogBuildEntry(&e);
    // Building the entry overwrote this byte; restoring it keeps the log able to notice the change
    // itself.
    gLastShown[q] = last;
    return e.state < 5 ? 1 : 0;
  }
  return 1;
}

// ---- the notice button ----

namespace {
struct NoticePlace {
  i32 x1, x2, y1, y2, ty;
};
// Works out the button's box and text line from the screen height and shift mode. At height 480 in
// a mode other than 2 it is lifted by 55: x 40 to 75, y 285 to 320. At 800 by 600 in mode 2 it is
// x 440 to 475, y 460 to 495.
NoticePlace NoticeAt() {
  i32 w = 0, h = 0;
  UIGetScreenSize(&w, &h);
  const u32 shift = ViewGetShiftMode();
  bool right = false, high = false;
  if (h == 600) {
    right = shift == 2;
  } else if (shift != 2) {
    high = true;
  } else {
    right = true;
    // The lift is dropped while the character panel is open.
    high = !GetUIState(UIStateCharacter);
  }
  NoticePlace p{};
  p.x1 = right ? 360 : 40;
  p.x2 = p.x1 + 35;
  const i32 lift = high ? 55 : 0;
  p.y1 = h - 140 - lift;
  p.y2 = h - 105 - lift;
  p.ty = h - 143 - lift;
  if (shift == 2) {
    p.x1 += (w - 640) / 2;
    p.x2 += (w - 640) / 2;
  }
  return p;
}
bool InNotice(void* message) {
  i32 sx = 0, sy = 0;
  CtrlPanelMessagePoint(message, &sx, &sy);
  const NoticePlace p = NoticeAt();
  return sx > p.x1 && sx < p.x2 && sy > p.y1 && sy < p.y2;
}
}  // namespace

void QuestNoticeDraw() {
  if (PlayerDead()) {
    SetUIState(UIStateQuestNotice, 1, 0);
    if (gLogState == 1) gLogState = 0;
    return;
  }
  // Skips the drawing without closing the notice, so it comes back when the view allows.
  if (ViewGetShiftMode() == 3 || gLogState == 2) return;
  const NoticePlace p = NoticeAt();
  CelFile* button = LevelUpGetButtonCel();
  CelFile* socket = LevelUpGetSocketCel();
  const char16_t* text = UIString(kNoticeText);
  const i32 width = p.x2 - p.x1;
  VqWinSetFont(0);
  VqWinDrawText(text, p.x1 + 1 + (width - VqWinGetTextWidth(text)) / 2, p.ty, 0, 0);
  if (socket) VqWinDrawCelFrame(socket, 0, p.x1, p.y2, kBlend);
  const i32 mx = GetMouseX(), my = GetMouseY();
  const bool inside = mx > p.x1 && mx < p.x2 && my > p.y1 && my < p.y2;
  // Shows pressed only while the pointer is inside, which is also where a release opens the log.
  if (button) VqWinDrawCelFrame(button, gNoticePressed && inside ? 1 : 0, p.x1 + 3, p.y2 - 4, kBlend);
}

void QuestNoticeOnMouseDown(void* message) {
  gNoticePressed = InNotice(message);
  if (!gNoticePressed) return;
  SoundPlayAtUnit(kSoundPress, nullptr, 0, 0, 0);
  CtrlPanelConsume(message);
}

void QuestNoticeOnMouseUp(void* message) {
  if (!gNoticePressed) return;
  gNoticePressed = false;
  // Consumed before the position test: the press belonged to the notice, so its release does too,
  // wherever it lands.
  CtrlPanelConsume(message);
  if (!InNotice(message)) return;
  SetUIState(UIStateQuestNotice, 1, 0);
  // The log opens whether gLogState is still 1 or closing the notice has set it to 0.
  QuestLogToggle(0);
}

// ---- quest effects ----

void QuestEffectPreloadA() {
  // Makes repeated calls free until ClearEffects drops the flag.
  if (gPreloadA) return;
  GfxPreloadMonsterClass(211, 1);
  gPreloadA = true;
}
void QuestEffectPreloadB() {
  if (gPreloadB) return;
  for (i32 c : {537, 538, 539}) GfxPreloadMonsterClass(c, 0);
  gPreloadB = true;
}
void QuestEffectArm(u32 value) {
  gArmed = true;
  gArmValue = value;
}
u32 QuestEffectIsArmed() { return gArmed ? 1 : 0; }

// ---- views ----

u32 QuestLogGetState() { return gLogState; }
u32 QuestLogGetActTab() { return gTab; }
i32 QuestLogGetSelected() { return gSelected; }
// Hands out the live array, which the next draw or page change overwrites; copy what must last
// longer. The pointer argument may be null when only the count is wanted.
i32 QuestLogGetEntries(const QuestLogEntry** entries) {
  if (entries) *entries = gEntries;
  return gCount;
}
u8 QuestLogGetStateByte(u32 quest) { return quest < QUEST_LOG_QUESTS ? gStates[quest] : 0; }
u32 QuestLogGetAnimationFrame(u32 slot) {
  if (slot >= QUEST_LOG_SLOTS) return 0;
  // The finished marker 25 is reported as 24, the last frame really drawn.
  return gFrame[slot] < kFrames ? gFrame[slot] : kFrames - 1;
}
// Either watcher may be null. Forgetting what was reported makes the next draw tell the new
// watchers the whole current page.
void QuestLogSetWatchers(QuestLogWatcher page, QuestLogEntryWatcher entry) {
  gPageWatcher = page;
  gEntryWatcher = entry;
  gReportedAct = ~0u;
  gReportedCount = -1;
  std::memset(gReportedStatus, 0, sizeof(gReportedStatus));
}

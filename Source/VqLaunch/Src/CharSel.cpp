// CharSel: the character selection screen's rules over the character list:
// slots and their lines, keys, clicks and scrolling, choosing (with the
// difficulty dialog's offer), deleting and converting.
#include "VqLaunch/Src/CharSel.h"

#include <cstdio>
#include <strings.h>

#include <cstring>
#include <ctime>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqLaunch/Src/CharCreate.h"
#include "VqLaunch/Src/CharList.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/MainMenus.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/RealmList.h"
#include "VqLaunch/Src/Service.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "VqWin/Src/VqWinComposite.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "VqWin/Src/VqWinTitle.h"
#include "media/VqSoundFast.h"
#include "net/Mcp.h"

namespace {

constexpr u16 kFlagHardcore = 0x04, kFlagDead = 0x08, kFlagExpansion = 0x20;
constexpr u32 kHostGameType = 8;
constexpr u32 kDaysShown = 60, kDaysUrgent = 15;
// Indexed by class, 0 to 6; both places that print a class test for less than 7 first and show
// kClassUnknown otherwise.
constexpr u16 kClassNames[7] = {4011, 4010, 4009, 4008, 4007, 10097, 10098};
constexpr u16 kClassUnknown = 5383, kLevelWord = 4057, kExpansionTwo = 22731, kExpansionOne = 11077;
constexpr u16 kLadder = 10927, kDaysNone = 11134, kDaysOne = 11132, kDaysMany = 11133;
constexpr u16 kMoreRow = 11067, kNewRow = 5145, kNewFull1 = 5142, kNewFull2 = 5143, kNewText = 5144;
constexpr u16 kMoreText1 = 11068, kMoreText2 = 11069, kDeadHardcore = 5304, kConvertFailed = 21872;
constexpr u16 kRealmRequestFailed = 5211, kConvertRefused = 11145;
constexpr u32 kRealmErrorConvert = 123;

// State that outlasts one opening of the screen. scrollValue counts steps of the two-column view,
// two entries each, while the list's firstVisible counts single entries, so in two columns both
// have to move together.
struct Screen {
  bool twoColumn = false;
  bool online = false;
  bool busy = false;
  bool full = false;
  i32 deletions = 0;
  i32 scrollValue = 0;
  u32 lastClickTick = 0;
  i32 lastClickRow = -1;
  char preferredRealm[256] = {};
};
Screen gScreen;

// Bits 8 to 12 of the flags, so 0 to 31: 0x0A20 gives 10.
u32 Progress(u16 flags) { return (flags >> 8) & 31u; }

std::u16string Str(u16 id) {
  const char16_t* s = StringTableGetString(id);
  return s ? std::u16string(s) : std::u16string();
}

std::u16string Widen(const char* text) {
  std::u16string out;
  char16_t buffer[512];
  Unicode::utf8ToUnicode(buffer, text, 512);
  out = buffer;
  return out;
}

i32 Count() { return CharacterListGet()->count; }

// The view follows the selection, by whole screen rows in two columns.
void KeepSelectionVisible() {
  CharacterList* l = CharacterListGet();
  const i32 slots = CharacterSelectSlotCount();
  const i32 step = gScreen.twoColumn ? 2 : 1;
  // firstVisible moves by whole screen rows until the selection fits. From an odd first row of 1 a
  // step back gives -1, which the clamp at the end turns into 0.
  while (l->selected >= 0 && l->selected < l->firstVisible) {
    l->firstVisible -= step;
    if (gScreen.twoColumn && gScreen.scrollValue > 0) --gScreen.scrollValue;
  }
  while (l->selected >= l->firstVisible + slots) {
    l->firstVisible += step;
    if (gScreen.twoColumn) ++gScreen.scrollValue;
  }
  if (l->firstVisible < 0) l->firstVisible = 0;
}

// Leaving the screen: nothing may draw into its controls any more.
void LeaveScreen();

void Start(const CharacterListEntry& e) {
  // Leaving first unhooks the redraw and drops the control pointers, so a later redraw finds
  // nothing to draw into. The list itself is not cleared, which keeps e valid for the call below.
  LeaveScreen();
  char realm[256];
  Unicode::unicode2Win(realm, e.realmText, sizeof(realm));
  VqSoundStopMenuMusic();
  LaunchCharacterChosen(e.name, e.flags, e.nClass, realm);
}

bool Expansion(const CharacterListEntry& e) { return (e.flags & kFlagExpansion) != 0; }

void Rebuild() { CharacterSelectOpen(); }

}  // namespace

// Call this before asking for slot counts or positions, which both depend on the two values.
// Forgetting the last clicked row keeps a click from before the reopening from counting as half of
// a double click.
void CharacterSelectSetLayout(bool twoColumn, bool online) {
  gScreen.twoColumn = twoColumn;
  gScreen.online = online;
  gScreen.scrollValue = 0;
  gScreen.lastClickRow = -1;
}

bool CharacterSelectTwoColumn() { return gScreen.twoColumn; }

i32 CharacterSelectSlotCount() {
  if (gScreen.twoColumn) return CHARSEL_SLOTS_TWO_COLUMN;
  return gScreen.online ? CHARSEL_SLOTS_ONLINE : CHARSEL_SLOTS_ONE_COLUMN;
}

// In two columns slots 4 and 5 share the row at 178 + 93 * 2 = 364. In one column slot 2 lies at
// 432 online and at 339 offline.
i32 CharacterSelectSlotY(i32 slot) {
  if (gScreen.twoColumn) return 178 + 93 * (slot / 2);
  return (gScreen.online ? 246 : 153) + 93 * slot;
}

// Half rows count as a step: three entries past the slots give (3 + 1) / 2 = 2.
i32 CharacterSelectScrollRange() {
  const i32 past = Count() - static_cast<i32>(CHARSEL_SLOTS_TWO_COLUMN);
  return past > 0 ? (past + 1) / 2 : 0;
}

i32 CharacterSelectScrollValue() { return gScreen.scrollValue; }

void CharacterSelectKey(u32 key) {
  CharacterList* l = CharacterListGet();
  const i32 count = l->count, slots = CharacterSelectSlotCount();
  switch (key) {
    case PLAT_VK_HOME:
      l->firstVisible = 0;
      l->selected = 0;
      gScreen.scrollValue = 0;
      break;
    case PLAT_VK_END:
      if (count <= 0) break;
      l->selected = count - 1;
      if (count > slots) {
        l->firstVisible = count - slots;
        if (gScreen.twoColumn) gScreen.scrollValue = CharacterSelectScrollRange();
      }
      break;
    case PLAT_VK_LEFT:
      // The column is judged by the distance from firstVisible and not by the index itself,
      // because End can leave an odd entry first in the view.
      if (gScreen.twoColumn && l->selected > 0 && (l->selected - l->firstVisible) % 2 == 1) --l->selected;
      break;
    case PLAT_VK_RIGHT:
      if (gScreen.twoColumn && l->selected >= 0 && (l->selected - l->firstVisible) % 2 == 0 &&
          l->selected + 1 < count)
        ++l->selected;
      break;
    case PLAT_VK_UP:
    case PLAT_VK_DOWN: {
      const i32 step = (gScreen.twoColumn ? 2 : 1) * (key == PLAT_VK_UP ? -1 : 1);
      const i32 to = l->selected + step;
      // A step past either end is refused outright and not clamped: in two columns with 5 entries,
      // Down from index 3 stays at 3 though entry 4 exists.
      if (to < 0 || to >= count) break;
      l->selected = to;
      KeepSelectionVisible();
      break;
    }
    default:
      return;
  }
}

void CharacterListClick(i32 slot, u32 now) {
  CharacterList* l = CharacterListGet();
  if (l->count <= 0) {
    l->selected = -1;
    return;
  }
  // slot is relative to the view: with firstVisible 3, slot 1 is row 4. Clicks on empty slots past
  // the last entry leave the selection alone.
  const i32 row = l->firstVisible + slot;
  if (slot < 0 || row >= l->count) return;
  // The row must be selected already, have taken the last click and have taken it recently. The
  // unsigned difference also holds across a wrap of the tick count.
  const bool again = row == l->selected && row == gScreen.lastClickRow && now - gScreen.lastClickTick < CHARSEL_DOUBLE_CLICK_MS;
  l->selected = row;
  gScreen.lastClickTick = now;
  gScreen.lastClickRow = row;
  if (again) CharacterChoose();
}

void CharacterListScrollUp() {
  CharacterList* l = CharacterListGet();
  if (l->firstVisible <= 0) return;
  --l->firstVisible;
  // The selection moves along with the view, so the highlight keeps its place on the screen; at
  // index 0 it stays put.
  if (l->selected > 0) --l->selected;
}

void CharacterListScrollDown() {
  CharacterList* l = CharacterListGet();
  if (l->firstVisible + CharacterSelectSlotCount() >= l->count) return;
  ++l->firstVisible;
  if (l->selected + 1 < l->count) ++l->selected;
}

void CharacterListScrollbarChanged(i32 value) {
  CharacterList* l = CharacterListGet();
  // One scrollbar step is one screen row of two entries. The clamp to count - 1 comes before the
  // one to 0, so an empty list ends at 0 and not at -1.
  i32 first = value * 2;
  if (first > l->count - 1) first = l->count - 1;
  if (first < 0) first = 0;
  l->firstVisible = first;
  gScreen.scrollValue = value;
}

// Thresholds differ by character type: an expansion one gets 1 up to progress 4, 2 from 5 to 9 and
// 3 from 10; another gets 1 up to 3, 2 from 4 to 7 and 3 from 8. The result is a count, so the
// valid difficulty numbers lie below it.
u32 CharacterDifficultiesOffered(u16 flags) {
  const u32 progress = Progress(flags);
  const bool expansion = (flags & kFlagExpansion) != 0;
  if (progress < (expansion ? 5u : 4u)) return 1;
  return (!expansion && progress >= 8) || progress >= 10 ? 3 : 2;
}

u32 CharacterChoose() {
  if (gScreen.busy) return CHARSEL_NOTHING;
  StartOptions* o = LaunchGetOptions();
  // An earlier difficulty choice is cleared before the row is looked at, so a start without the
  // dialog uses 0.
  startfields::SetDifficulty(o, 0);
  CharacterList* l = CharacterListGet();
  CharacterListEntry* e = CharacterListAt(l->selected);
  if (!e) return CHARSEL_NOTHING;
  if (e->kind == CHARLIST_NEW_ROW) {
    if (gScreen.online && gScreen.full) return CHARSEL_NOTHING;
    LeaveScreen();
    CharacterCreateOpen();
    if (--gScreen.deletions <= 0) gScreen.full = true;
    return CHARSEL_CREATE;
  }
  if (e->kind == CHARLIST_MORE_ROW) {
    MenuNoticeOpen((Str(kMoreText1) + u"\n" + Str(kMoreText2)).c_str(), MenuClearPopup, 1);
    return CHARSEL_MORE;
  }
  const u32 path = LaunchGetPlayPath();
  if (path == LAUNCH_PLAY_REALM || path == LAUNCH_PLAY_OPEN_ONLINE) {
    std::memcpy(launchfields::LookComponents(o), e->components, 16);
    std::memcpy(launchfields::LookColours(o), e->colours, 16);
    launchfields::SetLook(o, static_cast<u8>(e->level), e->ladder, e->flags);
  }
  if (Expansion(*e) && !SysIsExpansionInstalled()) return CHARSEL_NOTHING;
  const bool local = path == LAUNCH_PLAY_SINGLE || path == LAUNCH_PLAY_TCPIP;
  if (local && (e->flags & kFlagHardcore) && (e->flags & kFlagDead)) {
    LogPrintf("Launcher: notice %u", kDeadHardcore);
    MenuNoticeOpen(StringTableGetString(kDeadHardcore), CharacterSelectOpen, 1);
    return CHARSEL_REFUSED;
  }
  // A choice is offered in single play or when hosting over TCP/IP; otherwise the character starts
  // with the 0 set above. Nothing is started yet when this returns CHARSEL_DIFFICULTY; that start
  // comes through CharacterChooseDifficulty.
  if ((path == LAUNCH_PLAY_SINGLE || (path == LAUNCH_PLAY_TCPIP && o->gameType == kHostGameType)) &&
      CharacterDifficultiesOffered(e->flags) > 1) {
    LogPrintf("Launcher: difficulties %u", CharacterDifficultiesOffered(e->flags));
    return CHARSEL_DIFFICULTY;
  }
  Start(*e);
  return CHARSEL_STARTED;
}

void CharacterChooseDifficulty(u32 difficulty) {
  CharacterListEntry* e = CharacterListAt(CharacterListGet()->selected);
  // The offer is worked out again from the flags, so a number beyond it is refused whatever the
  // dialog sent: with 2 offered, 0 and 1 pass.
  if (!e || difficulty >= CharacterDifficultiesOffered(e->flags)) return;
  startfields::SetDifficulty(LaunchGetOptions(), static_cast<u8>(difficulty));
  Start(*e);
}

void CharacterDeleteConfirmed() {
  CharacterListEntry* e = CharacterListAt(CharacterListGet()->selected);
  if (!e || e->kind != CHARLIST_CHARACTER) return;
  // While busy is set CharacterChoose does nothing, so a character cannot be started during its
  // own deletion. Both exits below clear it again.
  gScreen.busy = true;
  char realm[256];
  Unicode::unicode2Win(realm, e->realmText, sizeof(realm));
  const std::string name = e->name;
  if (realm[0]) {
    // The realm goes first: if it refuses, the local files are kept and the notice leads back to a
    // refilled list. An empty realm marks a local save and skips the request.
    if (!RealmCharacterDelete(name.c_str(), realm)) {
      gScreen.busy = false;
      LogPrintf("Launcher: notice %u", kRealmRequestFailed);
      MenuNoticeOpen(StringTableGetString(kRealmRequestFailed), Rebuild, 1);
      return;
    }
    ++gScreen.deletions;
    gScreen.full = false;
  }
  SaveFilesDelete(name.c_str(), realm);
  gScreen.busy = false;
  Rebuild();
}

u32 CharacterConvertToExpansion() {
  if (!SysIsExpansionInstalled()) return 0;
  CharacterListEntry* e = CharacterListAt(CharacterListGet()->selected);
  if (!e || e->kind != CHARLIST_CHARACTER || Expansion(*e)) return 0;
  char realm[256];
  Unicode::unicode2Win(realm, e->realmText, sizeof(realm));
  if (realm[0]) {
    if (!RealmCharacterConvert(e->name, realm)) {
      // The realm's own refusal names the character.
      const u16 id = McpGetStatus() == kRealmErrorConvert ? kConvertRefused : kRealmRequestFailed;
      std::u16string text = Str(id);
      const std::size_t at = text.find(u"%s");
      if (at != std::u16string::npos) text.replace(at, 2, Widen(e->name));
      LogPrintf("Launcher: notice %u", id);
      MenuNoticeOpen(text.c_str(), Rebuild, 1);
      return 0;
    }
  } else if (!SaveFileSetExpansion(e->name)) {
    LogPrintf("Launcher: notice %u", kConvertFailed);
    MenuNoticeOpen(StringTableGetString(kConvertFailed), Rebuild, 1);
    return 0;
  }
  // Changing the flag in the listed entry spares a reload; the popup's handler redraws from it.
  e->flags |= kFlagExpansion;
  return 1;
}

// An expiry of 0 means none, and nothing is shown beyond 60 whole days. Less than a day left and
// already passed both give 0 and share one string. The colour turns to 1 below 15 days: 14 gives
// 1, 15 gives 0.
bool CharacterDaysLine(u32 expiry, u32 now, std::u16string* text, i32* colour) {
  if (!expiry) return false;
  const u32 days = CharacterListDaysLeft(expiry, now);
  if (days > kDaysShown) return false;
  if (days == 0) {
    *text = Str(kDaysNone);
  } else if (days == 1) {
    *text = Str(kDaysOne);
  } else {
    *text = Str(kDaysMany);
    char number[16];
    std::snprintf(number, sizeof(number), "%u", days);
    const std::size_t at = text->find(u"%d");
    // Without a %d in the string the count goes in front of it, so it is never lost.
    if (at != std::u16string::npos) text->replace(at, 2, Widen(number));
    else *text = Widen(number) + u" " + *text;
  }
  *colour = days < kDaysUrgent ? 1 : 0;
  return true;
}

// Works from the entry and the screen's flags without touching controls, so the same lines serve
// whichever slot shows the entry; now is needed just for the online expiry line.
std::vector<CharacterSlotLine> CharacterSlotLines(const CharacterListEntry& e, u32 now) {
  std::vector<CharacterSlotLine> lines;
  if (e.kind == CHARLIST_MORE_ROW) {
    lines.push_back({Str(kMoreRow), 1});
    return lines;
  }
  if (e.kind == CHARLIST_NEW_ROW) {
    lines.push_back({Str(kNewRow), 1});
    if (gScreen.online && gScreen.full) {
      lines.push_back({Str(kNewFull1), 0});
      lines.push_back({Str(kNewFull2), 0});
    } else {
      lines.push_back({Str(kNewText), 0});
      lines.push_back({e.realmText, 0});
    }
    return lines;
  }
  const bool hardcore = (e.flags & kFlagHardcore) != 0;
  const i32 colour = hardcore ? 1 : 4;
  const std::u16string title = Widen(VqWinGetCharacterTitle(e.nClass, Progress(e.flags), hardcore, Expansion(e)));
  std::u16string name = Widen(e.name);
  if (e.tag[0]) name += u" {" + Widen(e.tag) + u"}";
  if (gScreen.twoColumn) {
    lines.push_back({title, colour});
    lines.push_back({name, colour});
  } else {
    lines.push_back({title + name, colour});
  }
  char level[16];
  std::snprintf(level, sizeof(level), " %u ", e.level);
  lines.push_back({Str(kLevelWord) + Widen(level) + Str(e.nClass < 7 ? kClassNames[e.nClass] : kClassUnknown), 0});
  if (Expansion(e)) lines.push_back({Str(gScreen.twoColumn ? kExpansionTwo : kExpansionOne), 2});
  if (e.ladder) lines.push_back({Str(kLadder), 4});
  std::u16string days;
  i32 daysColour = 0;
  if (gScreen.online && CharacterDaysLine(e.expiry, now, &days, &daysColour)) lines.push_back({days, daysColour});
  return lines;
}

bool CharacterSelectBusy() { return gScreen.busy; }
bool CharacterSelectFull() { return gScreen.full; }
i32 CharacterSelectDeletions() { return gScreen.deletions; }
const char* PreferredRealmGet() { return gScreen.preferredRealm; }
void PreferredRealmSet(const char* realm) {
  std::snprintf(gScreen.preferredRealm, sizeof(gScreen.preferredRealm), "%s", realm ? realm : "");
}

namespace {
void ShowCurrentRealm(const char* realm);
}  // namespace

void CharacterListFill(const char* realmName) {
  const u32 path = LaunchGetPlayPath();
  // Cleared for each refill, because a realm reply sets it anew. A reply still being fetched sets
  // it later, from RealmTick.
  gScreen.full = false;
  if (path == LAUNCH_PLAY_REALM) {
    ShowCurrentRealm(realmName ? realmName : "");
    RealmCharacterListRequest(realmName ? realmName : "");
    gScreen.full = CharacterListGet()->full != 0;  // a replayed reply counts at once
    return;
  }
  if (path != LAUNCH_PLAY_SINGLE && path != LAUNCH_PLAY_TCPIP && path != LAUNCH_PLAY_OPEN_ONLINE) return;
  CharacterListClear();
  // One column goes with no expansion, where linking appends, so the new-character row, added
  // first, stays on top of the saves. Two columns have a create button in its place.
  if (!gScreen.twoColumn) CharacterListAddNewCharacterRow(gScreen.online ? 1 : 0);
  CharacterListLoadLocal();
  CharacterList* l = CharacterListGet();
  // Clearing keeps the old selection, which may lie past the end of the new list.
  if (l->selected < 0 || l->selected >= l->count) l->selected = 0;
}

// ---- the screen's controls ------------------------------------------------------------------

namespace {

enum Popup : u32 { kPopupNone, kPopupDelete, kPopupConvert, kPopupDifficulty, kPopupRealm };

// Pointers into the current screen. Those the layout does not add stay null, and the drawing code
// skips null ones; a null slots[0] is also how Refresh and RealmChoiceOpen tell that the screen
// was left.
struct Controls {
  ControlRecord* slots[CHARSEL_SLOTS_TWO_COLUMN] = {};
  ControlRecord* areas[CHARSEL_SLOTS_TWO_COLUMN] = {};
  ControlRecord* ok = nullptr;
  ControlRecord* del = nullptr;
  ControlRecord* create = nullptr;
  ControlRecord* convert = nullptr;
  ControlRecord* name = nullptr;
  ControlRecord* classBox = nullptr;
  ControlRecord* realmBox = nullptr;
  ControlRecord* newPicture = nullptr;
  ControlRecord* highlight = nullptr;
  ControlRecord* refused = nullptr;
  ControlRecord* up = nullptr;
  ControlRecord* down = nullptr;
  ControlRecord* difficulty[3] = {};
  // Online: the fetch's status, the message box, the current realm and the
  // realm choice's list.
  ControlRecord* status = nullptr;
  ControlRecord* message = nullptr;
  ControlRecord* currentRealm = nullptr;
  ControlRecord* realmList = nullptr;
  Popup popup = kPopupNone;
};
Controls gControls;
void LeaveScreen() {
  // Without the hook, rows linked after this no longer call Refresh.
  CharacterListSetRedraw(nullptr);
  gControls = Controls{};
}

// One column: the selected character's own copy, whose figure is the preview.
CharacterListEntry gSelectedCopy{};

void FreeSelectedCopy() {
  if (gSelectedCopy.image) VqWinCompositeFree(gSelectedCopy.image);
  gSelectedCopy = CharacterListEntry{};
}

void CopySelected(const CharacterListEntry* e) {
  FreeSelectedCopy();
  if (!e) return;
  // The plain copy shares the row's image for a moment. CharacterListMakeImage replaces that
  // pointer with a figure of the copy's own; without it FreeSelectedCopy would free the row's
  // image, which the list frees too.
  gSelectedCopy = *e;
  gSelectedCopy.next = nullptr;
  CharacterListMakeImage(&gSelectedCopy);
  VqWinComposite* preview = gSelectedCopy.image;
  if (!preview) return;
  VqWinCompositeSetMode(preview, 5);
  VqWinCompositeSetX(preview, 280);
  VqWinCompositeSetY(preview, 370);
  u32 flags = 1u | 4u;
  if (e->flags & kFlagDead) flags |= 1u << 4;
  if (e->flags & kFlagHardcore) flags |= 1u << 5;
  if (e->flags & kFlagExpansion) flags |= 1u << 12;
  VqWinCompositeSetFlags(preview, flags);
}

constexpr u16 kDeleteText = 5163, kDifficultyText = 10019, kRealmNone = 5164;
constexpr u16 kConvertText[3] = {22734, 22735, 22736};

void Write(ControlRecord* box, const std::u16string& text, i32 colour) {
  if (!box) return;
  VqWinTextBoxClear(box);
  if (!text.empty()) VqWinTextBoxAddLine(box, text.c_str(), colour, 0, 0);
}

void PlaceImage(CharacterListEntry* e, i32 x, i32 y) {
  if (!e->image) return;
  VqWinCompositeSetX(e->image, x);
  VqWinCompositeSetY(e->image, y);
  u32 flags = 1;
  if (e->flags & kFlagDead) flags |= 1u << 4;
  if (e->flags & kFlagHardcore) flags |= 1u << 5;
  VqWinCompositeSetFlags(e->image, flags);
}

void DrawSlots() {
  CharacterList* l = CharacterListGet();
  const i32 slots = CharacterSelectSlotCount();
  const u32 now = static_cast<u32>(std::time(nullptr));
  // Hidden first and shown again when the new-character row is in view, so it does not linger
  // after scrolling.
  if (gControls.newPicture) VqWinSetControlVisible(gControls.newPicture, 0);
  for (i32 s = 0; s < slots; ++s) {
    ControlRecord* box = gControls.slots[s];
    if (!box) continue;
    VqWinTextBoxClear(box);
    CharacterListEntry* e = CharacterListAt(l->firstVisible + s);
    if (!e) continue;
    const i32 y = CharacterSelectSlotY(s);
    // Slot 3 in two columns gets x 309 + 30 = 339 and, from y 271, a figure at 258.
    const i32 x = gScreen.twoColumn ? (s % 2 ? 309 : 37) + 30 : 545;
    PlaceImage(e, x, y - 13);
    if (e->kind == CHARLIST_NEW_ROW && gControls.newPicture) {
      VqWinImageSetPosition(gControls.newPicture, 512, y - 3);
      VqWinSetControlVisible(gControls.newPicture, 1);
    }
    for (const CharacterSlotLine& line : CharacterSlotLines(*e, now))
      VqWinTextBoxAddLine(box, line.text.c_str(), line.colour, 0, 0);
  }
  // Rows outside the view keep their images, so their flags are zeroed here; otherwise they would
  // keep the place and flags of an earlier draw.
  for (i32 i = 0; i < l->count; ++i) {
    CharacterListEntry* e = CharacterListAt(i);
    if (e->image && (i < l->firstVisible || i >= l->firstVisible + slots)) VqWinCompositeSetFlags(e->image, 0);
  }
}

void SelectionUpdate() {
  CharacterList* l = CharacterListGet();
  // An empty list gives -1 in two columns and 0 in one; CharacterListAt returns null for both, so
  // the code below treats them alike.
  if (l->count <= 0) l->selected = gScreen.twoColumn ? -1 : 0;
  CharacterListEntry* e = CharacterListAt(l->selected);
  const i32 slot = l->selected - l->firstVisible;
  const bool visible = e && slot >= 0 && slot < CharacterSelectSlotCount();
  // refused takes the place of the normal highlight on the new-character row when the realm is
  // full; both pictures are moved together, so either one is in place when shown.
  const bool refused = visible && !gScreen.twoColumn && gScreen.online && gScreen.full && e->kind == CHARLIST_NEW_ROW;
  if (gControls.refused) VqWinSetControlVisible(gControls.refused, refused);
  if (gControls.highlight) {
    VqWinSetControlVisible(gControls.highlight, visible && !refused);
    if (visible) {
      const i32 x = gScreen.twoColumn ? (slot % 2 ? 309 : 37) : 514;
      VqWinImageSetPosition(gControls.highlight, x, CharacterSelectSlotY(slot));
      if (gControls.refused) VqWinImageSetPosition(gControls.refused, x, CharacterSelectSlotY(slot));
    }
  }
  const bool character = e && e->kind == CHARLIST_CHARACTER;
  if (!gScreen.twoColumn) CopySelected(character ? e : nullptr);
  if (gControls.del) VqWinSetControlEnabled(gControls.del, character);
  // OK stays enabled for the two special rows, which CharacterChoose handles; an expansion
  // character without the expansion is the one kind of row that disables it.
  if (gControls.ok) VqWinSetControlEnabled(gControls.ok, e && !(character && Expansion(*e) && !SysIsExpansionInstalled()));
  if (gControls.convert) VqWinSetControlEnabled(gControls.convert, character && !Expansion(*e));
  // A failed fetch or a full realm disables creating. Since this runs whenever the screen is
  // refreshed, it also overrides the enabling done in FetchReset.
  if (gControls.create)
    VqWinSetControlEnabled(gControls.create, !CharacterSelectRealmFetchFailed() && !(gScreen.online && gScreen.full));
  if (gControls.up) VqWinSetControlVisible(gControls.up, l->firstVisible > 0);
  if (gControls.down) VqWinSetControlVisible(gControls.down, l->firstVisible + CharacterSelectSlotCount() < l->count);
  if (!e) {
    Write(gControls.name, u"", 0);
  } else if (e->kind == CHARLIST_NEW_ROW) {
    Write(gControls.name, Str(kNewRow), 1);
  } else if (e->kind == CHARLIST_MORE_ROW) {
    Write(gControls.name, Str(kMoreRow), 1);
  } else {
    std::u16string name = Widen(e->name);
    if (e->tag[0]) name += u" {" + Widen(e->tag) + u"}";
    Write(gControls.name, name, 0);
  }
  if (!character) {
    Write(gControls.classBox, u"", 0);
    Write(gControls.realmBox, u"", 0);
    return;
  }
  char level[16];
  std::snprintf(level, sizeof(level), " %u ", e->level);
  Write(gControls.classBox, Str(kLevelWord) + Widen(level) + Str(e->nClass < 7 ? kClassNames[e->nClass] : kClassUnknown), 0);
  Write(gControls.realmBox, e->realmText[0] ? std::u16string(e->realmText) : Str(kRealmNone), 0);
}

void Refresh() {
  if (!gControls.slots[0]) return;  // the screen was left
  DrawSlots();
  SelectionUpdate();
}

void ClosePopup() {
  MenuClearPopup();
  gControls.popup = kPopupNone;
  // Nulling these pointers matters to the loop in CharacterSelectDifficultyAction, which then
  // matches no second button.
  for (ControlRecord*& d : gControls.difficulty) d = nullptr;
  Refresh();
}

void OpenPopup(Popup kind, u32 background, u32 text, std::initializer_list<u16> lines, u32 no, u32 yes) {
  gControls.popup = kind;
  ControlRecord* first = MenuAddPopupControl(background);
  ControlRecord* box = MenuAddPopupControl(text);
  for (u16 id : lines) VqWinTextBoxAddLine(box, StringTableGetString(id), 0, 0, 0);
  MenuAddPopupControl(no);
  MenuAddPopupControl(yes);
  VqWinSetModalLayer(first, 1);
}

void OpenDifficulty(u32 offered) {
  gControls.popup = kPopupDifficulty;
  ControlRecord* first = MenuAddPopupControl(172);
  VqWinTextBoxAddLine(MenuAddPopupControl(171), StringTableGetString(kDifficultyText), 0, 0, 0);
  for (u32 d = 0; d < 3; ++d) {
    // All three buttons are added, with those past the offer disabled: an offer of 2 enables 0 and
    // 1.
    gControls.difficulty[d] = MenuAddPopupControl(168 + d);
    VqWinSetControlEnabled(gControls.difficulty[d], d < offered);
  }
  MenuAddPopupControl(173);
  VqWinSetModalLayer(first, 1);
}

// ---- online: the realm whose characters are listed ----

constexpr u16 kRealmChoiceTitle = 11057, kRealmLabel = 11058, kRealmWaiting = 11065, kRealmFetchFailed = 11066;
constexpr u16 kRealmFailed126 = 11161, kRealmFailed127 = 11162, kNoRealms = 5290, kRealmListFailed = 5347;
constexpr u32 kWaitingAfterMs = 1000;
constexpr const char* kProductKey = "Vharune II";
constexpr const char* kPreferredRealmValue = "Preferred Realm";

enum FetchState : u32 { kFetchIdle = 0, kFetchRequested = 1, kFetchConnecting = 2, kFetchWaiting = 3 };
// failed outlives the fetch itself: it keeps the create button disabled until the next request
// calls FetchReset.
struct RealmFetch {
  FetchState state = kFetchIdle;
  u32 startTick = 0;
  bool failed = false;
  char realm[256] = {};
};
RealmFetch gFetch;
char gCandidateRealm[256] = {};

void StorePreferredRealm(const char* realm) {
  PreferredRealmSet(realm);
  KRegSaveString(kProductKey, kPreferredRealmValue, 0, gScreen.preferredRealm);
}

// The realm choice's lines: every one dimmed while a fetch runs, the fetched
// realm's lit; all dimmed once it ended (fetched null).
void ColourRealmLines(const char* fetched) {
  if (!gControls.realmList) return;
  const i32 lines = VqWinTextBoxGetLineCount(gControls.realmList);
  // Line i is taken as realm i, the order FillRealmChoice adds them in; the second bound guards
  // against a box with fewer lines.
  for (i32 i = 0; i < RealmListCount() && i < lines; ++i)
    VqWinTextBoxSetLineColor(gControls.realmList, i,
                             fetched && strcasecmp(RealmListName(i), fetched) == 0 ? 1 : 4);
}

void ShowStatus(u16 id) { Write(gControls.status, Str(id), 4); }

void RealmListFailed(u32 code) {
  gFetch.failed = true;
  gFetch.state = kFetchIdle;
  ShowStatus(code == 126 ? kRealmFailed126 : code == 127 ? kRealmFailed127 : kRealmFetchFailed);
  if (gControls.create) VqWinSetControlEnabled(gControls.create, 0);
  ColourRealmLines(nullptr);
  LogPrintf("Launcher: realm list of %s failed, code %u", gFetch.realm, code);
}

void FetchReset() {
  gFetch.failed = false;
  if (gControls.create) VqWinSetControlEnabled(gControls.create, 1);
}

void FetchStart(const char* realm) {
  // The name is copied because the connection is made on a later tick. A new request overwrites
  // one still under way, and the next tick starts over with the new realm.
  std::snprintf(gFetch.realm, sizeof(gFetch.realm), "%s", realm ? realm : "");
  gFetch.state = kFetchRequested;
}

// Advances the fetch by at most one state a call and simply returns while the connection or the
// reply is pending. Requesting and connecting are separate states, so FetchStart, called while the
// list is being filled, starts no connection itself.
void RealmTick() {
  switch (gFetch.state) {
    case kFetchIdle:
      return;
    case kFetchRequested:
      ColourRealmLines(gFetch.realm);
      RealmConnect(gFetch.realm, 1);
      // The clock runs from here through connecting and waiting, so the waiting text appears once
      // both together pass 1000 ms.
      gFetch.startTick = PlatGetTickCount();
      gFetch.state = kFetchConnecting;
      return;
    case kFetchConnecting: {
      if (PlatGetTickCount() - gFetch.startTick > kWaitingAfterMs) ShowStatus(kRealmWaiting);
      // An existing connection counts as ready at once; states other than ready and failed mean
      // asking again on the next tick.
      const u32 connect = McpIsConnected() ? REALM_READY : RealmConnectState();
      if (connect == REALM_READY) {
        if (!McpRequestCharacterList()) {
          RealmListFailed(McpGetStatus());
          return;
        }
        gFetch.state = kFetchWaiting;
      } else if (connect == REALM_FAILED) {
        RealmListFailed(McpGetStatus());
      }
      return;
    }
    case kFetchWaiting: {
      if (PlatGetTickCount() - gFetch.startTick > kWaitingAfterMs) ShowStatus(kRealmWaiting);
      if (!McpPoll()) {
        RealmListFailed(McpGetStatus());
        return;
      }
      const u8* reply = McpGetCharacterListReply();
      if (!reply) return;
      // Going idle ends the fetch, so the next tick does not take the same reply again. The rows
      // append to the list that the request emptied.
      gFetch.state = kFetchIdle;
      Write(gControls.status, u"", 0);
      ColourRealmLines(nullptr);
      RealmCharacterListReply(gFetch.realm, reply, McpGetCharacterListReplySize(), 1);
      gScreen.full = CharacterListGet()->full != 0;
      LogPrintf("Launcher: realm %s lists %d rows", gFetch.realm, CharacterListGet()->count);
      Refresh();
      return;
    }
  }
}

void AddRealmControls() {
  // The hooks must be installed before the list is filled, since the request calls them; a fresh
  // record also drops an unfinished fetch of an earlier opening.
  gFetch = RealmFetch{};
  CharacterListSetRealmFetch({FetchReset, FetchStart});
  MenuAddControl(122);
  if (gScreen.twoColumn) {
    gControls.status = MenuAddControl(148);
    gControls.message = MenuAddControl(149);
    MenuAddControl(105);
    Write(MenuAddControl(106), Str(kRealmLabel), 0);
    MenuAddControl(107);
    gControls.currentRealm = MenuAddControl(108);
  } else {
    gControls.status = MenuAddControl(152);
    gControls.message = MenuAddControl(121);
    MenuAddControl(101);
    Write(MenuAddControl(102), Str(kRealmLabel), 0);
    MenuAddControl(103);
    gControls.currentRealm = MenuAddControl(104);
  }
}

// The realm list fetched and the preferred realm settled on one of it: false
// when the list cannot be used (its notice leads back to the main menu).
bool PickRealm() {
  RealmListLoad();
  const i32 count = RealmListCount();
  // A negative count and a count of 0 get different notices, but both end the screen: it is left
  // and the list cleared before the notice opens.
  if (count <= 0) {
    ServiceDisconnect();
    const u16 id = count < 0 ? kRealmListFailed : kNoRealms;
    LogPrintf("Launcher: notice %u", id);
    LeaveScreen();
    CharacterListClear();
    MenuNoticeOpen(StringTableGetString(id), MainMenuOpen, 1);
    return false;
  }
  char stored[256] = {};
  // A stored realm that is not on the list is replaced by the first one and saved; one that is on
  // it is just copied to memory, as the registry already holds it.
  if (!KRegLoadString(kProductKey, kPreferredRealmValue, 0, stored, sizeof(stored)) || !RealmListContains(stored)) {
    // The gateways carry no realm of their own here: the list's first.
    std::snprintf(stored, sizeof(stored), "%s", RealmListName(0));
    StorePreferredRealm(stored);
  } else {
    PreferredRealmSet(stored);
  }
  return true;
}

void EnableAfterRealmChoice() {
  CharacterList* l = CharacterListGet();
  // The chosen realm may have fewer rows than the one before, so both indexes go back to the top.
  l->selected = 0;
  l->firstVisible = 0;
  Refresh();
}

void ShowCurrentRealm(const char* realm) { Write(gControls.currentRealm, Widen(realm), 0); }

void FillRealmChoice() {
  ControlRecord* list = gControls.realmList;
  if (!list) return;
  VqWinTextBoxClear(list);
  for (i32 i = 0; i < RealmListCount(); ++i) {
    VqWinTextBoxAddLineUtf8(list, RealmListName(i), 0);
    if (strcasecmp(RealmListName(i), gCandidateRealm) == 0) VqWinTextBoxSetSelection(list, i);
  }
}

void CloseRealmChoice() {
  // A fetch may still be running, and its later ticks would colour lines in the closed box if this
  // pointer were not null.
  gControls.realmList = nullptr;
  gControls.popup = kPopupNone;
  MenuClearPopup();
  for (ControlRecord* slot : gControls.slots)
    if (slot) VqWinSetControlEnabled(slot, 1);
  EnableAfterRealmChoice();
}

i32 SlotOf(ControlRecord* control) {
  // Slots the layout does not use hold null, so the test of control keeps a null one from matching
  // them.
  for (i32 s = 0; s < static_cast<i32>(CHARSEL_SLOTS_TWO_COLUMN); ++s)
    if (control && (gControls.slots[s] == control || gControls.areas[s] == control)) return s;
  return -1;
}

}  // namespace

void CharacterListDraw() { DrawSlots(); }
void CharacterListSelectionUpdate() { SelectionUpdate(); }
// A cleared copy has kind 0, the same value as CHARLIST_CHARACTER, so the name is tested too to
// tell that there is none.
const CharacterListEntry* CharacterSelectPreview() { return gSelectedCopy.kind == CHARLIST_CHARACTER && gSelectedCopy.name[0] ? &gSelectedCopy : nullptr; }

void CharacterSelectOpen() {
  LaunchLogScreen("char-select");
  LaunchAllowHardcore();
  const u32 path = LaunchGetPlayPath();
  const bool online = path == LAUNCH_PLAY_REALM || path == LAUNCH_PLAY_OPEN_ONLINE;
  MenuClearScreen();
  MenuPaletteLoad(MENU_CHAR_DAT, MENU_CHAR_PL2);
  gControls = Controls{};
  FreeSelectedCopy();
  // The layout must be set before the slot count below is read. Two columns go with the expansion.
  CharacterSelectSetLayout(SysIsExpansionInstalled(), online);
  CharacterList* l = CharacterListGet();
  l->firstVisible = 0;
  l->selected = 0;
  startfields::SetDifficulty(LaunchGetOptions(), 0);
  const i32 slots = CharacterSelectSlotCount();
  if (gScreen.twoColumn) {
    MenuAddControl(161);
    gControls.ok = MenuAddControl(162);
    MenuAddControl(163);
    gControls.create = MenuAddControl(164);
    gControls.convert = MenuAddControl(165);
    gControls.del = MenuAddControl(166);
    gControls.name = MenuAddControl(156);
    for (i32 s = 0; s < slots; ++s) {
      gControls.slots[s] = MenuAddControl(132 + s);
      gControls.areas[s] = MenuAddControl(140 + s);
    }
  } else {
    MenuAddControl(123);
    MenuAddControl(124);
    gControls.del = MenuAddControl(125);
    gControls.ok = MenuAddControl(126);
    const u32 firstRow = online ? 128 : 127;
    for (i32 s = 0; s < slots; ++s) gControls.slots[s] = MenuAddControl(firstRow + s);
    gControls.up = MenuAddControl(153);
    if (online) VqWinImageSetPosition(gControls.up, 634, 143);
    gControls.down = MenuAddControl(154);
    gControls.name = MenuAddControl(155);
    gControls.classBox = MenuAddControl(157);
    gControls.realmBox = MenuAddControl(158);
    gControls.newPicture = MenuAddControl(159);
  }
  gControls.highlight = MenuAddControl(150);
  if (!gScreen.twoColumn) gControls.refused = MenuAddControl(151);
  if (path == LAUNCH_PLAY_REALM) {
    AddRealmControls();
    // PickRealm has already left the screen and opened its notice, so nothing more may be added.
    if (!PickRealm()) return;
  }
  CharacterListFill(PreferredRealmGet());
  CharacterListSetRedraw(Refresh);
  // Drawn explicitly, because a list that gained no rows would never have called the redraw hook.
  Refresh();
  u32 listed = 0;
  for (i32 i = 0; i < l->count; ++i) listed += CharacterListAt(i)->kind == CHARLIST_CHARACTER;
  LogPrintf("Launcher: selection shows %u characters", listed);
}

u32 CharacterSelectOkAction(ControlRecord*, MSGPARAMS*) {
  const u32 result = CharacterChoose();
  if (result == CHARSEL_DIFFICULTY) {
    // The selected entry cannot be null here: CharacterChoose returns CHARSEL_DIFFICULTY after
    // finding one.
    OpenDifficulty(CharacterDifficultiesOffered(CharacterListAt(CharacterListGet()->selected)->flags));
  }
  return 1;
}

u32 CharacterSelectExitAction(ControlRecord*, MSGPARAMS*) {
  FreeSelectedCopy();
  LeaveScreen();
  CharacterListClear();
  MainMenuOpen();
  return 1;
}

u32 CharacterSelectCreateAction(ControlRecord*, MSGPARAMS*) {
  LeaveScreen();
  CharacterCreateOpen();
  return 1;
}

u32 CharacterSelectDeleteAction(ControlRecord*, MSGPARAMS*) {
  CharacterListEntry* e = CharacterListAt(CharacterListGet()->selected);
  if (!e || e->kind != CHARLIST_CHARACTER) return 1;
  OpenPopup(kPopupDelete, 214, 217, {kDeleteText}, 215, 216);
  return 1;
}

u32 CharacterSelectConvertAction(ControlRecord*, MSGPARAMS*) {
  // The selection is not checked here; CharacterConvertToExpansion makes its own check when Yes is
  // pressed.
  OpenPopup(kPopupConvert, 218, 221, {kConvertText[0], kConvertText[1], kConvertText[2]}, 219, 220);
  return 1;
}

u32 CharacterSelectPopupNoAction(ControlRecord*, MSGPARAMS*) {
  ClosePopup();
  return 1;
}

u32 CharacterSelectPopupYesAction(ControlRecord*, MSGPARAMS*) {
  // Read before ClosePopup, which resets it to kPopupNone. The popup is closed first because a
  // deletion opens the screen anew.
  const Popup kind = gControls.popup;
  ClosePopup();
  if (kind == kPopupDelete) {
    CharacterDeleteConfirmed();
  } else if (kind == kPopupConvert && CharacterConvertToExpansion()) {
    Refresh();
    if (gControls.convert) VqWinSetControlEnabled(gControls.convert, 0);
  }
  return 1;
}

u32 CharacterSelectDifficultyAction(ControlRecord* control, MSGPARAMS*) {
  for (u32 d = 0; d < 3; ++d) {
    if (gControls.difficulty[d] != control) continue;
    ClosePopup();
    CharacterChooseDifficulty(d);
  }
  return 1;
}

u32 CharacterSelectSlotAction(ControlRecord* control, MSGPARAMS*) {
  const i32 slot = SlotOf(control);
  if (slot < 0 || gControls.popup != kPopupNone) return 1;
  CharacterListClick(slot, PlatGetTickCount());
  Refresh();  // draws nothing once a choice left the screen
  return 1;
}

u32 CharacterSelectScrollUpAction(ControlRecord*, MSGPARAMS*) {
  CharacterListScrollUp();
  Refresh();
  return 1;
}

u32 CharacterSelectScrollDownAction(ControlRecord*, MSGPARAMS*) {
  CharacterListScrollDown();
  Refresh();
  return 1;
}

u32 CharacterSelectKeyAction(ControlRecord*, MSGPARAMS* message) {
  // While a popup is open the list behind it must not move, so its keys are answered with 0 like
  // those not handled here.
  if (!message || message->message != PLAT_WM_KEYDOWN || gControls.popup != kPopupNone) return 0;
  const u32 key = static_cast<u32>(message->wparam);
  if (key != PLAT_VK_HOME && key != PLAT_VK_END && key != PLAT_VK_UP && key != PLAT_VK_DOWN && key != PLAT_VK_LEFT &&
      key != PLAT_VK_RIGHT)
    return 0;
  CharacterSelectKey(key);
  Refresh();
  return 1;
}

void CharacterSelectRealmTick() { RealmTick(); }
bool CharacterSelectRealmFetchFailed() { return gFetch.failed; }
std::u16string CharacterSelectRealmStatus() {
  // A long line wraps at its spaces: the wrapped parts joined again.
  std::u16string all;
  // Without a status box, as on a screen that is not for a realm, the result is an empty string.
  ControlRecord* box = gControls.status;
  for (i32 i = 0; box && i < VqWinTextBoxGetLineCount(box); ++i) {
    const char16_t* part = VqWinTextBoxGetCellText(box, i, 0);
    if (!all.empty()) all += u" ";
    all += part ? part : u"";
  }
  return all;
}

void RealmChoiceOpen() {
  if (gControls.popup != kPopupNone || !gControls.slots[0]) return;
  // The choice starts at the preferred realm and lives in gCandidateRealm until OK, so Cancel can
  // go back.
  std::snprintf(gCandidateRealm, sizeof(gCandidateRealm), "%s", gScreen.preferredRealm);
  gControls.popup = kPopupRealm;
  // Six consecutive control numbers per layout: 109 to 114 in two columns, 115 to 120 in one.
  const u32 first = gScreen.twoColumn ? 109 : 115;
  ControlRecord* background = MenuAddPopupControl(first);
  Write(MenuAddPopupControl(first + 1), Str(kRealmChoiceTitle), 0);
  MenuAddPopupControl(first + 2);
  gControls.realmList = MenuAddPopupControl(first + 3);
  MenuAddPopupControl(first + 4);
  MenuAddPopupControl(first + 5);
  FillRealmChoice();
  // Slots are disabled by hand here and enabled again in CloseRealmChoice, so closing this popup
  // has to go through it.
  for (ControlRecord* slot : gControls.slots)
    if (slot) VqWinSetControlEnabled(slot, 0);
  VqWinSetModalLayer(background, 1);
}

void RealmChoicePick(i32 line) {
  if (gControls.popup != kPopupRealm || line < 0 || line >= RealmListCount()) return;
  std::snprintf(gCandidateRealm, sizeof(gCandidateRealm), "%s", RealmListName(line));
  VqWinTextBoxSetSelection(gControls.realmList, line);
  // Lists the picked realm's characters behind the popup, from the cache or by a fetch; the stored
  // preference is not changed yet.
  CharacterListFill(gCandidateRealm);
}

void RealmChoiceAccept() {
  if (gControls.popup != kPopupRealm) return;
  StorePreferredRealm(gCandidateRealm);
  CloseRealmChoice();
}

void RealmChoiceCancel() {
  if (gControls.popup != kPopupRealm) return;
  // The list behind the popup may show another realm by now, so it is refilled for the preferred
  // one before closing.
  CharacterListFill(gScreen.preferredRealm);
  CloseRealmChoice();
}

u32 CharacterSelectRealmTimerAction(ControlRecord*, MSGPARAMS*) {
  RealmTick();
  return 1;
}

u32 CharacterSelectRealmButtonAction(ControlRecord*, MSGPARAMS*) {
  RealmChoiceOpen();
  return 1;
}

u32 CharacterSelectRealmListAction(ControlRecord* control, MSGPARAMS* message) {
  // The pick comes before the double-click test, so accepting applies to the line just selected; a
  // selection of -1 is refused by RealmChoicePick.
  RealmChoicePick(VqWinTextBoxGetSelection(control));
  if (message && MenuDoubleClick(message)) RealmChoiceAccept();
  return 1;
}

u32 CharacterSelectRealmOkAction(ControlRecord*, MSGPARAMS*) {
  RealmChoiceAccept();
  return 1;
}

u32 CharacterSelectRealmCancelAction(ControlRecord*, MSGPARAMS*) {
  RealmChoiceCancel();
  return 1;
}

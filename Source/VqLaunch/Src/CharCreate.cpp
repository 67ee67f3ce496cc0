// CharCreate: the classes round the fire, the new character's name and boxes,
// and its save file or its making on the realm.
#include "VqLaunch/Src/CharCreate.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatFile.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqLaunch/Src/CharSel.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinButton.h"
#include "VqWin/Src/VqWinEditBox.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "media/VqSoundFast.h"
#include "net/Mcp.h"

// Runs the character creation screen, from picking a class to a new save or a new realm character.
// CharacterCreateOpen loads the images, builds the controls and resets gScreen, which holds the
// chosen class, the name, the flags and the control pointers for the handlers below. A click on a
// figure picks the class and reveals the entry rows, and name edits switch OK on or off. OK or
// Enter leads through CharacterCreateAccept, CharacterCreate and HardcoreConfirmed, which either
// writes a save and hands it to the launcher or goes on to RealmCharacterCreate. Failures end in a
// notice, the screen again or character selection.
CharacterCreateImages gCreateImages{};

namespace {

constexpr u32 kClasses = 7;
constexpr u16 kNameStrings[kClasses] = {4011, 4010, 4009, 4008, 4007, 10097, 10098};
constexpr u16 kDescriptionStrings[kClasses] = {5128, 5131, 5129, 5132, 5130, 22518, 22519};
// The figure rows of each class: classic (0 none), expansion.
constexpr u32 kClassicRow[kClasses] = {180, 183, 181, 184, 182, 0, 0};
constexpr u32 kExpansionRow[kClasses] = {188, 186, 181, 187, 182, 210, 209};
const char* const kFolders[kClasses] = {"amazon", "sorceress", "necromancer", "paladin", "barbarian", "druid", "assassin"};
const char* const kPrefixes[kClasses] = {"am", "so", "ne", "pa", "ba", "dz", "as"};
const char* const kClips[5] = {"nu1", "nu2", "fw", "nu3", "bw"};
// Which clips carry an overlay, by class.
constexpr bool kOverlay[kClasses][5] = {{}, {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}, {0, 0, 1, 0, 0}, {0, 0, 1, 0, 0}, {}, {}};
constexpr u16 kNoFreeSpace = 5149, kNameExists = 5165, kHardcoreWarning = 5303, kNameTaken = 11059;
constexpr u16 kRealmRefused = 5211, kRealmOther = 5212, kRealmTryName = 5213, kCreateFailed1 = 5214,
              kCreateFailed2 = 5215;
constexpr u32 kStatusNameTaken = 20;
// A name has 2 to 15 characters, while the buffer and the edit box both take kNameBox + 1 = 17
// units.
constexpr u32 kNameMin = 2, kNameMax = 15, kNameBox = 16;

// Each class's five clips with their overlays: frame times in 40 ms units,
// standing clips slower than the steps.
AnimImageStateRow gClipRows[kClasses][5];

// State of one opening of the screen, replaced whole by CharacterCreateOpen. Control pointers stay
// null where the mode has no such row, such as the ladder pair outside realm play, so code using
// them must allow for null.
struct Screen {
  // Class index 0 to 6, or -1 while none is chosen. It also indexes the class tables, so check the
  // sign first.
  i32 selected = -1;
  // The class whose name and description are on display, by hover or by choice; -1 when the boxes
  // are empty.
  i32 shown = -1;
  u16 flags = 0;
  char name[kNameBox + 1] = {};
  bool imagesLoaded = false;
  ControlRecord* figures[kClasses] = {};
  ControlRecord *title = nullptr, *className = nullptr, *description = nullptr, *note = nullptr;
  ControlRecord *nameBox = nullptr, *nameLabel = nullptr, *nameEdit = nullptr, *ok = nullptr;
  ControlRecord *hardcoreLabel = nullptr, *hardcoreBox = nullptr;
  ControlRecord *expansionLabel = nullptr, *expansionBox = nullptr, *expansionFixed = nullptr;
  ControlRecord *ladderLabel = nullptr, *ladderBox = nullptr;
};
Screen gScreen;
// Kept outside Screen so that reopening doesn't lose it. Opening the screen reads it to pick the
// ladder rows and to disable the hardcore pair, so it has to be set before the screen opens.
bool gHardcoreAllowed = false;

bool Realm() { return LaunchGetPlayPath() == LAUNCH_PLAY_REALM; }
bool Expansion() { return SysIsExpansionInstalled(); }

void Show(ControlRecord* c, bool on) {
  if (c) VqWinSetControlVisible(c, on ? 1 : 0);
}

CelFile* Load(const char* path) {
  CelFile* cel = VqWinLoadCelFile(path, 0);
  if (!cel) LogPrintf("Launcher: the image %s is missing; its controls are drawn without it.", path);
  return cel;
}

void LoadImages() {
  // One load serves every reopening until CharacterCreateImagesFree. An image that failed to load
  // stays null and isn't tried again before then.
  if (gScreen.imagesLoaded) return;
  CharacterCreateImages& i = gCreateImages;
  const bool expansion = Expansion();
  i.background = Load(expansion ? "DATA\\GLOBAL\\UI\\FrontEnd\\charactercreationscreenEXP"
                                : "DATA\\GLOBAL\\UI\\FrontEnd\\CharacterCreate");
  i.fire = Load("DATA\\GLOBAL\\UI\\FrontEnd\\fire");
  i.textBox = Load("DATA\\GLOBAL\\UI\\FrontEnd\\textbox");
  i.clickBox = Load("DATA\\GLOBAL\\UI\\FrontEnd\\clickbox");
  i.greyBox = Load("DATA\\GLOBAL\\UI\\FrontEnd\\joingameclickboxgrey");
  i.button = Load("DATA\\GLOBAL\\UI\\FrontEnd\\MediumSelButtonBlank");
  for (u32 c = 0; c < kClasses; ++c) {
    // Druid and assassin (5 and 6) are skipped without the expansion; kClassicRow gives them no
    // figure either.
    if (c >= 5 && !expansion) continue;
    for (u32 k = 0; k < 5; ++k) {
      char path[128];
      std::snprintf(path, sizeof(path), "%s\\ui\\FrontEnd\\%s\\%s%s", "DATA\\GLOBAL", kFolders[c], kPrefixes[c],
                    kClips[k]);
      i.clips[c][k] = Load(path);
      if (kOverlay[c][k]) {
        std::snprintf(path, sizeof(path), "%s\\ui\\FrontEnd\\%s\\%s%ss", "DATA\\GLOBAL", kFolders[c], kPrefixes[c],
                      kClips[k]);
        i.overlays[c][k] = Load(path);
      }
      // The row keeps the addresses of the image slots, not the images, so it stays valid when
      // they are freed and loaded again. The last value is the frame time: 2 (80 ms) for the fw
      // and bw steps, 3 (120 ms) for the standing clips.
      gClipRows[c][k] = AnimImageStateRow{&i.clips[c][k], kOverlay[c][k] ? &i.overlays[c][k] : nullptr,
                                          kOverlay[c][k] ? 3 : 5, k == 2 || k == 4 ? 2 : 3};
    }
  }
  gScreen.imagesLoaded = true;
}

i32 ClassOf(ControlRecord* control) {
  for (u32 c = 0; c < kClasses; ++c)
    if (gScreen.figures[c] == control) return static_cast<i32>(c);
  return -1;
}

// A missing string becomes an empty one, which SetText shows as a cleared box.
std::u16string Str(u16 id) {
  const char16_t* s = StringTableGetString(id);
  return s ? std::u16string(s) : std::u16string();
}

void SetText(ControlRecord* box, const std::u16string& text) {
  if (!box) return;
  VqWinTextBoxClear(box);
  if (!text.empty()) VqWinTextBoxAddLine(box, text.c_str(), 0, 0, 0);
}

ControlRecord* AddRow(u32 row) { return MenuAddControl(row); }

// The hardcore label and box sit by layout.
u32 HardcoreLabelRow() { return Expansion() ? 189 : 202; }
// Hardcore stays hidden until it is allowed, so the ladder pair has separate rows for that case.
// With the expansion the label is row 195 beside hardcore and 193 without it; the box is the next
// row.
u32 LadderLabelRow() {
  if (Expansion()) return gHardcoreAllowed ? 195 : 193;
  return gHardcoreAllowed ? 193 : 191;
}

// The name, hardcore, ladder rows and OK together; hardcore only once it is
// allowed, the ladder only in realm play.
void ShowEntryRows(bool on) {
  Show(gScreen.nameBox, on);
  Show(gScreen.nameLabel, on);
  Show(gScreen.hardcoreLabel, on && gHardcoreAllowed);
  Show(gScreen.hardcoreBox, on && gHardcoreAllowed);
  Show(gScreen.ladderLabel, on && Realm());
  Show(gScreen.ladderBox, on && Realm());
  Show(gScreen.nameEdit, on);
  Show(gScreen.ok, on);
}

void SetFlag(u16 bit, bool on) { gScreen.flags = on ? gScreen.flags | bit : gScreen.flags & ~bit; }

// Leaves an empty name when there is no edit box. The size covers the whole buffer, terminator
// included.
void TypedName(char* out, u32 size) {
  out[0] = 0;
  if (gScreen.nameEdit) Unicode::unicode2Win(out, VqWinEditBoxGetText(gScreen.nameEdit), size);
}

void ReopenAction() { CharacterCreateOpen(); }
void SelectAction() { CharacterSelectOpen(); }

// A notice of the creation screen: its text, and the screen again or
// character selection behind its button.
void Notice(u16 id, const char16_t* text, MenuAction action) {
  LogPrintf("Launcher: notice %u", id);
  MenuNoticeOpen(text ? text : StringTableGetString(id), action, 1);
}

// The notice of a taken name closes and gives OK back.
void CloseNotice() {
  MenuClearPopup();
  // CharacterCreateAccept disabled OK before the name was checked, so without this the player
  // could change the name but not submit it. The class and the typed text are kept, unlike with
  // ReopenAction.
  CharacterNameValidate();
}

void FillNewLooks() {
  StartOptions* o = LaunchGetOptions();
  static const u8 kLooks[16] = {1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
  std::memcpy(launchfields::LookComponents(o), kLooks, sizeof(kLooks));
  std::memset(launchfields::LookColours(o), 0, 16);
  launchfields::SetLook(o, 1, gScreen.flags & CREATE_FLAG_LADDER ? 1 : 0, gScreen.flags);
}

// The new header written as the save: false, with a notice, when it failed.
bool WriteNewSave(bool realmFlag) {
  const u8 nClass = static_cast<u8>(gScreen.selected);
  SaveFileNewHeaderSetFlag1(0);
  SaveFileNewHeader(gScreen.name, nClass, nullptr, gScreen.flags);
  SaveFileNewHeaderSetFlag1(realmFlag ? 1 : 0);
  if (!SaveFileWriteNew(gScreen.name)) {
    LogPrintf("Launcher: the save of %s could not be written.", gScreen.name);
    Notice(kNoFreeSpace, nullptr, SelectAction);
    return false;
  }
  LogPrintf("Launcher: created %s class %u flags 0x%X", gScreen.name, nClass, gScreen.flags);
  return true;
}

}  // namespace

// A class out of range gets the rows of class 0, so the result is never null.
const AnimImageStateRow* CharacterCreateClipRows(u32 c) { return gClipRows[c < kClasses ? c : 0]; }

bool LaunchHardcoreAllowed() { return gHardcoreAllowed; }
void LaunchAllowHardcore() { gHardcoreAllowed = true; }

i32 CharacterCreateSelectedClass() { return gScreen.selected; }
i32 CharacterCreateShownClass() { return gScreen.shown; }
u16 CharacterCreateFlags() { return gScreen.flags; }
ControlRecord* CharacterCreateFigure(i32 c) { return c >= 0 && c < 7 ? gScreen.figures[c] : nullptr; }
ControlRecord* CharacterCreateNameEdit() { return gScreen.nameEdit; }
ControlRecord* CharacterCreateOkButton() { return gScreen.ok; }

// Nulls each slot and clears imagesLoaded, so the next CharacterCreateOpen loads everything
// afresh.
void CharacterCreateImagesFree() {
  CharacterCreateImages& i = gCreateImages;
  for (CelFile** cel : {&i.background, &i.fire, &i.textBox, &i.clickBox, &i.greyBox, &i.button}) {
    VqWinFreeCelFile(*cel);
    *cel = nullptr;
  }
  for (u32 c = 0; c < kClasses; ++c)
    for (u32 k = 0; k < 5; ++k) {
      VqWinFreeCelFile(i.clips[c][k]);
      VqWinFreeCelFile(i.overlays[c][k]);
      i.clips[c][k] = i.overlays[c][k] = nullptr;
    }
  gScreen.imagesLoaded = false;
}

void CharacterCreateOpen() {
  LaunchLogScreen("char-create");
  LoadImages();
  MenuClearScreen();
  // Drops the pointers of the previous screen along with its name, class and flags. imagesLoaded
  // is put back to true because LoadImages has just run; left false, the next open would load new
  // images over the pointers still held.
  gScreen = Screen{.imagesLoaded = true};
  MenuPaletteLoad(MENU_CHAR_DAT, MENU_CHAR_PL2);
  const bool expansion = Expansion(), realm = Realm();

  AddRow(177);
  gScreen.className = AddRow(197);
  gScreen.description = AddRow(198);
  gScreen.title = AddRow(174);
  SetText(gScreen.title, Str(5127));
  if (realm) {
    gScreen.note = AddRow(199);
    VqWinTextBoxAddLine(gScreen.note, Str(11143).c_str(), 1, 0, 0);
    VqWinTextBoxAddLine(gScreen.note, Str(11144).c_str(), 1, 0, 0);
  }
  AddRow(175);
  gScreen.nameBox = AddRow(200);
  gScreen.nameLabel = AddRow(201);
  SetText(gScreen.nameLabel, Str(5125));
  gScreen.nameEdit = AddRow(204);
  VqWinEditBoxSetCapacity(gScreen.nameEdit, kNameBox + 1);
  VqWinEditBoxSetFilter(gScreen.nameEdit, CharacterNameFilter);
  // A change arriving before the OK button exists does no harm, as CharacterNameValidate returns
  // early without it.
  VqWinEditBoxSetChangeCallback(gScreen.nameEdit, CharacterCreateNameChanged);
  if (expansion) {
    gScreen.expansionLabel = AddRow(211);
    SetText(gScreen.expansionLabel, Str(22731));
    gScreen.expansionBox = AddRow(212);
    gScreen.expansionFixed = AddRow(213);
    Show(gScreen.expansionLabel, false);
    Show(gScreen.expansionBox, false);
    Show(gScreen.expansionFixed, false);
  }
  gScreen.hardcoreLabel = AddRow(HardcoreLabelRow());
  SetText(gScreen.hardcoreLabel, Str(5126));
  // Each box row directly follows its label row in the table, here and for the ladder.
  gScreen.hardcoreBox = AddRow(HardcoreLabelRow() + 1);
  if (realm) {
    gScreen.ladderLabel = AddRow(LadderLabelRow());
    SetText(gScreen.ladderLabel, Str(10927));
    gScreen.ladderBox = AddRow(LadderLabelRow() + 1);
  }
  gScreen.ok = AddRow(176);

  if (!gHardcoreAllowed) {
    VqWinSetControlEnabled(gScreen.hardcoreBox, 0);
    VqWinSetControlEnabled(gScreen.hardcoreLabel, 0);
  }
  // Name, boxes and OK stay hidden until a class is chosen.
  ShowEntryRows(false);

  for (u32 c = 0; c < kClasses; ++c) {
    // Row 0 means no figure: in classic, entries 5 and 6 stay null, and loops over the figures
    // have to skip them.
    const u32 row = expansion ? kExpansionRow[c] : kClassicRow[c];
    if (row) gScreen.figures[c] = AddRow(row);
  }
  AddRow(expansion ? 178 : 179);
  // Comes last because it needs both the edit box and OK; it sets OK for the name box as it stands
  // at opening.
  CharacterNameValidate();
}

void ClassFigureHover(u32 entering, i32 characterClass, u16 nameString, u16 descriptionString) {
  // Once a class is chosen its text stays, whatever the pointer passes over.
  if (gScreen.selected >= 0) return;
  if (entering) {
    SetText(gScreen.className, Str(nameString));
    SetText(gScreen.description, Str(descriptionString));
    gScreen.shown = characterClass;
  } else if (gScreen.shown == characterClass) {
    SetText(gScreen.className, u"");
    SetText(gScreen.description, u"");
    gScreen.shown = -1;
  }
}

u32 ClassFigureHoverAction(ControlRecord* control, MSGPARAMS* message) {
  const i32 c = ClassOf(control);
  if (c < 0) return 0;
  // A nonzero lparam means the pointer entered; zero, or no message at all, counts as leaving.
  ClassFigureHover(message && message->lparam ? 1 : 0, c, kNameStrings[c], kDescriptionStrings[c]);
  return 1;
}

u32 ClassFigureEvent(ControlRecord* control, MSGPARAMS*) {
  // Only one figure moves at a time.
  bool moving = false;
  // A zero from VqWinAnimImageClose is taken as a figure still moving, and the click is then
  // dropped. The loop doesn't stop at the first one, so every figure gets the call.
  for (ControlRecord* f : gScreen.figures)
    if (f && !VqWinAnimImageClose(f)) moving = true;
  if (moving) return 0;
  const i32 previous = gScreen.selected;
  // Cleared before the new choice is made; otherwise ClassFigureHover below would return at once
  // and the old class's text would remain.
  gScreen.selected = -1;
  if (previous >= 0) {
    // Fades first, so that the deselect sound started next isn't faded with the rest.
    VqSoundUiFadeAll();
    char sound[128];
    std::snprintf(sound, sizeof(sound), "data\\global\\sfx\\cursor\\intro\\%s deselect.wav", kFolders[previous]);
    VqSoundUiPlay(sound);
  }
  const i32 c = ClassOf(control);
  if (c < 0) return 0;
  ClassFigureHover(1, c, kNameStrings[c], kDescriptionStrings[c]);
  const i32 state = VqWinAnimImageGetState(control);
  // With amazon (0) chosen, a click on a hovering necromancer (2) plays the amazon deselect and
  // necromancer select sounds and chooses 2. A click on the chosen figure in the hover state fails
  // the test against previous, so selected stays -1 and the choice is undone.
  if (state == VqWIN_ANIM_HOVER && c != previous) {
    char sound[128];
    std::snprintf(sound, sizeof(sound), "data\\global\\sfx\\cursor\\intro\\%s select.wav", kFolders[c]);
    VqSoundUiPlay(sound);
    gScreen.selected = c;
  } else if (state == VqWIN_ANIM_IDLE) {
    gScreen.selected = c;
  }
  // The launcher gets class 0 while none is chosen, so its value alone doesn't show that a choice
  // was made.
  LaunchSetClass(static_cast<u8>(gScreen.selected < 0 ? 0 : gScreen.selected));
  const bool realm = Realm();
  if (gScreen.selected < 0) {
    ShowEntryRows(false);
    Show(gScreen.expansionLabel, false);
    Show(gScreen.expansionBox, false);
    Show(gScreen.expansionFixed, false);
    VqWinSetFocus(nullptr);
    Show(gScreen.note, true);
    return 1;
  }
  ShowEntryRows(true);
  VqWinSetFocus(gScreen.nameEdit);
  Show(gScreen.note, false);
  if (Expansion()) {
    // Classes 5 and 6 exist only in the expansion, so they show the fixed control in place of the
    // box the player can clear.
    const bool own = gScreen.selected >= 5;
    Show(gScreen.expansionLabel, true);
    Show(gScreen.expansionFixed, own);
    Show(gScreen.expansionBox, !own);
    if (!own && gScreen.expansionBox) VqWinButtonSetDown(gScreen.expansionBox, 1);
    // Box and flag are set together, because the flag otherwise follows only clicks on the box.
    // Choosing another class therefore ticks expansion and ladder again, while the hardcore flag
    // stays as it was.
    SetFlag(CREATE_FLAG_EXPANSION, true);
  }
  if (realm) {
    if (gScreen.ladderBox) VqWinButtonSetDown(gScreen.ladderBox, 1);
    SetFlag(CREATE_FLAG_LADDER, true);
  }
  return 1;
}

// Judges one typed character: letters pass, and a single - or _ passes anywhere but at position 0.
// A mark at the end is let through, since more may follow: "Ann-" can be typed, but OK waits for
// something like "Ann-B".
u32 CharacterNameFilter(ControlRecord* edit, i32 position, u8* character) {
  const u8 ch = *character;
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return 1;
  if (ch != '-' && ch != '_') return 0;
  if (position == 0) return 0;
  const char16_t* text = edit ? VqWinEditBoxGetText(edit) : u"";
  for (const char16_t* p = text; p && *p; ++p)
    if (*p == u'-' || *p == u'_') return 0;
  return 1;
}

// Checks length and marks only; that the rest are letters rests on CharacterNameFilter. The length
// test must come first, as name[n - 1] needs at least one character. "Al" passes, while "A",
// "Ann-" and "a-b_c" fail.
bool CharacterNameValid(const char16_t* name) {
  if (!name) return false;
  const u32 n = static_cast<u32>(Unicode::strlen(name));
  if (n < kNameMin || n > kNameMax) return false;
  auto mark = [](char16_t c) { return c == u'-' || c == u'_'; };
  if (mark(name[0]) || mark(name[n - 1])) return false;
  u32 marks = 0;
  for (u32 i = 0; i < n; ++i) marks += mark(name[i]);
  return marks <= 1;
}

void CharacterNameValidate() {
  if (!gScreen.nameEdit || !gScreen.ok) return;
  VqWinSetControlEnabled(gScreen.ok, CharacterNameValid(VqWinEditBoxGetText(gScreen.nameEdit)) ? 1 : 0);
}

void CharacterCreateAccept() {
  // Enter in the name box gets here without going through the button, so the button's state is
  // tested as the gate for both ways in.
  if (!gScreen.ok || !VqWinIsControlEnabled(gScreen.ok) || !VqWinIsControlVisible(gScreen.ok)) return;
  if (SaveFolderFreeBytes() < CREATE_MIN_FREE_BYTES) {
    Notice(kNoFreeSpace, nullptr, SelectAction);
    return;
  }
  // Blocks a second accept while this one is under way; CharacterNameValidate or a rebuilt screen
  // gives OK back.
  VqWinSetControlEnabled(gScreen.ok, 0);
  CharacterCreate();
}

bool SaveFileExists(const char* name) {
  const std::string path = PlrSaveFilePath(name);
  u64 size = 0;
  // An empty path counts as no save.
  return !path.empty() && PlatFileSize(path.c_str(), &size);
}

void CharacterCreate() {
  TypedName(gScreen.name, sizeof(gScreen.name));
  // Only local saves are checked here. In realm play the realm itself reports a taken name, in its
  // reply to the create request.
  if (!Realm() && SaveFileExists(gScreen.name)) {
    Notice(kNameExists, nullptr, CloseNotice);
    return;
  }
  if (gScreen.selected >= 5) SetFlag(CREATE_FLAG_EXPANSION, true);
  if (gScreen.flags & CREATE_FLAG_HARDCORE) {
    // One button goes on to HardcoreConfirmed; the other reopens the screen, which loses the typed
    // name and the class.
    MenuMessageBox(nullptr, StringTableGetString(kHardcoreWarning), 5102, 5103, HardcoreConfirmed, ReopenAction, 1, 0);
    return;
  }
  HardcoreConfirmed();
}

// The common last step of creation, reached directly for characters that aren't hardcore. It takes
// name, class and flags from gScreen, so nothing may reset that in between.
void HardcoreConfirmed() {
  if (gScreen.selected < 0) return;
  if (gScreen.selected >= 5) SetFlag(CREATE_FLAG_EXPANSION, true);
  const u8 nClass = static_cast<u8>(gScreen.selected);
  const u32 path = LaunchGetPlayPath();
  if (path == LAUNCH_PLAY_REALM) {
    RealmCharacterCreate();
    return;
  }
  if (path == LAUNCH_PLAY_OPEN_ONLINE) McpDisconnect();
  MenuClearPopup();
  // On failure the notice is open and the screen must stay, so this returns before anything is
  // cleared.
  if (!WriteNewSave(false)) return;
  if (path == LAUNCH_PLAY_OPEN_ONLINE) FillNewLooks();
  // A copy, because the reset of gScreen below wipes the name before it is passed on.
  char name[sizeof(gScreen.name)];
  std::snprintf(name, sizeof(name), "%s", gScreen.name);
  // Bit 0 is added only to the flags handed on; the save was written without it.
  const u16 flags = static_cast<u16>(gScreen.flags | 1u);
  MenuClearScreen();
  gScreen = Screen{.imagesLoaded = gScreen.imagesLoaded};  // its controls are gone
  VqSoundStopMenuMusic();
  LaunchCharacterChosen(name, flags, nClass, "");
}

void RealmCharacterCreate() {
  const u32 connected = RealmConnect(PreferredRealmGet(), 0);
  // The launcher may have begun to quit during the connection, so no screen or notice is opened
  // after that.
  if (LaunchQuitting()) return;
  if (connected == REALM_CANCELLED || connected == REALM_FAILED) {
    McpDisconnect();
    CharacterCreateOpen();
    return;
  }
  const u32 status = McpGetStatus();
  // A lost connection is an error even with status 0, and it falls to the last notice. Status 2
  // has its own text, and 10 to 12 let the player try again on a fresh screen.
  if (status || !McpIsConnected()) {
    McpDisconnect();
    if (status == 2) Notice(kRealmRefused, nullptr, SelectAction);
    else if (status >= 10 && status <= 12) Notice(kRealmTryName, nullptr, ReopenAction);
    else Notice(kRealmOther, nullptr, SelectAction);
    return;
  }
  FillNewLooks();
  u32 replyStatus = 0;
  if (!RealmCreateCharacterRequest(gScreen.name, static_cast<u8>(gScreen.selected), gScreen.flags, &replyStatus)) {
    if (!LaunchQuitting()) MenuClearPopup();
    return;
  }
  if (replyStatus == 0) {
    // The realm bit goes only into this copy; gScreen.flags and the request sent above don't get
    // it from here.
    const u16 flags = static_cast<u16>(gScreen.flags | CREATE_FLAG_REALM);
    LogPrintf("Launcher: created %s class %d flags 0x%X", gScreen.name, gScreen.selected, flags);
    char realm[256];
    std::snprintf(realm, sizeof(realm), "%s", PreferredRealmGet());
    LaunchNewRealmCharacterChosen(gScreen.name, flags, static_cast<u8>(gScreen.selected), realm);
    return;
  }
  // A refused creation also drops the connection, so a further try from the reopened screen
  // connects anew.
  McpDisconnect();
  char16_t name[32];
  Unicode::win2Unicode(name, gScreen.name, 32);
  char16_t text[512];
  if (replyStatus == kStatusNameTaken) {
    Unicode::sprintfChecked(512, text, StringTableGetString(kNameTaken), "s", name);
    Notice(kNameTaken, text, ReopenAction);
    return;
  }
  LogPrintf("Error from MCP trying to create '%s' (err=%d)", gScreen.name, static_cast<int>(replyStatus));
  // For the name Ann this reads as string 5214, a space, "Ann", a line break and string 5215. The
  // id passed to Notice then only marks the log.
  const std::u16string joined = Str(kCreateFailed1) + u" " + name + u"\n" + Str(kCreateFailed2);
  Notice(kCreateFailed1, joined.c_str(), ReopenAction);
}

u32 CharacterCreateBackAction(ControlRecord*, MSGPARAMS*) {
  CharacterSelectOpen();
  return 1;
}

u32 CharacterCreateOkAction(ControlRecord*, MSGPARAMS*) {
  CharacterCreateAccept();
  return 1;
}

u32 CharacterCreateHardcoreAction(ControlRecord* control, MSGPARAMS*) {
  SetFlag(CREATE_FLAG_HARDCORE, VqWinButtonIsDown(control) != 0);
  return 1;
}

u32 CharacterCreateExpansionAction(ControlRecord* control, MSGPARAMS*) {
  // Without the expansion the flag can't be changed from here.
  if (Expansion()) SetFlag(CREATE_FLAG_EXPANSION, VqWinButtonIsDown(control) != 0);
  return 1;
}

u32 CharacterCreateLadderAction(ControlRecord* control, MSGPARAMS*) {
  SetFlag(CREATE_FLAG_LADDER, VqWinButtonIsDown(control) != 0);
  return 1;
}

void CharacterCreateNameEnter(const char16_t* text) {
  // The text only tells that there was an entry; the name itself is read from the edit box later,
  // in CharacterCreate.
  if (text) CharacterCreateAccept();
}

void CharacterCreateNameChanged(void*) { CharacterNameValidate(); }

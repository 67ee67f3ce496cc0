/*
 * Runs the in-game menu: its pages, their drawing, mouse and keyboard input, and the sound, video
 * and automap options behind them. Static item tables tie each row to callbacks that test,
 * initialise, refresh and apply it, while gMenu holds the current page, the selection and the drag
 * state. MenusLoad fetches the pictures and runs the init callbacks, which also put stored options
 * into force. Input then changes the selection or a value and calls the row's apply callback, and
 * button rows switch pages through GameMenuOpen or leave through GameMenuClose. MenuDraw records
 * where each row lies, so mouse hits depend on an earlier draw.
 */
#include "VqClient/UI/GameMenu.h"

#include <cmath>
#include <cstdio>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "Tessel/KReg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/View.h"
#include "VqClient/Sound/NpcVoice.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/AutomapDraw.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/text.h"
#include "VqClient/UNIT/Missile.h"
#include "VqWin/Src/VqWinFont.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"

namespace {

// The registry key that LoadValue and SaveValue use; with another name the stored options would no
// longer be found.
constexpr const char* kProductKey = "Vharune II";
constexpr u32 kStepSound = 1, kButtonSound = 2;
// Slider geometry in pixels. The knob's zero point lies 12 from the left end and 265 of travel end
// at 277, which leaves 12 on the right of the 289 wide bar.
constexpr i32 kBarWidth = 289, kKnobStart = 12, kKnobTravel = 265;

// ---- what the items read and write ----

u32 SoundReady() { return SoundChannelsReady() ? 1 : 0; }
u32 Has3D() { return SoundChannelsHas3D() ? 1 : 0; }
u32 HasEax() { return SoundChannelsHasEax() ? 1 : 0; }
u32 Is3D() { return SoundMixerIs3D() ? 1 : 0; }
u32 PerspectiveCapable() { return VqGfxIsPerspectiveCapable(); }
// The renderer pointer is tested first because the gamma query needs a renderer.
u32 GammaSupported() { return gpGfxRenderer && IsGammaSupported() ? 1 : 0; }
u32 PartyShown() { return AutomapGetParty(); }

// A stored value outside [minimum, maximum] reads as the default.
u32 LoadValue(const char* name, u32 fallback, u32 minimum, u32 maximum) {
  // A value that is not stored gives the default silently; one out of range is logged as well.
  u32 value = fallback;
  if (!KRegLoadValue(kProductKey, name, 0, &value)) return fallback;
  if (value < minimum || value > maximum) {
    LogPrintf("option \"%s\" holds %u, outside %u-%u: %u is used", name, value, minimum, maximum, fallback);
    return fallback;
  }
  return value;
}
void SaveValue(const char* name, u32 value) { KRegSaveValue(kProductKey, name, 0, value); }

// A slider's item value is a knob position from 0 to count - 1, not the setting itself. This and
// Value convert between the two.
u32 Position(const MenuItem* item, u32 value, u32 minimum, u32 maximum) {
  return MenuValueToPosition(value, item->count, minimum, maximum);
}
u32 Value(const MenuItem* item, u32 minimum, u32 maximum) {
  return MenuPositionToValue(item->value, item->count, minimum, maximum);
}

// With 21 positions over 0-100 a step is worth 5: volume 50 becomes position 10, and ApplySound
// turns 10 back into 50.
void InitSound(MenuItem* it) { it->value = Position(it, VqSoundGetMasterVolume(), 0, 100); }
void ApplySound(MenuItem* it) { VqSoundSetMasterVolumeOption(Value(it, 0, 100)); }
void InitMusic(MenuItem* it) { it->value = Position(it, VqSoundGetMusicVolume(), 0, 100); }
void ApplyMusic(MenuItem* it) { VqSoundSetMusicVolumeOption(Value(it, 0, 100)); }
void Read3D(MenuItem* it) { it->value = SoundMixerIs3D() ? 1 : 0; }
// Flips the mixer's state and ignores the item's value. Read3D is also the row's refresh callback,
// so the next draw shows what the mixer really does, even if the switch did not take.
void Apply3D(MenuItem*) { SoundToggle3D(); }
void ReadEax(MenuItem* it) { it->value = SoundMixerIsEax() ? 1 : 0; }
void ApplyEax(MenuItem*) { SoundToggleEax(); }
void InitBias(MenuItem* it) { it->value = Position(it, VqSoundGetPositionalBias(), 0, 100); }
void ApplyBias(MenuItem* it) { VqSoundSetPositionalBias(Value(it, 0, 100)); }

void ApplySpeech(MenuItem* it) {
  VqSoundSetNpcSpeech(it->value);
  // 0 voice only, 1 text only, 2 both.
  DialogSpeechSetEnabled(it->value != 1 ? 1 : 0);
  TextSetSpeechTextOption(it->value != 0 ? 1 : 0);
}
// A stored number beyond the choices reads as 2, voice and text. Without sound channels the choice
// is shown but not applied.
void InitSpeech(MenuItem* it) {
  const u32 value = VqSoundGetNpcSpeech();
  it->value = value < it->count ? value : 2;
  if (SoundChannelsReady()) ApplySpeech(it);
}

void ApplyResolution(MenuItem* it) {
  SaveValue("Resolution", it->value);
  // The two choices map to resolution numbers 0 and 2; there is no choice for 1.
  ClientSetResolution(it->value ? 2 : 0);
}
// Applying at load puts the stored resolution into force and writes the value back, so a default
// ends up stored too. The other init functions that call their apply function do the same.
void InitResolution(MenuItem* it) {
  it->value = LoadValue("Resolution", 1, 0, 1);
  ApplyResolution(it);
}

void ApplyLight(MenuItem* it) {
  SaveValue("Light Quality", it->value);
  // Low passes 1 here, Medium and High pass 0. Missile lights are what sets High apart from
  // Medium.
  VqGfxSetLightQuality(it->value == 0 ? 1 : 0);
  MissileLightsSetEnabled(it->value == 2 ? 1 : 0);
}
void InitLight(MenuItem* it) {
  it->value = LoadValue("Light Quality", 2, 0, 2);
  ApplyLight(it);
}

void ApplyShadows(MenuItem* it) {
  SaveValue("Blended Shadows", it->value);
  VqGfxSetBlendedShadows(it->value);
}
void InitShadows(MenuItem* it) {
  it->value = LoadValue("Blended Shadows", 1, 0, 1);
  ApplyShadows(it);
}

void ApplyPerspective(MenuItem* it) {
  SaveValue("Perspective", it->value);
  VqGfxSetPerspective(it->value);
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  // The view is laid out again after the switch, at full screen width; there may be no view yet.
  if (ClientView* view = ViewGetClientView()) ViewSetRect(view, 0, 0, w, ViewGetHeight());
}
void InitPerspective(MenuItem* it) {
  it->value = LoadValue("Perspective", 0, 0, 1);
  // On hardware without perspective the row shows Off, and skipping the apply leaves the stored
  // choice untouched.
  if (!VqGfxIsPerspectiveCapable()) it->value = 0;
  else ApplyPerspective(it);
}

// 21 positions over 55-255 make steps of 10: the default 155 sits at position 10, and 10 / 20 *
// 200 + 55 gives 155 again.
void ApplyGamma(MenuItem* it) {
  const u32 gamma = Value(it, 55, 255);
  SaveValue("Gamma", gamma);
  SetGamma(gamma);
}
// Without gamma support the stored value is shown in the slider but neither applied nor written.
void InitGamma(MenuItem* it) {
  it->value = Position(it, LoadValue("Gamma", 155, 55, 255), 55, 255);
  if (GammaSupported()) ApplyGamma(it);
}

void ApplyContrast(MenuItem* it) {
  const u32 contrast = Value(it, 0, 100);
  SaveValue("Contrast", contrast);
  if (gpGfxRenderer) SetOption(11, contrast);
  SetGamma(0);  // the stored gamma again, through the new contrast
}
void InitContrast(MenuItem* it) {
  // The default depends on the video mode: 0 in mode 4, otherwise 100, which lands on the last of
  // the 100 positions.
  it->value = Position(it, LoadValue("Contrast", VqGfxGetVideoMode() == 4 ? 0 : 100, 0, 100), 0, 100);
  ApplyContrast(it);
}

void ApplyAutomapMode(MenuItem* it) {
  if (it->value >= it->count) it->value = 0;
  AutomapSetMode(it->value);
  SaveValue("AutoMapMode", it->value);
}
void InitAutomapMode(MenuItem* it) {
  // The mode is read back from the automap afterwards, so the row shows what the automap accepted.
  AutomapSetMode(LoadValue("AutoMapMode", 0, 0, it->count - 1));
  it->value = AutomapGetMode() < it->count ? AutomapGetMode() : 0;
}

// Also the row's refresh callback, so a fade changed outside the menu shows at the next draw.
void ReadFade(MenuItem* it) { it->value = AutomapGetFade() < it->count ? AutomapGetFade() : 0; }
void ApplyFade(MenuItem* it) {
  if (it->value >= it->count) it->value = 0;
  AutomapSetFade(it->value);  // stores "AutoMapFade"
}
void InitFade(MenuItem* it) {
  AutomapSetFade(LoadValue("AutoMapFade", 0, 0, it->count - 1));
  ReadFade(it);
}
void ReadCenters(MenuItem* it) { it->value = AutomapGetCenters() ? 1 : 0; }
void ApplyCenters(MenuItem* it) { AutomapSetCenters(it->value); }
void ReadParty(MenuItem* it) { it->value = AutomapGetParty() ? 1 : 0; }
void ApplyParty(MenuItem* it) { AutomapSetParty(it->value); }
// Shows No while the party is hidden, whatever the names setting is; PartyShown disables the row
// at the same time.
void ReadPartyNames(MenuItem* it) { it->value = AutomapGetParty() && AutomapGetPartyNames() ? 1 : 0; }
void ApplyPartyNames(MenuItem* it) { AutomapSetPartyNames(it->value); }

// Stands in where a row has nothing to do. Apply callbacks are called without a null test, so a
// row needs a function there.
void None(MenuItem*) {}
void RunAction(void (*action)()) { action(); }

// ---- the tables ----

#define MENU_BUTTON_ITEM(name, enabled, action) \
  {MENU_BUTTON, 0, 0, name, enabled, [](MenuItem*) { RunAction(action); }, None, nullptr, 0, 0, 0, {}, nullptr, {}}
#define MENU_TITLE_ITEM(name) {MENU_TITLE, 0, 0, name, nullptr, None, None, nullptr, 0, 0, 0, {}, nullptr, {}}
#define OFF_ON {"SmallOff", "SmallOn"}
#define NO_YES {"SmallNo", "SmallYes"}

// After the name come the enabled test, then the apply, init and refresh callbacks, then the
// number of choices or slider positions. A null enabled test means the row is usable at any time.
MenuItem gGameItems[] = {
    MENU_BUTTON_ITEM("Options", nullptr, GameMenuActionOptions),
    MENU_BUTTON_ITEM("Exit", nullptr, GameMenuActionExit),
    MENU_BUTTON_ITEM("ReturnToGame", nullptr, GameMenuActionReturn),
};
MenuItem gOptionsItems[] = {
    MENU_BUTTON_ITEM("SoundOptions", SoundReady, GameMenuActionSound),
    MENU_BUTTON_ITEM("VideoOptions", nullptr, GameMenuActionVideo),
    MENU_BUTTON_ITEM("AutoMapOptions", nullptr, GameMenuActionAutomap),
    MENU_BUTTON_ITEM("CfgOptions", nullptr, GameMenuActionKeyConfig),
    MENU_BUTTON_ITEM("Previous", nullptr, GameMenuActionPrevious),
};
// The 3D bias row is usable while the mixer is in 3D, so switching 3DSound enables or disables it
// at the next draw.
MenuItem gSoundItems[] = {
    MENU_TITLE_ITEM("SoundOptions"),
    {MENU_SLIDER, 0, 0, "Sound", SoundReady, ApplySound, InitSound, nullptr, 21, 0, 0, {}, nullptr, {}},
    {MENU_SLIDER, 0, 0, "Music", SoundReady, ApplyMusic, InitMusic, nullptr, 21, 0, 0, {}, nullptr, {}},
    {MENU_CHOICE, 0, 0, "3DSound", Has3D, Apply3D, Read3D, Read3D, 2, 0, 0, OFF_ON, nullptr, {}},
    {MENU_CHOICE, 0, 0, "EAX", HasEax, ApplyEax, ReadEax, ReadEax, 2, 0, 0, OFF_ON, nullptr, {}},
    {MENU_SLIDER, 0, 0, "3DBias", Is3D, ApplyBias, InitBias, nullptr, 21, 0, 1, {}, nullptr, {}},
    {MENU_CHOICE, 0, 0, "NPCSpeech", SoundReady, ApplySpeech, InitSpeech, nullptr, 3, 0, 0,
     {"AudioOnly", "TextOnly", "AudioText"}, nullptr, {}},
    MENU_BUTTON_ITEM("SPrevious", nullptr, GameMenuActionOptionsBack),
};

// Shared by both video pages as a macro, so each array has its own items with their own pictures
// and values.
#define VIDEO_ITEMS                                                                                                 \
  {MENU_CHOICE, 0, 0, "LightQuality", nullptr, ApplyLight, InitLight, nullptr, 3, 0, 0, {"Low", "Medium", "High"}, \
   nullptr, {}},                                                                                                    \
      {MENU_CHOICE, 0, 0, "BlendShadow", nullptr, ApplyShadows, InitShadows, nullptr, 2, 0, 0, OFF_ON, nullptr, {}}, \
      {MENU_CHOICE, 0, 0, "Perspective", PerspectiveCapable, ApplyPerspective, InitPerspective, nullptr, 2, 0, 0,   \
       OFF_ON, nullptr, {}},                                                                                        \
      {MENU_SLIDER, 0, 0, "Gamma", GammaSupported, ApplyGamma, InitGamma, nullptr, 21, 0, 1, {}, nullptr, {}},     \
      {MENU_SLIDER, 0, 0, "Contrast", nullptr, ApplyContrast, InitContrast, nullptr, 100, 0, 1, {}, nullptr, {}},   \
      MENU_BUTTON_ITEM("SPrevious", nullptr, GameMenuActionOptionsBack)

MenuItem gVideoItems[] = {MENU_TITLE_ITEM("VideoOptions"), VIDEO_ITEMS};
// The page used with the expansion; it puts a resolution row ahead of the shared ones.
MenuItem gVideoItemsExpansion[] = {
    MENU_TITLE_ITEM("VideoOptions"),
    {MENU_CHOICE, 1, 0, "Resolution", nullptr, ApplyResolution, InitResolution, nullptr, 2, 0, 0,
     {"640x480", "800x600"}, nullptr, {}},
    VIDEO_ITEMS};

#define AUTOMAP_ITEMS                                                                                                \
  {MENU_CHOICE, 0, 0, "AutoMapFade", nullptr, ApplyFade, InitFade, ReadFade, 4, 0, 0,                                \
   {"SmallNo", "Center", "Everything", "Auto"}, nullptr, {}},                                                         \
      {MENU_CHOICE, 0, 0, "AutoMapCenter", nullptr, ApplyCenters, ReadCenters, ReadCenters, 2, 0, 0, NO_YES, nullptr, \
       {}},                                                                                                          \
      {MENU_CHOICE, 0, 0, "AutoMapParty", nullptr, ApplyParty, ReadParty, ReadParty, 2, 0, 0, NO_YES, nullptr, {}},   \
      {MENU_CHOICE, 0, 0, "AutoMapPartyNames", PartyShown, ApplyPartyNames, ReadPartyNames, ReadPartyNames, 2, 0, 0,  \
       NO_YES, nullptr, {}},                                                                                         \
      MENU_BUTTON_ITEM("SPrevious", nullptr, GameMenuActionOptionsBack)

MenuItem gAutomapItems[] = {MENU_TITLE_ITEM("AutoMapOptions"), AUTOMAP_ITEMS};
MenuItem gAutomapItemsExpansion[] = {
    MENU_TITLE_ITEM("AutoMapOptions"),
    {MENU_CHOICE, 1, 0, "AutoMapMode", nullptr, ApplyAutomapMode, InitAutomapMode, nullptr, 2, 0, 0, {"Full", "Mini"},
     nullptr, {}},
    AUTOMAP_ITEMS};

// Pairs a page's layout with its static items, which it points to and does not own.
struct Menu {
  MenuHeader header;
  MenuItem* items;
};
// The row count comes from the array type, so adding a row to a table needs no other change.
template <std::size_t N>
constexpr Menu Table(i32 height, i32 label, i32 marker, i32 slider, MenuItem (&items)[N]) {
  return {{static_cast<i32>(N), height, label, marker, slider}, items};
}
// The first five entries are indexed by the MENU_ numbers; 5 and 6 are the expansion's video and
// automap pages, which VariantOf and InUse address by these positions.
Menu gMenus[] = {
    Table(50, 39, 51, 0, gGameItems),         Table(50, 39, 51, 0, gOptionsItems),
    Table(45, 34, 49, 36, gSoundItems),       Table(45, 34, 49, 36, gVideoItems),
    Table(45, 34, 49, 36, gAutomapItems),     Table(45, 34, 49, 36, gVideoItemsExpansion),
    Table(45, 34, 49, 36, gAutomapItemsExpansion),
};
constexpr u32 kMenuCount = sizeof(gMenus) / sizeof(gMenus[0]);

// The panels the menu takes off the screen while it is up, and which of
// them come back when it goes.
constexpr u32 kHidden[] = {10, 13, 21, 24, 34};
// These have to be in kHidden as well, since GameMenuOpen looks for them while it goes through
// that list.
constexpr u32 kRemembered[] = {10, 21, 34};

struct MenuState {
  // Null before MenusLoad and after MenusFree. Closing the menu keeps the page, so this does not
  // tell whether the menu is on the screen.
  Menu* current;
  i32 currentNumber;
  // Row index on the current page, -1 for none.
  i32 selected;
  u32 frame;
  // Set by a press that reached the menu, so a release without one activates nothing.
  u32 buttonDown;
  u32 dragging;
  // The pointer at the last draw; MenuDraw compares against it to notice movement.
  i32 mouseX, mouseY;
  // Indexed by UI state: nonzero for panels that GameMenuClose brings back.
  u32 remembered[UI_STATE_COUNT];
  i32 markerWidth;
  CelFile* bar;
  CelFile* centredBar;
  CelFile* knob;
  bool loaded;
};
MenuState gMenu{nullptr, -1, -1, 0, 0, 0, -1, -1, {}, 0, nullptr, nullptr, nullptr, false};

// The page number stays the MENU_ value even when the expansion's table answers for it, so callers
// need not know about the variants.
Menu* VariantOf(u32 number) {
  if (SysIsExpansionInstalled()) {
    if (number == MENU_VIDEO) return &gMenus[5];
    if (number == MENU_AUTOMAP) return &gMenus[6];
  }
  return &gMenus[number];
}
// Selects one of each pair of variants for loading: entries 0-4 without the expansion; 0, 1, 2, 5
// and 6 with it.
bool InUse(u32 index) {
  const bool expansion = SysIsExpansionInstalled();
  return index < 5 ? !(expansion && (index == MENU_VIDEO || index == MENU_AUTOMAP)) : expansion;
}

void Screen(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  // The 640x480 set before stays in force if this call leaves the values alone.
  ClientGetScreenSize(w, h);
}

MenuItem* Items() { return gMenu.current ? gMenu.current->items : nullptr; }
i32 Count() { return gMenu.current ? gMenu.current->header.count : 0; }
bool Enabled(const MenuItem& it) { return !it.enabled || it.enabled(); }
bool Selectable(const MenuItem& it) {
  // The limit of four choices matches the test in MenuLoadItem, which leaves such an item without
  // pictures.
  return it.kind != MENU_TITLE && Enabled(it) && !(it.expansionOnly && !SysIsExpansionInstalled()) &&
         !(it.kind == MENU_CHOICE && (it.count == 0 || it.count > 4));
}
// The range test covers both no selection and an index that does not fit the current page.
MenuItem* Selected() {
  return gMenu.selected >= 0 && gMenu.selected < Count() ? &Items()[gMenu.selected] : nullptr;
}

void PlayStep() { SoundPlayAtUnit(kStepSound, nullptr, 0, 0, 0); }

// Gives null for an empty name or a failed load, so a missing picture costs a log line and not the
// menu.
CelFile* LoadPicture(const char* root, const char* folder, const char* name) {
  if (!name || !*name) return nullptr;
  char path[260];
  std::snprintf(path, sizeof(path), "%s\\UI\\%s\\%s", root, folder, name);
  CelFile* cel = LoadArchiveFile(path, 0);
  if (!cel) LogPrintf("menu picture %s cannot be loaded, not drawn", path);
  return cel;
}
// The pointer is cleared after freeing, so a second MenusFree has nothing left to free.
void FreePicture(CelFile** cel) {
  if (*cel) FreeArchiveFile(*cel);
  *cel = nullptr;
}

// Both ends of the menu's band on the screen.
void Band(i32* top, i32* bottom) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  // The page is centred on the screen less its lowest 80 pixels. At 480 high, three rows of 50
  // centre on 200 and reach from 125 to 275.
  const MenuHeader& hd = gMenu.current->header;
  *top = (h - 80) / 2 - hd.count * hd.itemHeight / 2;
  *bottom = (h - 80) / 2 + hd.count * hd.itemHeight / 2;
}

i32 ItemAtY(i32 y) {
  if (!gMenu.current) return -1;
  i32 top = 0, bottom = 0;
  Band(&top, &bottom);
  if (y <= top || y >= bottom) return -1;
  // The drawn item whose band holds the point.
  i32 found = -1;
  // The tops rise down the page, so the last one at or above y is the row: with 125, 175 and 225,
  // y = 180 finds row 1. A top of 0 marks a row that is not drawn.
  for (i32 i = 0; i < Count(); ++i)
    if (Items()[i].top != 0 && Items()[i].top <= y) found = i;
  if (found < 0 || !Selectable(Items()[found])) return -1;
  return found;
}

i32 SliderLeft(const MenuItem& it) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  // A labelled bar ends 230 right of the centre, so it starts at 230 - 289 = -59; one without a
  // label is centred, half of 289 to the left.
  return it.label ? w / 2 - 59 : w / 2 - 144;
}

// An unchanged value returns early, so holding the mouse still on a slider does not apply the
// option and play the sound again and again.
void SetValue(MenuItem* it, u32 value) {
  if (value == it->value) return;
  it->value = value;
  it->apply(it);
  PlayStep();
}

void DragSlider(i32 x) {
  MenuItem* it = Selected();
  if (!it) return;
  const i32 left = SliderLeft(*it);
  // A drag can begin on the bar of the selected, enabled slider alone. Once it has begun the
  // pointer may leave the bar, and positions past the ends are clamped.
  if (!gMenu.dragging) {
    if (ItemAtY(GetMouseY()) != gMenu.selected || !Enabled(*it) || it->kind != MENU_SLIDER) return;
    if (x <= left || x >= left + kBarWidth) return;
  }
  if (it->kind != MENU_SLIDER || it->count < 2) return;
  u32 position = 0;
  const i32 d = x - (left + kKnobStart);
  if (d < 0) position = 0;
  else if (d > kKnobTravel) position = it->count - 1;
  else {
    // Rounds to the nearest position by counting half steps. With 21 positions a half step is
    // 6.625 pixels: d = 100 gives 15, and (15 + 1) / 2 is position 8.
    const float step = static_cast<float>(kKnobTravel) / static_cast<float>(it->count - 1) * 0.5f;
    position = static_cast<u32>(static_cast<i32>(static_cast<float>(d) / step) + 1) / 2;
    if (position > it->count - 1) position = it->count - 1;
  }
  gMenu.dragging = 1;
  SetValue(it, position);
}

void Activate() {
  MenuItem* it = Selected();
  if (!it || !Enabled(*it)) return;
  switch (it->kind) {
    case MENU_BUTTON:
      // The action may switch or close the page. The item stays valid because the tables are
      // static.
      it->apply(it);
      SoundPlayAtUnit(kButtonSound, nullptr, 0, 0, 0);
      break;
    case MENU_CHOICE:
      // The last choice wraps round to the first.
      it->value = it->value + 1 >= it->count ? 0 : it->value + 1;
      it->apply(it);
      PlayStep();
      break;
    default:
      break;
  }
}

void MoveSelection(i32 step) {
  const i32 n = Count();
  if (n == 0) return;
  // With nothing selected the search starts from the last row, so moving down arrives at the
  // first.
  i32 s = gMenu.selected < 0 ? n - 1 : gMenu.selected;
  for (i32 tries = 0; tries < n; ++tries) {
    // Adding n keeps the remainder from going negative when stepping up from row 0. The loop ends
    // after n tries even if no row can be selected.
    s = (s + step + n) % n;
    if (Selectable(Items()[s])) {
      gMenu.selected = s;
      break;
    }
  }
  PlayStep();
}

void StepValue(i32 step) {
  MenuItem* it = Selected();
  if (!it || !Enabled(*it) || it->count == 0) return;
  u32 value = it->value;
  // Choices wrap at both ends. Sliders stop there, and SetValue then sees the same value and stays
  // silent.
  if (it->kind == MENU_CHOICE) value = step > 0 ? (value + 1 >= it->count ? 0 : value + 1)
                                                : (value == 0 ? it->count - 1 : value - 1);
  else if (it->kind == MENU_SLIDER) value = step > 0 ? (value + 1 < it->count ? value + 1 : value)
                                                     : (value > 0 ? value - 1 : 0);
  else return;
  SetValue(it, value);
}

// Answers the message with result 0 and stops the handler chain, so the game behind the menu does
// not act on the same input. Null params mean there is no message to answer.
void Consume(void* params) {
  if (!params) return;
  MSGPARAMS* m = KMsgParams(params);
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

void MakeCurrent(u32 number) {
  gMenu.current = VariantOf(number);
  gMenu.currentNumber = static_cast<i32>(number);
  // Starts on the last row, which in these tables is the one that leads back.
  gMenu.selected = gMenu.current->header.count - 1;
  gMenu.dragging = 0;
}

void DrawSlider(const MenuItem& it, i32 top, i32 blend) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const i32 b = top + gMenu.current->header.sliderOffset;
  const i32 left = SliderLeft(it);
  // The knob offset, the reverse of DragSlider: position 10 of 21 gives 12 + trunc(132.5) = 144.
  // The count test avoids dividing by zero.
  const i32 k = kKnobStart + static_cast<i32>(std::trunc(static_cast<double>(kKnobTravel) * it.value /
                                                         static_cast<double>(it.count > 1 ? it.count - 1 : 1)));
  // Fills the bar's background in two parts that meet at the knob; a centred bar uses the same
  // last argument for both, so no filled part stands out.
  GfxDrawRectangle(left, b - 30, k, 30, 0, it.centredBar ? 1 : 2);
  GfxDrawRectangle(left + k, b - 30, kBarWidth - k, 30, 0, it.centredBar ? 1 : 0);
  CelFile* bar = it.centredBar ? gMenu.centredBar : gMenu.bar;
  // These anchors have to agree with SliderLeft, or the picture and the area that takes clicks
  // drift apart.
  if (it.label) VqWinDrawCelStrip(bar, w / 2 + 230, b, 2, static_cast<u32>(blend), -1);
  else VqWinDrawCelStrip(bar, w / 2, b, 1, static_cast<u32>(blend), -1);
  VqWinDrawCelStrip(gMenu.knob, left - 1 + (k - kKnobStart), it.centredBar ? b - 1 : b - 2, 0,
                    static_cast<u32>(blend), -1);
}

void DrawMarker() {
  MenuItem* it = Selected();
  CelFile* spin = UIGetPentspinCel();
  if (!it || !spin || it->top == 0) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const i32 y = it->top + gMenu.current->header.markerOffset;
  const u32 frames = VqCMPCelFileGetFramesPerDir(spin);
  CelContext context{};
  context.hCel = spin;
  const u32 f = gMenu.frame;
  // Guards the remainders below against a picture without frames.
  if (frames > 0) {
    // The left marker runs backwards to mirror the right one: at frame 3 it shows 8 - 3 = 5.
    context.nFrame = (f == 0 ? 0 : 8 - f) % frames;
    // Taking off the marker's width leaves the same gap of 249 on both sides of the centre.
    DrawImage(&context, w / 2 - gMenu.markerWidth - 249, y, VqGfxLightOfLevel(255), 5, nullptr);
    context.nFrame = f % frames;
    DrawImage(&context, w / 2 + 249, y, VqGfxLightOfLevel(255), 5, nullptr);
  }
  if (UIPaceTick()) gMenu.frame = (gMenu.frame + 1) % 8;
}

}  // namespace

// The fraction is cut off. Position 5 of 21 over 55-255 gives 5 / 20 * 200 + 55 = 105. Fewer than
// two positions give the minimum, which also avoids a division by zero.
u32 MenuPositionToValue(u32 position, u32 count, u32 minimum, u32 maximum) {
  if (count < 2) return minimum;
  return static_cast<u32>(static_cast<double>(position) / (count - 1) * (maximum - minimum) + minimum);
}

u32 MenuValueToPosition(u32 value, u32 count, u32 minimum, u32 maximum) {
  if (count < 2 || maximum <= minimum) return 0;
  // Keeps the unsigned subtraction below from wrapping round.
  if (value < minimum) value = minimum;
  // The + 1 makes up for the fraction cut off in MenuPositionToValue. With 100 positions over
  // 0-100, position 50 stores 50; without it 99 * 50 / 100 would come back as 49, with it the
  // result is 50.
  const u32 position = static_cast<u32>(static_cast<double>(count - 1) * (value - minimum + 1) / (maximum - minimum));
  // The + 1 and values above the maximum can push the result past the end.
  return position < count ? position : count - 1;
}

// Loads the row's pictures, then runs its init callback. That callback is where stored options get
// applied, so loading the menus changes the game's settings as well as the display.
bool MenuLoadItem(MenuItem* item) {
  if (item->kind == MENU_CHOICE && (item->count == 0 || item->count > 4)) {
    LogPrintf("menu item \"%s\" has %u choices (1-4 allowed): left out", item->name ? item->name : "", item->count);
    return false;
  }
  char language[8] = {};
  StringTableGetLanguageCode(language, 0);
  // A slider without a name has no label picture, and SliderLeft and DrawSlider then centre its
  // bar.
  if (item->kind != MENU_SLIDER || (item->name && *item->name))
    item->label = LoadPicture("DATA\\LOCAL", language, item->name);
  if (item->kind == MENU_CHOICE)
    for (u32 c = 0; c < item->count; ++c) item->choicePictures[c] = LoadPicture("DATA\\LOCAL", language, item->choices[c]);
  if (item->init) item->init(item);
  // An init callback may leave a value beyond the last choice or position.
  if (item->count && item->value >= item->count) item->value = item->count - 1;
  return true;
}

void MenusLoad() {
  for (u32 m = 0; m < kMenuCount; ++m) {
    if (!InUse(m)) continue;
    for (i32 i = 0; i < gMenus[m].header.count; ++i) {
      MenuItem* it = &gMenus[m].items[i];
      if (it->expansionOnly && !SysIsExpansionInstalled()) continue;
      MenuLoadItem(it);
    }
  }
  gMenu.bar = LoadPicture("DATA\\GLOBAL", "Widgets", "OptBar");
  gMenu.centredBar = LoadPicture("DATA\\GLOBAL", "Widgets", "OptBarC");
  gMenu.knob = LoadPicture("DATA\\GLOBAL", "Widgets", "OptSkull");
  // The marker's frames may differ in width, so the widest one is used to place the left marker.
  gMenu.markerWidth = 0;
  if (CelFile* spin = UIGetPentspinCel()) {
    CelContext context{};
    context.hCel = spin;
    for (u32 f = 0; f < VqCMPCelFileGetFramesPerDir(spin); ++f) {
      context.nFrame = f;
      if (const CelFrame* frame = VqCMPCelGetFrame(&context)) {
        const i32 width = static_cast<i32>(VqCMPCelGetWidth(frame));
        if (width > gMenu.markerWidth) gMenu.markerWidth = width;
      }
    }
  }
  gMenu.loaded = true;
  // Gives MenuDraw a valid page before the first GameMenuOpen.
  MakeCurrent(MENU_GAME);
}

void MenusFree() {
  // Goes through all variants, including those that were not loaded, whose picture pointers are
  // null and are skipped.
  for (Menu& menu : gMenus)
    for (i32 i = 0; i < menu.header.count; ++i) {
      FreePicture(&menu.items[i].label);
      for (CelFile*& c : menu.items[i].choicePictures) FreePicture(&c);
      // A row without a top cannot be hit by the mouse until it is drawn again.
      menu.items[i].top = 0;
    }
  FreePicture(&gMenu.bar);
  FreePicture(&gMenu.centredBar);
  FreePicture(&gMenu.knob);
  gMenu.current = nullptr;
  gMenu.currentNumber = -1;
  gMenu.selected = -1;
  gMenu.buttonDown = gMenu.dragging = 0;
  gMenu.loaded = false;
}

void GameMenuOpen(u32 hidePanels, u32 menu) {
  // 5 is not a page here: it moves the selection on the current page to its second row.
  if (menu == 5) {
    if (gMenu.current && Count() > 1) gMenu.selected = 1;
    return;
  }
  if (menu > 4) return;
  // The panels go only once the menu is up: a menu refused (a dead player's
  // key asks to be raised instead) leaves them as they were.
  bool wasOpen[sizeof(kHidden) / sizeof(kHidden[0])] = {};
  // Noted before the menu state is set, because setting it may close panels too; those still have
  // to be remembered for reopening.
  for (u32 i = 0; i < sizeof(kHidden) / sizeof(kHidden[0]); ++i) wasOpen[i] = GetUIStateUnchecked(kHidden[i]) != 0;
  if (!GetUIStateUnchecked(UIStateGameMenu) && !SetUIState(UIStateGameMenu, 0, 0)) return;
  if (hidePanels) {
    for (u32 i = 0; i < sizeof(kHidden) / sizeof(kHidden[0]); ++i) {
      const u32 s = kHidden[i];
      if (!wasOpen[i]) continue;
      if (GetUIStateUnchecked(s)) SetUIState(s, 1, 0);
      for (u32 r : kRemembered)
        if (r == s) gMenu.remembered[s] = 1;
    }
  }
  MakeCurrent(menu);
}

// With reopenPanels zero the remembered panels stay noted, so a later close can still bring them
// back.
void GameMenuClose(u32 reopenPanels) {
  if (GetUIStateUnchecked(UIStateGameMenu)) SetUIState(UIStateGameMenu, 1, 0);
  gMenu.buttonDown = gMenu.dragging = 0;
  if (!reopenPanels) return;
  for (u32 s = 0; s < UI_STATE_COUNT; ++s) {
    if (!gMenu.remembered[s]) continue;
    // Cleared before the panel opens, so the note is gone if opening it leads back into the menu
    // code.
    gMenu.remembered[s] = 0;
    SetUIState(s, 0, 0);
  }
}

u32 GameMenuRemembersPanel(u32 state) { return state < UI_STATE_COUNT && gMenu.remembered[state] ? 1 : 0; }

// Follows the pointer, lays out and draws the rows, then draws the marker. Without a loaded page
// it halts the program.
void MenuDraw() {
  if (!gMenu.current) ERROR_HALT(__LINE__);
  const i32 mx = GetMouseX(), my = GetMouseY();
  // The pointer takes the selection when it has moved; at rest over a row it does not undo a
  // choice made with the keys.
  if (mx != gMenu.mouseX || my != gMenu.mouseY) {
    gMenu.mouseX = mx;
    gMenu.mouseY = my;
    if (gMenu.dragging) DragSlider(mx);
    else if (const i32 under = ItemAtY(my); under >= 0) gMenu.selected = under;
  }
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const MenuHeader& hd = gMenu.current->header;
  const i32 top = (h - 80) / 2 - hd.count * hd.itemHeight / 2;
  i32 n = 0;
  for (i32 i = 0; i < hd.count; ++i) {
    MenuItem& it = Items()[i];
    if ((it.expansionOnly && !SysIsExpansionInstalled()) || (it.kind == MENU_CHOICE && (it.count == 0 || it.count > 4))) {
      // A row left out takes no space, since n does not grow, and the zero top hides it from
      // ItemAtY and DrawMarker.
      it.top = 0;
      continue;
    }
    it.top = top + n * hd.itemHeight;
    ++n;
    const i32 blend = Enabled(it) ? 5 : 1;
    // Comes before the drawing, so the row shows the current state and not the one from when the
    // menu was loaded.
    if (it.refresh) it.refresh(&it);
    const i32 labelY = it.top + hd.labelOffset;
    switch (it.kind) {
      case MENU_TITLE:
      case MENU_BUTTON:
        VqWinDrawCelStrip(it.label, w / 2, labelY, 1, static_cast<u32>(blend), -1);
        break;
      case MENU_CHOICE:
        VqWinDrawCelStrip(it.label, w / 2 - 230, labelY, 0, static_cast<u32>(blend), -1);
        // choicePictures is read up to index 3, whatever value a refresh callback has stored.
        if (it.value < 4) VqWinDrawCelStrip(it.choicePictures[it.value], w / 2 + 230, labelY, 2, static_cast<u32>(blend), -1);
        break;
      case MENU_SLIDER:
        if (it.label) VqWinDrawCelStrip(it.label, w / 2 - 230, labelY, 0, static_cast<u32>(blend), -1);
        DrawSlider(it, it.top, blend);
        break;
      default:
        break;
    }
  }
  // Drawn last because it needs the top this pass has just given the selected row.
  DrawMarker();
}

i32 GameMenuGetCurrent() { return gMenu.current ? gMenu.currentNumber : -1; }
const MenuItem* GameMenuGetItem(u32 index) {
  return gMenu.current && index < static_cast<u32>(Count()) ? &Items()[index] : nullptr;
}
u32 GameMenuGetItemCount() { return static_cast<u32>(Count()); }
i32 GameMenuGetSelected() { return gMenu.selected; }
const MenuHeader* GameMenuGetHeader() { return gMenu.current ? &gMenu.current->header : nullptr; }

void GameMenuOnLeftButtonDown(void* params) {
  Consume(params);
  if (!gMenu.current) return;
  // A slider that is not selected yet is only selected by this press.
  DragSlider(GetMouseX());
  if (const i32 under = ItemAtY(GetMouseY()); under >= 0) gMenu.selected = under;
  // Lets the matching release activate the row.
  gMenu.buttonDown = 1;
}

void GameMenuOnLeftButtonUp(void* params) {
  Consume(params);
  // A click counts when it is released on the selected row, so sliding off before letting go
  // cancels it. A drag that ends over a row does not activate it.
  if (gMenu.current && gMenu.buttonDown && !gMenu.dragging && ItemAtY(GetMouseY()) == gMenu.selected) Activate();
  ClientResetMouseState();
  gMenu.buttonDown = 0;
  gMenu.dragging = 0;
}

void GameMenuOnDown(void* params) {
  Consume(params);
  MoveSelection(1);
}
void GameMenuOnUp(void* params) {
  Consume(params);
  MoveSelection(-1);
}
void GameMenuOnLeft(void* params) {
  Consume(params);
  StepValue(-1);
}
void GameMenuOnRight(void* params) {
  Consume(params);
  StepValue(1);
}
void GameMenuOnEnter(void* params) {
  Consume(params);
  Activate();
}

// The page switches pass 0 for hidePanels: the panels were dealt with when the menu was opened.
void GameMenuActionOptions() { GameMenuOpen(0, MENU_OPTIONS); }
void GameMenuActionExit() {
  ClientSetQuitProgram(0);
  ClientSetLeaveRequested(1);
  // The close message is posted and not sent, so it is handled after this action has returned. The
  // window may be missing.
  if (PlatHwnd window = ClientGetMainWindow()) PlatPostMessage(window, PLAT_WM_CLOSE, 0, 0);
  GameMenuClose(1);
}
void GameMenuActionReturn() { GameMenuClose(1); }
void GameMenuActionSound() { GameMenuOpen(0, MENU_SOUND); }
void GameMenuActionVideo() { GameMenuOpen(0, MENU_VIDEO); }
void GameMenuActionAutomap() { GameMenuOpen(0, MENU_AUTOMAP); }
void GameMenuActionKeyConfig() {
  // The 0 keeps the remembered panels noted while the key screen is up.
  GameMenuClose(0);
  SetUIState(UIStateKeyConfig, 0, 0);
}
void GameMenuActionPrevious() { GameMenuOpen(0, MENU_GAME); }
void GameMenuActionOptionsBack() { GameMenuOpen(0, MENU_OPTIONS); }

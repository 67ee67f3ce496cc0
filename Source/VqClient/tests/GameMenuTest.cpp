// The in-game menu: its layout, keys and clicks through the window's input,
// the sliders' positions and values, what the options store and apply, and
// the buttons' actions.
#include "UIPanelKit.h"

#include <cstring>

#include "Corbel/Src/FileSystem.h"
#include "VqClient/CORE/ClientArchive.h"
#include "Tessel/KReg.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/NpcVoice.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/UI/AutomapDraw.h"
#include "VqClient/UI/GameMenu.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"
#include "SoundRequests.h"
#include "media/VqSound.h"

namespace {

// The options are stored under this key. The tests clear, seed and read values here, so it has to
// be the same key the menu itself uses.
constexpr const char* kKey = "Vharune II";

// Drives the menu the way a player does. Keys and mouse messages go straight to the window's
// dispatcher, and the results are read from the item records, the registry, the recorded draws and
// the sound requests. Loading the panels reads the stored options and drawing gives the items
// their places, so a test seeds values before a load and draws before it clicks.
class GameMenu : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    // Values left by an earlier run would replace the defaults the tests count on, such as light
    // quality 2 and contrast position 99, so they are deleted before the panels load.
    for (const char* v : {"Gamma", "Contrast", "Resolution", "Light Quality", "Blended Shadows", "Perspective",
                          "AutoMapFade", "AutoMapMode", "AutoMap Party", "AutoMap Party Names"})
      KRegDeleteValue(kKey, v, 0);
    soundrequests::Start(8);
    UIPanelsLoad();
  }
  // Undoes SetUp in reverse, closing the panels before freeing them. A test that freed the panels
  // itself must load them again before it ends.
  void TearDown() override {
    UICloseAllPanels(1, 0);
    UIPanelsFree();
    // Replaces the 0 or 1 that Reload may have set, so one test's choice of expansion does not
    // reach the next.
    SysSetExpansionInstalled(-1);
    soundrequests::Stop();
    UIPanelKit::TearDown();
  }
  // Dispatches directly instead of posting, so the key's effect is complete on return. The result
  // is nonzero when a handler took the key.
  BOOL Key(u32 vk) {
    BOOL useResult = 0;
    PlatLResult result = 0;
    KMsgDispatch(m_window, PLAT_WM_KEYDOWN, vk, 1, &useResult, &result);
    return useResult;
  }
  // The position is given twice because both are read: the message carries it for presses, while a
  // drag follows the client's mouse position. In the packed form y is the high word and x the low
  // one, so (320, 200) becomes 0x00C80140. The mask keeps a negative x from spilling into y.
  void Mouse(u32 message, i32 x, i32 y) {
    ClientSetMousePos(x, y);
    BOOL useResult = 0;
    PlatLResult result = 0;
    KMsgDispatch(m_window, message, 0, static_cast<PlatLParam>((y << 16) | (x & 0xFFFF)), &useResult, &result);
  }
  void Click(i32 x, i32 y) {
    Mouse(PLAT_WM_LBUTTONDOWN, x, y);
    Mouse(PLAT_WM_LBUTTONUP, x, y);
  }
  // The panels again, with or without the expansion installed.
  void Reload(int expansion) {
    // The flag has to change between the free and the load, because the loaded item lists depend
    // on it: the video menu has 7 items without the expansion and 8 with it.
    UICloseAllPanels(1, 0);
    UIPanelsFree();
    SysSetExpansionInstalled(expansion);
    UIPanelsLoad();
  }
  // Opens the menu and draws it once, so the items have their places.
  void OpenMenu(u32 menu) {
    GameMenuOpen(0, menu);
    ASSERT_EQ(GetUIState(UIStateGameMenu), 1u);
    ASSERT_EQ(GameMenuGetCurrent(), static_cast<i32>(menu));
    // Cleared just before the draw, so that Drawn reports this one picture of the menu and nothing
    // from earlier frames.
    vqgfxtest::RecordingClear();
    MenuDraw();
  }
  // The index counts titles and disabled items too, so it compares directly with
  // GameMenuGetSelected. A name the current menu lacks gives -1, which the layout test uses to
  // check for absence.
  i32 IndexOf(const char* name) {
    for (u32 i = 0; i < GameMenuGetItemCount(); ++i)
      if (std::strcmp(GameMenuGetItem(i)->name, name) == 0) return static_cast<i32>(i);
    return -1;
  }
  // The name must belong to the current menu, since a -1 from IndexOf would become the largest u32
  // as an index.
  const MenuItem* Item(const char* name) { return GameMenuGetItem(static_cast<u32>(IndexOf(name))); }
  // The middle of an item's band on the screen.
  i32 RowY(const char* name) { return Item(name)->top + GameMenuGetHeader()->itemHeight / 2; }
  // Selects the item with the keys, from the last item down.
  void Select(const char* name) {
    // Down wraps, so one press per item is enough to reach any item that can be selected. The
    // bound ends the loop for a title, a disabled item or an unknown name, and the check below
    // then fails.
    for (u32 i = 0; i < GameMenuGetItemCount() && GameMenuGetSelected() != IndexOf(name); ++i) Key(PLAT_VK_DOWN);
    ASSERT_EQ(GameMenuGetSelected(), IndexOf(name)) << name;
  }
  static i32 LastSound() { return soundrequests::Last(); }
  // Restarting the sound instances makes LastSound return 0 until something new is requested,
  // which is how a test can show that a key stayed silent.
  static void ForgetSounds() {
    SoundInstancesFree();
    SoundInstancesInit();
  }
};

TEST_F(GameMenu, TheMenusLayOutTheirItemsAroundTheScreensMiddle) {
  struct Case {
    int expansion;
    u32 menu;
    const char* first;  // its first item
    i32 count, height;
  };
  // The counts include the title picture where a menu has one. The game menu has none, so its
  // first item is already a button.
  const Case cases[] = {{0, MENU_GAME, "Options", 3, 50},         {0, MENU_OPTIONS, "SoundOptions", 5, 50},
                        {0, MENU_SOUND, "SoundOptions", 8, 45},   {0, MENU_VIDEO, "VideoOptions", 7, 45},
                        {0, MENU_AUTOMAP, "AutoMapOptions", 6, 45}, {1, MENU_GAME, "Options", 3, 50},
                        {1, MENU_VIDEO, "VideoOptions", 8, 45},   {1, MENU_AUTOMAP, "AutoMapOptions", 7, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.expansion) + " " + std::to_string(c.menu));
    Reload(c.expansion);
    OpenMenu(c.menu);
    ASSERT_EQ(GameMenuGetItemCount(), static_cast<u32>(c.count));
    EXPECT_EQ(GameMenuGetSelected(), c.count - 1) << "opens on its last item";
    // With the expansion a missing resolution setting means 800 x 600.
    i32 w = 0, h = 0;
    ClientGetScreenSize(&w, &h);
    EXPECT_EQ(w, c.expansion ? 800 : 640);
    // The items are centred in the height left above the lowest 80 pixels. Three items of 50 at
    // height 480 start at 200 - 75 = 125, and eight of 45 at height 600 start at 260 - 180 = 80.
    // The halves are whole-number divisions, so seven items of 45 start at 200 - 157 = 43.
    const i32 top = (h - 80) / 2 - c.count * c.height / 2;
    EXPECT_EQ(GameMenuGetItem(0)->top, top);
    EXPECT_EQ(GameMenuGetItem(1)->top, top + c.height);
    // Labels are centred at the middle (the picture is 256 wide), below the top.
    const std::vector<std::string> drawn = Drawn(std::string("DATA\\LOCAL\\UI\\ENG\\") + c.first);
    ASSERT_FALSE(drawn.empty());
    // The x works out as 191 on a 640 wide screen and 271 on an 800 wide one.
    EXPECT_EQ(drawn[0], "0 " + std::to_string(w / 2 - 1 - 128) + " " + std::to_string(top + GameMenuGetHeader()->labelOffset));
    // The expansion's first items only when it is installed.
    if (c.menu == MENU_VIDEO) EXPECT_EQ(IndexOf("Resolution") == 1, c.expansion == 1);
    // Comparing two truth values checks both directions: index 1 with the expansion, and without
    // it -1, which is not 1 either.
    if (c.menu == MENU_AUTOMAP) EXPECT_EQ(IndexOf("AutoMapMode") == 1, c.expansion == 1);
  }
}

TEST_F(GameMenu, UpAndDownWrapAndSkipTitlesAndDisabledItems) {
  // The next check depends on this: without channels the sound options are disabled.
  ASSERT_FALSE(SoundChannelsReady()) << "no sound channels in this world";
  OpenMenu(MENU_SOUND);
  // Without sound only the way back can be chosen.
  Key(PLAT_VK_DOWN);
  // The menu opened on this item, so Down has gone past the title and every disabled option and
  // come round to where it began.
  EXPECT_EQ(GameMenuGetSelected(), IndexOf("SPrevious"));
  OpenMenu(MENU_VIDEO);
  ForgetSounds();
  Key(PLAT_VK_DOWN);
  // Down from the last item, 6, wraps to the title at 0 and moves on to 1.
  EXPECT_EQ(GameMenuGetSelected(), 1) << "the title is skipped";
  EXPECT_EQ(LastSound(), 1);
  Key(PLAT_VK_UP);
  EXPECT_EQ(GameMenuGetSelected(), IndexOf("SPrevious"));
  OpenMenu(MENU_GAME);
  Key(PLAT_VK_DOWN);
  // With no title to skip, the wrap stops at item 0.
  EXPECT_EQ(GameMenuGetSelected(), 0);
}

TEST_F(GameMenu, LeftAndRightStepChoicesRoundAndSlidersToTheirEnds) {
  OpenMenu(MENU_VIDEO);
  Select("LightQuality");
  const u32 light = Item("LightQuality")->value;
  ASSERT_EQ(light, 2u) << "High by default";
  struct Step {
    const char* item;
    u32 key;
    u32 from, to;
    bool sounds;
  };
  // The order matters, because each step starts from the value the one before it left. Light
  // quality has the choices 0 to 2 and goes round, while contrast has the positions 0 to 99 and
  // stops at either end.
  const Step steps[] = {
      {"LightQuality", PLAT_VK_RIGHT, 2, 0, true},  // wraps to the first
      {"LightQuality", PLAT_VK_LEFT, 0, 2, true},   // and back to the last
      {"Contrast", PLAT_VK_RIGHT, 99, 99, false},   // at its end: nothing
      {"Contrast", PLAT_VK_LEFT, 99, 98, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.item);
    // Selecting comes before the sounds are forgotten, because moving the selection makes the same
    // sound 1 that a changed value does.
    Select(s.item);
    ASSERT_EQ(Item(s.item)->value, s.from);
    ForgetSounds();
    EXPECT_EQ(Key(s.key), 1) << "the menu takes the key";
    EXPECT_EQ(Item(s.item)->value, s.to);
    EXPECT_EQ(LastSound(), s.sounds ? 1 : 0);
  }
  // Low light is the renderer's low quality without missile lights.
  Select("LightQuality");
  Key(PLAT_VK_RIGHT);
  EXPECT_EQ(VqGfxGetLightQuality(), 1u);
  // 9 is no valid choice, so the check below cannot pass on the starting value.
  u32 stored = 9;
  ASSERT_TRUE(KRegLoadValue(kKey, "Light Quality", 0, &stored));
  EXPECT_EQ(stored, 0u);
  u32 contrast = 0;
  ASSERT_TRUE(KRegLoadValue(kKey, "Contrast", 0, &contrast));
  // The registry holds the value on the 0 to 100 scale and not the slider's position, so position
  // 98 is converted before comparing.
  EXPECT_EQ(contrast, MenuPositionToValue(98, 100, 0, 100));
}

TEST_F(GameMenu, SliderPositionsMapToValuesAndBack) {
  struct Case {
    u32 count, minimum, maximum, value, position, back;
  };
  // With 21 positions there are 20 steps: 0 to 100 moves by 5 and 55 to 255 by 10, so 155 is
  // position (155 - 55) / 10 = 10. A value between steps goes to the nearest position and does not
  // come back unchanged: 4 is 0.8 of a step, becomes position 1 and returns as 5.
  const Case cases[] = {
      {21, 0, 100, 100, 20, 100}, {21, 0, 100, 50, 10, 50}, {21, 0, 100, 0, 0, 0},
      {21, 55, 255, 155, 10, 155}, {21, 55, 255, 255, 20, 255}, {100, 0, 100, 100, 99, 100},
      {21, 0, 100, 4, 1, 5},  // a step's width apart
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(MenuValueToPosition(c.value, c.count, c.minimum, c.maximum), c.position);
    EXPECT_EQ(MenuPositionToValue(c.position, c.count, c.minimum, c.maximum), c.back);
  }
}

TEST_F(GameMenu, StoredValuesOutsideTheirRangeReadAsTheDefault) {
  // SetUp has already loaded the panels with the defaults. They are freed so that each case can
  // store its value first and load afterwards.
  UIPanelsFree();
  struct Case {
    const char* value;
    u32 stored;
    const char* item;
    u32 shown;
  };
  // Gamma accepts 55 to 255, so 54 and 300 fall back to position 10, the value 155, while 255 is
  // still accepted. The contrast of 0 shows that a stored zero counts as a setting and not as a
  // missing one.
  const Case cases[] = {{"Gamma", 300, "Gamma", 10}, {"Gamma", 54, "Gamma", 10}, {"Gamma", 255, "Gamma", 20},
                        {"Contrast", 500, "Contrast", 99}, {"Contrast", 0, "Contrast", 0},
                        {"Light Quality", 7, "LightQuality", 2}, {"Blended Shadows", 2, "BlendShadow", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + std::to_string(c.stored));
    KRegSaveValue(kKey, c.value, 0, c.stored);
    UIPanelsLoad();
    OpenMenu(MENU_VIDEO);
    EXPECT_EQ(Item(c.item)->value, c.shown);
    UICloseAllPanels(1, 0);
    UIPanelsFree();
    KRegDeleteValue(kKey, c.value, 0);
  }
  // TearDown frees the panels, so they must be loaded again here.
  UIPanelsLoad();
}

TEST_F(GameMenu, AChoiceOfNoOrTooManyChoicesIsLeftOut) {
  struct Case {
    u32 count;
    bool loads;
  };
  // One to four choices are accepted. On either side of that the load fails and leaves the label
  // null, so nothing is half loaded.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{4, true}, Case{5, false}}) {
    MenuItem item{MENU_CHOICE, 0, 0, "BlendShadow", nullptr, nullptr, nullptr, nullptr, c.count, 0, 0,
                  {"SmallOff", "SmallOn", "SmallOff", "SmallOn"}, nullptr, {}};
    EXPECT_EQ(MenuLoadItem(&item), c.loads) << c.count;
    EXPECT_EQ(item.label != nullptr, c.loads) << c.count;
    // This item is a local that belongs to no menu, so the test releases the pictures it loaded.
    // Unused picture slots are null and are skipped.
    if (item.label) FreeArchiveFile(item.label);
    for (CelFile* p : item.choicePictures)
      if (p) FreeArchiveFile(p);
  }
}

TEST_F(GameMenu, AClickOnAnUnselectedSliderSelectsItThenTheBarDrags) {
  OpenMenu(MENU_VIDEO);
  const i32 y = RowY("Contrast");
  const i32 left = 320 - 59;  // the bar of a labelled slider
  // Another item has to be selected first, or the press on the contrast bar would move its knob at
  // once.
  Select("LightQuality");
  const u32 before = Item("Contrast")->value;
  Mouse(PLAT_WM_LBUTTONDOWN, left + 12, y);
  EXPECT_EQ(GameMenuGetSelected(), IndexOf("Contrast"));
  EXPECT_EQ(Item("Contrast")->value, before) << "the first press only selects";
  Mouse(PLAT_WM_LBUTTONUP, left + 12, y);
  Mouse(PLAT_WM_LBUTTONDOWN, left + 12, y);
  EXPECT_EQ(Item("Contrast")->value, 0u);
  // The drag follows the pointer, past the bar's end too.
  ClientSetMousePos(left + 12 + 265 + 40, y + 30);
  // The drag is applied while drawing, from the client's mouse position, so no mouse message is
  // needed between the press and the release.
  MenuDraw();
  EXPECT_EQ(Item("Contrast")->value, 99u);
  // Half way along lands on the position nearest to it.
  ClientSetMousePos(left + 12 + 265 / 2, y);
  MenuDraw();
  // Half of 265 is 132 in whole numbers, and 132 x 99 / 265 is about 49.3, so position 49 is the
  // nearest.
  EXPECT_EQ(Item("Contrast")->value, 49u);
  Mouse(PLAT_WM_LBUTTONUP, left + 12 + 265 / 2, y);
  // The knob stands at 12 + 265 x 49 / 99 from the bar's left.
  vqgfxtest::RecordingClear();
  MenuDraw();
  const std::vector<std::string> knob = Drawn("DATA\\GLOBAL\\UI\\Widgets\\OptSkull");
  ASSERT_EQ(knob.size(), 2u) << "the gamma's and the contrast's";
  // Cutting at the last space drops the y, so only the frame and the x are compared. With left at
  // 261 the expected x is 260 + 131 = 391.
  EXPECT_EQ(knob[1].substr(0, knob[1].rfind(' ')), "0 " + std::to_string(left - 1 + 265 * 49 / 99));
}

TEST_F(GameMenu, PartyNamesAreGreyAndOffWhileThePartyIsHidden) {
  AutomapSetParty(0);
  // The names are switched on although the party is hidden, so the 0 shown below can only come
  // from the hidden party.
  AutomapSetPartyNames(1);
  OpenMenu(MENU_AUTOMAP);
  EXPECT_EQ(Item("AutoMapPartyNames")->value, 0u);
  EXPECT_EQ(GameMenuGetSelected(), IndexOf("SPrevious"));
  Key(PLAT_VK_UP);
  EXPECT_EQ(GameMenuGetSelected(), IndexOf("AutoMapParty")) << "the names are skipped";
  Key(PLAT_VK_RETURN);
  EXPECT_EQ(AutomapGetParty(), 1u);
  MenuDraw();
  // The names' own setting was never changed, so it shows again as soon as the party does.
  EXPECT_EQ(Item("AutoMapPartyNames")->value, 1u);
}

TEST_F(GameMenu, TheButtonsOpenTheMenusAndLeaveTheGame) {
  OpenMenu(MENU_GAME);
  Select("Options");
  ForgetSounds();
  Key(PLAT_VK_RETURN);
  EXPECT_EQ(GameMenuGetCurrent(), static_cast<i32>(MENU_OPTIONS));
  EXPECT_EQ(LastSound(), 2);
  // The newly opened menu has to be drawn before RowY can be used, since its items get their
  // places from the draw. The same holds after each change of menu below.
  MenuDraw();
  // A click on a button activates it.
  Click(320, RowY("VideoOptions"));
  EXPECT_EQ(GameMenuGetCurrent(), static_cast<i32>(MENU_VIDEO));
  MenuDraw();
  Click(320, RowY("SPrevious"));
  EXPECT_EQ(GameMenuGetCurrent(), static_cast<i32>(MENU_OPTIONS));
  MenuDraw();
  Click(320, RowY("Previous"));
  EXPECT_EQ(GameMenuGetCurrent(), static_cast<i32>(MENU_GAME));
  // The automap the menu hid comes back with the game.
  GameMenuClose(0);
  // A second argument of 0 turns the state on, and 1 turns it off again below.
  ASSERT_EQ(SetUIState(UIStateAutomap, 0, 0), 1u);
  GameMenuOpen(1, MENU_GAME);
  EXPECT_EQ(GetUIState(UIStateAutomap), 0u);
  MenuDraw();
  Click(320, RowY("ReturnToGame"));
  EXPECT_EQ(GetUIState(UIStateGameMenu), 0u);
  EXPECT_EQ(GetUIState(UIStateAutomap), 1u);
  SetUIState(UIStateAutomap, 1, 0);
  // Exit asks to leave and closes the menu.
  OpenMenu(MENU_GAME);
  Select("Exit");
  Key(PLAT_VK_RETURN);
  EXPECT_EQ(ClientIsLeaveRequested(), 1);
  EXPECT_EQ(GetUIState(UIStateGameMenu), 0u);
  // The leave request outlasts the closed menu, so it is taken back before the next test.
  ClientSetLeaveRequested(0);
  PlatMsgReset();
}

TEST_F(GameMenu, TheResolutionChoiceSwitchesTheScreen) {
  Reload(1);
  OpenMenu(MENU_VIDEO);
  Select("Resolution");
  // The starting choice is read and the expectations follow from it. With no stored setting the
  // expansion starts at 800 x 600, choice 1, so the first Right wraps to choice 0, 640 x 480, and
  // the second returns.
  const u32 before = Item("Resolution")->value;
  Key(PLAT_VK_RIGHT);
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  EXPECT_EQ(w, before ? 640 : 800);
  EXPECT_EQ(h, before ? 480 : 600);
  u32 stored = 9;
  ASSERT_TRUE(KRegLoadValue(kKey, "Resolution", 0, &stored));
  EXPECT_EQ(stored, before ? 0u : 1u);
  // The menu lays out for the new height.
  MenuDraw();
  // For eight items at height 480 this gives 200 - 180 = 20.
  EXPECT_EQ(GameMenuGetItem(0)->top, (h - 80) / 2 - static_cast<i32>(GameMenuGetItemCount()) * 45 / 2);
  Key(PLAT_VK_RIGHT);
  ClientGetScreenSize(&w, &h);
  EXPECT_EQ(w, before ? 800 : 640);
}

TEST_F(GameMenu, NpcSpeechSetsTheVoiceAndTheText) {
  struct Case {
    u32 choice;
    u32 voice, text;
  };
  MenuItem* speech = nullptr;
  OpenMenu(MENU_SOUND);
  // The item is changed and applied directly, because without sound channels the keys cannot
  // select it. The accessor returns a const item, hence the cast.
  speech = const_cast<MenuItem*>(Item("NPCSpeech"));
  // Choice 0 is voice alone, 1 is text alone and 2 is both.
  for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{2, 1, 1}}) {
    speech->value = c.choice;
    speech->apply(speech);
    EXPECT_EQ(DialogSpeechIsEnabled(), c.voice) << c.choice;
    EXPECT_EQ(VqSoundGetNpcSpeech(), c.choice);
    u32 text = 9;
    ASSERT_TRUE(KRegLoadValue(kKey, "Text Display Beta", 0, &text));
    EXPECT_EQ(text, c.text) << c.choice;
  }
}

}  // namespace

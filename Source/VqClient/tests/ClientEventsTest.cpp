// The client's event effects over the kit's town room, relabelled as the
// levels the effects name: the wave at frame 30, the red lights, the
// countdown and when it hides, the fade to black and back, the arrival
// effect and the act bosses' deaths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ClientFxKit.h"
#include "Corbel/Src/SysTime.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/GAME/ClientEvents.h"
#include "VqClient/GAME/MsgItems.h"
#include "VqClient/UI/uiactions.h"
#include "VqClient/UNIT/MonUnique.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqWin/Src/VqWinFont.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// One captured text draw. The recorder is a plain function with no context argument, so captures
// collect in a global that a test has to clear between its cases.
struct Drawn {
  std::u16string text;
  i32 x, y;
  u32 colour;
};
std::vector<Drawn> gDrawn;
void Record(const char16_t* text, i32 x, i32 y, u32 colour) { gDrawn.push_back({text, x, y, colour}); }

class ClientEvents : public vqtest::ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    // A fatal failure in the base setup only returns from that function, so without this check the
    // lines below would run on a half-built kit.
    if (HasFatalFailure()) return;
    // The rows the effects name, plain and standing.
    for (i32 row : {284, 287, 288, 291, 293, 296, 299, 306, 307, 332, 338, 347, 350, 353, 358, 363, 368, 372, 373,
                    379, 528, 541, 602, 603, 606, 625, 639})
      Still(Plain(row));
    SysTimeStart();
    ClientEventReset();
  }
  void TearDown() override {
    // The countdown test installs the recorder and leaves it in place, so it is removed here for
    // whichever test comes next.
    VqWinSetTextRecorder(nullptr);
    ClientEventReset();
    ClientFxKit::TearDown();
  }
  // Rewrites the level id in place: the room and its surroundings stay the same, and the new id
  // holds until the next call.
  void SetLevel(i32 level) { m_room->ptDrlgRoom->ptDrlgLevel->eLevelId = level; }
  static void Frames(i32 n) {
    for (i32 i = 0; i < n; ++i) ClientEventFrame();
  }
  // Gives the override's value, or 0 when all three colours come back 0, so a value without a
  // colour counts as no light.
  u32 Light(u8* r = nullptr) {
    u8 red = 0, green = 0, blue = 0;
    const u32 v = ClientEventGetLightOverride(m_room, &red, &green, &blue);
    if (r) *r = red;
    return red || green || blue ? v : 0;
  }
  // Byte 0 of the record is the message id and the quest bytes follow it, so quest byte 1 sits at
  // index 2.
  static void QuestByte1(u8 value) {
    u8 record[38] = {0x5E};
    record[1 + 1] = value;
    ClientSetQuestState(record);
  }
};

TEST_F(ClientEvents, TheWaveLandsAtFrameThirtyAndItsRedLightFadesOut) {
  SetLevel(8);
  QuestByte1(1);
  EXPECT_EQ(Light(), 80u) << "level 8 stays red before the wave";
  RunClientEventFx(0);
  struct Step {
    i32 frames;  // run before the check
    bool sent;
    u32 most, least;  // the level-8 light's bounds
  } steps[] = {
      {0, false, 80, 80}, {15, false, 57, 56}, {14, false, 6, 2}, {1, true, 0, 0},
  };
  // The frame counts add up: the checks fall after 0, 15, 29 and 30 frames. The light must have
  // dropped from 80 to 56 or 57 halfway, be nearly out at 29 and be gone at 30, the frame on which
  // the missiles appear.
  for (const Step& s : steps) {
    Frames(s.frames);
    const i32 n = Count(287);
    if (s.sent) {
      EXPECT_GE(n, 1);
      EXPECT_LE(n, 3 * 64);
    } else {
      EXPECT_EQ(n, 0) << "after " << ClientEventGetState().waveTimer;
    }
    const u32 v = Light();
    EXPECT_LE(v, s.most) << ClientEventGetState().waveTimer;
    EXPECT_GE(v, s.least) << ClientEventGetState().waveTimer;
  }
  // A room of level 8 that becomes active afterwards gets its own three.
  const i32 before = Count(287);
  ClientEventRoomActivated(m_room);
  EXPECT_GT(Count(287), before);
  EXPECT_LE(Count(287), before + 3);
  // A room of another level gets none; no room at all is told and ignored.
  SetLevel(9);
  const i32 after = Count(287);
  ClientEventRoomActivated(m_room);
  ClientEventRoomActivated(nullptr);
  EXPECT_EQ(Count(287), after);
  // With the quest's byte 1 at 0 there is no red light even before the wave.
  ClientEventReset();
  // The reset has put the wave timer back to -1, so the wave that ran above cannot be what keeps
  // the light out here; only the quest byte differs from the first check.
  SetLevel(8);
  QuestByte1(0);
  EXPECT_EQ(Light(), 0u);
}

TEST_F(ClientEvents, TheRedLightsOfTheKeepAndTheCountdownThatEndsThem) {
  for (i32 level : {107, 108, 109}) {
    SCOPED_TRACE(level);
    ClientEventReset();
    SetLevel(level);
    const bool red = level != 109;
    // Missiles of an earlier pass may still be listed, so the shots are counted as a difference.
    // Only level 108 adds one.
    const i32 shots = Count(372);
    RunClientEventFx(12);
    EXPECT_EQ(Light(), red ? 160u : 0u);
    Frames(200);
    EXPECT_EQ(Light(), red ? 160u : 0u) << "event 12 alone keeps it";
    EXPECT_EQ(Count(372) - shots, level == 108 ? 1 : 0);
    // Read before the event starts the countdown. If the second turns over in between, the end is
    // 91 seconds after this reading instead of 90, hence the two bounds.
    const i32 now = static_cast<i32>(SysGetTimeSeconds());
    RunClientEventFx(13);
    EXPECT_GE(ClientEventGetState().countdownEnd, now + 90);
    EXPECT_LE(ClientEventGetState().countdownEnd, now + 91);
    // Event 13 lets the red light run 30 more frames: it is still on after 29, and the next one
    // switches it off and sets its timer to -1.
    Frames(29);
    EXPECT_EQ(ClientEventGetState().redLightOn, 1);
    Frames(1);
    EXPECT_EQ(ClientEventGetState().redLightOn, 0);
    EXPECT_EQ(ClientEventGetState().redLightTimer, -1);
    EXPECT_EQ(Light(), 0u);
  }
}

TEST_F(ClientEvents, TheCountdownHidesWhileItsBossLivesAndMoreThanSeventySecondsRemain) {
  vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
  ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
  VqGfxSetResolution(0, 1);
  VqWinInitFonts();
  struct Screen {
    // The destructor undoes the setup in reverse, fonts before graphics before renderers, and also
    // runs when a failed ASSERT leaves the test early.
    ~Screen() {
      VqWinFreeFonts();
      VqGfxShutdown();
      vqgfxtest::ClearRenderers();
    }
  } screen;
  VqWinSetTextRecorder(Record);
  Unit* boss = Monster(70, 3);
  ASSERT_NE(boss, nullptr);
  const i32 now = static_cast<i32>(SysGetTimeSeconds());
  struct Case {
    const char* what;
    i32 seconds;  // started with, 0 for event 13's 90
    bool tracked;
    u32 mode;
    bool shown;
  } cases[] = {
      {"no countdown", -1, false, MONMODE_NEUTRAL, false},
      {"90 seconds, no boss", 0, false, MONMODE_NEUTRAL, true},
      {"90 seconds, the boss alive", 0, true, MONMODE_NEUTRAL, false},
      {"90 seconds, the boss dead", 0, true, MONMODE_DEAD, true},
      {"60 seconds, the boss alive", 60, true, MONMODE_NEUTRAL, true},
  };
  for (const Case& c : cases) {
    ClientEventReset();
    gDrawn.clear();
    boss->dwMode = c.mode;
    // A negative number starts nothing, 0 goes through event 13, and a positive number starts the
    // countdown directly.
    if (c.seconds == 0) RunClientEventFx(13);
    if (c.seconds > 0) ClientEventStartCountdown(c.seconds);
    // This call makes the boss the one the countdown watches. It has to follow the reset, which
    // sets the watched boss back to -1.
    if (c.tracked) BossDeathFx243(boss);
    ClientEventDrawCountdown();
    EXPECT_EQ(!gDrawn.empty(), c.shown) << c.what;
    for (const Drawn& d : gDrawn) {
      EXPECT_EQ(d.y, 375) << c.what;
      EXPECT_EQ(d.colour, 9u) << c.what;
      const std::u16string left = std::u16string(u"") + d.text;
      const i32 want = (c.seconds > 0 ? c.seconds : 90);
      bool found = false;
      // The clock may tick between the start and the draw, so a 90 second countdown may read 89 or
      // 90.
      for (i32 s = want - 1; s <= want; ++s) {
        const std::string digits = std::to_string(s);
        found = found || left.find(std::u16string(digits.begin(), digits.end())) != std::u16string::npos;
      }
      EXPECT_TRUE(found) << c.what;
    }
  }
  boss->dwMode = MONMODE_NEUTRAL;
  // A running countdown is not restarted, and less than a second starts none.
  ClientEventReset();
  ClientEventStartCountdown(0);
  EXPECT_EQ(ClientEventGetState().countdownEnd, 0);
  ClientEventStartCountdown(30);
  ClientEventStartCountdown(200);
  // The restart with 200 seconds would put the end far past this bound. The reading of the clock
  // is from before the cases, so the bound leaves one second for them.
  EXPECT_LE(ClientEventGetState().countdownEnd, now + 31);
  BossDeathFx243(nullptr);
  EXPECT_EQ(ClientEventGetState().countdownBoss, -1);
}

TEST_F(ClientEvents, AFadeGoesBlackHoldsAndComesBackAndEndsWhenTheLevelIsLeft) {
  u8 normal = 0, r = 0, g = 0, b = 0;
  RoomGetAmbientLight(m_room, &normal, &r, &g, &b, 0);
  ASSERT_GT(normal, 0) << "the town has a light of its own";
  // Ten frames in, twenty black, ten out: 40 in total.
  FadeEffectStart(10, 20, 10, DungeonGetLevelId(m_room), 0);
  std::vector<i32> seen;
  // The cap of 100 keeps a fade that never ends from hanging the test.
  while (FadeEffectGet().active && seen.size() < 100) {
    FadeEffectStep();
    // The -1 marks the step that cleared the fade. It is the 41st entry, so indexes 0 to 39 hold
    // the intensities.
    seen.push_back(FadeEffectGet().active ? FadeEffectGet().intensity : -1);
  }
  ASSERT_EQ(seen.size(), 41u) << "cleared once the frame passes the total";
  EXPECT_EQ(seen[0], normal);
  for (size_t i = 1; i < 10; ++i) EXPECT_LE(seen[i], seen[i - 1]) << "fading in, frame " << i;
  for (size_t i = 10; i < 30; ++i) EXPECT_EQ(seen[i], 0) << "black, frame " << i;
  for (size_t i = 32; i < 40; ++i) EXPECT_GE(seen[i], seen[i - 1]) << "fading out, frame " << i;
  EXPECT_GE(seen[39], normal * 9 / 10) << "the normal light is back";
  // While it runs the room's light is the fade's.
  FadeEffectStart(10, 20, 10, DungeonGetLevelId(m_room), 0);
  // Fifteen frames land in the black stretch, which covers indexes 10 to 29, so the room must read
  // 0.
  Frames(15);
  EXPECT_TRUE(FadeEffectGet().active);
  // Starts at 1 so that the 0 expected below has to be written by the call.
  u8 now = 1;
  RoomGetAmbientLight(m_room, &now, &r, &g, &b, 1);
  EXPECT_EQ(now, 0);
  // Leaving the level ends it at once.
  SetLevel(kWildLevel + 1);
  Frames(1);
  EXPECT_FALSE(FadeEffectGet().active);
  // No fade out means 25 frames; no fade in reads as one frame.
  FadeEffectStart(0, 0, 0, 5, 1);
  EXPECT_EQ(FadeEffectGet().fadeIn, 1);
  EXPECT_EQ(FadeEffectGet().fadeOut, 25);
  EXPECT_EQ(FadeEffectGet().total, 26);
  ClientEventReset();
  EXPECT_FALSE(FadeEffectGet().active);
}

TEST_F(ClientEvents, TheArrivalFiresOnceAVisitAndTheResetKeepsWhatItShould) {
  // The second byte is the event number; event 19 arms the arrival.
  u8 message[2] = {0x89, 19};
  ClientMsgEventFx(message);
  EXPECT_EQ(ClientEventGetState().arrivalArmed, 1);
  struct Step {
    i32 level;
    i32 shots;  // missiles 639 after the room change
  } steps[] = {{131, 1}, {131, 1}, {132, 1}, {5, 1}, {132, 2}};
  // Levels 131 and 132 belong to one visit, so moving between them fires nothing new. Level 5 ends
  // the visit, and entering 132 again fires the second shot.
  for (const Step& s : steps) {
    SetLevel(s.level);
    ClientEventPlayerRoomChanged(m_room);
    EXPECT_EQ(Count(639), s.shots) << "level " << s.level;
  }
  EXPECT_EQ(ClientEventGetState().arrivalDone, 1);
  RunClientEventFx(13);
  ClientEventReset();
  const ClientEventState& st = ClientEventGetState();
  EXPECT_EQ(st.arrivalArmed, 0);
  EXPECT_EQ(st.arrivalDone, 1) << "kept";
  EXPECT_EQ(st.redLightTimer, 0) << "kept";
  EXPECT_EQ(st.countdownEnd, 0);
  EXPECT_EQ(st.countdownBoss, -1);
  EXPECT_EQ(st.waveTimer, -1);
  // Empty slots and effects whose object is missing do nothing.
  for (u32 e : {1u, 2u, 3u, 6u, 14u, 16u, 17u, 18u}) RunClientEventFx(e);
  // The two are the arrival shots from the steps above, so none of the events in the loop made a
  // missile.
  EXPECT_EQ(MissileList().size(), 2u);
}

TEST_F(ClientEvents, TheBossesDieWithTheirOwnMissiles) {
  struct Case {
    u32 classId;
    u32 mode;  // the mode the death command leaves
    std::vector<i32> missiles;
  } cases[] = {
      {45, MONMODE_DEATH, {291}},  // its point 15 squares off lies outside the room
      {45, MONMODE_DEATH, {291, 332}},  // at its object
      {156, MONMODE_DEATH, {307}},
      {211, MONMODE_DEATH, {363}},
      {229, MONMODE_DEATH, {347}},
      {229, MONMODE_NEUTRAL, {}},
      {242, MONMODE_DEATH, {299, 358, 306}},
      {256, MONMODE_DEATH, {379}},
      {267, MONMODE_DEATH, {284, 296, 293}},
      {284, 14, {353}},
      {284, MONMODE_DEATH, {}},
      {366, MONMODE_DEATH, {368}},
      {479, MONMODE_DEATH, {602}},
      {540, MONMODE_DEATH, {}},  // without its linked object
      {690, MONMODE_DEATH, {}},  // no boss
  };
  u8 mods[CLIENT_MONSTER_MODIFIERS] = {22};
  const ClientMonsterRecord record{90, kHusk, m_x + 4, m_y, 0x8, 0, 1};
  // One monster plays every boss: the loop overwrites its class and mode before each call.
  Unit* boss = ClientCreateMonster(&record, nullptr, mods, 7, 0, 0);
  ASSERT_NE(boss, nullptr);
  Unit* statue = nullptr;
  for (const Case& c : cases) {
    // The second case of class 45 is told apart by its two missiles. The object made here stays
    // for the later cases, so the case without it has to come first.
    if (c.classId == 45 && c.missiles.size() == 2) {
      statue = ClientCreateObject(500, 371, m_x + 2, m_y + 2, UNIT_OBJECT, 0, 0, 0);
      ASSERT_NE(statue, nullptr);
    }
    // Missiles of earlier cases stay in the list, so only those absent from this snapshot count as
    // made by the current case.
    std::set<Unit*> before;
    for (Unit* m : MissileList()) before.insert(m);
    boss->dwClassId = c.classId;
    boss->dwMode = c.mode;
    MonUniqueModEventAfterMode(boss);
    std::vector<i32> made;
    for (Unit* m : MissileList())
      if (!before.count(m)) made.push_back(static_cast<i32>(m->dwClassId));
    std::vector<i32> want = c.missiles;
    // The order of creation does not matter, but duplicates do: sorted vectors still differ when a
    // missile is made twice.
    std::sort(made.begin(), made.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(made, want) << "class " << c.classId << " mode " << c.mode;
    // The point-aimed deaths go 15 squares up-left without their object.
    if (c.classId == 366)
      for (Unit* m : MissilesOf(368)) EXPECT_EQ(MissileGetScratchA(m), 0);
    if (c.classId == 45 && statue)
      for (Unit* m : MissilesOf(332)) {
        i32 x, y;
        // With the object present, missile 332 must start on the object's own square.
        ClientUnitGetSquare(m, &x, &y);
        EXPECT_EQ(x, m_x + 2);
        EXPECT_EQ(y, m_y + 2);
      }
    if (c.classId == 479)
      for (Unit* m : MissilesOf(602)) EXPECT_EQ(MissileGetScratchA(m), 25);
  }
  // Gives the monster back the class it was created with before the fixture takes it down.
  boss->dwClassId = kHusk;
  boss->dwMode = MONMODE_NEUTRAL;
}

}  // namespace

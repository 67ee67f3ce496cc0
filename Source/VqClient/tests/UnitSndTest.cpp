// Which sounds units ask for: monsters' attack cries by chance and spacing,
// players' remarks under the repeat rule, objects' mode sounds, the server's
// event sounds, and the values from messages that have no sound.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SoundRequests.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/uiactions.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kCry = 500, kWeapon = 501, kRows = 3000;

// The fixture points the global monster tables at its own two-row arrays. Row 0 stays zero; row 1
// ties monster class 1 to the cry and weapon sounds the tests count.
class UnitSnd : public ::testing::Test {
 protected:
  void SetUp() override {
    soundrequests::Start(kRows);
    UnitSndReset();
    DataTables& t = sgtDataTables;
    // The tables are global, so the old pointers and counts are kept for TearDown; left in place,
    // the new ones would point into a destroyed fixture.
    m_keptStats = t.ptMonStats;
    m_keptStatsCount = t.nNumMonStats;
    m_keptSounds = t.ptMonSounds;
    m_keptSoundsCount = t.nNumMonSounds;
    m_stats[1].wMonSound = 1;
    m_sounds[1].nAttack1 = kCry;
    m_sounds[1].nWeapon1 = kWeapon;
    t.ptMonStats = m_stats;
    t.nNumMonStats = 2;
    t.ptMonSounds = m_sounds;
    t.nNumMonSounds = 2;
    m_monster.eType = UNIT_MONSTER;
    m_monster.dwClassId = 1;
    m_monster.nAnimRate = 256;
    m_player.eType = UNIT_PLAYER;
    // A fixed seed gives the player the same rolls on every run.
    SeedInit(&m_player.tSeed, 4242);
    SetPlayerUnit(&m_player);
  }
  void TearDown() override {
    SetPlayerUnit(nullptr);
    // The units are members of the fixture, so their sound state is let go here, while the test's
    // tables are still in place and the sound requests still run.
    for (Unit* u : {&m_monster, &m_player, &m_object}) UnitSndFreeUnit(u);
    DataTables& t = sgtDataTables;
    t.ptMonStats = m_keptStats;
    t.nNumMonStats = m_keptStatsCount;
    t.ptMonSounds = m_keptSounds;
    t.nNumMonSounds = m_keptSoundsCount;
    soundrequests::Stop();
  }
  // Counts the pool slots in use for the row at this moment, so the number is a running total only
  // until the slots are emptied or the requests are started anew.
  static u32 Requests(i32 row) {
    u32 n = 0;
    for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i)
      if (SoundInstancePool()[i].inUse && SoundInstancePool()[i].sound == row) ++n;
    return n;
  }
  static void Frames(u32 n) {
    for (u32 i = 0; i < n; ++i) ClientGameFrame();
  }
  MonStatsRecord m_stats[2] = {};
  MonSoundsRecord m_sounds[2] = {};
  MonStatsRecord* m_keptStats = nullptr;
  MonSoundsRecord* m_keptSounds = nullptr;
  i32 m_keptStatsCount = 0, m_keptSoundsCount = 0;
  Unit m_monster{}, m_player{}, m_object{};
};

TEST_F(UnitSnd, AttackCriesFollowTheirChanceAndTheSharedSpacing) {
  struct Case {
    i32 chance;
    // With chance 100, five attacks 10 frames apart give exactly five cries. With chance 40, two
    // attacks 10 frames apart may give none but not two, so only bounds can be checked. With
    // chance 0 there is no cry at all.
    u32 attacks, gap, mostCries, leastCries;
  } cases[] = {{100, 5, 10, 5, 5}, {40, 2, 10, 1, 0}, {0, 4, 20, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chance);
    // Starting anew lets the counts begin at zero, and the reset keeps one case's spacing from
    // reaching into the next.
    soundrequests::Stop();
    soundrequests::Start(kRows);
    UnitSndReset();
    m_sounds[1].nAtt1Prb = c.chance;
    for (u32 i = 0; i < c.attacks; ++i) {
      UnitSndPlayModeSound(&m_monster, 4, 1);
      Frames(c.gap);
    }
    EXPECT_LE(Requests(kCry), c.mostCries);
    EXPECT_GE(Requests(kCry), c.leastCries);
    EXPECT_EQ(Requests(kWeapon), c.attacks) << "the weapon sounds on every attack";
  }
}

TEST_F(UnitSnd, ARepeatedRemarkWithin75FramesIsDropped) {
  // The player's class is 0 from the zeroed unit, hence the first row; speech19 is the field for
  // the remark 19 asked for below.
  const i32 remark = PlayerClassSounds[0].speech19;
  struct Case {
    u32 gap, heard;
  } cases[] = {{70, 1}, {80, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    soundrequests::Stop();
    soundrequests::Start(kRows);
    UnitSndReset();
    UnitSndPlayerSpeech(&m_player, 19);
    Frames(c.gap);
    UnitSndPlayerSpeech(&m_player, 19);
    EXPECT_EQ(Requests(remark), c.heard);
  }
}

TEST_F(UnitSnd, ARisingObjectSoundsOnlyWhenItsModeDoesNotFall) {
  m_object.eType = UNIT_OBJECT;
  m_object.dwClassId = 111;
  struct Step {
    // The sounds are a running total. From the zeroed mode 0 to 1 nothing sounds, 1 to 2 gives the
    // first, the fall to 1 adds none, and the second rise to 2 makes it two.
    u32 mode, sounds;
  } steps[] = {{1, 0}, {2, 1}, {1, 1}, {2, 2}};
  for (const Step& s : steps) {
    m_object.dwMode = s.mode;
    UnitSndUpdate(&m_object);
    UnitSndUpdate(&m_object);  // a mode is decided once
    EXPECT_EQ(Requests(2644), s.sounds) << s.mode;
  }
}

TEST_F(UnitSnd, FootstepsFollowTheFloorUnderTheUnitAndRunning) {
  // A room of two floor tiles (5 x 5 squares each) at square (100, 200):
  // tile (0, 0) of flag 0x20 (material 1), tile (1, 0) of flag 0x10 (material 3).
  DrlgTile tiles[2] = {};
  tiles[0].dwFlags = 0x20;
  tiles[1].nX = 1;
  tiles[1].dwFlags = 0x10;
  RoomTileLists lists{};
  lists.tFloors = {tiles, 2};
  GameRoom room{};
  room.ptTiles = &lists;
  room.tRoomCoords.nGameX = 100;
  room.tRoomCoords.nGameY = 200;
  UnitPath path{};
  path.hRoom = &room;
  m_player.hPath = &path;
  m_player.dwClassId = 1;  // footstep base 2720
  // Square 102 is 2 into the room, on tile 0; square 107 is 7 in, and 7 / 5 puts it on tile 1.
  // From base 2720, running adds 24 and the second tile adds 8, so running on the second tile
  // gives 2720 + 24 + 8 = 2752.
  struct Case {
    i32 x;
    u32 mode;
    i32 row;
  } cases[] = {{102, 2, 2720}, {102, 3, 2744}, {107, 2, 2728}, {107, 3, 2752}};
  for (const Case& c : cases) {
    // Path coordinates keep the square in the high 16 bits. Square 202 is 2 down from the room's
    // top, within the only row of tiles.
    path.tGameCoord = {static_cast<u32>(c.x) << 16, 202u << 16};
    EXPECT_EQ(UnitSndGetFootstep(&m_player, c.mode == 3), c.row) << c.x << " mode " << c.mode;
  }
  // Running on the 0x10 tile: a step lands at frame 0 of the run.
  m_player.dwMode = 3;
  m_player.nAnimRate = 256;
  m_player.nFrameCount = 16 * 256;
  m_player.nAnimFrame = 0;
  Frames(10);
  UnitSndUpdateFootsteps(&m_player);
  EXPECT_EQ(Requests(2752), 1u);
  // The path and room are locals, while TearDown touches the player again, so the unit's sounds
  // are freed and its path cleared before they go out of scope.
  UnitSndFreeUnit(&m_player);
  m_player.hPath = nullptr;
}

TEST_F(UnitSnd, ALevelsRemarkMarksEveryLevelOfItsRecord) {
  // Levels 20 to 25 share one remark (code 44).
  const i32 remark = PlayerClassSounds[0].base33 + 44 - 33;
  DrlgLevel levels[3] = {};
  DrlgRoom drlg[3] = {};
  GameRoom rooms[3] = {};
  const i32 ids[3] = {20, 21, 17};
  for (i32 i = 0; i < 3; ++i) {
    levels[i].eLevelId = ids[i];
    drlg[i].ptDrlgLevel = &levels[i];
    rooms[i].ptDrlgRoom = &drlg[i];
  }
  UnitPath path{};
  m_player.hPath = &path;
  struct Case {
    const char* what;
    // These are indexes into rooms, not level ids: 0 and 1 are levels 20 and 21 of one record, 2
    // is level 17 of another.
    std::vector<i32> visits;  // rooms in order
    std::vector<u32> heard;   // the remark's requests after each
    u8 questOpen = 1;         // the remark's quest in progress
  } cases[] = {
      {"level 21 alone", {1}, {1}},
      {"level 21 after level 20", {0, 1}, {1, 0}},
      {"level 20, another record's level, level 20 again", {0, 2, 0}, {1, 0, 0}},
      {"level 21 while its quest is not open", {1}, {0}, 0},
  };
  // The quest records, and the server's availability bytes saying whether
  // the remark's quest may be spoken of.
  NpcMenuLoad();
  for (const Case& c : cases) {
    u8 available[1 + CLIENT_QUEST_STATE_BYTES] = {0x5E};
    // One value fills all the state bytes, so the whole case runs with each quest open or each
    // closed.
    std::memset(available + 1, c.questOpen, CLIENT_QUEST_STATE_BYTES);
    ClientSetQuestState(available);
    soundrequests::Stop();
    soundrequests::Start(kRows);
    UnitSndReset();
    for (std::size_t v = 0; v < c.visits.size(); ++v) {
      // A wait of 100 frames is longer than the 75 of the repeat rule, so a quiet visit comes from
      // the level's mark and not from that rule.
      Frames(100);
      path.hRoom = &rooms[c.visits[v]];
      UnitSndLevelEntrySpeech();
      EXPECT_EQ(Requests(remark), c.heard[v]) << c.what << ", visit " << v;
      // The pool is emptied after each visit, because heard gives the requests of one visit and
      // not a running total.
      SoundStopAll();
      SoundUpdateInstances(0);
    }
  }
  NpcMenuFree();
  UnitSndFreeUnit(&m_player);
  m_player.hPath = nullptr;
}

TEST_F(UnitSnd, ValuesWithoutASoundMakeNone) {
  struct Case {
    const char* what;
    void (*make)(Unit* monster, Unit* player, Unit* object);
  } cases[] = {
      {"hit class 14", [](Unit*, Unit* p, Unit*) { EXPECT_EQ(UnitSndGetHitClassSound(p, 14), 0); }},
      {"player class 7 gets hit",
       [](Unit*, Unit* p, Unit*) {
         p->dwClassId = 7;
         UnitSndPlayModeSound(p, 4, 1);
         UnitSndPlayerSpeech(p, 19);
         // The cases share the units, so the class is put back for those that follow.
         p->dwClassId = 0;
       }},
      {"object class 573", [](Unit*, Unit*, Unit* o) {
         o->eType = UNIT_OBJECT;
         o->dwClassId = 573;
         UnitSndUpdate(o);
         UnitSndAddRefs(o, 1);
       }},
      {"object mode 8", [](Unit*, Unit*, Unit* o) {
         o->eType = UNIT_OBJECT;
         o->dwClassId = 1;
         // Mode 0 is played through first, so that mode 8 arrives as a change and is not passed
         // over as already decided.
         o->dwMode = 0;
         UnitSndUpdate(o);
         o->dwMode = 8;
         UnitSndUpdate(o);
       }},
      {"an event for an absent unit", [](Unit*, Unit*, Unit*) { UnitSndPlayEventSound(987654, UNIT_MONSTER, 13); }},
  };
  for (const auto& c : cases) {
    c.make(&m_monster, &m_player, &m_object);
    EXPECT_EQ(soundrequests::Last(), 0) << c.what;
  }
}

}  // namespace

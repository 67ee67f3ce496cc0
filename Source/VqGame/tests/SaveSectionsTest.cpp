// The character image's fixed sections: quests, waypoints and NPC
// introductions, their layout, round trip and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/PLAYER/PlrIntroFlags.h"

namespace {

// Checks that quests, waypoints and NPC introductions survive being written to their sections and
// read back, and that damaged or short sections are refused. A Records object owns a player's
// records for the three difficulties; Sections lays the sections end to end in one buffer and
// ReadAll takes them back in the same order. The tests inspect or damage that buffer through the
// kWaypoints and kIntros offsets. A Records object must not be copied, since the copy would free
// the same pointers again.
struct Records {
  PlayerData data{};
  Records() {
    for (i32 d = 0; d < NUM_DIFFICULTIES; ++d) {
      data.pQuestData[d] = QUESTRECORDAlloc(nullptr, __FILE__, __LINE__);
      data.pWaypointData[d] = WaypointRecordAlloc(nullptr, __FILE__, __LINE__);
      data.apNpcIntro[d] = PlrIntroCreate(nullptr);
    }
  }
  ~Records() {
    for (i32 d = 0; d < NUM_DIFFICULTIES; ++d) {
      QUESTRECORDFree(nullptr, data.pQuestData[d], __FILE__, __LINE__);
      WaypointRecordFree(nullptr, data.pWaypointData[d], __FILE__, __LINE__);
      PlrIntroFree(nullptr, data.apNpcIntro[d]);
    }
  }
  // The 0xCC fill makes a byte that a writer skips stand out where a test expects 0. The checks
  // are EXPECT because ASSERT cannot be used in a function that returns a value.
  std::vector<u8> Sections() {
    std::vector<u8> out(SAVE_QUEST_SECTION + SAVE_WAYPOINT_SECTION + SAVE_INTRO_SECTION, 0xCC);
    EXPECT_EQ(PlrSaveWriteQuests(&data, out.data(), SAVE_QUEST_SECTION), 0u);
    EXPECT_EQ(PlrSaveWriteWaypoints(&data, out.data() + SAVE_QUEST_SECTION, SAVE_WAYPOINT_SECTION), 0u);
    EXPECT_EQ(PlrSaveWriteIntros(&data, out.data() + SAVE_QUEST_SECTION + SAVE_WAYPOINT_SECTION, SAVE_INTRO_SECTION),
              0u);
    return out;
  }
  // The buffer must hold the three sections in full, as its size is not looked at here. On a
  // refusal the sections before the bad one have already been read into data.
  u32 ReadAll(const std::vector<u8>& s) {
    if (u32 c = PlrSaveReadQuests(&data, s.data(), SAVE_QUEST_SECTION)) return c;
    if (u32 c = PlrSaveReadWaypoints(&data, s.data() + SAVE_QUEST_SECTION, SAVE_WAYPOINT_SECTION)) return c;
    return PlrSaveReadIntros(&data, s.data() + SAVE_QUEST_SECTION + SAVE_WAYPOINT_SECTION, SAVE_INTRO_SECTION);
  }
};

constexpr u32 kWaypoints = SAVE_QUEST_SECTION;
constexpr u32 kIntros = SAVE_QUEST_SECTION + SAVE_WAYPOINT_SECTION;

TEST(SaveSections, FixedSectionsHaveTheirMarkersAndSizesAndReadBack) {
  Records a;
  QUESTRECORDSetQuestState(a.data.pQuestData[0], 3, 0);
  // State 15 is the top bit of the quest's word, 0x8000. Hell follows two 96-byte slots and quest
  // 40 lies 80 bytes into its own, hence the offset 10 + 192 + 80 below.
  QUESTRECORDSetQuestState(a.data.pQuestData[2], 40, 15);
  WaypointActivate(a.data.pWaypointData[1], 17);
  WaypointActivate(a.data.pWaypointData[2], 111);
  const u8 intro[8] = {1, 2, 3, 4, 5, 6, 7, 8}, greet[8] = {9, 9, 9, 9, 0, 0, 0, 1};
  const u8 none[8] = {};
  PlrIntroSetSets(a.data.apNpcIntro[1], intro, none);
  PlrIntroSetSets(a.data.apNpcIntro[2], none, greet);
  const std::vector<u8> s = a.Sections();
  EXPECT_EQ(std::memcmp(s.data(), "Woo!", 4), 0);
  EXPECT_EQ(KLoad32(&s[4]), 6u);
  EXPECT_EQ(KLoad16(&s[8]), 298u);
  EXPECT_EQ(KLoad16(&s[10 + 6]), 1u) << "quest 3 of normal";
  EXPECT_EQ(KLoad16(&s[10 + 192 + 80]), 0x8000u) << "quest 40 of hell";
  EXPECT_EQ(std::memcmp(&s[kWaypoints], "WS", 2), 0);
  EXPECT_EQ(KLoad32(&s[kWaypoints + 2]), 1u);
  EXPECT_EQ(KLoad16(&s[kWaypoints + 6]), 80u);
  for (u32 d = 0; d < 3; ++d) {
    EXPECT_EQ(KLoad16(&s[kWaypoints + 8 + 24 * d]), 0x102u) << d;
    for (u32 i = 16; i < 24; ++i) EXPECT_EQ(s[kWaypoints + 8 + 24 * d + i], 0) << d << " " << i;
  }
  EXPECT_EQ((std::vector<u8>(s.begin() + kIntros, s.begin() + kIntros + 4)), (std::vector<u8>{0x01, 0x77, 52, 0}));
  // Behind the 4-byte header come three 8-byte introduction sets, then three greeting sets.
  // Nightmare's introductions start at 4 + 8 = 12 and hell's greetings at 4 + 24 + 16 = 44; the
  // end, 52, is the size in the header.
  EXPECT_EQ(std::memcmp(&s[kIntros + 12], intro, 8), 0);
  EXPECT_EQ(std::memcmp(&s[kIntros + 44], greet, 8), 0);
  Records b;
  ASSERT_EQ(b.ReadAll(s), 0u);
  EXPECT_EQ(b.Sections(), s);
  EXPECT_TRUE(WaypointIsActivated(b.data.pWaypointData[2], 111));
}

TEST(SaveSections, BrokenFixedSectionsAreRefusedWithTheirCodes) {
  Records a;
  WaypointActivate(a.data.pWaypointData[0], 5);
  const std::vector<u8> good = a.Sections();
  const struct Case {
    const char* what;
    // One byte of a good buffer is replaced per case. The record word case turns hell's 0x0102
    // into 0x0103.
    u32 at;
    u8 value;
    u32 code;
  } cases[] = {
      {"quest marker", 3, '?', 15},
      {"quest section version", 4, 5, 15},
      {"quest size is not checked", 8, 7, 0},
      {"waypoint marker", kWaypoints + 1, 'T', 16},
      {"waypoint version is not checked", kWaypoints + 2, 9, 0},
      {"a waypoint record word", kWaypoints + 8 + 24 * 2, 0x03, 16},
      {"intro marker", kIntros, 0x02, 17},
      {"intro size is not checked", kIntros + 2, 0, 0},
  };
  for (const Case& k : cases) {
    std::vector<u8> s = good;
    s[k.at] = k.value;
    Records b;
    EXPECT_EQ(b.ReadAll(s), k.code) << k.what;
  }
  // A bad slot leaves every record as it was.
  {
    std::vector<u8> s = good;
    // The damage is in the third slot while the first is still good. Waypoint 9 staying and 5 not
    // arriving shows that nothing is stored before the slots have been checked.
    s[kWaypoints + 8 + 24 * 2] = 0x03;
    Records b;
    WaypointActivate(b.data.pWaypointData[0], 9);
    EXPECT_EQ(PlrSaveReadWaypoints(&b.data, s.data() + kWaypoints, SAVE_WAYPOINT_SECTION), 16u);
    EXPECT_TRUE(WaypointIsActivated(b.data.pWaypointData[0], 9));
    EXPECT_FALSE(WaypointIsActivated(b.data.pWaypointData[0], 5));
  }
  // Older record words are taken as fresh records.
  for (u16 word : {WAYPOINT_VERSION_OLD, WAYPOINT_VERSION_NONE}) {
    std::vector<u8> s = good;
    KStore16(&s[kWaypoints + 8], word);
    Records b;
    EXPECT_EQ(PlrSaveReadWaypoints(&b.data, s.data() + kWaypoints, SAVE_WAYPOINT_SECTION), 0u);
    // The stored waypoint bits are dropped with the old word, yet a fresh record is not blank:
    // waypoint 0 is active in it.
    EXPECT_FALSE(WaypointIsActivated(b.data.pWaypointData[0], 5));
    EXPECT_TRUE(WaypointIsActivated(b.data.pWaypointData[0], 0));
  }
  // Too little left of the image.
  Records b;
  EXPECT_EQ(PlrSaveReadQuests(&b.data, good.data(), SAVE_QUEST_SECTION - 1), 15u);
  EXPECT_EQ(PlrSaveReadWaypoints(&b.data, good.data() + kWaypoints, SAVE_WAYPOINT_SECTION - 1), 16u);
  EXPECT_EQ(PlrSaveReadIntros(&b.data, good.data() + kIntros, SAVE_INTRO_SECTION - 1), 17u);
  // Writers: no room, no records.
  std::vector<u8> out(400);
  // Writers answer 1 for too little room and 2 for missing records, whichever section it is.
  EXPECT_EQ(PlrSaveWriteQuests(&b.data, out.data(), SAVE_QUEST_SECTION - 1), 1u);
  EXPECT_EQ(PlrSaveWriteWaypoints(&b.data, out.data(), SAVE_WAYPOINT_SECTION - 1), 1u);
  EXPECT_EQ(PlrSaveWriteIntros(&b.data, out.data(), SAVE_INTRO_SECTION - 1), 1u);
  EXPECT_EQ(PlrSaveWriteQuests(nullptr, out.data(), 400), 2u);
  // The record pointers are null here, and with 400 bytes of room only they can cause the 2.
  PlayerData empty{};
  EXPECT_EQ(PlrSaveWriteIntros(&empty, out.data(), 400), 2u);
  EXPECT_EQ(PlrSaveReadIntros(&empty, good.data() + kIntros, SAVE_INTRO_SECTION), 17u);
}

}  // namespace

// What the client shows of a unit's states, driven through the server's
// state messages over the kit's states table.
#include <gtest/gtest.h>

#include "ClientMsgKit.h"
#include "SoundRequests.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/SKILLS/States.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/Stats/UnitState.h"

namespace vqtest {
namespace {

// Drives the player's states through messages 0xA7 and 0xA9 and compares what the client then
// holds: the state itself, the last sound asked for, overlay, colour shift, light colour, stats
// and skill delay. The tests write straight into rows of the shared states table before the state
// arrives, and the fixture copies that table first and puts it back afterwards. The slots test
// calls the client's apply, stat and set steps itself, because a set function may read stats that
// have to be in the state's list beforehand.
constexpr i32 kFreeze = 1, kAmplify = 8, kSkeleton = 15;
constexpr i32 kMarkerSound = 3, kSoundRows = 1000;

class ClientStates : public ClientMsgKit {
 protected:
  void SetUp() override {
    ClientMsgKit::SetUp();
    ASSERT_GT(sgtDataTables.nNumStates, kSkeleton);
    // The records are copied by value and the table stays where it is, so edits made through Row
    // reach the client. The check above guarantees at least 16 rows, enough for the highest state
    // used here, 15.
    m_kept.assign(sgtDataTables.ptStates, sgtDataTables.ptStates + sgtDataTables.nNumStates);
    soundrequests::Start(kSoundRows);
  }
  // This also runs after a failed assertion, so edited rows do not reach the next test. If SetUp
  // stopped before the copy, m_kept is empty and nothing is written back.
  void TearDown() override {
    std::copy(m_kept.begin(), m_kept.end(), sgtDataTables.ptStates);
    ClientSetSkillDelayEnd(0);
    ClientMsgKit::TearDown();
    soundrequests::Stop();
  }
  static StatesRecord* Row(i32 state) { return &sgtDataTables.ptStates[state]; }
  // The fields are a unit type byte (0, a player), a 32-bit unit id (1) and one byte for the
  // state, so no state above 255 can be sent.
  void On(i32 state) { Msg(0xA7).b(0).d(1).b(static_cast<u32>(state)).send(); }
  void Off(i32 state) { Msg(0xA9).b(0).d(1).b(static_cast<u32>(state)).send(); }
  bool Shows(u32 overlay) { return GfxUnitHasOverlay(m_player, overlay) != 0; }
  std::vector<StatesRecord> m_kept;
};

TEST_F(ClientStates, AStateArrivesWithItsSoundOverlayAndColourAndLeavesWithoutThem) {
  const StatesRecord* r = Row(kFreeze);
  ASSERT_NE(r->wOverlay[0], 0xFFFF);
  On(kFreeze);
  EXPECT_TRUE(UnitHasState(m_player, kFreeze));
  EXPECT_EQ(soundrequests::Last(), static_cast<i32>(r->wOnSound));
  EXPECT_TRUE(Shows(r->wOverlay[0]));
  EXPECT_EQ(ClientUnitGetColorShift(m_player), r->nColorShift);
  u8 red = 0, green = 0, blue = 0;
  ClientGetPlayerLightColor(&red, &green, &blue);
  EXPECT_EQ((std::vector<u8>{red, green, blue}), (std::vector<u8>{r->nLightR, r->nLightG, r->nLightB}));
  Off(kFreeze);
  EXPECT_FALSE(UnitHasState(m_player, kFreeze));
  EXPECT_FALSE(Shows(r->wOverlay[0]));
  EXPECT_EQ(ClientUnitGetColorShift(m_player), 0u);
  ClientGetPlayerLightColor(&red, &green, &blue);
  EXPECT_EQ((std::vector<u8>{red, green, blue}), (std::vector<u8>{255, 255, 255}));
}

TEST_F(ClientStates, ResendingAStateReplaysNoSoundAndStartsItsStatsAfresh) {
  struct Case {
    const char* what;
    bool noClear;
    i32 statAfter;
  };
  for (const Case c : {Case{"cleared", false, 0}, Case{"noclear keeps them", true, 9}}) {
    StatesRecord* r = Row(kFreeze);
    // Flag 36 sits in byte 4 as bit 4, mask 0x10. Both branches write it, because the row keeps
    // its value from one case to the next.
    r->abFlags[36 / 8] = static_cast<u8>(c.noClear ? r->abFlags[36 / 8] | (1u << (36 % 8))
                                                   : r->abFlags[36 / 8] & ~(1u << (36 % 8)));
    On(kFreeze);
    // The 9 tells the two outcomes apart: the second arrival either empties the list, so stat 0
    // reads 0, or leaves the 9 in place.
    StateClientSetStat(m_player, nullptr, kFreeze, 0, 9, 0);
    // A marker becomes the last request. If the resend played the state's sound, that would
    // replace the marker and the comparison below would fail.
    SoundPlayAtUnit(kMarkerSound, nullptr, 0, 0, 0);
    On(kFreeze);
    EXPECT_EQ(soundrequests::Last(), kMarkerSound) << c.what;
    StatList* list = StatsGetListWithState(m_player, kFreeze);
    ASSERT_NE(list, nullptr) << c.what;
    EXPECT_EQ(StatsListGetStat(list, 0, 0), c.statAfter) << c.what;
    // Without this removal the next case would begin with a resend instead of a first arrival.
    Off(kFreeze);
  }
}

TEST_F(ClientStates, ADeadUnitGetsOnlyTheBitOfANotOnDeadState) {
  StatesRecord* r = Row(kSkeleton);
  ASSERT_TRUE(DataTablesStateHasFlag(kSkeleton, STATE_FLAG_NOTONDEAD));
  // The row borrows an overlay known to exist and gets its own colour and set function, so each
  // effect could show if the dead unit were not held back from it.
  r->wOverlay[0] = Row(kFreeze)->wOverlay[0];
  r->nColorShift = 5;
  r->nColorPri = 50;
  r->nSetFunc = 19;  // would clear the local delay
  ClientSetSkillDelayEnd(77);
  // The mode has to be in place before the message, since the arrival is what tests for a dead
  // unit. It also serves as a witness: a refresh would change it from 17.
  m_player->dwMode = 17;
  SoundPlayAtUnit(kMarkerSound, nullptr, 0, 0, 0);
  On(kSkeleton);
  EXPECT_TRUE(UnitHasState(m_player, kSkeleton));
  EXPECT_EQ(soundrequests::Last(), kMarkerSound);
  EXPECT_FALSE(Shows(r->wOverlay[0]));
  EXPECT_EQ(ClientUnitGetColorShift(m_player), 0u);
  EXPECT_EQ(m_player->dwMode, 17u) << "no transform refresh";
  EXPECT_EQ(ClientGetSkillDelayEnd(), 77u);
}

TEST_F(ClientStates, TheStrongestColouredStateWins) {
  // Priority 20 is meant to beat the freeze row's own priority, which is left as loaded. Once the
  // stronger state goes, the colour has to fall back to the freeze's and not to 0.
  Row(kAmplify)->nColorShift = 7;
  Row(kAmplify)->nColorPri = 20;
  On(kFreeze);
  On(kAmplify);
  EXPECT_EQ(ClientUnitGetColorShift(m_player), 7u);
  Off(kAmplify);
  EXPECT_EQ(ClientUnitGetColorShift(m_player), Row(kFreeze)->nColorShift);
}

TEST_F(ClientStates, FunctionSlotsOutsideTheTablesAndStatesOutsideTheirsDoNothing) {
  struct Case {
    const char* what;
    i16 setFunc, remFunc;
  };
  const Case cases[] = {
      {"set 31, remove 30", 31, 30},
      {"set 60, remove -2", 60, -2},
      {"empty slots", 25, 20},
      {"gauge over an empty range", 16, 11},
  };
  for (const Case& c : cases) {
    StatesRecord* r = Row(kAmplify);
    r->nSetFunc = c.setFunc;
    r->nRemFunc = c.remFunc;
    // 0xFFFF marks an empty overlay slot, so only the function slots are left to act.
    r->wOverlay[0] = r->wOverlay[1] = r->wOverlay[2] = r->wOverlay[3] = 0xFFFF;
    On(kAmplify);
    EXPECT_TRUE(UnitHasState(m_player, kAmplify)) << c.what;
    Off(kAmplify);
    EXPECT_FALSE(UnitHasState(m_player, kAmplify)) << c.what;
  }
  // The first value is the first id past the table, the second the largest the message's byte can
  // carry. Nothing is compared afterwards; the client only has to get through both messages.
  for (const u32 beyond : {static_cast<u32>(sgtDataTables.nNumStates), 255u}) {
    On(static_cast<i32>(beyond));
    Off(static_cast<i32>(beyond));
  }
}

TEST_F(ClientStates, SetAndRemoveSlotsTable) {
  struct Case {
    const char* what;
    i16 setFunc, remFunc;
    i32 stat, value;  // put in the state's list before the set
    u32 ownerTypeAfterSet;
    u32 delayAfterSet, delayAfterRemove;
    u32 flagsExAfterSet;
  };
  const Case cases[] = {
      {"owner reference", 4, 2, 353, 1, 1, 50, 50, 0},
      {"delay cleared both ways", 19, 12, 0, 0, UNIT_NONE, 0, 0, 0},
      {"hidden, then shown again", 12, 8, 0, 0, UNIT_NONE, 50, 50, 0x40000},
  };
  for (const Case& c : cases) {
    StatesRecord* r = Row(kAmplify);
    r->nSetFunc = c.setFunc;
    r->nRemFunc = c.remFunc;
    m_player->dwOwnerType = UNIT_NONE;
    m_player->dwFlagsEx = 0;
    ClientSetSkillDelayEnd(50);
    // On would run the set function at once, with no chance to add stats. Applying the state first
    // gives the stats a list to go into, and StateClientSet then runs the function over them.
    StateClientApply(m_player, kAmplify);
    StateClientSetStat(m_player, nullptr, kAmplify, c.stat, c.value, 0);
    // The owner takes two stats: 353 holds its type, here 1, and 354 its id, here 40. The set
    // function copies them to dwOwnerType and dwOwnerId.
    if (c.stat == 353) StateClientSetStat(m_player, nullptr, kAmplify, 354, 40, 0);
    StateClientSet(m_player, kAmplify);
    if (c.ownerTypeAfterSet != UNIT_NONE) {
      EXPECT_EQ(m_player->dwOwnerType, c.ownerTypeAfterSet) << c.what;
      EXPECT_EQ(m_player->dwOwnerId, 40u) << c.what;
    }
    EXPECT_EQ(ClientGetSkillDelayEnd(), c.delayAfterSet) << c.what;
    EXPECT_EQ(m_player->dwFlagsEx & 0x40000, c.flagsExAfterSet) << c.what;
    // The delay is set to 50 again so that the remove function is measured alone. In the second
    // case the set has already brought it to 0, which would hide whether the remove clears it too.
    ClientSetSkillDelayEnd(50);
    Off(kAmplify);
    EXPECT_EQ(ClientGetSkillDelayEnd(), c.delayAfterRemove) << c.what;
    EXPECT_EQ(m_player->dwFlagsEx & 0x40000, 0u) << c.what;
  }
}

}  // namespace
}  // namespace vqtest

// A skill's start and do phase on the client, over the kit's skills with a
// controlled player outside any town room: the start's refusals, sounds,
// overlay and level; the do phase's missile, delay and target point; and the
// server's skill effect messages that reach them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientMsgKit.h"
#include "SoundRequests.h"
#include "ClientTownRoom.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/SKILLS/States.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"

namespace vqtest {
namespace {

// Drives the client's skill start, do and usability calls directly or through raw server messages,
// and reads the results back from the unit, its path, the overlay, the sound log and the client
// missile table. One fixture serves three suites through aliases: it puts the controlled player in
// the middle of a room, gives it level 1 in kit_bolt and keeps a copy of that skill's row. Tests
// reshape the row in place, aim the unit's path, make the call, then compare. The row, the skill
// delay and the missile table outlive a single call, so cases reset what they measure and TearDown
// puts back the row and the delay.
constexpr u32 kMarkerSound = 3;
// A bit number for SetFlag, not a mask: 8 is bit 0 of the second flag byte.
constexpr i32 kInTown = 8;

class ClientSkillKit : public ClientMsgKit {
 protected:
  void SetUp() override {
    ClientMsgKit::SetUp();
    soundrequests::Start(1000);
    m_bolt = SkillId("kit_bolt");
    m_aura = SkillId("kit_aura");
    ASSERT_GT(m_bolt, 0);
    ASSERT_GT(m_aura, 0);
    // A whole copy, because the tests edit the live table row and TearDown writes this copy back
    // over it.
    m_kept = *Row(m_bolt);
    m_room = ClientLoadTownRoom();
    ASSERT_NE(m_room, nullptr);
    DungeonRect r{};
    DungeonGetRoomGameRect(m_room, &r);
    // The midpoint leaves floor on every side; the tests aim at offsets from it, up to 20 squares
    // along x for the item cast.
    kX = (r.nLeft + r.nRight) / 2;
    kY = (r.nTop + r.nBottom) / 2;
    Place(m_player, kX, kY);
    // The room is a town's: the kit's bolt may be used there for the tests.
    SetFlag(Row(m_bolt), kInTown, true);
    SkillsSetLevel(m_player, m_bolt, 1, 0, 0, 0);
    ClientSetSkillDelayEnd(0);
  }
  // The row and the delay are put back before the base kit is torn down, so one test's edits do
  // not decide the next one's results.
  void TearDown() override {
    *Row(m_bolt) = m_kept;
    ClientSetSkillDelayEnd(0);
    soundrequests::Stop();
    ClientMsgKit::TearDown();
  }
  static i32 SkillId(const char* name) { return ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, name, 0); }
  static SkillsRecord* Row(i32 skill) { return DataTablesGetSkillsRecord(skill); }
  // Flags are packed eight to a byte, lowest bit first. Flag 12 is byte 12 / 8 = 1 and bit 12 % 8
  // = 4, so mask 0x10; the other bits of the byte keep their values.
  static void SetFlag(SkillsRecord* row, i32 flag, bool on) {
    u8& b = row->abFlags[flag / 8];
    b = static_cast<u8>(on ? b | (1u << (flag % 8)) : b & ~(1u << (flag % 8)));
  }
  // A path is made only for a unit that has none, so calling this again moves the unit instead of
  // giving it a second path.
  void Place(Unit* u, i32 x, i32 y) {
    if (!u->hPath) PathCreate(nullptr, m_room, x, y, u, 1);
    PathSetUnitPosition(static_cast<UnitPath*>(u->hPath), 0, m_room, x, y);
  }
  // The unit must have been placed first, since its path is used without a check. The target unit
  // is cleared so that the point is the aim, not a unit left from an earlier start.
  static void AimAt(Unit* u, i32 x, i32 y) {
    UnitPath* path = static_cast<UnitPath*>(u->hPath);
    PathSetTargetUnit(path, nullptr);
    PathSetTargetCoords(path, x, y);
  }
  // The client missiles made since the last call, each as "client missile
  // CLASS of TYPE:ID from X Y to X Y", removed once listed.
  static std::string Missiles() {
    // Static because the callback captures nothing, and such a lambda can only name a local with
    // static storage. The list therefore survives between calls and has to be emptied first.
    static std::vector<Unit*> made;
    made.clear();
    ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), [](Unit* u) { made.push_back(u); });
    std::string all;
    // Missiles are removed in this second pass, not during the table walk, so the walk never runs
    // over a table that is changing.
    for (Unit* m : made) {
      i32 x, y;
      ClientUnitGetSquare(m, &x, &y);
      UnitPath* path = static_cast<UnitPath*>(m->hPath);
      Unit* owner = UnitGetOwnerUnit(m);
      all += (all.empty() ? "" : " | ") + std::string("client missile ") + std::to_string(m->dwClassId) + " of " +
             std::to_string(owner->eType) + ":" + std::to_string(owner->dwUnitId) + " from " + std::to_string(x) +
             " " + std::to_string(y) + " to " + std::to_string(PathGetTargetX(path)) + " " +
             std::to_string(PathGetTargetY(path));
      // Comes last for each missile: its path and owner are read just above and may not be used
      // after the removal.
      RemoveLocalClientUnit(m->dwUnitId, UNIT_MISSILE);
    }
    return all;
  }
  GameRoom* m_room = nullptr;
  i32 kX = 0, kY = 0;
  i32 m_bolt = -1, m_aura = -1;
  SkillsRecord m_kept{};
};

using ClientSkillStart = ClientSkillKit;
using ClientSkillDo = ClientSkillKit;
using ClientSkillStartUsable = ClientSkillKit;

TEST_F(ClientSkillStart, TheStartFunctionDecidesTheSoundOverlayAndLight) {
  // Both checks below guard the test itself: with overlay 0 or no start sound, the shown and
  // silent cases could not be told apart.
  const u32 overlay = static_cast<u32>(Row(m_bolt)->nCastoverlay);
  ASSERT_GT(overlay, 0u);
  ASSERT_GT(Row(m_bolt)->nStsound, 0);
  const struct Case {
    const char* what;
    i16 startSlot;
    bool successOnly;
    i32 result;
    bool sound, shown, used;
  } cases[] = {
      {"no start function: result 1", 0, false, 1, true, true, true},
      {"slot 4 always starts", 4, false, 1, true, true, true},
      {"an empty slot counts as none", 60, false, 1, true, true, true},
      // Slot 2 refuses a player without a weapon.
      {"a refusal still sounds", 2, false, 0, true, true, false},
      {"a refusal with stsuccessonly is silent", 2, true, 0, false, false, false},
  };
  // The row keeps the previous case's edits, so both the start slot and flag 12 (stsuccessonly)
  // are written every time. The overlay and the used skill are cleared for the same reason.
  for (const Case& c : cases) {
    Row(m_bolt)->nCltstfunc = c.startSlot;
    SetFlag(Row(m_bolt), 12, c.successOnly);
    GfxUnitRemoveAllOverlays(m_player);
    UnitSetUsedSkill(m_player, nullptr);
    // Plays a known sound first, so a silent start leaves 3 as the last request instead of
    // whatever the previous case played.
    SoundPlayAtUnit(kMarkerSound, nullptr, 0, 0, 0);
    AimAt(m_player, kX + 5, kY);
    // The leading colons are needed: without them the name means the fixture alias above, not the
    // client's function.
    EXPECT_EQ(::ClientSkillStart(m_player, m_bolt, -1, 1), c.result) << c.what;
    const i32 expected = c.sound ? static_cast<i32>(Row(m_bolt)->nStsound) : static_cast<i32>(kMarkerSound);
    EXPECT_EQ(soundrequests::Last(), expected) << c.what;
    EXPECT_EQ(GfxUnitHasOverlay(m_player, overlay) != 0, c.shown) << c.what;
    EXPECT_EQ(UnitGetUsedSkill(m_player) != nullptr, c.used) << c.what;
    // The mode is compared only after an accepted start, because a refused one leaves no used
    // skill to derive it from.
    if (c.result) EXPECT_EQ(static_cast<i32>(m_player->dwMode), SkillsGetSkillMode(m_player, UnitGetUsedSkill(m_player)));
  }
}

TEST_F(ClientSkillStart, AnotherUnitKeepsTheServersLevelAboveTheMaximumAsExtraLevels) {
  Unit* other = MakeUnit(UNIT_PLAYER, 2);
  Place(other, kX + 3, kY);
  AimAt(other, kX + 8, kY);
  // The level sent below, 25, must exceed this maximum for the split to show: the base stops at 20
  // and the other 5 appear only in the total.
  ASSERT_EQ(SkillsGetMaxLevel(m_bolt), 20);
  ASSERT_NE(::ClientSkillStart(other, m_bolt, -1, 25), 0);
  EXPECT_EQ(SkillsGetOwnBaseLevel(other, m_bolt), 20);
  EXPECT_EQ(SkillsGetLevel(other, SkillsGetSkillByIdAndOwner(other, m_bolt, -1), 1), 25);
  // The controlled unit uses its own level, whatever the message said.
  ASSERT_NE(::ClientSkillStart(m_player, m_bolt, -1, 25), 0);
  // Still the level 1 given in SetUp, though the call passed 25.
  EXPECT_EQ(SkillsGetOwnBaseLevel(m_player, m_bolt), 1);
}

TEST_F(ClientSkillStart, RefusedStartsLeaveTheUnitAsItWas) {
  const struct Case {
    const char* what;
    i32 skill;
    u8 lineOfSight;
  } cases[] = {
      {"a skill the table lacks", 30000, 0},
      {"a line-of-sight value the masks lack", -2, 6},
  };
  for (const Case& c : cases) {
    Row(m_bolt)->nLineofsight = c.lineOfSight;
    m_player->dwMode = PLRMODE_NEUTRAL;
    UnitSetUsedSkill(m_player, nullptr);
    // In the table -2 stands for kit_bolt itself, so the second case fails on its line-of-sight
    // value and not on a missing skill.
    EXPECT_EQ(::ClientSkillStart(m_player, c.skill == -2 ? m_bolt : c.skill, -1, 1), 0) << c.what;
    EXPECT_EQ(m_player->dwMode, PLRMODE_NEUTRAL) << c.what;
  }
}

TEST_F(ClientSkillStart, ASkillWithoutTheTownFlagStandsTheUnitInTown) {
  SetFlag(Row(m_bolt), kInTown, false);
  AimAt(m_player, kX + 5, kY);
  // Starts from walking, so that the standing mode checked below can only come from the refused
  // start.
  m_player->dwMode = PLRMODE_TOWNWALK;
  SoundPlayAtUnit(kMarkerSound, nullptr, 0, 0, 0);
  EXPECT_EQ(::ClientSkillStart(m_player, m_bolt, -1, 1), 0);
  EXPECT_EQ(m_player->dwMode, PLRMODE_TOWNNEUTRAL);
  EXPECT_EQ(UnitGetUsedSkill(m_player), nullptr);
  EXPECT_EQ(soundrequests::Last(), static_cast<i32>(kMarkerSound)) << "no start sound";
  EXPECT_FALSE(GfxUnitHasOverlay(m_player, static_cast<u32>(Row(m_bolt)->nCastoverlay)));
}

TEST_F(ClientSkillStart, AnUnknownTargetStandsTheUnitAndLogs) {
  // No monster 4242 exists here, so the start must stop at the target lookup, before the skill is
  // used.
  SkillStartRecord r{m_bolt, -1, UNIT_MONSTER, 4242, 1};
  m_player->dwMode = PLRMODE_TOWNWALK;
  EXPECT_EQ(StartsStartSkillID(m_player, &r), 0);
  EXPECT_EQ(m_player->dwMode, PLRMODE_TOWNNEUTRAL);
  // A known target becomes the path's target and the start goes on.
  Unit* other = MakeUnit(UNIT_PLAYER, 2);
  Place(other, kX + 4, kY);
  r = {m_bolt, -1, UNIT_PLAYER, 2, 1};
  EXPECT_NE(StartsStartSkillID(m_player, &r), 0);
  EXPECT_EQ(PathGetTargetUnit(static_cast<UnitPath*>(m_player->hPath)), other);
}

TEST_F(ClientSkillDo, TheDelayOfTheControlledUnitIsCappedAndOthersSetNone) {
  // kit_bolt's delay is 30 frames.
  ASSERT_EQ(SkillsEvalCalc(m_player, Row(m_bolt)->nDelay, m_bolt, 1), 30);
  AimAt(m_player, kX + 5, kY);
  // Taken before the cast, as the expected end counts from this frame: the row asks for 30 frames
  // but the controlled unit gets 12.
  const u32 now = ClientGetGameFrame();
  EXPECT_EQ(::ClientSkillDo(m_player, m_bolt, 1, 0), 1);
  EXPECT_EQ(ClientGetSkillDelayEnd(), now + 12);
  EXPECT_EQ(ClientSkillCheckUsable(m_player, SkillsGetSkillByIdAndOwner(m_player, m_bolt, -1)), SKILL_USE_DELAY);
  // Cleared so that the final check shows the other player's cast wrote nothing, not that it left
  // the first delay in place.
  ClientSetSkillDelayEnd(0);
  Unit* other = MakeUnit(UNIT_PLAYER, 2);
  Place(other, kX + 3, kY);
  SkillsSetLevel(other, m_bolt, 1, 0, 0, 0);
  EXPECT_EQ(::ClientSkillDo(other, m_bolt, 1, 0), 1);
  EXPECT_EQ(ClientGetSkillDelayEnd(), 0u);
}

TEST_F(ClientSkillDo, TheMissileStartsAtTheUnitOrForAnItemCastAtTheTarget) {
  const i32 missile = Row(m_bolt)->nCltmissile;
  ASSERT_GT(missile, 0);
  // The owner part 0:1 is the controlled player, as type and id.
  const std::string from = "client missile " + std::to_string(missile) + " of 0:1 from ";
  const struct Case {
    const char* what;
    i32 itemCast;
    std::string line;
  } cases[] = {
      {"own cast: from the unit to the target", 0,
       from + std::to_string(kX) + " " + std::to_string(kY) + " to " + std::to_string(kX + 10) + " " +
           std::to_string(kY)},
      {"item cast: from the target 10 further on", 1,
       from + std::to_string(kX + 10) + " " + std::to_string(kY) + " to " + std::to_string(kX + 20) + " " +
           std::to_string(kY)},
  };
  for (const Case& c : cases) {
    AimAt(m_player, kX + 10, kY);
    Missiles();
    // Bit 0x40 is cleared so the check after the cast proves that this call set it.
    m_player->dwFlags &= ~0x40u;
    EXPECT_EQ(::ClientSkillDo(m_player, m_bolt, 1, c.itemCast), 1) << c.what;
    EXPECT_EQ(Missiles(), c.line) << c.what;
    EXPECT_NE(m_player->dwFlags & 0x40u, 0u) << c.what;
  }
}

TEST_F(ClientSkillDo, WithoutATargetTheFacingPointIsTheTarget) {
  // The expected points fit eight sectors of eight directions, divided without rounding: 20 / 8 =
  // 2, 33 / 8 = 4 and 63 / 8 = 7. Direction 63 thus gives the diagonal (1, 1) and not the point of
  // direction 0. Straight steps are 2 squares long, diagonal ones 1 on each axis.
  const struct Case {
    i32 direction, dx, dy;
  } cases[] = {{0, 0, 2}, {20, -2, 0}, {33, 0, -2}, {63, 1, 1}};
  for (const Case& c : cases) {
    // The point 0, 0 counts as having no target, which makes the facing decide.
    AimAt(m_player, 0, 0);
    PathSetDirection(static_cast<UnitPath*>(m_player->hPath), c.direction);
    i32 x = 0, y = 0;
    EXPECT_EQ(UnitGetTargetPoint(m_player, &x, &y), 1);
    EXPECT_EQ(x - kX, c.dx) << c.direction;
    EXPECT_EQ(y - kY, c.dy) << c.direction;
  }
}

TEST_F(ClientSkillDo, ServerEffectMessagesNeedTheirUnitAndSkill) {
  Unit* monster = MakeUnit(UNIT_MONSTER, 40);
  (void)monster;
  const u32 bolt = static_cast<u32>(m_bolt);
  const struct Case {
    const char* what;
    Msg message;
    bool missile;
  } cases[] = {
      {"0x99 on a known target", Msg(0x99).b(0).d(1).w(bolt).b(1).b(0).d(1).w(0), true},
      {"0x99 from an unknown unit", Msg(0x99).b(0).d(9).w(bolt).b(1).b(0).d(1).w(0), false},
      {"0x99 with a skill the table lacks", Msg(0x99).b(0).d(1).w(30000).b(1).b(0).d(1).w(0), false},
      {"0x9A takes the low 16 bits of its skill field", Msg(0x9A).b(0).d(1).d(0x70000 | bolt).b(1).w(kX + 6).w(kY).w(0),
       true},
      {"0x9A at x 0", Msg(0x9A).b(0).d(1).d(bolt).b(1).w(0).w(kY).w(0), false},
      {"0xA3 makes no missile", Msg(0xA3).b(7).w(bolt).w(1).b(0).d(1).b(6).d(0).d(kX + 6).d(kY), false},
      {"0xA3 with no skill row", Msg(0xA3).b(7).w(0xFFFF).w(2).b(0).d(1).b(1).d(40).d(5).d(6), false},
  };
  for (const Case& c : cases) {
    // An aim that differs from the points the messages carry, so a target left behind by an effect
    // would show in the last check.
    AimAt(m_player, kX + 2, kY + 2);
    Missiles();
    c.message.send();
    EXPECT_EQ(!Missiles().empty(), c.missile) << c.what;
    // The unit's own target comes back after the effect.
    EXPECT_EQ(PathGetTargetX(static_cast<UnitPath*>(m_player->hPath)), kX + 2) << c.what;
  }
}

TEST_F(ClientSkillDo, BonusLevelsGoToEnhanceableSkillsOfTheElementAndPage) {
  Skill* own = SkillsGetSkillByIdAndOwner(m_player, m_bolt, -1);
  ASSERT_NE(own, nullptr);
  const u32 element = Row(m_bolt)->nEType;
  ASSERT_NE(element, 0u);
  ASSERT_EQ(SkillsGetSkillDescRecord(m_bolt)->nSkillPage, 1) << "the tab byte counts pages from 0";
  // The cases add up, so their order matters: 1 + 2 = 3, then 4, then 3 after the byte 255. Two
  // messages that do not match leave 3, and the skill's own page makes it 4. The amount is a
  // signed byte, so 200 is -56 and the level stops at the base of 1. Element 0 and page 4 match
  // everything.
  const struct Case {
    const char* what;
    u32 amount, element, page;
    i32 level;
  } cases[] = {
      {"any element, any page", 2, 0, 4, 3},
      {"its element", 1, element, 4, 4},
      {"the byte 255 is -1", 255, element, 4, 3},
      {"another element", 1, element + 1, 4, 3},
      {"a page its description lacks", 1, 0, 1, 3},
      {"its own page", 1, 0, 0, 4},
      {"never below its base", 200, 0, 4, 1},
  };
  for (const Case& c : cases) {
    Msg(0x93).d(1).b(c.amount).b(c.element).b(c.page).send();
    EXPECT_EQ(SkillsGetLevel(m_player, own, 1), c.level) << c.what;
  }
  Msg(0x93).d(9).b(1).b(0).b(4).send();  // an unknown player: dropped
  EXPECT_EQ(SkillsGetLevel(m_player, own, 1), 1);
}

TEST_F(ClientSkillStartUsable, TheRulesAnswerFirstThenTheControlledUnitsDelay) {
  Unit* other = MakeUnit(UNIT_PLAYER, 2);
  const i32 minMana = SkillId("Min Mana"), passive = SkillId("Passive Stats"), kick = 1;
  // Both players get the same skills at level 1, so a different answer for the other player comes
  // from who is asked, not from what they know.
  for (Unit* u : {m_player, other})
    for (i32 id : {m_bolt, m_aura, minMana, passive}) SkillsSetLevel(u, id, 1, 0, 0, 0);
  StatsSetUnitStat(m_player, STATS_MANA, 100 << 8, 0);
  StatsSetUnitStat(other, STATS_MANA, 100 << 8, 0);
  // The delay cases sit on either side of this frame: an end of now + 5 still holds the skill,
  // while an end equal to now is already over.
  const u32 now = ClientGetGameFrame();
  const struct Case {
    const char* what;
    bool controlled;
    i32 skill;
    u32 delayEnd;
    i32 mana;
    i32 reason;
  } cases[] = {
      {"no delay", true, m_bolt, 0, 100, SKILL_USE_OK},
      {"a delay end of 0 holds nothing", true, m_bolt, 0, 100, SKILL_USE_OK},
      {"the local delay", true, m_bolt, now + 5, 100, SKILL_USE_DELAY},
      {"a delay already past", true, m_bolt, now, 100, SKILL_USE_OK},
      {"another player is never held back", false, m_bolt, now + 5, 100, SKILL_USE_OK},
      {"the rules' mana refusal wins over the delay", true, minMana, now + 5, 0, SKILL_USE_NO_MANA},
      {"an aura", true, m_aura, 0, 100, SKILL_USE_AURA},
      {"a passive", true, passive, 0, 100, SKILL_USE_PASSIVE},
      {"no level in the skill", true, kick, 0, 100, SKILL_USE_NO_LEVEL},
  };
  for (const Case& c : cases) {
    Unit* u = c.controlled ? m_player : other;
    Skill* s = SkillsGetSkillByIdAndOwner(u, c.skill, -1);
    // The kick is not among the skills granted above, so it may need adding to have something to
    // ask about; its level is then forced to 0 for the no-level case.
    if (!s) s = SkillsAddSkill(u, c.skill);
    ASSERT_NE(s, nullptr) << c.what;
    if (c.reason == SKILL_USE_NO_LEVEL) s->nSkillLevel = 0;
    // Mana is stored in 256ths of a point, so 100 becomes 25600. With 0 mana and a running delay,
    // the answer shows which check comes first.
    StatsSetUnitStat(u, STATS_MANA, c.mana << 8, 0);
    ClientSetSkillDelayEnd(c.delayEnd);
    EXPECT_EQ(ClientSkillCheckUsable(u, s), c.reason) << c.what;
  }
}

}  // namespace
}  // namespace vqtest

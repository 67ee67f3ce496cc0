// The state effect slots that make things in the world: the charges'
// overlays by level, the following particle, the state's and the skill's
// missiles, the mode changes, and the client event a state registers and
// takes back.
#include <gtest/gtest.h>

#include "ClientFxKit.h"
#include "Platform/PlatWindow.h"
#include "SoundRequests.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/SKILLS/States.h"
#include "VqClient/UNIT/CUnitEvent.h"
#include "VqCommon/Stats/UnitState.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"

namespace vqtest {
namespace {

// The state, missile and skill rows that the tests patch.
constexpr i32 kState = 8, kSpark = 1, kSkill = 0;

// Drives the client's state functions directly, with no server or message between. The tests
// choose slots by writing nSetFunc and nRemFunc through m_s, then switch the state with On and Off
// and look at what the unit shows.
class ClientStatesSlots : public ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    ASSERT_GT(sgtDataTables.nNumStates, kState);
    m_s = &sgtDataTables.ptStates[kState];
    // Every optional effect of the row is set to 0xFFFF, none, so that what a test sees comes from
    // the slot it chose.
    m_s->wCastOverlay = m_s->wRemOverlay = m_s->wPgsvOverlay = 0xFFFF;
    for (u16& o : m_s->wOverlay) o = 0xFFFF;
    m_s->wCltEvent = 0xFFFF;
    m_s->nColorShift = 0;
    Plain(kSpark);
  }
  // What the state messages do: apply, each stat, set.
  void On(Unit* u, std::initializer_list<std::pair<i32, i32>> stats = {}) {
    // Apply, the stats and set run in the order that message 0xA8 uses.
    StateClientApply(u, kState);
    for (const auto& [stat, value] : stats) StateClientSetStat(u, nullptr, kState, stat, value, 0);
    StateClientSet(u, kState);
  }
  // Remove comes before unapply, as for message 0xA9.
  void Off(Unit* u) {
    StateClientRemove(u, kState);
    StateClientUnapply(u, kState);
  }
  bool Shows(Unit* u, u32 overlay) { return GfxUnitHasOverlay(u, overlay) != 0; }
  StatesRecord* m_s = nullptr;
};

TEST_F(ClientStatesSlots, TheCastChargeShowsItsOverlaysByLevel) {
  const i32 rows = sgtDataTables.nNumOverlay;
  ASSERT_GE(rows, 5);
  m_s->nSetFunc = 6;
  m_s->nRemFunc = 3;
  // Each message re-sends the state; its stats (and so the level) stay.
  m_s->abFlags[36 / 8] |= 1u << (36 % 8);
  m_s->wCastOverlay = 0;
  m_s->wOverlay[0] = 1;
  m_s->wOverlay[1] = 2;
  m_s->wOverlay[2] = 3;
  m_s->wOverlay[3] = 4;
  // The last step falls back to level 1 and still expects overlays 3 and 4: with the stats kept
  // between sends, a lower level does not take overlays off. Only removing the state does.
  struct Step {
    i32 now;
    i32 level;
    bool third, fourth;
  } steps[] = {{0, 1, false, false}, {1, 2, false, true}, {2, 3, true, true}, {0, 1, true, true}};
  for (const Step& s : steps) {
    On(m_player, {{133, 3}, {132, s.now}});
    StatList* list = StatsGetListWithState(m_player, kState);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(StatsListGetStat(list, 355, 0), s.level) << s.now;
    EXPECT_EQ(Shows(m_player, 3), s.third) << "overlay3 at " << s.level;
    EXPECT_EQ(Shows(m_player, 4), s.fourth) << "overlay4 at " << s.level;
  }
  Off(m_player);
  for (u32 o = 0; o < 5; ++o) EXPECT_FALSE(Shows(m_player, o)) << o;
}

// Each slot names the first overlay of a pair, so 1, 3 and 5 stand for 1-2, 3-4 and 5-6. Level 3
// shows all three pairs. Unlike the cast charge, a falling level takes pairs off again: going from
// 2 to 1 leaves 1 to 4.
TEST_F(ClientStatesSlots, ThePairedChargeShowsItsPairsByLevel) {
  ASSERT_GE(sgtDataTables.nNumOverlay, 7);
  m_s->nSetFunc = 8;
  m_s->nRemFunc = 5;
  m_s->abFlags[36 / 8] |= 1u << (36 % 8);  // the level survives a re-send
  m_s->wOverlay[0] = 1;
  m_s->wOverlay[1] = 3;
  m_s->wOverlay[2] = 5;
  struct Step {
    i32 now;
    std::vector<u32> shown;
  } steps[] = {{0, {1, 2}}, {2, {1, 2, 3, 4, 5, 6}}, {1, {1, 2, 3, 4}}, {0, {1, 2}}};
  for (const Step& s : steps) {
    On(m_player, {{133, 3}, {132, s.now}});
    std::vector<u32> shown;
    for (u32 o = 1; o <= 6; ++o)
      if (Shows(m_player, o)) shown.push_back(o);
    EXPECT_EQ(shown, s.shown) << "at " << s.now;
  }
  Off(m_player);
  for (u32 o = 1; o <= 6; ++o) EXPECT_FALSE(Shows(m_player, o)) << o;
}

// The skill in use keeps a square in its variables 2 and 3, and collision flag 0x100 marks that
// square. Remove slot 7 must clear both for skill 167 and touch neither for another skill.
TEST_F(ClientStatesSlots, TheHeldPointIsFreedWithTheState) {
  Unit* monster = Monster(90, 3);
  ASSERT_NE(monster, nullptr);
  if (!monster->pSkills) monster->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  struct Case {
    const char* what;
    i32 skill;
    bool freed;
  } cases[] = {{"the holding skill", 167, true}, {"another skill", 1, false}};
  for (const Case& c : cases) {
    Skill* skill = SkillsAddSkill(monster, c.skill);
    ASSERT_NE(skill, nullptr) << c.what;
    const i32 x = m_x + 1, y = m_y + 2;
    SkillsSetSkillVar2(skill, x);
    SkillsSetSkillVar3(skill, y);
    UnitSetUsedSkill(monster, skill);
    CollisionSetFlagsAt(m_room, x, y, 0x100);
    m_s->nSetFunc = 0;
    m_s->nRemFunc = 7;
    On(monster);
    Off(monster);
    EXPECT_EQ(CollisionGetFlagsAt(m_room, x, y, 0x100) == 0, c.freed) << c.what;
    EXPECT_EQ(SkillsGetSkillVar2(skill) == 0, c.freed) << c.what;
    // The second case leaves the flag set, so the test clears it itself.
    CollisionClearFlagsAt(m_room, x, y, 0x100);
    UnitSetUsedSkill(monster, nullptr);
  }
}

// Runs one slot per row on a fresh start: no missiles, the watched flags off and mode 3. Whatever
// is found after On therefore comes from the slot.
TEST_F(ClientStatesSlots, TheSlotsTable) {
  Unit* monster = Monster(80, 3);
  ASSERT_NE(monster, nullptr);
  sgtDataTables.ptSkills[kSkill].nCltmissilea = kSpark;
  m_s->wSkill = kSkill;
  m_s->wMissile = kSpark;
  struct Case {
    const char* what;
    i16 set, rem;
    bool onMonster;
    i32 sparks;
    // Bits that must be on while the state is on; 0 asks for nothing.
    u32 flagsEx, flags;
    i32 mode;  // -1: not checked
  } cases[] = {
      {"the skill's missile", 10, 8, false, 1, 0x40000, 0x20, -1},
      {"the state's missile", 17, 0, false, 1, 0, 0, -1},
      {"blood, then the state's missile", 18, 0, true, 1, 0, 0, -1},
      {"mode 25 at the square", 14, 0, false, 0, 0, 0, 13},
      {"standing still", 15, 0, true, 0, 0, 0x80000000u, 1},
  };
  for (const Case& c : cases) {
    // Missiles of the previous row would otherwise be counted in this one.
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    Unit* u = c.onMonster ? monster : m_player;
    u->dwFlagsEx &= ~0x40000u;
    u->dwFlags &= ~(0x20u | 0x80000000u);
    // Differs from both expected modes, 13 and 1, so a slot that did nothing would be noticed.
    u->dwMode = 3;
    m_s->nSetFunc = c.set;
    m_s->nRemFunc = c.rem;
    On(u);
    EXPECT_EQ(Count(kSpark), c.sparks) << c.what;
    // Compares squares, since the missile has to start where the unit stands.
    for (Unit* spark : MissilesOf(kSpark)) {
      i32 x, y, ux, uy;
      ClientUnitGetSquare(spark, &x, &y);
      ClientUnitGetSquare(u, &ux, &uy);
      EXPECT_EQ(std::make_pair(x, y), std::make_pair(ux, uy)) << c.what << ": at the unit";
    }
    EXPECT_EQ(u->dwFlagsEx & c.flagsEx, c.flagsEx) << c.what;
    EXPECT_EQ(u->dwFlags & c.flags, c.flags) << c.what;
    if (c.mode >= 0) {
      EXPECT_EQ(u->dwMode, static_cast<u32>(c.mode)) << c.what;
    }
    Off(u);
    // Only remove slot 8 takes flag 0x40000 back, so the other rows are not asked about it.
    if (c.rem == 8) {
      EXPECT_EQ(u->dwFlagsEx & 0x40000u, 0u) << c.what << ": shown again";
    }
  }
  // Two past the row count, so there is no such missile to make.
  m_s->wMissile = static_cast<u16>(sgtDataTables.nNumMissiles + 2);
  m_s->nSetFunc = 17;
  for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
  On(m_player);
  EXPECT_TRUE(MissileList().empty()) << "a missile outside the table makes nothing";
  Off(m_player);
}

TEST_F(ClientStatesSlots, TheParticleFollowsWhileTheStateIsOn) {
  m_s->nSetFunc = 13;
  m_s->nRemFunc = 9;
  On(m_player);
  Particle* p = ParticleGetRecord(m_player);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->flags & PARTICLE_FOLLOWS);
  // Moves the particle off zero first, so the zeros after Off show that its position was reset.
  // The record itself stays; only the following flag goes.
  ParticleSetPosition(m_player, 3, 4, 20);
  Off(m_player);
  p = ParticleGetRecord(m_player);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->flags & PARTICLE_FOLLOWS);
  EXPECT_EQ(ParticleGetZ(m_player), 0);
  EXPECT_EQ(ParticleGetX(m_player), 0);
}

// The state names a client event, and its handler number decides whether one is registered: 1 has
// a function, 0 is an empty slot and 7 lies past the table. After Off the unit must have no events
// in any case.
TEST_F(ClientStatesSlots, AStateWithAClientEventRegistersItAndTakesItBack) {
  struct Case {
    const char* what;
    i16 handler;
    bool registered;
  } cases[] = {{"return fire", 1, true}, {"slot 0 is empty", 0, false}, {"beyond the table", 7, false}};
  for (const Case& c : cases) {
    m_s->wCltEvent = 0;
    m_s->nCltEventFunc = c.handler;
    // Stat 350 carries the skill and 351 its level, which the event must hold as value2.
    On(m_player, {{350, kSkill}, {351, 4}});
    ClientUnitEvent* e = ClientUnitGetEvents(m_player);
    EXPECT_EQ(e != nullptr, c.registered) << c.what;
    if (e) {
      EXPECT_EQ(e->key1, 1u) << c.what;
      EXPECT_EQ(e->key2, static_cast<u32>(kState)) << c.what;
      EXPECT_EQ(e->value2, 4u) << c.what << ": the level";
    }
    Off(m_player);
    EXPECT_EQ(ClientUnitGetEvents(m_player), nullptr) << c.what;
  }
}

TEST_F(ClientStatesSlots, TheProgressSoundEndsWithTheState) {
  constexpr i32 kSound = 5;
  // The unit's playing sounds are found through the channels.
  PlatLayerSetHeadless(true);
  VqSoundInit(0, 0);
  ASSERT_NE(VqSoundIsEnabled(), nullptr);
  // With the mixer thread stopped, it cannot change the sounds between the steps of the test.
  VqSoundStopMixerThread();
  soundrequests::Start(100);
  SoundChannelsInit(0);
  ASSERT_TRUE(SoundChannelsReady());
  sgtDataTables.ptSkills[kSkill].nPrgsound = kSound;
  struct Case {
    const char* what;
    i16 rem;
    bool stopping;
  } cases[] = {{"released by its slot", 4, true}, {"another slot keeps it", 2, false}};
  for (const Case& c : cases) {
    m_s->nSetFunc = 7;  // plays the skill's progress sound
    m_s->nRemFunc = c.rem;
    On(m_player, {{350, kSkill}, {351, 1}});
    // A handle proves that the sound had started, without which the stop check below would mean
    // nothing.
    const u32 handle = UnitSndFindPlaying(m_player, kSound);
    ASSERT_NE(handle, 0u) << c.what;
    Off(m_player);
    // Turns false if an instance of this sound is in use and not marked as stopping. An instance
    // already given back therefore counts as stopped.
    bool stopping = true;
    for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i) {
      const SoundInstance& in = SoundInstancePool()[i];
      if (in.inUse && in.sound == kSound && !in.stopping) stopping = false;
    }
    EXPECT_EQ(stopping, c.stopping) << c.what;
    // Releases the unit's sounds after each case, as the second one leaves its sound playing on
    // purpose.
    UnitSndReleaseAll(m_player, 1);
  }
  // Closed in the reverse of the order they were started: channels, request recording, then the
  // sound system.
  SoundChannelsDestroy();
  soundrequests::Stop();
  VqSoundShutdown();
}

}  // namespace
}  // namespace vqtest

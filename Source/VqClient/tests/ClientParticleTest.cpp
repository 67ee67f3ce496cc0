// Motion records: timed arcs, bounces, drifts to their limits with and
// without lower bounds, the running state across stops and restarts, and
// what a unit without a record answers.
#include <gtest/gtest.h>

#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqCommon/UNITS/Units.h"

namespace {

class ClientParticle : public ::testing::Test {
 protected:
  void SetUp() override {
    m_unit = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
    m_unit->eType = UNIT_MONSTER;
    m_unit->pGfxData = GfxAllocUnitGfx();
  }
  void TearDown() override {
    ParticleFree(m_unit);
    GfxFreeUnitGfx(m_unit);
    UnitFree(m_unit, __FILE__, __LINE__);
  }
  Particle* Make() {
    Particle* p = ParticleCreate(m_unit);
    EXPECT_NE(p, nullptr);
    return p;
  }
  Unit* m_unit = nullptr;
};

TEST_F(ClientParticle, ArcsLandAtTheGroundAndStopWithXAndYCleared) {
  struct Case {
    i32 frames, steps;  // steps: the arc's frames, at least 1
  } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {7, 7}, {40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    Particle* p = Make();
    ParticleStartArc(m_unit, c.frames, 0);
    EXPECT_EQ(p->framesLeft, c.steps);
    EXPECT_EQ(p->az, -4096);
    p->x = 5 << 11;
    p->vx = 1 << 11;
    for (i32 i = 0; i < c.steps; ++i) {
      ParticleUpdate(m_unit);
      EXPECT_EQ(ParticleIsRunning(m_unit), 1) << "step " << i;
      EXPECT_GE(ParticleGetZ(m_unit), 0) << "step " << i;
    }
    ParticleUpdate(m_unit);
    EXPECT_EQ(ParticleIsRunning(m_unit), 0);
    EXPECT_EQ(ParticleGetRawZ(m_unit), 0);
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 0);
    EXPECT_EQ(ParticleGetHeight(m_unit), 0);
    // Stopped, it stays where it landed.
    ParticleUpdate(m_unit);
    EXPECT_EQ(ParticleGetRawZ(m_unit), 0);
  }
}

TEST_F(ClientParticle, ALongHighArcKeepsItsSpeedInRange) {
  Particle* p = Make();
  // az * n * n overflows 32 bits from about 1000 frames: the speed is
  // computed in 64 and clamped where it no longer fits.
  ParticleStartArc(m_unit, 3000000, 50);
  EXPECT_EQ(p->vz, INT32_MAX);
  ParticleStartArc(m_unit, 2000, 50);
  EXPECT_EQ(p->vz, (-50 * 2048 + 4096LL * 2000 * 2000 / 2) / 2000);
  p->az = 4096;
  ParticleStartArc(m_unit, 3000000, 0);
  EXPECT_EQ(p->vz, INT32_MIN);
  // Past 64 bits too: the fastest speed of the fall's sign.
  p->az = -0x7FFFFFFF;
  ParticleStartArc(m_unit, 0x7FFFFFFF, 0);
  EXPECT_EQ(p->vz, INT32_MAX);
  p->az = 0x7FFFFFFF;
  ParticleStartArc(m_unit, 0x7FFFFFFF, 7);
  EXPECT_EQ(p->vz, INT32_MIN);
}

TEST_F(ClientParticle, BouncesKeepTheirShareOfSpeedReversed) {
  Particle* p = Make();
  ParticleSetBounce(m_unit, 1, 50);
  ParticleSetPosition(m_unit, 0, 0, 1);
  ParticleSetVelocity(m_unit, 0, 0, -10, 1);
  ParticleUpdate(m_unit);
  EXPECT_EQ(p->vz, 5 << 11);
  EXPECT_EQ(p->z, 0);
  EXPECT_EQ(ParticleGetBouncesLeft(m_unit), 0);
  EXPECT_EQ(ParticleIsRunning(m_unit), 1);
  // Above the floor nothing happens; at it again, with no bounces left, it stops there.
  ParticleUpdate(m_unit);
  EXPECT_EQ(ParticleGetZ(m_unit), 5);
  p->vz = -(20 << 11);
  ParticleUpdate(m_unit);
  EXPECT_EQ(ParticleIsRunning(m_unit), 0);
  EXPECT_EQ(ParticleGetZ(m_unit), 0);
  EXPECT_EQ(ParticleGetHeight(m_unit), 0);
}

TEST_F(ClientParticle, DriftsStopExactlyAtTheirLimits) {
  struct Case {
    const char* what;
    bool above;
    i32 start[3], velocity[3], limit[3];
    i32 stepsToStop;
  } cases[] = {
      // It stops only once every axis has reached its limit.
      {"down to upper limits", false, {40, 30, 20}, {-3, -2, -5}, {10, 10, 10}, 10},
      {"up to lower limits", true, {-40, -30, -55}, {3, 2, 1}, {0, 0, 0}, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Particle* p = Make();
    ParticleSetLimitAbove(m_unit, c.above);
    ParticleSetPosition(m_unit, c.start[0], c.start[1], c.start[2]);
    ParticleSetVelocity(m_unit, c.velocity[0], c.velocity[1], c.velocity[2], 1);
    ParticleSetLimit(m_unit, c.limit[0], c.limit[1], c.limit[2], 0);
    i32 steps = 0;
    while (ParticleIsRunning(m_unit) && steps < 1000) {
      ParticleUpdate(m_unit);
      ++steps;
    }
    EXPECT_EQ(steps, c.stepsToStop);
    EXPECT_EQ(p->x, c.limit[0] << 11);
    EXPECT_EQ(p->y, c.limit[1] << 11);
    EXPECT_EQ(p->z, c.limit[2] << 11);
    EXPECT_EQ(ParticleGetScreenX(m_unit), (c.limit[0] - c.limit[1]) >> 1);
    EXPECT_EQ(ParticleGetScreenY(m_unit), (c.limit[0] + c.limit[1]) >> 2);
    EXPECT_EQ(ParticleGetHeight(m_unit), -c.limit[2]);
  }
}

TEST_F(ClientParticle, RunningStateAndAUnitWithoutARecord) {
  EXPECT_EQ(ParticleIsRunning(m_unit), 1);
  EXPECT_EQ(ParticleGetScreenX(m_unit), 0);
  EXPECT_EQ(ParticleGetHeight(m_unit), 0);
  ParticleSetPosition(m_unit, 5, 5, 5);  // ignored
  ParticleUpdate(m_unit);
  EXPECT_EQ(ParticleGetRecord(m_unit), nullptr);
  // A unit without a drawing record gets none.
  Unit bare{};
  EXPECT_EQ(ParticleCreate(&bare), nullptr);

  Particle* p = Make();
  ParticleStop(m_unit);
  EXPECT_EQ(ParticleIsRunning(m_unit), 0);
  ParticleRestart(m_unit);
  EXPECT_EQ(ParticleIsRunning(m_unit), 1);
  // Restarted once, it reads as running even after it stops again.
  ParticleStop(m_unit);
  EXPECT_EQ(ParticleIsRunning(m_unit), 1);
  // A new set-up reuses the record, cleared.
  EXPECT_EQ(ParticleCreate(m_unit), p);
  EXPECT_EQ(p->flags, 0u);
}

}  // namespace

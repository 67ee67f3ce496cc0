// The day cycle of an act: time, phases, light and colour, and the server's
// change reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"

namespace {

// An act made by hand: zeroed, with a new environment.
struct TestAct {
  // The zeroed act holds no environment until the constructor sets one, so every other field a
  // test reads is 0.
  WorldAct act{};
  // Environment and destructor belong together: the null pool given here is the one given to
  // EnvFree. A copied TestAct would carry the same pointer and free it twice, so each one stays
  // where it was made.
  TestAct() { act.ptEnvironment = EnvCreate(nullptr); }
  ~TestAct() { EnvFree(nullptr, act.ptEnvironment); }
  Environment& env() { return *act.ptEnvironment; }
};

// One server report with the state read right after its tick. The defaulted comparison goes
// through all five fields, which lets a test match a whole report at once.
struct Report {
  i32 tick;
  u32 phase;
  i32 code;
  u32 angle;
  i32 degree;
  bool operator==(const Report&) const = default;
};

// Spells the fields out, so a failed comparison names the value that differs.
std::string Show(const Report& r) {
  return "tick " + std::to_string(r.tick) + " phase " + std::to_string(r.phase) + " code " + std::to_string(r.code) +
         " angle " + std::to_string(r.angle) + " degree " + std::to_string(r.degree);
}

// The ticks on which the server reports a change, as the world tool prints them.
std::vector<Report> Reports(WorldAct* act, i32 actIndex, i32 ticks) {
  std::vector<Report> out;
  // Counting starts at 1 because a report carries the number of ticks done, the reporting one
  // included.
  for (i32 t = 1; t <= ticks; ++t) {
    // A tick that answers 0 still moves the time; it only adds nothing to the list.
    if (!EnvServerTick(act, actIndex)) continue;
    Report r{t, 0, 0, 0, 0};
    u8 dark = 0;
    EnvGetCycleState(act, &r.phase, &r.angle, &dark);
    r.code = EnvGetTimeOfDay(act, &r.degree);
    out.push_back(r);
  }
  return out;
}

TEST(EnvCycle, NewEnvironment) {
  TestAct a;
  u8 r = 0, g = 0, b = 0;
  EnvGetAmbientColor(&a.act, &r, &g, &b);
  // The outputs start at values the checks reject, so a getter that writes nothing fails the test.
  float x = 1, y = 1, z = 1, w = 1;
  EnvGetLightDirection(&a.act, &x, &y, &z, &w);
  u32 phase = 9, angle = 9;
  u8 dark = 9;
  EnvGetCycleState(&a.act, &phase, &angle, &dark);
  EXPECT_EQ(phase, 2u);
  EXPECT_EQ(angle, 0u);
  EXPECT_EQ(dark, 0u);
  // The degree output may be null when only the code is wanted.
  EXPECT_EQ(EnvGetTimeOfDay(&a.act, nullptr), 0);
  EXPECT_EQ(EnvGetIntensity(&a.act), 128);
  EXPECT_EQ(EnvGetCycleTime(&a.act), 128);
  EXPECT_EQ(EnvGetPeriod(&a.act), 2);
  EXPECT_EQ(EnvGetSpareValue(&a.act), 0);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 255}));
  EXPECT_FLOAT_EQ(x, -1.0f);
  EXPECT_FLOAT_EQ(z, 0.0f);
  EXPECT_EQ(w, 0.0f);
}

TEST(EnvCycle, ServerReportsOfActZero) {
  TestAct a;
  // One angle unit a tick and 128 units a degree: the eleventh report comes on tick 21761, so
  // 22000 ticks just cover it.
  const std::vector<Report> got = Reports(&a.act, 0, 22000);
  // Stops the test before the indexing below could run past a list that came out too short.
  ASSERT_GE(got.size(), 11u);
  EXPECT_EQ(Show(got[0]), "tick 2176 phase 2 code 0 angle 2176 degree 17");
  // Every 17 degrees of the day; then dusk at degree 160 though it lies
  // within 16 of the last report, which stays.
  for (i32 k = 1; k <= 9; ++k) EXPECT_EQ(got[k - 1], (Report{2176 * k, 2, 0, 2176u * k, 17 * k})) << k;
  // Tick 20480 brings the angle to 160 * 128 = 20480 and the next tick only enters phase 3 there,
  // so from here on the tick number runs one ahead of the angle.
  EXPECT_EQ(got[9], (Report{20481, 3, 1, 20480, 160}));
  // The dusk report left the last reported degree at 153, so the next one falls on 153 + 17 = 170,
  // not on 177.
  EXPECT_EQ(got[10], (Report{20481 + 1280, 3, 1, 21760, 170}));
}

TEST(EnvCycle, AdvanceTime) {
  // Angle steps by phase and act, the wrap at the day's end, phase changes.
  struct Case {
    const char* what;
    i32 actIndex;
    i32 phase;
    i32 angle;  // in ticks at 128 a degree
    u32 darkened;
    i32 wantPhase, wantCode, wantAngle;
  };
  const Case cases[] = {
      {"day: one a tick", 0, 2, 100, 0, 2, 0, 101},
      {"night: two a tick", 0, 5, 200 * 128, 0, 5, 2, 200 * 128 + 2},
      {"night of act index 2: ten", 2, 5, 200 * 128, 0, 5, 2, 200 * 128 + 10},
      {"act index 3: sixteen, night or day", 3, 2, 100, 0, 2, 0, 116},
      {"darkened: one, even at night", 2, 5, 250 * 128, 1, 5, 2, 250 * 128 + 1},
      {"phase 1 gives way to phase 2 at once", 0, 1, 340 * 128, 0, 2, 0, 0},
      {"the next phase starts past its degree", 0, 2, 160 * 128 - 1, 0, 2, 0, 160 * 128},
      {"and is entered at its start", 0, 2, 160 * 128, 0, 3, 1, 160 * 128},
      {"night into dawn", 0, 5, 320 * 128 - 1, 0, 0, 3, 320 * 128},
      {"the day wraps to 0", 0, 3, 360 * 128 - 1, 0, 3, 1, 0},
      {"act index 3 times darkness by its own table", 3, 0, 345 * 128, 1, 0, 3, 345 * 128 + 1},
      {"darkened table of other acts", 0, 0, 345 * 128, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    TestAct a;
    a.env().nCycleIndex = c.phase;
    a.env().nCurrentAngle = c.angle;
    a.env().bDarkened = c.darkened;
    // The starting code is taken from the table that fits the case: 0 in light, 1 for darkened act
    // index 3, 2 for other darkened acts. A case that keeps its phase then expects the code it
    // began with.
    a.env().eTimeOfDay = EnvGetPhaseTable(c.darkened ? (c.actIndex == 3 ? 1 : 2) : 0)[c.phase].eTimeOfDay;
    // A phase is left only when the stepped angle lies past the next start, and the angle is then
    // put back on that start. From 20479 the tick ends on 20480 in phase 2; from 20480 it would
    // reach 20481, so phase 3 begins at 20480.
    EnvAdvanceTime(&a.env(), c.actIndex);
    EXPECT_EQ(a.env().nCycleIndex, c.wantPhase) << c.what;
    EXPECT_EQ(a.env().eTimeOfDay, c.wantCode) << c.what;
    EXPECT_EQ(a.env().nCurrentAngle, c.wantAngle) << c.what;
  }
}

TEST(EnvCycle, Intensity) {
  struct Case {
    const char* what;
    i32 degree, actIndex, levelId;
    u32 darkened;
    // The intensity before the call counts only for darkness and act index 3, which move in steps;
    // the sun's cases start at 0 and reach their value in one call.
    i32 before, want;
  };
  // The sun's values fit 128 plus 128 times the sine: 128 + 64 = 192 at 30 degrees, 256 cut to 255
  // at 90. In darkness the 32 is tested before the step, so 36 still drops to 28 while 20 is
  // raised to 32.
  const Case cases[] = {
      {"dawn of the sun", 0, 0, 0, 0, 0, 128},
      {"30 degrees", 30, 0, 0, 0, 0, 192},
      {"noon is capped at 255", 90, 0, 0, 0, 0, 255},
      {"and at 170 in act index 4", 90, 4, 0, 0, 0, 170},
      {"night halves the sun", 270, 0, 0, 0, 0, 64},
      {"tinted level", 90, 0, 120, 0, 0, 200},
      {"darkened: down by 8", 90, 0, 0, 1, 128, 120},
      {"darkened: not below 32", 90, 0, 0, 1, 36, 28},
      {"darkened: raised to 32", 90, 0, 0, 1, 20, 32},
      {"act index 3: 0 takes the target", 90, 3, 104, 0, 0, 64},
      {"act index 3: one step up", 90, 3, 103, 0, 64, 65},
      {"act index 3: one step down to 16", 90, 3, 7, 0, 64, 63},
      {"act index 3: at its target", 90, 3, 105, 1, 56, 56},
  };
  for (const Case& c : cases) {
    TestAct a;
    a.env().nCurrentAngle = c.degree * 128;
    a.env().bDarkened = c.darkened;
    a.env().nIntensity = c.before;
    EnvUpdateIntensity(&a.env(), c.levelId, c.actIndex);
    EXPECT_EQ(a.env().nIntensity, c.want) << c.what;
  }
  // Act index 3 creeps a unit a tick and never moves the light.
  TestAct a;
  a.env().nIntensity = 20;
  // An angle away from the new environment's 0 gives the light check below its meaning.
  a.env().nCurrentAngle = 90 * 128;
  for (i32 i = 0; i < 3; ++i) EnvUpdateIntensity(&a.env(), 106, 3);
  EXPECT_EQ(a.env().nIntensity, 23);
  EXPECT_FLOAT_EQ(a.env().fLightX, -1.0f);
}

TEST(EnvCycle, Colour) {
  struct Case {
    const char* what;
    i32 phase, angle, actIndex;
    u32 darkened;
    i32 levelId;
    int r, g, b;
  };
  // The tinted case repeats the phase and angle of the dusk case, so the step from 225, 204, 225
  // to 245, 240, 255 is the tint alone.
  const Case cases[] = {
      {"start of day", 2, 0, 0, 0, 0, 255, 255, 255},
      {"half way into dusk", 3, 170 * 128, 0, 0, 0, 225, 204, 225},
      {"act index 3's own table", 2, 0, 3, 0, 0, 255, 20, 20},
      {"act index 3 even darkened", 2, 0, 3, 1, 0, 255, 20, 20},
      {"darkened", 0, 300 * 4, 0, 1, 0, 0, 30, 243},
      {"tinted level", 3, 170 * 128, 0, 0, 120, 245, 240, 255},
  };
  for (const Case& c : cases) {
    TestAct a;
    a.env().nCycleIndex = c.phase;
    a.env().nCurrentAngle = c.angle;
    a.env().bDarkened = c.darkened;
    // The darkened angle is written at 4 ticks a degree: 1200 is degree 300. Left at 128 it would
    // be read as degree 9.
    if (c.darkened) a.env().nCycleTime = 4;
    EnvUpdateColour(&a.env(), c.actIndex);
    // The tint works on the colour just stored, so it has to follow the update. Level 0 leaves
    // that colour as it is.
    EnvApplyLevelTint(&a.env(), c.levelId);
    EXPECT_EQ((std::vector<int>{a.env().bRed, a.env().bGreen, a.env().bBlue}), (std::vector<int>{c.r, c.g, c.b}))
        << c.what;
  }
}

TEST(EnvCycle, DarknessAndItsEnd) {
  TestAct a;
  EnvironmentStartDarkness(&a.act);
  u32 phase = 9, angle = 9;
  u8 dark = 0;
  EnvironmentGetActValues(&a.act, &phase, &angle, &dark);
  EXPECT_EQ(phase, 0u);
  // The darkened phase 0 starts at degree 300, scaled by the new speed of 4 ticks a degree.
  EXPECT_EQ(angle, 300u * 4);
  EXPECT_EQ(dark, 1);
  EXPECT_EQ(EnvGetCycleTime(&a.act), 4);
  EXPECT_EQ(EnvGetTimeOfDay(&a.act, nullptr), 3);
  EXPECT_EQ(EnvGetIntensity(&a.act), 120);  // the sun's 128, then one darkened step
  // The darkened phase 1 starts at degree 0: entered on the next tick.
  EXPECT_EQ(EnvServerTick(&a.act, 0), 1);
  EXPECT_EQ(EnvGetCycleIndex(&a.act), 1);
  EXPECT_EQ(EnvGetTimeOfDay(&a.act, nullptr), 0);

  EnvironmentEndDarkness(&a.act);
  EnvironmentGetActValues(&a.act, &phase, &angle, &dark);
  EXPECT_EQ(phase, 2u);
  EXPECT_EQ(angle, 0u);
  EXPECT_EQ(dark, 0);
  EXPECT_EQ(EnvGetCycleTime(&a.act), 128);
  // Ending the darkness does not work the light out again: 128 - 8 at its start and - 8 on the
  // tick leave 112, though the sun at degree 0 would give 128.
  EXPECT_EQ(EnvGetIntensity(&a.act), 112);  // the last darkened step
}

TEST(EnvCycle, SetTimeOfDayAndSteps) {
  TestAct a;
  // Past the day's end the angle becomes 0; the code follows the phase.
  EnvSetTimeOfDay(&a.act, nullptr, 5, 360 * 128 + 1, 0);
  i32 degree = -1;
  EXPECT_EQ(EnvGetTimeOfDay(&a.act, &degree), 2);
  EXPECT_EQ(degree, 0);
  EXPECT_EQ(a.env().nCurrentAngle, 0);
  // At 270 degrees the night light.
  EnvSetTimeOfDay(&a.act, nullptr, 5, 270 * 128, 0);
  EXPECT_EQ(EnvGetIntensity(&a.act), 64);
  // Darkened: the phase start replaces the angle, the light steps down.
  EnvSetTimeOfDay(&a.act, nullptr, 3, 5, 1);
  // The start of the darkened phase 3, degree 120, is scaled by 128: this call keeps the speed,
  // where EnvironmentStartDarkness drops it to 4.
  EXPECT_EQ(a.env().nCurrentAngle, 120 * 128);
  EXPECT_EQ(EnvGetTimeOfDay(&a.act, nullptr), 2);
  EXPECT_EQ(EnvGetIntensity(&a.act), 120);  // the sun's 128 at the given angle, then one step
  u8 r = 0, g = 0, b = 0;
  EnvGetAmbientColor(&a.act, &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0, 30, 243}));

  // Next phase at its start; the speed steps 128 -> 4 -> 8 -> 128.
  TestAct s;
  EnvAdvancePhase(&s.act, nullptr);
  EXPECT_EQ(s.env().nCycleIndex, 3);
  EXPECT_EQ(s.env().nCurrentAngle, 160 * 128);
  EXPECT_EQ(s.env().eTimeOfDay, 1);
  for (i32 want : {4, 8, 128}) {
    EnvCycleSpeed(&s.act, nullptr);
    EXPECT_EQ(EnvGetCycleTime(&s.act), want);
    // Each change of speed rescales the angle, so the degree stays at 160 while the angle goes
    // 20480, 640, 1280, 20480.
    EXPECT_EQ(s.env().nCurrentAngle, 160 * want);
  }
  for (i32 i = 0; i < 3; ++i) EnvAdvancePhase(&s.act, nullptr);
  EXPECT_EQ(s.env().nCycleIndex, 0);  // 5 wraps to 0
}

TEST(EnvCycle, ReportsAndClientTicks) {
  // The degree test runs on every tick, across the day's wrap too.
  TestAct a;
  a.env().nCycleIndex = 3;
  a.env().nCurrentAngle = 360 * 128 - 1;
  a.env().nLastReportDegree = 359;
  // The distance to the last report is not taken around the circle: the tick wraps to degree 0,
  // and 0 against 359 counts as more than 16.
  EXPECT_EQ(EnvironmentChanged(&a.act, 0), 1);
  EXPECT_EQ(a.env().nLastReportDegree, 0);
  EXPECT_EQ(EnvServerTick(&a.act, 0), 0);
  // Without an environment nothing moves and every getter answers 0.
  WorldAct bare{};
  EXPECT_EQ(EnvServerTick(&bare, 0), 0);
  EXPECT_EQ(EnvUpdate(&bare, nullptr), 0);
  i32 degree = 7;
  EXPECT_EQ(EnvGetTimeOfDay(&bare, &degree), 0);
  EXPECT_EQ(degree, 0);
  EXPECT_EQ(EnvGetIntensity(&bare), 0);
  EXPECT_EQ(EnvGetCycleTime(&bare), 0);
  // The client tick answers 1 only when the time of day changes.
  TestAct c;
  // The angle already stands on the start of phase 3, so the first tick enters it and turns the
  // code from 0 to 1; the second only moves the angle.
  c.env().nCurrentAngle = 160 * 128;
  EXPECT_EQ(EnvUpdate(&c.act, nullptr), 1);
  EXPECT_EQ(EnvUpdate(&c.act, nullptr), 0);
}

TEST(EnvCycleDeath, Fatals) {
  struct Case {
    const char* what;
    void (*call)();
  };
  // Static, because the cases are plain function pointers: a lambda that captured a local act
  // would not convert to one.
  static TestAct a;
  const Case cases[] = {
      {"server tick of no act", [] { EnvServerTick(nullptr, 0); }},
      {"client tick of no act", [] { EnvUpdate(nullptr, nullptr); }},
      {"time of day of no act", [] { EnvGetTimeOfDay(nullptr, nullptr); }},
      {"cycle state of no act", [] { EnvGetCycleState(nullptr, nullptr, nullptr, nullptr); }},
      {"darkness of no act", [] { EnvStartDarkCycle(nullptr); }},
      {"set on no act", [] { EnvSetTimeOfDay(nullptr, nullptr, 0, 0, 0); }},
      {"phase -1", [] { EnvSetTimeOfDay(&a.act, nullptr, -1, 0, 0); }},
      {"phase 6", [] { EnvSetTimeOfDay(&a.act, nullptr, 6, 0, 0); }},
      {"negative angle", [] { EnvSetTimeOfDay(&a.act, nullptr, 2, -1, 0); }},
      {"phase table 3", [] { EnvGetPhaseTable(3); }},
  };
  // Each call runs in a child process that must exit with 255, so nothing it does to the shared
  // act reaches the next case.
  for (const Case& c : cases) EXPECT_EXIT(c.call(), testing::ExitedWithCode(255), "") << c.what;
}

}  // namespace

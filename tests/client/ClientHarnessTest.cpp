#include "ClientHarness.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "Platform/PlatInput.h"
#include "Platform/PlatWindow.h"
#include "PlayKit.h"
#include "VqClient/UI/CmdTbl.h"

namespace vqtest {
namespace {

u32 OpenFiles() {
  u32 n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// The ids of one direction of a trace, in order.
std::vector<std::string> Ids(const std::string& trace, const std::string& direction) {
  std::vector<std::string> ids;
  std::istringstream in(trace);
  std::string frame, dir, id, hex;
  while (in >> frame >> dir >> id >> hex)
    if (dir == direction) ids.push_back(id);
  return ids;
}

HarnessOptions Seed(u32 seed) {
  HarnessOptions o;
  o.seed = seed;
  return o;
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(ClientHarness, TenStepsTracedOnBothSidesAndTheSidesAgree) {
  ClientHarness h;
  std::string why;
  ASSERT_TRUE(h.Start(Seed(7), &why)) << why;
  EXPECT_EQ(h.GameSteps(), 1u);
  EXPECT_EQ(h.Step(10), 10u);
  EXPECT_EQ(h.GameSteps(), 11u);
  // A state line for every step, each with the controlled unit in the town.
  EXPECT_EQ(Lines(h.State()), 11u);
  EXPECT_NE(h.State().find(" level 1 act 0 seed 0x"), std::string::npos) << h.State();

  const std::vector<std::string> sent = Ids(h.ClientTrace(), "c2s");
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "67");
  EXPECT_EQ(sent[1], "6b");
  std::string out;
  EXPECT_EQ(playkit::CompareTraces(h.ClientTrace(), h.ServerTrace(), &out), 0) << out;

  const HarnessFrame frame = h.Frame();
  EXPECT_EQ(frame.width, 640u);
  EXPECT_EQ(frame.height, 480u);
  EXPECT_EQ(frame.pixels.size(), size_t{640} * 480);
  EXPECT_EQ(frame.palette.size(), 1024u);
  // The frame read in place is the one copied.
  const HarnessFrameView view = h.FrameView();
  ASSERT_NE(view.pixels, nullptr);
  EXPECT_EQ(view.width, frame.width);
  EXPECT_EQ(view.height, frame.height);
  EXPECT_TRUE(std::equal(frame.pixels.begin(), frame.pixels.end(), view.pixels));
  EXPECT_TRUE(std::equal(frame.palette.begin(), frame.palette.end(), view.palette));

  const std::string server = h.DumpLevel(HarnessSide::kServer);
  EXPECT_EQ(server.rfind("level 1 ", 0), 0u) << server.substr(0, 200);
  EXPECT_EQ(server, h.DumpLevel(HarnessSide::kClient));
  EXPECT_EQ(h.Leave(), 0);
  // The leave and the server's last words come after the close.
  EXPECT_EQ(Ids(h.ClientTrace(), "c2s").back(), "69");
}

TEST(ClientHarness, NothingRunsOutsideASession) {
  ClientHarness h;
  EXPECT_EQ(h.Step(1), 0u);
  EXPECT_TRUE(h.ClientTrace().empty());
  EXPECT_FALSE(h.Post(PLAT_WM_CLOSE, 0, 0));
  EXPECT_EQ(h.Leave(), -1);
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(h.Step(0), 0u);
  ClientHarness second;
  std::string why;
  EXPECT_FALSE(second.Start({}, &why));
  EXPECT_EQ(why, "a session runs already");
  EXPECT_FALSE(h.Script({"at 10 close"}, &why));
  EXPECT_EQ(h.Leave(), 0);
  // After the end: no step, no message, no level, but the traces stay.
  EXPECT_EQ(h.Step(1), 0u);
  EXPECT_FALSE(h.Post(PLAT_WM_CLOSE, 0, 0));
  EXPECT_EQ(h.DumpLevel(HarnessSide::kClient), "");
  EXPECT_FALSE(h.ClientTrace().empty());
  EXPECT_EQ(h.Leave(), -1);
}

TEST(ClientHarness, RefusedOptionsAndScriptLinesStartNothing) {
  ClientHarness h;
  std::string why;
  struct Case {
    u32 gameType;
    const char* name;
    const char* charClass;
    const char* why;
  };
  const Case cases[] = {
      {2, "Hero", "ama", "game type 2"},
      {0, "Two words", "ama", "name \"Two words\""},
      {0, "", "ama", "name \"\""},
      {0, "Hero", "elf", "class elf"},
  };
  for (const Case& c : cases) {
    HarnessOptions o;
    o.gameType = c.gameType;
    o.name = c.name;
    o.charClass = c.charClass;
    EXPECT_FALSE(h.Start(o, &why));
    EXPECT_EQ(why, c.why);
    EXPECT_FALSE(h.Running());
  }
  EXPECT_FALSE(h.Script({"at 10 move 1 2", "at 20 jump"}, &why));
  EXPECT_EQ(why, "line 2: unknown event");
}

TEST(ClientHarness, APostedCloseSendsTheLeave) {
  ClientHarness h;
  ASSERT_TRUE(h.Start());
  ASSERT_EQ(h.Step(3), 3u);
  EXPECT_EQ(Ids(h.ClientTrace(), "c2s").back(), "6b");
  ASSERT_TRUE(h.Post(PLAT_WM_CLOSE, 0, 0));
  // The game ends on the server's answer: the steps stop short.
  EXPECT_LT(h.Step(100), 100u);
  EXPECT_FALSE(h.Running());
  EXPECT_EQ(Ids(h.ClientTrace(), "c2s").back(), "69");
  EXPECT_EQ(h.Leave(), 0);
}

// A click six squares east of the figure walks it there: the walk request is
// in the client's trace and the server's, and the figure keeps in step with
// the in-process server all the way.
TEST(ClientHarness, APostedClickWalksInStepWithTheServer) {
  ClientHarness h;
  ASSERT_TRUE(h.Start());
  ASSERT_EQ(h.Step(3), 3u);
  const u32 at = 416u | 268u << 16;
  ASSERT_TRUE(h.Post(PLAT_WM_MOUSEMOVE, 0, at));
  ASSERT_TRUE(h.Post(PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, at));
  ASSERT_EQ(h.Step(1), 1u);
  ASSERT_TRUE(h.Post(PLAT_WM_LBUTTONUP, 0, at));
  ASSERT_EQ(h.Step(40), 40u);
  const std::vector<std::string> sent = Ids(h.ClientTrace(), "c2s");
  EXPECT_NE(std::find(sent.begin(), sent.end(), "01"), sent.end()) << h.ClientTrace();
  EXPECT_NE(h.ServerTrace().find(" c2s 01 "), std::string::npos);
  EXPECT_EQ(h.SyncMismatches(), 0u);
  EXPECT_EQ(h.Leave(), 0);
}

TEST(ClientHarness, AScriptThatClosesEndsTheSession) {
  ClientHarness h;
  ASSERT_TRUE(h.Script({"# the window goes after two seconds", "at 2000 close"}));
  ASSERT_TRUE(h.Start());
  EXPECT_LT(h.Step(1000), 1000u);
  EXPECT_FALSE(h.Running());
  EXPECT_EQ(h.Step(1), 0u);
  EXPECT_EQ(h.Leave(), 0);
}

// The first session of a program opens what the process keeps (the game
// log among them); a session after it leaves the same open files behind. Each
// repeats the one before it to the frame: what a game leaves in the graphics
// front (its pacing, palette and colour tables) is not the next one's start.
TEST(ClientHarness, SessionsInTurnLeaveNothingAndRepeatEachOther) {
  std::string traces[3], states[3], levels[3];
  HarnessFrame frames[3];
  u32 files[3] = {};
  for (int run = 0; run < 3; ++run) {
    ClientHarness h;
    ASSERT_TRUE(h.Start(Seed(3)));
    ASSERT_EQ(h.Step(20), 20u);
    traces[run] = h.ClientTrace() + h.ServerTrace();
    states[run] = h.State();
    levels[run] = h.DumpLevel(HarnessSide::kClient);
    frames[run] = h.Frame();
    EXPECT_EQ(h.Leave(), 0);
    files[run] = OpenFiles();
  }
  EXPECT_EQ(files[1], files[2]);
  for (int run = 1; run < 3; ++run) {
    EXPECT_EQ(traces[run], traces[0]) << run;
    EXPECT_EQ(states[run], states[0]) << run;
    EXPECT_EQ(levels[run], levels[0]) << run;
    EXPECT_EQ(frames[run].palette, frames[0].palette) << run;
    EXPECT_TRUE(frames[run].pixels == frames[0].pixels) << run;
  }
}

// The keys rebound and saved in a session (the panel's accept writes the
// character's file and the install copy of the defaults) are not the next
// session's defaults: each session starts from the kit as it was made.
TEST(ClientHarness, KeysSavedInASessionStayInIt) {
  i16 before = -1;
  {
    ClientHarness h;
    ASSERT_TRUE(h.Start());
    before = KeyBindingGetKey(0, 0);
    const u32 other = before == 'Z' ? 'Y' : 'Z';
    u32 message = 0;
    KeyBindingsBeginEdit();
    ASSERT_EQ(KeyBindingSet(0, 0, other, &message), 1u);
    KeyBindingsCommitEdit();
    ASSERT_EQ(KeyBindingGetKey(0, 0), static_cast<i16>(other));
    EXPECT_EQ(h.Leave(), 0);
  }
  ClientHarness h;
  ASSERT_TRUE(h.Start());
  EXPECT_EQ(KeyBindingGetKey(0, 0), before);
  EXPECT_EQ(h.Leave(), 0);
}

TEST(ClientHarness, TheSeedReachesTheAct) {
  std::string acts[2];
  const u32 seeds[2] = {7, 8};
  for (int i = 0; i < 2; ++i) {
    ClientHarness h;
    ASSERT_TRUE(h.Start(Seed(seeds[i])));
    std::istringstream in(h.ClientTrace());
    std::string frame, dir, id, hex;
    while (in >> frame >> dir >> id >> hex)
      if (dir == "s2c" && id == "03") acts[i] = hex;
    EXPECT_EQ(h.Leave(), 0);
  }
  ASSERT_FALSE(acts[0].empty());
  EXPECT_NE(acts[0], acts[1]);
}

TEST(ClientHarness, SessionWithoutTapsKeepsNoTexts) {
  ClientHarness h;
  HarnessOptions bare;
  bare.taps = false;
  ASSERT_TRUE(h.Start(bare));
  EXPECT_EQ(h.Step(5), 5u);
  EXPECT_EQ(h.ClientTrace(), "");
  EXPECT_EQ(h.ServerTrace(), "");
  EXPECT_EQ(h.State(), "");
  EXPECT_EQ(h.Leave(), 0);
}

}  // namespace
}  // namespace vqtest

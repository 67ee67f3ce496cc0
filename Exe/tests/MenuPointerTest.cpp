// The launcher's menus under every renderer: a click on the middle of each
// button of the main menu and its second column, taken through SDL's event
// queue as a player's, presses that button (its screen opens), in a windowed
// start, a full-screen one on each GPU renderer, and the full-screen software
// renderer a start falls back to where OpenGL is missing or too old.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "LauncherLog.h"
#include "VqTest.h"

namespace {

struct Renderer {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> env;
  bool fallsBack;
  bool playsMovies;  // full-screen starts play the launcher's movies first
};
void PrintTo(const Renderer& r, std::ostream* os) { *os << r.name; }

// The player's steps: a click on a button's middle (its row's rectangle) or a
// key, and the screen the step opens. The credits, the cinematics and the
// TCP/IP screen leave by Escape.
struct Step {
  const char* screen;
  i32 x, y;    // the click, or
  i32 key;     // the key when x is 0
};
const Step kSteps[] = {
    {"gateways", 300, 278, 0},    {"main-menu", 329, 522, 0},  // the list's OK
    {"credits", 330, 515, 0},     {"main-menu", 0, 0, 27},
    {"cinematics", 470, 515, 0},  {"main-menu", 0, 0, 27},
    {"other-multiplayer", 400, 315, 0},
    {"tcpip", 400, 332, 0},       {"other-multiplayer", 0, 0, 27},
    {"main-menu", 400, 550, 0},   // its Cancel
    {"char-create", 400, 207, 0}, // Single Player, no save yet
    {"char-select", 97, 554, 0},  // the creation's Back
    {"main-menu", 97, 554, 0},    // the selection's Exit
    {nullptr, 400, 550, 0},       // Exit Game
};

std::string Script() {
  std::string s = "at 300 ldown\nat 310 lup\n";  // the title
  u32 t = 700;
  auto at = [&](const std::string& what) { s += "at " + std::to_string(t) + " " + what + "\n"; };
  for (const Step& p : kSteps) {
    if (p.x) {
      at("move " + std::to_string(p.x) + " " + std::to_string(p.y));
      t += 10;
      at("ldown");
      t += 10;
      at("lup");
    } else {
      at("key " + std::to_string(p.key));
      t += 10;
      at("keyup " + std::to_string(p.key));
    }
    t += 400;
  }
  return s;
}

class PointerMapping : public testing::TestWithParam<Renderer> {};

TEST_P(PointerMapping, AClickOnEachMenuButtonsMiddlePressesItInEveryRenderer) {
  const Renderer& c = GetParam();
  vqtest::TempRoot root;
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root.Install()}).exitCode, 0);
  const std::string script = root.Path() + "/script";
  vqtest::WriteText(script, c.playsMovies ? vqtest::PastTheMovies(Script()) : Script());
  std::vector<std::string> argv = {vqtest::BinDir() + "/Game", "-ns"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  std::vector<std::string> env = {"VHARUNE2_ROOT=" + root.Path(), "VHARUNE2_INSTALL_DIR=" + root.Install(),
                                  "VQ_TEST_CLOCK=1", "VQ_INPUT_SCRIPT=" + script};
  env.insert(env.end(), c.env.begin(), c.env.end());
  // No close in the script: only a press on Exit Game ends the run.
  const vqtest::RunResult r = vqtest::RunProgram(argv, env, "", 120);
  ASSERT_FALSE(r.timedOut) << "Exit Game was not pressed";
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = vqtest::GameLogText(root.Path());
  EXPECT_EQ(log.find("falling back") != std::string::npos, c.fallsBack) << log;
  std::string expected = "main-menu";
  for (const Step& p : kSteps)
    if (p.screen) expected += std::string(" ") + p.screen;
  const std::string screens = vqtest::LauncherScreens(log);
  const std::size_t menu = screens.find("main-menu");
  ASSERT_NE(menu, std::string::npos) << screens;
  EXPECT_EQ(screens.substr(menu), expected) << log;
  EXPECT_NE(log.find("Launcher: ends with mode 0"), std::string::npos) << log;
}

const Renderer kRenderers[] = {
    {"Gdi", {"-w"}, {"SDL_VIDEODRIVER=dummy"}, false, false},
    {"Glide", {"-3dfx"}, {"SDL_VIDEODRIVER=offscreen"}, false, true},
    {"Direct3D", {}, {"SDL_VIDEODRIVER=offscreen"}, false, true},
    // The full-screen software renderer, where no OpenGL starts at all, and
    // where the one there is too old (the failed context leaks inside the
    // OpenGL library, which is unloaded before the leak check can name it).
    {"DirectDrawWithoutOpenGl", {}, {"SDL_VIDEODRIVER=dummy"}, true, true},
    {"DirectDrawOnAnOldOpenGl",
     {},
     {"SDL_VIDEODRIVER=offscreen", "MESA_GL_VERSION_OVERRIDE=2.1",
      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:detect_stack_use_after_return=1"},
     true,
     true},
};
INSTANTIATE_TEST_SUITE_P(MenuButtons, PointerMapping, testing::ValuesIn(kRenderers),
                         [](const testing::TestParamInfo<Renderer>& i) { return std::string(i.param.name); });

}  // namespace

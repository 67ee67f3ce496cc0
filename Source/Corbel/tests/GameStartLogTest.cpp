// The game program's start with fresh per-user folders: its daily log, the
// install folder in the settings, appending on a second start and the
// clean-up of old logs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Platform/PlatTime.h"
#include "VqTest.h"

namespace {

namespace fs = std::filesystem;

// Builds an install folder with the vqdata tool, then runs the Game program twice as a child
// process against the same root. The environment variables point both runs at the fixture's
// folders, so the test reads their results straight from disk. Planted log files must be in place
// before the first run, and the first run's log text is kept to compare with the second.
std::string Today() {
  PlatLocalTime t;
  PlatGetLocalTime(&t);
  char b[16];
  std::snprintf(b, sizeof(b), "%02d%02d%02d", t.year % 100, t.month, t.day);
  return b;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class GameStart : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so Game never starts on a half-made
  // install.
  void SetUp() override {
    vqtest::RunResult made = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", m_root.Install()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  vqtest::RunResult Run() {
    return vqtest::RunProgram({vqtest::BinDir() + "/Game", "-w", "-modstate0"},
                              {"VHARUNE2_ROOT=" + m_root.Path(), "VHARUNE2_INSTALL_DIR=" + m_root.Install()});
  }
  vqtest::TempRoot m_root;
};

TEST_F(GameStart, TheDailyLogIsWrittenAndAppendedAndOldLogsGo) {
  std::string logs = m_root.Path() + "/state/GameLogs";
  fs::create_directories(logs);
  // The six digits are a yymmdd date: 090101 is in 2009 and 950101 in 1995. The other two files
  // lack a date, so they must survive.
  vqtest::WriteText(logs + "/Vq090101.txt", "an old log\n");
  vqtest::WriteText(logs + "/VqHACK950101.txt", "an old named log\n");
  vqtest::WriteText(logs + "/Vqnotes.txt", "not a dated log\n");
  vqtest::WriteText(logs + "/notes.txt", "unrelated\n");

  vqtest::RunResult first = Run();
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::string file = logs + "/Vq" + Today() + ".txt";
  ASSERT_TRUE(vqtest::Exists(file));
  std::string text = vqtest::ReadText(file);
  // Searching backwards from position 0 can only match at 0, so this checks that the file starts
  // with 63 dashes.
  EXPECT_EQ(text.rfind(std::string(63, '-') + "\n", 0), 0u) << text;
  EXPECT_EQ(Count(text, " Realm startup at "), 1u) << text;
  EXPECT_NE(text.find("Vharune II running under"), std::string::npos) << text;

  std::string store = vqtest::ReadText(m_root.Path() + "/config/user.reg");
  std::string install = m_root.Install();
  for (char& c : install)
    if (c == '/') c = '\\';
  EXPECT_NE(store.find("InstallPath=sz:" + install + "\\"), std::string::npos) << store;

  vqtest::RunResult second = Run();
  ASSERT_EQ(second.exitCode, 0) << second.err;
  std::string again = vqtest::ReadText(file);
  // The first run's text must remain as an untouched prefix.
  EXPECT_EQ(again.substr(0, text.size()), text);
  EXPECT_EQ(Count(again, " Realm startup at "), 2u);

  EXPECT_FALSE(vqtest::Exists(logs + "/Vq090101.txt"));
  EXPECT_FALSE(vqtest::Exists(logs + "/VqHACK950101.txt"));
  EXPECT_TRUE(vqtest::Exists(logs + "/Vqnotes.txt"));
  EXPECT_TRUE(vqtest::Exists(logs + "/notes.txt"));
}

}  // namespace

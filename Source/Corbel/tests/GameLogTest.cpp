// The game log: its file in the state folder with the start line, the line
// format and its cuts, what is dropped, and the profiling dump's rows.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "Corbel/Src/GameLog.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "VqTest.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
  EXPECT_EQ(at, text.size()) << "the last line has no newline";
  return out;
}

// The line without its local time "hh:mm:ss.mmm\t".
std::string Body(const std::string& line) {
  const std::string shape = "00:00:00.000\t";
  bool ok = line.size() >= shape.size();
  for (std::size_t i = 0; ok && i < shape.size(); ++i)
    ok = shape[i] == '0' ? std::isdigit(static_cast<unsigned char>(line[i])) != 0 : line[i] == shape[i];
  EXPECT_TRUE(ok) << line;
  return ok ? line.substr(shape.size()) : "";
}

class GameLog : public testing::Test {
 protected:
  void TearDown() override { GameLogEnable(0); }
  std::string File() const { return m_root.Path() + "/state/vqlog.txt"; }
  vqtest::TempRoot m_root;
};

TEST_F(GameLog, EnablingWritesTheStartLineInTheStateFolder) {
  GameLogWrite(1, 1, 1, 1, "x.cpp", 1, "dropped while closed");
  EXPECT_FALSE(vqtest::Exists(File()));
  GameLogEnable(1);
  ASSERT_TRUE(vqtest::Exists(File()));
  // Written at once, line by line.
  std::vector<std::string> lines = Lines(vqtest::ReadText(File()));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Body(lines[0]), "1\t8\t2\t524288\tGameLog.cpp\t00249\tLog Started");

  // A second open changes nothing.
  EXPECT_TRUE(GameLogOpen(PlatHostToGamePath(File()).c_str()));
  GameLogWrite(3, 4, 5, 6, "Source.cpp", 7, "x=%d %s", 5, "five");
  GameLogWrite(12, 0, 0, 123, std::string(60, 'f').c_str(), 123456, "long numbers");
  lines = Lines(vqtest::ReadText(File()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Body(lines[1]), "3\t4\t5\t06\tSource.cpp\t00007\tx=5 five");
  EXPECT_EQ(Body(lines[2]), "12\t0\t0\t123\t" + std::string(50, 'f') + "\t123456\tlong numbers");

  // A long message is cut; the newline stays.
  GameLogWrite(1, 2, 3, 4, "a.cpp", 9, "%s", std::string(1000, 'm').c_str());
  std::string text = vqtest::ReadText(File());
  lines = Lines(text);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3].size() + 1, GAME_LOG_LINE_SIZE - 1);
  EXPECT_EQ(lines[3].back(), 'm');

  // Disabled or closed, lines are dropped; enabling again empties the file.
  GameLogEnable(0);
  GameLogWrite(1, 1, 1, 1, "x.cpp", 1, "dropped");
  EXPECT_EQ(vqtest::ReadText(File()), text);
  EXPECT_TRUE(GameLogOpen(PlatHostToGamePath(File()).c_str()));  // open but not enabled
  GameLogWrite(1, 1, 1, 1, "x.cpp", 1, "dropped");
  EXPECT_EQ(vqtest::ReadText(File()), "");
  GameLogClose();
  GameLogEnable(1);
  EXPECT_EQ(Lines(vqtest::ReadText(File())).size(), 1u);
  GameLogClose();
  EXPECT_FALSE(GameLogOpen(PlatHostToGamePath(m_root.Path() + "/no/such/folder/log.txt").c_str()));
}

TEST_F(GameLog, TheProfilingDumpHasARowPerCounter) {
  GameLogEnable(1);
  ProfileDump();
  std::vector<std::string> lines = Lines(vqtest::ReadText(File()));
  const char* const names[PROFILE_COUNTER_COUNT] = {
      "Sample", "Server Loop", "Server Display", "Srv Process All Games", "-Srv Process Game",
      "-Srv Update Clients", "--Srv Process Units", "---Srv Player Do Mode", "---Srv Monster Do Mode",
      "----Srv Monster Awake", "----Srv Monster Run AI", "---Com Stats Calc All Outer",
      "----Com Stats Calc All Inner", "----Com Stats Calc All Test", "Srv Send All Msgs",
      "-Srv Send Client Packets", "Srv Process Msgs", "-Process Sys Message", "--Srv Join Game",
      "-Process Client Message", "--Srv Player Process Msg", "Com Find Path", "Com Path Step"};
  // The start line, the heading (its own newline leaves an empty line), the rows.
  ASSERT_EQ(lines.size(), 3u + PROFILE_COUNTER_COUNT);
  EXPECT_EQ(Body(lines[1]), "1\t2\t1\t524288\tGameLogProfile.cpp\t00078\tPROFILING DUMP FREQUENCY " +
                                std::to_string(PLAT_PERF_FREQUENCY) + ":");
  EXPECT_EQ(lines[2], "");
  for (u32 i = 0; i < PROFILE_COUNTER_COUNT; ++i) {
    char row[160];
    std::snprintf(row, sizeof(row), "FUNCTION: %30s, TIME %12d, COUNT %5d", names[i], 0, 0);
    EXPECT_EQ(Body(lines[3 + i]), std::string("1\t2\t1\t524288\tGameLogProfile.cpp\t00084\t") + row) << i;
  }
}

}  // namespace

/*
 * Checks how a start record is built: cleared, given its defaults, filled from the INI file, then
 * overridden by the command line. Load drives that whole path and returns the record by value, so
 * most tests just compare fields. The last two also call the switch search, the row search and the
 * parser directly, with buffers of their own, to pin row numbers and the limit on a word's length.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Exe/Options.h"
#include "VqTest.h"

namespace {

// The record with the INI file given as text (empty: no file) and a command line.
StartOptions Load(const std::string& ini, const char* commandLine) {
  vqtest::TempDir dir;
  // The path is handed over even when no file was written there, so an empty ini tests the start
  // with a missing INI file.
  std::string path = dir / "Vq.ini";
  if (!ini.empty()) vqtest::WriteText(path, ini);
  StartOptions o;
  std::memset(&o, 0xAB, sizeof(o));  // OptionsLoad must clear everything first
  OptionsLoadFrom(&o, commandLine, path.c_str());
  return o;
}

TEST(Options, DefaultsWithNoIniAndNoCommandLine) {
  StartOptions o = Load("", "");
  EXPECT_EQ(o.amazon, 1);
  EXPECT_EQ(o.act, 1u);
  // Every other byte of the record is zero.
  StartOptions expect;
  // memcmp also compares padding bytes, so the expected record is cleared as raw memory before its
  // two defaults are set.
  std::memset(&expect, 0, sizeof(expect));
  expect.amazon = 1;
  expect.act = 1;
  EXPECT_EQ(std::memcmp(&o, &expect, sizeof(o)), 0);
}

TEST(Options, CommandLineSwitches) {
  // A row's check captures nothing, so it converts to a plain function pointer. The narrow fields
  // wrap: 70000 - 65536 = 4464 for joinId, and 300 - 256 = 44 for cTemp.
  struct Case {
    const char* line;
    bool (*check)(const StartOptions&);
    const char* what;
  } cases[] = {
      {"-w -ns", [](const StartOptions& o) { return o.window == 1 && o.noSound == 1; }, "w and ns"},
      {"-nosound", [](const StartOptions& o) { return o.noSound == 1 && o.window == 0; }, "nosound is NOSOUND"},
      {"-windowed", [](const StartOptions& o) { return o.window == 1; }, "windowed row"},
      {"-gamma 120", [](const StartOptions& o) { return o.gamma == 120; }, "value after blank"},
      {"-GAMMA:120", [](const StartOptions& o) { return o.gamma == 120; }, "value after colon, any case"},
      {"-gamma120", [](const StartOptions& o) { return o.gamma == 120; }, "value right after the switch"},
      {"-st", [](const StartOptions& o) { return std::strcmp(o.serverIp, "t") == 0; }, "s with value t"},
      {"-joinid 70000", [](const StartOptions& o) { return o.joinId == 4464 && o.gameName[0] == 0; }, "low 16 bits"},
      {"-ctemp 300", [](const StartOptions& o) { return o.cTemp == 44; }, "low 8 bits"},
      {"-name Ab-cd -txt", [](const StartOptions& o) { return std::strcmp(o.name, "Ab") == 0 && o.txt == 1; },
       "a dash ends a value"},
      {"-name Some-ns", [](const StartOptions& o) { return std::strcmp(o.name, "Some") == 0 && o.noSound == 1; },
       "the part after the dash is a switch of its own"},
      {"-bogus -zz -act 3", [](const StartOptions& o) { return o.act == 3; }, "unknown switches are ignored"},
      {"-gamename 123456789012345678901234567890",
       [](const StartOptions& o) { return std::string(o.gameName) == "12345678901234567890123"; }, "text cut to 23"},
      {"-seed 12a", [](const StartOptions& o) { return o.seed == 12; }, "numbers as atoi reads them"},
      {"-fr", [](const StartOptions& o) { return o.frameRate == 0; }, "no value reads 0"},
      {"-srvthreads 4", [](const StartOptions& o) { return o.srvThreads == 4 && o.serverIp[0] == 0; },
       "srvthreads is not s with a value"},
      {"-", [](const StartOptions& o) { return o.amazon == 1; }, "a lone dash"},
  };
  for (const Case& c : cases) {
    StartOptions o = Load("", c.line);
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
    EXPECT_TRUE(c.check(o)) << c.what << ": " << c.line;
  }
}

TEST(Options, IniFirstThenCommandLine) {
  const char* ini =
      "[VIDEO]\r\nGAMMA=80\r\nWINDOW=1\r\n[NETWORK]\r\nGAMENAME=abcdefghijklmnopqrstuvwxyzABCD\r\n"
      "SERVERIP=10.0.0.1\r\n[CHARACTER]\r\nAMAZON=0\r\n[DEBUG]\r\nNOSOUND=1\r\n";
  StartOptions fromIni = Load(ini, "");
  EXPECT_EQ(fromIni.gamma, 80u);
  EXPECT_EQ(fromIni.window, 1);
  EXPECT_EQ(fromIni.amazon, 0);
  EXPECT_EQ(fromIni.noSound, 1);
  EXPECT_STREQ(fromIni.gameName, "abcdefghijklmnopqrstuvw");  // 30 characters stored as 23
  EXPECT_STREQ(fromIni.serverIp, "10.0.0.1");

  // The command line replaces gamma and serverIp but leaves window at the INI's 1, since no switch
  // names it.
  StartOptions both = Load(ini, "-gamma 150 -s 192.168.1.2");
  EXPECT_EQ(both.gamma, 150u);
  EXPECT_STREQ(both.serverIp, "192.168.1.2");
  EXPECT_EQ(both.window, 1);
}

// comInt is a pointer, so a number read from text would turn into an address. Both sources offer
// one, and it must stay null.
TEST(Options, HostInterfaceIsNeverTakenFromInput) {
  StartOptions o = Load("[NETWORK]\r\nCOMINT=4096\r\n", "-comint 8192");
  EXPECT_EQ(o.comInt, nullptr);
}

TEST(Options, FindSwitchPrefersTheLongestPrefix) {
  char word[256], value[256];
  EXPECT_EQ(OptionsFindSwitch(word, "windowed", value), 3);
  EXPECT_STREQ(word, "windowed");
  // The trailing x no longer fits row 3, so the search falls back to the shorter row 2 and hands
  // the rest of the word over as its value.
  EXPECT_EQ(OptionsFindSwitch(word, "windowx", value), 2);
  EXPECT_STREQ(value, "x");
  EXPECT_EQ(OptionsFindSwitch(word, "qqq", value), -1);
  EXPECT_EQ(OptionsFindRow("ns"), 45);
  EXPECT_EQ(OptionsFindRow("NS"), -1);  // the row search itself is case-sensitive
}

TEST(Options, AWordOf256CharactersIsRefusedAfterTheSwitchesBeforeIt) {
  vqtest::TempDir dir;
  const std::string ini = dir / "Vq.ini";
  StartOptions o;
  const std::string line = "-w -" + std::string(256, 'a') + " -ns";
  const char* bad = nullptr;
  std::memset(&o, 0, sizeof(o));
  EXPECT_FALSE(OptionsParseCommandLine(line.c_str(), &o, &bad));
  // Offset 4 is the first character after the second dash, so bad points into the caller's line at
  // the refused word.
  EXPECT_EQ(bad, line.c_str() + 4);
  EXPECT_EQ(o.window, 1);
  // Parsing stops at the refused word: -w before it took effect, -ns after it did not.
  EXPECT_EQ(o.noSound, 0);
  EXPECT_FALSE(OptionsLoadFrom(&o, line.c_str(), ini.c_str()));
  char word[256], value[256];
  EXPECT_EQ(OptionsFindSwitch(word, std::string(300, 'w').c_str(), value), OPTION_WORD_TOO_LONG);
  // 255 characters and the terminator fill the 256 bytes exactly, and the -w behind them shows
  // that parsing went on.
  const std::string fits = "-" + std::string(255, 'a') + "-w";
  EXPECT_TRUE(OptionsLoadFrom(&o, fits.c_str(), ini.c_str()));
  EXPECT_EQ(o.window, 1);
}

}  // namespace

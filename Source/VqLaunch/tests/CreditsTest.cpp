// The credits screen: the file's three encodings, the line rules that fill
// the columns, and the screen that rolls the kit's credits and goes back to
// the main menu by itself or by Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LaunchFixture.h"
#include "VqLaunch/Src/Credits.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "kit/Kit.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

std::vector<u8> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<u8> Wide(const std::u16string& s, bool little) {
  std::vector<u8> out = little ? std::vector<u8>{0xFF, 0xFE} : std::vector<u8>{0xFE, 0xFF};
  for (char16_t c : s) {
    const u8 low = static_cast<u8>(c & 0xFF), high = static_cast<u8>(c >> 8);
    out.push_back(little ? low : high);
    out.push_back(little ? high : low);
  }
  return out;
}

// The non-empty lines of a column after the lead-in, as "TEXT/COLOUR".
std::vector<std::string> Shown(const std::vector<CreditsLine>& column) {
  std::vector<std::string> out;
  for (std::size_t i = 50; i < column.size(); ++i)
    if (!column[i].text.empty())
      out.push_back(std::string(column[i].text.begin(), column[i].text.end()) + "/" +
                    std::to_string(column[i].color));
  return out;
}

CreditsColumns Layout(const std::string& file) {
  const std::vector<u8> b = Bytes(file);
  return CreditsLayout(CreditsDecode(b.data(), static_cast<u32>(b.size())));
}

TEST(CreditsFile, EveryEncodingGivesTheSameText) {
  const std::u16string text = u"*Head\r\nRole\r\nName \u00e9\r\n";
  const std::vector<u8> single = Bytes("*Head\r\nRole\r\nName \xe9\r\n");
  const std::vector<u8> little = Wide(text, true), big = Wide(text, false);
  const std::u16string a = CreditsDecode(single.data(), static_cast<u32>(single.size()));
  EXPECT_EQ(a, CreditsDecode(little.data(), static_cast<u32>(little.size())));
  EXPECT_EQ(a, CreditsDecode(big.data(), static_cast<u32>(big.size())));
  EXPECT_EQ(a, std::u16string(u"*Head\0\0Role\0\0Name \u00e9\0\0", 21));
  // Two bytes or less hold nothing, a mark alone too.
  for (const std::vector<u8>& tiny : {Bytes(""), Bytes("ab"), std::vector<u8>{0xFF, 0xFE}})
    EXPECT_TRUE(CreditsDecode(tiny.data(), static_cast<u32>(tiny.size())).empty());
}

TEST(CreditsFile, TheLineRulesFillTheColumns) {
  const struct {
    const char* file;
    std::vector<std::string> first, second, centre;
  } cases[] = {
      // A line and an empty one: centred.
      {"Alone\r\n\r\n", {}, {}, {"Alone/4"}},
      // Two letter-led lines: one entry over both side columns.
      {"Role\r\nName\r\n", {"Role/4"}, {"Name/4"}, {}},
      // An empty line where an entry must start ends the text.
      {"Role\r\nName\r\n\r\nLater\r\n\r\n", {"Role/4"}, {"Name/4"}, {}},
      {"Role\r\nName\r\n1999\r\nLater\r\n\r\n", {"Role/4"}, {"Name/4"}, {}},
      // A heading, centred in its own colour, and the entries under it.
      {"*Head\r\nRole\r\nName\r\nAlone\r\n\r\n", {"Role/4"}, {"Name/4"}, {"Head/1", "Alone/4"}},
      // A heading cuts an entry short: its first line is centred.
      {"Alone\r\n*Head\r\n", {}, {}, {"Alone/4", "Head/1"}},
      // Line feeds alone: the reader steps over two characters, eating the
      // next line's first.
      {"Role\nName\nNext\n\n", {"Role/4"}, {"ame/4"}, {"ext/4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const CreditsColumns out = Layout(c.file);
    EXPECT_EQ(Shown(out.first), c.first);
    EXPECT_EQ(Shown(out.second), c.second);
    EXPECT_EQ(Shown(out.centre), c.centre);
    // The columns stay level, so an entry's two halves share a row.
    EXPECT_EQ(out.first.size(), out.second.size());
    EXPECT_EQ(out.first.size(), out.centre.size());
  }
  // Both halves of an entry sit on the same row, beside the centre's spacer.
  const CreditsColumns two = Layout("*Head\r\nRole\r\nName\r\n");
  std::size_t row = 0;
  while (row < two.first.size() && two.first[row].text.empty()) ++row;
  ASSERT_LT(row, two.first.size());
  EXPECT_EQ(two.second[row].text, u"Name");
  EXPECT_TRUE(two.centre[row].text.empty());
}

class Credits : public launchtest::Toolkit {
 protected:
  static std::vector<std::u16string> Column(u32 index) {
    std::vector<std::u16string> out;
    u32 seen = 0;
    for (u32 i = 0; i < MenuScreenControlCount(); ++i) {
      ControlRecord* c = MenuScreenControl(i);
      if (c->eType != VqWIN_TEXTBOX || seen++ != index) continue;
      for (i32 l = 0; l < VqWinTextBoxGetLineCount(c); ++l) {
        const char16_t* t = VqWinTextBoxGetCellText(c, l, 0);
        if (t && *t) out.push_back(t);
      }
    }
    return out;
  }
};

TEST_F(Credits, TheKitsCreditsRollAndTheMenuComesBackByItself) {
  StartToolkit();
  CreditsOpen();
  EXPECT_NE(Log().find("Launcher: screen credits"), std::string::npos);
  EXPECT_EQ(Column(0).front(), u"Game design");
  EXPECT_EQ(Column(1).front(), u"The founding engineers");
  EXPECT_EQ(Column(2).front(), u"The Sample Kit");
  EXPECT_EQ(Column(2).back(), u"The End");
  const i32 end = CreditsEndPosition();
  EXPECT_EQ(CreditsCentreTopLine(), 20);
  EXPECT_GT(end, 30);
  // The roll moves the top line on; the menu opens within ten lines of the end.
  RunFor(5000);
  const i32 rolled = CreditsCentreTopLine();
  EXPECT_GT(rolled, 20);
  EXPECT_EQ(Count(Log(), "Launcher: screen main-menu"), 0u);
  RunFor(600000);
  EXPECT_EQ(Count(Log(), "Launcher: screen main-menu"), 1u);
  const std::size_t ended = Log().find("Launcher: credits end");
  ASSERT_NE(ended, std::string::npos);
  EXPECT_LT(ended, Log().find("Launcher: screen main-menu")) << "the end, then the menu";
}

// The kit's credits in either 16-bit order draw the very frames the single
// bytes draw; an empty file leaves the main menu up with a line saying so.
TEST_F(Credits, TheKitsEncodingsDrawAlikeAndAnEmptyFileKeepsTheMenu) {
  const struct {
    const char* broken;  // null: the harness's own kit
    bool rolls;
  } kits[] = {{nullptr, true}, {"credits-utf16le", true}, {"credits-utf16be", true}, {"credits-empty", false}};
  std::vector<std::string> first;
  for (const auto& k : kits) {
    SCOPED_TRACE(k.broken ? k.broken : "single bytes");
    std::string dir = VQ_HARNESS_KIT, why;
    if (k.broken) {
      dir = s_root->Path() + "/" + k.broken;
      ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", dir, &why, k.broken)) << why;
    }
    VqWinCloseDataArchives();
    PlatSetInstallFolder(dir.c_str());
    ASSERT_EQ(VqWinOpenDataArchives(), 1u);
    StartToolkit();
    const std::size_t logStart = Log().size();
    vqgfxtest::RecordingClear();
    CreditsOpen();
    RunFor(3000);
    const std::string log = Log().substr(logStart);
    if (k.rolls) {
      EXPECT_EQ(Column(2).front(), u"The Sample Kit");
      const std::vector<std::string> drawn = vqgfxtest::RecordingLog();
      ASSERT_GT(drawn.size(), 100u);
      if (first.empty())
        first = drawn;
      else
        EXPECT_TRUE(drawn == first) << "the frames differ from the single bytes' (" << drawn.size() << " calls against "
                                    << first.size() << ")";
      EXPECT_EQ(Count(log, "Launcher: screen main-menu"), 0u);
    } else {
      EXPECT_NE(log.find("Credits.txt holds no text"), std::string::npos) << log;
      EXPECT_EQ(Count(log, "Launcher: screen main-menu"), 1u);
    }
    TearDown();
    SetUp();
  }
  VqWinCloseDataArchives();
  PlatSetInstallFolder(VQ_HARNESS_KIT);
  ASSERT_EQ(VqWinOpenDataArchives(), 1u);
}

TEST_F(Credits, EscapeGoesBackToTheMainMenu) {
  StartToolkit("at 500 key 27\n");
  CreditsOpen();
  RunFor(1000);
  EXPECT_EQ(Count(Log(), "Launcher: screen main-menu"), 1u);
  EXPECT_EQ(Count(Log(), "Launcher: credits end"), 0u) << "back, not rolled through";
  EXPECT_EQ(CreditsEndPosition(), 0);
}

}  // namespace

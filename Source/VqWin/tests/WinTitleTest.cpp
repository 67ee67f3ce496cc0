// Character titles by class, progress and the hardcore and expansion marks.
#include <gtest/gtest.h>

#include "VqWin/Src/VqWinTitle.h"

namespace {

// Runs combinations of class, progress and flags through the title lookup and compares the text
// exactly, trailing space included; "no title" must be an empty string, not null.
TEST(WinTitle, ProgressPicksTheTierAndHardcoreTheHarderRow) {
  struct Case {
    u32 cls, progress;
    BOOL hardcore, expansion;
    const char* title;
  } cases[] = {
      {0, 8, 0, 0, "Lady "},      {4, 8, 1, 0, "Duke "},      {4, 3, 1, 0, ""},
      {3, 15, 0, 1, "Patriarch "}, {3, 15, 1, 1, "Guardian "}, {6, 4, 0, 0, "Dame "},
      {2, 4, 0, 0, "Sir "},       {2, 4, 0, 1, ""},           {9, 12, 1, 0, "Queen "},
      {1, 10, 0, 1, "Champion "}, {1, 9, 0, 1, "Slayer "},    {5, 200, 0, 0, "Baron "},
  };
  // The expansion flag moves the thresholds: class 2 at progress 4 is "Sir " without it and
  // untitled with it.
  for (const Case& c : cases)
    EXPECT_STREQ(VqWinGetCharacterTitle(c.cls, c.progress, c.hardcore, c.expansion), c.title)
        << c.cls << " " << c.progress << " " << c.hardcore << c.expansion;
  EXPECT_STREQ(VqWinGetTitleString(0, 7, 0), "");
  EXPECT_STREQ(VqWinGetTitleString(0, 0, 1), "");
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "Platform/PlatError.h"
#include "Platform/PlatPath.h"
#include "VqTest.h"

namespace {

TEST(PlatPath, ExistingComponentsAreFoundWithoutCase) {
  vqtest::TempDir dir;
  vqtest::WriteText(dir / "Data/Global/Excel/Levels.txt", "x");
  std::string base = PlatHostToGamePath(dir.Path());
  struct Case {
    const char* game;
    const char* host;
  } cases[] = {
      {"\\DATA\\GLOBAL\\EXCEL\\LEVELS.TXT", "/Data/Global/Excel/Levels.txt"},
      {"\\data\\global\\excel\\levels.txt", "/Data/Global/Excel/Levels.txt"},
      {"\\Data/Global\\\\Excel\\.\\Levels.txt", "/Data/Global/Excel/Levels.txt"},
      {"\\DATA\\GLOBAL\\NewFolder\\New.TXT", "/Data/Global/NewFolder/New.TXT"},  // the new tail is kept as written
      {"\\data\\", "/Data/"},
  };
  for (const Case& c : cases) {
    std::string got = PlatPathToHost((base + c.game).c_str());
    EXPECT_EQ(got, dir.Path() + c.host) << c.game;
  }
}

TEST(PlatPath, RefusesWhatCouldLeaveItsFolder) {
  struct Case {
    const char* path;
    u32 flags;
    u32 error;
  } cases[] = {
      {"data\\..\\..\\etc\\passwd", 0, PLAT_ERROR_BAD_PATHNAME},
      {"..", 0, PLAT_ERROR_BAD_PATHNAME},
      {"\\etc\\passwd", PLAT_PATH_UNTRUSTED, PLAT_ERROR_BAD_PATHNAME},
      {"/etc/passwd", PLAT_PATH_UNTRUSTED, PLAT_ERROR_BAD_PATHNAME},
      {"C:\\x", PLAT_PATH_UNTRUSTED, PLAT_ERROR_BAD_PATHNAME},
  };
  for (const Case& c : cases) {
    char out[PLAT_MAX_PATH];
    PlatSetLastError(0);
    EXPECT_FALSE(PlatPathToHost(c.path, out, sizeof(out), c.flags)) << c.path;
    EXPECT_EQ(PlatGetLastError(), c.error) << c.path;
  }
  EXPECT_TRUE(PlatPathIsSafeRelative("data\\global\\x..y.txt"));
  EXPECT_FALSE(PlatPathIsSafeRelative("\\abs"));
}

TEST(PlatPath, LongPathsAreRefusedNotCut) {
  std::string p259(259, 'a'), p260(260, 'a');
  char out[400];
  EXPECT_TRUE(PlatPathToHost(p259.c_str(), out, sizeof(out)));
  EXPECT_FALSE(PlatPathToHost(p260.c_str(), out, sizeof(out)));
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_FILENAME_EXCED_RANGE);
  char tiny[4];
  EXPECT_FALSE(PlatPathToHost("abcdef", tiny, sizeof(tiny)));
  EXPECT_EQ(tiny[0], 0);
}

}  // namespace

#include <dirent.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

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

// The lookup, step by step: an lstat per part, a folder scan for a part not
// there as given, the rest kept as given from the first part found neither way.
std::string WalkPerPart(const std::string& host, bool* complete) {
  std::vector<std::string> parts;
  for (std::size_t i = 1; i <= host.size();) {
    std::size_t j = host.find('/', i);
    if (j == std::string::npos) j = host.size();
    if (j > i) parts.push_back(host.substr(i, j - i));
    i = j + 1;
  }
  std::string cur = "/";
  bool resolving = true;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    std::string next = parts[k];
    struct stat st;
    if (resolving && lstat((cur + next).c_str(), &st) != 0) {
      resolving = false;
      if (DIR* d = opendir(cur.c_str())) {
        while (dirent* e = readdir(d))
          if (strcasecmp(e->d_name, next.c_str()) == 0) {
            next = e->d_name;
            resolving = true;
            break;
          }
        closedir(d);
      }
    }
    cur += next;
    if (k + 1 < parts.size()) cur += '/';
  }
  *complete = resolving;
  return cur;
}

TEST(PlatPath, TheLookupAgreesWithAStepByStepWalk) {
  vqtest::TempDir dir;
  vqtest::WriteText(dir / "Data/Global/Excel/Levels.txt", "x");
  vqtest::WriteText(dir / "Data/Global/Tiles/Act1/Maze/c01.vpm", "x");
  vqtest::WriteText(dir / "Data/plain", "x");
  ASSERT_EQ(symlink("Global", (dir.Path() + "/Data/Linked").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir.Path() + "/Data/Dangling").c_str()), 0);
  const char* cases[] = {
      "/Data/Global/Excel/Levels.txt",        // all there as given
      "/DATA/GLOBAL/EXCEL/LEVELS.TXT",        // every part in another case
      "/Data/Global/TILES/Act1/Maze/c01.vpm", // one part in the middle
      "/Data/Global/Tiles/act1/maze/C01.VPM", // the last three
      "/Data/Global/TILES/Act1/Maze/c02.vpm", // a missing file under a mended part
      "/DATA/GLOBAL/Missing/Act1/x.txt",      // a missing folder, the rest kept as given
      "/data/linked/excel/levels.txt",        // through a link to a folder
      "/Data/Linked/EXCEL/levels.txt",
      "/Data/Dangling/x.txt",                 // a link to nothing
      "/Data/plain/x.txt",                    // a file taken for a folder
      "/Data/PLAIN",
      "/Data",
  };
  std::string base = PlatHostToGamePath(dir.Path());
  // Forwards and backwards: where one lookup stopped is the next one's first guess.
  const std::size_t count = sizeof(cases) / sizeof(cases[0]);
  for (std::size_t i = 0; i < 2 * count; ++i) {
    const char* c = cases[i < count ? i : 2 * count - 1 - i];
    bool want = false, got = true;
    std::string expected = WalkPerPart(dir.Path() + c, &want);
    EXPECT_EQ(PlatPathToHost((base + PlatHostToGamePath(c)).c_str(), 0, &got), expected) << c;
    EXPECT_EQ(got, want) << c;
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

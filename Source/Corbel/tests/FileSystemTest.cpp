/*
 * Checks how the game finds, creates and moves its folders and opens its files, by passing
 * backslash paths to the functions and then looking at the result on the host through
 * std::filesystem. Game() turns host paths into that form, and RegString() reads back the settings
 * in which chosen folders are remembered between calls. Tests that ask for install, user or save
 * folders need a vqtest::TempRoot first, since the answers lie under it. The save path tests build
 * on the rest: an old folder is moved into the new root as a whole or stays in use, and only a
 * finished choice is stored.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatRegistry.h"
#include "Tessel/KReg.h"
#include "VqTest.h"

namespace {

namespace fs = std::filesystem;

std::string Game(const std::string& host) { return PlatHostToGamePath(host); }

std::string RegString(const char* name, u32 flags = 0) {
  char out[1024] = {};
  if (!KRegLoadString("Vharune II", name, flags, out, sizeof(out))) return "<none>";
  return out;
}

TEST(FileSystemPaths, AppendBackslash) {
  char buf[260];
  std::memset(buf, 'a', 259);
  buf[259] = 0;
  EXPECT_FALSE(SysAppendBackslash(buf, 260));  // 259 characters: no room
  // 258 characters, the backslash and the closing zero fill the 260 bytes exactly.
  buf[258] = 0;
  EXPECT_TRUE(SysAppendBackslash(buf, 260));
  EXPECT_EQ(std::strlen(buf), 259u);
  EXPECT_EQ(buf[258], '\\');
  std::strcpy(buf, "x\\");
  // The text already ends in a backslash, so nothing is added and its own 3 bytes are enough.
  EXPECT_TRUE(SysAppendBackslash(buf, 3));
  EXPECT_STREQ(buf, "x\\");
  // An empty text gets its backslash too, which takes 2 bytes with the closing zero.
  buf[0] = 0;
  EXPECT_TRUE(SysAppendBackslash(buf, 2));
  EXPECT_STREQ(buf, "\\");
  EXPECT_FALSE(SysAppendBackslash(nullptr, 10));
  EXPECT_FALSE(SysAppendBackslash(buf, 0));
}

TEST(FileSystemPaths, DirectoryTrees) {
  vqtest::TempDir dir;
  std::string base = Game(dir.Path());
  EXPECT_TRUE(FileCreateDirectoryTree((base + "\\a\\b\\c").c_str()));
  EXPECT_TRUE(fs::is_directory(dir / "a/b"));
  EXPECT_FALSE(fs::exists(dir / "a/b/c"));  // the last part is a file name
  EXPECT_TRUE(FileCreateDirectoryTree((base + "\\x\\y\\").c_str()));
  EXPECT_TRUE(fs::is_directory(dir / "x/y"));
  EXPECT_TRUE(FileCreateDirectoryTree((base + "\\a\\b\\file.txt").c_str()));  // all there already
  // A plain file where a folder is needed must fail the call, as nothing can be created below it.
  vqtest::WriteText(dir / "plain", "x");
  EXPECT_FALSE(FileCreateDirectoryTree((base + "\\plain\\sub\\f").c_str()));
  // 300 characters are more than the 255 bytes that common file systems allow for one name.
  EXPECT_FALSE(FileCreateDirectoryTree((base + "\\" + std::string(300, 'q') + "\\f").c_str()));
  EXPECT_FALSE(FileCreateDirectoryTree(""));
  EXPECT_FALSE(FileCreateDirectoryTree(nullptr));
}

TEST(FileSystemPaths, ProgramAndInstallFolders) {
  vqtest::TempRoot root;
  char program[260], install[260];
  ASSERT_TRUE(SysGetProgramFolder(program, sizeof(program)));
  std::string exe = PlatHostToGamePath(PlatGetFolder(PLAT_FOLDER_EXE)) + "\\";
  EXPECT_EQ(std::string(program), exe);
  EXPECT_FALSE(SysGetProgramFolder(program, 3));

  // A setting naming another folder wins and is stored.
  ASSERT_TRUE(SysGetInstallPath(install, sizeof(install)));
  EXPECT_EQ(std::string(install), Game(root.Install()) + "\\");
  EXPECT_EQ(RegString("InstallPath"), Game(root.Install()) + "\\");

  // Without it: a stored folder that exists is used as it is.
  PlatSetInstallFolder(PlatGetFolder(PLAT_FOLDER_EXE).c_str());
  std::string other = Game(root.Path()) + "\\";
  KRegSaveString("Vharune II", "InstallPath", 0, other.c_str());
  ASSERT_TRUE(SysGetInstallPath(install, sizeof(install)));
  EXPECT_EQ(std::string(install), other);
  // A stored folder that was removed gives way to the program's folder, rewritten.
  KRegSaveString("Vharune II", "InstallPath", 0, (Game(root.Path()) + "\\gone\\").c_str());
  ASSERT_TRUE(SysGetInstallPath(install, sizeof(install)));
  EXPECT_EQ(std::string(install), exe);
  EXPECT_EQ(RegString("InstallPath"), exe);
}

TEST(FileSystemPaths, UserFolders) {
  vqtest::TempRoot root;
  // The results differ in their ending: the maker's data folder and the documents folder end in a
  // backslash, the known save folder and the save root do not. Code that appends a file name has
  // to allow for that.
  char out[260];
  ASSERT_TRUE(SysGetMakerAppDataPath(out, sizeof(out)));
  EXPECT_EQ(std::string(out), Game(root.Path()) + "\\data\\Quarrow Entertainment\\");
  // Asking for the path also creates the folder.
  EXPECT_TRUE(fs::is_directory(root / "data/Quarrow Entertainment"));
  ASSERT_TRUE(SysGetKnownSaveFolder(out, sizeof(out)));
  EXPECT_EQ(std::string(out), Game(root.Path()) + "\\data");
  ASSERT_TRUE(SysGetUserSaveRoot(out, sizeof(out)));
  EXPECT_EQ(std::string(out), Game(root.Path()) + "\\data\\save");
  ASSERT_TRUE(SysGetUserDocumentsFolder(out, sizeof(out)));
  EXPECT_EQ(std::string(out), Game(root.Path()) + "\\state\\");
  EXPECT_FALSE(SysGetUserSaveRoot(out, 10));  // refused, never cut
  EXPECT_FALSE(SysGetUserSaveRoot(out, 0));
}

TEST(FileSystemDeathTest, ANullSaveRootBufferIsFatal) {
  // A short buffer is answered with false, a null one ends the process with code 255. The check
  // runs in a child, so the other tests go on; the empty pattern accepts whatever it prints.
  EXPECT_EXIT(SysGetUserSaveRoot(nullptr, 10), testing::ExitedWithCode(255), "");
}

// The results seen here: 2 when the source moved completely or did not exist, 1 when the move was
// refused and nothing moved, 3 when a part moved and a part stayed, 0 when an empty folder met an
// existing one.
TEST(FileSystemMove, MoveTreeResults) {
  vqtest::TempDir dir;
  std::string g = Game(dir.Path());
  auto p = [&](const std::string& rel) { return dir / rel; };
  // Names are written with slashes in the test and turned round here, so p() and gp() give the
  // host and the game form of the same file.
  auto gp = [&](const std::string& rel) {
    std::string s = g + "\\" + rel;
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  };

  // A file moves; its target folder is created.
  vqtest::WriteText(p("f1"), "one");
  EXPECT_EQ(SysMoveTree(gp("f1").c_str(), gp("to/deep/f1").c_str()), 2u);
  EXPECT_EQ(vqtest::ReadText(p("to/deep/f1")), "one");
  // Nothing to move.
  EXPECT_EQ(SysMoveTree(gp("missing").c_str(), gp("to/missing").c_str()), 2u);
  // A file is never replaced.
  vqtest::WriteText(p("f2"), "new");
  vqtest::WriteText(p("to/f2"), "old");
  EXPECT_EQ(SysMoveTree(gp("f2").c_str(), gp("to/f2").c_str()), 1u);
  EXPECT_EQ(vqtest::ReadText(p("to/f2")), "old");
  EXPECT_EQ(vqtest::ReadText(p("f2")), "new");
  // A folder merges into an existing one; the clash stays behind.
  fs::create_directories(p("src/sub"));
  vqtest::WriteText(p("src/a"), "a");
  vqtest::WriteText(p("src/sub/b"), "b");
  vqtest::WriteText(p("src/clash"), "mine");
  fs::create_directories(p("dst"));
  vqtest::WriteText(p("dst/clash"), "theirs");
  EXPECT_EQ(SysMoveTree(gp("src").c_str(), gp("dst").c_str()), 3u);
  EXPECT_EQ(vqtest::ReadText(p("dst/a")), "a");
  EXPECT_EQ(vqtest::ReadText(p("dst/sub/b")), "b");
  EXPECT_EQ(vqtest::ReadText(p("dst/clash")), "theirs");
  EXPECT_EQ(vqtest::ReadText(p("src/clash")), "mine");
  // The subfolder is removed once merging has emptied it, while src itself has to stay because the
  // clashing file is still in it.
  EXPECT_FALSE(fs::exists(p("src/sub")));
  // An empty folder into an existing one moves nothing and is removed.
  fs::create_directories(p("empty"));
  EXPECT_EQ(SysMoveTree(gp("empty").c_str(), gp("dst").c_str()), 0u);
  EXPECT_FALSE(fs::exists(p("empty")));
  // A whole folder moves at once when the target does not exist.
  fs::create_directories(p("whole/in"));
  vqtest::WriteText(p("whole/in/c"), "c");
  EXPECT_EQ(SysMoveTree(gp("whole").c_str(), gp("moved").c_str()), 2u);
  EXPECT_EQ(vqtest::ReadText(p("moved/in/c")), "c");
  // A folder onto a file fails.
  fs::create_directories(p("d2"));
  vqtest::WriteText(p("d2/x"), "x");
  // f2 is still a file here, because its own move was refused above.
  EXPECT_EQ(SysMoveTree(gp("d2").c_str(), gp("f2").c_str()), 1u);
}

// GoogleTest builds a new fixture for each test, so every body starts under a root of its own that
// is already in place.
class SavePathTest : public testing::Test {
 protected:
  std::string SaveRoot() const { return Game(m_root.Path()) + "\\data\\save\\"; }
  std::string Save() {
    char out[1024];
    // "<failed>" cannot equal a path, so a failed call shows up as a plain mismatch in the
    // comparisons.
    if (!SysGetSavePath(out, sizeof(out))) return "<failed>";
    return out;
  }
  vqtest::TempRoot m_root;
};

TEST_F(SavePathTest, AFreshUserGetsTheSaveRoot) {
  EXPECT_EQ(Save(), SaveRoot());
  EXPECT_TRUE(fs::is_directory(m_root / "data/save"));
  EXPECT_EQ(RegString("NewSavePath", KREG_FLAG_USER_ONLY), SaveRoot());
  // This call finds NewSavePath already stored and must come to the same folder.
  EXPECT_EQ(Save(), SaveRoot());
  // A stored folder that was removed is replaced by the root again.
  KRegSaveString("Vharune II", "NewSavePath", KREG_FLAG_USER_ONLY, (Game(m_root.Path()) + "\\gone\\").c_str());
  EXPECT_EQ(Save(), SaveRoot());
}

TEST_F(SavePathTest, AnOldSaveFolderMovesOnce) {
  fs::create_directories(m_root / "old/realm");
  vqtest::WriteText(m_root / "old/Hero.vqs", "hero");
  vqtest::WriteText(m_root / "old/realm/Other.vqs", "other");
  // "Save Path" is the older setting. With NewSavePath not yet stored, the folder it names is what
  // gets moved.
  KRegSaveString("Vharune II", "Save Path", 0, (Game(m_root / "old") + "\\").c_str());
  EXPECT_EQ(Save(), SaveRoot());
  EXPECT_EQ(vqtest::ReadText(m_root / "data/save/Hero.vqs"), "hero");
  EXPECT_EQ(vqtest::ReadText(m_root / "data/save/realm/Other.vqs"), "other");
  EXPECT_FALSE(fs::exists(m_root / "old"));
  EXPECT_EQ(RegString("NewSavePath", KREG_FLAG_USER_ONLY), SaveRoot());
  // A second start finds NewSavePath and moves nothing.
  fs::create_directories(m_root / "old");
  // A second migration would carry this file off to the save root, so finding it in place shows
  // that none took place.
  vqtest::WriteText(m_root / "old/Late.vqs", "late");
  EXPECT_EQ(Save(), SaveRoot());
  EXPECT_TRUE(fs::exists(m_root / "old/Late.vqs"));
}

TEST_F(SavePathTest, AClashStopsTheMigrationBeforeItStarts) {
  fs::create_directories(m_root / "old");
  vqtest::WriteText(m_root / "old/Hero.vqs", "old hero");
  // Solo.vqs clashes with nothing. SysMoveTree alone would move it and leave only Hero.vqs behind,
  // so its staying shows that clashes are looked for in the whole folder before the first move.
  vqtest::WriteText(m_root / "old/Solo.vqs", "solo");
  fs::create_directories(m_root / "data/save");
  vqtest::WriteText(m_root / "data/save/Hero.vqs", "new hero");
  // Stored without a closing backslash, yet the answer below has one: SysGetSavePath adds it.
  KRegSaveString("Vharune II", "Save Path", 0, Game(m_root / "old").c_str());
  // Nothing moved, the old folder stays in use, and the next start tries again.
  EXPECT_EQ(Save(), Game(m_root / "old") + "\\");
  EXPECT_TRUE(fs::exists(m_root / "old/Solo.vqs"));
  EXPECT_FALSE(fs::exists(m_root / "data/save/Solo.vqs"));
  EXPECT_EQ(vqtest::ReadText(m_root / "data/save/Hero.vqs"), "new hero");
  // As long as this value is missing, the next start sees the migration as still to be done.
  EXPECT_EQ(RegString("NewSavePath", KREG_FLAG_USER_ONLY), "<none>");
}

TEST_F(SavePathTest, APartlyMovedFolderStaysInUse) {
  // The new root lies so deep that one long name no longer fits there: that
  // file cannot move while the others could.
  std::string deep = m_root.Path() + "/" + std::string(120, 'd');
  // From here on the save root lies below `deep`, so the fixture's SaveRoot() no longer names it.
  PlatSetPersistentRoot(deep.c_str());
  // The target exists beforehand, so the files have to be merged one by one; a missing target
  // could take the whole folder in one move.
  fs::create_directories(deep + "/data/save");
  fs::create_directories(m_root / "old");
  vqtest::WriteText(m_root / "old/Hero.vqs", "hero");
  // With ".vqs" the name has 114 characters. The path in the old folder is the root's length plus
  // 119, the one in the new folder the root's length plus 246.
  std::string longName = std::string(110, 'n') + ".vqs";
  vqtest::WriteText(m_root / ("old/" + longName), "long");
  KRegSaveString("Vharune II", "Save Path", 0, Game(m_root / "old").c_str());
  char out[1024];
  ASSERT_TRUE(SysGetSavePath(out, sizeof(out)));
  EXPECT_EQ(std::string(out), Game(m_root / "old") + "\\");
  EXPECT_TRUE(fs::exists(m_root / ("old/" + longName)));
  // What had moved is back, so the folder in use holds every save.
  EXPECT_EQ(vqtest::ReadText(m_root / "old/Hero.vqs"), "hero");
  EXPECT_FALSE(fs::exists(deep + "/data/save/Hero.vqs"));
  EXPECT_EQ(RegString("NewSavePath", KREG_FLAG_USER_ONLY), "<none>");
}

TEST(FileSystemExpansion, TheExpansionArchiveMarksTheExpansion) {
  // The answer is kept for the run, so each case runs in a child.
  vqtest::TempRoot root;
  // _Exit ends the child without running destructors or exit handlers, so the child does not clean
  // up the root its parent still uses. The codes 3 and 4 keep the two answers apart from an
  // ordinary exit with 0 or 1.
  auto childAnswer = [] { std::_Exit(SysIsExpansionInstalled() ? 3 : 4); };
  EXPECT_EXIT(childAnswer(), testing::ExitedWithCode(4), "");
  // The contents are no real archive; it is enough that a file of this name exists in the install
  // folder.
  vqtest::WriteText(root.Install() + "/vqexp.yaq", "x");
  EXPECT_EXIT(childAnswer(), testing::ExitedWithCode(3), "");
}

TEST(FileSystemFiles, WindowsShapedCalls) {
  vqtest::TempDir dir;
  std::string name = Game(dir / "f.bin");
  PlatFile* f = FileCreate(name.c_str(), FILE_GENERIC_READ | FILE_GENERIC_WRITE, 0, nullptr, FILE_CREATE_NEW, 0,
                           nullptr);
  ASSERT_NE(f, nullptr);
  u32 count = 0;
  EXPECT_TRUE(FileWrite(f, "abcdefgh", 8, &count, nullptr));
  EXPECT_EQ(count, 8u);
  i32 high = 0;
  // Reading three bytes from position 2 of "abcdefgh" must give "cde".
  EXPECT_EQ(FileSeek(f, 2, &high, FILE_SEEK_BEGIN), 2u);
  char buf[8] = {};
  EXPECT_TRUE(FileRead(f, buf, 3, &count, nullptr));
  EXPECT_EQ(std::string(buf, count), "cde");
  // Without a high word the distance is a signed 32-bit number: one back from the end of 8 bytes
  // is 7. A target before the start of the file is refused.
  EXPECT_EQ(FileSeek(f, -1, nullptr, FILE_SEEK_END), 7u);
  EXPECT_EQ(FileSeek(f, -100, nullptr, FILE_SEEK_BEGIN), FILE_INVALID_POSITION);
  EXPECT_FALSE(FileRead(f, buf, 1, &count, buf));  // no overlapped host-file reads
  EXPECT_TRUE(FileCloseHandle(f));
  // Create-new refuses an existing file; open-existing a missing one.
  EXPECT_EQ(FileCreate(name.c_str(), FILE_GENERIC_WRITE, 0, nullptr, FILE_CREATE_NEW, 0, nullptr), nullptr);
  EXPECT_EQ(FileCreate((name + "x").c_str(), FILE_GENERIC_READ, 0, nullptr, FILE_OPEN_EXISTING, 0, nullptr), nullptr);
  // The error has to be read straight after the failed call, before another one can replace it.
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_FILE_NOT_FOUND);
  // Create-always takes an existing file and empties it: the 8 bytes written above are gone
  // afterwards.
  f = FileCreate(name.c_str(), FILE_GENERIC_WRITE, 0, nullptr, FILE_CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, nullptr);
  FileCloseHandle(f);
  EXPECT_EQ(fs::file_size(dir / "f.bin"), 0u);
  EXPECT_TRUE(FileDelete(name.c_str()));
  EXPECT_FALSE(fs::exists(dir / "f.bin"));
}

}  // namespace

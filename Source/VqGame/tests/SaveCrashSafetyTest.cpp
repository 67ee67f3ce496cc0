// Save files survive a process killed at any moment of a save: the file on
// disk is always one whole image, old or new, and a failed save keeps the
// old one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ServerFixture.h"
#include "Tessel/KBytes.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqTest.h"

namespace {

class SaveCrashSafety : public srvtest::ServerFixture {
 protected:
  void SetUp() override {
    srvtest::ServerFixture::SetUp();
    PlrSaveSetFolder(m_dir.Path());
  }
  void TearDown() override {
    PlrSaveSetFolder("");
    srvtest::ServerFixture::TearDown();
  }
  // The temporaries in the save folder.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
      if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().filename());
    return out;
  }
  vqtest::TempDir m_dir;
};

class SaveStaleTemps : public SaveCrashSafety {};

// A header-only image of the character, or one with `extra` section bytes.
std::vector<u8> Image(u32 extra, u8 fill) {
  SaveHeader h{};
  h.dwMagic = SAVE_MAGIC;
  h.dwVersion = SAVE_VERSION;
  std::strcpy(h.szName, "Testa");
  h.dwCharFlags = extra ? 0 : SAVE_CHAR_NEW;
  h.nClass = 3;
  for (auto& k : h.aHotKeys) k = {-1, 0, 0};
  for (auto& k : h.aSkills) k = {-1, 0, 0};
  std::vector<u8> image(SAVE_HEADER_BYTES + extra, fill);
  h.dwSize = static_cast<u32>(image.size());
  SaveHeaderWrite(h, image.data());
  PlrSaveStoreChecksum(image.data(), h.dwSize);
  return image;
}

// 0 when the file holds an image that passes the header checks.
u32 Check(KGAMEDATA* game, ClientRecord* client) {
  u8 buffer[SAVE_IMAGE_MAX];
  const u32 n = PlrSaveReadFile("Testa", buffer, sizeof(buffer));
  if (n == 0) return 100;
  SaveHeader h;
  const u32 code = PlrSaveCheckHeader(game, client, buffer, n, &h);
  return code == 2 && n > SAVE_HEADER_BYTES ? 0 : code;  // the long image is not a new character
}

TEST_F(SaveCrashSafety, AChildKilledWhileSavingAlwaysLeavesAWholeFile) {
  const std::vector<u8> images[2] = {Image(0, 0), Image(5000, 0x3C)};
  ASSERT_TRUE(PlrSaveWriteFile("Testa", images[0].data(), static_cast<u32>(images[0].size())));
  const u32 handle = Create("safety");
  KGAMEDATA* game = SrvLockGame(handle);
  ClientRecord* client = ClientCreate(game, Connect(), 0, "Testa", "acct");
  ASSERT_EQ(Check(game, client), 0u);
  // Kills fall within a few saves' time, measured on this machine as it runs.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i) PlrSaveWriteFile("Testa", images[i & 1].data(), static_cast<u32>(images[i & 1].size()));
  const auto pair = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 2;
  std::mt19937 random(48);
  std::uniform_int_distribution<long> delay(0, 3 * static_cast<long>(pair.count()) + 1);
  u32 seen[2] = {};
  for (int round = 0; round < 200; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (u32 i = 0;; ++i) {
        const std::vector<u8>& img = images[i & 1];
        PlrSaveWriteFile("Testa", img.data(), static_cast<u32>(img.size()));
        // The first save is whole before the kill may come.
        if (i == 0 && write(ready[1], "r", 1) != 1) _exit(1);
      }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    usleep(static_cast<useconds_t>(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    u8 buffer[SAVE_IMAGE_MAX];
    const u32 n = PlrSaveReadFile("Testa", buffer, sizeof(buffer));
    const bool isFirst = n == images[0].size() && std::memcmp(buffer, images[0].data(), n) == 0;
    const bool isSecond = n == images[1].size() && std::memcmp(buffer, images[1].data(), n) == 0;
    ASSERT_TRUE(isFirst || isSecond) << "kill " << round << ": " << n << " bytes";
    ++seen[isSecond ? 1 : 0];
    ASSERT_EQ(Check(game, client), 0u) << "kill " << round;
  }
  SrvUnlockGame(game);
  // Kills fell both before and after saves of the second image completed.
  EXPECT_GT(seen[0], 0u);
  EXPECT_GT(seen[1], 0u);
  // What the killed savers left goes with the next save.
  ASSERT_TRUE(PlrSaveWriteFile("Testa", images[0].data(), static_cast<u32>(images[0].size())));
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

TEST_F(SaveStaleTemps, ASaveRemovesOnlyItsOwnTemporariesOfWritersGoneOrOlder) {
  // A writer that ran and is gone.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  const std::string gone = std::to_string(child);
  struct Case {
    std::string name;
    bool old;  // written before this process started
    bool removed;
  } cases[] = {
      {"Testa.vqs.tmp" + gone + "_0", false, true},  // its writer is gone
      {"Testa.vqs.tmp1_3", true, true},              // a live process's, but older than this one
      {"Testa.vqs.tmp1_4", false, false},            // a live process writing now
      {"Testa.vqs.tmp" + std::to_string(getpid()) + "_9", true, false},  // this process's own
      {"Other.vqs.tmp" + gone + "_0", false, false},  // another character's
      {"Testa.vqs.tmp" + gone + "_0.bak", false, false},
      {"Testa.vqs.tmp" + gone, false, false},
      {"Testa.vqs.tmpx_1", true, false},
  };
  for (const Case& c : cases) {
    std::ofstream(m_dir / c.name) << "half an image";
    if (c.old) {
      const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (m_dir / c.name).c_str(), times, 0), 0);
    }
  }
  const std::vector<u8> image = Image(0, 0);
  ASSERT_TRUE(PlrSaveWriteFile("Testa", image.data(), static_cast<u32>(image.size())));
  for (const Case& c : cases) EXPECT_EQ(vqtest::Exists(m_dir / c.name), !c.removed) << c.name;
}

TEST_F(SaveCrashSafety, AFailedSaveKeepsTheOldFileAndSaysWhy) {
  static std::vector<std::string> lines;
  lines.clear();
  SrvSetLogSink([](u32, const char* line) { lines.push_back(line); });
  const std::vector<u8> old = Image(0, 0), fresh = Image(100, 7);
  ASSERT_TRUE(PlrSaveWriteFile("Testa", old.data(), static_cast<u32>(old.size())));
  // The folder refuses new files: the temporary file cannot be made.
  ASSERT_EQ(chmod(m_dir.Path().c_str(), 0500), 0);
  const bool root = geteuid() == 0;  // root writes anyway
  const BOOL wrote = PlrSaveWriteFile("Testa", fresh.data(), static_cast<u32>(fresh.size()));
  chmod(m_dir.Path().c_str(), 0700);
  u8 buffer[SAVE_IMAGE_MAX];
  const u32 n = PlrSaveReadFile("Testa", buffer, sizeof(buffer));
  if (!root) {
    EXPECT_FALSE(wrote);
    ASSERT_EQ(n, old.size());
    EXPECT_EQ(std::memcmp(buffer, old.data(), n), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Testa.vqs"), std::string::npos) << lines[0];
  }
  // A folder that does not exist: the same.
  PlrSaveSetFolder(m_dir / "missing");
  lines.clear();
  EXPECT_FALSE(PlrSaveWriteFile("Testa", fresh.data(), static_cast<u32>(fresh.size())));
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(PlrSaveReadFile("Testa", buffer, sizeof(buffer)), 0u) << "a missing file reads nothing";
  // A file longer than 8192 bytes is read only that far.
  PlrSaveSetFolder(m_dir.Path());
  std::ofstream(m_dir / "Long.vqs", std::ios::binary) << std::string(9000, 'x');
  EXPECT_EQ(PlrSaveReadFile("Long", buffer, sizeof(buffer)), SAVE_IMAGE_MAX);
  SrvSetLogSink(nullptr);
}

// What the player is told of a failed write: the character, the file and the
// system's reason, once; a write that works leaves nothing to tell.
TEST_F(SaveCrashSafety, FailedSaveToldWithTheSystemsReason) {
  const std::vector<u8> image = Image(0, 0);
  char text[600];
  PlrSaveTakeFailure(nullptr, 0);
  ASSERT_TRUE(PlrSaveWriteFile("Testa", image.data(), static_cast<u32>(image.size())));
  EXPECT_FALSE(PlrSaveTakeFailure(text, sizeof(text)));
  const std::string file = m_dir / "Testa.vqs", missing = m_dir / "missing";
  struct Case {
    const char* what;
    std::string folder, told;
  } cases[] = {
      {"a folder in the file's place", m_dir.Path(), "Testa could not be saved: " + file + " is a folder."},
      {"no save folder", missing, "Testa could not be saved: " + missing + "/Testa.vqs: The file could not be found."},
  };
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlrSaveSetFolder(c.folder);
    EXPECT_FALSE(PlrSaveWriteFile("Testa", image.data(), static_cast<u32>(image.size())));
    ASSERT_TRUE(PlrSaveTakeFailure(text, sizeof(text)));
    EXPECT_EQ(std::string(text), c.told);
    EXPECT_FALSE(PlrSaveTakeFailure(text, sizeof(text))) << "told once";
  }
  PlrSaveSetFolder(m_dir.Path());
}

}  // namespace

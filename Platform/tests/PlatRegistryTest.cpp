/*
 * Drives a registry emulation that keeps a hive as lines of text in a file, with an in-process
 * cache in front of it. A typical test writes through a key handle, calls PlatRegResetCache and
 * reads again, so that the second answer has to come from the file. Others write the store text by
 * hand before the first open, to choose what the parser meets, or fork children that share the
 * file with the parent. Tests that touch a store construct a TempRoot before asking for a path or
 * a key. The last test uses no handle at all and passes text straight from the formatter to the
 * parser.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatRegistry.h"
#include "VqTest.h"

namespace {

// The expectation is not fatal: if creation fails, the test is marked failed but the caller still
// goes on with whatever k holds. The caller owns the returned handle and closes it with
// PlatRegCloseKey.
PlatRegKey* Create(PlatHive hive, const char* path) {
  PlatRegKey* k = nullptr;
  EXPECT_EQ(PlatRegCreateKey(hive, path, &k), PLAT_ERROR_SUCCESS);
  return k;
}

TEST(PlatRegistry, TypedValuesRoundTripThroughTheFile) {
  vqtest::TempRoot root;
  PlatRegKey* k = Create(PLAT_HKEY_CURRENT_USER, "Software\\Test\\Sub");
  // A newline, an equals sign, a percent sign and brackets all have a meaning in the store's own
  // lines, so this text comes back whole only if the writer escapes it and the reader undoes that.
  // sizeof(text) counts the terminator, which is stored too.
  const char text[] = "line one\nline two = 100% \\ [x]";
  u32 number = 0xDEADBEEF;
  // Zeros at both ends catch a copy that treats the data as a string: it would stop at the first
  // byte or lose the last one.
  u8 blob[5] = {0, 1, 0xFF, 0x7F, 0};
  ASSERT_EQ(PlatRegSetValue(k, "Text", PLAT_REG_SZ, text, sizeof(text)), 0u);
  ASSERT_EQ(PlatRegSetValue(k, "Number", PLAT_REG_DWORD, &number, 4), 0u);
  ASSERT_EQ(PlatRegSetValue(k, "Blob", PLAT_REG_BINARY, blob, sizeof(blob)), 0u);
  // The empty name is a value in its own right, the key's default value, and is read back below by
  // the same empty name.
  ASSERT_EQ(PlatRegSetValue(k, "", PLAT_REG_SZ, "dflt", 5), 0u);
  ASSERT_EQ(PlatRegSetValue(k, "@odd=name", PLAT_REG_SZ, "x", 1), 0u);  // no terminator: kept as raw bytes
  PlatRegCloseKey(k);

  PlatRegResetCache();  // read back from the file, not the cache
  // The path differs from the created one in case and ends in a backslash, and must still reach
  // the same key.
  ASSERT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "software\\TEST\\sub\\", PLAT_KEY_READ, &k), 0u);
  char buf[128];
  u32 type = 0, size = sizeof(buf);
  ASSERT_EQ(PlatRegQueryValue(k, "text", &type, buf, &size), 0u);
  EXPECT_EQ(type, PLAT_REG_SZ);
  EXPECT_EQ(size, sizeof(text));
  EXPECT_STREQ(buf, text);
  // The size goes in as the room in the buffer and comes back as the length of the value, so it is
  // set again before each query. After the one-byte "@odd=name" read, for example, it would offer
  // the next query a single byte.
  size = sizeof(buf);
  ASSERT_EQ(PlatRegQueryValue(k, "Number", &type, buf, &size), 0u);
  EXPECT_EQ(type, PLAT_REG_DWORD);
  u32 got;
  std::memcpy(&got, buf, 4);
  EXPECT_EQ(got, number);
  size = sizeof(buf);
  ASSERT_EQ(PlatRegQueryValue(k, "Blob", &type, buf, &size), 0u);
  EXPECT_EQ(type, PLAT_REG_BINARY);
  ASSERT_EQ(size, sizeof(blob));
  EXPECT_EQ(std::memcmp(buf, blob, sizeof(blob)), 0);
  size = sizeof(buf);
  ASSERT_EQ(PlatRegQueryValue(k, "", &type, buf, &size), 0u);
  EXPECT_STREQ(buf, "dflt");
  size = sizeof(buf);
  ASSERT_EQ(PlatRegQueryValue(k, "@ODD=NAME", &type, buf, &size), 0u);
  EXPECT_EQ(size, 1u);

  // Enumeration keeps the order of first writing.
  char name[64];
  u32 nameSize = sizeof(name);
  ASSERT_EQ(PlatRegEnumValue(k, 0, name, &nameSize, &type, nullptr, nullptr), 0u);
  EXPECT_STREQ(name, "Text");
  nameSize = sizeof(name);
  // Five values were written, so indexes 0 to 4 exist and 5 is the first one past the end.
  EXPECT_EQ(PlatRegEnumValue(k, 5, name, &nameSize, &type, nullptr, nullptr), PLAT_ERROR_NO_MORE_ITEMS);
  PlatRegCloseKey(k);
}

TEST(PlatRegistry, MissingKeysValuesAndSmallBuffers) {
  vqtest::TempRoot root;
  PlatRegKey* k = nullptr;
  EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\None", PLAT_KEY_READ, &k), PLAT_ERROR_FILE_NOT_FOUND);
  // A failed open must not hand out a handle, so the pointer is still the null it was before the
  // call.
  EXPECT_EQ(k, nullptr);
  k = Create(PLAT_HKEY_CURRENT_USER, "Software\\A\\B");
  ASSERT_EQ(PlatRegSetValue(k, "V", PLAT_REG_SZ, "hello", 6), 0u);
  char small[3];
  u32 size = sizeof(small);
  // "hello" with its terminator is 6 bytes and the buffer holds 3: the call reports that there is
  // more data and puts the needed 6 into size.
  EXPECT_EQ(PlatRegQueryValue(k, "V", nullptr, small, &size), PLAT_ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  size = 0;
  // A null buffer asks for the length alone, so this succeeds even though size goes in as 0.
  EXPECT_EQ(PlatRegQueryValue(k, "V", nullptr, nullptr, &size), 0u);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(PlatRegQueryValue(k, "W", nullptr, small, &size), PLAT_ERROR_FILE_NOT_FOUND);
  // The value was written as "V". The deletion finds it as "v", and the same call repeated shows
  // that it is gone.
  EXPECT_EQ(PlatRegDeleteValue(k, "v"), 0u);
  EXPECT_EQ(PlatRegDeleteValue(k, "v"), PLAT_ERROR_FILE_NOT_FOUND);
  PlatRegCloseKey(k);

  // A parent of an existing key exists; a key with subkeys cannot be deleted.
  ASSERT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\A", PLAT_KEY_READ, &k), 0u);
  PlatRegCloseKey(k);
  // Software\A was never created by name; it exists because Software\A\B does. Deletion therefore
  // has to go from the leaf upwards: the parent is refused here, while the subkey goes on the next
  // line.
  EXPECT_EQ(PlatRegDeleteKey(PLAT_HKEY_CURRENT_USER, "Software\\A"), PLAT_ERROR_ACCESS_DENIED);
  EXPECT_EQ(PlatRegDeleteKey(PLAT_HKEY_CURRENT_USER, "Software\\A\\B"), 0u);
  EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\A\\B", PLAT_KEY_READ, &k), PLAT_ERROR_FILE_NOT_FOUND);
}

TEST(PlatRegistry, HivesAreSeparate) {
  vqtest::TempRoot root;
  PlatRegKey* k = Create(PLAT_HKEY_LOCAL_MACHINE, "Software\\M");
  ASSERT_EQ(PlatRegSetValue(k, "X", PLAT_REG_SZ, "m", 2), 0u);
  PlatRegCloseKey(k);
  // The same path is looked up in the other hive, so finding it would mean that the two share
  // their keys.
  EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\M", PLAT_KEY_READ, &k), PLAT_ERROR_FILE_NOT_FOUND);
  EXPECT_NE(PlatRegGetStorePath(PLAT_HKEY_LOCAL_MACHINE), PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER));
}

TEST(PlatRegistry, DamagedLinesAreSkipped) {
  vqtest::TempRoot root;
  std::string path = PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER);
  // Good is 0x10, which is 16. The damage around it takes several forms: a number that is not one,
  // a line with no equals sign, three hex digits that cannot make whole bytes, a header with no
  // closing bracket and an escape cut short. The key's header then appears again, so Late shows
  // that parsing recovers and adds to the same key. Line ends are mixed on purpose: CRLF first,
  // plain LF later.
  vqtest::WriteText(path,
                    "[Software\\K]\r\nGood=dword:0x10\r\nBad=dword:zz\r\nNoType\r\nHex=binary:abc\r\n"
                    "[broken\nText=sz:%4\n[Software\\K]\nLate=sz:ok\n");
  // The file was written behind the cache's back, so the cache is dropped to make the open below
  // parse it.
  PlatRegResetCache();
  PlatRegKey* k = nullptr;
  ASSERT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\K", PLAT_KEY_READ, &k), 0u);
  u32 v = 0, size = 4;
  EXPECT_EQ(PlatRegQueryValue(k, "Good", nullptr, &v, &size), 0u);
  EXPECT_EQ(v, 16u);
  char buf[8];
  size = sizeof(buf);
  EXPECT_EQ(PlatRegQueryValue(k, "Bad", nullptr, buf, &size), PLAT_ERROR_FILE_NOT_FOUND);
  size = sizeof(buf);
  EXPECT_EQ(PlatRegQueryValue(k, "Hex", nullptr, buf, &size), PLAT_ERROR_FILE_NOT_FOUND);
  size = sizeof(buf);
  EXPECT_EQ(PlatRegQueryValue(k, "Late", nullptr, buf, &size), 0u);
  PlatRegCloseKey(k);
}

TEST(PlatRegistry, AValueWrittenByOneProcessIsReadByAnother) {
  vqtest::TempRoot root;
  PlatRegKey* k = Create(PLAT_HKEY_CURRENT_USER, "Software\\Shared");
  ASSERT_EQ(PlatRegSetValue(k, "Before", PLAT_REG_SZ, "1", 2), 0u);
  // The parent keeps k open across the fork. The child opens a handle of its own and writes
  // through that.
  pid_t pid = fork();
  if (pid == 0) {
    PlatRegKey* c = nullptr;
    if (PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, "Software\\Shared", &c) != 0) _exit(2);
    u32 n = 77;
    // _exit ends the child here without running destructors, so the child does not take down the
    // TempRoot it shares with the parent, nor run the rest of the test. Codes 2 and 3 tell a
    // failed create from a failed write.
    _exit(PlatRegSetValue(c, "FromChild", PLAT_REG_DWORD, &n, 4) == 0 ? 0 : 3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  u32 n = 0, size = 4;
  // There is no PlatRegResetCache before this read: the parent's open handle has to notice by
  // itself that the file has changed.
  ASSERT_EQ(PlatRegQueryValue(k, "FromChild", nullptr, &n, &size), 0u);
  EXPECT_EQ(n, 77u);
  // The parent's own earlier value survived the child's write.
  char buf[4];
  size = sizeof(buf);
  EXPECT_EQ(PlatRegQueryValue(k, "Before", nullptr, buf, &size), 0u);
  PlatRegCloseKey(k);
}

TEST(PlatRegistry, ConcurrentWritersFromTwoProcessesLoseNothing) {
  vqtest::TempRoot root;
  PlatRegKey* k = Create(PLAT_HKEY_CURRENT_USER, "Software\\Race");
  PlatRegCloseKey(k);
  pid_t pids[2];
  for (int p = 0; p < 2; ++p) {
    // Both children are started before either is waited for, so their writes can overlap.
    pids[p] = fork();
    if (pids[p] == 0) {
      PlatRegKey* c = nullptr;
      if (PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, "Software\\Race", &c) != 0) _exit(2);
      for (u32 i = 0; i < 40; ++i) {
        // The names are p0_0 to p0_39 and p1_0 to p1_39, with none in common. A writer that saved
        // the file from an outdated copy would drop the other's values, and the loop over all 80
        // names below would miss them.
        std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
        if (PlatRegSetValue(c, name.c_str(), PLAT_REG_DWORD, &i, 4) != 0) _exit(3);
      }
      // Without this exit the first child would go on round the outer loop and fork a child of its
      // own.
      _exit(0);
    }
  }
  for (pid_t pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ASSERT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\Race", PLAT_KEY_READ, &k), 0u);
  for (int p = 0; p < 2; ++p)
    for (u32 i = 0; i < 40; ++i) {
      std::string name = "p" + std::to_string(p) + "_" + std::to_string(i);
      u32 v = 0, size = 4;
      ASSERT_EQ(PlatRegQueryValue(k, name.c_str(), nullptr, &v, &size), 0u) << name;
      EXPECT_EQ(v, i);
    }
  PlatRegCloseKey(k);
}

TEST(PlatRegistry, AKillDuringWritesLeavesAWholeStore) {
  vqtest::TempRoot root;
  PlatRegKey* k = Create(PLAT_HKEY_CURRENT_USER, "Software\\Crash");
  // A value of 20,000 bytes makes each write long enough for a kill to land inside it. It is one
  // repeated letter, so a mix of two writes can be seen.
  std::string big(20000, 'a');
  ASSERT_EQ(PlatRegSetValue(k, "Big", PLAT_REG_SZ, big.c_str(), static_cast<u32>(big.size() + 1)), 0u);
  PlatRegCloseKey(k);
  for (int round = 0; round < 5; ++round) {
    pid_t pid = fork();
    // This check has to stop the test when fork fails: kill with a pid of -1 would signal every
    // process the user may signal.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PlatRegKey* c = nullptr;
      PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, "Software\\Crash", &c);
      // The loop has no end; the child stops when it is killed. Its letters run from 'b' to 'u',
      // so neighbouring writes differ and none equals the initial 'a'.
      for (int i = 0;; ++i) {
        std::string v(20000, static_cast<char>('b' + (i % 20)));
        PlatRegSetValue(c, "Big", PLAT_REG_SZ, v.c_str(), static_cast<u32>(v.size() + 1));
      }
    }
    // The waits are 20, 27, 34, 41 and 48 ms, so the kill falls at a different point of the
    // writing in each round.
    usleep(20000 + round * 7000);
    kill(pid, SIGKILL);
    // Waiting makes sure the child is gone before the store is read, so the result is what the
    // kill left behind.
    waitpid(pid, nullptr, 0);
    PlatRegResetCache();
    ASSERT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\Crash", PLAT_KEY_READ, &k), 0u);
    // Room for 20,000 letters and the terminator. Which letter comes back depends on how far the
    // child got, so the check below compares with got[0] rather than with a fixed one.
    std::string got(20001, 0);
    u32 size = static_cast<u32>(got.size());
    ASSERT_EQ(PlatRegQueryValue(k, "Big", nullptr, got.data(), &size), 0u);
    ASSERT_EQ(size, 20001u);
    EXPECT_EQ(std::string(got.c_str()), std::string(20000, got[0]));  // one whole value, never a mix
    PlatRegCloseKey(k);
  }
}

TEST(PlatRegistry, TheSameValueAgainLeavesTheFileAsItIs) {
  vqtest::TempRoot root;
  PlatRegKey* k = Create(PLAT_HKEY_CURRENT_USER, "Software\\Same");
  const std::string store = PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER);
  // A write that puts a new file in the store's place changes the inode number, so an equal number
  // before and after shows that no such write took place.
  auto inode = [&]() {
    struct stat st {};
    stat(store.c_str(), &st);
    return st.st_ino;
  };
  u32 n = 5;
  ASSERT_EQ(PlatRegSetValue(k, "N", PLAT_REG_DWORD, &n, 4), 0u);
  const auto written = inode();
  ASSERT_EQ(PlatRegSetValue(k, "n", PLAT_REG_DWORD, &n, 4), 0u);  // the same value, by another spelling
  EXPECT_EQ(inode(), written);
  // Another value, or the same bytes as another type, is written.
  ASSERT_EQ(PlatRegSetValue(k, "N", PLAT_REG_BINARY, &n, 4), 0u);
  EXPECT_NE(inode(), written);
  u32 type = 0, size = 4;
  EXPECT_EQ(PlatRegQueryValue(k, "N", &type, &n, &size), 0u);
  EXPECT_EQ(type, PLAT_REG_BINARY);
  PlatRegCloseKey(k);
}

// Each value is found by its name and the values keep the order they were
// first named in, through deletions in the middle and names added again, in
// the cache and in the file that another reader loads.
TEST(PlatRegistry, DeletionsKeepEveryOtherValueFoundAndInOrder) {
  vqtest::TempRoot root;
  PlatRegKey* k = Create(PLAT_HKEY_CURRENT_USER, "Software\\Order");
  for (u32 i = 0; i < 6; ++i) ASSERT_EQ(PlatRegSetValue(k, ("v" + std::to_string(i)).c_str(), PLAT_REG_DWORD, &i, 4), 0u);
  // Deleting V1 and v4 leaves v0, v2, v3, v5. Adding V1 again puts it last, not back in its old
  // place, and with the new spelling: v0, v2, v3, v5, V1.
  ASSERT_EQ(PlatRegDeleteValue(k, "V1"), 0u);
  ASSERT_EQ(PlatRegDeleteValue(k, "v4"), 0u);
  u32 again = 11;
  ASSERT_EQ(PlatRegSetValue(k, "V1", PLAT_REG_DWORD, &again, 4), 0u);
  const std::vector<std::pair<std::string, u32>> want = {{"v0", 0}, {"v2", 2}, {"v3", 3}, {"v5", 5}, {"V1", 11}};
  for (int fresh : {0, 1}) {
    SCOPED_TRACE(fresh ? "read from the file" : "the writer's cache");
    // The handle k stays open while the cache is dropped and has to go on working against the
    // reloaded store.
    if (fresh) PlatRegResetCache();
    for (u32 i = 0; i < want.size(); ++i) {
      char name[16];
      u32 nameSize = sizeof(name), value = 0, size = 4;
      ASSERT_EQ(PlatRegEnumValue(k, i, name, &nameSize, nullptr, nullptr, nullptr), 0u) << i;
      EXPECT_EQ(name, want[i].first);
      ASSERT_EQ(PlatRegQueryValue(k, want[i].first.c_str(), nullptr, &value, &size), 0u) << want[i].first;
      EXPECT_EQ(value, want[i].second);
    }
    char name[16];
    u32 nameSize = sizeof(name), value = 0, size = 4;
    EXPECT_EQ(PlatRegEnumValue(k, 5, name, &nameSize, nullptr, nullptr, nullptr), PLAT_ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(PlatRegQueryValue(k, "v4", nullptr, &value, &size), PLAT_ERROR_FILE_NOT_FOUND);
  }
  PlatRegCloseKey(k);
}

TEST(PlatRegistry, OpeningAStoreRemovesOnlyItsStaleTemporaries) {
  vqtest::TempRoot root;
  const std::string store = PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER);
  const std::string dir = store.substr(0, store.rfind('/'));
  vqtest::WriteText(store, "[Software\\T]\nV=dword:0x7\n");
  // A stale temporary is the store's file name followed by ".tmp", digits, an underscore and
  // digits, with nothing after them. The entries marked false each miss one part of that shape or
  // carry another file's name, and must be left alone.
  struct Entry {
    const char* name;
    bool removed;
  } entries[] = {
      {"user.reg.tmp4242_0", true},      // a killed write of this store
      {"user.reg.tmp1_17", true},
      {"user.reg.tmp", false},           // not the writer's shape
      {"user.reg.tmp12", false},
      {"user.reg.tmp12_", false},
      {"user.reg.tmp12_3.bak", false},
      {"user.reg.tmpx_1", false},
      {"machine.reg.tmp5_0", false},     // another store's
      {"save.d2s.tmp5_0", false},
  };
  for (const Entry& e : entries) vqtest::WriteText(dir + "/" + e.name, std::string(64, 'x'));
  PlatRegResetCache();
  PlatRegKey* k = nullptr;
  // This open is what loads the store and clears its temporaries, so the files above have to be in
  // place before it.
  ASSERT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\T", PLAT_KEY_READ, &k), 0u);
  u32 v = 0, size = 4;
  EXPECT_EQ(PlatRegQueryValue(k, "V", nullptr, &v, &size), 0u);
  EXPECT_EQ(v, 7u);
  PlatRegCloseKey(k);
  for (const Entry& e : entries) EXPECT_EQ(vqtest::Exists(dir + "/" + e.name), !e.removed) << e.name;
}

TEST(PlatRegistry, AWriteFirstRemovesAKilledWritersTemporaryUnderItsOwnLock) {
  // The process's first use of the store is a write, whose file lock is held
  // while the store is looked at: the temporary still goes, and the write
  // does not wait on its own lock.
  vqtest::TempRoot root;
  const std::string store = PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER);
  const std::string dir = store.substr(0, store.rfind('/'));
  const std::string killed = dir + "/user.reg.tmp4242_0";
  vqtest::WriteText(killed, std::string(64, 'x'));
  // With the cache dropped, the create below counts as the first use of the store.
  PlatRegResetCache();
  PlatRegKey* k = nullptr;
  ASSERT_EQ(PlatRegCreateKey(PLAT_HKEY_CURRENT_USER, "Software\\T", &k), 0u);
  const u32 v = 9;
  EXPECT_EQ(PlatRegSetValue(k, "V", PLAT_REG_DWORD, &v, 4), 0u);
  PlatRegCloseKey(k);
  EXPECT_FALSE(vqtest::Exists(killed));
  // The text is searched in the file itself, since a query could be answered from the cache.
  EXPECT_NE(vqtest::ReadText(store).find("V=dword:"), std::string::npos);
}

TEST(PlatRegistry, AStoreOfManyValuesLoadsWithEveryValue) {
  // 300,000 values: one key holding most of them (each named twice, the later
  // line winning, in a different case), the rest spread over many keys.
  vqtest::TempRoot root;
  // 200,000 values in one key and 1,000 keys of 100 values make up the 300,000.
  constexpr u32 kBig = 200000, kKeys = 1000, kPerKey = 100;
  std::string text = "[Software\\Big]\n";
  text.reserve(16u << 20);
  char line[96];
  for (u32 i = 0; i < kBig; ++i) {
    std::snprintf(line, sizeof(line), "Value%u=dword:0x%08x\n", i, i);
    text += line;
  }
  // Each even number gets a second line with a new spelling, a new type and new data, so an even
  // value that still reads as a dword shows that the earlier line won.
  for (u32 i = 0; i < kBig; i += 2) {
    std::snprintf(line, sizeof(line), "VALUE%u=sz:again %u\n", i, i);
    text += line;
  }
  for (u32 key = 0; key < kKeys; ++key) {
    std::snprintf(line, sizeof(line), "[Software\\Many\\K%u]\n", key);
    text += line;
    for (u32 i = 0; i < kPerKey; ++i) {
      std::snprintf(line, sizeof(line), "n%u=dword:%u\n", i, key * kPerKey + i);
      text += line;
    }
  }
  vqtest::WriteText(PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER), text);
  PlatRegResetCache();

  PlatRegKey* k = nullptr;
  ASSERT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\Big", PLAT_KEY_READ, &k), 0u);
  for (u32 i : {0u, 1u, 12345u, 99998u, 199999u}) {
    char buf[32] = {};
    u32 type = 0, size = sizeof(buf);
    // The query uses a third spelling, "value", beside the "Value" and "VALUE" in the file.
    ASSERT_EQ(PlatRegQueryValue(k, ("value" + std::to_string(i)).c_str(), &type, buf, &size), 0u) << i;
    if (i % 2 == 0) {
      EXPECT_EQ(type, PLAT_REG_SZ);
      EXPECT_EQ(std::string(buf), "again " + std::to_string(i));
    } else {
      u32 n = 0;
      std::memcpy(&n, buf, 4);
      EXPECT_EQ(type, PLAT_REG_DWORD);
      EXPECT_EQ(n, i);
    }
  }
  // A name given twice keeps its first place and takes the later spelling.
  char name[32];
  u32 nameSize = sizeof(name), type = 0;
  ASSERT_EQ(PlatRegEnumValue(k, 2, name, &nameSize, &type, nullptr, nullptr), 0u);
  EXPECT_STREQ(name, "VALUE2");
  nameSize = sizeof(name);
  // The 100,000 repeated names must replace values and not add any, so the key holds exactly kBig
  // of them and the last index is 199999.
  EXPECT_EQ(PlatRegEnumValue(k, kBig - 1, name, &nameSize, &type, nullptr, nullptr), 0u);
  nameSize = sizeof(name);
  EXPECT_EQ(PlatRegEnumValue(k, kBig, name, &nameSize, &type, nullptr, nullptr), PLAT_ERROR_NO_MORE_ITEMS);
  PlatRegCloseKey(k);

  ASSERT_EQ(PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Software\\Many\\K999", PLAT_KEY_READ, &k), 0u);
  u32 v = 0, size = 4;
  EXPECT_EQ(PlatRegQueryValue(k, "n99", nullptr, &v, &size), 0u);
  // Key 999 holds 999 * 100 + 99 = 99999 under n99, written in the file as a plain decimal.
  EXPECT_EQ(v, 99999u);
  PlatRegCloseKey(k);
}

TEST(PlatRegistry, TheStoreTextReadsBackAsTheValuesItWasWrittenFrom) {
  // Keys in the order of their folded paths ("[" sorts before "a").
  const std::vector<PlatRegStoreValue> values = {
      {"Software\\[B]", "", PLAT_REG_NONE, {}, false},
      {"Software\\A", "Text", PLAT_REG_SZ, {'a', '=', '%', '\n', 0}, true},
      {"Software\\A", "", PLAT_REG_SZ, {'d', 0}, true},
      {"Software\\A", "@lead", PLAT_REG_DWORD, {1, 2, 3, 4}, true},
      {"Software\\A", " both ", PLAT_REG_BINARY, {0, 0xFF}, true},
      {"Software\\A", "odd", 1234, {}, true},
      {"Software\\A", "nul", PLAT_REG_SZ, {'x', 0, 'y', 0}, true},
  };
  const std::string text = PlatRegFormatStore(values);
  std::vector<PlatRegStoreValue> back;
  PlatRegParseStore(text.data(), text.size(), &back);
  ASSERT_EQ(back.size(), values.size()) << text;
  // Comparing by index checks the order as well as the content, which is why the list above must
  // already be in the order the formatter writes.
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back[i].key, values[i].key);
    EXPECT_EQ(back[i].name, values[i].name);
    EXPECT_EQ(back[i].type, values[i].type);
    EXPECT_EQ(back[i].data, values[i].data);
    EXPECT_EQ(back[i].isValue, values[i].isValue);
  }
}

}  // namespace

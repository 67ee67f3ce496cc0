/*
 * Exercises the registry layer: typed values, conversions, the choice of hive, key names, refused
 * parameters, sharing between processes and recovery from a killed writer. Some helpers go
 * underneath the library, writing to or looking into one named hive, so a test can tell where a
 * library call read or wrote. LoadString goes through the library and turns a failure into
 * "<missing>", leaving the reason in the last error. Every test constructs a vqtest::TempRoot
 * before its first registry call, and PlatRegResetCache makes the next read come from the file.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Platform/PlatError.h"
#include "Platform/PlatRegistry.h"
#include "Platform/PlatThread.h"
#include "Tessel/KErr.h"
#include "Tessel/KReg.h"
#include "VqTest.h"

namespace {

// The trailing backslash is needed, because key names are appended directly.
const char* kRoot = "Software\\Quarrow Entertainment\\";

// Writes a value straight into one hive, under the maker's root.
void Put(PlatHive hive, const char* key, const char* name, u32 type, const void* data, u32 size) {
  PlatRegKey* k = nullptr;
  // A failed ASSERT in a helper returns from the helper only; the calling test goes on, with the
  // failure recorded.
  ASSERT_EQ(PlatRegCreateKey(hive, (std::string(kRoot) + key).c_str(), &k), 0u);
  ASSERT_EQ(PlatRegSetValue(k, name, type, data, size), 0u);
  PlatRegCloseKey(k);
}
// The size includes the terminator, so "short" is stored as 6 bytes. The conversion test calls Put
// directly when it wants a string without one.
void PutString(PlatHive hive, const char* key, const char* name, const char* text) {
  Put(hive, key, name, PLAT_REG_SZ, text, static_cast<u32>(std::strlen(text) + 1));
}

// Takes the full key path, root included, and looks in this hive alone. Asking for the size is
// enough to prove the value exists; an absent key and an absent value both give false.
bool ExistsIn(PlatHive hive, const std::string& fullKey, const char* name) {
  PlatRegKey* k = nullptr;
  if (PlatRegOpenKey(hive, fullKey.c_str(), PLAT_KEY_READ, &k) != 0) return false;
  u32 size = 0;
  bool found = PlatRegQueryValue(k, name, nullptr, nullptr, &size) == 0;
  PlatRegCloseKey(k);
  return found;
}

// The buffer size can be chosen by the caller to test cutting and failures. Building the result
// from the plain pointer relies on the library having terminated the text.
std::string LoadString(const char* key, const char* value, u32 flags, u32 size = 64) {
  std::vector<char> buf(size);
  if (!KRegLoadString(key, value, flags, buf.data(), size)) return "<missing>";
  return buf.data();
}

TEST(KReg, TypedValuesRoundTrip) {
  vqtest::TempRoot root;
  ASSERT_TRUE(KRegSaveString("Vharune II", "Name", 0, "Ashen Vale"));
  ASSERT_TRUE(KRegSaveString("Vharune II", "Empty", 0, ""));
  ASSERT_TRUE(KRegSaveValue("Vharune II", "Gamma", 0, 0xDEADBEEF));
  // Zero bytes at the start and in the middle show that the size, not a terminator, decides how
  // much is stored.
  const u8 blob[] = {0, 1, 0xFF, 0x7F, 0, 9};
  ASSERT_TRUE(KRegSaveData("Vharune II", "Blob", 0, blob, sizeof(blob)));
  // The literal adds its own terminator to the two written ones, so sizeof is 9: "one", 0, "two",
  // 0, 0. That gives the list the empty string that ends it.
  const char multi[] = "one\0two\0";
  ASSERT_TRUE(KRegSaveData("Vharune II", "Multi", KREG_FLAG_MULTI_SZ, multi, sizeof(multi)));
  // Null data is accepted when the size is 0; the bad parameter test shows it refused with a size
  // of 4.
  ASSERT_TRUE(KRegSaveData("Vharune II", "None", 0, nullptr, 0));
  PlatRegResetCache();  // read back from the file

  EXPECT_EQ(LoadString("Vharune II", "Name", 0), "Ashen Vale");
  EXPECT_EQ(LoadString("Vharune II", "Empty", 0), "");
  u32 n = 0;
  EXPECT_TRUE(KRegLoadValue("Vharune II", "Gamma", 0, &n));
  EXPECT_EQ(n, 0xDEADBEEFu);
  u8 got[16];
  u32 type = 0, size = 0;
  ASSERT_TRUE(KRegLoadData("Vharune II", "Blob", 0, &type, got, sizeof(got), &size));
  EXPECT_EQ(type, PLAT_REG_BINARY);
  ASSERT_EQ(size, sizeof(blob));
  EXPECT_EQ(std::memcmp(got, blob, sizeof(blob)), 0);
  // The multi-string flag matters when saving. This load passes no flags and still gets the type
  // back from the stored value.
  ASSERT_TRUE(KRegLoadData("Vharune II", "Multi", 0, &type, got, sizeof(got), &size));
  EXPECT_EQ(type, PLAT_REG_MULTI_SZ);
  EXPECT_EQ(size, sizeof(multi));
  ASSERT_TRUE(KRegLoadData("Vharune II", "None", 0, &type, got, sizeof(got), &size));
  EXPECT_EQ(size, 0u);
  // With no hive flag, a save goes to the current user's hive.
  EXPECT_TRUE(ExistsIn(PLAT_HKEY_CURRENT_USER, std::string(kRoot) + "Vharune II", "Gamma"));
}

TEST(KReg, ConversionsBetweenTypes) {
  vqtest::TempRoot root;
  struct Case {
    const char* text;
    u32 value;
  };
  // The text is read with C prefixes: "0x10" is hexadecimal and gives 16, "010" is octal and gives
  // 8. Text without a number gives 0 and still succeeds, and 99999999999 does not fit in 32 bits
  // and is held at 0xFFFFFFFF.
  for (Case c : {Case{"0x10", 16}, Case{"010", 8}, Case{"42", 42}, Case{"  7", 7}, Case{"junk", 0},
                 Case{"99999999999", 0xFFFFFFFF}}) {
    SCOPED_TRACE(c.text);
    PutString(PLAT_HKEY_CURRENT_USER, "Conv", "S", c.text);
    // Starts at a value none of the cases expects, so the 0 for "junk" is known to have been
    // written by the call.
    u32 v = 12345;
    EXPECT_TRUE(KRegLoadValue("Conv", "S", 0, &v));
    EXPECT_EQ(v, c.value);
  }
  ASSERT_TRUE(KRegSaveValue("Conv", "N", 0, 300));
  EXPECT_EQ(LoadString("Conv", "N", 0), "300");
  // Four bytes hold "300" and its terminator exactly. The next number, 123456, would need seven,
  // so only three digits of it fit.
  EXPECT_EQ(LoadString("Conv", "N", 0, 4), "300");
  ASSERT_TRUE(KRegSaveValue("Conv", "Big", 0, 123456));
  EXPECT_EQ(LoadString("Conv", "Big", 0, 4), "123");  // the text is cut to the buffer
  // Another type leaves the number alone and still succeeds.
  const u8 bytes[] = {1, 2, 3, 4};
  ASSERT_TRUE(KRegSaveData("Conv", "B", 0, bytes, 4));
  u32 v = 77;
  EXPECT_TRUE(KRegLoadValue("Conv", "B", 0, &v));
  EXPECT_EQ(v, 77u);
  // A stored string without its terminator is terminated inside the buffer.
  Put(PLAT_HKEY_CURRENT_USER, "Conv", "Raw", PLAT_REG_SZ, "abcdef", 6);
  // Six bytes were stored with no terminator, and the 16-byte buffer has room for the one that is
  // added.
  EXPECT_EQ(LoadString("Conv", "Raw", 0, 16), "abcdef");
}

TEST(KReg, ATooSmallBufferFailsWithMoreData) {
  vqtest::TempRoot root;
  ASSERT_TRUE(KRegSaveString("Small", "Text", 0, "longer than eight"));
  PutString(PLAT_HKEY_LOCAL_MACHINE, "Small", "Text", "short");  // hidden by the user's value
  char buf[8];
  PlatSetLastError(0);
  // The user's text needs 18 bytes. The machine's "short" would fit in 8, so failing here shows
  // that a value too large for the buffer ends the search instead of falling through to the next
  // hive.
  EXPECT_FALSE(KRegLoadString("Small", "Text", 0, buf, sizeof(buf)));
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_MORE_DATA);
  u8 data[4];
  // The 99 proves that a failed load sets the size to 0 and does not merely leave it untouched.
  u32 type = 0, size = 99;
  EXPECT_FALSE(KRegLoadData("Small", "Text", 0, &type, data, sizeof(data), &size));
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_MORE_DATA);
  EXPECT_EQ(size, 0u);
  ASSERT_TRUE(KRegSaveValue("Small", "Number", 0, 300));
  EXPECT_FALSE(KRegLoadString("Small", "Number", 0, buf, 3));  // a 32-bit value needs 4 bytes
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_MORE_DATA);
  // A value longer than 256 bytes cannot be read as a number.
  ASSERT_TRUE(KRegSaveString("Small", "Long", 0, std::string(300, '1').c_str()));
  u32 n = 0;
  EXPECT_FALSE(KRegLoadValue("Small", "Long", 0, &n));
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_MORE_DATA);
}

TEST(KReg, HiveFlagsChooseWhereReadsWritesAndDeletesGo) {
  vqtest::TempRoot root;
  PutString(PLAT_HKEY_LOCAL_MACHINE, "H", "MachineOnly", "m");
  PutString(PLAT_HKEY_LOCAL_MACHINE, "H", "Both", "machine");
  PutString(PLAT_HKEY_CURRENT_USER, "H", "Both", "user");
  PutString(PLAT_HKEY_CURRENT_USER, "H", "UserOnly", "u");
  struct Case {
    const char* value;
    u32 flags;
    const char* expect;
  };
  // Without flags the user's hive is read first and the machine's second. Each flag shuts out the
  // other hive, so a read with both flags has nowhere left to look.
  const Case reads[] = {
      {"MachineOnly", 0, "m"},
      {"MachineOnly", KREG_FLAG_USER_ONLY, "<missing>"},
      {"Both", 0, "user"},
      {"Both", KREG_FLAG_MACHINE_ONLY, "machine"},
      {"UserOnly", KREG_FLAG_MACHINE_ONLY, "<missing>"},
      {"Both", KREG_FLAG_USER_ONLY | KREG_FLAG_MACHINE_ONLY, "<missing>"},
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.flags);
    EXPECT_EQ(LoadString("H", c.value, c.flags), c.expect);
  }
  PlatSetLastError(0);
  // The returned text does not matter here. The point is the error: no hive to search gives
  // PLAT_ERROR_CANTOPEN, while a search that finds nothing gives PLAT_ERROR_FILE_NOT_FOUND.
  LoadString("H", "Both", KREG_FLAG_USER_ONLY | KREG_FLAG_MACHINE_ONLY);
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_CANTOPEN);
  LoadString("H", "Nothing", 0);
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_FILE_NOT_FOUND);

  ASSERT_TRUE(KRegSaveValue("H", "Written", KREG_FLAG_MACHINE_ONLY | KREG_FLAG_FLUSH, 1));
  EXPECT_TRUE(ExistsIn(PLAT_HKEY_LOCAL_MACHINE, std::string(kRoot) + "H", "Written"));
  EXPECT_FALSE(ExistsIn(PLAT_HKEY_CURRENT_USER, std::string(kRoot) + "H", "Written"));

  // Deletes: present in one hive is enough; both flags delete in both hives.
  EXPECT_TRUE(KRegDeleteValue("H", "MachineOnly", 0));
  EXPECT_FALSE(ExistsIn(PLAT_HKEY_LOCAL_MACHINE, std::string(kRoot) + "H", "MachineOnly"));
  // The value exists in the user's hive alone, so a delete limited to the machine's hive fails and
  // must leave it in place.
  EXPECT_FALSE(KRegDeleteValue("H", "UserOnly", KREG_FLAG_MACHINE_ONLY));
  EXPECT_TRUE(ExistsIn(PLAT_HKEY_CURRENT_USER, std::string(kRoot) + "H", "UserOnly"));
  // For a delete the two flags add up, unlike for a read, where together they exclude everything.
  EXPECT_TRUE(KRegDeleteValue("H", "Both", KREG_FLAG_USER_ONLY | KREG_FLAG_MACHINE_ONLY));
  EXPECT_FALSE(ExistsIn(PLAT_HKEY_CURRENT_USER, std::string(kRoot) + "H", "Both"));
  EXPECT_FALSE(ExistsIn(PLAT_HKEY_LOCAL_MACHINE, std::string(kRoot) + "H", "Both"));
  PlatSetLastError(0);
  EXPECT_FALSE(KRegDeleteValue("H", "Gone", 0));
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_FILE_NOT_FOUND);
}

TEST(KReg, RootsAndTheKeyBuffer) {
  vqtest::TempRoot root;
  ASSERT_TRUE(KRegSaveValue("Software\\Test", "V", KREG_FLAG_ABSOLUTE, 5));
  EXPECT_TRUE(ExistsIn(PLAT_HKEY_CURRENT_USER, "Software\\Test", "V"));
  ASSERT_TRUE(KRegSaveValue("Realm", "V", KREG_FLAG_SERVICE_ROOT, 6));
  EXPECT_TRUE(ExistsIn(PLAT_HKEY_CURRENT_USER, "Software\\Gatherhall\\Realm", "V"));
  u32 v = 0;
  EXPECT_TRUE(KRegLoadValue("Realm", "V", KREG_FLAG_SERVICE_ROOT, &v));
  EXPECT_EQ(v, 6u);
  // The same key name under the default root is a different key, so the value saved under the
  // service root is not found.
  EXPECT_FALSE(KRegLoadValue("Realm", "V", 0, &v));

  char name[64];
  EXPECT_TRUE(KRegBuildKeyName(0, name, sizeof(name)));
  EXPECT_STREQ(name, kRoot);
  EXPECT_TRUE(KRegBuildKeyName(KREG_FLAG_SERVICE_ROOT, name, sizeof(name)));
  EXPECT_STREQ(name, "Software\\Gatherhall\\");
  EXPECT_TRUE(KRegBuildKeyName(KREG_FLAG_ABSOLUTE, name, sizeof(name)));
  EXPECT_STREQ(name, "");
  // Nine bytes hold the first eight characters of the root and a terminator. A cut name still
  // counts as success, so the return value does not reveal the cut.
  EXPECT_TRUE(KRegBuildKeyName(0, name, 9));
  EXPECT_STREQ(name, "Software");
  KErrSetLastError(0);
  EXPECT_FALSE(KRegBuildKeyName(0, nullptr, 9));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);

  // The full key is cut at 259 characters.
  std::string longKey(300, 'k');
  ASSERT_TRUE(KRegSaveValue(longKey.c_str(), "V", 0, 1));
  // The root takes 31 characters, so 228 of the 300 letters remain in the stored key name.
  std::string full = (std::string(kRoot) + longKey).substr(0, 259);
  EXPECT_TRUE(ExistsIn(PLAT_HKEY_CURRENT_USER, full, "V"));
}

TEST(KReg, BadParametersAreRefusedBeforeTheStore) {
  vqtest::TempRoot root;
  char buf[8];
  u32 n = 0, type = 0;
  // Each call is wrapped in a lambda so that it runs inside the loop, after the last error has
  // been cleared for it.
  const std::vector<std::pair<const char*, std::function<BOOL()>>> cases = {
      {"empty key", [&] { return KRegLoadValue("", "V", 0, &n); }},
      {"null value", [&] { return KRegLoadValue("K", nullptr, 0, &n); }},
      {"null out", [&] { return KRegLoadValue("K", "V", 0, nullptr); }},
      {"zero-size string buffer", [&] { return KRegLoadString("K", "V", 0, buf, 0); }},
      {"null string buffer", [&] { return KRegLoadString("K", "V", 0, nullptr, 8); }},
      {"null type", [&] { return KRegLoadData("K", "V", 0, nullptr, buf, 8, nullptr); }},
      {"zero-size data", [&] { return KRegLoadData("K", "V", 0, &type, buf, 0, nullptr); }},
      {"empty value on save", [&] { return KRegSaveValue("K", "", 0, 1); }},
      {"null text", [&] { return KRegSaveString("K", "V", 0, nullptr); }},
      {"null data with a size", [&] { return KRegSaveData("K", "V", 0, nullptr, 4); }},
      {"empty key on delete", [&] { return KRegDeleteValue("", "V", 0); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    KErrSetLastError(0);
    EXPECT_FALSE(call());
    EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  }
  EXPECT_FALSE(vqtest::Exists(PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER)));  // nothing was written
}

TEST(KReg, AValueWrittenByOneProcessIsReadByAnother) {
  vqtest::TempRoot root;
  ASSERT_TRUE(KRegSaveString("Shared", "Before", 0, "parent"));
  EXPECT_EQ(LoadString("Shared", "Before", 0), "parent");  // the parent's cache holds the store
  // The child starts with a copy of the parent's cache, so both processes begin from the same view
  // of the store.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child gathers its outcome in one flag and reports it through the exit status, since a
    // test failure recorded in the child would not reach the parent.
    bool ok = LoadString("Shared", "Before", 0) == "parent" && KRegSaveString("Shared", "FromChild", 0, "child") &&
              KRegSaveValue("Shared", "Number", 0, 4242);
    // Ends the child at once, without exit handlers and without going on into the rest of the
    // test.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The parent's cache is not reset here, so the library itself has to notice that the file
  // changed after the parent read it.
  EXPECT_EQ(LoadString("Shared", "FromChild", 0), "child");
  u32 v = 0;
  EXPECT_TRUE(KRegLoadValue("Shared", "Number", 0, &v));
  EXPECT_EQ(v, 4242u);
}

TEST(KReg, TheStoreSurvivesAKillDuringAWrite) {
  vqtest::TempRoot root;
  // A large value makes each write long enough for the kill to land in the middle of one.
  const u32 kSize = 200000;
  std::vector<u8> old(kSize, 0x11);
  ASSERT_TRUE(KRegSaveData("Crash", "Blob", 0, old.data(), kSize));
  // A second, small value in the same store shows that an interrupted write of one value does not
  // cost another.
  ASSERT_TRUE(KRegSaveValue("Crash", "Kept", 0, 7));
  for (u32 delayMs : {1u, 5u, 20u}) {
    SCOPED_TRACE(delayMs);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::vector<u8> data(kSize);
      // The loop has no exit, and SIGKILL is what ends the child. Each round fills the whole block
      // with one new byte, wrapping from 0xFF to 0, so parts of two successive writes would show
      // as differing bytes.
      for (u8 round = 0x20;; ++round) {
        std::memset(data.data(), round, kSize);
        KRegSaveData("Crash", "Blob", 0, data.data(), kSize);
      }
    }
    PlatSleep(delayMs);
    kill(pid, SIGKILL);
    int status = 0;
    // Waiting makes sure the writer is really gone before the store is read or written again.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The parent's cache still holds what it saved before the fork; dropping it makes the load
    // read the file the child left.
    PlatRegResetCache();
    std::vector<u8> got(kSize);
    u32 type = 0, size = 0;
    ASSERT_TRUE(KRegLoadData("Crash", "Blob", 0, &type, got.data(), kSize, &size));
    ASSERT_EQ(size, kSize);
    for (u32 i = 1; i < kSize; ++i) ASSERT_EQ(got[i], got[0]) << i;  // one whole write, never a torn one
    u32 kept = 0;
    EXPECT_TRUE(KRegLoadValue("Crash", "Kept", 0, &kept));
    EXPECT_EQ(kept, 7u);
    EXPECT_TRUE(KRegSaveValue("Crash", "After", 0, delayMs));  // the lock died with the writer
  }
}

}  // namespace

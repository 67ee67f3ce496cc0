// Downloads and patches: the request and header layouts, names from the
// service, the pending list and the patches that are never applied.
#include "net/Gh/GhDownload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "Tessel/KReg.h"
#include "VqTest.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhMessQueue.h"

namespace {

// A reply header as the service sends it: the declared length at 0, the file size at 4, the low
// and high halves of the file time at 16 and 20, then the name from 24 on. The declared length is
// written as given, so a test can make it disagree with the bytes. The true length for "a.txt" is
// 24 + 5 + 1 = 30.
std::vector<u8> Header(u32 declared, const std::string& name, u32 pad = 0) {
  std::vector<u8> h(24);
  KStore32(h.data(), declared);
  KStore32(h.data() + 4, 1234);
  KStore32(h.data() + 16, 0x89ABCDEF);
  KStore32(h.data() + 20, 0x01234567);
  h.insert(h.end(), name.begin(), name.end());
  h.push_back(0);
  h.insert(h.end(), pad, 0);
  return h;
}

TEST(GhDownload, NamesFromTheServiceArePlainNamesOnly) {
  const struct {
    std::string name;
    bool plain;
  } cases[] = {{"ghserver-VqCL.ini", true}, {"ad000123.png", true}, {"", false}, {"..", false},
               {"a..b", false},             {"../hall.db", false},  {"x/y", false}, {"x\\y", false},
               {"/etc/passwd", false},      {"C:boot.ini", false},  {std::string(259, 'n'), true},
               {std::string(260, 'n'), false}};
  // Two dots together are refused wherever they stand, and so are both slashes and the colon. 259
  // characters are the most a name may have.
  for (const auto& c : cases) EXPECT_EQ(GhPlainFileName(c.name.c_str()), c.plain) << c.name.substr(0, 20);
  EXPECT_FALSE(GhPlainFileName(nullptr));
}

TEST(GhDownload, TheRequestCarriesItsLengthAndFields) {
  u8 r[GH_DOWNLOAD_REQUEST_FIXED + 300];
  u32 length = 0;
  ASSERT_TRUE(GhBuildDownloadRequest("abc.txt", 7, 8, 9, 0x0102030405060708ull, r, &length));
  // The name starts at byte 32 and its NUL is counted: 32 + 7 + 1 = 40. The first two bytes carry
  // that length, low byte first.
  EXPECT_EQ(length, 33u + 7u);
  EXPECT_EQ(r[0] | (r[1] << 8), static_cast<int>(length));
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(r[3], 1);
  EXPECT_EQ(KLoad32(r + 4), GH_PLATFORM_CODE);
  EXPECT_EQ(KLoad32(r + 8), GH_PRODUCT_CLASSIC);
  EXPECT_EQ(KLoad32(r + 12), 7u);
  EXPECT_EQ(KLoad32(r + 20), 9u);
  EXPECT_EQ(KLoad32(r + 24), 0x05060708u);
  EXPECT_STREQ(reinterpret_cast<const char*>(r + 32), "abc.txt");
  // The same name rule guards what is asked for, so a path cannot go out in a request.
  EXPECT_FALSE(GhBuildDownloadRequest("../x", 0, 0, 0, 0, r, &length));
}

TEST(GhDownload, AReplyHeaderOf256BytesOrMoreFails) {
  std::vector<u8> unended = Header(30, "a.txt");
  unended.pop_back();
  const struct {
    const char* what;
    std::vector<u8> bytes;
    bool ok;
  } cases[] = {
      {"a whole header", Header(24 + 6, "a.txt"), true},
      {"255 bytes", Header(255, "a.txt", 255 - 30), true},
      {"256 bytes", Header(256, "a.txt", 256 - 30), false},
      {"a length past the bytes", Header(40, "a.txt"), false},
      {"a length under its fields", Header(20, "a.txt"), false},
      {"a name without its end", unended, false},
      {"a folder in the name", Header(24 + 9, "../a.txt"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GhDownloadHeader h;
    EXPECT_EQ(GhParseDownloadHeader(c.bytes.data(), static_cast<u32>(c.bytes.size()), &h), c.ok);
    // The fields are looked at after a successful parse only; a refused header promises nothing
    // about them.
    if (c.ok) {
      EXPECT_EQ(h.fileSize, 1234u);
      EXPECT_EQ(h.fileTime, 0x0123456789ABCDEFull);
      EXPECT_EQ(h.name, "a.txt");
    }
  }
}

TEST(GhDownload, APatchListOver256BytesIsRefusedAndPatchesAreNeverApplied) {
  vqtest::TempRoot root;
  GhStatusInit();
  std::string big;
  while (big.size() < 300) big += "patch-part.yaq" + std::string(1, '\0');
  // Each name takes 15 bytes with its NUL, so the loop stops at 20 names and exactly 300 bytes;
  // the closing NUL makes 301.
  big += '\0';
  EXPECT_FALSE(GhSetPendingPatches(big.data(), static_cast<u32>(big.size())));
  EXPECT_EQ(GhDownloadPatches(big.data(), static_cast<u32>(big.size())), 0u);
  // 5 + 1 + 5 = 11 bytes: the last name has no NUL, so the list is refused although it is short.
  const std::string unended("a.yaq\0b.yaq", 11);
  EXPECT_FALSE(GhSetPendingPatches(unended.data(), static_cast<u32>(unended.size())));
  // An archive the service named: deleted, nothing started, the flag untouched.
  const std::string folder = GhDownloadFolder();
  std::filesystem::create_directories(folder);
  vqtest::WriteText(folder + "/unsigned.yaq", "not signed");
  const std::string list("unsigned.yaq\0\0", 14);
  // Written straight into the settings, past GhSetPendingPatches, so that GhApplyPatches finds the
  // archive already pending.
  ASSERT_TRUE(KRegSaveData("Patch", "Patches", KREG_FLAG_SERVICE_ROOT | KREG_FLAG_MULTI_SZ, list.data(),
                           static_cast<u32>(list.size())));
  u32 restart = 77;
  // 0 tells that something was pending and was thrown away. That also empties the list, which is
  // why the second call answers 1.
  EXPECT_EQ(GhApplyPatches(&restart), 0u);
  EXPECT_EQ(restart, 77u);
  EXPECT_FALSE(vqtest::Exists(folder + "/unsigned.yaq"));
  EXPECT_EQ(GhApplyPatches(&restart), 1u) << "nothing pending any more";
  GhDownloadsReset();
  EXPECT_EQ(GhGetDownloadProgress(), GH_PROGRESS_IDLE);
  GhStatusShutdown();
}

}  // namespace

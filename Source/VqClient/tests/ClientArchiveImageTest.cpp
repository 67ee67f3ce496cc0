// Images by name from the data archives, with the codec's extension.
#include <gtest/gtest.h>

#include "VqClient/CORE/ClientArchive.h"
#include "WorldKit.h"
#include "media/VqCMPApi.h"

namespace {

class ClientArchiveImage : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(false); }
  static void TearDownTestSuite() { CloseKit(); }
};

TEST_F(ClientArchiveImage, TheCodecsExtensionIsAddedAndAMissingFileIsNull) {
  u32 size = 0;
  CelFile* cel = LoadArchiveFileWithSize("DATA\\GLOBAL\\UI\\CURSOR\\ohand", &size, 0);
  ASSERT_NE(cel, nullptr);
  EXPECT_GT(size, 0u);
  FreeArchiveFile(cel);
  // Asked for the compressed file while compressed data is on: ".vcc", which the kit lacks.
  const u32 compressed = VqCMPGetCompressedData();
  VqCMPSetCompressedData(1);
  if (VqCMPGetCompressedData()) {
    EXPECT_STREQ(VqCMPGetCelExtension(1), ".vcc");
    EXPECT_EQ(LoadArchiveFile("DATA\\GLOBAL\\UI\\CURSOR\\ohand", 1), nullptr);
  }
  EXPECT_NE((cel = LoadArchiveFile("DATA\\GLOBAL\\UI\\CURSOR\\ohand", 0)), nullptr);
  FreeArchiveFile(cel);
  VqCMPSetCompressedData(compressed);
  EXPECT_EQ(LoadArchiveFileWithSize("DATA\\GLOBAL\\UI\\CURSOR\\nothing", &size, 0), nullptr);
  FreeArchiveFile(nullptr);
}

}  // namespace

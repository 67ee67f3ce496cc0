// The front end's new characters taken by the server: every class and flag
// mix the launcher writes passes the server's header checks in a game of the
// same kind, and a written character joins a local game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharLab.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "VqTest.h"
#include "WorldKit.h"

namespace {

class FrontSaveJoin : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override { PlrSaveSetFolder(m_dir.Path()); }
  void TearDown() override {
    SaveFileNewHeaderSetFlag1(0);
    PlrSaveSetFolder("");
  }
  // The file the launcher writes for a new character.
  static std::vector<u8> Written(const char* name, u8 nClass, u32 flags, int flag1) {
    SaveFileNewHeader(name, nClass, nullptr, flags);
    SaveFileNewHeaderSetFlag1(flag1);
    EXPECT_TRUE(SaveFileWriteNew(name));
    std::vector<u8> image(SAVE_IMAGE_MAX);
    image.resize(PlrSaveReadFile(name, image.data(), SAVE_IMAGE_MAX));
    return image;
  }

  vqtest::TempDir m_dir;
};

TEST_F(FrontSaveJoin, EveryNewCharacterPassesTheServersHeaderChecks) {
  for (u8 c = 0; c < 7; ++c) {
    for (u32 flags : {0u, u32{SAVE_CHAR_HARDCORE}, 32u, 32u | SAVE_CHAR_HARDCORE}) {
      for (int flag1 : {0, 1}) {
        const std::vector<u8> image = Written("Hero", c, flags, flag1);
        ASSERT_EQ(image.size(), SAVE_HEADER_BYTES);
        vqsrv::CharGameKind kind;
        kind.expansion = c >= 5 || (flags & 32);
        kind.hardcore = (flags & SAVE_CHAR_HARDCORE) != 0;
        vqsrv::CharGame g(kind, "Hero", c);
        SaveHeader h;
        EXPECT_EQ(PlrSaveCheckHeader(g.Game(), g.Client(), image.data(), static_cast<u32>(image.size()), &h), 0u)
            << int{c} << " flags " << flags << " flag1 " << flag1;
        EXPECT_EQ(h.nClass, c);
      }
    }
  }
}

TEST_F(FrontSaveJoin, AWrittenCharacterJoinsALocalGameAsItsClass) {
  for (u8 c : {u8{0}, u8{6}}) {
    Written("Hero", c, 0, 0);
    vqsrv::CharGameKind kind;
    kind.type = 0;
    kind.expansion = c >= 5;
    vqsrv::CharGame g(kind, "Hero", c);
    Unit* u = nullptr;
    ASSERT_EQ(PlrSaveLoadForClient(g.Game(), g.Client(), "Hero", 1, &u), 0u) << int{c};
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->dwClassId, c);
  }
}

}  // namespace

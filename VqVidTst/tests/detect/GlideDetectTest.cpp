// Glide detection through the built-in Glide module: boards rated by their
// texture memory on the recording backend, a board whose window will not
// open, and the module missing or incomplete.
#include <vector>

#include "DetectKit.h"
#include "Platform/PlatGlide.h"
#include "Platform/PlatModule.h"

namespace {

class GlideDetect : public detecttest::DetectKit {
 protected:
  void TearDown() override {
    // A null table takes the override away and brings the built-in module back; the last test
    // relies on this in the middle of its run too.
    PlatModuleOverride("glide3x.dll", nullptr);
    PlatGlideUseDefault();
    DetectKit::TearDown();
  }
};

TEST_F(GlideDetect, BoardsAreRatedByTheirTextureMemory) {
  struct Case {
    const char* what;
    i32 boards, tmus;
    u32 tmuBytes;
    i32 answer;
    const char* line;
  };
  // The total is units times bytes per unit. Two units of 4 MB make 8 MB and answer 2; exactly 5
  // MB is still just enabled; 3670016 bytes is 3.5 MB and the least accepted here; 3565158 is 3.4
  // MB and refused. No texture unit gives a total of 0, whatever the size of a unit.
  const Case cases[] = {
      {"two units of 4 MB", 1, 2, 0x400000, 2, " Glide: Sufficient Texture memory, recommended. "},
      {"exactly 5 MB", 1, 1, 5242880, 1, " Glide: InSufficient Texture memory, enabled. "},
      {"3.5 MB", 1, 1, 3670016, 1, "\tTotal Texture Memory= 3.50"},
      {"3.4 MB", 1, 1, 3565158, 0, "Doesn't have enough video memory (3.5 MB)"},
      {"no texture unit", 1, 0, 0x400000, 0, "Destroyed bad Glide window."},
      {"no board", 0, 2, 0x400000, 0, "Detecting boards which support Glide..."},
  };
  for (const Case& c : cases) {
    std::memset(gVidTestCandidates, 0, sizeof(gVidTestCandidates));
    VidTestClearLogLines();
    PlatGlideBoard board;
    board.boards = c.boards;
    board.tmus = c.tmus;
    board.tmuBytes = c.tmuBytes;
    PlatGlideUseRecording(board);
    EXPECT_EQ(::GlideDetect(), c.answer) << c.what;
    EXPECT_EQ(gVidTestCandidates[4].recommend, c.answer) << c.what;
    // A refused board must leave the name empty as well, not just the recommendation at 0.
    EXPECT_STREQ(gVidTestCandidates[4].name, c.answer ? "3dfx Glide" : "") << c.what;
    EXPECT_EQ(gVidTestCandidates[4].flags, 0u);
    EXPECT_TRUE(Logged(c.line)) << c.what << "\n" << Log();
  }
}

TEST_F(GlideDetect, ABoardWhoseWindowWillNotOpenIsStillUsable) {
  PlatGlideUseRecording(PlatGlideBoard{});
  // With the window refused the texture memory cannot be confirmed, so the board is enabled but
  // not recommended. The same default board answers 2 below, where it opens and only closing
  // fails.
  PlatGlideFailNext(1, 0, 0);
  EXPECT_EQ(::GlideDetect(), 1);
  EXPECT_STREQ(gVidTestCandidates[4].name, "3dfx Glide");
  EXPECT_TRUE(Logged(" Glide: InSufficient Texture memory, enabled. "));
  PlatGlideFailNext(0, 1, 0);
  EXPECT_EQ(::GlideDetect(), 2);
  EXPECT_TRUE(Logged("grSstWinClose failed, context="));
}

TEST_F(GlideDetect, AMissingOrIncompleteModuleMeansNoBoard) {
  PlatGlideUseRecording(PlatGlideBoard{});
  static const PlatModuleTable kHidden = {nullptr, nullptr, 0};
  PlatModuleOverride("glide3x.dll", &kHidden);
  // Set beforehand to show that the detection itself puts the slot back to 0.
  gVidTestCandidates[4].recommend = 2;
  EXPECT_EQ(::GlideDetect(), 0);
  EXPECT_EQ(gVidTestCandidates[4].recommend, 0);
  EXPECT_TRUE(Logged("Missing glide3x.dll.  Assuming no 3dfx boards present!"));
  // The real module with one entry point left out.
  PlatModuleOverride("glide3x.dll", nullptr);
  // Loaded after the override is gone, so this is the full export table to copy from.
  PlatModuleHandle real = PlatModuleLoad("glide3x.dll");
  ASSERT_NE(real, nullptr);
  std::vector<PlatModuleExport> kept;
  for (u32 i = 0; i < real->count; ++i)
    if (std::string(real->exports[i].name) != "_grSstSelect@4") kept.push_back(real->exports[i]);
  // The table points into kept, which therefore has to stay unchanged until the detection has run.
  const PlatModuleTable lacking = {"glide3x.dll", kept.data(), static_cast<u32>(kept.size())};
  PlatModuleOverride("glide3x.dll", &lacking);
  EXPECT_EQ(::GlideDetect(), 0);
  EXPECT_TRUE(Logged("Missing or incomplete glide3x.dll.  Assuming no 3dfx boards present!"));
}

}  // namespace

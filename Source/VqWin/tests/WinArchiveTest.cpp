// The window library's archive table: which archives the start-up and video
// calls open or refuse over fixture install folders, the disc prompts, and
// cel files loaded by name (missing, short and broken ones refused).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinArchive.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "tools/yaq/YaqArchive.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The comma operator drops setenv's result, so the constant is true whatever the call returns. The
// variable is set during static initialization, ahead of every test body, because several cases
// read the library's messages from standard error.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// OpenSlots walks this list in order, so the order fixes how the expected slot strings must be
// written. Each name must end in a four-character extension, because that many characters are cut
// off.
const std::vector<std::string> kAll = {"vqdata.yaq",   "vqsfx.yaq",   "vqspeech.yaq", "vqdelta.yaq",  "vqkfixup.yaq",
                                       "patch_vq.yaq", "vqexp.yaq",   "vqchar.yaq",   "vqmusic.yaq",  "vqXmusic.yaq",
                                       "vqXtalk.yaq",  "vqXvideo.yaq", "vqvideo.yaq"};

// The archive has no entries: these cases only ask whether a file opens as an archive. A failed
// assertion here leaves this helper alone and the caller carries on.
void WriteArchive(const std::string& path) {
  std::string error;
  ASSERT_TRUE(yaq::WriteArchive(path, {}, yaq::PackOptions(), nullptr, &error)) << error;
}

// A death-test child cannot capture standard error the usual way: it goes to a file.
std::string ChildStderr(const std::string& path, const std::function<void()>& run) {
  // O_TRUNC drops whatever an earlier run left, so the returned text belongs to this run only.
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  // Text still buffered from before must go to the old target, otherwise it would turn up in the
  // file.
  std::fflush(stderr);
  int saved = dup(2);
  dup2(fd, 2);
  run();
  // The second flush has to come before descriptor 2 is put back, or the tail of run's output
  // would miss the file.
  std::fflush(stderr);
  dup2(saved, 2);
  close(fd);
  close(saved);
  return vqtest::ReadText(path);
}

// Asks for each slot by its full file name and joins the open ones with single spaces, as in
// "vqdata vqsfx"; with none open the string is empty.
std::string OpenSlots() {
  std::string s;
  for (const std::string& name : kAll)
    if (VqWinArchiveSlotOpen(name.c_str())) s += (s.empty() ? "" : " ") + name.substr(0, name.size() - 4);
  return s;
}

// One install folder and what the two start-up calls should make of it. The results and slots are
// compared together, since a call that returns 0 may still leave archives open.
struct Case {
  const char* what;
  std::vector<std::string> present;  // archives in the install folder
  // The file exists but holds plain text, so the data call returns 0 while the second call still
  // opens the other expansion archives.
  bool brokenExpansion;              // "vqexp.yaq" is there but no archive
  // Passed to FileSystemStart as its first argument; such a case must also show no message box.
  bool direct;
  u32 dataResult, openResult;
  const char* slotsAfterOpen;  // open slots after both calls
  // Expected only when vqchar.yaq itself is absent. With vqmusic.yaq absent the vqchar slot ends
  // up closed as well, yet this stays false.
  bool charMissing;
};

const std::vector<std::string> kBase = {"vqdata.yaq", "vqsfx.yaq", "vqspeech.yaq", "vqchar.yaq", "vqmusic.yaq"};
// The list is taken by value, so kBase stays unchanged and calls can be nested.
std::vector<std::string> With(std::vector<std::string> v, const std::vector<std::string>& more) {
  v.insert(v.end(), more.begin(), more.end());
  return v;
}
// Erases every equal entry; a name that is not in the list leaves it as it was, without an error.
std::vector<std::string> Without(std::vector<std::string> v, const std::string& name) {
  std::erase(v, name);
  return v;
}
// The full set needed for the expansion cases: leaving out vqXtalk.yaq alone makes the second call
// return 0.
const std::vector<std::string> kExpansion = {"vqexp.yaq", "vqXmusic.yaq", "vqXtalk.yaq", "vqXvideo.yaq"};

// Each case runs in a child: the expansion answer is asked once a process.
TEST(WinArchiveStartUp, OpensOrRefusesOverFixtureFolders) {
  // A refusal by the second call leaves just the archives of the data call open: without
  // vqmusic.yaq the expected slots stop at vqspeech, although vqchar.yaq is in the folder. A
  // refusal by the data call does not stop the second one, as "speech missing" shows.
  const std::vector<Case> cases = {
      {"classic set", kBase, false, false, 1, 1, "vqdata vqsfx vqspeech vqchar vqmusic", false},
      {"all optional ones", With(kBase, {"vqdelta.yaq", "vqkfixup.yaq", "patch_vq.yaq"}), false, false, 1, 1,
       "vqdata vqsfx vqspeech vqdelta vqkfixup patch_vq vqchar vqmusic", false},
      {"speech missing", Without(kBase, "vqspeech.yaq"), false, false, 0, 1, "vqdata vqsfx vqchar vqmusic", false},
      {"music missing", Without(kBase, "vqmusic.yaq"), false, false, 1, 0, "vqdata vqsfx vqspeech", false},
      {"char missing", Without(kBase, "vqchar.yaq"), false, false, 1, 0, "vqdata vqsfx vqspeech", true},
      {"expansion set", With(kBase, kExpansion), false, false, 1, 1,
       "vqdata vqsfx vqspeech vqexp vqchar vqmusic vqXmusic vqXtalk vqXvideo", false},
      {"expansion without vqXtalk", Without(With(kBase, kExpansion), "vqXtalk.yaq"), false, false, 1, 0,
       "vqdata vqsfx vqspeech vqexp", false},
      {"expansion data unreadable", With(kBase, {"vqXmusic.yaq", "vqXtalk.yaq", "vqXvideo.yaq"}), true, false, 0,
       1, "vqdata vqsfx vqspeech vqchar vqmusic vqXmusic vqXtalk vqXvideo", false},
      {"direct access, nothing there", {}, false, true, 1, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that no archive from the case before can be found.
    vqtest::TempRoot root;
    fs::create_directories(root.Install());
    for (const std::string& name : c.present) WriteArchive(root.Install() + "/" + name);
    if (c.brokenExpansion) vqtest::WriteText(root.Install() + "/vqexp.yaq", "not an archive");
    // Runs in the child, where a failed EXPECT would not count in the parent. All checks are
    // therefore folded into one flag and reported through the exit code.
    auto run = [&] {
      FileSystemStart(c.direct ? 1 : 0, 0);
      int boxes = 0;
      // Cancel is the answer to every box, so a missing archive ends the call instead of being
      // retried for ever.
      PlatSetMessageBoxScript([&](const std::string&, const std::string&, u32) {
        ++boxes;
        return PLAT_IDCANCEL;
      });
      u32 data = VqWinOpenDataArchives();
      u32 open = VqWinArchivesOpen(VqWinPromptPlayDisc, VqWinPromptExpansionDisc, nullptr);
      // The number of boxes is held to zero only under direct access; elsewhere it is just printed
      // when the case fails.
      bool ok = data == c.dataResult && open == c.openResult && OpenSlots() == c.slotsAfterOpen &&
                VqWinIsCharArchiveMissing() == c.charMissing && (!c.direct || boxes == 0);
      if (!ok)
        std::fprintf(stderr, "data %u open %u slots [%s] char missing %d boxes %d\n", data, open, OpenSlots().c_str(),
                     VqWinIsCharArchiveMissing(), boxes);
      // This one call must also close what VqWinArchivesOpen opened: any slot left open afterwards
      // fails the case.
      VqWinCloseDataArchives();
      if (ok && !OpenSlots().empty()) ok = false;
      // _Exit ends the child without running static destructors or exit handlers.
      std::_Exit(ok ? 0 : 1);
    };
    // The empty pattern matches any output, so the exit code alone decides.
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
  }
}

// Prompts: OK retries the open, Cancel gives up; under direct access none is shown.
TEST(WinArchiveStartUp, DiscPromptsRetryUntilCancel) {
  vqtest::TempRoot root;
  fs::create_directories(root.Install());
  // vqchar.yaq is present on purpose: it can be opened, and must be closed again when the prompt
  // is cancelled.
  for (const std::string& name : Without(kBase, "vqmusic.yaq")) WriteArchive(root.Install() + "/" + name);
  auto run = [&root] {
    FileSystemStart(0, 0);
    std::vector<std::string> seen;
    // Two boxes are answered OK and the third Cancel, as oks is 2, then 1, then 0 when tested.
    // Three recorded boxes therefore mean two retries.
    int oks = 2;
    PlatSetMessageBoxScript([&](const std::string& text, const std::string& title, u32 style) {
      seen.push_back(text + "|" + title + "|" + std::to_string(style));
      return oks-- > 0 ? PLAT_IDOK : PLAT_IDCANCEL;
    });
    u32 open = 0;
    const std::string log = ChildStderr(root / "stderr.txt", [&] { open = VqWinArchivesOpen(VqWinPromptPlayDisc, VqWinPromptExpansionDisc, nullptr); });
    const bool named = log.find("vqmusic.yaq could not be opened") != std::string::npos;
    const std::string box = "Insert Play Disc|Vharune II|" +
                            std::to_string(PLAT_MB_OKCANCEL | PLAT_MB_ICONWARNING | PLAT_MB_DEFBUTTON2);
    bool ok = named && open == 0 && seen.size() == 3 && seen[0] == box && OpenSlots().empty();
    // A headless box answers its default button, Cancel.
    PlatSetMessageBoxScript({});
    // With the script removed, quiet mode supplies the default answer, which the prompt reports as
    // 0.
    PlatSetMessageBoxQuiet(true);
    ok = ok && VqWinPromptCinematicsDisc() == 0;
    std::_Exit(ok ? 0 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// Runs in the test process itself rather than in a child, so it has to close its slots and call
// KFileDestroy before it ends.
TEST(WinArchiveVideo, OpensOneVideoSlotAndClosesIt) {
  vqtest::TempRoot root;
  fs::create_directories(root.Install());
  for (const char* name : {"vqvideo.yaq", "vqXvideo.yaq"}) WriteArchive(root.Install() + "/" + name);
  FileSystemStart(0, 0);
  // The second argument picks the archive: 1 opens vqXvideo.yaq, 0 opens vqvideo.yaq, and the
  // other one stays closed.
  EXPECT_EQ(VqWinArchivesOpenVideo(nullptr, 1), 1u);
  EXPECT_EQ(OpenSlots(), "vqXvideo");
  VqWinArchivesClose();
  EXPECT_EQ(OpenSlots(), "");
  EXPECT_EQ(VqWinArchivesOpenVideo(nullptr, 0), 1u);
  EXPECT_EQ(OpenSlots(), "vqvideo");
  VqWinArchivesClose();
  VqWinArchivesClose();  // closing twice is harmless
  fs::remove(root.Install() + "/vqvideo.yaq");
  EXPECT_EQ(VqWinArchivesOpenVideo(nullptr, 0), 0u);
  EXPECT_EQ(VqWinGetDataArchive(0), nullptr);
  EXPECT_EQ(VqWinGetDataArchive(1), nullptr);
  KFileDestroy();
}

// Cel files by name from loose files.
class WinArchiveCel : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    FileSystemStart(1, 0);
    // The trailing backslash is needed because names such as "data\good" are appended to this
    // base.
    KFileSetBasePath((PlatHostToGamePath(m_dir.Path()) + "\\").c_str());
    fs::create_directories(m_dir / "data");
  }
  void TearDown() override { KFileDestroy(); }
  void WriteCel(const std::string& name, const std::vector<u8>& image) {
    vqtest::WriteText(m_dir / ("data/" + name), std::string(image.begin(), image.end()));
  }
  vqtest::TempDir m_dir;
};

TEST_F(WinArchiveCel, LoadsGoodFilesAndRefusesBrokenOnes) {
  vqdata::CelSource source;
  std::string error;
  ASSERT_TRUE(vqdata::ParseCelSource("size 6 4\nframes 3\nshape fill 7\n", &source, &error)) << error;
  std::vector<u8> good = vqdata::BuildCel(source);
  WriteCel("good.vc6", good);
  u32 size = 0;
  // The name is given without its extension; the loader adds ".vc6" and so finds the file written
  // above.
  CelFile* cel = VqWinLoadCelFileEx("data\\good", &size, 0);
  ASSERT_NE(cel, nullptr);
  EXPECT_EQ(size, good.size());
  EXPECT_EQ(VqCMPCelFileGetFramesPerDir(cel), 3u);
  VqWinFreeCelFile(cel);
  // Null is accepted and does nothing, so callers need no check of their own.
  VqWinFreeCelFile(nullptr);

  std::vector<u8> shifted = good, cut = good;
  ASSERT_TRUE(vqdata::BreakCel("offset", &shifted));
  ASSERT_TRUE(vqdata::BreakCel("short", &cut));
  std::vector<u8> version = good;
  // Changing only the first byte of a good file is enough to have it refused.
  version[0] = 5;
  struct Bad {
    const char* name;
    std::vector<u8> image;
  };
  const std::vector<Bad> bad = {{"short", cut},
                                {"offset", shifted},
                                {"version", version}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    WriteCel(std::string(b.name) + ".vc6", b.image);
    // Captured anew for each file, so a message about an earlier one cannot satisfy the check.
    testing::internal::CaptureStderr();
    EXPECT_EQ(VqWinLoadCelFile(("data\\" + std::string(b.name)).c_str(), 0), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(std::string(b.name) + ".vc6"));
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(VqWinLoadCelFile("data\\missing", 0), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("data\\missing.vc6"));
}

}  // namespace

// The video control: the picture centred in its rectangle, moved by
// set-position, the renderer's slots it calls, the file it deletes at its
// close and the reopen that keeps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "VqWin/Src/VqWinVideoControl.h"
#include "WinTextFixture.h"

namespace {

std::vector<std::string> gCalls;
void OpenNote(const char* file, VideoRecord* v, u8 kind) {
  gCalls.push_back(std::string("open ") + file + " " + static_cast<char>(kind));
  v->kind = kind;
}
void DrawNote(VideoRecord* v) { gCalls.push_back("draw " + std::to_string(v->x) + "," + std::to_string(v->y)); }
void CloseNote(VideoRecord*) { gCalls.push_back("close"); }
u32 gClicks = 0;
u32 Clicked(ControlRecord*, MSGPARAMS*) { return ++gClicks, 1; }

RendererInterface gRenderer;

class VqWinVideoControl : public testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    gClicks = 0;
    wintext::WriteFont(m_root.Install(), "Font16", 12, 7);
    gRenderer = *vqgfxtest::RecordingRenderer();
    gRenderer.VideoOpen = OpenNote;
    gRenderer.VideoDrawFrame = DrawNote;
    gRenderer.VideoClose = CloseNote;
    wintext::Start(m_root.Install(), &gRenderer);
  }
  void TearDown() override { wintext::Stop(); }
  ControlRecord* Make(i32 x, i32 y, i32 w, i32 h, WinControlClickFn click = nullptr) {
    ControlCreateInfo info{};
    info.word[0] = VqWIN_SMACK;
    info.word[1] = static_cast<std::uintptr_t>(x);
    info.word[2] = static_cast<std::uintptr_t>(y);
    info.word[3] = static_cast<std::uintptr_t>(w);
    info.word[4] = static_cast<std::uintptr_t>(h);
    info.word[8] = reinterpret_cast<std::uintptr_t>(click ? VqWinClickSlot(click) : nullptr);
    return VqWinCreateControl(&info);
  }
  // A downloaded panel file: its host path, and the path the control is given.
  std::string File(const std::string& name, std::string* game) {
    const std::string host = m_root.Install() + "/" + name;
    vqtest::WriteText(host, "panel");
    *game = PlatHostToGamePath(host);
    return host;
  }
  vqtest::TempRoot m_root;
};

TEST_F(VqWinVideoControl, ThePictureIsCentredUntilMoved) {
  struct Case {
    i32 x, y, w, h;
    i32 px, py;
  } cases[] = {{145, 69, 510, 60, 166, 69}, {0, 100, 468, 60, 0, 100}, {10, 50, 400, 41, -24, 41}};
  for (const Case& c : cases) {
    ControlRecord* control = Make(c.x, c.y, c.w, c.h);
    ASSERT_NE(control, nullptr);
    auto* r = reinterpret_cast<SmackRecord*>(control);
    EXPECT_EQ(r->video.x, c.px) << c.w;
    EXPECT_EQ(r->video.y, c.py) << c.h;
    EXPECT_EQ(r->video.handle, nullptr);
    EXPECT_EQ(r->video.kind, 0);
    EXPECT_EQ(VqWinSmackSetPosition(control, c.x, c.y), 1u);
    EXPECT_EQ(r->video.x, c.x);
    EXPECT_EQ(r->video.y, c.y);
    EXPECT_EQ(control->nX, c.x);
  }
}

TEST_F(VqWinVideoControl, CloseDeletesTheFileUnlessAReopenIsPending) {
  ControlRecord* control = Make(145, 69, 510, 60, Clicked);
  std::string firstGame, secondGame;
  const std::string first = File("first.smk", &firstGame), second = File("second.smk", &secondGame);
  EXPECT_EQ(VqWinSmackOpen(control, firstGame.c_str(), 's'), 1u);
  // A second open closes the first video and keeps its file.
  EXPECT_EQ(VqWinSmackOpen(control, secondGame.c_str(), 'p'), 1u);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"open " + firstGame + " s", "close", "open " + secondGame + " p"}));
  EXPECT_TRUE(PlatFileExists(first.c_str()));
  gCalls.clear();
  VqWinSmackDraw(control);
  EXPECT_EQ(gCalls, std::vector<std::string>{"draw 166,69"});
  // Pending: the close keeps the file, the next draw opens it again.
  VqWinSmackRequestReopen();
  gCalls.clear();
  EXPECT_EQ(VqWinSmackClose(control), 1u);
  EXPECT_TRUE(PlatFileExists(second.c_str()));
  VqWinSmackDraw(control);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"close", "close", "open " + secondGame + " p", "draw 166,69"}));
  // No longer pending: the close deletes the shown file.
  gCalls.clear();
  EXPECT_EQ(VqWinSmackClose(control), 1u);
  EXPECT_FALSE(PlatFileExists(second.c_str()));
  EXPECT_TRUE(PlatFileExists(first.c_str()));
  // A click runs the callback; hidden, nothing is drawn or clicked.
  MSGPARAMS m{};
  EXPECT_EQ(VqWinSmackOnMouseDown(control, &m), 1u);
  EXPECT_EQ(gClicks, 1u);
  VqWinSetControlVisible(control, 0);
  gCalls.clear();
  EXPECT_EQ(VqWinSmackDraw(control), 0u);
  EXPECT_EQ(VqWinSmackOnMouseDown(control, &m), 0u);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(VqWinVideoControl, ALongPathIsCutTo255) {
  ControlRecord* control = Make(0, 60, 468, 60);
  const std::string path(300, 'a');
  VqWinSmackOpen(control, path.c_str(), 's');
  auto* r = reinterpret_cast<SmackRecord*>(control);
  EXPECT_EQ(std::string(r->path), std::string(255, 'a'));
}

}  // namespace

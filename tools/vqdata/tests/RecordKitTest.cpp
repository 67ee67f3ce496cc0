// Recordings from input scripts: the messages each event gives and the step
// they come at, the aim lines a run resolved, and the file's header and
// blocks as the game's recorder reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PlatInput.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"
#include "VqTest.h"
#include "kit/RecordWriter.h"

// The record is the recorder's own (global): its comparison goes beside it.
static bool operator==(const RecorderRecord& a, const RecorderRecord& b) {
  return a.frame == b.frame && a.message == b.message && a.wparam == b.wparam && a.lparam == b.lparam;
}

static void PrintTo(const RecorderRecord& r, std::ostream* os) {
  *os << "{" << r.frame << ", 0x" << std::hex << r.message << ", 0x" << r.wparam << ", 0x" << r.lparam << "}";
}

namespace {

using vqdata::RecordAim;
using vqdata::Recording;

Recording Record(const std::string& script, const vqdata::RecordRun& run = {}) {
  Recording out;
  std::string why;
  EXPECT_TRUE(vqdata::RecordScript(script, run, &out, &why)) << why;
  return out;
}

constexpr u32 kAt10x20 = 10 | 20 << 16;

TEST(RecordKit, EventsBecomeTheKeptMessagesOfTheStepOfTheirTime) {
  vqtest::TempRoot root;
  const Recording r = Record(
      "at 0 move 10 20\n"
      "at 39 ldown\n"
      "at 40 lup\n"
      "at 85 key 65\n"
      "at 85 char 97\n"
      "at 90 keyup 65\n"
      "at 100 wheel 1\n"
      "at 120 activate 0\n"
      "at 400 rdown\n"
      "at 439 rup\n"
      "at 500 close\n");
  const std::vector<RecorderRecord> want = {
      {0, PLAT_WM_MOUSEMOVE, 0, kAt10x20},
      {0, PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, kAt10x20},
      {1, PLAT_WM_LBUTTONUP, 0, kAt10x20},
      {2, PLAT_WM_KEYDOWN, 'A', 0x001E0001},
      {2, PLAT_WM_CHAR, 'a', 1},
      {2, PLAT_WM_KEYUP, 'A', 0xC01E0001},
      // No wheel, no activation: the recorder keeps neither.
      {10, PLAT_WM_RBUTTONDOWN, PLAT_MK_RBUTTON, kAt10x20},
      {10, PLAT_WM_RBUTTONUP, 0, kAt10x20},
      {12, PLAT_WM_CLOSE, 0, 0},
  };
  EXPECT_EQ(r.records, want);
  EXPECT_EQ(r.endFrame, 13u);  // the last event's step still plays
  // The layer is left as it was found.
  EXPECT_FALSE(PlatLayerIsHeadless());
}

TEST(RecordKit, AimLinesMoveToTheRunsPointsInOrder) {
  vqtest::TempRoot root;
  const vqdata::RecordRun run = vqdata::RecordRunFromLog(
      "39 started\n"
      "3479 aim 5 1 482 198\n"
      "3500 send 0x02 5 1\n"
      "4000 aim edge 631 202\n"
      "4100 aim none\n");
  ASSERT_EQ(run.aims.size(), 3u);
  const std::string script =
      "at 100 aim 5 1\n"
      "# the second, toward the edge\n"
      "at 200 aim 5 1\n"
      "at 300 aim 5 1\n";
  const Recording r = Record(script, run);
  const std::vector<RecorderRecord> want = {
      {2, PLAT_WM_MOUSEMOVE, 0, 482 | 198 << 16},
      {5, PLAT_WM_MOUSEMOVE, 0, 631 | 202 << 16},
  };
  EXPECT_EQ(r.records, want);

  // One aim line more than the run logged: refused, by its line.
  Recording out;
  std::string why;
  EXPECT_FALSE(vqdata::RecordScript(script + "at 400 aim 5 1\n", run, &out, &why));
  EXPECT_EQ(why.rfind("line 5: ", 0), 0u) << why;
  EXPECT_FALSE(vqdata::RecordScript("at 10 move 1 1\nat 5 ldown\n", {}, &out, &why));
  EXPECT_EQ(why, "line 2: time goes back");
}

// The game run's steps: an event comes at the step the run counted at its
// time, which the game's start shifts off MS / 40; a time the run did not log
// falls back to MS / 40.
TEST(RecordKit, EventsComeAtTheStepsTheRunCounted) {
  vqtest::TempRoot root;
  const vqdata::RecordRun run = vqdata::RecordRunFromLog(
      "1470 input 3000 step 73\n"
      "1471 input 3000 step 73\n"
      "1730 input 3500 step 86\n"
      "2520 input 5100 step 126\n");
  EXPECT_EQ(run.steps.size(), 3u);
  const Recording r = Record("at 3000 move 10 20\nat 3000 ldown\nat 3500 lup\nat 4000 rdown\nat 5100 close\n", run);
  const std::vector<RecorderRecord> want = {
      {73, PLAT_WM_MOUSEMOVE, 0, kAt10x20},
      {73, PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, kAt10x20},
      {86, PLAT_WM_LBUTTONUP, 0, kAt10x20},
      {100, PLAT_WM_RBUTTONDOWN, PLAT_MK_RBUTTON, kAt10x20},
      {126, PLAT_WM_CLOSE, 0, 0},
  };
  EXPECT_EQ(r.records, want);
  EXPECT_EQ(r.endFrame, 127u);
}

TEST(RecordKit, TheFileHasItsHeaderAndTheRecordsOfItsBlocks) {
  struct Case {
    u32 records;
    u32 blocks;
  };
  // The recorder's first block is there even when empty; a block holds 500.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{500, 1}, Case{501, 2}, Case{1200, 3}}) {
    Recording r;
    for (u32 i = 0; i < c.records; ++i) r.records.push_back({i / 3, PLAT_WM_MOUSEMOVE, i, 0x10000u + i});
    r.endFrame = 777;
    const std::vector<u8> bytes = vqdata::RecordFileBytes(r, 0x1092);
    ASSERT_EQ(bytes.size(), 24u + 16u * c.records) << c.records;
    EXPECT_EQ(KLoad32(bytes.data()), 20u);
    EXPECT_EQ(KLoad32(bytes.data() + 4), 1u);
    EXPECT_EQ(KLoad32(bytes.data() + 8), c.blocks) << c.records;
    EXPECT_EQ(KLoad32(bytes.data() + 12), c.records);
    EXPECT_EQ(KLoad32(bytes.data() + 16), 777u);
    EXPECT_EQ(KLoad32(bytes.data() + 20), 0x1092u);
    if (c.records == 0) continue;
    const u32 last = c.records - 1;
    const u8* p = bytes.data() + 24 + 16 * last;
    EXPECT_EQ(KLoad32(p), last / 3);
    EXPECT_EQ(KLoad32(p + 4), static_cast<u32>(PLAT_WM_MOUSEMOVE));
    EXPECT_EQ(KLoad32(p + 8), last);
    EXPECT_EQ(KLoad32(p + 12), 0x10000u + last);
  }
}

}  // namespace

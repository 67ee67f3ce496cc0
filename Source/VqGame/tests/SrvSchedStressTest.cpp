// The game scheduler: refusal without buckets, due order, the even split of
// tasks over buckets, a worker's turn, workers running many games, and a
// player whose connection is lost in a quiet scheduled game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "CharLab.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/SysTime.h"
#include "ServerFixture.h"
#include "SessionRun.h"
#include "VqLong.h"
#include "WorldKit.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Task.h"

namespace {

class SrvSched : public srvtest::ServerFixture {
 protected:
  // Games' activity is counted on the seconds clock, as a host starts it.
  void SetUp() override {
    SysTimeStart();
    srvtest::ServerFixture::SetUp();
  }
  void TearDown() override {
    TaskStopWorkers();
    TaskDrainAll();
    srvtest::ServerFixture::TearDown();
  }
  GameTaskRecord* Record() { return static_cast<GameTaskRecord*>(MEM_POOL_ALLOC(nullptr, sizeof(GameTaskRecord))); }
  std::vector<u32> Due(u32 index) {
    std::vector<u32> d(256);
    d.resize(TaskListDueTimes(index, d.data(), 256));
    return d;
  }
};

TEST_F(SrvSched, WithoutBucketsEveryGameIsRefusedAndRunsInTheFramePass) {
  const u32 h = Create("alone");
  EXPECT_FALSE(TaskOfferGame(h));
  GameTaskRecord* r = Record();
  EXPECT_FALSE(TaskAddGame(r, 0, h));
  MEM_POOL_FREE(nullptr, r);  // refused: still the creator's
  EXPECT_EQ(TaskCountBuckets(), 0u);
  EXPECT_EQ(TaskCountTasks(), 0u);
  GameTaskRecord* got = reinterpret_cast<GameTaskRecord*>(1);
  EXPECT_EQ(TaskTakeDue(0, &got), static_cast<i32>(TASK_IDLE_WAIT_MS));
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(TaskTimeToNext(31), static_cast<i32>(TASK_IDLE_WAIT_MS));
  EXPECT_EQ(TaskTimeToNext(32), static_cast<i32>(TASK_IDLE_WAIT_MS));
  SrvUpdateAllGames(1);
  Advance(40);
  EXPECT_NE(SrvUpdateAllGames(1), 0u);
  EXPECT_EQ(FrameOf(h), 1);
  TaskDrainAll();  // nothing to free
}

TEST_F(SrvSched, RequeueKeepsDueOrderAndTakeDueHandsOutTheEarliest) {
  const u32 index = TaskCreateBucket();
  EXPECT_EQ(TaskTimeToNext(index), static_cast<i32>(TASK_IDLE_WAIT_MS)) << "empty bucket";
  std::vector<GameTaskRecord*> r;
  for (u32 i = 0; i < 4; ++i) {
    r.push_back(Record());
    ASSERT_TRUE(TaskAddGame(r[i], 0, 100 + i));
    Advance(10);
  }
  const u32 t0 = srvtest::kStartMs;
  EXPECT_EQ(Due(index), (std::vector<u32>{t0, t0 + 10, t0 + 20, t0 + 30}));
  // The earliest is taken, whatever stands at the end of the list.
  GameTaskRecord* got = nullptr;
  EXPECT_EQ(TaskTakeDue(index, &got), 0);
  ASSERT_EQ(got, r[0]);
  EXPECT_EQ(got->pNext, nullptr);
  // Back 30 ms on: due with r[3], and after it (equal times keep their order).
  TaskRequeueAt(index, got, 30);
  EXPECT_EQ(Due(index), (std::vector<u32>{t0 + 10, t0 + 20, t0 + 30, t0 + 30}));
  EXPECT_EQ(TaskTimeToNext(index), 0) << "r[1] has been due for 30 ms";
  std::vector<u32> order;
  Advance(100);
  while (TaskTakeDue(index, &got) == 0 && got) {
    order.push_back(got->hGame);
    MEM_POOL_FREE(nullptr, got);
  }
  EXPECT_EQ(order, (std::vector<u32>{101, 102, 103, 100}));
  // Not yet due: the wait, nothing taken.
  GameTaskRecord* later = Record();
  ASSERT_TRUE(TaskAddGame(later, 0, 7));
  TaskRequeueAt(index, (TaskTakeDue(index, &got), got), 25);
  got = reinterpret_cast<GameTaskRecord*>(1);
  EXPECT_EQ(TaskTakeDue(index, &got), 25);
  EXPECT_EQ(got, nullptr);
  Advance(25);
  EXPECT_EQ(TaskTakeDue(index, &got), 0);
  EXPECT_EQ(got, later);
  MEM_POOL_FREE(nullptr, got);
}

TEST_F(SrvSched, NewBucketsTakeAnEvenShare) {
  const u32 first = TaskCreateBucket();
  for (u32 i = 0; i < 100; ++i) {
    ASSERT_TRUE(TaskAddGame(Record(), 0, 1000 + i));
    Advance(1);
  }
  EXPECT_EQ(TaskCountBucketTasks(first), 100u);
  const u32 second = TaskCreateBucket();
  EXPECT_EQ(TaskCountBucketTasks(first), 50u);
  EXPECT_EQ(TaskCountBucketTasks(second), 50u);
  const u32 third = TaskCreateBucket();
  EXPECT_EQ(TaskCountBucketTasks(first) + TaskCountBucketTasks(second), 67u);
  EXPECT_EQ(std::max(TaskCountBucketTasks(first), TaskCountBucketTasks(second)), 34u);
  EXPECT_EQ(TaskCountBucketTasks(third), 33u);
  EXPECT_EQ(TaskCountTasks(), 100u);
  EXPECT_EQ(TaskCountBuckets(), 3u);
  for (u32 index : {first, second, third}) {
    const std::vector<u32> d = Due(index);
    EXPECT_TRUE(std::is_sorted(d.begin(), d.end())) << index;
  }
  // New games go round the buckets.
  for (u32 i = 0; i < 3; ++i) ASSERT_TRUE(TaskAddGame(Record(), 0, 2000 + i));
  EXPECT_EQ(TaskCountBucketTasks(first) + TaskCountBucketTasks(second) + TaskCountBucketTasks(third), 103u);
  EXPECT_EQ(TaskCountBucketTasks(third), 34u);
  TaskDrainAll();
  EXPECT_EQ(TaskCountBuckets(), 0u);
  EXPECT_EQ(TaskCountTasks(), 0u);
  EXPECT_EQ(TaskCountBucketTasks(first), 0u);
}

TEST_F(SrvSched, AWorkersTurnRunsTheFrameRequeuesAndClosesFinishedGames) {
  const u32 index = TaskCreateBucket();
  const u32 kept = Create("kept");
  const u32 done = Create("done");
  ASSERT_TRUE(TaskOfferGame(kept));
  ASSERT_TRUE(TaskOfferGame(done));
  ASSERT_NE(Join(1, Connect(), "c"), nullptr);
  {
    KGAMEDATA* g = SrvLockGame(done);
    g->nFrame = 1999;  // empty past its first minute: closed at once
    SrvUnlockGame(g);
  }
  // The frame pass and the flush leave a bucket's games alone.
  SrvUpdateAllGames(1);
  Advance(40);
  SrvUpdateAllGames(1);
  SrvFlushAndCloseGames(1, 0);
  EXPECT_EQ(FrameOf(kept), 0);
  EXPECT_EQ(FrameOf(done), 1999);
  for (int turn = 0; turn < 2; ++turn) {
    GameTaskRecord* t = nullptr;
    ASSERT_EQ(TaskTakeDue(index, &t), 0);
    ASSERT_NE(t, nullptr);
    SrvRunGameTaskChecked(index, t);
  }
  EXPECT_EQ(FrameOf(kept), 1);
  EXPECT_EQ(FrameOf(done), -1);
  EXPECT_EQ(TaskCountTasks(), 1u);
  EXPECT_EQ(TaskCountBucketTasks(index), 1u);
  EXPECT_EQ(Due(index), (std::vector<u32>{srvtest::kStartMs + 40}));
  EXPECT_EQ(TaskTimeToNext(index), 0);
  // A task whose game was closed elsewhere leaves the scheduler.
  SrvCloseGame(kept);
  {
    GameTaskRecord* t = nullptr;
    Advance(40);
    ASSERT_EQ(TaskTakeDue(index, &t), 0);
    ASSERT_NE(t, nullptr);
    SrvRunGameTaskChecked(index, t);
  }
  EXPECT_EQ(TaskCountTasks(), 0u);
  EXPECT_EQ(TaskCountBucketTasks(index), 0u);
  // A task still linked is a broken invariant for the worker.
  GameTaskRecord linked{};
  GameTaskRecord head{};
  head.pNext = head.pPrev = &head;
  TaskListAppend(&head, &linked);
  EXPECT_EXIT(SrvRunGameTaskChecked(index, &linked), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(TaskListUnlink(nullptr), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(TaskLeaveBucketLock(32), testing::ExitedWithCode(255), "");
}

TEST_F(SrvSched, EightWorkersRunAThousandGamesBesideAPumpThread) {
  constexpr u32 kGames = GAME_MAX_ID;
  constexpr u32 kSteps = 12;
  std::vector<u32> handles;
  for (u32 i = 0; i < kGames; ++i) {
    const std::string name = "w" + std::to_string(i);
    handles.push_back(Create(name.c_str()));
    ASSERT_NE(handles.back(), 0u) << i;
  }
  TaskStartWorkers(8);
  EXPECT_EQ(TaskCountBuckets(), 8u);
  for (u32 h : handles) ASSERT_TRUE(TaskOfferGame(h));
  std::atomic<bool> stop{false};
  std::thread pump([&] {
    while (!stop.load()) {
      SrvPumpNetMessages();
      SrvUpdateAllGames(1);
      SrvFlushAndCloseGames(0, 0);
      std::this_thread::yield();
    }
  });
  auto total = [&] {
    u64 sum = 0;
    for (u32 h : handles) sum += static_cast<u64>(FrameOf(h));
    return sum;
  };
  for (u32 step = 1; step <= kSteps; ++step) {
    // Each step every game is due once more.
    for (int wait = 0; wait < 20000 && total() < u64{kGames} * step; ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(total(), u64{kGames} * step) << "step " << step;
    Advance(TASK_FRAME_MS);
  }
  stop.store(true);
  pump.join();
  TaskStopWorkers();
  for (u32 i = 0; i < 8; ++i) EXPECT_GE(TaskCountBucketTasks(i), kGames / 8 - 1) << i;
  for (u32 h : handles) ASSERT_GE(FrameOf(h), static_cast<i32>(kSteps)) << "every game ran every step";
}

// The sample data for a whole session of peers.
class LostPlayerScheduled : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
};

TEST_F(LostPlayerScheduled, IsRemovedAsWithoutTheSchedulerAndTheCharacterJoinsAgain) {
  // The short form: without workers and with the most; the whole run adds one.
  const std::vector<u32> counts = vqtest::LongRun() ? std::vector<u32>{0, 1, 8} : std::vector<u32>{0, 8};
  for (u32 workers : counts) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    SrvSetFixedSeed(7);
    std::string why, trace;
    {
      vqsrv::SessionServer host(false, workers);
      ASSERT_TRUE(host.Ok());
      // Ann hosts, Bob joins; both stand in the town, and nobody sends a thing.
      struct Line {
        u32 frame;
        const char* text;
        const char* upload;  // a new character of that name
      };
      const Line lines[] = {
          {1, "at 1 peer 1 create Alpha 1 0 0 Ann 4", nullptr}, {3, "at 3 peer 2 join 1 0 14 Bob", nullptr},
          {5, nullptr, "Ann"},                                  {5, nullptr, "Bob"},
          {7, "at 7 peer 1 enter", nullptr},                    {9, "at 9 peer 2 enter", nullptr},
          {40, "at 40 peer 2 lost", nullptr},
      };
      u32 frame = 0;
      auto stepTo = [&](u32 f) {
        while (frame < f) {
          host.Frame();
          host.Collect(++frame, &trace);
        }
      };
      for (const Line& l : lines) {
        stepTo(l.frame);
        vqsrv::SessionStep s;
        if (l.text) {
          ASSERT_TRUE(vqsrv::SessionParseLine(l.text, ".", &s, &why)) << why;
        } else {
          s.peer = std::string(l.upload) == "Ann" ? 1 : 2;
          s.messages = vqsrv::SessionUploadMessages(vqsrv::CharHeaderOnly(0, l.upload, 0));
        }
        ASSERT_NE(host.Send(s, &why), ~0u) << why;
      }
      // Its closed connection drops the player, though the quiet game sends it nothing.
      u32 removedAt = 0;
      while (frame < 300 && !removedAt) {
        stepTo(frame + 1);
        if (!ClientGetIdByName("Bob")) removedAt = frame;
      }
      ASSERT_NE(removedAt, 0u) << "Bob is still in the game";
      EXPECT_NE(ClientGetIdByName("Ann"), 0u);
      // The same character joins again, from a new connection.
      vqsrv::SessionStep join, upload, enter;
      ASSERT_TRUE(vqsrv::SessionParseLine("at 1 peer 3 join 1 0 14 Bob", ".", &join, &why)) << why;
      upload.peer = 3;
      upload.messages = vqsrv::SessionUploadMessages(vqsrv::CharHeaderOnly(0, "Bob", 0));
      ASSERT_TRUE(vqsrv::SessionParseLine("at 1 peer 3 enter", ".", &enter, &why)) << why;
      for (vqsrv::SessionStep* s : {&join, &upload, &enter}) {
        stepTo(frame + 2);
        ASSERT_NE(host.Send(*s, &why), ~0u) << why;
      }
      stepTo(frame + 20);
    }
    SrvSetFixedSeed(-1);
    // Peer 3 was told its act started and never that its join failed.
    bool started = false, refused = false;
    for (size_t at = 0; at < trace.size();) {
      const size_t end = trace.find('\n', at);
      const std::string line = trace.substr(at, end - at);
      at = end == std::string::npos ? trace.size() : end + 1;
      unsigned f = 0, peer = 0;
      char id[4] = {};
      if (std::sscanf(line.c_str(), "%u %u %2s", &f, &peer, id) != 3 || peer != 3) continue;
      started = started || std::string(id) == "04";
      refused = refused || std::string(id) == "b4";
    }
    EXPECT_TRUE(started);
    EXPECT_FALSE(refused);
  }
}

}  // namespace

// The registry's lock is never held while a handler runs, and threads that
// register, remove, push, pop and dispatch at once each see their own handlers
// called exactly as often as they dispatch.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/PlatEvent.h"
#include "Tessel/KEvt.h"

namespace {

constexpr u32 kType = 0x53545253;  // 'STRS'
constexpr u32 kShared = 1000;

struct Waiter {
  PlatEvent inHandler;
  PlatEvent otherDone;
  bool otherFinishedInTime = false;
};

void Noop(void*) {}

// If the registry held its lock during this call, the other thread would block in its first
// registration and never set otherDone. The wait would then run out after 10000 and leave the flag
// false, so the test fails instead of hanging.
void WaitingHandler(void* p) {
  auto* w = static_cast<Waiter*>(p);
  w->inHandler.Set();
  w->otherFinishedInTime = w->otherDone.Wait(10000);
}

TEST(KEvtStress, AnotherThreadChangesTheRegistryWhileAHandlerRuns) {
  KEvtDestroy();
  Waiter w;
  ASSERT_TRUE(KEvtRegisterHandler(kType, 1, 1, 0, WaitingHandler));
  std::thread other([&] {
    // Makes each call below fall in the middle of the main thread's dispatch.
    w.inHandler.Wait();
    KEvtRegisterHandler(kType, 1, 1, 0, Noop);
    KEvtRegisterHandler(kType, 2, 1, 0, Noop);
    KEvtDispatch(kType, 2, 1, nullptr);
    KEvtPushHandlers(kType, 1);
    KEvtPopHandlers(kType, 1);
    KEvtUnregisterHandler(kType, 1, 1, Noop);
    w.otherDone.Set();
  });
  EXPECT_TRUE(KEvtDispatch(kType, 1, 1, &w));
  other.join();
  EXPECT_TRUE(w.otherFinishedInTime);
  KEvtDestroy();
}

// The atomics make this type impossible to copy or move, so the vector is built at its full size
// and never grows.
struct Counts {
  u32 subject;
  std::atomic<int> own{0};
  std::atomic<int> inner{0};
};

void Inner(void* p) {
  auto* c = static_cast<Counts*>(p);
  ++c->inner;
  // Removes itself while two dispatches of the pair are on the stack: its own and the outer one
  // that is running Own.
  KEvtUnregisterHandler(kType, c->subject, 2, Inner);
}

// Registers a handler for another id of its pair and dispatches it nested.
void Own(void* p) {
  auto* c = static_cast<Counts*>(p);
  ++c->own;
  KEvtRegisterHandler(kType, c->subject, 2, 0, Inner);
  KEvtDispatch(kType, c->subject, 2, c);
}

std::atomic<int> gSharedCalls{0};
void Shared(void*) { ++gSharedCalls; }

TEST(KEvtStress, ThreadsChurnTheirOwnAndASharedPair) {
  KEvtDestroy();
  constexpr int kThreads = 4;
  constexpr int kRounds = 1500;
  std::vector<Counts> counts(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Subjects 1 to 4 give each thread a pair of its own, apart from kShared.
    counts[t].subject = static_cast<u32>(t + 1);
    threads.emplace_back([&, t] {
      Counts& c = counts[t];
      for (int i = 0; i < kRounds; ++i) {
        KEvtRegisterHandler(kType, c.subject, 1, 0, Own);
        KEvtPushHandlers(kType, c.subject);
        KEvtDispatch(kType, c.subject, 1, &c);
        KEvtPopHandlers(kType, c.subject);
        KEvtUnregisterHandler(kType, c.subject, 1, Own);
        // The id is the thread's number, so all threads change one pair's table while each
        // dispatch reaches a single Shared call: 4 * 1500 = 6000 in total.
        KEvtRegisterHandler(kType, kShared, static_cast<u32>(t), 0, Shared);
        KEvtDispatch(kType, kShared, static_cast<u32>(t), nullptr);
        KEvtUnregisterHandler(kType, kShared, static_cast<u32>(t), Shared);
        // In rounds 0, 100 and so on to 1400 the pair goes away, and the next registration has to
        // make it anew.
        if (i % 100 == 0) KEvtUnregisterAll(kType, c.subject);
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(counts[t].own.load(), kRounds);
    EXPECT_EQ(counts[t].inner.load(), kRounds);
  }
  EXPECT_EQ(gSharedCalls.load(), kThreads * kRounds);
  KEvtDestroy();
}

}  // namespace

// Threads on one connection record: a worker blocked in the socket layer while
// the record is closed, and a worker that outlives the close.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <thread>

#include "Corbel/Src/Socket.h"
#include "LoopbackPeer.h"
#include "Platform/PlatEvent.h"
#include "Platform/PlatThread.h"

namespace {

struct WorkerState {
  std::atomic<SockRecord*> record{nullptr};
  PlatEvent started{true, false};
  PlatEvent release{true, false};
  std::atomic<bool> ended{false};
  std::atomic<int> received{0};
};

SockRecord* WaitForRecord(WorkerState* w) {
  while (!w->record.load()) PlatSleep(1);
  return w->record.load();
}

// Receives until the connection or the record ends, as a receive thread does.
u32 BlockingReceiver(void* arg) {
  auto* w = static_cast<WorkerState*>(arg);
  SockRecord* r = WaitForRecord(w);
  w->started.Set();
  char buf[256];
  while (!r->closing) {
    const i32 n = SockRecv(r, buf, sizeof(buf));
    if (n <= 0) break;
    w->received += n;
  }
  w->ended = true;
  return 1;
}

// Polls for data the way the realm connection does, reading what comes.
u32 PollingReceiver(void* arg) {
  auto* w = static_cast<WorkerState*>(arg);
  SockRecord* r = WaitForRecord(w);
  w->started.Set();
  char buf[256];
  while (!r->closing) {
    if (!SockWaitReadable(r)) continue;
    const i32 n = SockRecv(r, buf, sizeof(buf));
    if (n <= 0) break;
    w->received += n;
  }
  w->ended = true;
  return 1;
}

// Ignores the closing flag until told to go on, then still uses the record.
u32 StubbornWorker(void* arg) {
  auto* w = static_cast<WorkerState*>(arg);
  SockRecord* r = WaitForRecord(w);
  w->started.Set();
  w->release.Wait();
  char buf[16];
  EXPECT_EQ(r->closing, 1u);
  EXPECT_EQ(SockRecv(r, buf, sizeof(buf)), 0);
  EXPECT_EQ(SockSend(r, "late", 4), 0);
  w->ended = true;
  return 1;
}

// Closes its own record once the peer has gone.
u32 SelfClosingWorker(void* arg) {
  auto* w = static_cast<WorkerState*>(arg);
  SockRecord* r = WaitForRecord(w);
  w->started.Set();
  char buf[64];
  while (SockRecv(r, buf, sizeof(buf)) > 0) {
  }
  SockClose(r);
  w->ended = true;
  return 1;
}

TEST(SockStress, CloseWhileTheWorkerIsBlockedInTheSocketLayer) {
  std::signal(SIGPIPE, SIG_DFL);
  looptest::Listener listener;
  for (int round = 0; round < 40; ++round) {
    WorkerState w;
    const SockWorkerProc routine = (round % 2 == 0) ? BlockingReceiver : PollingReceiver;
    SockRecord* r = SockConnectBlocking("127.0.0.1", listener.Port(), routine, &w, "stress");
    ASSERT_NE(r, nullptr);
    w.record = r;
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(w.started.Wait(5000));
    // Traffic both ways while the worker reads, from the test thread and the peer.
    const std::string ping(100, 'p');
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(SockSend(r, ping.data(), 100), 100);
      looptest::SendAll(peer, ping);
    }
    EXPECT_EQ(looptest::Read(peer, 500).size(), 500u);
    if (round % 4 == 1) PlatSleep(5);  // sometimes the worker is deep in its wait
    // The worker ends because close wakes it, not because close gave up on it.
    EXPECT_EQ(SockClose(r), 1);
    EXPECT_TRUE(w.ended.load()) << "round " << round;
    EXPECT_LE(w.received.load(), 500);
    looptest::Close(peer);
  }
}

TEST(SockStress, AWorkerThatOutlivesTheCloseKeepsItsRecord) {
  looptest::Listener listener;
  WorkerState w;
  SockRecord* r = SockConnectBlocking("127.0.0.1", listener.Port(), StubbornWorker, &w, "stubborn");
  ASSERT_NE(r, nullptr);
  w.record = r;
  const int peer = listener.Accept();
  ASSERT_TRUE(w.started.Wait(5000));
  EXPECT_EQ(SockClose(r), 1);  // returns after its wait
  EXPECT_FALSE(w.ended.load());
  // The record is still whole for the worker, which frees it when it ends.
  w.release.Set();
  for (int i = 0; i < 500 && !w.ended.load(); ++i) PlatSleep(10);
  EXPECT_TRUE(w.ended.load());
  PlatSleep(50);
  looptest::Close(peer);
}

TEST(SockStress, AWorkerMayCloseItsOwnRecord) {
  looptest::Listener listener;
  WorkerState w;
  SockRecord* r = SockConnectBlocking("127.0.0.1", listener.Port(), SelfClosingWorker, &w, "self");
  ASSERT_NE(r, nullptr);
  w.record = r;
  const int peer = listener.Accept();
  ASSERT_TRUE(w.started.Wait(5000));
  looptest::Close(peer);
  // Well within the wait that SockClose grants a worker: it does not wait for itself.
  for (int i = 0; i < 200 && !w.ended.load(); ++i) PlatSleep(10);
  EXPECT_TRUE(w.ended.load());
  PlatSleep(50);
}

}  // namespace

#include "VqGame/GAME/Task.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/SysTime.h"
#include "Platform/PlatLock.h"
#include "VqGame/GAME/CCmd.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"

struct GameBucket {
  u32 nIndex;
  u32 nTasks;  // queued and running
  GameTaskRecord tHead;
  GameBucket* pRingNext;
  GameBucket* pRingPrev;
};

namespace {

PlatCritSect gMaster;
PlatCritSect gBucketLocks[TASK_BUCKETS];
GameBucket* gBuckets[TASK_BUCKETS] = {};
GameBucket* gRingFirst = nullptr;  // under gMaster
GameBucket* gRingLast = nullptr;
std::atomic<u32> gCreated{0};
std::atomic<u32> gTotal{0};

void RingUnlink(GameBucket* b) {
  if (b->pRingPrev) b->pRingPrev->pRingNext = b->pRingNext;
  else if (gRingFirst == b) gRingFirst = b->pRingNext;
  if (b->pRingNext) b->pRingNext->pRingPrev = b->pRingPrev;
  else if (gRingLast == b) gRingLast = b->pRingPrev;
  b->pRingNext = b->pRingPrev = nullptr;
}

void RingAppend(GameBucket* b) {
  b->pRingPrev = gRingLast;
  b->pRingNext = nullptr;
  if (gRingLast) gRingLast->pRingNext = b;
  else gRingFirst = b;
  gRingLast = b;
}

void RingPushFront(GameBucket* b) {
  b->pRingPrev = nullptr;
  b->pRingNext = gRingFirst;
  if (gRingFirst) gRingFirst->pRingPrev = b;
  else gRingLast = b;
  gRingFirst = b;
}

// Into the list by due time, after every task due at the same time.
void InsertByDue(GameTaskRecord* head, GameTaskRecord* task) {
  GameTaskRecord* at = head->pNext;
  while (at != head && static_cast<i32>(at->dwDue - task->dwDue) <= 0) at = at->pNext;
  TaskListInsertBefore(at, task);
}

void InitHead(GameTaskRecord* head) {
  head->pNext = head->pPrev = head;
}

// The other buckets hand the new one their surplus: with n buckets in all,
// the first total % n of the ring keep one more than the rest.
void Rebalance(GameBucket* fresh) {
  u32 n = 1;
  for (GameBucket* b = gRingFirst; b; b = b->pRingNext) ++n;
  u32 total = 0;
  for (GameBucket* b = gRingFirst; b; b = b->pRingNext) total += b->nTasks;
  const u32 share = total / n, extra = total % n;
  u32 i = 0;
  for (GameBucket* b = gRingFirst; b; b = b->pRingNext, ++i) {
    const u32 keep = share + (i < extra ? 1 : 0);
    PlatCritSectLock lock(gBucketLocks[b->nIndex]);
    // Only queued tasks move; a running one comes back to its own bucket.
    while (b->nTasks > keep && !TaskQueueIsEmpty(&b->tHead)) {
      GameTaskRecord* t = b->tHead.pPrev;  // the latest due
      TaskListUnlink(t);
      --b->nTasks;
      InsertByDue(&fresh->tHead, t);
      ++fresh->nTasks;
    }
  }
  RingAppend(fresh);
}

// Takes a task out of the scheduler after its game closed.
void RemoveTask(u32 index, GameTaskRecord* task) {
  bool moved = false;
  PlatCritSectLock master(gMaster);
  GameBucket* b = gBuckets[index];
  if (b) {
    PlatCritSectLock lock(gBucketLocks[index]);
    if (task->pNext) TaskListUnlink(task);
    if (b->nTasks) --b->nTasks;
    // The fullest bucket at the front of the ring evens the counts again.
    GameBucket* front = gRingFirst;
    if (front && front != b && front->nTasks == b->nTasks + 2) {
      PlatCritSectLock other(gBucketLocks[front->nIndex]);
      if (!TaskQueueIsEmpty(&front->tHead)) {
        GameTaskRecord* t = front->tHead.pPrev;
        TaskListUnlink(t);
        --front->nTasks;
        InsertByDue(&b->tHead, t);
        ++b->nTasks;
        moved = true;
      }
    }
  }
  MEM_POOL_FREE(nullptr, task);
  gTotal.fetch_sub(1);
  // The moved task may be due: its new bucket's worker looks again.
  if (moved) TaskWakeWorkers();
}

}  // namespace

void TaskTimeInit() {}
u32 TaskNow() { return SrvGetTickCount(); }

BOOL TaskQueueIsEmpty(const GameTaskRecord* head) {
  if (!head) ERROR_HALT(__LINE__);
  return head->pNext == head ? 1 : 0;
}

GameTaskRecord* TaskQueueFirst(GameTaskRecord* head) {
  if (!head) ERROR_HALT(__LINE__);
  return head->pNext == head ? nullptr : head->pNext;
}

void TaskListInsertBefore(GameTaskRecord* at, GameTaskRecord* task) {
  if (!at || !task) ERROR_HALT(__LINE__);
  task->pNext = at;
  task->pPrev = at->pPrev;
  at->pPrev->pNext = task;
  at->pPrev = task;
}

void TaskListAppend(GameTaskRecord* head, GameTaskRecord* task) { TaskListInsertBefore(head, task); }

void TaskListUnlink(GameTaskRecord* task) {
  if (!task || !task->pNext || !task->pPrev) ERROR_HALT(__LINE__);
  task->pPrev->pNext = task->pNext;
  task->pNext->pPrev = task->pPrev;
  task->pNext = task->pPrev = nullptr;
}

void TaskLeaveBucketLock(u32 index) {
  if (index >= TASK_BUCKETS) ERROR_HALT(__LINE__);
  gBucketLocks[index].Leave();
}

u32 TaskCreateBucket() {
  PlatCritSectLock master(gMaster);
  const u32 index = gCreated.fetch_add(1) % TASK_BUCKETS;
  if (!gBuckets[index]) {
    auto* b = static_cast<GameBucket*>(MEM_POOL_ALLOC(nullptr, sizeof(GameBucket)));
    b->nIndex = index;
    b->nTasks = 0;
    InitHead(&b->tHead);
    b->pRingNext = b->pRingPrev = nullptr;
    {
      PlatCritSectLock lock(gBucketLocks[index]);
      gBuckets[index] = b;
    }
    Rebalance(b);
  }
  return index;
}

BOOL TaskAddGame(GameTaskRecord* record, u32 state, u32 handle) {
  if (!record) ERROR_HALT(__LINE__);
  record->dwDue = TaskNow();
  record->dwState = state;
  record->hGame = handle;
  record->pNext = record->pPrev = nullptr;
  PlatCritSectLock master(gMaster);
  GameBucket* b = gRingLast;
  if (!b) return 0;
  {
    PlatCritSectLock lock(gBucketLocks[b->nIndex]);
    InsertByDue(&b->tHead, record);
    ++b->nTasks;
  }
  gTotal.fetch_add(1);
  RingUnlink(b);
  RingPushFront(b);
  TaskWakeWorkers();
  return 1;
}

BOOL TaskOfferGame(u32 handle) {
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) return 0;
  game->bScheduled = 1;
  SrvUnlockGame(game);
  auto* record = static_cast<GameTaskRecord*>(MEM_POOL_ALLOC(nullptr, sizeof(GameTaskRecord)));
  if (TaskAddGame(record, 0, handle)) return 1;
  // Refused: the record is ours to free, and the frame pass runs the game.
  MEM_POOL_FREE(nullptr, record);
  if ((game = SrvLockGame(handle))) {
    game->bScheduled = 0;
    SrvUnlockGame(game);
  }
  return 0;
}

void TaskRequeue(GameBucket* bucket, GameTaskRecord* task, u32 delay) {
  if (!bucket || !task) ERROR_HALT(__LINE__);
  task->dwDue += delay;
  InsertByDue(&bucket->tHead, task);
}

void TaskRequeueAt(u32 index, GameTaskRecord* task, u32 delay) {
  if (index >= TASK_BUCKETS) return;
  PlatCritSectLock lock(gBucketLocks[index]);
  if (GameBucket* b = gBuckets[index]) TaskRequeue(b, task, delay);
}

namespace {

i32 Wait(u32 index, GameTaskRecord** take) {
  if (index >= TASK_BUCKETS) return TASK_IDLE_WAIT_MS;
  PlatCritSectLock lock(gBucketLocks[index]);
  GameBucket* b = gBuckets[index];
  if (!b) return TASK_IDLE_WAIT_MS;
  GameTaskRecord* first = TaskQueueFirst(&b->tHead);
  if (!first) return TASK_IDLE_WAIT_MS;
  const i32 wait = static_cast<i32>(first->dwDue - TaskNow());
  if (wait > 0) return wait;
  if (take) {
    TaskListUnlink(first);
    *take = first;
  }
  return 0;
}

}  // namespace

i32 TaskTakeDue(u32 index, GameTaskRecord** task) {
  if (task) *task = nullptr;
  return Wait(index, task);
}

i32 TaskTimeToNext(u32 index) { return Wait(index, nullptr); }

void SrvRunGameTask(u32 index, GameTaskRecord* task) {
  KGAMEDATA* game = SrvLockGame(task->hGame);
  if (!game) {
    // Its game was closed elsewhere: the task would otherwise be lost.
    RemoveTask(index, task);
    return;
  }
  SrvDispatchDeferredMessages(game);
  SrvGameFrame(game);
  SrvSendGameBlocksInFrame(game);
  const u32 handle = task->hGame;
  const u32 seconds = SysGetTimeSeconds();
  bool close = game->dwActivitySeconds == 1 ||
               static_cast<i32>(seconds - game->dwActivitySeconds) > static_cast<i32>(TASK_IDLE_GAME_SECONDS);
  if (close) {
    ClientRecord* c = game->pClientList;
    while (c) {
      ClientRecord* next = c->pNextInGame;
      const u32 id = c->nClientId;
      SCmdSendDisconnect(id);
      SCmdSendEndGameNow(id);
      ClientRemove(game, id, 0);
      c = next;
    }
  } else if (game->nClients == 0) {
    const u32 now = SrvGetTickCount();
    if (game->dwEmptySince == 0) game->dwEmptySince = now ? now : 1;
    close = now - game->dwEmptySince > SRV_EMPTY_GAME_MS || (game->nFrame > 1500 && game->nFrame < 7500);
  } else {
    game->dwEmptySince = 0;
  }
  SrvUnlockGame(game);
  if (close) {
    SrvCloseGame(handle);
    RemoveTask(index, task);
    return;
  }
  PlatCritSectLock lock(gBucketLocks[index]);
  if (GameBucket* b = gBuckets[index]) TaskRequeue(b, task, TASK_FRAME_MS);
  else MEM_POOL_FREE(nullptr, task);  // drained meanwhile
}

void SrvRunGameTaskChecked(u32 index, GameTaskRecord* task) {
  if (!task || task->pNext || task->pPrev) ERROR_HALT(__LINE__);
  SrvRunGameTask(index, task);
}

void TaskDrainAll() {
  PlatCritSectLock master(gMaster);
  for (u32 i = 0; i < TASK_BUCKETS; ++i) {
    PlatCritSectLock lock(gBucketLocks[i]);
    GameBucket* b = gBuckets[i];
    if (!b) continue;
    RingUnlink(b);
    while (GameTaskRecord* t = TaskQueueFirst(&b->tHead)) {
      TaskListUnlink(t);
      if (KGAMEDATA* game = SrvLockGame(t->hGame)) {
        game->bScheduled = 0;  // the frame pass takes the game back
        SrvUnlockGame(game);
      }
      MEM_POOL_FREE(nullptr, t);
    }
    MEM_POOL_FREE(nullptr, b);
    gBuckets[i] = nullptr;
  }
  gRingFirst = gRingLast = nullptr;
  gCreated.store(0);
  gTotal.store(0);
}

u32 TaskCountBuckets() {
  PlatCritSectLock master(gMaster);
  u32 n = 0;
  for (GameBucket* b = gRingFirst; b; b = b->pRingNext) ++n;
  return n;
}

u32 TaskCountTasks() { return gTotal.load(); }

u32 TaskCountBucketTasks(u32 index) {
  if (index >= TASK_BUCKETS) return 0;
  PlatCritSectLock lock(gBucketLocks[index]);
  return gBuckets[index] ? gBuckets[index]->nTasks : 0;
}

u32 TaskListDueTimes(u32 index, u32* out, u32 max) {
  if (index >= TASK_BUCKETS) return 0;
  PlatCritSectLock lock(gBucketLocks[index]);
  GameBucket* b = gBuckets[index];
  if (!b) return 0;
  u32 n = 0;
  for (GameTaskRecord* t = b->tHead.pNext; t != &b->tHead && n < max; t = t->pNext) out[n++] = t->dwDue;
  return n;
}

// ---------------------------------------------------------------------------
// Workers
//
// A game frame takes microseconds, a wake from sleep costs more than that
// in cold caches: so one worker, the leader, waits for the next due game of
// any bucket, and the worker that wakes runs every due game there is, its
// own bucket's first, one after the other. The others sleep until a game
// waits long enough that the one running cannot keep up; then one more is
// woken to share the due games. Each game goes back to its own bucket.

namespace {

std::mutex gWakeLock;
std::condition_variable gLeaderWake;    // the leader: the clock, a new game
std::condition_variable gFollowerWake;  // the others: help wanted
std::condition_variable gIdle;          // TaskWaitIdle: a worker ran out of due games
u64 gWakeCount = 0;                     // under gWakeLock
bool gStopping = false;
bool gHasLeader = false;
std::vector<std::thread> gWorkers;
std::atomic<u32> gRunning{0};  // workers between a take and the end of its run

// A game this late when its turn comes asks for one more worker.
constexpr i32 kHelpLateMs = 10;
// Games due this soon run with those due now: games that came at different
// moments share one wake. Below the frame period, so no game runs two
// frames in one period.
constexpr i32 kBatchAheadMs = 10;

// A due task of any bucket, unlinked, looking from bucket `from` on (the
// worker's own, then where it found the last): its bucket at *home. Null
// when none is due; *wait then holds the ms until the earliest.
GameTaskRecord* TakeOneDue(u32 from, u32* home, i32* late, i32* wait) {
  *wait = TASK_IDLE_WAIT_MS;
  const u32 now = TaskNow();
  // Buckets are made from index 0 up.
  const u32 made = std::min<u32>(gCreated.load(), TASK_BUCKETS);
  for (u32 k = 0; k < made; ++k) {
    const u32 index = (from + k) % made;
    PlatCritSectLock lock(gBucketLocks[index]);
    GameBucket* b = gBuckets[index];
    GameTaskRecord* first = b ? TaskQueueFirst(&b->tHead) : nullptr;
    if (!first) continue;
    const i32 until = static_cast<i32>(first->dwDue - now);
    if (until > kBatchAheadMs) {
      if (until - kBatchAheadMs < *wait) *wait = until - kBatchAheadMs;
      continue;
    }
    TaskListUnlink(first);
    *home = index;
    *late = until < 0 ? -until : 0;
    return first;
  }
  return nullptr;
}

void Worker(u32 index) {
  for (;;) {
    u64 seen = 0;
    {
      std::lock_guard<std::mutex> lock(gWakeLock);
      if (gStopping) return;
      seen = gWakeCount;
    }
    i32 wait = TASK_IDLE_WAIT_MS;
    bool ran = false;
    u32 home = index;
    for (;;) {
      gRunning.fetch_add(1);
      i32 late = 0;
      GameTaskRecord* task = TakeOneDue(home, &home, &late, &wait);
      if (!task) {
        gRunning.fetch_sub(1);
        break;
      }
      if (late >= kHelpLateMs) gFollowerWake.notify_one();
      SrvRunGameTaskChecked(home, task);
      gRunning.fetch_sub(1);
      ran = true;
    }
    std::unique_lock<std::mutex> lock(gWakeLock);
    gIdle.notify_all();
    if (gStopping) return;
    if (ran) continue;  // the clock may have moved meanwhile
    if (!gHasLeader) {
      gHasLeader = true;
      gLeaderWake.wait_for(lock, std::chrono::milliseconds(wait > 0 ? wait : 1),
                           [&] { return gStopping || gWakeCount != seen; });
      gHasLeader = false;
    } else {
      gFollowerWake.wait(lock);
    }
    if (gStopping) return;
  }
}

// No worker holds a task and no bucket has one due (bucket locks only).
bool NothingDue() {
  if (gRunning.load() != 0) return false;
  for (u32 i = 0; i < TASK_BUCKETS; ++i)
    if (TaskTimeToNext(i) <= 0) return false;
  return gRunning.load() == 0;
}

}  // namespace

void TaskWakeWorkers() {
  {
    std::lock_guard<std::mutex> lock(gWakeLock);
    ++gWakeCount;
  }
  gLeaderWake.notify_all();
}

void TaskStartWorkers(u32 n) {
  if (n > TASK_BUCKETS) n = TASK_BUCKETS;
  {
    std::lock_guard<std::mutex> lock(gWakeLock);
    gStopping = false;
    gHasLeader = false;
  }
  for (u32 i = 0; i < n; ++i) TaskCreateBucket();
  for (u32 i = 0; i < n; ++i) gWorkers.emplace_back(Worker, i);
}

void TaskStopWorkers() {
  {
    std::lock_guard<std::mutex> lock(gWakeLock);
    gStopping = true;
  }
  gLeaderWake.notify_all();
  gFollowerWake.notify_all();
  for (std::thread& t : gWorkers) t.join();
  gWorkers.clear();
}

void TaskWaitIdle() {
  if (gWorkers.empty()) return;
  std::unique_lock<std::mutex> lock(gWakeLock);
  // Woken at the end of every worker's run of due games; the wait's time
  // bound only covers a notice that came between the look and the wait.
  while (!NothingDue()) gIdle.wait_for(lock, std::chrono::milliseconds(1));
}

// The game scheduler: games spread over up to 32 buckets, each a list of
// tasks ordered by the time their next frame is due, for hosts that run games
// on worker threads. Without buckets (the default) every game offered is
// refused and runs through the frame pass instead.
//
// Locks: the master lock, then one bucket's lock; a game lock is never held
// while a scheduler lock is asked for, except on a worker's close path, which
// takes the master lock after the game is closed.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 TASK_BUCKETS = 32;
inline constexpr u32 TASK_FRAME_MS = 40;
inline constexpr u32 TASK_IDLE_WAIT_MS = 100;
inline constexpr u32 TASK_IDLE_GAME_SECONDS = 1800;

struct GameTaskRecord {
  u32 dwDue;
  u32 dwState;
  u32 hGame;
  GameTaskRecord* pNext;
  GameTaskRecord* pPrev;
};

struct GameBucket;

void TaskTimeInit();
// The scheduler's clock in ms (the server's clock, so test clocks drive it).
u32 TaskNow();

// A new bucket at index (buckets made so far) modulo 32, joining the ring
// with its share of the tasks. The index.
u32 TaskCreateBucket();
// 1 queued (the scheduler owns the record from then on), 0 refused (no
// bucket: the record stays its creator's).
BOOL TaskAddGame(GameTaskRecord* record, u32 state, u32 handle);
// Offers a game: a record from the global pool, freed again when refused; the
// game is marked as a bucket's so the frame pass and the flush leave it. 1
// when a bucket took it.
BOOL TaskOfferGame(u32 handle);
// Due += delay, then into the list before the first later task (equal due
// times keep their order). Under the bucket's lock.
void TaskRequeue(GameBucket* bucket, GameTaskRecord* task, u32 delay);
// The same under the lock of the bucket with the index (none: nothing).
void TaskRequeueAt(u32 index, GameTaskRecord* task, u32 delay);
// Ms until the bucket's earliest task is due, TASK_IDLE_WAIT_MS for a
// missing or empty bucket. A due task is unlinked and handed out (0).
i32 TaskTakeDue(u32 index, GameTaskRecord** task);
i32 TaskTimeToNext(u32 index);
// One turn of a worker: the game's frame and flush, then the task requeued
// 40 ms on, or the game closed and the task freed.
void SrvRunGameTask(u32 index, GameTaskRecord* task);
void SrvRunGameTaskChecked(u32 index, GameTaskRecord* task);
// Frees every bucket with its tasks; the counts become 0.
void TaskDrainAll();

// Counts, for the host and the tests.
u32 TaskCountBuckets();
u32 TaskCountTasks();
// The tasks of a bucket (0 for none).
u32 TaskCountBucketTasks(u32 index);
// Copies up to max due times of the bucket's list in order; the number copied.
u32 TaskListDueTimes(u32 index, u32* out, u32 max);

// List primitives (null arguments are broken invariants). A list is circular
// with its own head.
BOOL TaskQueueIsEmpty(const GameTaskRecord* head);
GameTaskRecord* TaskQueueFirst(GameTaskRecord* head);
void TaskListInsertBefore(GameTaskRecord* at, GameTaskRecord* task);
void TaskListAppend(GameTaskRecord* head, GameTaskRecord* task);
void TaskListUnlink(GameTaskRecord* task);
void TaskLeaveBucketLock(u32 index);

// Worker threads and a bucket each, index 0..n-1. One of them, the leader,
// waits for the next due task of any bucket (a test clock's step or a new
// game wakes it); the worker that wakes runs every due task there is, its
// own bucket's first, and each goes back to its own bucket. The others sleep
// until a task is 10 ms late when its turn comes, and one more then helps.
// 0 starts nothing. Stopping joins them.
void TaskStartWorkers(u32 n);
void TaskStopWorkers();
void TaskWakeWorkers();
// Returns once no worker runs a task and none is due (a driver stepping a
// test clock waits for this, so every run does the same).
void TaskWaitIdle();

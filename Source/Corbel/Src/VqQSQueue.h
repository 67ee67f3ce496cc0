// A locked first-in first-out list of byte messages, filled by a receive
// thread and emptied by the owner's thread.
#pragma once

#include <atomic>

#include "Platform/PlatLock.h"
#include "Platform/PlatTypes.h"

struct QSQueueNode {
  u16 length;
  QSQueueNode* next;
  u8* bytes;
};

struct QSQueue {
  std::atomic<u32> overflowed{0};
  PlatCritSect lock;
  QSQueueNode* head = nullptr;
  QSQueueNode* tail = nullptr;
};

void QSQueueInit(QSQueue* queue);
// Frees every message left; the flag stays.
void QSQueueFree(QSQueue* queue);
// Appends a copy. An empty message carries nothing and is dropped; so is one
// of 65536 bytes or more, which no frame can hold.
void QSQueuePush(QSQueue* queue, const void* bytes, u32 length);
// Copies the oldest message out and frees it: its length, or 0 when the queue
// is empty. A message longer than capacity is dropped (answer 0) and the
// overflow flag set, so the next pop gets the message after it.
u32 QSQueuePop(QSQueue* queue, void* buffer, u32 capacity);
u32 QSQueueOverflowed(QSQueue* queue);

/*
 * Moves byte messages between threads as heap copies on a linked list. Push builds its node before
 * taking the lock and pop copies out after releasing it, so the lock covers little more than the
 * relinking of head and tail, which are both null when the list is empty.
 */
#include "Corbel/Src/VqQSQueue.h"

#include <cstring>

void QSQueueInit(QSQueue* queue) {
  PlatCritSectLock hold(queue->lock);
  queue->overflowed = 0;
  queue->head = nullptr;
  queue->tail = nullptr;
}

void QSQueueFree(QSQueue* queue) {
  PlatCritSectLock hold(queue->lock);
  QSQueueNode* node = queue->head;
  while (node) {
    QSQueueNode* next = node->next;
    delete[] node->bytes;
    delete node;
    node = next;
  }
  queue->head = nullptr;
  queue->tail = nullptr;
}

void QSQueuePush(QSQueue* queue, const void* bytes, u32 length) {
  if (length == 0 || length > 0xFFFF || !bytes) return;
  auto* node = new QSQueueNode;
  node->length = static_cast<u16>(length);
  node->next = nullptr;
  node->bytes = new u8[length];
  std::memcpy(node->bytes, bytes, length);
  PlatCritSectLock hold(queue->lock);
  if (queue->tail) queue->tail->next = node;
  else queue->head = node;
  queue->tail = node;
}

u32 QSQueuePop(QSQueue* queue, void* buffer, u32 capacity) {
  QSQueueNode* node;
  {
    PlatCritSectLock hold(queue->lock);
    node = queue->head;
    if (!node) return 0;
    queue->head = node->next;
    // Without this, the next push would link its node onto the one freed below and head would stay
    // null.
    if (!queue->head) queue->tail = nullptr;
  }
  u32 copied = 0;
  if (node->length > capacity || !buffer) {
    queue->overflowed = 1;
  } else {
    std::memcpy(buffer, node->bytes, node->length);
    copied = node->length;
  }
  delete[] node->bytes;
  delete node;
  return copied;
}

u32 QSQueueOverflowed(QSQueue* queue) { return queue->overflowed.load(); }

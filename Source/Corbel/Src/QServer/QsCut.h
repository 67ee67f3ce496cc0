// What a cutting hook writes its messages into: the queue server's lists
// themselves, while QSrvProcessMsg holds the main lock and the client's lock.
// Each call stands for one answer of the validation hook on the bytes after
// the ones consumed so far, with the same checks: a call the validation
// hook's answer would have had refused stops the cut (false), and so does a
// failed spam check; every later call is then refused too.
#pragma once

#include <cstddef>
#include <cstring>

#include "Corbel/Src/QServer/QServer.h"

// A queued message's header; its bytes follow it in the list's storage,
// padded so the next header is aligned.
struct QSMessageHead {
  u32 clientId;
  u32 receiveTick;
  u16 size;
  u8 counted;  // read from the client's socket: counts against its queue limits
  u8 reserved;
};
static_assert(sizeof(QSMessageHead) == 12, "headers pack back to back");
static_assert(QS_MESSAGE_DATA_SIZE <= 0xFFFF, "a message's size fits its header");
static_assert(offsetof(QSMessageHead, receiveTick) == 4 && offsetof(QSMessageHead, size) == 8 &&
                  offsetof(QSMessageHead, counted) == 10,
              "a header is written as a u64 and a u32, little endian");

inline constexpr u32 QSRecordBytes(u32 size) {
  return static_cast<u32>(sizeof(QSMessageHead)) + ((size + 3) & ~3u);
}

// Bytes a queued message's copy may read past its end and write past its
// record: small messages go as two fixed-size copies, without the branches of
// a copy by size (a read's message sizes are random, and mispredicted branches
// cost more than the copy). Read buffers and list blocks keep this much room.
inline constexpr u32 QS_COPY_SLACK = 32;

// A message list keeps its messages (header, then bytes) one after another
// in one block, oldest first from `head`: queueing appends at `tail`, popping
// moves `head`; an emptied list starts again at the front.
struct QSMessageList {
  u8* bytes = nullptr;
  u32 capacity = 0;
  u32 head = 0;
  u32 tail = 0;
  u32 count = 0;
};

// Room for `need` more bytes at a list's tail (under the main lock).
u8* QSListReserve(QSMessageList& list, u32 need);

// A hook that cuts many messages does best on a copy of the sink in its own
// frame (copied back before it returns): no call takes the sink's address,
// so its counters can stay in registers.
struct QSCutSink {
  enum Stop : u32 { GOING = 0, REFUSED = 1, SPAM = 2 };

  // Queues bytes[from..to) on a list and consumes up to `to` (verdict 1).
  bool Queue(u32 list, u32 from, u32 to) {
    if (!Fits(from, to)) [[unlikely]]
      return Refuse(QS_VERDICT_QUEUE, to - used);
    Put(list, from, to);
    return true;
  }
  // The same after the spam check with the weight (verdict 2).
  bool QueueChecked(u32 list, u32 from, u32 to, u32 weight) {
    if (!Fits(from, to)) [[unlikely]]
      return Refuse(QS_VERDICT_QUEUE_SPAM, to - used);
    if (list >= numLists) [[unlikely]]
      BadList();
    if (!SpamPasses(weight)) [[unlikely]] {
      StopForSpam();
      return false;
    }
    Put(list, from, to);
    return true;
  }
  // Queue for the `size` bytes that follow the ones consumed: the cheaper
  // form for the common answer (start 0).
  bool QueueNext(u32 list, u32 size) {
    if (!((size - 1 < QS_MESSAGE_DATA_SIZE) & (size <= limit - used))) [[unlikely]]
      return Refuse(QS_VERDICT_QUEUE, size);
    Put(list, used, used + size);
    return true;
  }
  // Consumes up to `to`, queueing nothing (verdict 5).
  bool Drop(u32 to) {
    if (!((to > used) & (to <= limit))) [[unlikely]]
      return Refuse(QS_VERDICT_DROP, to - used);
    used = to;
    return true;
  }
  // An answer the queue server refuses: the client is closed.
  bool Refuse(u32 verdict, u32 end) {
    if (stop == GOING) {
      stop = REFUSED;
      stopVerdict = verdict;
      stopEnd = end;
    }
    limit = 0;
    return false;
  }

  u32 Used() const { return used; }

  // Set up by the queue server.
  const u8* bytes = nullptr;  // readable QS_COPY_SLACK bytes past limit
  u32 used = 0;               // bytes consumed
  u32 limit = 0;              // bytes held; 0 once stopped
  QSMessageList* lists = nullptr;
  u32 numLists = 0;
  bool banning = false;
  TQSERVER* server = nullptr;
  TCLIENT* client = nullptr;
  // Every message's header: client id and receive tick, then counted and
  // reserved above the size (see QSMessageHead).
  u64 stamp = 0;
  u32 flags = 0;
  // What was queued, and why the cut stopped.
  u32 queued = 0;
  u32 queuedBytes = 0;
  u32 stop = GOING;
  u32 stopVerdict = 0;
  u32 stopEnd = 0;

 private:
  bool SpamPasses(u32 weight) const { return !banning || SpamCheck(server, client, weight); }
  void StopForSpam() {
    if (stop == GOING) stop = SPAM;
    limit = 0;
  }
  bool Fits(u32 from, u32 to) const {
    return (from >= used) & (to >= from) & (to > used) & (to <= limit) & (to - from <= QS_MESSAGE_DATA_SIZE);
  }
  [[noreturn]] static void BadList();
  static bool SpamCheck(TQSERVER* server, TCLIENT* client, u32 weight);
  void Put(u32 list, u32 from, u32 to) {
    if (list >= numLists) [[unlikely]]
      BadList();
    QSMessageList& l = lists[list];
    const u32 size = to - from;
    const u32 record = QSRecordBytes(size);
    u8* at = l.capacity - l.tail >= record + QS_COPY_SLACK ? l.bytes + l.tail
                                                           : QSListReserve(l, record + QS_COPY_SLACK);
    // The header as two words: a partial write of a copy held in memory
    // would stall the read of it behind the write.
    const u32 word = size | flags;
    std::memcpy(at, &stamp, sizeof(stamp));
    std::memcpy(at + sizeof(stamp), &word, sizeof(word));
    u8* dst = at + sizeof(QSMessageHead);
    const u8* p = bytes + from;
    if (size <= QS_COPY_SLACK) {
      std::memcpy(dst, p, 16);
      std::memcpy(dst + 16, p + 16, 16);
    } else {
      std::memcpy(dst, p, size);
    }
    l.tail += record;
    ++l.count;
    ++queued;
    queuedBytes += size;
    used = to;
  }
};

// Manual- and auto-reset events with timed waits.
#pragma once

#include <condition_variable>
#include <mutex>

#include "Platform/PlatTypes.h"

class PlatEvent {
 public:
  explicit PlatEvent(bool manualReset = true, bool initialState = false)
      : m_manual(manualReset), m_signaled(initialState) {}
  PlatEvent(const PlatEvent&) = delete;
  PlatEvent& operator=(const PlatEvent&) = delete;

  void Set();
  void Reset();
  // True when the event was signaled within the wait; PLAT_INFINITE waits without limit.
  // An auto-reset event is consumed by the waiter that sees it.
  bool Wait(u32 timeoutMs = PLAT_INFINITE);
  bool IsSet() const;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_cond;
  bool m_manual;
  bool m_signaled;
};

// Waits for the first of several events; returns its index, or -1 on timeout.
int PlatEventWaitAny(PlatEvent* const* events, int count, u32 timeoutMs);

#include "Platform/PlatEvent.h"

#include <chrono>
#include <thread>

#include "Platform/PlatTime.h"

// Notifies while holding the mutex: a waiter that wakes may destroy the event
// at once, so Set must be done with the condition before the waiter can run.
void PlatEvent::Set() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_signaled = true;
  if (m_manual)
    m_cond.notify_all();
  else
    m_cond.notify_one();
}

void PlatEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_signaled = false;
}

bool PlatEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_signaled;
}

bool PlatEvent::Wait(u32 timeoutMs) {
  std::unique_lock<std::mutex> lock(m_mutex);
  auto ready = [this] { return m_signaled; };
  if (timeoutMs == PLAT_INFINITE) {
    m_cond.wait(lock, ready);
  } else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  if (!m_manual) m_signaled = false;
  return true;
}

int PlatEventWaitAny(PlatEvent* const* events, int count, u32 timeoutMs) {
  // Polling keeps events independent of each other; the step is short enough
  // for the waits the program makes (worker hand-offs, shut-down).
  u64 start = PlatMonotonicMs();
  for (;;) {
    for (int i = 0; i < count; ++i)
      if (events[i] && events[i]->Wait(0)) return i;
    if (timeoutMs != PLAT_INFINITE && PlatMonotonicMs() - start >= timeoutMs) return -1;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

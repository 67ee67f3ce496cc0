// Recursive critical section: the one lock type of the program.
#pragma once

#include <mutex>

class PlatCritSect {
 public:
  PlatCritSect() = default;
  PlatCritSect(const PlatCritSect&) = delete;
  PlatCritSect& operator=(const PlatCritSect&) = delete;

  void Enter() { m_mutex.lock(); }
  bool TryEnter() { return m_mutex.try_lock(); }
  void Leave() { m_mutex.unlock(); }

  // BasicLockable, so std::lock_guard and std::condition_variable_any work.
  void lock() { Enter(); }
  bool try_lock() { return TryEnter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex m_mutex;
};

// Holds a critical section for the life of the object.
class PlatCritSectLock {
 public:
  explicit PlatCritSectLock(PlatCritSect& cs) : m_cs(cs) { m_cs.Enter(); }
  ~PlatCritSectLock() { m_cs.Leave(); }
  PlatCritSectLock(const PlatCritSectLock&) = delete;
  PlatCritSectLock& operator=(const PlatCritSectLock&) = delete;

 private:
  PlatCritSect& m_cs;
};

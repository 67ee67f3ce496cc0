// Growable arrays (capacity, count, data, growth step) whose data lives in the
// core heaps. Elements are plain data: growth moves them with the heap's resize.
#pragma once

#include <cstring>
#include <type_traits>

#include "Tessel/KMem.h"
#include "Tessel/TKList.h"

// MaxStep caps the automatic growth step (64 for word arrays of numbers, 256
// for byte arrays, 8 for chunks).
template <typename T, u32 MaxStep = 64>
class TKGrowableArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements move with the heap block");

 public:
  explicit TKGrowableArray(u32 step = 0) : m_step(step) {}
  ~TKGrowableArray() { Free(); }
  TKGrowableArray(const TKGrowableArray&) = delete;
  TKGrowableArray& operator=(const TKGrowableArray&) = delete;

  u32 Capacity() const { return m_capacity; }
  u32 Count() const { return m_count; }
  T* Data() const { return m_data; }
  T& operator[](u32 i) const { return m_data[i]; }

  // Sets the count, growing the capacity when needed; new elements are zeroed.
  void SetCount(u32 count) {
    if (count > m_capacity) Reserve(count);
    if (count > m_count) std::memset(static_cast<void*>(m_data + m_count), 0, (count - m_count) * sizeof(T));
    m_count = count;
  }

  // Grows the capacity to hold at least `wanted` elements.
  void Reserve(u32 wanted) {
    if (wanted <= m_capacity) return;
    u32 step = m_step;
    if (step == 0) {
      step = 1;
      while (step * 2 <= wanted && step * 2 <= MaxStep) step *= 2;
    }
    u32 capacity = (wanted + step - 1) / step * step;
    m_data = static_cast<T*>(KMemReAlloc(m_data, capacity * static_cast<u32>(sizeof(T)), TKTypeName<T>(),
                                         TK_LINE_OBJECT, 0));
    m_capacity = capacity;
  }

  void Append(const T& value) {
    SetCount(m_count + 1);
    m_data[m_count - 1] = value;
  }

  void Free() {
    if (m_data) KMemFree(m_data, TKTypeName<T>(), TK_LINE_OBJECT, 0);
    m_data = nullptr;
    m_capacity = m_count = 0;
  }

 private:
  u32 m_capacity = 0;
  u32 m_count = 0;
  T* m_data = nullptr;
  u32 m_step;
};

/*
 * Sets options from a table of accepted and refused values, reads each back, and then checks the
 * size rules of KGetOption. The options are global and the rows run in order, so a refused row
 * expects the value an earlier row stored.
 */
#include <gtest/gtest.h>

#include "Platform/PlatError.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KErr.h"

namespace {

TEST(KCoreOptions, SetAndReadBack) {
  struct Case {
    const char* name;
    u32 id;
    u32 value;
    u32 size;
    BOOL ok;
    u32 readBack;  // what KCoreGetOption gives afterwards
  };
  const Case cases[] = {
      {"handle leaks to the debugger", KOPT_HANDLE_LEAKS_TO_DEBUGGER, 1, 4, 1, 1},
      {"buffer size a power of two", KOPT_AUDIO_BUFFER_SIZE, 32768, 4, 1, 32768},
      {"buffer size not a power of two", KOPT_AUDIO_BUFFER_SIZE, 3000, 4, 0, 32768},
      {"buffer size zero", KOPT_AUDIO_BUFFER_SIZE, 0, 4, 0, 32768},
      {"memory leaks", KOPT_MEMORY_LEAKS_TO_DEBUGGER, 7, 4, 1, 7},
      {"wrong size", KOPT_MEMORY_LEAKS_TO_DEBUGGER, 9, 2, 0, 7},
      {"unknown id succeeds and changes nothing", 6, 5, 4, 1, 0},
      {"id zero", 0, 5, 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KErrSetLastError(0);
    EXPECT_EQ(KSetOption(c.id, &c.value, c.size), c.ok);
    EXPECT_EQ(KErrGetLastError(), c.ok ? 0u : PLAT_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(KCoreGetOption(c.id), c.readBack);
  }
  EXPECT_EQ(KSetOption(KOPT_LOG_FILES, nullptr, 4), 0);

  // The size is the buffer's room on the way in and the bytes written on the way out: 16 becomes
  // 4, while 3 is too small and fails.
  u32 value = 0, size = 16;
  EXPECT_TRUE(KGetOption(KOPT_AUDIO_BUFFER_SIZE, &value, &size));
  EXPECT_EQ(value, 32768u);
  EXPECT_EQ(size, 4u);
  size = 3;
  EXPECT_FALSE(KGetOption(KOPT_AUDIO_BUFFER_SIZE, &value, &size));
  size = 4;
  EXPECT_FALSE(KGetOption(9, &value, &size));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(KGetOption(1, nullptr, &size));

  u32 zero = 0;
  // The values outlive this test, so they are zeroed for tests that run later in the process.
  for (u32 id : {1u, 3u}) KSetOption(id, &zero, 4);
}

}  // namespace

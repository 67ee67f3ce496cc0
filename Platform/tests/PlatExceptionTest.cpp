// Software exceptions: what the filter's answer does to the raising thread.
#include <gtest/gtest.h>

#include <cstdio>

#include "Platform/PlatException.h"

namespace {

u32 gSeenCode = 0;
int gAnswer = PLAT_EXCEPTION_CONTINUE_SEARCH;

// The code is also printed because the raises that end the process run in a child, where a change
// to gSeenCode would be lost to the parent but stderr is captured.
int Filter(const PlatExceptionInfo* info) {
  gSeenCode = info->code;
  std::fprintf(stderr, "filter saw 0x%08x\n", info->code);
  return gAnswer;
}

TEST(PlatExceptionDeathTest, TheFiltersAnswerDecidesWhetherTheRaiseReturns) {
  PlatExceptionFilter previous = PlatSetUnhandledExceptionFilter(Filter);
  gAnswer = PLAT_EXCEPTION_CONTINUE_EXECUTION;
  PlatRaiseException(0xE0000007u);
  // Reaching this line shows that the raise returned.
  EXPECT_EQ(gSeenCode, 0xE0000007u);

  for (int answer : {PLAT_EXCEPTION_CONTINUE_SEARCH, PLAT_EXCEPTION_EXECUTE_HANDLER}) {
    gAnswer = answer;
    // The exit status is the low byte of the code: 0xE0000042 ends with 0x42.
    EXPECT_EXIT(PlatRaiseException(0xE0000042u), ::testing::ExitedWithCode(0x42), "filter saw 0xe0000042");
  }
  EXPECT_EQ(PlatSetUnhandledExceptionFilter(previous), Filter);
  EXPECT_EXIT(PlatRaiseException(0xE0000003u), ::testing::ExitedWithCode(3), "");
}

}  // namespace

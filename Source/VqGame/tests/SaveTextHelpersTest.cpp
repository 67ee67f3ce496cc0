// The save code's bounded name measure: it stops at the first zero and never
// reads past its limit, so a name that fills its field gives -1.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/PLAYER/PlrSaveOld.h"

namespace {

TEST(SaveTextHelpers, TheMeasureStopsAtTheFirstZeroWithinItsLimit) {
  struct Case {
    std::string bytes;  // exactly the bytes the measure may see
    u32 limit;
    i32 expect;
  };
  const Case cases[] = {
      {std::string(1, '\0'), 1, 0},
      {std::string("Amazon\0tail", 11), 11, 6},
      {std::string(15, 'a') + std::string(1, '\0'), 16, 15},
      {std::string(16, 'a'), 16, -1},
      {"abc", 0, -1},
      {std::string("ab\0", 3), 2, -1},
  };
  for (const Case& c : cases) {
    // A heap block of exactly the bytes: a read behind them is a fault.
    std::vector<char> block(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(PlrSaveBoundedStrLen(block.data(), c.limit), c.expect) << c.bytes.size() << " bytes, limit " << c.limit;
  }
}

TEST(SaveTextHelpers, TheOldReadersEmptyStepGivesNoughtForAnyone) {
  EXPECT_EQ(PlrSaveReadOldNoOp(nullptr, nullptr), 0);
}

}  // namespace

/*
 * Checks PlayKit's text helpers on small literal inputs: cutting a level dump to chosen rooms,
 * writing and comparing message traces, and checking a script. Whole outputs are compared for the
 * cut and the traces, so a change of format fails here too.
 */
#include "PlayKit.h"

#include <gtest/gtest.h>

namespace playkit {
namespace {

TEST(PlayKitLevel, CutKeepsTheRoomsNamedWithTheirLinesAndTiles) {
  const std::string dump =
      "side server\n"
      "level 1 type 1 rect 0 0 16 8 rooms 2\n"
      "room 0 0 8 8 def 2 file 0 flags 0x0 stamp 1\n"
      "exit 1 8 0\n"
      "room 8 0 8 8 def 2 file 0 flags 0x10 stamp 2\n"
      "warp 1 24 0\n"
      "logic 2\n"
      "area 8 0 11 7 1 0\n"
      "anim 0 3 1 frames 2 pos 0\n"
      "tile floor 0 0 0 0 1 0 0x1\n"
      "tile floor 7 7 0 0 1 0 0x1\n"
      "tile floor 8 0 0 0 1 0 0x1\n"
      "tile wall 15 7 1 2 0 0 0x0\n";
  // The room at 8 0 is 8 by 8 and so covers x 8 to 15 and y 0 to 7: the wall at 15 7 stays, the
  // floor at 7 7 goes. The level line keeps its count of 2 rooms, and the side line is dropped.
  EXPECT_EQ(CutLevelToRooms(dump, {{8, 0}}),
            "level 1 type 1 rect 0 0 16 8 rooms 2\n"
            "room 8 0 8 8 def 2 file 0 flags 0x10 stamp 2\n"
            "warp 1 24 0\n"
            "logic 2\n"
            "area 8 0 11 7 1 0\n"
            "anim 0 3 1 frames 2 pos 0\n"
            "tile floor 8 0 0 0 1 0 0x1\n"
            "tile wall 15 7 1 2 0 0 0x0\n");
  // Lines after a room line go with that room, so the exit stays here while the warp, logic and
  // area go. The anim line stays whichever room is chosen.
  EXPECT_EQ(CutLevelToRooms(dump, {{0, 0}}),
            "level 1 type 1 rect 0 0 16 8 rooms 2\n"
            "room 0 0 8 8 def 2 file 0 flags 0x0 stamp 1\n"
            "exit 1 8 0\n"
            "anim 0 3 1 frames 2 pos 0\n"
            "tile floor 0 0 0 0 1 0 0x1\n"
            "tile floor 7 7 0 0 1 0 0x1\n");
  // A corner that is no room's keeps nothing of the rooms.
  EXPECT_EQ(CutLevelToRooms(dump, {{4, 4}}),
            "level 1 type 1 rect 0 0 16 8 rooms 2\n"
            "anim 0 3 1 frames 2 pos 0\n");
}

TEST(PlayKitTrace, TraceLineIsFrameDirectionIdAndHex) {
  const u8 m[] = {0x07, 0x30, 0x00, 0xff};
  EXPECT_EQ(TraceLine(39, kFromServer, m, sizeof(m)), "39 s2c 07 073000ff\n");
  EXPECT_EQ(TraceLine(0, kToServer, m, 1), "0 c2s 07 07\n");
  // An empty message has no first byte to give the id, so it yields no line at all.
  EXPECT_EQ(TraceLine(0, kToServer, m, 0), "");
}

TEST(PlayKitTrace, CompareTellsEqualDifferentAndNoTrace) {
  const std::string client =
      "0 s2c af af00\n"
      "0 c2s 67 6701\n"
      "20 s2c 01 0100\n"
      "20 c2s 6b 6b\n"
      "40 s2c b0 b0\n"
      "40 s2c 05 05\n";
  // The status is 0 for equal traces, 2 for a difference and 1 for a line that cannot be parsed.
  // The line numbers in a report count within each trace's own text.
  struct Case {
    const char* name;
    std::string server;
    int status;
    std::string out;
  };
  const Case cases[] = {
      // The server sees a c2s a frame later, and sends its system message
      // after the game message the client reads later.
      {"same messages, other frames and queue order",
       "0 s2c af af00\n1 c2s 67 6701\n20 s2c 01 0100\n21 c2s 6b 6b\n40 s2c 05 05\n40 s2c b0 b0\n", 0,
       "equal c2s 2 s2c 4\n"},
      {"a changed byte", "0 s2c af af00\n1 c2s 67 6702\n20 s2c 01 0100\n21 c2s 6b 6b\n40 s2c 05 05\n40 s2c b0 b0\n",
       2, "differ\nclient line 2: 0 c2s 67 6701\nserver line 2: 1 c2s 67 6702\n"},
      {"a missing message", "0 s2c af af00\n1 c2s 67 6701\n20 s2c 01 0100\n21 c2s 6b 6b\n40 s2c b0 b0\n", 2,
       "differ\nclient line 6: 40 s2c 05 05\nserver: (no more lines)\n"},
      {"two game messages swapped",
       "0 s2c af af00\n1 c2s 67 6701\n40 s2c 05 05\n20 s2c 01 0100\n21 c2s 6b 6b\n40 s2c b0 b0\n", 2,
       "differ\nclient line 3: 20 s2c 01 0100\nserver line 3: 40 s2c 05 05\n"},
      {"an id that is not the message's", "0 s2c af 0100\n", 1, "server trace: line 1: not a trace line\n"},
      {"a direction that is none", "0 x2y 01 01\n", 1, "server trace: line 1: not a trace line\n"},
      {"odd hex", "0 s2c 01 010\n", 1, "server trace: line 1: not a trace line\n"},
      {"a word too many", "0 s2c 01 01 more\n", 1, "server trace: line 1: not a trace line\n"},
  };
  // The expectations do not stop the loop, so one failing case leaves the others checked and is
  // told by its name.
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(CompareTraces(client, c.server, &out), c.status) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

TEST(PlayKitScript, CheckNamesTheRefusedLine) {
  std::string why;
  EXPECT_TRUE(CheckScript("# a move\nat 10 move 3 4\n\nat 20 close\n", &why));
  EXPECT_FALSE(CheckScript("at 10 move 3 4\nat 20 move 3\n", &why));
  // Only the prefix is compared, which leaves the wording of the reason free.
  EXPECT_EQ(why.rfind("line 2: ", 0), 0u) << why;
}

}  // namespace
}  // namespace playkit

// The client's sound tables: groups of variants and the picks' order, block
// counts, the song range, paths by row range, falloff distances and tables
// that cannot be read.
#include <gtest/gtest.h>

#include <cstring>

#include "SoundKit.h"

namespace {

using soundkit::Row;

// Builds small sound tables with the kit, loads them and checks what the lookups answer. Numbered
// names the rows from s1 on and leaves row 0 blank, and a test then sets just the cells it is
// about. OpenTables has to come before SoundTablesLoad, which reads the opened archive. The
// variant picks also need a controlled unit to draw from, and each choice has to be recorded
// before the next pick can avoid it.
std::vector<Row> Numbered(int count) {
  std::vector<Row> rows(static_cast<std::size_t>(count));
  for (int i = 1; i < count; ++i) rows[i].name = "s" + std::to_string(i);
  return rows;
}

class SoundTables : public soundkit::SoundWorld {};

TEST_F(SoundTables, GroupsGiveTheirRowsOneBaseAndPicksAvoidRecentChoices) {
  std::vector<Row> rows = Numbered(24);
  rows[10].cells["Group Size"] = "3";
  rows[20].cells["Group Size"] = "2";
  rows[23].cells["Group Size"] = "4";  // runs past the table's end
  OpenTables(rows);
  SoundTablesLoad();
  struct Case {
    // Rows 10 to 12 share base 10, but only the base row reports the size 3; the others say 1. Row
    // 23 is the last of 24 rows, so its group of 4 doesn't fit and it stays a group of its own.
    int row, base, size;
  } cases[] = {{9, 9, 1}, {10, 10, 3}, {11, 10, 1}, {12, 10, 1}, {13, 13, 1}, {20, 20, 2}, {21, 20, 1}, {23, 23, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(SoundGetGroupBase(c.row), c.base) << c.row;
    EXPECT_EQ(SoundGetGroupSize(c.row), c.size) << c.row;
  }
  // Without a controlled unit nothing is drawn: the row itself.
  EXPECT_EQ(SoundPickVariant(10), 10);

  Control(12345);
  struct Picks {
    int row, size;
    double repeatLo, repeatHi;  // share of picks equal to the last choice
    double beforeLastLo, beforeLastHi;  // share equal to the choice before last
  } picks[] = {
      // Three rows: never a repeat; the choice before last only when the
      // fourth of picks that avoid one row takes it (1/8).
      {10, 3, 0.0, 0.0, 0.09, 0.16},
      // Two rows: a repeat is allowed on a third of the picks and then
      // comes on half of them (1/6).
      {20, 2, 0.12, 0.21, 0.0, 1.0},
  };
  for (const Picks& p : picks) {
    SCOPED_TRACE(p.row);
    // 0 is in neither group, so the first pick can't count as a repeat.
    int last = 0, beforeLast = 0, repeats = 0, returns = 0;
    std::vector<int> seen(static_cast<std::size_t>(p.size));
    // Of 10000 picks 1/8 is 1250, within the 900 to 1600 allowed, and 1/6 is about 1667, within
    // 1200 to 2100.
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
      const int chosen = SoundPickVariant(p.row);
      ASSERT_GE(chosen, p.row);
      ASSERT_LT(chosen, p.row + p.size);
      ++seen[static_cast<std::size_t>(chosen - p.row)];
      repeats += chosen == last;
      // The first two picks have no choice before last to return to.
      returns += i > 1 && chosen == beforeLast;
      // Recorded under the group's base row, not under the chosen one, so that the next pick from
      // this group sees it.
      SoundRecordChoice(p.row, chosen);
      beforeLast = last;
      last = chosen;
    }
    EXPECT_GE(repeats, p.repeatLo * n);
    EXPECT_LE(repeats, p.repeatHi * n);
    EXPECT_GE(returns, p.beforeLastLo * n);
    EXPECT_LE(returns, p.beforeLastHi * n);
    // Each row must get more than half of an even share: 1666 picks with three rows, 2500 with
    // two.
    for (int s : seen) EXPECT_GT(s, n / p.size / 2);
  }
}

TEST_F(SoundTables, BlocksCountUpToTheFirstEnd) {
  std::vector<Row> rows = Numbered(5);
  // The -1 ends the list, so the 5 behind it isn't counted and the row has one block.
  rows[1].cells = {{"Block 1", "100000"}, {"Block 2", "-1"}, {"Block 3", "5"}};
  rows[2].cells = {{"Block 1", "-1"}, {"Block 2", "7"}};
  rows[3].cells = {{"Block 1", "1"}, {"Block 2", "2"}, {"Block 3", "-1"}};
  // With all three cells in use there is no -1, and the count stops at 3.
  rows[4].cells = {{"Block 1", "1"}, {"Block 2", "2"}, {"Block 3", "3"}};
  OpenTables(rows);
  SoundTablesLoad();
  const u8 counts[] = {0, 1, 0, 2, 3};
  for (int row = 1; row < 5; ++row) EXPECT_EQ(SoundGetEntry(row)->nBlockCount, counts[row]) << row;
  // 100000 doesn't fit 16 bits, so this also guards the field's width.
  EXPECT_EQ(SoundGetEntry(1)->nBlock[0], 100000);
}

TEST_F(SoundTables, SongsGiveTheRangeAndItsResumePositions) {
  struct Case {
    std::vector<int> songs;
    // The lowest and highest song row named by the environments, where 0 means none. Without a
    // song, first is the row count 4700 and last is 0. In the third case 4700 is one past the last
    // row, which leaves 4662 alone.
    int first, last;
  } cases[] = {
      {{4662, 0, 4660, 4675}, 4660, 4675},
      {{0, 0}, 4700, 0},  // no song: an empty range
      {{4662, 2000000000, 4700}, 4662, 4662},  // songs past the table are no songs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    OpenTables(Numbered(4700), c.songs);
    SoundTablesLoad();
    EXPECT_EQ(SoundGetFirstSong(), c.first);
    EXPECT_EQ(SoundGetLastSong(), c.last);
    if (c.first <= c.last) {
      ASSERT_NE(SoundGetSongPositions(), nullptr);
      // Both ends belong to the range: 4660 to 4675 has 16 positions, all starting at 0.
      for (int i = 0; i <= c.last - c.first; ++i) EXPECT_EQ(SoundGetSongPositions()[i], 0);
    } else {
      EXPECT_EQ(SoundGetSongPositions(), nullptr);
    }
    // Each case opens its own archive, so the tables, the archive and the file system are taken
    // down in that order. The pointer is cleared because the archive it named is closed.
    SoundTablesFree();
    KFileCloseArchive(m_archive);
    m_archive = nullptr;
    KFileDestroy();
  }
}

TEST_F(SoundTables, PathsFollowTheRowRangesAndLongNamesAreCut) {
  // The folder depends on the row number, so the table must be long enough to reach the music
  // rows.
  std::vector<Row> rows = Numbered(4700);
  rows[5].cells["Filename"] = "a\\b.wav";
  rows[3000].cells["Filename"] = "speech\\line.wav";
  rows[4660].cells["Filename"] = "song.wav";
  rows[4698].cells["Filename"] = std::string(75, 'm');
  OpenTables(rows);
  SoundTablesLoad();
  struct Case {
    int row;
    const char* path;
  } cases[] = {{5, "DATA\\GLOBAL\\SFX\\a\\b.wav"},
               {3000, "DATA\\LOCAL\\SFX\\speech\\line.wav"},
               {4660, "DATA\\GLOBAL\\MUSIC\\song.wav"},
               {2933, "DATA\\GLOBAL\\SFX\\t\\s2933.wav"},
               {4657, "DATA\\GLOBAL\\MUSIC\\t\\s4657.wav"}};
  for (const Case& c : cases) {
    char path[SOUND_PATH_SIZE];
    ASSERT_TRUE(SoundBuildPath(c.row, path)) << c.row;
    EXPECT_STREQ(path, c.path);
  }
  // The field keeps 58 characters: the longest path still fits.
  char path[SOUND_PATH_SIZE];
  ASSERT_TRUE(SoundBuildPath(4698, path));
  // The longest folder, DATA\GLOBAL\MUSIC\, has 18 characters. With the cut name that makes 76,
  // and the terminator needs one more.
  EXPECT_EQ(std::strlen(path), 18u + 58u);
  EXPECT_FALSE(SoundGetEntry(4698)->bBad);
  // Row 4700 is one past the end: the call fails and empties the buffer, so the last path doesn't
  // linger.
  EXPECT_FALSE(SoundBuildPath(4700, path));
  EXPECT_STREQ(path, "");
}

TEST_F(SoundTables, FalloffClassesGiveTheirDistances) {
  std::vector<Row> rows = Numbered(8);
  const char* falloffs[] = {"", "0", "1", "2", "3", "4", "5", "-1"};
  for (int i = 1; i < 8; ++i) rows[i].cells["Falloff"] = falloffs[i];
  OpenTables(rows);
  SoundTablesLoad();
  // Falloff 0 to 4 have distances of their own; 5 and -1 are outside that range and get those of
  // class 1, 60 and 700. Entry 0 is a filler, as the loop starts at row 1.
  const float expected[][2] = {{}, {60, 400}, {60, 700}, {200, 1000}, {400, 1500}, {2000, 2000}, {60, 700}, {60, 700}};
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(SoundGetMinDistance(i), expected[i][0]) << i;
    EXPECT_EQ(SoundGetMaxDistance(i), expected[i][1]) << i;
  }
}

TEST_F(SoundTables, UnreadTablesAnswerNothing) {
  EXPECT_FALSE(SoundTablesLoaded());
  EXPECT_EQ(SoundGetEntry(1), nullptr);
  EXPECT_EQ(SoundGetGroupSize(1), 0);
  EXPECT_EQ(SoundGetLoop(1), 0);
  EXPECT_EQ(SoundPickVariant(7), 7);
  // An archive without the tables: loaded, with no rows.
  Open({{"data\\global\\excel\\other.txt", Bytes("a\r\n1\r\n")}});
  // Missing tables still count as loaded, with no rows, so lookups give null rather than an entry.
  SoundTablesLoad();
  EXPECT_TRUE(SoundTablesLoaded());
  EXPECT_EQ(SoundGetCount(), 0);
  EXPECT_EQ(SoundGetEnvironCount(), 0);
  EXPECT_EQ(SoundGetEntry(0), nullptr);
  EXPECT_EQ(SoundGetEnvironEntry(0), nullptr);
  // First above last is how an empty range looks, so a loop over the songs runs no steps.
  EXPECT_GT(SoundGetFirstSong(), SoundGetLastSong());
}

TEST_F(SoundTables, RowsAndEnvironmentsReadTheirColumns) {
  std::vector<Row> rows = Numbered(3);
  // The Duration must keep its sign, and a Priority of 200 is too large for a signed byte.
  rows[2].cells = {{"Volume", "90"}, {"Loop", "1"}, {"Duration", "-300"}, {"Compound", "12"}, {"Priority", "200"},
                   {"Stream", "1"}, {"Music Vol", "1"}, {"Block 3", "-1"}};
  OpenTables(rows, {0, 4661});
  SoundTablesLoad();
  const SoundEntry* e = SoundGetEntry(2);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->szFilename, "t\\s2.wav");
  EXPECT_EQ(e->nVolume, 90);
  EXPECT_EQ(e->nLoop, 1);
  EXPECT_EQ(e->nDuration, -300);
  EXPECT_EQ(e->nCompound, 12);
  EXPECT_EQ(e->nPriority, 200);
  EXPECT_EQ(e->nStream, 1);
  EXPECT_EQ(e->nMusicVol, 1);
  EXPECT_EQ(SoundGetLoop(2), 1);
  ASSERT_EQ(SoundGetEnvironCount(), 2);
  // The entry keeps the song as read, even though this table has three rows and no row 4661.
  EXPECT_EQ(SoundGetEnvironEntry(1)->nSong, 4661);
  EXPECT_EQ(SoundGetEnvironEntry(1)->nEaxEnviron, 1);
  EXPECT_EQ(SoundGetEnvironEntry(1)->nEaxEnvSize, 7500);
  EXPECT_EQ(SoundGetEnvironEntry(2), nullptr);
}

}  // namespace

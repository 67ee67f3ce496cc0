// NPC voices and dialog speech: the rows each NPC's table picks, its last
// pick, and the kit's table of voiced dialog texts.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Corbel/Src/MemPool.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/Sound/NpcVoice.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"

namespace {

// Copies the text with its terminating zero, for which the extra 16 bytes leave room. The block is
// not freed here: SetUp gives it to SoundTablesLoadFrom, and TearDown calls SoundTablesFree.
void* Block(const std::string& text) {
  void* block = MEM_ALLOC(static_cast<u32>(text.size()) + 16);
  std::memcpy(block, text.data(), text.size() + 1);
  return block;
}

// Runs the voice code without a world: the sound table is built in memory, and the player and the
// NPC are two zeroed units held by the fixture. The player must be set as the player unit before a
// pick and unset in TearDown, as it dies with the fixture.
class NpcVoice : public testing::Test {
 protected:
  // Rows 1..4700; 3989 and 4320 lead groups of three variants.
  void SetUp() override {
    // The nameless line after the header takes row 0, so "r1" falls on row 1 and each name matches
    // its row number.
    std::string sounds = "Sound\tFilename\tVolume\tGroup Size\tBlock 1\tBlock 2\tBlock 3\r\n\t\t0\t0\t-1\t-1\t-1\r\n";
    for (i32 r = 1; r <= 4700; ++r)
      sounds += "r" + std::to_string(r) + "\tr.wav\t255\t" + (r == 3989 || r == 4320 ? "3" : "0") + "\t-1\t-1\t-1\r\n";
    const std::string environs = "Song\r\n0\r\n";
    SoundTablesLoadFrom(Block(sounds), static_cast<u32>(sounds.size()), Block(environs),
                        static_cast<u32>(environs.size()));
    // A fixed seed makes draws from the player's seed the same on every run.
    SeedInit(&m_player.tSeed, 77);
    m_player.eType = UNIT_PLAYER;
    SetPlayerUnit(&m_player);
    m_npc.eType = UNIT_MONSTER;
    NpcVoiceReset();
    DialogSpeechSetEnabled(1);
  }
  void TearDown() override {
    SetPlayerUnit(nullptr);
    DialogSpeechFree();
    SoundTablesFree();
  }
  // Changes the class of the one shared NPC, so a later NpcVoiceGetTable(&m_npc) finds the table
  // of the class picked last.
  i32 Pick(i32 cls, i32 kind) {
    m_npc.dwClassId = static_cast<u32>(cls);
    return NpcVoicePick(&m_npc, kind);
  }
  Unit m_player{};
  Unit m_npc{};
};

TEST_F(NpcVoice, EachTablePicksItsRowsAndNeverTheSameTwiceWhileItHasVariants) {
  struct Case {
    i32 cls, kind;
    std::set<i32> rows;  // what it may pick
    bool repeats;        // a table of one row picks it every time
  };
  // Without an act the time of day is outside periods 1-3: the base's third row.
  const Case cases[] = {
      {257, 1, {3989, 3990, 3991}, false},               // no time-of-day rows
      {155, 0, {4320, 4321, 4322, 4326}, false},         // no line: the alternative or the time of day
      {155, 1, {4326}, true},                            // no line: the time of day only
      {405, 1, {4043}, true},                            // neither
      {148, 0, {3480, 3482, 3487}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cls) + " kind " + std::to_string(c.kind));
    // Class 155 appears in two cases; the reset keeps the last pick of one from affecting the
    // other.
    NpcVoiceReset();
    // -1 is no row, so the first pick passes the comparison with last.
    i32 last = -1;
    std::set<i32> seen;
    for (int i = 0; i < 40; ++i) {
      const i32 row = Pick(c.cls, c.kind);
      EXPECT_EQ(c.rows.count(row), 1u) << row;
      if (!c.repeats) EXPECT_NE(row, last);
      seen.insert(row);
      last = row;
    }
    // Not repeating a pick is not enough: a table with variants must also have given at least two
    // different rows in the 40 picks.
    EXPECT_GT(seen.size(), c.repeats ? 0u : 1u);
    EXPECT_EQ(NpcVoiceGetTable(&m_npc)->lastRow, last);
  }
}

TEST_F(NpcVoice, TheFixedRowSharedTablesAndSilentClasses) {
  EXPECT_EQ(Pick(155, 2), 4323);
  EXPECT_EQ(Pick(146, 2), 3644);
  EXPECT_EQ(Pick(1, 0), 0) << "a class without a table";
  EXPECT_EQ(NpcVoicePick(nullptr, 0), 0);
  // Classes of one table share its last pick.
  m_npc.dwClassId = 146;
  NpcVoiceTable* first = NpcVoiceGetTable(&m_npc);
  m_npc.dwClassId = 520;
  EXPECT_EQ(NpcVoiceGetTable(&m_npc), first);
  // The pick is made as class 244, but the result is read through the pointer obtained as class
  // 146, so equality shows that both use one table.
  const i32 row = Pick(244, 1);
  EXPECT_EQ(first->lastRow, row);
}

TEST_F(NpcVoice, TheKitsTableGivesTheTellingRows) {
  std::ifstream in(vqtest::SourceDir() + "/data/excel/dialogspeech.txt", std::ios::binary);
  std::stringstream text;
  // The file is read in binary, so the loader gets its line ends unchanged.
  text << in.rdbuf();
  const std::string s = text.str();
  ASSERT_TRUE(DialogSpeechLoadFrom(s.data(), static_cast<u32>(s.size())));
  EXPECT_EQ(DialogSpeechPairCount(), 864u) << "with its closing pair";
  struct Case {
    u16 string;
    i32 row;
  };
  // String 0 has a voice of its own, strings 255 and 256 share one row, and string 9 has no voice
  // and gives 0.
  const Case cases[] = {{14, 3488},    {15, 3489},    {675, 4042},   {20000, 4319}, {20001, 3733}, {20180, 4602},
                        {20175, 4611}, {255, 4057},   {256, 4057},   {506, 3533},   {0, 4336},     {9, 0}};
  for (const Case& c : cases) EXPECT_EQ(DialogSpeechForString(c.string), c.row) << c.string;
  DialogSpeechSetEnabled(0);
  EXPECT_EQ(DialogSpeechForString(14), 0) << "the voiced dialog off";
}

TEST_F(NpcVoice, APairPastTheSoundTableOrAfterTheCloseSpeaksNothing) {
  // The fixture's sound table ends at row 4700, so 9000 is out of range. Row 3600 would be valid
  // but stands after the 0, 0 pair that closes the list.
  const std::string text = "Row\tString\n9000\t7\n3500\t8\n0\t0\n3600\t9\n";
  ASSERT_TRUE(DialogSpeechLoadFrom(text.data(), static_cast<u32>(text.size())));
  EXPECT_EQ(DialogSpeechForString(7), 0) << "row 9000 is past the sound table";
  EXPECT_EQ(DialogSpeechForString(8), 3500);
  EXPECT_EQ(DialogSpeechForString(9), 0) << "after the closing pair";
  // These are refused for a row that is no number, a space in place of the tab, and a missing
  // header.
  for (const char* bad : {"Row\tString\nx\t1\n", "Row\tString\n12 3\n", "no header"}) {
    EXPECT_FALSE(DialogSpeechLoadFrom(bad, static_cast<u32>(std::strlen(bad)))) << bad;
    // A refused load also drops the pairs of the good table loaded above.
    EXPECT_EQ(DialogSpeechPairCount(), 0u);
  }
}

}  // namespace

// The quest record: its bit numbering, the buffer form and the normalising load.
#include <gtest/gtest.h>

#include <vector>

#include "Tessel/KBytes.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqTest.h"

namespace {

// Copies out all 96 bytes, so a test can also see changes to quests it didn't touch.
std::vector<u8> Bytes(QuestRecord* r) {
  std::vector<u8> out(QUEST_RECORD_BYTES);
  QUESTRECORDCopyToBuffer(r, out.data(), QUEST_RECORD_BYTES);
  return out;
}

// Every test gets a newly allocated record, and TearDown frees it.
class QuestRecordTest : public testing::Test {
 protected:
  void SetUp() override { m_record = QUESTRECORDAlloc(nullptr, __FILE__, __LINE__); }
  void TearDown() override { QUESTRECORDFree(nullptr, m_record, __FILE__, __LINE__); }
  vqtest::TempRoot m_root;
  QuestRecord* m_record = nullptr;
};

TEST_F(QuestRecordTest, FlagsAreLittleEndianWordsPerQuest) {
  EXPECT_EQ(Bytes(m_record), std::vector<u8>(96, 0));
  for (i32 q = 0; q < NUM_QUEST_WORDS; ++q)
    for (i32 b = 0; b < 16; ++b) ASSERT_EQ(QUESTRECORDGetQuestState(m_record, q, b), 0) << q << " " << b;
  struct Case {
    i32 quest, bit, byte;
    u8 value;
  };
  // A flag lies in byte 2 * quest + bit / 8 under the mask 1 << (bit % 8). Quest 5, bit 9 gives
  // byte 11 and value 0x02; quest 47, bit 15 is the top bit of the last byte, 95.
  for (Case c : {Case{3, 15, 7, 0x80}, Case{0, 0, 0, 0x01}, Case{47, 15, 95, 0x80}, Case{5, 9, 11, 0x02}}) {
    QUESTRECORDSetQuestState(m_record, c.quest, c.bit);
    EXPECT_EQ(QUESTRECORDGetQuestState(m_record, c.quest, c.bit), 1);
    std::vector<u8> b = Bytes(m_record);
    EXPECT_EQ(b[c.byte], c.value) << c.quest << " " << c.bit;
    QUESTRECORDClearQuestState(m_record, c.quest, c.bit);
    EXPECT_EQ(Bytes(m_record), std::vector<u8>(96, 0));
  }
}

TEST_F(QuestRecordTest, ClearProgressKeepsTheEndBits) {
  std::vector<u8> all(96, 0xFF);
  // The last argument of 0 loads the bytes as they are, without normalising.
  QUESTRECORDCopyFromBuffer(m_record, all.data(), 96, 0);
  QUESTRECORDClearQuestProgress(m_record, 4);
  std::vector<u8> b = Bytes(m_record);
  // Quest 4 occupies bytes 8 and 9. 0xF003 keeps bits 0, 1 and 12 to 15 and clears 2 to 11; the
  // words on both sides must stay full.
  EXPECT_EQ(KLoad16(b.data() + 8), 0xF003);
  EXPECT_EQ(KLoad16(b.data() + 6), 0xFFFF);
  EXPECT_EQ(KLoad16(b.data() + 10), 0xFFFF);
}

TEST_F(QuestRecordTest, NormalisingLoadTouchesQuestsBelow42) {
  struct Case {
    i32 quest;
    u16 in;
    i32 normalise;
    u16 out;
  };
  const Case cases[] = {
      {0, 0x6002, 1, 0x8002},   // bits 13 and 14 go, bit 1 brings bit 15
      {0, 0x6000, 1, 0x0000},
      {41, 0x6002, 1, 0x8002},  // the last normalised quest
      {42, 0x6002, 1, 0x6002},  // beyond it nothing changes
      {0, 0x6002, 0, 0x6002},   // without the flag every bit stays
      {7, 0xFFFF, 0, 0xFFFF},
  };
  for (const Case& c : cases) {
    std::vector<u8> in(96, 0);
    // Only the tested quest's word is filled.
    KStore16(in.data() + 2 * c.quest, c.in);
    QUESTRECORDCopyFromBuffer(m_record, in.data(), 96, c.normalise);
    std::vector<u8> out = Bytes(m_record);
    EXPECT_EQ(KLoad16(out.data() + 2 * c.quest), c.out) << c.quest << " " << c.in;
  }
}

TEST_F(QuestRecordTest, FlagsOutsideTheRecordAreIgnored) {
  // Numbers come from requests and scripts: a wrong one changes no other quest.
  struct Case {
    i32 quest, bit;
  };
  // Joined into one flat bit number, quest 0 with bit 16 would be quest 1's bit 0, and quest 1
  // with bit 31 would be quest 2's bit 15. Both numbers must therefore be checked separately.
  for (Case c : {Case{0, 16}, Case{0, -1}, Case{1, 31}, Case{48, 0}, Case{-1, 15}, Case{1000000, 3}}) {
    QUESTRECORDSetQuestState(m_record, c.quest, c.bit);
    EXPECT_EQ(Bytes(m_record), std::vector<u8>(96, 0)) << c.quest << " " << c.bit;
    EXPECT_EQ(QUESTRECORDGetQuestState(m_record, c.quest, c.bit), 0);
  }
  // Clearing is tried on a full record, since a stray clear would leave no trace in an empty one.
  std::vector<u8> all(96, 0xFF);
  QUESTRECORDCopyFromBuffer(m_record, all.data(), 96, 0);
  for (Case c : {Case{0, 16}, Case{48, 0}, Case{-1, 15}}) QUESTRECORDClearQuestState(m_record, c.quest, c.bit);
  QUESTRECORDClearQuestProgress(m_record, 48);
  EXPECT_EQ(Bytes(m_record), all);
}

TEST_F(QuestRecordTest, WrongSizesAndNullRecordsHalt) {
  // With 97 bytes, even the largest wrong size stays inside the buffer.
  std::vector<u8> buffer(97, 0);
  for (u16 size : {95, 97, 0}) {
    EXPECT_EXIT(QUESTRECORDCopyFromBuffer(m_record, buffer.data(), size, 1), testing::ExitedWithCode(255), "") << size;
    EXPECT_EXIT(QUESTRECORDCopyToBuffer(m_record, buffer.data(), size), testing::ExitedWithCode(255), "") << size;
  }
  // Access through a null record halts, while freeing null below just returns.
  EXPECT_EXIT(QUESTRECORDGetQuestState(nullptr, 0, 0), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(QUESTRECORDSetQuestState(nullptr, 0, 0), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(QUESTRECORDClearQuestProgress(nullptr, 0), testing::ExitedWithCode(255), "");
  QUESTRECORDFree(nullptr, nullptr, __FILE__, __LINE__);  // null is nothing
}

}  // namespace

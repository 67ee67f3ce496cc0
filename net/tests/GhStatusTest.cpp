/*
 * Drives the message queue, the status record and the log from one thread, each test between its
 * own init and shutdown. Posted messages are copied and popped in the same order into the caller's
 * buffer, with the kind given separately. The status record holds one code until it is taken, and
 * the set call used decides whether a later code replaces it. The log is checked by reading its
 * file back after a flush.
 */
#include "net/Gh/GhMessQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PlatPath.h"
#include "Tessel/KLog.h"
#include "VqTest.h"

namespace {

class GhStatus : public testing::Test {
 protected:
  void SetUp() override { GhStatusInit(); }
  void TearDown() override { GhStatusShutdown(); }
};

TEST_F(GhStatus, AnEmptyQueueLeavesTheCallersKindAndBufferAlone) {
  u32 kind = 77;
  u8 buffer[GH_MESSAGE_DATA];
  // Filled with a known byte so that a write by the pop of an empty queue would show.
  std::memset(buffer, 0xAB, sizeof(buffer));
  EXPECT_EQ(GhPopMessage(&kind, buffer), 0u);
  EXPECT_EQ(kind, 77u);
  for (u8 b : buffer) ASSERT_EQ(b, 0xAB);
}

TEST_F(GhStatus, MessagesKeepTheirOrderAndAreCutToTheirRecord) {
  // A record holds 288 bytes: 300 posted come back as 288, exactly 288 come back whole, and an
  // empty message returns 0 but still sets the kind.
  const struct {
    u32 kind;
    u32 posted;
    u32 taken;
  } cases[] = {{GH_MESSAGE_CHAT, 300, 288}, {GH_MESSAGE_AD_RECORD, 288, 288}, {GH_MESSAGE_UNIQUE_NAME, 5, 5},
               {GH_MESSAGE_AD_TEXT, 0, 0}};
  std::vector<u8> payload(400);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<u8>(i * 3 + 1);
  for (const auto& c : cases) GhPostMessage(c.kind, payload.data(), c.posted);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posted);
    u32 kind = 99;
    u8 buffer[GH_MESSAGE_DATA];
    // The filler differs from 0, so the zero checked for the empty message must have been written
    // by the pop.
    std::memset(buffer, 0xEE, sizeof(buffer));
    ASSERT_EQ(GhPopMessage(&kind, buffer), c.taken);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(std::memcmp(buffer, payload.data(), c.taken), 0);
    if (c.posted == 0) {
      EXPECT_EQ(buffer[0], 0) << "an empty text";
    }
  }
  EXPECT_EQ(GhPopMessage(nullptr, nullptr), 0u);
}

TEST_F(GhStatus, TextsAreCutAndAlwaysEnded) {
  // Of the 400 characters 287 stay, and the zero takes the last of the 288 bytes. For a short text
  // the length counts the zero too, so "ana#2" gives 6.
  const std::string longText(400, 'w');
  GhPostText(GH_MESSAGE_AD_TEXT, longText.c_str());
  GhPostText(GH_MESSAGE_UNIQUE_NAME, "ana#2");
  u32 kind = 0;
  u8 buffer[GH_MESSAGE_DATA];
  ASSERT_EQ(GhPopMessage(&kind, buffer), 288u);
  EXPECT_EQ(buffer[287], 0);
  EXPECT_EQ(std::strlen(reinterpret_cast<char*>(buffer)), 287u);
  ASSERT_EQ(GhPopMessage(&kind, buffer), 6u);
  EXPECT_EQ(kind, GH_MESSAGE_UNIQUE_NAME);
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "ana#2");
}

TEST_F(GhStatus, ClearingFreesEveryMessage) {
  for (int i = 0; i < 10; ++i) GhPostText(GH_MESSAGE_CHAT, "x");
  // The pop after this finds nothing, although none of the ten messages was read.
  GhClearMessages();
  EXPECT_EQ(GhPopMessage(nullptr, nullptr), 0u);
}

TEST_F(GhStatus, AnAdvertisementRecordCarriesCopiesThatItsReaderOwns) {
  const u8 bytes[] = {0x89, 'P', 'N', 'G', 0, 7};
  std::string name = "banner.png", link = "https://hall.example/";
  GhPostAdRecord(9, 0x676E70, name.c_str(), link.c_str(), bytes, sizeof(bytes));
  // Overwriting the sources in place, with their length unchanged, shows that the record points to
  // its own copies.
  name.assign(name.size(), '?');  // the sources may go at once
  link.assign(link.size(), '?');
  GhPostAdRecord(10, 0, "", nullptr, nullptr, 0);
  u32 kind = 0;
  u8 buffer[GH_MESSAGE_DATA];
  ASSERT_EQ(GhPopMessage(&kind, buffer), sizeof(GhAdRecord));
  EXPECT_EQ(kind, GH_MESSAGE_AD_RECORD);
  GhAdRecord record;
  // Copied out rather than cast, since a byte buffer need not be aligned for the pointers in the
  // record. From here on the reader owns the copies and must free them with GhFreeAdRecord.
  std::memcpy(&record, buffer, sizeof(record));
  EXPECT_EQ(record.adId, 9u);
  EXPECT_EQ(record.extension, 0x676E70u);
  EXPECT_STREQ(record.fileName, "banner.png");
  EXPECT_STREQ(record.link, "https://hall.example/");
  ASSERT_EQ(record.size, sizeof(bytes));
  EXPECT_EQ(std::memcmp(record.data, bytes, sizeof(bytes)), 0);
  GhFreeAdRecord(&record);
  EXPECT_EQ(record.data, nullptr);
  ASSERT_EQ(GhPopMessage(&kind, buffer), sizeof(GhAdRecord));
  std::memcpy(&record, buffer, sizeof(record));
  EXPECT_EQ(record.adId, 10u);
  EXPECT_EQ(record.fileName, nullptr) << "an empty source gives no copy";
  EXPECT_EQ(record.link, nullptr);
  EXPECT_EQ(record.data, nullptr);
  EXPECT_EQ(record.size, 0u);
  // Records nobody reads free their copies (the leak check sees any left).
  GhPostAdRecord(11, 0, "a.png", "l", bytes, sizeof(bytes));
  GhPostAdRecord(12, 0, "b.png", "l", bytes, sizeof(bytes));
  // A pop without a buffer still returns the record's size. Nobody receives its pointers, so the
  // pop has to free them itself; the second record is freed by the clear.
  EXPECT_EQ(GhPopMessage(nullptr, nullptr), sizeof(GhAdRecord));
  GhClearMessages();
}

TEST_F(GhStatus, AConditionalRecordKeepsTheFirstCodeUntilTaken) {
  GhSetStatusIfNone(GH_STATUS_NO_SERVER);
  GhSetStatusIfNone(GH_STATUS_TIMED_OUT);
  GhStatusRecord r{};
  GhPeekStatus(&r);
  EXPECT_EQ(r.code, GH_STATUS_NO_SERVER) << "peeking does not clear";
  // Taking returns the code and empties the record, so the next take gives GH_STATUS_NONE and a
  // later conditional set works again.
  EXPECT_EQ(GhTakeStatus(&r), 1u);
  EXPECT_EQ(r.code, GH_STATUS_NO_SERVER);
  EXPECT_EQ(r.text, nullptr);
  GhTakeStatus(&r);
  EXPECT_EQ(r.code, GH_STATUS_NONE);
  GhSetStatusIfNone(GH_STATUS_TIMED_OUT);
  GhTakeStatus(&r);
  EXPECT_EQ(r.code, GH_STATUS_TIMED_OUT);
  // An unconditional record replaces what is there.
  GhSetStatus(GH_STATUS_ABORTED);
  GhSetStatus(GH_STATUS_BAD_PASSWORD);
  GhTakeStatus(&r);
  EXPECT_EQ(r.code, GH_STATUS_BAD_PASSWORD);
}

TEST_F(GhStatus, ARefusalWithAReasonCarriesItsText) {
  // The reason has 16 + 200 = 216 characters, of which the record keeps 127.
  const std::string reason = "Account closed: " + std::string(200, 'r');
  GhSetStatusTextIfNone(GH_STATUS_REFUSED_REASON, reason.c_str());
  // The second conditional set must change neither the code nor the text of the first.
  GhSetStatusTextIfNone(GH_STATUS_HASH_REFUSED, "later");
  GhStatusRecord r{};
  GhTakeStatus(&r);
  EXPECT_EQ(r.code, GH_STATUS_REFUSED_REASON);
  ASSERT_NE(r.text, nullptr);
  EXPECT_EQ(std::string(r.text), reason.substr(0, 127));
}

// The flush comes first because lines may not have reached the file yet.
std::string LogText() {
  KLogFlushAll();
  return vqtest::ReadText(PlatPathToHost(GhLogPath()));
}

TEST_F(GhStatus, TheLogTakesLinesCutsThemAndReopens) {
  GhLogControl(1, 0);
  GhLogPrintf("Parsing new gateway list (version %d)", 1005);
  GhLogPrintf("%s", std::string(700, 'L').c_str());
  // Command 2 changes the indentation by its argument: 4 puts four spaces before the next line,
  // and -4, passed through the unsigned parameter, takes them away again.
  EXPECT_EQ(GhLogControl(2, 4), 0u);
  GhLogPrintf("nested step");
  GhLogControl(2, static_cast<u32>(-4));
  EXPECT_EQ(GhLogControl(9, 1), 0u);
  std::string log = LogText();
  EXPECT_NE(log.find("Parsing new gateway list (version 1005)\r\n"), std::string::npos) << log;
  // A line keeps 511 characters and then gets its line end. The search for 512 in a row must fail,
  // which shows that the rest was not written on.
  EXPECT_NE(log.find(std::string(511, 'L') + "\r\n"), std::string::npos);
  EXPECT_EQ(log.find(std::string(512, 'L')), std::string::npos);
  EXPECT_NE(log.find("    nested step"), std::string::npos);

  // Command 1 during a run starts the file over, so the earlier lines are gone afterwards.
  EXPECT_EQ(GhLogControl(1, 0), 1u);
  GhLogPrintf("after the reopen");
  log = LogText();
  EXPECT_NE(log.find("after the reopen"), std::string::npos);
  EXPECT_EQ(log.find("Parsing new gateway list"), std::string::npos) << "the log was opened anew";
}

}  // namespace

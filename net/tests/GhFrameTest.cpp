// Framing of the online-service connection: frames cut from received bytes,
// dispatch by id, sends and reply waits.
#include "net/Gh/GhSend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PlatTime.h"
#include "Tessel/KLog.h"
#include "Platform/PlatPath.h"
#include "VqTest.h"
#include "net/Gh/GhMessQueue.h"

namespace {

// What the recording handlers heard: "id:length" in order.
std::vector<std::string> gHeard;
// Ids are written in decimal, so a frame with id 0x20 and one payload byte is heard as "32:1".
u32 Record(u8 id, u32 length) {
  gHeard.push_back(std::to_string(id) + ":" + std::to_string(length));
  return 1;
}
u32 Heard20(const u8*, u32 n) { return Record(0x20, n); }
u32 Heard21(const u8*, u32 n) { return Record(0x21, n); }

std::vector<u8> gSent;
i32 Capture(const u8* frame, u32 length) {
  gSent.assign(frame, frame + length);
  return static_cast<i32>(length);
}

class GhFrame : public testing::Test {
 protected:
  // The handler table is global, so the entries used here are saved before they are replaced. Slot
  // 0x22 is emptied on purpose: it gives the dispatch test an id below 94 that has no handler.
  void SetUp() override {
    GhStatusInit();
    GhResetReplies();
    m_saved20 = GhReplyHandlers[0x20];
    m_saved21 = GhReplyHandlers[0x21];
    m_saved22 = GhReplyHandlers[0x22];
    GhReplyHandlers[0x20] = Heard20;
    GhReplyHandlers[0x21] = Heard21;
    GhReplyHandlers[0x22] = nullptr;
    gHeard.clear();
  }
  // Puts the table back and takes the send hook away, since both outlive the test and would act on
  // the tests after it.
  void TearDown() override {
    GhReplyHandlers[0x20] = m_saved20;
    GhReplyHandlers[0x21] = m_saved21;
    GhReplyHandlers[0x22] = m_saved22;
    GhSetSendHook(nullptr);
    GhStatusShutdown();
  }
  GhReplyHandler m_saved20 = nullptr, m_saved21 = nullptr, m_saved22 = nullptr;
};

TEST_F(GhFrame, ReceivedBytesAreCutIntoFramesAndDispatchedInOrder) {
  // A frame is 0xFF, the id, and a 16-bit length with its low byte first that counts the four
  // header bytes too. So 0xFF 0x20 0x05 0x00 0xAA has length 5 and one payload byte, and length 4
  // means no payload.
  const struct {
    const char* what;
    std::vector<std::vector<u8>> reads;  // one receive each
    std::vector<std::string> heard;
    u32 left;                           // bytes kept after the last read
  } cases[] = {
      {"bytes before a marker are skipped", {{0x00, 0x13, 0xFE, 0xFF, 0x20, 0x05, 0x00, 0xAA}}, {"32:1"}, 0},
      {"a frame split over two reads", {{0xFF, 0x21, 0x07, 0x00, 1}, {2, 3}}, {"33:3"}, 0},
      {"two frames in one read", {{0xFF, 0x21, 0x04, 0x00, 0xFF, 0x20, 0x06, 0x00, 9, 9}}, {"33:0", "32:2"}, 0},
      {"a header alone waits", {{0xFF, 0x20, 0x09, 0x00, 1, 2}}, {}, 6},
      {"a length under a header skips its marker", {{0xFF, 0x20, 0x02, 0x00, 0xFF, 0x21, 0x04, 0x00}}, {"33:0"}, 0},
      {"a length past any frame skips its marker", {{0xFF, 0x20, 0x01, 0x20, 0xFF, 0x20, 0x04, 0x00}}, {"32:0"}, 0},
      {"an id of 94 or more is ignored", {{0xFF, 94, 0x04, 0x00, 0xFF, 0xFF, 0x04, 0x00}}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gHeard.clear();
    std::vector<u8> buffer(GH_FRAME_MAX);
    u32 held = 0;
    // Bytes left over stay at the front of the buffer and the next read goes behind them. In the
    // split case the first read leaves 5 bytes, so {2, 3} land at offset 5 and complete the frame
    // of 7.
    for (const std::vector<u8>& r : c.reads) {
      std::copy(r.begin(), r.end(), buffer.begin() + held);
      held = GhSplitFrames(buffer.data(), held + static_cast<u32>(r.size()));
    }
    EXPECT_EQ(gHeard, c.heard);
    EXPECT_EQ(held, c.left);
  }
  // The refused length 2 must also leave a line in the log, which is flushed before the file is
  // read.
  KLogFlushAll();
  EXPECT_NE(vqtest::ReadText(PlatPathToHost(GhLogPath())).find("dropped a frame header of length 2"), std::string::npos);
}

TEST_F(GhFrame, EveryDispatchedIdBelow94SetsItsFlagWithOrWithoutAHandler) {
  const struct {
    u32 id;
    bool flagged;
  } cases[] = {{0x20, true}, {0x22, true}, {93, true}, {94, false}, {200, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Cleared first, so a set flag can come from this dispatch alone.
    GhClearReply(c.id);
    GhDispatchMessage(c.id, nullptr, 0);
    EXPECT_EQ(GhReplyReceived(c.id) != 0, c.flagged);
  }
}

TEST_F(GhFrame, SendsCarryTheHeaderAndRefuseWhatCannotBeAFrame) {
  GhSetSendHook(Capture);
  const u8 payload[3] = {7, 8, 9};
  EXPECT_EQ(GhSendMessage(0x0E, payload, 3), 7);
  EXPECT_EQ(gSent, (std::vector<u8>{0xFF, 0x0E, 0x07, 0x00, 7, 8, 9}));
  EXPECT_EQ(GhSendMessage(0x00, nullptr, 99), 4) << "a null payload counts as none";
  // With its header this payload is exactly GH_FRAME_MAX bytes and is refused without reaching the
  // hook. One byte less goes out.
  std::vector<u8> big(GH_FRAME_MAX - GH_FRAME_HEADER);
  gSent.clear();
  EXPECT_EQ(GhSendMessage(0x0E, big.data(), static_cast<u32>(big.size())), 0);
  EXPECT_TRUE(gSent.empty());
  EXPECT_EQ(GhSendMessage(0x0E, big.data(), static_cast<u32>(big.size()) - 1), static_cast<i32>(GH_FRAME_MAX - 1));
}

// No send hook is set here, so the send fails with 0. The wait then returns 0 although no reply
// came, and the abort lasts until GhResetReplies.
TEST_F(GhFrame, ASendWithoutAConnectionAbortsTheNextWait) {
  EXPECT_FALSE(GhIsConnected());
  EXPECT_EQ(GhSendMessage(0x40, nullptr, 0), 0);
  GhClearReply(0x40);
  EXPECT_EQ(GhWaitReply(0x40), 0u);
  GhStatusRecord status{};
  GhTakeStatus(&status);
  EXPECT_EQ(status.code, GH_STATUS_ABORTED);
  GhResetReplies();
  EXPECT_FALSE(GhIsAborted());
  EXPECT_EQ(GhGetLogonResult(), 0xFFu);
  EXPECT_EQ(GhGetConnectPhase(nullptr), 0u) << "no phase pointer is no halt";
}

}  // namespace

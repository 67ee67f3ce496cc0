// The online-service messages: what the client sends and what its handlers
// keep or refuse.
#include "net/Gh/GhMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqTest.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhDownload.h"
#include "net/Gh/GhLists.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhSend.h"

namespace {

std::vector<std::vector<u8>> gSent;
// The service's answer to the next send, if any.
u8 gAnswerId = 0;
std::vector<u8> gAnswer;
// The answer is dispatched before the send returns, so a call that sends and then waits finds its
// reply without a second thread. It stays set and answers each later send too, until Answer
// changes it or SetUp clears its id.
i32 Capture(const u8* frame, u32 length) {
  gSent.emplace_back(frame, frame + length);
  if (gAnswerId) GhDispatchMessage(gAnswerId, gAnswer.data(), static_cast<u32>(gAnswer.size()));
  return static_cast<i32>(length);
}
// An empty payload is still an answer; only id 0 means that none is given.
void Answer(u8 id, std::vector<u8> payload) {
  gAnswerId = id;
  gAnswer = std::move(payload);
}

// Builds a payload piece by piece: numbers go low byte first and Text adds the zero that ends it.
// Raw adds bytes as they are, which is how the cases make texts without an end.
struct Bytes {
  std::vector<u8> b;
  Bytes& U32(u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
    return *this;
  }
  Bytes& Text(const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    return *this;
  }
  Bytes& Raw(std::initializer_list<u8> r) {
    b.insert(b.end(), r);
    return *this;
  }
};

// Hands over a payload without a frame header, so the frame splitter takes no part in these tests.
void Dispatch(u8 id, const std::vector<u8>& p) { GhDispatchMessage(id, p.data(), static_cast<u32>(p.size())); }

class GhMessages : public testing::Test {
 protected:
  void SetUp() override {
    GhStatusInit();
    GhResetReplies();
    GhSetSendHook(Capture);
    gSent.clear();
    gAnswerId = 0;
  }
  void TearDown() override {
    GhSetSendHook(nullptr);
    GhMessagesOnDisconnect();
    GhStatusShutdown();
  }
  // The payload of the last frame sent with that id.
  std::vector<u8> Sent(u8 id) const {
    // Searched from the back, so an earlier frame with the same id does not hide the latest one.
    // Byte 1 of a frame is its id and the payload starts after the 4 header bytes. The result is
    // empty if no such frame was sent.
    for (auto it = gSent.rbegin(); it != gSent.rend(); ++it)
      if ((*it)[1] == id) return std::vector<u8>(it->begin() + 4, it->end());
    return {};
  }
  vqtest::TempRoot m_root;
};

TEST_F(GhMessages, JoiningWithoutANameJoinsTheProductsOwnChannel) {
  // Without a name, null or empty, the flags are 1, or 5 if the expansion is set and classic is 0.
  // With a name they are 2 when forced and 0 otherwise.
  const struct {
    bool expansion;
    const char* channel;
    u32 forced, classic;
    u32 flags;
    const char* sent;
  } cases[] = {
      {false, "", 0, 0, 1, GH_OWN_CHANNEL},   {true, nullptr, 0, 0, 5, GH_OWN_CHANNEL},
      {true, "", 0, 1, 1, GH_OWN_CHANNEL},    {false, "Trade", 1, 0, 2, "Trade"},
      {true, "Trade", 0, 0, 0, "Trade"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    GhSetExpansion(c.expansion);
    GhJoinChannel(c.channel, c.forced, c.classic);
    const std::vector<u8> p = Sent(0x0C);
    // Four bytes of flags and at least the zero of the text, so the two reads below stay inside
    // the payload.
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(KLoad32(p.data()), c.flags);
    EXPECT_STREQ(reinterpret_cast<const char*>(p.data() + 4), c.sent);
  }
  // The expansion setting is global and the fixture does not put it back.
  GhSetExpansion(false);
}

TEST_F(GhMessages, TheGameListAsksFor25AndEndsWithAnEmptyText) {
  // A reply with a zero count is still a list, so the call gives a pointer and not null.
  Answer(0x09, Bytes().U32(0).b);
  const u8* list = GhGetGameList("G1", nullptr, 7, 8);
  ASSERT_NE(list, nullptr);
  // The null argument goes out as an empty text, and the arguments 7 and 8 do not appear in the
  // payload.
  EXPECT_EQ(Sent(0x09), Bytes().U32(0).U32(0).U32(0).U32(25).Text("G1").Text("").Text("").b);
}

TEST_F(GhMessages, RepliesWhoseTextsDoNotEndInsideThemAreRefusedAndNothingIsKept) {
  // A good copy first, so a refusal shows as the old copy staying.
  const std::vector<u8> goodRealms = Bytes().U32(0).U32(1).U32(0).Text("Local").Text("here").b;
  Dispatch(0x40, goodRealms);
  // Each row breaks one bound. The second 0x40 row announces 2 realms but carries the texts of
  // one, and the 0x26 row announces 2 values with a single text. Others end in a text that has no
  // zero byte.
  const struct {
    u8 id;
    std::vector<u8> payload;
  } cases[] = {
      {0x40, Bytes().U32(0).U32(1).U32(0).Text("Local").Raw({'x'}).b},
      {0x40, Bytes().U32(0).U32(2).U32(0).Text("Local").Text("here").b},
      {0x40, Bytes().U32(0).b},
      {0x0B, Bytes().Text("Vharune II").Raw({'T'}).b},
      {0x09, Bytes().U32(1).U32(0).b},
      {0x26, Bytes().U32(1).U32(2).U32(5).Text("a").b},
      {0x0F, Bytes().U32(5).U32(0).U32(0).U32(0).U32(0).U32(0).Text("*ana").Raw({'h', 'i'}).b},
      {0x0A, Bytes().Raw({'a', 'n', 'a'}).b},
      {0x41, Bytes().U32(3).Raw({'a'}).b},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Cleared so that the flag checked below comes from the refused reply and not from an earlier
    // one.
    GhClearReply(c.id);
    Dispatch(c.id, c.payload);
    EXPECT_TRUE(GhReplyReceived(c.id)) << "the waiting caller goes on all the same";
    u32 kind = 0;
    u8 message[GH_MESSAGE_DATA];
    EXPECT_EQ(GhPopMessage(&kind, message), 0u) << "nothing posted";
  }
  // The call sends a request and gets an empty reply, which is refused like the rows above. It
  // still returns the copy kept from the good reply, byte for byte.
  Answer(0x40, {});  // refused too
  const u8* kept = GhGetRealmList();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(std::memcmp(kept, goodRealms.data(), goodRealms.size()), 0);
}

TEST_F(GhMessages, TheAuthReplyAndTheVersionResultKeepTheirRules) {
  // Five 32-bit values make 20 bytes, and the tail holds the texts. A tail of {0, 0} gives the 22
  // bytes of the first case. The reply is taken only when the tail is exactly two ended texts.
  auto auth = [](std::initializer_list<u8> tail) {
    Bytes b;
    b.U32(GH_LOGON_PROOF).U32(0xABCD).U32(0).U32(0).U32(0);
    return b.Raw(tail).b;
  };
  const struct {
    const char* what;
    std::vector<u8> payload;
    bool taken;
  } cases[] = {
      {"22 bytes: two empty texts", auth({0, 0}), true},
      {"a letter and an empty text", auth({'v', 0, 0}), true},
      {"one text", auth({'v', 0}), false},
      {"no end byte", auth({'v', 0, 'x'}), false},
      {"one text only", auth({'v', 'v', 0}), false},
      {"three texts", auth({'v', 0, 'w', 0, 'x', 0}), false},
      {"too short", Bytes().U32(1).U32(2).b, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both values are set to something the reply does not carry, so a refused reply shows as these
    // values staying.
    GhSetLogonKind(0xFFFFFFFF);
    GhSetServerToken(0);
    Dispatch(0x50, c.payload);
    EXPECT_EQ(GhGetLogonKind(), c.taken ? GH_LOGON_PROOF : 0xFFFFFFFFu);
    EXPECT_EQ(GhGetServerToken(), c.taken ? 0xABCDu : 0u);
  }
  // Codes 0x000 and 0x0F0 give the value 1. Code 0x110 gives 0 but records no status, while 0x101
  // and 0x102 give 0 and record GH_STATUS_VERSION, with or without a text.
  const struct {
    u32 code;
    const char* text;
    u32 value;
    u32 status;
  } versions[] = {
      {0x000, "", 1, GH_STATUS_NONE},         {0x0F0, "", 1, GH_STATUS_NONE},
      {0x110, "", 0, GH_STATUS_NONE},         {0x101, "", 0, GH_STATUS_VERSION},
      {0x102, "x", 0, GH_STATUS_VERSION},
  };
  for (const auto& v : versions) {
    SCOPED_TRACE(v.code);
    GhResetReplies();
    Dispatch(0x51, Bytes().U32(v.code).Text(v.text).b);
    EXPECT_EQ(GhGetReplyValue(0x51), v.value);
    GhStatusRecord status{};
    GhPeekStatus(&status);
    EXPECT_EQ(status.code, v.status);
  }
  GhResetReplies();
  // A 7 is planted because the accepted code 0 would turn it into 1.
  GhSetReplyValue(0x51, 7);
  Dispatch(0x51, Bytes().U32(0).Raw({'a', 0, 'b', 0}).b);
  EXPECT_EQ(GhGetReplyValue(0x51), 7u) << "a second zero byte refuses the result";
}

TEST_F(GhMessages, TheRealmLogonDataIsKeptWithItsLengthAndItsPortInHostOrder) {
  std::vector<u8> refusal = Bytes().U32(9).U32(2).b;
  // The fixed part plus 4 bytes, filled with 0x11 so that a changed byte stands out. Bytes 20 and
  // 21 hold the port as it arrives, high byte first.
  std::vector<u8> ticket(GH_REALM_LOGON_FIXED + 4, 0x11);
  ticket[20] = 0x17;
  ticket[21] = 0xE1;
  const struct {
    std::vector<u8> payload;
    u32 at20;
  } cases[] = {{refusal, 0}, {ticket, 0x17E1}};
  for (const auto& c : cases) {
    Answer(0x3E, c.payload);
    const u8* kept = GhRealmLogon("Local", "lanterns");
    ASSERT_NE(kept, nullptr);
    // The kept block starts with the payload's length as a 32-bit value, so payload offset 20 lies
    // at kept + 4 + 20.
    EXPECT_EQ(KLoad32(kept), c.payload.size());
    if (c.at20) {
      // Bytes 0x17 0xE1 are kept as the 32-bit value 0x17E1, which is 6113. The conversion writes
      // all four bytes: the two 0x11 bytes behind the port read as 0 afterwards.
      EXPECT_EQ(KLoad32(kept + 4 + 20), c.at20);
    } else {
      EXPECT_EQ(std::memcmp(kept + 4, c.payload.data(), c.payload.size()), 0) << "8 bytes stay as they came";
    }
  }
  EXPECT_EQ(GhRealmLogon(nullptr, "x"), nullptr);
}

TEST_F(GhMessages, ProfileValuesAreCopiedOnlyForTheirOwnRequest) {
  // The three numbers are 1, the count of values (2) and the request's own number (77). Both the
  // count and the request number must match before a value is copied.
  Dispatch(0x26, Bytes().U32(1).U32(2).U32(77).Text("Alpha").Text("").b);
  char a[4] = "zz", b[8] = "yy";
  char* out[] = {a, b};
  const u32 sizes[] = {sizeof(a), sizeof(b)};
  EXPECT_EQ(GhGetProfileValues(2, 78, out, sizes), 0u);
  EXPECT_STREQ(a, "zz");
  EXPECT_STREQ(b, "yy");
  // A count of 3 has to be refused before copying starts, because out and sizes have only two
  // entries.
  EXPECT_EQ(GhGetProfileValues(3, 77, out, sizes), 0u);
  EXPECT_EQ(GhGetProfileValues(2, 77, out, sizes), 1u);
  // The buffer has 4 bytes: three characters of "Alpha" and the zero.
  EXPECT_STREQ(a, "Alp") << "cut to the buffer";
  EXPECT_STREQ(b, "");
}

TEST_F(GhMessages, EmailCallsRefuseMissingOrOverlongTextsWithoutSending) {
  const std::string overlong(256, 'm');
  const struct {
    const char* what;
    // Each lambda puts the row's text into the argument under test and fills the others with good
    // values. None captures, so they all convert to this plain function pointer.
    u32 (*call)(const char*);
    const char* text;
    u32 result;
  } cases[] = {
      {"set", [](const char* t) { return GhSetEmail(t); }, nullptr, 0},
      {"set", [](const char* t) { return GhSetEmail(t); }, overlong.c_str(), 0},
      {"set", [](const char* t) { return GhSetEmail(t); }, "a@b.c", 1},
      {"reset", [](const char* t) { return GhResetPassword("ana", t); }, "", 0},
      {"reset", [](const char* t) { return GhResetPassword(t, "a@b.c"); }, nullptr, 0},
      {"reset", [](const char* t) { return GhResetPassword(t, "a@b.c"); }, overlong.c_str(), 0},
      {"reset", [](const char* t) { return GhResetPassword("ana", t); }, "a@b.c", 1},
      {"change", [](const char* t) { return GhChangeEmail("ana", t, "n@b.c"); }, "", 0},
      {"change", [](const char* t) { return GhChangeEmail("ana", "o@b.c", t); }, nullptr, 0},
      {"change", [](const char* t) { return GhChangeEmail("ana", "o@b.c", t); }, overlong.c_str(), 0},
      {"change", [](const char* t) { return GhChangeEmail("ana", "o@b.c", t); }, "n@b.c", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gSent.clear();
    EXPECT_EQ(c.call(c.text), c.result);
    // The result doubles as the number of frames: 1 means one was sent, 0 means the texts were
    // refused first.
    EXPECT_EQ(gSent.size(), c.result);
  }
  EXPECT_FALSE(GhIsEmailRequested());
  // Message 0x59 needs no payload; its arrival alone turns the answer to true.
  Dispatch(0x59, {});
  EXPECT_TRUE(GhIsEmailRequested());
}

TEST_F(GhMessages, AnAdvertisementIsTakenOncePerId) {
  // Four 32-bit values and two empty texts make 18 bytes, just above the minimum of 17. The first
  // value is the id.
  const std::vector<u8> ad = Bytes().U32(5).U32(0).U32(0).U32(0).Text("").Text("").b;
  // The handler is called straight from the table because its result, 1 for taken and 0 for
  // refused, is what the test checks.
  EXPECT_EQ(GhReplyHandlers[0x15](ad.data(), static_cast<u32>(ad.size())), 1u);
  EXPECT_EQ(GhReplyHandlers[0x15](ad.data(), static_cast<u32>(ad.size())), 0u) << "the same id again";
  EXPECT_EQ(GhReplyHandlers[0x15](ad.data(), 16), 0u) << "shorter than 17 bytes";
  EXPECT_EQ(GhDownloadsRunning(), 0u) << "empty names start no download";
}

}  // namespace

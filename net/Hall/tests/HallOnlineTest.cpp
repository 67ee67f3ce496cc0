// The service's online half, session by session and over loopback against
// the game's own client.
#include "net/Hall/HallOnline.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <cstring>
#include <string>
#include <vector>

#include <filesystem>

#include "Corbel/Src/Exceptions.h"
#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatThread.h"
#include "Tessel/KFile.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "Tessel/KLog.h"
#include "Platform/PlatPath.h"
#include "VqTest.h"
#include "net/Gh/CACHE.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/GhClient.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhDownload.h"
#include "net/Gh/GhGateways.h"
#include "net/Gh/GhLists.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhSend.h"
#include "net/Hall/HallRealm.h"
#include "net/Hall/HallTicket.h"
#include "net/Mcp/McpConnect.h"

namespace {

// Checks the service's online half at two levels. The HallOnlineSessions tests build payloads by
// hand, frame them, feed them straight into session objects and cut the answers apart again;
// sessions in one test meet through a common HallOnlineShared, so one can hear what another does.
// The HallOnlineServe tests start the real server on loopback and drive it with the game's client,
// whose work goes on in the background, so they poll for each result with a time limit. Both
// levels keep their state in temporary folders.
std::vector<u8> FrameOf(u8 id, const std::vector<u8>& payload) {
  // The length counts the four header bytes too: a payload of 4 bytes gives 8, sent low byte first
  // as 08 00, and an empty payload gives 04 00.
  const u32 total = static_cast<u32>(payload.size()) + 4;
  std::vector<u8> f = {0xFF, id, static_cast<u8>(total), static_cast<u8>(total >> 8)};
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// Builds a payload in one chained expression. The calls return the same object, and a temporary
// lives to the end of the full expression, so its b can be passed straight to Send.
struct Bytes {
  std::vector<u8> b;
  // Low byte first whatever the host's own order: U32(7) appends 07 00 00 00.
  Bytes& U32(u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
    return *this;
  }
  // The closing zero is part of the wire form, so Text("") still adds one byte. Raw is the way to
  // write a text without its end.
  Bytes& Text(const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    return *this;
  }
  Bytes& Raw(std::initializer_list<u8> r) {
    b.insert(b.end(), r);
    return *this;
  }
  Bytes& Zeros(u32 n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
};

struct Frame {
  u8 id;
  std::vector<u8> payload;
};

// Expects whole frames, as the service writes them: each length must be at least 4, or the loop
// would not move on, and must end inside out. Fewer than four bytes at the end are ignored.
std::vector<Frame> Cut(const std::vector<u8>& out) {
  std::vector<Frame> frames;
  for (size_t at = 0; at + 4 <= out.size();) {
    const u32 total = out[at + 2] | (out[at + 3] << 8);
    frames.push_back({out[at + 1], std::vector<u8>(out.begin() + at + 4, out.begin() + at + total)});
    at += total;
  }
  return frames;
}

// A chat event's id, name and text.
std::string EventText(const Frame& f) {
  // The name starts behind the event's fixed part and the text right behind the name's zero, so
  // both must be terminated inside the payload. Talk by ana becomes: 5 *ana "hello".
  const char* name = reinterpret_cast<const char*>(f.payload.data() + GH_CHAT_EVENT_FIXED);
  const char* text = name + std::strlen(name) + 1;
  return std::to_string(KLoad32(f.payload.data())) + " " + name + " \"" + text + "\"";
}

// Everything runs in the test's own thread, so the log needs no lock here. The sessions are locals
// of the tests and therefore end before the store and the shared state they point to.
class HallOnlineSessions : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_store.Open(m_state.Path(), &error)) << error;
    m_shared.store = &m_store;
    m_shared.stateDir = m_state.Path();
    m_shared.log = [this](const std::string& line) { m_logs.push_back(line); };
  }
  std::unique_ptr<HallOnlineSession> Open(const std::string& peer, u32 peerAddress = 0) {
    auto s = std::make_unique<HallOnlineSession>(&m_shared, peer, peerAddress);
    std::vector<u8> out;
    // The first byte of a connection chooses its kind: 0x01 for framed messages, 0x02 for a
    // download. Without it the marker of the first frame would be read as the selector and
    // refused.
    const u8 selector = 0x01;
    s->Feed(&selector, 1, &out);
    return s;
  }
  // Sends one frame; the replies and later events that came back.
  std::vector<Frame> Send(HallOnlineSession& s, u8 id, const std::vector<u8>& payload, bool* open = nullptr) {
    std::vector<u8> out;
    const std::vector<u8> f = FrameOf(id, payload);
    const bool stays = s.Feed(f.data(), static_cast<u32>(f.size()), &out);
    if (open) *open = stays;
    // Events that other sessions caused wait in this session until they are taken. They are
    // appended behind the direct replies, and may include ones from before this frame.
    s.TakeLater(&out);
    return Cut(out);
  }
  // Taking the events also empties the queue, so tests call this to forget earlier ones. Frames
  // other than chat events are dropped without notice.
  std::vector<std::string> Events(HallOnlineSession& s) {
    std::vector<u8> out;
    s.TakeLater(&out);
    std::vector<std::string> texts;
    for (const Frame& f : Cut(out))
      if (f.id == 0x0F) texts.push_back(EventText(f));
    return texts;
  }
  // A session logged on with the hash logon of an old-form account, in chat.
  std::unique_ptr<HallOnlineSession> InChat(const std::string& account, const std::string& peer, u32 peerAddress = 0) {
    // The steps have to keep this order: the 0x50 answer brings the service's token, 0x3A proves
    // the password with it, 0x0A enters chat and 0x0C joins the channel. Chat sent before the
    // logon would be dropped.
    m_shared.AddLegacyAccount(account, "pw");
    auto s = Open(peer, peerAddress);
    const std::vector<Frame> hello = Send(*s, 0x50, Bytes().Zeros(40).Text("Nowhere").b);
    EXPECT_EQ(hello.size(), 1u);
    const u32 token = KLoad32(hello[0].payload.data() + 4);
    u8 digest[20], proof[20];
    GhPasswordDigest("pw", digest);
    // The proof covers the client's token, the service's token and the password digest. The 7
    // hashed here must be the same 7 that goes into the logon message, or the service computes
    // another proof.
    GhDoubleDigest(7, token, digest, proof);
    Bytes logon;
    logon.U32(7).U32(token);
    logon.b.insert(logon.b.end(), proof, proof + 20);
    const std::vector<Frame> r = Send(*s, 0x3A, logon.Text(account).b);
    EXPECT_EQ(KLoad32(r.at(0).payload.data()), 0u);
    Send(*s, 0x0A, Bytes().Text(account).Text("").b);
    Send(*s, 0x0C, Bytes().U32(1).Text(GH_OWN_CHANNEL).b);
    return s;
  }
  vqtest::TempDir m_state;
  HallStore m_store;
  HallOnlineShared m_shared;
  std::vector<std::string> m_logs;
};

TEST_F(HallOnlineSessions, EveryBadMessageIsDroppedWithALogLineNamingThePeer) {
  const std::string overlong(300, 'x');
  // Each payload breaks one rule. For 0x50, 12 bytes stop inside the 40 fixed ones, "US" lacks its
  // zero, and the byte 1 follows a finished text. C3 28 is a lead byte without its continuation,
  // and ED A0 80 would encode a surrogate, which UTF-8 forbids. The third 0x5D payload announces
  // two frames but holds 7 of their 8 bytes.
  const struct {
    u8 id;
    std::vector<u8> payload;
    const char* why;
  } cases[] = {
      {0x7A, {}, "unknown id"},
      {0x50, Bytes().Zeros(12).b, "cut short"},
      {0x50, Bytes().Zeros(40).Raw({'U', 'S'}).b, "does not end inside it"},
      {0x50, Bytes().Zeros(40).Text("A").Raw({1}).b, "left over"},
      {0x52, Bytes().Zeros(64).Text(overlong).b, "overlong"},
      {0x52, Bytes().Zeros(64).Raw({0xC3, 0x28, 0}).b, "not UTF-8"},
      {0x52, Bytes().Zeros(64).Raw({0xED, 0xA0, 0x80, 0}).b, "not UTF-8"},
      {0x54, Bytes().Zeros(20).b, "no challenge before it"},
      {0x0E, Bytes().Text("hello").b, "before a logon"},
      {0x3E, Bytes().U32(1).Zeros(20).Text("Local").b, "before a logon"},
      {0x33, Bytes().U32(0).U32(0).Text("../hall.db").b, "does not hold"},
      {0x58, Bytes().U32(0).Zeros(84).b, "no upgrade before it"},
      {0x15, Bytes().U32(1).U32(2).b, "cut short"},
      {0x21, Bytes().U32(0).U32(0).U32(3).b, "does not end inside it"},
      {0x16, Bytes().U32(7).b, "cut short"},
      {0x5D, {}, "no crash summary"},
      {0x5D, Bytes().Raw({1}).Zeros(14).b, "no crash summary"},
      {0x5D, Bytes().Raw({1}).Zeros(14).Raw({2}).Zeros(7).b, "no crash summary"},
      {0x5D, Bytes().Raw({0, 0}).b, "no crash summary"},
      {0x5D, Bytes().Raw({0}).Zeros(1500).b, "no crash summary"},
  };
  auto s = Open("127.0.0.1:40001");
  u32 strikes = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    m_logs.clear();
    bool open = false;
    EXPECT_TRUE(Send(*s, c.id, c.payload, &open).empty()) << "nothing answered";
    EXPECT_TRUE(open);
    ASSERT_EQ(m_logs.size(), 1u);
    EXPECT_NE(m_logs[0].find("peer 127.0.0.1:40001"), std::string::npos) << m_logs[0];
    EXPECT_NE(m_logs[0].find(c.why), std::string::npos) << m_logs[0];
    EXPECT_EQ(s->Strikes(), ++strikes % 10);
    // The tenth drop would close the session, so a fresh one takes over after nine: case 9 ends at
    // 9 strikes and case 10 starts again at 1. The 20 cases thus need three sessions.
    if (strikes == 9) s = Open("127.0.0.1:40001"), strikes = 0;
  }
}

TEST_F(HallOnlineSessions, AnAdvertisementIsOfferedUntilTheClientHasItAndCrashSummariesAreHeard) {
  vqtest::WriteText(m_state.Path() + "/files/banner.png", "banner bytes");
  auto s = Open("127.0.0.1:40004");
  // The third word is the id of the advertisement the client already has; the service answers only
  // when it has a different one to offer.
  const auto check = [&](u32 last) { return Send(*s, 0x15, Bytes().U32(GH_PLATFORM_CODE).U32(0).U32(last).U32(0).b); };
  EXPECT_TRUE(check(0).empty()) << "no advertisement file, no answer";
  // Lines that do not read are passed over.
  vqtest::WriteText(m_state.Path() + "/ad.txt",
                    "0 0 banner.png https://zero.example/\n5 0 ../hall.db https://up.example/\n"
                    "6 0 missing\n7 1 banner.png https://hall.example/ads/7\r\n");
  // The first three lines are passed over: an id of 0, a name that climbs out of the files folder,
  // and a line with no link. The fourth is offered, and the carriage return at its end must not
  // become part of the link.
  const std::vector<Frame> offered = check(3);
  ASSERT_EQ(offered.size(), 1u);
  ASSERT_EQ(offered[0].id, 0x15);
  const std::vector<u8>& p = offered[0].payload;
  ASSERT_GT(p.size(), 16u);
  EXPECT_EQ(KLoad32(p.data()), 7u);
  EXPECT_EQ(KLoad32(p.data() + 4), 1u);
  EXPECT_NE(KLoad32(p.data() + 8) | u64(KLoad32(p.data() + 12)) << 32, 0u) << "the file's time";
  // The explicit length keeps the zeros inside the literal: 11 bytes for the name with its end and
  // 27 for the link make 38. They follow four words: id, extension and the two halves of the file
  // time.
  EXPECT_EQ(std::string(p.begin() + 16, p.end()), std::string("banner.png\0https://hall.example/ads/7\0", 38));
  EXPECT_TRUE(check(7).empty()) << "the client has it";
  // The banner's link, asked by its id; another id has none.
  const std::vector<Frame> link = Send(*s, 0x41, Bytes().U32(7).b), other = Send(*s, 0x41, Bytes().U32(3).b);
  ASSERT_EQ(link.size(), 1u);
  EXPECT_EQ(std::string(link[0].payload.begin() + 4, link[0].payload.end()),
            std::string("https://hall.example/ads/7\0", 27));
  // An unknown id is still answered, with an empty link, so a client waiting for the reply is not
  // left hanging.
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(std::string(other[0].payload.begin() + 4, other[0].payload.end()), std::string("\0", 1));
  m_logs.clear();
  // The client's reports of clicks on the banner, failed or not.
  Send(*s, 0x16, Bytes().U32(7).U32(1).b);
  Send(*s, 0x16, Bytes().U32(7).U32(0).b);
  // The second word tells the outcome: 1 is logged as failed and 0 as opened.
  ASSERT_EQ(m_logs.size(), 2u);
  EXPECT_NE(m_logs[0].find("peer 127.0.0.1:40004: advertisement 7 clicked, failed"), std::string::npos) << m_logs[0];
  EXPECT_NE(m_logs[1].find("advertisement 7 clicked, opened"), std::string::npos) << m_logs[1];
  m_logs.clear();
  Send(*s, 0x21, Bytes().U32(GH_PLATFORM_CODE).U32(0).U32(7).Text("").Text("").b);
  // Two distinct crashes: one with two frames, one with none.
  Send(*s, 0x5D, Bytes().Raw({2, 3, 0}).U32(1).U32(2).U32(3).Raw({2}).U32(10).U32(11)
                     .Raw({1, 0}).U32(4).U32(5).U32(6).Raw({0}).b);
  // The summary is a count byte, then per crash two bytes, three words, a frame count byte and
  // that many words. Here that is 1 + 23 + 15 = 39 bytes, and the crash without frames is valid.
  ASSERT_EQ(m_logs.size(), 2u);
  EXPECT_NE(m_logs[0].find("peer 127.0.0.1:40004: has advertisement 7"), std::string::npos) << m_logs[0];
  EXPECT_NE(m_logs[1].find("crash summary of 2 distinct crashes"), std::string::npos) << m_logs[1];
  EXPECT_EQ(s->Strikes(), 0u);
}

// Without an advertisement line, the banner picture `init --ad` adds is
// offered and served; ads/ offers only .pcx files of plain names.
TEST_F(HallOnlineSessions, TheBannerPictureOfAdsIsOfferedWithoutAnAdvertisementLine) {
  auto s = Open("127.0.0.1:40005");
  const auto check = [&](u32 last) { return Send(*s, 0x15, Bytes().U32(GH_PLATFORM_CODE).U32(0).U32(last).U32(0).b); };
  vqtest::WriteText(m_state.Path() + "/ads/notes.txt", "not a picture");
  EXPECT_TRUE(check(0).empty()) << "no picture in ads/";
  std::string error;
  ASSERT_TRUE(HallOnlineAddBanner(m_state.Path(), &error)) << error;
  const std::string picture = vqtest::ReadText(m_state.Path() + "/ads/banner.pcx");
  // A PCX file has a 128-byte header in front, and a 256-colour palette behind: the marker byte 12
  // and 256 times 3 colour bytes, 769 in all.
  ASSERT_GT(picture.size(), 128u + 769u);
  EXPECT_EQ(picture[0], 10) << "a PCX";
  // The header stores the last column and row, counted from 0, and not the size, so 509 and 59
  // stand for 510 by 60.
  EXPECT_EQ(KLoad16(reinterpret_cast<const u8*>(picture.data()) + 8), 509u) << "510 wide";
  EXPECT_EQ(KLoad16(reinterpret_cast<const u8*>(picture.data()) + 10), 59u) << "60 high";
  EXPECT_EQ(picture[picture.size() - 769], 12) << "the palette behind";
  const std::vector<Frame> offered = check(0);
  ASSERT_EQ(offered.size(), 1u);
  ASSERT_EQ(offered[0].id, 0x15);
  const std::vector<u8>& p = offered[0].payload;
  EXPECT_EQ(KLoad32(p.data()), HALL_BANNER_AD_ID);
  EXPECT_EQ(std::string(p.begin() + 16, p.end()), std::string("banner.pcx\0local\0", 17));
  EXPECT_TRUE(check(HALL_BANNER_AD_ID).empty()) << "the client has it";
  const std::vector<Frame> served = Send(*s, 0x33, Bytes().U32(0x80000003u).U32(0).Text("banner.pcx").b);
  ASSERT_EQ(served.size(), 1u) << "the file is known";
  EXPECT_EQ(served[0].id, 0x33);
  EXPECT_TRUE(Send(*s, 0x33, Bytes().U32(0).U32(0).Text("notes.txt").b).empty()) << "ads/ serves pictures only";
  // A second call finds the picture already there and must still report success.
  ASSERT_TRUE(HallOnlineAddBanner(m_state.Path(), &error)) << "kept when present";
}

// The open-game list's record: a 32-byte header with the game's flags first
// and the host's address as the fourth word, then name, an empty text and
// the game text. A hardcore nightmare game shows flags 5 and text '5'.
TEST_F(HallOnlineSessions, AnOpenGameIsListedWithItsFlagsHostAndGameText) {
  auto ana = InChat("ana", "127.0.0.1:50021", 0x0100007F);
  auto bob = InChat("bob", "127.0.0.1:50022");
  const std::vector<u8> create = Bytes().U32(0).U32(0).U32(5).U32(0).U32(0).Text("Duel").Text("").Text("5come").b;
  ASSERT_EQ(KLoad32(Send(*ana, 0x1C, create).at(0).payload.data()), 0u);
  const std::vector<Frame> r = Send(*bob, 0x09, Bytes().U32(0).U32(0).U32(0).U32(25).Text("").Text("").Text("").b);
  ASSERT_EQ(r.size(), 1u);
  const std::vector<u8>& p = r[0].payload;
  // The count word, one 32-byte header, "Duel" with its zero, the empty text's zero and "5come"
  // with its zero: 48 bytes.
  ASSERT_EQ(p.size(), 4u + 32u + 5u + 1u + 6u);
  EXPECT_EQ(KLoad32(p.data()), 1u);
  EXPECT_EQ(KLoad32(p.data() + 4), 5u) << "the game's flags";
  // Offset 16 is the 4 bytes of the count plus three header words, which is where the fourth word
  // begins.
  EXPECT_EQ(KLoad32(p.data() + 16), 0x0100007Fu) << "the host, network order";
  // The literal is split in two because "\05" would be read as a single octal escape and swallow
  // the 5 of the game text.
  EXPECT_EQ(std::string(p.begin() + 36, p.end()), std::string("Duel\0\0" "5come\0", 12));
}

TEST_F(HallOnlineSessions, TheTenthDropClosesAsDoesAStreamThatCannotBeFramed) {
  auto s = Open("127.0.0.1:40002");
  bool open = true;
  for (int i = 1; i <= 10; ++i) {
    Send(*s, 0x7F, {}, &open);
    // Drops 1 to 9 leave the session open and the tenth makes Feed return false, which tells the
    // caller to close.
    EXPECT_EQ(open, i < 10) << i;
  }
  // Broken framing closes at once, without counting strikes, since the start of the next frame can
  // no longer be found. A length of 3 is less than the header itself, and 00 20 means 8192. The
  // last stream is framed correctly: 2 length bytes, 30 zeros and 10 for the name make 42, so only
  // the path is refused.
  const struct {
    const char* what;
    std::vector<u8> bytes;
  } streams[] = {
      {"a selector of neither kind", {0x05}},
      {"no marker", {0x01, 0x00, 0x50, 0x04, 0x00}},
      {"a length under a header", {0x01, 0xFF, 0x50, 0x03, 0x00}},
      {"a length past a frame", {0x01, 0xFF, 0x50, 0x00, 0x20}},
      {"a download length out of range", {0x02, 0x05, 0x00}},
      {"a download outside the files", Bytes().Raw({0x02, 42, 0}).Zeros(30).Text("../secret").b},
  };
  for (const auto& c : streams) {
    SCOPED_TRACE(c.what);
    // A fresh session for each stream, as the selector is read only at the start of a connection.
    HallOnlineSession fresh(&m_shared, "127.0.0.1:40003");
    std::vector<u8> out;
    m_logs.clear();
    EXPECT_FALSE(fresh.Feed(c.bytes.data(), static_cast<u32>(c.bytes.size()), &out));
    EXPECT_TRUE(out.empty());
    ASSERT_FALSE(m_logs.empty());
    EXPECT_NE(m_logs.back().find("127.0.0.1:40003"), std::string::npos);
  }
}

TEST_F(HallOnlineSessions, ChatEventsReachTheChannelAsTheCommandsSay) {
  auto ana = InChat("ana", "127.0.0.1:50001");
  auto bob = InChat("bob", "127.0.0.1:50002");
  // Ana still holds the news of Bob's arrival; left in the queue, it would show up in the first
  // case.
  Events(*ana);
  Events(*bob);
  // The cases share two sessions and run in order. The squelch lasts until it is lifted, so "quiet
  // now" reaches nobody, and Bob can follow Ana only after she has moved. His "/join other" lands
  // in "Other": channel names ignore case and keep their first spelling.
  const struct {
    HallOnlineSession* from;
    const char* line;
    std::vector<std::string> toAna, toBob;
  } cases[] = {
      {ana.get(), "hello", {}, {"5 *ana \"hello\""}},
      {bob.get(), "/w ana hi", {"4 *bob \"hi\""}, {"10 *ana \"hi\""}},
      {bob.get(), "/whisper *ana again", {"4 *bob \"again\""}, {"10 *ana \"again\""}},
      {ana.get(), "/msg nobody hi", {"19  \"That user is not logged on.\""}, {}},
      {ana.get(), "/me waves", {"23 *ana \"waves\""}, {"23 *ana \"waves\""}},
      {ana.get(), "/emote bows", {"23 *ana \"bows\""}, {"23 *ana \"bows\""}},
      {ana.get(), "/dance", {"19  \"That is not a valid command.\""}, {}},
      {bob.get(), "/who", {}, {"18  \"Users in channel Vharune II:\"", "18  \"*ana, *bob\""}},
      {bob.get(), "/squelch ana", {}, {"9 *ana \"\"", "18  \"*ana has been squelched.\""}},
      {ana.get(), "quiet now", {}, {}},
      {bob.get(), "/unsquelch *ana", {}, {"9 *ana \"\"", "18  \"*ana has been unsquelched.\""}},
      {ana.get(), "/join Other", {"7  \"Other\"", "1 *ana \"\""}, {"3 *ana \"\""}},
      {bob.get(), "/join other", {"2 *bob \"\""}, {"7  \"Other\"", "1 *bob \"\"", "1 *ana \"\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> own;
    for (const Frame& f : Send(*c.from, 0x0E, Bytes().Text(c.line).b))
      if (f.id == 0x0F) own.push_back(EventText(f));
    // Send has already taken the sender's events along with its replies, so they are compared from
    // own; asking the sender's queue again would find it empty. Only the other side is read
    // through Events.
    EXPECT_EQ(c.from == ana.get() ? own : Events(*ana), c.toAna);
    EXPECT_EQ(c.from == bob.get() ? own : Events(*bob), c.toBob);
  }
  // Even a mistyped command is answered in chat and is not logged as a bad message. The front line
  // is read only when the check fails, so an empty list does no harm.
  EXPECT_TRUE(m_logs.empty()) << m_logs.front();
}

}  // namespace

namespace {

// Global because the observer is a plain function with no context argument, and atomic so that it
// may be called from a download thread while the test polls.
struct Heard {
  std::atomic<u32> count{0};
  std::atomic<u32> fromCache{0};
} gGatewayFile;

void HearDownload(const char* name, u32 kind, u32, bool fromCache) {
  if (std::strcmp(name, GH_GATEWAY_FILE) != 0 || kind != GH_DOWNLOAD_GATEWAYS) return;
  // Raised before count: a test that waits for count and then reads fromCache sees the value that
  // belongs to the same download.
  gGatewayFile.fromCache += fromCache ? 1 : 0;
  ++gGatewayFile.count;
}

// The condition is tried once more after the time is up, so a slow last sleep does not cause a
// false failure. It is called many times and may have effects of its own, such as polling the
// client, but not again once it has returned true.
bool WaitFor(const std::function<bool()>& done, u32 ms = 20000) {
  for (const u64 start = PlatMonotonicMs(); PlatMonotonicMs() - start < ms; PlatSleep(10))
    if (done()) return true;
  return done();
}

// The client's connect against the service's online half on a free port.
class HallOnlineServe : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(HallOnlineInit(m_state.Path(), 6112, &error)) << error;
    ASSERT_TRUE(m_store.Open(m_state.Path(), &error)) << error;
    m_shared.store = &m_store;
    m_shared.stateDir = m_state.Path();
    m_shared.log = [this](const std::string& line) {
      // The server logs from its own threads while the test reads the lines, hence the lock here
      // and in Logged.
      std::lock_guard<std::mutex> hold(m_logLock);
      m_logs.push_back(line);
    };
    ASSERT_TRUE(m_server.Start(HallOnlineOptions{}, &error)) << error;
    GhCacheSetPath((m_root.Path() + "/ghcache.dat").c_str());
    // The realms the gateway list pairs with, and no default list in the data.
    FileSystemStart(1, 0);
    KFileSetBasePath((PlatHostToGamePath(m_data.Path()) + "\\").c_str());
    std::filesystem::create_directories(m_data.Path() + "/Data/Global");
    // The literal holds 17 characters, and the count of 18 takes in its own closing zero as well,
    // so the list ends in an empty entry behind "Local".
    vqtest::WriteText(m_data.Path() + "/Data/Global/Realms.bin", std::string("127.0.0.1\0Local\0\0", 18));
    // Has to follow Start, because the port is known only once the server listens.
    GhSetServiceOverride("127.0.0.1", m_server.Port());
    GhSetDownloadObserver(HearDownload);
    m_client = GhClientGetInterface();
  }
  void TearDown() override {
    // disconnect returns false while the client is still winding down, so it is called until it
    // succeeds. The client goes first, while the server, the observer and the cache path it uses
    // are still in place.
    while (!m_client->disconnect()) {
    }
    GhSetDownloadObserver(nullptr);
    GhSetServiceOverride(nullptr, 0);
    m_server.Stop();
    GhStatusShutdown();
    GhCacheSetPath(nullptr);
    KFileDestroy();
  }
  bool Connect() {
    if (!m_client->connect()) return false;
    // connect only starts the attempt. The pause gives it time to show up as running; a check made
    // too early could take "not running" for "finished".
    PlatSleep(20);
    return WaitFor([] { return !GhConnectRunning(); }) && m_client->isConnected();
  }
  // Connected and logged on with the new account "ana".
  void NewAccountLoggedOn() {
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE. It
    // waits for the answers but does not judge them; a test that cares reads GhGetLogonResult
    // itself.
    ASSERT_TRUE(Connect());
    m_client->createAccount("ana", "Hidden42");
    u32 code = 99;
    ASSERT_TRUE(WaitFor([&] { return m_client->pollCreateAccount(&code) != 0; }));
    m_client->logon("ana", "Hidden42");
    ASSERT_TRUE(WaitFor([&] { return m_client->pollLogon() != 0; }));
  }
  // Whether the service logged a line holding the text.
  bool Logged(const std::string& text) {
    std::lock_guard<std::mutex> hold(m_logLock);
    for (const std::string& line : m_logs)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  vqtest::TempRoot m_root;
  vqtest::TempDir m_state;
  vqtest::TempDir m_data;
  std::mutex m_logLock;
  std::vector<std::string> m_logs;
  HallStore m_store;
  HallOnlineShared m_shared;
  // Declared behind the shared state, the store, the log lines and their lock, so it is destroyed
  // before the things its threads use.
  HallOnlineServer m_server{&m_shared};
  const GhClientInterface* m_client = nullptr;
};

TEST_F(HallOnlineServe, TheClientConnectsLogsOnAndTakesTheGatewayListFromTheServiceThenTheCache) {
  // The counters outlive a single test, and every connect of this fixture may raise them.
  gGatewayFile.count = gGatewayFile.fromCache = 0;
  ASSERT_TRUE(Connect());
  u32 phase = 0;
  EXPECT_EQ(m_client->getConnectPhase(&phase), GH_PHASE_VERSION);
  KLogFlushAll();
  EXPECT_NE(vqtest::ReadText(PlatPathToHost(GhLogPath())).find("Connected to Gatherhall"), std::string::npos);
  // Over the socket: create, then log on with both proofs checked by the other side.
  m_client->createAccount("ana", "Hidden42");
  // 99 is no expected result, so the 0 checked below must have been written by the poll.
  u32 code = 99;
  ASSERT_TRUE(WaitFor([&] { return m_client->pollCreateAccount(&code) != 0; }));
  EXPECT_EQ(code, 0u);
  m_client->logon("ana", "Hidden42");
  ASSERT_TRUE(WaitFor([&] { return m_client->pollLogon() != 0; }));
  EXPECT_EQ(GhGetLogonResult(), 0u);
  EXPECT_TRUE(m_client->isConnected());
  // The gateway list of version 1001 replaced the empty one.
  ASSERT_TRUE(WaitFor([] { return gGatewayFile.count.load() == 1; }));
  EXPECT_EQ(gGatewayFile.fromCache.load(), 0u);
  GHGatewayAccess* gateways = m_client->getGateways();
  ASSERT_EQ(gateways->NumGateways(), 1u);
  // Gateways are numbered from 1, so the only one has index 1.
  EXPECT_STREQ(gateways->DNS(1), "127.0.0.1");
  // A realm ticket that the realm side accepts.
  const u8* reply = m_client->realmLogon("Local", GH_REALM_PASSWORD_DEFAULT);
  ASSERT_NE(reply, nullptr);
  ASSERT_GT(KLoad32(reply), GH_REALM_LOGON_FIXED);
  EXPECT_EQ(KLoad32(reply + 4 + 20), m_shared.realmPort) << "the port in host order";
  HallTicket ticket;
  // Behind the length word the record holds 16 ticket bytes, the address at 16, the port at 20 and
  // the other 48 ticket bytes at 24. Putting the two blocks together gives back the ticket, which
  // must lead to Ana's account under the service's secret.
  std::memcpy(ticket.block1, reply + 4, 16);
  std::memcpy(ticket.block2, reply + 4 + 24, 48);
  HallAccount ana;
  ASSERT_TRUE(m_store.FindAccount("ana", &ana));
  EXPECT_EQ(HallTicketAccount(m_shared.secret, ticket, "ana", static_cast<u32>(std::time(nullptr))), ana.id);
  const u8* refused = m_client->realmLogon("Local", "wrongpwd");
  ASSERT_NE(refused, nullptr);
  // A refusal puts this value where the length would stand, so the first word has to be checked
  // before anything behind it is read.
  EXPECT_EQ(KLoad32(refused), GH_REALM_LOGON_REFUSAL);
  // The next connect takes the list from the cache.
  while (!m_client->disconnect()) {
  }
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(WaitFor([] { return gGatewayFile.count.load() == 2; }));
  EXPECT_EQ(gGatewayFile.fromCache.load(), 1u);
  EXPECT_FALSE(GhAccountsHoldSecrets());
}

// The client keeps the service's open-game list as the lobby reads it: the
// host's address as the header's fourth word, then the three texts.
TEST_F(HallOnlineServe, AnAnnouncedGameIsListedWithItsHostForTheClient) {
  ASSERT_NO_FATAL_FAILURE(NewAccountLoggedOn());
  m_client->createGame("Duel", "", "5come", 5);
  u32 created = 0;
  ASSERT_TRUE(WaitFor([&] { return m_client->pollCreateGame(&created) != 0; }));
  // The client reports success as 1, while the service's own 0x1C answer uses 0 for it.
  EXPECT_EQ(created, 1u) << "the name was free";
  const u8* list = m_client->getGameList("", "", 4, 4);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(KLoad32(list), 1u);
  EXPECT_EQ(KLoad32(list + 4), 5u) << "the game's flags";
  EXPECT_EQ(KLoad32(list + 16), 0x0100007Fu) << "the host";
  const char* name = reinterpret_cast<const char*>(list + 36);
  EXPECT_STREQ(name, "Duel");
  // "Duel" with its zero takes 5 bytes and the empty text 1, so the game text starts at 6.
  EXPECT_STREQ(name + 6, "5come") << "behind an empty second text";
}

// The realm logon's record, read as the realm client reads it, starts a
// realm connection that the service's own realm server accepts.
TEST_F(HallOnlineServe, TheRealmLogonsRecordStartsARealmConnectionTheRealmServerAccepts) {
  // "Local" stands second, so an answer that just named the first realm would fail the name check
  // below.
  m_shared.realms = {"Zeta", "Local"};
  ASSERT_NO_FATAL_FAILURE(NewAccountLoggedOn());
  ASSERT_EQ(GhGetLogonResult(), 0u);
  HallRealmShared realm;
  realm.store = &m_store;
  // The realm server checks tickets with this secret and looks accounts up in the store; with a
  // different secret it would refuse every ticket the online half issues.
  std::memcpy(realm.secret, m_shared.secret, sizeof(realm.secret));
  realm.realm = "Local";
  std::vector<std::string> heard;
  std::mutex heardLock;
  realm.log = [&](const std::string& line) {
    std::lock_guard<std::mutex> hold(heardLock);
    heard.push_back(line);
  };
  HallRealmServer server{&realm};
  std::string error;
  ASSERT_TRUE(server.Start(HallRealmOptions{}, &error)) << error;
  // Must be set before realmLogon, whose reply tells the client which port to go to.
  m_shared.realmPort = server.Port();
  // The title as the player's list may spell it.
  const u8* reply = m_client->realmLogon("local", GH_REALM_PASSWORD_DEFAULT);
  ASSERT_NE(reply, nullptr);
  const u32 length = KLoad32(reply);
  ASSERT_GT(length, GH_REALM_LOGON_FIXED);
  const u8* p = reply + 4;
  McpConnectParams params{};
  std::memcpy(params.logon1, p, 16);
  params.address = KLoad32(p + 16);
  params.port = KLoad32(p + 20);
  std::memcpy(params.logon2, p + 24, 48);
  const u32 fixed = MCP_PARAMS_FIXED_BYTES;
  // The length is bounded by what the reply holds behind its fixed part. The closing zero is not
  // copied; it comes from params having been zeroed.
  std::memcpy(params.name, p + fixed, strnlen(reinterpret_cast<const char*>(p + fixed), length - fixed));
  EXPECT_STREQ(params.name, "Local") << "the realm's name as the service serves it";
  mcp::McpSetStartupWaitMs(5000);
  mcp::McpStartConnect(params);
  ASSERT_TRUE(WaitFor([] { return mcp::McpConnectThreadHasEnded(); }, 10000));
  EXPECT_EQ(mcp::McpGetStatus(), 0u);
  ASSERT_TRUE(mcp::McpSendCharacterListRequest());
  EXPECT_TRUE(WaitFor([] {
    // Polling is part of the condition, since the character list reply shows up only after McpPoll
    // has handled what arrived.
    mcp::McpPoll();
    return mcp::McpGetCharacterListReply(nullptr) != nullptr;
  }));
  mcp::McpDisconnect();
  // Stopped before heardLock is taken: a server thread still trying to log would otherwise wait
  // for the lock while Stop waits for the thread.
  server.Stop();
  std::lock_guard<std::mutex> hold(heardLock);
  for (const std::string& line : heard)
    EXPECT_TRUE(line.find("asks for realm") == std::string::npos && line.find("ticket") == std::string::npos) << line;
}

TEST_F(HallOnlineServe, TheVersionResultSendsTheCrashSummaryAndAnAdvertisementArrivesAsItsRecord) {
  const u32 frames[] = {0x401000, 0x402000};
  // The same record twice and one other make three records but two distinct crashes, which is the
  // number the service must log.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(CrashdumpAppendRecord(1, 2, 3, 2, frames));
  ASSERT_TRUE(CrashdumpAppendRecord(4, 5, 6, 0, nullptr));
  // A zero in the middle and another at the end, 18 bytes in all, prove that the picture travels
  // by length and not as text.
  const std::string banner = std::string("\x89PNG banner\0bytes", 18);
  vqtest::WriteText(m_state.Path() + "/files/banner.png", banner);
  vqtest::WriteText(m_state.Path() + "/ad.txt", "7 1 banner.png https://hall.example/ads/7\n");
  ASSERT_TRUE(Connect());
  EXPECT_TRUE(WaitFor([&] { return Logged("crash summary of 2 distinct crashes"); }));
  u8 summary[64];
  u32 size = sizeof(summary);
  EXPECT_FALSE(CrashdumpReadSummary(summary, &size)) << "the summary went with the file";
  // The service offers the advertisement; its download ends in the two messages.
  GhClearMessages();
  m_client->checkAd();
  std::vector<std::pair<u32, std::vector<u8>>> taken;
  ASSERT_TRUE(WaitFor([&] {
    u32 kind = 0;
    u8 buffer[GH_MESSAGE_DATA];
    // Takes at most one message per try; popMessage returns its size, or 0 when none waits. Other
    // kinds are thrown away, and taken keeps growing across tries until both have come.
    if (const u32 n = m_client->popMessage(&kind, buffer))
      if (kind == GH_MESSAGE_AD_TEXT || kind == GH_MESSAGE_AD_RECORD) taken.push_back({kind, {buffer, buffer + n}});
    return taken.size() == 2;
  }));
  EXPECT_EQ(taken[0].first, GH_MESSAGE_AD_TEXT);
  EXPECT_STREQ(reinterpret_cast<const char*>(taken[0].second.data()),
               "<Received Ad: banner.png, https://hall.example/ads/7>\n");
  ASSERT_EQ(taken[1].first, GH_MESSAGE_AD_RECORD);
  ASSERT_EQ(taken[1].second.size(), sizeof(GhAdRecord));
  GhAdRecord record;
  std::memcpy(&record, taken[1].second.data(), sizeof(record));
  EXPECT_EQ(record.adId, 7u);
  EXPECT_EQ(record.extension, 1u);
  EXPECT_STREQ(record.fileName, "banner.png");
  EXPECT_STREQ(record.link, "https://hall.example/ads/7");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data), record.size), banner);
  // The record carries a pointer to the picture's bytes, which belong to whoever took the message,
  // so they are freed here after the last comparison.
  GhFreeAdRecord(&record);
  EXPECT_TRUE(WaitFor([&] { return Logged("has advertisement 7"); })) << "the client said it has it";
  // Asked again, the service has nothing newer.
  m_client->checkAd();
  EXPECT_TRUE(WaitFor([] { return GhDownloadsRunning() == 0; }));
  u32 kind = 0;
  u8 buffer[GH_MESSAGE_DATA];
  // Nothing reports that no advertisement is coming, so the test allows a short time and then
  // looks through all waiting messages.
  PlatSleep(200);
  while (m_client->popMessage(&kind, buffer)) EXPECT_NE(kind, GH_MESSAGE_AD_RECORD);
}

TEST_F(HallOnlineServe, AClosedServiceAbortsTheWaitAndNoServerIsNoServer) {
  ASSERT_TRUE(Connect());
  m_server.Stop();
  EXPECT_TRUE(WaitFor([&] { return !m_client->isConnected(); }));
  // Clears any earlier reply to 0x40, which would otherwise end the wait with data and hide the
  // abort.
  GhClearReply(0x40);
  EXPECT_EQ(GhWaitReply(0x40), 0u) << "the lost connection aborts every wait";
  GhStatusRecord status{};
  m_client->takeStatus(&status);
  EXPECT_EQ(status.code, GH_STATUS_ABORTED);
  while (!m_client->disconnect()) {
  }
  // Nothing listens there any more.
  ASSERT_TRUE(m_client->connect());
  PlatSleep(20);
  ASSERT_TRUE(WaitFor([] { return !GhConnectRunning(); }, 30000));
  m_client->takeStatus(&status);
  EXPECT_EQ(status.code, GH_STATUS_NO_SERVER);
}

}  // namespace

namespace {

TEST_F(HallOnlineServe, AnUnsignedPatchIsDownloadedThenDeletedAndNothingStarts) {
  // The kit's patch archive without a signature, served as the upgrade.
  vqtest::TempDir kit;
  const vqtest::RunResult made = vqtest::RunProgram(
      {vqtest::BinDir() + "/vqdata", "make", kit.Path() + "/out", "--broken=unsigned-patch"},
      {"VHARUNE2_ROOT=" + kit.Path() + "/root"}, "", 200);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const std::string patch = vqtest::ReadText(kit.Path() + "/out/patch-unsigned.yaq");
  ASSERT_FALSE(patch.empty());
  vqtest::WriteText(m_state.Path() + "/files/patch-unsigned.yaq", patch);
  // Set before connecting, because the service sends the version result, with the upgrade's file
  // name, during the connect.
  m_shared.versionCode = GH_VERSION_UPGRADE;
  m_shared.versionFile = "patch-unsigned.yaq";
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(WaitFor([&] { return m_client->getDownloadProgress() == GH_PROGRESS_ENDED; }));
  const std::string kept = GhDownloadFolder() + "/patch-unsigned.yaq";
  EXPECT_EQ(vqtest::ReadText(kept), patch);
  u32 restart = 0;
  // restart starts at 0 and must stay so: a refused archive may not ask for a restart.
  EXPECT_EQ(m_client->applyPatches(&restart), 0u) << "patching failed";
  EXPECT_EQ(restart, 0u) << "the flag stays untouched";
  EXPECT_FALSE(vqtest::Exists(kept)) << "the archive is deleted";
}

}  // namespace

namespace {

TEST_F(HallOnlineSessions, OpenGamesLeaveWithTheirCreatorAndProfilesAndNewsAreServed) {
  auto ana = InChat("ana", "127.0.0.1:50011");
  auto bob = InChat("bob", "127.0.0.1:50012");
  auto games = [&] {
    const std::vector<Frame> r = Send(*bob, 0x09, Bytes().U32(0).U32(0).U32(0).U32(25).Text("").Text("").Text("").b);
    // 99 marks a missing or wrong answer, so it cannot be mistaken for an empty list, which gives
    // 0.
    return r.empty() || r[0].id != 0x09 ? 99u : KLoad32(r[0].payload.data());
  };
  const std::vector<u8> create = Bytes().U32(0).U32(0).U32(0).U32(0).U32(0).Text("G1").Text("").Text("a game").b;
  EXPECT_EQ(KLoad32(Send(*ana, 0x1C, create).at(0).payload.data()), 0u);
  EXPECT_EQ(KLoad32(Send(*bob, 0x1C, create).at(0).payload.data()), 1u) << "the name is taken";
  EXPECT_EQ(games(), 1u);
  Send(*ana, 0x02, {});
  EXPECT_EQ(games(), 0u) << "stopped by its creator";
  // The same name can be used again, as stopping the game has freed it.
  Send(*ana, 0x1C, create);
  EXPECT_EQ(games(), 1u);
  // An account of the old form has no stored profile to write.
  m_logs.clear();
  EXPECT_TRUE(Send(*ana, 0x27, Bytes().U32(1).U32(1).Text("ana").Text("age").Text("7").b).empty());
  ASSERT_EQ(m_logs.size(), 1u);
  EXPECT_NE(m_logs[0].find("does not hold"), std::string::npos) << m_logs[0];
  // Destroying the session stands for a lost connection: its game must vanish without a 0x02
  // message.
  ana.reset();
  EXPECT_EQ(games(), 0u) << "gone with its creator";
  std::vector<Frame> read = Send(*bob, 0x26, Bytes().U32(1).U32(2).U32(9).Text("ana").Text("age").Text("#email").b);
  ASSERT_EQ(read.size(), 1u);
  // The reply repeats the two counts and the request number 9, then gives one text per account and
  // key, here 1 times 2. Unknown values are empty texts, so the positions still match the keys.
  EXPECT_EQ(read[0].payload, Bytes().U32(1).U32(2).U32(9).Text("").Text("").b);
  // The news of STATEDIR/news.txt: the message of the day always, items newer than asked.
  vqtest::WriteText(m_state.Path() + "/news.txt", "0 hello\n100 first\n200 second\nnot a line\n");
  const struct {
    u32 newest;
    // The undated item always counts: asked from 0 all three come, from 100 the greeting and
    // "second", from 200 only the greeting. The line that does not read is never counted.
    u8 count;
  } cases[] = {{0, 3}, {100, 2}, {200, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newest);
    const std::vector<Frame> r = Send(*bob, 0x46, Bytes().U32(c.newest).b);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].payload[0], c.count);
    // Both ends describe the dated items as a whole and do not change with what was asked; the
    // item dated 0 is left out of them.
    EXPECT_EQ(KLoad32(r[0].payload.data() + 5), 100u) << "the oldest";
    EXPECT_EQ(KLoad32(r[0].payload.data() + 9), 200u) << "the newest";
  }
}

TEST_F(HallOnlineSessions, AProfileIsKeptPerStoredAccount) {
  std::string error;
  // Any session in chat reads by name; the values are put in the store here.
  auto cid = InChat("cid", "127.0.0.1:50021");
  HallAccount stored;
  // InChat's old-form account lives in the shared state and not in the store, so the name is still
  // free for the stored account made next.
  ASSERT_FALSE(m_store.FindAccount("cid", &stored));
  u8 salt[32] = {1}, verifier[32] = {2};
  ASSERT_TRUE(m_store.AddAccountVerifier("cid", salt, verifier, &error)) << error;
  ASSERT_TRUE(m_store.FindAccount("cid", &stored));
  ASSERT_TRUE(m_store.SetProfile(stored.id, "age", "31", &error)) << error;
  ASSERT_TRUE(m_store.SetProfile(stored.id, "#email", "cid@example.org", &error)) << error;
  const std::vector<Frame> read =
      Send(*cid, 0x26, Bytes().U32(1).U32(3).U32(4).Text("CID").Text("age").Text("#email").Text("none").b);
  ASSERT_EQ(read.size(), 1u);
  // "CID" finds the account despite its case. "#email" comes back empty although it was just
  // stored, so that value is kept from readers, and it looks the same as the unknown key "none".
  EXPECT_EQ(read[0].payload, Bytes().U32(1).U32(3).U32(4).Text("31").Text("").Text("").b);
  std::string value;
  ASSERT_TRUE(m_store.SetProfile(stored.id, "age", "32", &error));
  EXPECT_TRUE(m_store.GetProfile(stored.id, "AGE", &value));
  EXPECT_EQ(value, "32") << "keys without regard to case, one value each";
}

}  // namespace

namespace {

// Sets access and modification time alike, in whole seconds. It must follow the last write to the
// file, since writing sets the time anew.
void SetModified(const std::string& path, time_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST_F(HallOnlineServe, ADirectDownloadResumesAFileOfItsTimeAndRestartsAnother) {
  std::string served(5000, '\0');
  // The served bytes are lower-case letters only, so every 'X' in the result comes from the local
  // part and shows where the download took up.
  for (size_t i = 0; i < served.size(); ++i) served[i] = static_cast<char>('a' + i % 26);
  const time_t when = 1700000000;
  vqtest::WriteText(m_state.Path() + "/files/part.yaq", served);
  vqtest::WriteText(m_state.Path() + "/files/next.yaq", "the second archive");
  SetModified(m_state.Path() + "/files/part.yaq", when);
  const std::string local = GhDownloadFolder() + "/part.yaq";
  // Three seconds apart in either direction still counts as the same file, and five does not. A
  // resumed file keeps its 2000 'X' and gains bytes 2000 to 4999; a restarted one equals the
  // served 5000 bytes.
  const struct {
    int apart;  // seconds between the local file's time and the service's
    bool resumed;
  } cases[] = {{3, true}, {-3, true}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.apart);
    std::filesystem::create_directories(GhDownloadFolder());
    vqtest::WriteText(local, std::string(2000, 'X'));
    SetModified(local, when + c.apart);
    // Each name takes 9 bytes with its zero, and one more zero ends the list: 19 in all.
    const std::string list("part.yaq\0next.yaq\0\0", 19);
    ASSERT_NE(m_client->downloadPatches(list.data(), static_cast<u32>(list.size())), 0u);
    ASSERT_TRUE(WaitFor([&] {
      return m_client->getDownloadProgress() == GH_PROGRESS_ENDED && GhDownloadsRunning() == 0;
    }));
    EXPECT_EQ(vqtest::ReadText(local), c.resumed ? std::string(2000, 'X') + served.substr(2000) : served);
    EXPECT_EQ(vqtest::ReadText(GhDownloadFolder() + "/next.yaq"), "the second archive") << "the next one followed";
    // Removed so that the next round has to fetch it again and cannot pass on the old copy.
    std::filesystem::remove(GhDownloadFolder() + "/next.yaq");
  }
}

}  // namespace

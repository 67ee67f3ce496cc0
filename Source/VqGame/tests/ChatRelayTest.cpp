// The players' words on the server: overhead text and its lifetime, lines to
// everyone (kept from players who shut the speaker out or trade elsewhere),
// whispers by name with their three answers, phrases, and the server's own
// texts.
#include <gtest/gtest.h>

#include <string>

#include "PartyKit.h"
#include "VqCommon/Chat/Chat.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Each test hands raw client message bytes to PlrMsgDispatch through Send, then checks its return
// value and reads what every player was sent. Line and Overhead build the well-formed messages,
// while Lines and NoticeKinds pick the chat lines and notices out of a player's received messages.
// Reading takes messages away, so a test drains the setup traffic first and must send again to
// look at the same player twice.
class ChatRelay : public srvtest::PartyKit {
 protected:
  // 0x15: id, two bytes, the text and the target name, each with its end.
  static std::vector<u8> Line(const std::string& text, const std::string& to = "", u8 language = 0) {
    // Without a target name the message ends in two zero bytes, one closing the text and one
    // closing the empty name. Line("hi", "Bob") is 3 + 2 + 1 + 3 + 1 = 10 bytes.
    std::vector<u8> m = {0x15, 0, language};
    m.insert(m.end(), text.begin(), text.end());
    m.push_back(0);
    m.insert(m.end(), to.begin(), to.end());
    m.push_back(0);
    return m;
  }
  static std::vector<u8> Overhead(const std::string& text) {
    // The third byte is the language, 3 here, which the lifetime test reads back with
    // ChatGetLanguage.
    std::vector<u8> m = {0x14, 0, 3};
    m.insert(m.end(), text.begin(), text.end());
    m.push_back(0);
    m.push_back(0);
    return m;
  }
  i32 Send(Unit* p, const std::vector<u8>& m) {
    return PlrMsgDispatch(m_game, p, m.data(), static_cast<i32>(m.size()));
  }
  // The 0x26 lines the player got: {kind, name, text}.
  struct Heard {
    u8 kind;
    std::string name, text;
    // Lets whole vectors of heard lines be compared in one EXPECT_EQ, order included.
    bool operator==(const Heard&) const = default;
  };
  std::vector<Heard> Lines(Unit* p) {
    std::vector<Heard> out;
    for (const auto& m : GotOf(p, 0x26)) {
      const char* name = reinterpret_cast<const char*>(m.data() + 10);
      // The text has no fixed offset, as it starts right after the name's end: for "Ann" at byte
      // 10 the end is at 13 and the text at 14.
      const char* text = name + strnlen(name, 16) + 1;
      out.push_back({m[1], name, text});
    }
    return out;
  }
  std::vector<u8> NoticeKinds(Unit* p) {
    std::vector<u8> kinds;
    for (const auto& m : GotOf(p, 0x5A)) kinds.push_back(m[1]);
    return kinds;
  }
  void Setup3() {
    a = Add("Ann");
    b = Add("Bob");
    c = Add("Cid");
    for (Unit* p : {a, b, c}) PlayerListJoin(m_game, p);
    // Drops whatever adding and joining the players sent, so that later checks see only the test's
    // own traffic.
    Drain();
  }
  // Set by Setup3 or by the test itself; a test that adds fewer players leaves the rest null.
  Unit* a = nullptr;
  Unit* b = nullptr;
  Unit* c = nullptr;
};

TEST_F(ChatRelay, AnOverheadTextLastsByItsLengthAndANewOneReplacesIt) {
  Setup3();
  ASSERT_EQ(Send(a, Overhead("ten chars!")), 0);
  ASSERT_NE(a->pOverheadMsg, nullptr);
  EXPECT_EQ(ChatGetDuration(a->pOverheadMsg), 205u);
  EXPECT_EQ(ChatGetLanguage(a->pOverheadMsg), 3);
  EXPECT_TRUE(a->dwFlags & 0x100);
  // The timer event must fall due on the frame where the text's lifetime runs out, 205 frames from
  // now for these ten characters.
  EXPECT_EQ(EventGetNextFrameOfType(a, 6), m_game->nFrame + 205);
  ASSERT_EQ(Send(a, Overhead("x")), 0);
  char text[CHAT_TEXT_SIZE] = {};
  ChatCopyText(a->pOverheadMsg, text);
  EXPECT_STREQ(text, "x");
}

struct Malformed {
  const char* what;
  std::vector<u8> bytes;
  i32 result;
};

// A result of 0 does not mean something was sent: texts holding 0xFF and an empty overhead are
// accepted but must reach nobody, just like the refused ones.
TEST_F(ChatRelay, TextsWithoutTheirEndOrTooLongAreRefusedAndNothingIsSent) {
  Setup3();
  const std::string longText(256, 'a');
  std::vector<u8> longOverhead = Overhead(longText);
  const Malformed cases[] = {
      {"overhead without its end", {0x14, 0, 0, 'h', 'i', '!'}, 2},
      {"chat without its end", {0x15, 0, 0, 'h', 'i', '!', '!'}, 2},
      {"chat without the name's end", {0x15, 0, 0, 'h', 'i', 0, 'B', 'o'}, 2},
      {"chat without room for a name", {0x15, 0, 0, 'h', 'i', 0}, 2},
      {"chat of 256 characters", Line(longText), 2},
      {"overhead of 256 characters", longOverhead, 2},
      {"overhead too short", {0x14, 0, 0}, 3},
      {"overhead holding 0xFF", Overhead("a\xFF"), 0},
      {"chat holding 0xFF", Line("a\xFF"), 0},
      {"an empty overhead", Overhead(""), 0},
  };
  for (const Malformed& k : cases) {
    EXPECT_EQ(Send(a, k.bytes), k.result) << k.what;
    for (Unit* p : {a, b, c}) EXPECT_TRUE(Got(p).empty()) << k.what;
  }
  // Checked after all the cases, so neither a refused nor a silently dropped overhead may have
  // left a text on the speaker.
  EXPECT_EQ(a->pOverheadMsg, nullptr);
}

TEST_F(ChatRelay, ALineReachesEveryoneButThoseWhoShutTheSpeakerOut) {
  Setup3();
  ASSERT_EQ(Send(a, Line("hello")), 0);
  for (Unit* p : {a, b, c}) EXPECT_EQ(Lines(p), (std::vector<Heard>{{1, "Ann", "hello"}}));
  PlayerListChangeFlags(c, a, 4, 1);  // Cid ignores Ann
  PlayerListChangeFlags(a, b, 2, 1);  // Ann hides from Bob
  Drain();
  Send(a, Line("again"));
  // The speaker still gets her own line, while either side's flag alone is enough to keep it from
  // the other player.
  EXPECT_EQ(Lines(a).size(), 1u);
  EXPECT_TRUE(Lines(b).empty());
  EXPECT_TRUE(Lines(c).empty());
}

TEST_F(ChatRelay, ALineFromATradingPlayerReachesOnlyThePartnerAndHimself) {
  Setup3();
  // The trade is set up from both sides, each player having the other as interaction target.
  SUnitSetInteractTarget(a, UNIT_PLAYER, b->dwUnitId);
  SUnitSetInteractTarget(b, UNIT_PLAYER, a->dwUnitId);
  Send(a, Line("deal?"));
  EXPECT_EQ(Lines(a).size(), 1u);
  EXPECT_EQ(Lines(b).size(), 1u);
  EXPECT_TRUE(Lines(c).empty());
  // Nor does a third player's line reach the traders.
  Send(c, Line("hi all"));
  EXPECT_TRUE(Lines(a).empty());
  EXPECT_TRUE(Lines(b).empty());
  EXPECT_EQ(Lines(c).size(), 1u);
}

struct WhisperCase {
  // Also becomes the test's name suffix, so it may hold only letters and digits.
  const char* what;
  const char* to;
  bool refuses;      // the target ignores the sender
  u8 notice;         // to the sender, 0 for none
  bool echoed;
  bool targetHears;
};

class ChatRelayWhisper : public ChatRelay, public ::testing::WithParamInterface<WhisperCase> {};

TEST_P(ChatRelayWhisper, AWhisperIsAnsweredByWhatBecameOfIt) {
  const WhisperCase& k = GetParam();
  Setup3();
  if (k.refuses) PlayerListChangeFlags(b, a, 4, 1);
  Drain();
  ASSERT_EQ(Send(a, Line("psst", k.to)), 0);
  // The echo carries the target's name as the sender typed it, "bob" for the player Bob, which
  // also shows that the lookup ignores case.
  const std::vector<Heard> toA = Lines(a);
  if (k.echoed)
    EXPECT_EQ(toA, (std::vector<Heard>{{6, "bob", "psst"}}));
  else
    EXPECT_TRUE(toA.empty());
  // The notices and lines were taken above; ask again for the notices.
  Send(a, Line("psst", k.to));
  const std::vector<u8> kinds = NoticeKinds(a);
  if (k.notice)
    EXPECT_EQ(kinds, std::vector<u8>{k.notice});
  else
    EXPECT_TRUE(kinds.empty());
  const std::vector<Heard> toB = Lines(b);
  // Bob's messages were not read between the two sends, so an accepted whisper shows up twice
  // here, whereas Ann's notices come from the second send alone.
  EXPECT_EQ(toB.size(), k.targetHears ? 2u : 0u);
  if (k.targetHears) EXPECT_EQ(toB[0], (Heard{2, "Ann", "psst"}));
  EXPECT_TRUE(Lines(c).empty());
}

INSTANTIATE_TEST_SUITE_P(ChatRelay, ChatRelayWhisper,
                         ::testing::Values(WhisperCase{"Accepted", "bob", false, 0, true, true},
                                           WhisperCase{"NotInGame", "Zed", false, 4, false, false},
                                           WhisperCase{"Refused", "Bob", true, 13, false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// Fifteen characters and the end fill the 16 bytes that Lines allows for a name.
TEST_F(ChatRelay, AFifteenCharacterNameIsAWhisperAndAnEmptyOneALineToAll) {
  a = Add("Ann");
  b = Add("Fifteen_Letters");
  Drain();
  Send(a, Line("hi", "fifteen_letters"));
  EXPECT_EQ(Lines(b), (std::vector<Heard>{{2, "Ann", "hi"}}));
  Send(a, Line("hi", ""));
  EXPECT_EQ(Lines(b), (std::vector<Heard>{{1, "Ann", "hi"}}));
}

TEST_F(ChatRelay, PhrasesOutsideTheirRangeDoNothingAndAPendingOneRefuses) {
  a = Add("Ann");
  const struct {
    u16 phrase;
    u32 flags;
    i32 result;
    bool set;
  } cases[] = {{24, 0, 0, false}, {33, 0, 0, false}, {25, 0x400, 1, false}, {32, 0, 0, true}};
  for (const auto& k : cases) {
    // Clears 0x400 from the previous pass before applying this case's flags, so a pending phrase
    // cannot leak into the next case.
    a->dwFlags = (a->dwFlags & ~0x400u) | k.flags;
    const u32 before = a->dwFlags;
    // The phrase number goes low byte first: 25 is sent as 0x19, 0x00.
    const std::vector<u8> m = {0x3F, u8(k.phrase), u8(k.phrase >> 8)};
    EXPECT_EQ(Send(a, m), k.result) << k.phrase;
    // Only 32 may change the flags: 24 and 33 lie just outside the range 25 to 32, and 25 meets a
    // phrase still pending.
    EXPECT_EQ(a->dwFlags != before, k.set) << k.phrase;
  }
  EXPECT_EQ(Send(a, {0x3F, 25}), 3);
}

TEST_F(ChatRelay, TheServersTextsReachEveryClientFromNobody) {
  Setup3();
  PlrMsgBroadcastText(m_game, 5, "quest line");
  PlrMsgBroadcastSystemText(m_game, 0, "going down");
  for (Unit* p : {a, b, c}) {
    const auto got = GotOf(p, 0x26);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0][1], 1);
    EXPECT_EQ(got[0][3], 2);
    EXPECT_EQ(got[0][8], 5);
    EXPECT_EQ(got[1][1], 4);
    EXPECT_EQ(got[1][3], 0);
    // The sender's name is empty, so byte 10 is just its end and the text begins at 11.
    EXPECT_STREQ(reinterpret_cast<const char*>(got[1].data() + 11), "going down");
  }
}

}  // namespace

/*
 * Drives realm sessions with hand-built request bytes and checks the replies, the log lines and
 * what the store holds afterwards. A request is put together field by field, given a length in
 * front and fed to a session; the output is cut back into messages and compared at fixed byte
 * offsets. The first fixture does this in memory on the test's own thread, with store, settings
 * and log shared by the sessions of a test. The second starts a server on the same shared state
 * and talks to it through the realm client or raw sockets. A session needs its single hello byte
 * first, then a logon, before other requests are answered.
 */
#include "net/Hall/HallRealm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqTest.h"
#include "net/Hall/HallTicket.h"
#include "net/Mcp/McpConnect.h"

namespace {

using Bytes = std::vector<u8>;

// One request's bytes, the id first.
struct Msg {
  Bytes b;
  explicit Msg(u8 id) { b.push_back(id); }
  // Appends the low size bytes of v, lowest first, and returns the message so that fields can be
  // chained: Put(0x1234, 2) adds 34 12. The size may be at most 4, since a shift of 32 or more is
  // undefined for a u32.
  Msg& Put(u32 v, u32 size) {
    for (u32 i = 0; i < size; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
    return *this;
  }
  // The closing zero is part of the field, so an empty text still adds one byte.
  Msg& Text(const std::string& t) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
    return *this;
  }
  // Adds the bytes with no closing zero, which is how the tests send blocks of fixed size and
  // texts that are deliberately not ended.
  Msg& Raw(const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
};

Bytes Framed(const Bytes& message) {
  // The length counts its own two bytes: a message of 5 bytes goes out as 7 0 and then the 5, an
  // empty message as just 2 0.
  const u32 n = static_cast<u32>(message.size()) + 2;
  Bytes f{static_cast<u8>(n), static_cast<u8>(n >> 8)};
  f.insert(f.end(), message.begin(), message.end());
  return f;
}

// The messages of a reply stream.
std::vector<Bytes> Cut(const Bytes& stream) {
  std::vector<Bytes> out;
  // Expects whole frames as a session writes them: n is used as read, so it must be at least 2 and
  // end within the stream. Since n includes the two length bytes, adding it to the position lands
  // on the next frame.
  for (size_t at = 0; at + 2 <= stream.size();) {
    const u32 n = stream[at] | stream[at + 1] << 8;
    out.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at + 2),
                     stream.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  return out;
}

// The status is the last four bytes of a reply, whatever fields stand before it; in the 19-byte
// join reply it starts at offset 15. A reply too short to hold an id and a status gives 0xFFFFFFFF
// instead of reading before its start.
u32 Status(const Bytes& reply) { return reply.size() >= 5 ? KLoad32(reply.data() + reply.size() - 4) : ~0u; }

// Gives each test a store of its own in a temporary folder, with the accounts ana and bob, and the
// shared state that sessions are made with. Sessions get the address of m_shared, so they have to
// be gone before the fixture is; as locals of the test body they are.
class HallRealm : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_store.Open(Dir(), &error)) << error;
    // The order of the two accounts matters: the ticket test writes 2 into a ticket as bob's id.
    ASSERT_TRUE(m_store.AddAccount("ana", "Hidden42", &error)) << error;
    ASSERT_TRUE(m_store.AddAccount("bob", "Other77", &error)) << error;
    ASSERT_TRUE(HallLoadSecret(Dir(), m_shared.secret, &error)) << error;
    m_shared.store = &m_store;
    // The address that join replies must carry. It differs from the peer address given to the
    // sessions, so a mix-up of the two would show.
    PlatSocketParseDotted("127.0.0.3", &m_shared.gameAddress);
    // Appends without a lock, which suits sessions fed on the test's own thread. Tests that read
    // the log of a running server install a locked sink before they start it.
    m_shared.log = [this](const std::string& line) { m_log.push_back(line); };
  }
  std::string Dir() const { return m_dir.Path() + "/state"; }
  // Makes a ticket sealed with the same secret the sessions check against. The age is taken off
  // the present time, so an age above HALL_TICKET_LIFE_SECONDS yields one that has already
  // expired.
  HallTicket Ticket(const std::string& account = "ana", u32 age = 0) {
    HallAccount a;
    EXPECT_TRUE(m_store.FindAccount(account, &a));
    return HallMakeTicket(m_shared.secret, a.id, a.name, static_cast<u32>(std::time(nullptr)) - age, 7, 0);
  }
  // The logon message is the id, 16 bytes of the first block, 48 of the second and the realm's
  // name with its zero: 71 bytes for "Local", 73 once framed.
  Bytes Logon(const HallTicket& t, const std::string& realm = "Local") {
    return Msg(0x01).Raw(Bytes(t.block1, t.block1 + 16)).Raw(Bytes(t.block2, t.block2 + 48)).Text(realm).b;
  }
  // A session past its hello byte and logon.
  std::unique_ptr<HallRealmSession> LoggedOn(const std::string& account = "ana", const std::string& realm = "Local") {
    auto s = std::make_unique<HallRealmSession>(&m_shared, "127.0.0.9:4242");
    // This byte stands bare in front of the first frame. The 0x01 that begins the logon message is
    // a separate one, inside the frame.
    Bytes in{0x01};
    const Bytes logon = Framed(Logon(Ticket(account), realm));
    in.insert(in.end(), logon.begin(), logon.end());
    Bytes out;
    EXPECT_TRUE(s->Feed(in.data(), static_cast<u32>(in.size()), &out));
    // A good logon is answered by exactly one message, its own id with status 0. Tests that expect
    // another status therefore build their session by hand.
    EXPECT_EQ(Cut(out), (std::vector<Bytes>{{0x01, 0, 0, 0, 0}}));
    return s;
  }
  // Sends one message to a session that is past its hello byte and returns the replies, possibly
  // none. Callers mostly take the first with at(0), which throws when there is no reply, so a
  // missing answer fails the test instead of reading stray memory.
  std::vector<Bytes> Ask(HallRealmSession& s, const Bytes& message, bool* kept = nullptr) {
    const Bytes f = Framed(message);
    Bytes out;
    const bool k = s.Feed(f.data(), static_cast<u32>(f.size()), &out);
    // Feed returns false once the session wants its connection closed; tests that don't care leave
    // kept null.
    if (kept) *kept = k;
    // Collects replies the session holds back for later into the same buffer, so they follow the
    // direct ones.
    s.TakeLater(&out);
    return Cut(out);
  }
  // Declared first and so destroyed last: the folder outlives the store that works in it.
  vqtest::TempDir m_dir;
  HallStore m_store;
  HallRealmShared m_shared;
  std::vector<std::string> m_log;
};

TEST_F(HallRealm, CharactersAreMadeListedPlayedConvertedAndDeleted) {
  auto s = LoggedOn();
  EXPECT_EQ(Status(Ask(*s, Msg(0x02).Put(0, 4).Put(0, 2).Text("Ana").b).at(0)), HALL_OK);
  EXPECT_EQ(Status(Ask(*s, Msg(0x02).Put(3, 4).Put(0, 2).Text("Brand").b).at(0)), HALL_OK);
  // Names are compared without regard to case, so "ANA" collides with "Ana" even though the class
  // differs.
  EXPECT_EQ(Status(Ask(*s, Msg(0x02).Put(1, 4).Put(0, 2).Text("ANA").b).at(0)), HALL_NAME_TAKEN);
  EXPECT_EQ(Status(Ask(*s, Msg(0x02).Put(9, 4).Put(0, 2).Text("Cara").b).at(0)), HALL_BAD_NAME) << "no class 9";
  // A leading underscore, a digit, a hyphen at the end, two hyphens and an empty name. These get a
  // status back; names that hold a path are dropped without a reply, as the bad request test
  // shows.
  for (const char* bad : {"_Ana", "Ana2", "Ana-", "A-n-a", ""})
    EXPECT_EQ(Status(Ask(*s, Msg(0x02).Put(1, 4).Put(0, 2).Text(bad).b).at(0)), HALL_BAD_NAME) << bad;
  // The list: most characters, count, count, then name and portrait each.
  const Bytes list = Ask(*s, Msg(0x19).Put(8, 4).b).at(0);
  // The fixed part is 9 bytes: id, most characters in 2, the count in 4 and again in 2. The reads
  // below rely on it being there.
  ASSERT_GE(list.size(), 9u);
  // The reply's id is not the request's: 0x19 is answered with 0x17.
  EXPECT_EQ(list[0], 0x17);
  EXPECT_EQ(KLoad16(list.data() + 1), HALL_ACCOUNT_CHARACTERS);
  EXPECT_EQ(KLoad16(list.data() + 7), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.data() + 9)), "Ana");
  // An entry is the name with its zero and then 34 portrait bytes, the class at byte 13 of those.
  // "Ana" takes 4 bytes from offset 9, so its class is at 26.
  EXPECT_EQ(list[9 + 4 + 13], 1) << "class 0 as class + 1";
  // Offset 47, just behind Ana's entry. "Brand" takes 6 bytes there, its class sits at 66 and the
  // reply ends at 87; class 3 shows as 4.
  const size_t second = 9 + 4 + 34;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.data() + second)), "Brand");
  EXPECT_EQ(list[second + 6 + 13], 4);
  EXPECT_EQ(list.size(), second + 6 + 34);
  // Another account sees none of them and cannot play them.
  auto other = LoggedOn("bob");
  EXPECT_EQ(KLoad16(Ask(*other, Msg(0x19).Put(8, 4).b).at(0).data() + 7), 0u);
  EXPECT_EQ(Status(Ask(*other, Msg(0x07).Text("Ana").b).at(0)), HALL_NO_CHARACTER);
  // Played by one connection, a character is in use for a second.
  EXPECT_EQ(Status(Ask(*s, Msg(0x07).Text("Ana").b).at(0)), HALL_OK);
  // A second connection of the same account: owning the character does not get past its being in
  // use, neither to play it nor to delete it.
  auto again = LoggedOn();
  EXPECT_EQ(Status(Ask(*again, Msg(0x07).Text("Ana").b).at(0)), HALL_CHARACTER_IN_USE);
  EXPECT_EQ(Status(Ask(*again, Msg(0x0A).Put(5, 2).Text("Ana").b).at(0)), HALL_CHARACTER_IN_USE);
  // Destroying the session stands for the closed connection, and its end has to release the
  // character it was playing.
  s.reset();
  EXPECT_EQ(Status(Ask(*again, Msg(0x07).Text("Ana").b).at(0)), HALL_OK) << "a closed connection lets it go";
  // Converted: the expansion bit with a whole checksum.
  EXPECT_EQ(Status(Ask(*again, Msg(0x18).Text("Brand").b).at(0)), HALL_OK);
  HallAccount ana;
  ASSERT_TRUE(m_store.FindAccount("ana", &ana));
  Bytes image;
  // Reads the saved image back from the store, because the reply's status alone would not show
  // that the conversion was written.
  ASSERT_TRUE(m_store.LoadCharacter("Local", ana.id, "Brand", &image));
  EXPECT_NE(KLoad32(image.data() + SAVE_AT_CHAR_FLAGS) & SAVE_CHAR_EXPANSION, 0u);
  // The flags lie inside the summed bytes, so the sum has to be made again after the bit is set; a
  // conversion that left the old one would fail here.
  EXPECT_EQ(PlrSaveChecksum(image.data(), static_cast<u32>(image.size())), KLoad32(image.data() + SAVE_AT_CHECKSUM));
  EXPECT_EQ(Status(Ask(*again, Msg(0x18).Text("Nobody").b).at(0)), HALL_NO_CHARACTER);
  // Deleted once, with the request id echoed.
  const Bytes deleted = Ask(*again, Msg(0x0A).Put(0x1234, 2).Text("Brand").b).at(0);
  // The reply is the id, the request id low byte first (0x1234 as 34 12) and status 0 in four
  // bytes.
  EXPECT_EQ(deleted, (Bytes{0x0A, 0x34, 0x12, 0, 0, 0, 0}));
  EXPECT_EQ(Status(Ask(*again, Msg(0x0A).Put(1, 2).Text("Brand").b).at(0)), HALL_NO_CHARACTER);
  // Refusals answered with a status are not logged; a log line is for requests that get dropped.
  // The front of the log is read only when the check fails, so an empty log is fine.
  EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// With a game host, each realm game is one of its games, named by the low
// half of the token; each join reply grants one join, and a game the host
// closed leaves the realm too.
TEST_F(HallRealm, AGameHostsGamesCarryItsIdsAndEachJoinReplyGrantsOneJoin) {
  std::vector<std::string> opened;
  u16 nextId = 5;
  // Stands in for the game host: it returns the host's id for a new game, or 0 to refuse it, and a
  // refusal uses up no id. It refers to locals of this test, so it may be called only while the
  // body runs.
  m_shared.openGame = [&](const HallGame& g) -> u16 {
    opened.push_back(g.name);
    return g.name == "Refused" ? 0 : nextId++;
  };
  auto s = LoggedOn();
  auto create = [&](const std::string& name) {
    // A create request holds a request id in 2 bytes, a field of 4, three single bytes of which
    // the last is the most players, and then name, password and description.
    return Ask(*s, Msg(0x03).Put(1, 2).Put(0, 4).Put(1, 1).Put(0, 1).Put(8, 1).Text(name).Text("").Text("d").b).at(0);
  };
  const Bytes made = create("G1");
  ASSERT_EQ(Status(made), HALL_OK);
  // In a create reply the token follows the id and the 2-byte request id, hence offset 3.
  const u32 token = KLoad32(made.data() + 3);
  EXPECT_EQ(token & 0xFFFF, 5u);
  // The upper half must not be zero, so a token is never just the host's small id.
  EXPECT_NE(token >> 16, 0u);
  const Bytes refused = create("Refused");
  EXPECT_EQ(Status(refused), HALL_GAME_NOT_HOSTED);
  EXPECT_EQ(KLoad32(refused.data() + 3), 0u);
  // The host was asked about both games: the refusal is its answer, not a decision the realm took
  // alone.
  EXPECT_EQ(opened, (std::vector<std::string>{"G1", "Refused"}));

  HallAccount ana, bob;
  ASSERT_TRUE(m_store.FindAccount("ana", &ana));
  ASSERT_TRUE(m_store.FindAccount("bob", &bob));
  // Creating a game grants nothing, not even to the one who made it.
  EXPECT_FALSE(m_shared.TakeGrant(token, ana.id)) << "no join asked for yet";
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Status(Ask(*s, Msg(0x04).Put(2, 2).Text("G1").Text("").b).at(0)), HALL_OK);
  // Bob's attempt comes before ana's so that the two successes below also prove it used up none of
  // her grants.
  EXPECT_FALSE(m_shared.TakeGrant(token, bob.id)) << "the grants are ana's";
  EXPECT_TRUE(m_shared.TakeGrant(token, ana.id));
  EXPECT_TRUE(m_shared.TakeGrant(token, ana.id));
  EXPECT_FALSE(m_shared.TakeGrant(token, ana.id)) << "two replies, two joins";

  // Closed by the host: the realm ends the game and its grants.
  ASSERT_EQ(Status(Ask(*s, Msg(0x04).Put(2, 2).Text("G1").Text("").b).at(0)), HALL_OK);
  // Ending takes two calls: the first reports the host's id, here 5, the second removes the games
  // so reported. The games map is keyed by the name in lower case, "g1" for "G1".
  m_shared.GameClosed(5);
  m_shared.EndClosedGames();
  EXPECT_EQ(m_shared.games.count("g1"), 0u);
  EXPECT_FALSE(m_shared.TakeGrant(token, ana.id));
  EXPECT_EQ(Status(Ask(*s, Msg(0x04).Put(2, 2).Text("G1").Text("").b).at(0)), HALL_NO_GAME);
}

// A game client's join carries only the game host's id of the game and the
// join reply's hash: the grant is found from those two, names its account,
// and admits once; a wrong hash, another game's id and a grant used up or of
// an ended game find none that admits.
TEST_F(HallRealm, AJoinFindsItsGrantByGameIdAndHash) {
  u16 nextId = 5;
  // Hands out 5 and then 6, so the two games differ in the half of the token that the lookup goes
  // by.
  m_shared.openGame = [&](const HallGame&) -> u16 { return nextId++; };
  auto ana = LoggedOn();
  auto bob = LoggedOn("bob");
  auto create = [&](const std::string& name) {
    const Bytes made =
        Ask(*ana, Msg(0x03).Put(1, 2).Put(0, 4).Put(1, 1).Put(0, 1).Put(8, 1).Text(name).Text("").Text("d").b).at(0);
    EXPECT_EQ(Status(made), HALL_OK);
    return KLoad32(made.data() + 3);
  };
  auto join = [&](HallRealmSession& who, const std::string& name) {
    const Bytes joined = Ask(who, Msg(0x04).Put(2, 2).Text(name).Text("").b).at(0);
    EXPECT_EQ(Status(joined), HALL_OK);
    // The hash comes after the id (1 byte), request id (2), token (4) and address (4), hence
    // offset 11.
    return KLoad32(joined.data() + 11);
  };
  const u32 g1 = create("G1"), g2 = create("G2");
  // The cast keeps the low 16 bits of the token, which are the host's id of the game.
  const u16 id1 = static_cast<u16>(g1), id2 = static_cast<u16>(g2);
  const u32 anaHash = join(*ana, "G1"), bobHash = join(*bob, "G1"), anaG2 = join(*ana, "G2");
  HallAccount a, b;
  ASSERT_TRUE(m_store.FindAccount("ana", &a));
  ASSERT_TRUE(m_store.FindAccount("bob", &b));
  using F = HallRealmShared::JoinFound;
  // The cases run in order and build on each other: each before step changes the shared grants and
  // later cases count on it. Moving or removing one changes what the ones after it find.
  struct Case {
    const char* what;
    std::function<void()> before;
    u16 gameId;
    u32 hash;
    F found;
    u32 token, account;
  };
  // A hash that belongs to a different game is told apart from one nobody has, and a used grant
  // still names its token and account. The second reply is looked up with the first one's hash,
  // which holds because the hash depends on token and account only, not on the number of joins.
  const Case cases[] = {
      {"ana's join of G1", [] {}, id1, anaHash, F::kGranted, g1, a.id},
      {"bob's join of the same game", [] {}, id1, bobHash, F::kGranted, g1, b.id},
      {"a wrong hash", [] {}, id1, anaHash ^ 1, F::kNone, 0, 0},
      {"the realm token in place of the hash", [] {}, id1, g1, F::kNone, 0, 0},
      {"G1's hash with G2's id", [] {}, id2, anaHash, F::kOtherGame, 0, 0},
      {"G2's hash with G1's id", [] {}, id1, anaG2, F::kOtherGame, 0, 0},
      {"ana's grant used", [&] { ASSERT_TRUE(m_shared.TakeGrant(g1, a.id)); }, id1, anaHash, F::kUsed, g1, a.id},
      {"a second reply grants again", [&] { join(*ana, "G1"); }, id1, anaHash, F::kGranted, g1, a.id},
      {"G1 ended", [&] { m_shared.GameClosed(id1); m_shared.EndClosedGames(); }, id1, anaHash, F::kNone, 0, 0},
      {"bob's grant of G1 ended with it", [] {}, id1, bobHash, F::kNone, 0, 0},
      {"G2 lives on", [] {}, id2, anaG2, F::kGranted, g2, a.id},
  };
  for (const Case& c : cases) {
    c.before();
    // Zeroed for each case, so values left by an earlier match can't pass for this one's.
    u32 token = 0, account = 0;
    EXPECT_EQ(m_shared.FindJoin(c.gameId, c.hash, &token, &account), c.found) << c.what;
    EXPECT_EQ(token, c.token) << c.what;
    EXPECT_EQ(account, c.account) << c.what;
  }
  // A used-up grant takes no second join.
  ASSERT_TRUE(m_shared.TakeGrant(g2, a.id));
  EXPECT_FALSE(m_shared.TakeGrant(g2, a.id));
}

TEST_F(HallRealm, GamesAreCreatedJoinedListedAndQueuedPastTheLimit) {
  // With a limit of one, the first game fills the realm and the next new one has to wait.
  m_shared.maxGames = 1;
  auto s = LoggedOn();
  auto create = [&](HallRealmSession& who, u16 id, const std::string& name, const std::string& password) {
    return Ask(who, Msg(0x03).Put(id, 2).Put(0, 4).Put(1, 1).Put(0, 1).Put(8, 1).Text(name).Text(password).Text("d").b);
  };
  const std::vector<Bytes> made = create(*s, 7, "G1", "pw");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0][0], 0x03);
  EXPECT_EQ(KLoad16(made[0].data() + 1), 7u);
  const u32 token = KLoad32(made[0].data() + 3);
  EXPECT_NE(token, 0u);
  EXPECT_EQ(Status(made[0]), HALL_OK);
  // The limit is already reached here, yet the answer is that the game exists: a name that is
  // taken is refused at once and not put in the queue.
  EXPECT_EQ(Status(create(*s, 8, "g1", "").at(0)), HALL_GAME_EXISTS) << "names are one whatever their case";
  // Joins: the address of the game host, the token and a hash of this account.
  struct Case {
    const char* name;
    const char* password;
    u32 status;
  } cases[] = {{"G1", "pw", HALL_OK}, {"G1", "", HALL_GAME_PASSWORD}, {"G2", "", HALL_NO_GAME}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string("/") + c.password);
    const Bytes j = Ask(*s, Msg(0x04).Put(9, 2).Text(c.name).Text(c.password).b).at(0);
    // Failed joins have the same 19 bytes as good ones: id 1, request id 2, then token, address,
    // hash and status of 4 each. Only the status is set in a failure, the other three are 0.
    ASSERT_EQ(j.size(), 19u);
    EXPECT_EQ(Status(j), c.status);
    const bool ok = c.status == HALL_OK;
    EXPECT_EQ(KLoad32(j.data() + 3), ok ? token : 0u);
    EXPECT_EQ(KLoad32(j.data() + 7), ok ? m_shared.gameAddress : 0u);
    HallAccount ana;
    ASSERT_TRUE(m_store.FindAccount("ana", &ana));
    EXPECT_EQ(KLoad32(j.data() + 11), ok ? m_shared.JoinHash(token, ana.id) : 0u);
    if (ok) {
      // The three checks change one value at a time: a join is found only when token, hash and
      // account belong together.
      EXPECT_NE(m_shared.GameOfJoin(token, KLoad32(j.data() + 11), ana.id), nullptr);
      EXPECT_EQ(m_shared.GameOfJoin(token, KLoad32(j.data() + 11), ana.id + 1), nullptr) << "the hash is the account's";
      EXPECT_EQ(m_shared.GameOfJoin(token + 1, KLoad32(j.data() + 11), ana.id), nullptr);
    }
  }
  // Past the limit a creation waits with its place, and is made when a game ends.
  auto other = LoggedOn("bob");
  const std::vector<Bytes> waiting = create(*other, 11, "G2", "");
  ASSERT_EQ(waiting.size(), 1u);
  // Message 0x14 with place 1 comes instead of the create reply, which is still owed and must
  // later carry request id 11.
  EXPECT_EQ(waiting[0], (Bytes{0x14, 1, 0, 0, 0}));
  m_shared.EndGame("G1");
  Bytes later;
  // The game ended outside any request of this session, so the create reply that was owed has to
  // be collected separately.
  other->TakeLater(&later);
  const std::vector<Bytes> madeLater = Cut(later);
  ASSERT_EQ(madeLater.size(), 1u);
  EXPECT_EQ(KLoad16(madeLater[0].data() + 1), 11u);
  EXPECT_EQ(Status(madeLater[0]), HALL_OK);
  // The list: one reply per game without bytes behind its texts, then the
  // end, a reply with a byte behind them.
  const std::vector<Bytes> list = Ask(*s, Msg(0x05).Put(3, 2).Put(0, 4).Text("").b);
  // G2 and the end marker; G1 has ended and must not be listed any more.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list[0].data() + 12)), "G2");
  // The last byte is the zero that closes the entry's last text, where the end marker has a 1
  // behind its texts.
  EXPECT_EQ(list[0].back(), 0) << "a game entry";
  EXPECT_EQ(KLoad16(list[1].data() + 1), 3u) << "the end answers the same request";
  EXPECT_EQ(list[1].back(), 1) << "the end of the list";
  const Bytes info = Ask(*s, Msg(0x06).Put(4, 2).Text("G2").b).at(0);
  EXPECT_EQ(KLoad32(info.data() + 3), 0u);
  EXPECT_EQ(info[13], 8) << "most players";
  // An unknown game is told by 0xFFFFFFFE in the field that is 0 for a known one.
  EXPECT_EQ(KLoad32(Ask(*s, Msg(0x06).Put(4, 2).Text("none").b).at(0).data() + 3), 0xFFFFFFFEu);
  // A waiting creation is forgotten when its connection closes.
  m_shared.maxGames = 1;
  // G2 still holds the only place, so this creation stays in the queue until its session is
  // destroyed.
  create(*s, 12, "G3", "");
  EXPECT_EQ(m_shared.queue.size(), 1u);
  s.reset();
  EXPECT_TRUE(m_shared.queue.empty());
}

// Each bad frame: one log line naming the peer, no reply, the connection kept.
TEST_F(HallRealm, EveryBadRequestIsDroppedWithALogLineNamingThePeer) {
  // Here line is a fragment the log line must contain. The empty message is a valid frame of
  // length 2 with nothing in it, so it is merely dropped, while lengths 0 and 1 close the
  // connection.
  struct Case {
    const char* what;
    Bytes message;
    const char* line;
  } cases[] = {
      {"empty", {}, "is empty"},
      {"unknown id", {0x42, 1, 2}, "unknown id"},
      {"no handler", {0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "unknown id"},
      {"a ladder page cut short", Msg(0x11).Put(27, 1).b, "malformed"},
      {"a search without its name's end", Msg(0x16).Put(0, 4).Put(1, 4).Raw({'A'}).b, "malformed"},
      {"create cut short", Msg(0x02).Put(0, 4).b, "malformed"},
      {"text not ended", Msg(0x07).Raw({'A', 'n', 'a'}).b, "malformed"},
      {"bytes left over", Msg(0x07).Text("Ana").Put(1, 1).b, "malformed"},
      {"list without its count", Msg(0x19).Put(8, 2).b, "malformed"},
      {"join with one text", Msg(0x04).Put(1, 2).Text("G").b, "malformed"},
      {"a path as a name", Msg(0x07).Text("../ana").b, "outside the store"},
      {"a folder in a create", Msg(0x02).Put(0, 4).Put(0, 2).Text("a/b").b, "outside the store"},
      {"a second logon", Logon(Ticket()), "repeats the logon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_log.clear();
    // A new session for each case, so bad frames don't add up towards the limit that closes one. A
    // good logon logs nothing, which is why exactly one line is expected after the request.
    auto s = LoggedOn();
    bool kept = false;
    EXPECT_TRUE(Ask(*s, c.message, &kept).empty());
    EXPECT_TRUE(kept);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("peer 127.0.0.9:4242"), std::string::npos) << m_log[0];
    EXPECT_NE(m_log[0].find(c.line), std::string::npos) << m_log[0];
    // The account has no characters, so the answer is the bare 9-byte list. Its last four bytes
    // are parts of the two counts, all zero, and read as status 0.
    EXPECT_EQ(Status(Ask(*s, Msg(0x19).Put(8, 4).b).at(0)), 0u) << "still served";
  }
}

TEST_F(HallRealm, TheTenthBadFrameOrAFrameLengthOutOfRangeClosesTheConnection) {
  auto s = LoggedOn();
  bool kept = true;
  // Runs one short of the limit: the session survives each of these, and the one after the loop
  // closes it.
  for (u32 i = 1; i < HALL_STRIKES; ++i) {
    Ask(*s, {0x42}, &kept);
    ASSERT_TRUE(kept) << i;
  }
  Ask(*s, {0x42}, &kept);
  EXPECT_FALSE(kept);
  // One line for each bad frame and one more for the closing.
  EXPECT_EQ(m_log.size(), HALL_STRIKES + 1);
  EXPECT_NE(m_log.back().find("closing"), std::string::npos);
  Bytes out;
  const Bytes good = Framed(Msg(0x19).Put(8, 4).b);
  EXPECT_FALSE(s->Feed(good.data(), static_cast<u32>(good.size()), &out)) << "a closed session takes nothing";
  EXPECT_TRUE(out.empty());
  // Frame lengths that cannot be a frame, whole or split over two reads.
  for (u32 length : {0u, 1u, 8292u, 0xFFFFu}) {
    SCOPED_TRACE(length);
    m_log.clear();
    auto t = LoggedOn();
    // The low byte alone decides nothing, so the first read is accepted. The high byte completes
    // the length and the session refuses at once, without waiting for the rest: 8292 arrives as
    // 0x64 and then 0x20.
    const u8 first[] = {static_cast<u8>(length)};
    const u8 second[] = {static_cast<u8>(length >> 8), 0x19};
    EXPECT_TRUE(t->Feed(first, 1, &out));
    EXPECT_FALSE(t->Feed(second, 2, &out));
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("frame length " + std::to_string(length)), std::string::npos) << m_log[0];
  }
  // A stream that does not start with its byte is no client of ours.
  m_log.clear();
  HallRealmSession stranger(&m_shared, "127.0.0.9:1");
  const Bytes get = {'G', 'E', 'T', ' '};
  // The first byte is 'G' and not 0x01, which ends the session before any frame is looked at.
  EXPECT_FALSE(stranger.Feed(get.data(), 4, &out));
  EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(HallRealm, OnlyAWholeTicketOfItsTimeLogsOn) {
  HallTicket flipped = Ticket();
  // A single changed bit in the second block has to spoil the whole ticket.
  flipped.block2[3] ^= 1;
  HallTicket otherId = Ticket();
  // The account id is the first four bytes of the first block. Changing it leaves the second block
  // as it was made for ana, so the two no longer match.
  KStore32(otherId.block1, 2);  // bob's id with ana's seal
  HallTicket nobody = Ticket();
  KStore32(nobody.block1, 99);
  // Here logged says whether the logon must leave a log line; the refused ones do. A logon that is
  // cut short is answered with the bad ticket status instead of being dropped like other malformed
  // requests. The expired ticket is 10 seconds past its life, so it doesn't sit on the boundary.
  struct Case {
    const char* what;
    Bytes logon;
    u32 status;
    bool logged;
  } cases[] = {
      {"good", Logon(Ticket()), HALL_OK, false},
      {"flipped seal", Logon(flipped), HALL_BAD_TICKET, true},
      {"another account's id", Logon(otherId), HALL_BAD_TICKET, true},
      {"no such account", Logon(nobody), HALL_BAD_TICKET, true},
      {"expired", Logon(Ticket("ana", HALL_TICKET_LIFE_SECONDS + 10)), HALL_BAD_TICKET, true},
      {"cut short", Bytes{0x01, 1, 2, 3}, HALL_BAD_TICKET, true},
      {"another realm", Logon(Ticket(), "Elsewhere"), HALL_WRONG_REALM, true},
      {"the realm in another case", Logon(Ticket(), "LOCAL"), HALL_OK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_log.clear();
    HallRealmSession s(&m_shared, "127.0.0.9:7");
    Bytes in{0x01};
    const Bytes f = Framed(c.logon);
    in.insert(in.end(), f.begin(), f.end());
    Bytes out;
    // A refused logon is answered and the connection kept, so Feed returns true for good and bad
    // tickets alike.
    EXPECT_TRUE(s.Feed(in.data(), static_cast<u32>(in.size()), &out));
    EXPECT_EQ(Cut(out), (std::vector<Bytes>{Msg(0x01).Put(c.status, 4).b}));
    EXPECT_EQ(!m_log.empty(), c.logged);
    // An account of 0 marks a session that is not logged on.
    EXPECT_EQ(s.Account() != 0, c.status == HALL_OK);
    // Without a logon nothing else is served.
    if (c.status != HALL_OK) EXPECT_TRUE(Ask(s, Msg(0x19).Put(8, 4).b).empty());
  }
}

// A service of several realms: each logs on by its name in any case, keeps
// characters of its own, and games open on the host in the first realm only.
TEST_F(HallRealm, EveryServedRealmLogsOnAndKeepsItsOwnCharacters) {
  // Zeta stands first in the list as well, which makes it the realm whose games the host opens.
  m_shared.realm = "Zeta";
  m_shared.realms = {"Zeta", "Local", "alpha"};
  struct Case {
    const char* asked;
    u32 status;
  } cases[] = {
      {"Zeta", HALL_OK}, {"local", HALL_OK}, {"ALPHA", HALL_OK}, {"ana", HALL_WRONG_REALM}, {"", HALL_WRONG_REALM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    HallRealmSession s(&m_shared, "127.0.0.9:7");
    Bytes in{0x01};
    const Bytes f = Framed(Logon(Ticket(), c.asked));
    in.insert(in.end(), f.begin(), f.end());
    Bytes out;
    EXPECT_TRUE(s.Feed(in.data(), static_cast<u32>(in.size()), &out));
    EXPECT_EQ(Cut(out), (std::vector<Bytes>{Msg(0x01).Put(c.status, 4).b}));
  }
  auto count = [&](HallRealmSession& s) {
    const std::vector<Bytes> list = Ask(s, Msg(0x19).Put(8, 4).b);
    // Gives -1 unless there is exactly one reply long enough to hold the count, so a missing list
    // can't be taken for an empty one.
    return list.size() == 1 && list[0].size() >= 9 ? static_cast<int>(list[0][7] | list[0][8] << 8) : -1;
  };
  u16 nextId = 5;
  // The host would accept any game, so the refusal for Local further down is the realm's own.
  m_shared.openGame = [&](const HallGame&) -> u16 { return nextId++; };
  auto create = [&](HallRealmSession& s, const std::string& name) {
    return Status(Ask(s, Msg(0x03).Put(1, 2).Put(0, 4).Put(1, 1).Put(0, 1).Put(8, 1).Text(name).Text("").Text("d").b).at(0));
  };
  // One account is logged on in two realms at the same time, by names in a different case than the
  // served ones.
  auto zeta = LoggedOn("ana", "zeta");
  auto local = LoggedOn("ana", "Local");
  EXPECT_EQ(Status(Ask(*zeta, Msg(0x02).Put(0, 4).Put(0, 2).Text("Ana").b).at(0)), HALL_OK);
  EXPECT_EQ(count(*zeta), 1);
  EXPECT_EQ(count(*local), 0);
  EXPECT_EQ(Status(Ask(*local, Msg(0x02).Put(0, 4).Put(0, 2).Text("Ana").b).at(0)), HALL_OK) << "a name per realm";
  EXPECT_EQ(create(*zeta, "G1"), HALL_OK);
  // The same request that succeeded in Zeta is refused here because Local is not the first realm.
  EXPECT_EQ(create(*local, "G2"), HALL_GAME_NOT_HOSTED);
}

TEST_F(HallRealm, TheRepliesFileAnswersItsRequestsItsOwnWay) {
  struct Bad {
    const char* text;
    const char* line;
  } bad[] = {{"7 status", "line 1"}, {"zz drop", "line 1"}, {"# c\n07 hex 0", "line 2"},
             {"07 maybe", "line 1"}, {"07 drop drop", "line 1"}, {"123 drop", "line 1"}};
  for (const Bad& b : bad) {
    HallReplyRules rules;
    std::string error;
    EXPECT_FALSE(HallParseReplyRules(b.text, &rules, &error)) << b.text;
    EXPECT_NE(error.find(b.line), std::string::npos) << error;
  }
  std::string error;
  // A rule is a request id of two hex digits and an action: status with a decimal number, hex with
  // the reply's bytes, silent for no reply, or drop to close the connection. Spaces between the
  // hex bytes and a comment at the end of a line are allowed.
  ASSERT_TRUE(HallParseReplyRules("07 status 123  # in use\n0A status 9\n19 hex 17 0800 00000000 0000\n02 silent\n"
                                  "18 drop\n",
                                  &m_shared.rules, &error))
      << error;
  auto s = LoggedOn();
  EXPECT_EQ(Ask(*s, Msg(0x07).Text("Nobody").b), (std::vector<Bytes>{{0x07, 123, 0, 0, 0}}));
  // The status action keeps the reply's usual shape: the request id 0x0102 is still echoed as 2 1
  // in front of the status.
  EXPECT_EQ(Ask(*s, Msg(0x0A).Put(0x0102, 2).Text("x").b), (std::vector<Bytes>{{0x0A, 2, 1, 9, 0, 0, 0}}));
  // The rule's bytes are the message alone; the session puts the frame length in front of them.
  EXPECT_EQ(Ask(*s, Msg(0x19).Put(8, 4).b), (std::vector<Bytes>{{0x17, 8, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(Ask(*s, Msg(0x02).Put(0, 4).Put(0, 2).Text("Ana").b).empty());
  HallAccount ana;
  ASSERT_TRUE(m_store.FindAccount("ana", &ana));
  EXPECT_TRUE(m_store.ListCharacters("Local", ana.id).empty()) << "a silent request does nothing";
  bool kept = true;
  EXPECT_TRUE(Ask(*s, Msg(0x18).Text("Ana").b, &kept).empty());
  // The drop rule closes the connection even though the request itself is well formed.
  EXPECT_FALSE(kept);
  // A logon's own status: the ticket still decides what the session may do.
  m_shared.rules.clear();
  ASSERT_TRUE(HallParseReplyRules("01 status 126\n", &m_shared.rules, &error));
  // Built by hand because LoggedOn expects status 0 in the reply, and this rule makes it 126.
  HallRealmSession refused(&m_shared, "127.0.0.9:8");
  Bytes in{0x01};
  const Bytes f = Framed(Logon(Ticket()));
  in.insert(in.end(), f.begin(), f.end());
  Bytes out;
  EXPECT_TRUE(refused.Feed(in.data(), static_cast<u32>(in.size()), &out));
  EXPECT_EQ(Cut(out), (std::vector<Bytes>{{0x01, 126, 0, 0, 0}}));
}

// The realm's messages: each line of the state folder's file a reply of its
// own with its index byte, in the file's order; without the file one
// welcome; a line that is not "INDEX TEXT" refuses the file.
TEST_F(HallRealm, TheRealmsMessagesComeFromTheStateFolderEachWithItsIndex) {
  // A folder apart from the store's, so the file can be missing at first and then be rewritten for
  // each case.
  const std::string dir = m_dir.Path() + "/messages";
  std::filesystem::create_directories(dir);
  std::vector<std::pair<u32, std::string>> messages;
  std::string error;
  EXPECT_TRUE(HallLoadRealmMessages(dir, &messages, &error)) << "no file, no messages";
  EXPECT_TRUE(messages.empty());
  auto s = LoggedOn();
  // The shared message list is still empty here, and the realm answers with a single message of
  // its own.
  EXPECT_EQ(Ask(*s, Msg(0x12).b).size(), 1u) << "the welcome";
  // An index that is not a number, one that doesn't fit in a byte, an index without text and a
  // space in front of the index. The comment line counts in the reported line number.
  struct Bad {
    const char* text;
    const char* line;
  } bad[] = {{"x Hello\n", "line 1"}, {"# c\n256 Too far\n", "line 2"}, {"1\n", "line 1"}, {" 1 gap\n", "line 1"}};
  for (const Bad& b : bad) {
    vqtest::WriteText(dir + "/realm-messages.txt", b.text);
    EXPECT_FALSE(HallLoadRealmMessages(dir, &messages, &error)) << b.text;
    EXPECT_NE(error.find(b.line), std::string::npos) << error;
  }
  // The file's order is kept, 2 before 1, and not sorted by index. The line end with a carriage
  // return must not leave one in the text.
  vqtest::WriteText(dir + "/realm-messages.txt", "# shown by index\n2 Two words\r\n1 One\n");
  ASSERT_TRUE(HallLoadRealmMessages(dir, &m_shared.messages, &error)) << error;
  const std::vector<Bytes> want = {{0x12, 2, 'T', 'w', 'o', ' ', 'w', 'o', 'r', 'd', 's', 0}, {0x12, 1, 'O', 'n', 'e', 0}};
  EXPECT_EQ(Ask(*s, Msg(0x12).b), want);
}

// A realm character with its class, save flags, level and experience.
void AddRanked(HallStore& store, u32 account, const std::string& name, u8 nClass, u32 flags, u8 level, u64 exp) {
  std::vector<u8> image = PlrSaveNewCharacterImage(nClass, name.c_str(), flags);
  // Written again after the image is made, so that bits such as 0x300 or SAVE_CHAR_DIED are
  // certain to be in it whatever the image maker keeps of them.
  KStore32(image.data() + SAVE_AT_CHAR_FLAGS, flags);
  image[SAVE_AT_LEVEL] = level;
  std::string error;
  ASSERT_TRUE(store.SaveCharacter("Local", account, name, image, &error)) << error;
  // Experience goes to the store by a call of its own, once the character has been saved.
  ASSERT_TRUE(store.SetExperience("Local", account, name, exp, &error)) << error;
}

// A ladder page is one table reply: {first, count, 16} and entries of
// experience, flags and a 16-byte name, ranked by experience within the
// category's kind and class. A page past the end is not answered, a search
// answers the page holding the name (or the empty reply), and a category
// outside the ranges is refused.
TEST_F(HallRealm, LadderPagesRankTheRealmsCharactersByCategory) {
  HallAccount a;
  ASSERT_TRUE(m_store.FindAccount("ana", &a));
  constexpr u32 kHc = SAVE_CHAR_HARDCORE, kExp = SAVE_CHAR_EXPANSION;
  // Five characters that differ in class and kind, then twenty Amazons with 50 down to 31
  // experience. The softcore expansion ladder thus has 23 entries: a full page of 16 and a second
  // one of 7.
  AddRanked(m_store, a.id, "Low", 0, kExp, 10, 100);
  AddRanked(m_store, a.id, "High", 1, kExp, 70, 90000);
  AddRanked(m_store, a.id, "Mid", 0, kExp | 0x300, 30, 5000);
  AddRanked(m_store, a.id, "Dead", 0, kExp | kHc | SAVE_CHAR_DIED, 20, 700);
  AddRanked(m_store, a.id, "Old", 4, 0, 50, 40000);
  for (u32 i = 0; i < 20; ++i) AddRanked(m_store, a.id, std::string("Amaz") + static_cast<char>('a' + i), 0, kExp, 5, 50 - i);
  auto s = LoggedOn();
  auto names = [](const Bytes& reply) {
    std::vector<std::string> out;
    const u32 count = KLoad32(reply.data() + 12);
    // Behind 8 bytes of reply header and 12 of table header, entries begin at 20 and take 28 bytes
    // each: experience 8, flags 4, name 16. The second name is therefore at 20 + 28 + 12 = 60.
    for (u32 i = 0; i < count; ++i) out.emplace_back(reinterpret_cast<const char*>(reply.data() + 20 + 28 * i + 12));
    return out;
  };
  // Category and first are what the reply must name. The search sends a lower-case name and gets
  // the page holding it: "Amazr" is at rank 20 counted from 0, so its page starts at 16.
  struct Case {
    const char* what;
    Bytes request;
    u32 category, first;
    std::vector<std::string> names;
  } cases[] = {
      {"expansion softcore, overall", Msg(0x11).Put(27, 1).Put(0, 2).b, 27, 0, {"High", "Mid", "Low", "Amaza", "Amazb", "Amazc", "Amazd", "Amaze", "Amazf", "Amazg", "Amazh", "Amazi", "Amazj", "Amazk", "Amazl", "Amazm"}},
      {"its second page", Msg(0x11).Put(27, 1).Put(16, 2).b, 27, 16, {"Amazn", "Amazo", "Amazp", "Amazq", "Amazr", "Amazs", "Amazt"}},
      {"its sorceresses", Msg(0x11).Put(29, 1).Put(0, 2).b, 29, 0, {"High"}},
      {"expansion hardcore", Msg(0x11).Put(19, 1).Put(0, 2).b, 19, 0, {"Dead"}},
      {"classic softcore barbarians", Msg(0x11).Put(14, 1).Put(0, 2).b, 14, 0, {"Old"}},
      {"a search", Msg(0x16).Put(0, 4).Put(1, 4).Text("amazr").b, 27, 16, {"Amazn", "Amazo", "Amazp", "Amazq", "Amazr", "Amazs", "Amazt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Bytes> replies = Ask(*s, c.request);
    ASSERT_EQ(replies.size(), 1u);
    const Bytes& r = replies[0];
    ASSERT_GE(r.size(), 20u);
    EXPECT_EQ(r[0], 0x11);
    EXPECT_EQ(r[1], c.category);
    // The size field counts what follows the 8-byte header: a full page is 12 + 16 * 28 = 460
    // bytes in a reply of 468.
    EXPECT_EQ(KLoad16(r.data() + 2), r.size() - 8) << "one chunk holds the table";
    EXPECT_EQ(KLoad16(r.data() + 6), 0u);
    EXPECT_EQ(KLoad32(r.data() + 8), c.first);
    EXPECT_EQ(KLoad32(r.data() + 16), 16u);
    EXPECT_EQ(names(r), c.names);
  }
  // The entry's flags: class, dead, hardcore, expansion, progress and level.
  const Bytes mid = Ask(*s, Msg(0x11).Put(27, 1).Put(0, 2).b).at(0);
  // Mid is second on the page, so its entry starts at 48 with the flags 8 further on. Class 0 adds
  // nothing, expansion is bit 6, the progress bits stay in place and level 30 goes to bit 16:
  // 0x1E0340.
  EXPECT_EQ(KLoad32(mid.data() + 20 + 28 + 8), 0u | (1u << 6) | 0x300u | (30u << 16));
  EXPECT_EQ(KLoad32(mid.data() + 20 + 28), 5000u);
  const Bytes dead = Ask(*s, Msg(0x11).Put(19, 1).Put(0, 2).b).at(0);
  // Dead is bit 4, hardcore bit 5 and expansion bit 6; with level 20 the value is 0x140070.
  EXPECT_EQ(KLoad32(dead.data() + 20 + 8), (1u << 4) | (1u << 5) | (1u << 6) | (20u << 16));

  EXPECT_TRUE(Ask(*s, Msg(0x11).Put(27, 1).Put(32, 2).b).empty()) << "past the end";
  // High exists but is softcore. A failed search is still answered, with the header alone, unlike
  // a page past the end.
  EXPECT_EQ(Ask(*s, Msg(0x16).Put(1, 4).Put(1, 4).Text("High").b), (std::vector<Bytes>{{0x11, 0, 0, 0, 0, 0, 0, 0}}))
      << "not on the hardcore ladder";
  // Numbers between and beyond the ladder ranges are dropped with a log line while the connection
  // stays open; four of them remain below the closing limit.
  for (u32 bad : {8u, 17u, 35u, 255u}) {
    bool kept = false;
    EXPECT_TRUE(Ask(*s, Msg(0x11).Put(bad, 1).Put(0, 2).b, &kept).empty()) << bad;
    EXPECT_TRUE(kept);
    EXPECT_NE(m_log.back().find("names no ladder"), std::string::npos);
  }
  // Ladder requests that are served leave a line too, with category and start.
  EXPECT_NE(std::find(m_log.begin(), m_log.end(), "ladder 27 start 16"), m_log.end());
  // A character deleted leaves the ladder, and one made anew under its name starts at 0.
  std::string error;
  ASSERT_TRUE(m_store.DeleteCharacter("Local", a.id, "High", &error)) << error;
  // The same name again: had the deletion left the old experience behind, the new character would
  // show 90000 here.
  ASSERT_TRUE(m_store.SaveCharacter("Local", a.id, "High", PlrSaveNewCharacterImage(1, "High", kExp), &error));
  const std::vector<HallLadderEntry> ladder = HallLadder(m_store, "Local", 29);
  ASSERT_EQ(ladder.size(), 1u);
  EXPECT_EQ(ladder[0].experience, 0u);
}

// The realm client against the server over loopback.
class HallRealmServe : public HallRealm {
 protected:
  void SetUp() override {
    HallRealm::SetUp();
    StringTableSetTestText(mcp::MCP_MARKER_STRING, u"^c");
    mcp::McpSetStartupWaitMs(5000);
  }
  void TearDown() override {
    // The client goes first, then the server stops, all before the base fixture's shared state and
    // store are destroyed.
    mcp::McpDisconnect();
    m_server.Stop();
    StringTableClearTestTexts();
  }
  // The port is not chosen here; it is read back from the server after the start, and clients must
  // use that one.
  void Serve(u32 maxClients = HALL_MAX_CLIENTS) {
    std::string error;
    HallRealmOptions options;
    options.maxClients = maxClients;
    ASSERT_TRUE(m_server.Start(options, &error)) << error;
    ASSERT_NE(m_server.Port(), 0);
  }
  // Starts the client's connecting thread and waits up to 10 s for it to end, longer than the 5 s
  // startup wait set above. Returns the client's status: 0 when logged on, otherwise the one the
  // logon was refused with.
  u32 Connect(const HallTicket& t) {
    mcp::McpStartConnect(HallConnectParams(t, m_server.Port()));
    const u64 start = PlatMonotonicMs();
    while (!mcp::McpConnectThreadHasEnded() && PlatMonotonicMs() - start < 10000) PlatSleep(1);
    return mcp::McpGetStatus();
  }
  template <typename Done>
  bool Await(Done done) {
    const u64 start = PlatMonotonicMs();
    while (PlatMonotonicMs() - start < 5000) {
      // Each round polls the client before it asks done, so the replies that have arrived are
      // taken in first. Gives up after 5 s.
      mcp::McpPoll();
      if (done()) return true;
      PlatSleep(1);
    }
    return false;
  }
  // Whether a raw connection is closed by the server within 2 s.
  static bool ClosedByServer(int socket) {
    const u64 start = PlatMonotonicMs();
    u8 b[64];
    while (PlatMonotonicMs() - start < 2000) {
      u32 signalled = 0;
      // A readable socket whose receive returns 0 or less has been closed or has failed; bytes
      // that do arrive are thrown away. For a connection that stays open this takes the full 2 s.
      if (PlatSocketPoll(socket, PLAT_POLL_READ, 50, &signalled) == 1 && PlatSocketRecv(socket, b, sizeof(b)) <= 0)
        return true;
    }
    return false;
  }
  // Belongs to the derived fixture and so is destroyed before m_shared, whose address it is given.
  HallRealmServer m_server{&m_shared};
};

TEST_F(HallRealmServe, TheClientMakesACharacterAndJoinsAGame) {
  // The server writes log lines while the test reads them, so both sides take this lock. The sink
  // is installed before Serve, when no server can be calling the old one.
  std::mutex lock;
  m_shared.log = [&](const std::string& line) {
    std::lock_guard<std::mutex> hold(lock);
    m_log.push_back(line);
  };
  Serve();
  ASSERT_EQ(Connect(Ticket()), 0u);
  ASSERT_TRUE(mcp::McpSendRequest02(0, 0, "Ana"));
  ASSERT_TRUE(Await([] { return mcp::McpGetReplyFlag(0x02) != 0; }));
  EXPECT_EQ(mcp::McpGetStatus(), 0u);
  // Forgets any earlier list, so the wait below can end only on the new reply.
  mcp::McpClearCharacterList();
  ASSERT_TRUE(mcp::McpSendCharacterListRequest());
  ASSERT_TRUE(Await([] { return mcp::McpGetCharacterListReply(nullptr) != nullptr; }));
  u32 length = 0;
  const u8* list = mcp::McpGetCharacterListReply(&length);
  // The same layout as in the session tests: the low byte of the count at 7, the first name at 9.
  EXPECT_EQ(list[7], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(list + 9), "Ana");
  mcp::McpCreateGameRecord game{};
  std::snprintf(game.name, sizeof(game.name), "G1");
  // The most players, last of the three single bytes in a create request.
  game.bytes[2] = 8;
  ASSERT_TRUE(mcp::McpSendCreateGame(21, game));
  // Waits for this request's id, so that the status and token read next belong to it and not to an
  // earlier reply.
  ASSERT_TRUE(Await([] { return mcp::McpGetReplyRequestId() == 21; }));
  EXPECT_EQ(mcp::McpGetStatus(), 0u);
  const u32 token = mcp::McpGetGameToken();
  ASSERT_TRUE(mcp::McpSendJoinGame(22, "G1", ""));
  ASSERT_TRUE(Await([] { return mcp::McpGetReplyRequestId() == 22; }));
  EXPECT_EQ(mcp::McpGetStatus(), 0u);
  EXPECT_STREQ(mcp::McpGetGameServerAddress(), "127.0.0.3");
  EXPECT_EQ(mcp::McpGetGameToken(), token);
  HallAccount ana;
  ASSERT_TRUE(m_store.FindAccount("ana", &ana));
  // The client holds the very hash the realm computes for this token and account, the one a later
  // join is looked up by.
  EXPECT_EQ(mcp::McpGetGameHash(), m_shared.JoinHash(token, ana.id));
  mcp::McpDisconnect();
  // A forged ticket: status 2 and a log line.
  HallTicket forged = Ticket();
  // Changes one bit in the second block, so the server has to refuse the ticket.
  forged.block2[0] ^= 0x80;
  EXPECT_EQ(Connect(forged), HALL_BAD_TICKET);
  mcp::McpDisconnect();
  std::lock_guard<std::mutex> hold(lock);
  // One line in the whole run: the good session, its games and its disconnect log nothing.
  ASSERT_EQ(m_log.size(), 1u);
  EXPECT_NE(m_log[0].find("bad ticket"), std::string::npos);
}

TEST_F(HallRealmServe, ClientsPastTheBoundAreClosedAndAFloodOfBadFramesLeavesTheNextServed) {
  std::mutex lock;
  std::vector<std::string> log;
  m_shared.log = [&](const std::string& line) {
    std::lock_guard<std::mutex> hold(lock);
    log.push_back(line);
  };
  Serve(2);
  u32 loopback = 0;
  PlatSocketParseDotted("127.0.0.1", &loopback);
  const PlatSockAddrIn at = PlatSocketAddress(loopback, m_server.Port());
  std::vector<int> sockets;
  for (int i = 0; i < 3; ++i) {
    sockets.push_back(PlatSocketOpenTcp());
    ASSERT_EQ(PlatSocketConnect(sockets.back(), &at), 0);
    // The pause lets the server take the connections one by one, so that the third opened is also
    // the one past the bound of 2.
    PlatSleep(50);  // accepted in this order
  }
  EXPECT_TRUE(ClosedByServer(sockets[2])) << "the third is past the bound";
  // Ten bad frames close the first; the second stays.
  u8 bad[] = {0x01, 3, 0, 0x42, 3, 0, 0x42, 3, 0, 0x42, 3, 0, 0x42, 3, 0, 0x42,
              3, 0, 0x42, 3, 0, 0x42, 3, 0, 0x42, 3, 0, 0x42, 3, 0, 0x42};
  ASSERT_EQ(PlatSocketSend(sockets[0], bad, sizeof(bad)), static_cast<int>(sizeof(bad)));
  EXPECT_TRUE(ClosedByServer(sockets[0]));
  // This socket has sent nothing at all, and it must neither be closed for that nor suffer from
  // its neighbour's flood.
  EXPECT_FALSE(ClosedByServer(sockets[1]));
  for (int s : sockets) PlatSocketClose(s);
  // Gives the server time to notice the closed sockets and free their places under the bound;
  // without them the next client could be turned away.
  PlatSleep(100);
  // And the next client is served.
  ASSERT_EQ(Connect(Ticket()), 0u);
  ASSERT_TRUE(mcp::McpSendCharacterListRequest());
  EXPECT_TRUE(Await([] { return mcp::McpGetCharacterListReply(nullptr) != nullptr; }));
  std::lock_guard<std::mutex> hold(lock);
  u32 lines = 0;
  // Adds 1 for each line that contains the word. The total is the ten frames: neither the refused
  // third connection nor the client served last may add one.
  for (const std::string& l : log) lines += l.find("dropped") != std::string::npos;
  EXPECT_EQ(lines, 10u);
}

// The lobby's calls (net/Mcp.h) as the realm sees them: the create record's
// layout, the join's address, the game's information and the messages.
std::string gMessage;
void HeardMessage(u32, const char* text) { gMessage = text; }

TEST_F(HallRealmServe, TheLobbysCallsReachTheRealmAsTheirRecordsSay) {
  Serve();
  ::McpStartConnect(HallConnectParams(Ticket(), m_server.Port()));
  ASSERT_TRUE(Await([] { return ::McpIsConnected() != 0; }));
  // Builds a condition for Await. The inner lambda copies id, since it is called after this one
  // has returned.
  auto replied = [](u16 id) { return [id] { ::McpPoll(); return ::McpGetReplyId() == id; }; };
  // The create record is 71 bytes with the name at 0, password at 16, description at 32 and single
  // bytes from 68. It starts out zeroed, which is what ends the texts copied in without their own
  // zero.
  u8 record[71] = {};
  std::memcpy(record, "G1", 2);
  std::memcpy(record + 16, "pw", 2);
  std::memcpy(record + 32, "for two", 7);
  record[68] = 1;
  record[70] = 2;  // most players
  ::McpCreateGame(record, 5);
  ASSERT_TRUE(Await(replied(5)));
  EXPECT_EQ(::McpGetStatus(), 0u);
  EXPECT_NE(::McpGetGameToken(), 0u);
  ::McpJoinGame("G1", "pw", 6);
  ASSERT_TRUE(Await(replied(6)));
  EXPECT_EQ(::McpGetStatus(), 0u);
  EXPECT_STREQ(::McpGetGameServerAddress(), "127.0.0.3");
  ::McpClearReplyRecord();
  ::McpGetGameInfo("G1", 7);
  // The record was cleared before the request, so the id can match only once this reply has filled
  // it.
  ASSERT_TRUE(Await([] { return ::McpGetReplyRecord()->requestId == 7; }));
  // The value set at byte 70 of the record, after a trip through the realm and back.
  EXPECT_EQ(::McpGetReplyRecord()->maximumPlayers, 2);
  EXPECT_STREQ(::McpGetReplyRecord()->description, "for two");
  ::McpClearReplyRecord();
  ::McpGetGameList(nullptr, 8);
  ASSERT_TRUE(Await([] { return ::McpGetReplyRecord()->requestId == 8; }));
  // The list was asked for with no filter text, and its entry arrives in the same reply record.
  EXPECT_STREQ(::McpGetReplyRecord()->name, "G1");
  gMessage.clear();
  ::McpSetMessageCallback(HeardMessage);
  ::McpRequestMessages();
  EXPECT_TRUE(Await([] { return !gMessage.empty(); }));
  // No messages are set, so the realm sends its one welcome, which names the realm.
  EXPECT_EQ(gMessage, "Welcome to Local.");
  ::McpSetMessageCallback(nullptr);
  // A lost connection: the next poll says so with status 2.
  m_server.Stop();
  ASSERT_TRUE(Await([] { return ::McpPoll() == 0; }));
  EXPECT_EQ(::McpGetStatus(), 2u);
  EXPECT_EQ(::McpIsConnected(), 0u);
  ::McpDisconnect();
}

}  // namespace

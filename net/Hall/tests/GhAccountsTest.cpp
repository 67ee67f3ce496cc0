// The account exchanges of the client against the service's own code: both
// proofs are checked by the other side.
#include "net/Gh/GhAccounts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhSend.h"
#include "net/Hall/tests/GhWireSupport.h"

namespace {

std::string Hex(const u8* b, u32 n) {
  std::string s;
  // Two digits and the terminating zero.
  char t[3];
  for (u32 i = 0; i < n; ++i) {
    std::snprintf(t, sizeof(t), "%02x", b[i]);
    s += t;
  }
  return s;
}

TEST(GhAccounts, TheDigestKeepsItsOwnRules) {
  u8 empty[GH_HASH_SIZE];
  GhHashData("", 0, empty);
  EXPECT_EQ(Hex(empty, 20), "0123456789abcdeffedcba9876543210f0e1d2c3") << "the initial words, little-endian";
  // No length is appended: trailing zero bytes inside the block change nothing.
  u8 a[GH_HASH_SIZE], b[GH_HASH_SIZE], c[GH_HASH_SIZE];
  GhHashData("abc", 3, a);
  GhHashData("abc\0\0", 5, b);
  GhHashData("abd", 3, c);
  EXPECT_EQ(Hex(a, 20), Hex(b, 20));
  EXPECT_NE(Hex(a, 20), Hex(c, 20));
  EXPECT_NE(Hex(a, 20), Hex(empty, 20));
  // Blocks past the first count.
  std::string longer(130, 'x');
  u8 d[GH_HASH_SIZE], e[GH_HASH_SIZE];
  GhHashData(longer.data(), 130, d);
  // Index 129 lies in the third 64-byte block (64 + 64 + 2), so the digests differ only if the
  // short last block is hashed too.
  longer[129] = 'y';
  GhHashData(longer.data(), 130, e);
  EXPECT_NE(Hex(d, 20), Hex(e, 20));
  // The hash logon lower-cases the password first.
  u8 upper[GH_HASH_SIZE], lower[GH_HASH_SIZE];
  GhPasswordDigest("SeCrEt", upper);
  GhHashData("secret", 6, lower);
  EXPECT_EQ(Hex(upper, 20), Hex(lower, 20));
}

// Each test gets its own wire, with a fresh store and session, already greeted before the body
// runs.
class GhAccountsWire : public testing::Test {
 protected:
  void SetUp() override { w.Greet(); }
  // Starts a logon and runs it to its end.
  void Logon(const char* name, const char* password) {
    // The logons here end in 0, 1 or 2, so 0xFF still standing afterwards means that no result was
    // recorded.
    GhSetLogonResult(0xFF);
    // Drops the ids of the greeting and of earlier exchanges, so that a test can compare the whole
    // list with this logon's messages.
    w.sentIds.clear();
    GhLogon(name, password);
    w.Pump();
  }
  GhWire w;
};

TEST_F(GhAccountsWire, AnAccountIsCreatedAndLoggedOnWithBothProofsChecked) {
  // The wire's constructor set the kind to 0xFFFFFFFF; after the greeting the proof kind must be
  // in force, or the calls below would test something else.
  ASSERT_EQ(GhGetLogonKind(), GH_LOGON_PROOF);
  ASSERT_GT(GhCreateAccount("ana", "Hidden42"), 0u);
  w.Pump();
  // Success is 0, so the start value has to be something else to show that the poll wrote it.
  u32 code = 99;
  EXPECT_TRUE(GhPollCreateAccount(&code));
  EXPECT_EQ(code, 0u);
  EXPECT_STREQ(GhAccountsLastTrace(), "Account created");
  EXPECT_FALSE(GhAccountsHoldSecrets());
  Logon("ana", "hidden42");  // the proof upper-cases both texts
  EXPECT_TRUE(GhPollLogon());
  EXPECT_EQ(GhGetLogonResult(), 0u);
  EXPECT_STREQ(GhAccountsLastTrace(), "Logon Proof success") << "the client checked the service's proof";
  EXPECT_EQ(w.session->Account(), "ana") << "the service checked the client's";
  EXPECT_EQ(w.TakeStatus(), GH_STATUS_NONE);
  EXPECT_FALSE(GhAccountsHoldSecrets());
  // A second create of the same name is refused.
  GhCreateAccount("ANA", "other");
  w.Pump();
  GhPollCreateAccount(&code);
  // The variable still held 0 from the first create, so the 4 comes from this refusal. It also
  // shows that "ANA" and "ana" count as one name.
  EXPECT_EQ(code, 4u);
}

TEST_F(GhAccountsWire, FailedLogonsRecordTheirStatusAndWipeTheSecrets) {
  GhCreateAccount("bob", "Right1");
  w.Pump();
  // An unknown name and a wrong password end differently: result 1 against 2, each with its own
  // status.
  const struct {
    const char* name;
    const char* password;
    u32 status;
    u32 result;
  } cases[] = {{"nobody", "x", GH_STATUS_NO_ACCOUNT, 1}, {"bob", "Wrong1", GH_STATUS_BAD_PASSWORD, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GhResetReplies();
    Logon(c.name, c.password);
    EXPECT_EQ(w.TakeStatus(), c.status);
    EXPECT_EQ(GhGetLogonResult(), c.result);
    EXPECT_FALSE(GhAccountsHoldSecrets());
    // A failed logon must leave the session bound to no account.
    EXPECT_TRUE(w.session->Account().empty());
  }
}

// Here the verifier is computed by the store from the plain password, not by the client, so a
// logon passes only if both sides derive the same value, including how they treat upper and lower
// case.
TEST_F(GhAccountsWire, AnAccountTheStoreMadeLogsOnAsTheClientProves) {
  std::string error;
  ASSERT_TRUE(w.store.AddAccount("Dan", "Lantern9", &error)) << error;
  const struct {
    const char* name;
    const char* password;
    u32 result;
  } cases[] = {{"dan", "Lantern8", 2}, {"dan", "lantern9", 0}, {"DAN", "LANTERN9", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.password);
    // A new session per case, so that an account bound by an earlier success cannot satisfy the
    // check on Account().
    w.Reconnect();
    GhResetReplies();
    Logon(c.name, c.password);
    EXPECT_EQ(GhGetLogonResult(), c.result);
    // The session reports the name as the store spells it, "Dan", whatever case the client typed.
    EXPECT_EQ(w.session->Account(), c.result ? "" : "Dan");
    w.TakeStatus();
  }
  // A password the store set is the one that passes.
  ASSERT_TRUE(w.store.SetPassword("dan", "Changed2", &error)) << error;
  w.Reconnect();
  Logon("dan", "Lantern9");
  EXPECT_EQ(GhGetLogonResult(), 2u);
  GhResetReplies();
  // Sent on the same connection as the failure above: a wrong password does not use up the
  // session.
  Logon("dan", "changed2");
  EXPECT_EQ(GhGetLogonResult(), 0u);
}

TEST_F(GhAccountsWire, AnOldAccountIsUpgradedOnItsWayToTheLogon) {
  w.shared.AddLegacyAccount("cid", "Old-Pass");
  Logon("cid", "Old-Pass");
  // The first 0x53 is answered with the demand for an upgrade, 0x57 and 0x58 carry the upgrade
  // out, and then the logon starts over with 0x53 and ends with the proof in 0x54.
  EXPECT_EQ(w.sentIds, (std::vector<u8>{0x53, 0x57, 0x58, 0x53, 0x54}));
  EXPECT_EQ(GhGetLogonResult(), 0u);
  EXPECT_EQ(w.TakeStatus(), GH_STATUS_NONE);
  EXPECT_EQ(w.session->Account(), "cid");
  EXPECT_TRUE(w.shared.legacy.empty()) << "the old form is gone once upgraded";
  HallAccount kept;
  EXPECT_TRUE(w.store.FindAccount("cid", &kept));
  EXPECT_FALSE(GhAccountsHoldSecrets());
}

// The client upgrades at most once per logon. Without that limit a service that repeats its demand
// would keep it going round for ever.
TEST_F(GhAccountsWire, ASecondUpgradeDemandEndsTheLogonWithNothingSent) {
  w.shared.AddLegacyAccount("dee", "pw");
  // The service keeps asking for an upgrade.
  w.rewrite = [](u8 id, std::vector<u8>* p) {
    // Overwrites the code at the start of each 0x53 reply, so even the logon after the upgrade is
    // told to upgrade.
    if (id == 0x53) KStore32(p->data(), GH_ACCOUNT_NEEDS_UPGRADE);
    return true;
  };
  Logon("dee", "pw");
  // The list stops at the second 0x53: no second 0x57 and no proof.
  EXPECT_EQ(w.sentIds, (std::vector<u8>{0x53, 0x57, 0x58, 0x53}));
  EXPECT_EQ(w.TakeStatus(), GH_STATUS_ABORTED);
  EXPECT_FALSE(GhAccountsHoldSecrets());
}

TEST_F(GhAccountsWire, AWrongUpgradePasswordAndAForgedServerProofFail) {
  w.shared.AddLegacyAccount("eve", "right");
  Logon("eve", "wrong");
  EXPECT_EQ(GhGetLogonResult(), 2u);
  EXPECT_EQ(w.TakeStatus(), GH_STATUS_BAD_PASSWORD);
  EXPECT_EQ(std::string(GhAccountsLastTrace()), "Upgrade Proof Failed: Invalid password during logon");
  GhResetReplies();
  GhCreateAccount("fay", "pw1");
  w.Pump();
  w.rewrite = [](u8 id, std::vector<u8>* p) {
    // One flipped bit in the service's 0x54 reply stands for a service that does not know the
    // verifier.
    if (id == 0x54) (*p)[10] ^= 1;
    return true;
  };
  Logon("fay", "pw1");
  EXPECT_EQ(w.TakeStatus(), GH_STATUS_ABORTED);
  // Still the value Logon put there: the client gave up without recording a result, although the
  // password was right.
  EXPECT_EQ(GhGetLogonResult(), 0xFFu);
  EXPECT_FALSE(GhAccountsHoldSecrets());
}

TEST_F(GhAccountsWire, APasswordIsChangedThroughTheProof) {
  GhCreateAccount("gus", "first");
  w.Pump();
  // The rows build on each other. The first makes "second" the password, the next shows that
  // "first" no longer works and changes nothing, and the last needs "second" to be still in force.
  const struct {
    const char* old;
    const char* next;
    u32 status;
  } cases[] = {{"first", "second", GH_STATUS_NONE}, {"first", "third", GH_STATUS_BAD_PASSWORD}, {"second", "third", GH_STATUS_NONE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.next);
    GhResetReplies();
    GhChangePassword("gus", c.old, c.next);
    w.Pump();
    u32 code = 0;
    EXPECT_TRUE(GhPollChangePassword(&code));
    // Here 1 means success, the reverse of account creation, where 0 does.
    EXPECT_EQ(code, c.status == GH_STATUS_NONE ? 1u : 0u) << "the result the front end reads";
    EXPECT_EQ(w.TakeStatus(), c.status);
    EXPECT_FALSE(GhAccountsHoldSecrets());
  }
  GhResetReplies();
  Logon("gus", "third");
  EXPECT_EQ(GhGetLogonResult(), 0u);
}

TEST_F(GhAccountsWire, AnUnknownLogonKindSendsNothing) {
  // Set after the greeting in SetUp, whose messages are then cleared from the list below.
  GhSetLogonKind(2);
  w.sentIds.clear();
  // A return of 0 means that nothing was sent; each of the three calls must refuse by itself.
  EXPECT_EQ(GhLogon("ana", "x"), 0u);
  EXPECT_EQ(GhCreateAccount("ana", "x"), 0u);
  EXPECT_EQ(GhChangePassword("ana", "x", "y"), 0u);
  EXPECT_TRUE(w.sentIds.empty());
}

TEST_F(GhAccountsWire, TheHashLogonServesAccountsOfTheOldForm) {
  // Overrides the kind that the greeting left, so the create and both logons go by the digest
  // instead of the proof.
  GhSetLogonKind(GH_LOGON_HASH);
  GhCreateAccount("hal", "Mixed");
  w.Pump();
  u32 code = 9;
  EXPECT_TRUE(GhPollCreateAccount(&code));
  EXPECT_EQ(code, 0u);
  Logon("hal", "MIXED");  // lower-cased before the digest
  EXPECT_TRUE(GhPollLogon());
  EXPECT_EQ(GhGetLogonResult(), 0u);
  GhResetReplies();
  Logon("hal", "other");
  EXPECT_EQ(GhGetLogonResult(), 2u);
  EXPECT_EQ(w.TakeStatus(), GH_STATUS_BAD_PASSWORD);
}

// A reply that never comes ends the wait after 45000 ms of the tick.
u64 gFakeNow = 0;
// Each reading moves the time on by 500 ms, so a loop that watches the clock gets through 45000 ms
// in about 90 readings without really waiting.
u64 FakeClock() { return gFakeNow += 500; }

TEST_F(GhAccountsWire, NoReplyWithinTheWaitRecordsTheTimeOut) {
  // Returning false drops every reply before the client sees it.
  w.rewrite = [](u8, std::vector<u8>*) { return false; };
  PlatSetClockSource(FakeClock);
  GhClearReply(0x40);
  GhSendMessage(0x40, nullptr, 0);
  w.Pump();
  // The clock runs on with every reading, so the wait is measured from here and not from zero.
  const u64 start = gFakeNow;
  EXPECT_EQ(GhWaitReply(0x40), 0u);
  // The clock source outlives the test, so the real one is put back as soon as the wait is over.
  PlatSetClockSource(nullptr);
  EXPECT_EQ(w.TakeStatus(), GH_STATUS_TIMED_OUT);
  EXPECT_GE(gFakeNow - start, GH_REPLY_WAIT_MS);
  // The margin of 2000 ms allows four readings beyond the limit.
  EXPECT_LT(gFakeNow - start, GH_REPLY_WAIT_MS + 2000);
}

}  // namespace

// The realm list the launcher keeps from the service's reply: ordinal order,
// the 511 cap, and entries that are broken or run past the record.
#include "VqLaunch/Src/RealmList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqTest.h"

namespace {

// One realm as a test writes it: Reply packs these into the bytes that RealmListTakeReply reads,
// and Names reads the kept list back for comparison.
struct Entry {
  std::string name, description;
};

// Lays out an eight-byte head with the count at offset 4, then for each entry four 0xEE bytes and
// two NUL-terminated texts. The count is the caller's own and need not match the entries: "Only"
// and "one" with 5 claimed give 8 + 4 + 5 + 4 = 21 bytes that hold one realm.
std::vector<u8> Reply(u32 claimed, const std::vector<Entry>& entries) {
  std::vector<u8> r(8, 0);
  KStore32(r.data() + 4, claimed);
  for (const Entry& e : entries) {
    r.insert(r.end(), 4, 0xEE);
    r.insert(r.end(), e.name.begin(), e.name.end());
    r.push_back(0);
    r.insert(r.end(), e.description.begin(), e.description.end());
    r.push_back(0);
  }
  return r;
}

// Counting from 1000 keeps the names at four digits, so ordinal order is also the order of making;
// r10 would otherwise sort before r2.
std::vector<Entry> Many(u32 n) {
  std::vector<Entry> v;
  for (u32 i = 0; i < n; ++i) v.push_back({"r" + std::to_string(1000 + i), "d"});
  return v;
}

std::vector<std::string> Names() {
  std::vector<std::string> v;
  // The index is signed because the count is -1 without a reply; the loop then runs zero times and
  // the result is empty.
  for (i32 i = 0; i < RealmListCount(); ++i) v.push_back(RealmListName(i));
  return v;
}

class RealmList : public testing::Test {
 protected:
  void SetUp() override {
    LogSetPrefix("Vq");
    LogManagerStart();
  }
  void TearDown() override {
    RealmListFree();
    LogManagerStop();
  }
  vqtest::TempRoot m_root;
};

TEST_F(RealmList, RepliesAreKeptInOrdinalOrderWithoutWhatIsBroken) {
  std::vector<u8> cut = Reply(2, {{"Local", "here"}, {"Far", "away"}});
  cut.resize(cut.size() - 3);  // the second description runs past the record
  const struct {
    const char* what;
    std::vector<u8> reply;
    i32 count;
    std::vector<std::string> first;
  } cases[] = {
      {"none", Reply(0, {}), 0, {}},
      {"ordinal order", Reply(3, {{"Zeta", "z"}, {"Local", "l"}, {"alpha", "a"}}), 3, {"Local", "Zeta", "alpha"}},
      {"more claimed than sent", Reply(5, {{"Only", "one"}}), 1, {"Only"}},
      {"an entry lacking a text", Reply(3, {{"A", "a"}, {"", "nameless"}, {"C", ""}}), 1, {"A"}},
      {"an entry past the record", cut, 1, {"Local"}},
      {"512 realms", Reply(512, Many(512)), 511, {"r1000", "r1001"}},
      {"a count past any list", Reply(0xFFFFFFFFu, Many(600)), 511, {"r1000"}},
      {"a record under its head", std::vector<u8>(7, 0), -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A reply replaces the list before it: the case after the three ordered realms expects a count
    // of 1.
    RealmListTakeReply(c.reply.data(), static_cast<u32>(c.reply.size()));
    EXPECT_EQ(RealmListCount(), c.count);
    const std::vector<std::string> names = Names();
    ASSERT_GE(names.size(), c.first.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.first.size()), c.first);
  }
  LogFlush();
  const std::string log = vqtest::GameLogText(m_root.Path());
  EXPECT_NE(log.find("Launcher: realms 3"), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: realm entry 1 lacks a text, skipped"), std::string::npos) << log;
  EXPECT_NE(log.find("Launcher: realm entry 1 runs past the list"), std::string::npos) << log;
}

TEST_F(RealmList, NoReplyAndMissingEntriesNeverHalt) {
  const std::vector<u8> reply = Reply(2, {{"Local", "the local realm"}, {"beta", "b"}});
  RealmListTakeReply(reply.data(), static_cast<u32>(reply.size()));
  EXPECT_STREQ(RealmListDescription(0), "the local realm");
  // Lookup ignores case but wants the whole name. The ordering does not ignore case: capitals come
  // first, which puts Local at index 0 ahead of beta.
  EXPECT_TRUE(RealmListContains("LOCAL"));
  EXPECT_TRUE(RealmListContains("Beta"));
  EXPECT_FALSE(RealmListContains("Loca"));
  EXPECT_FALSE(RealmListContains(nullptr));
  for (i32 index : {-1, 2, 600}) {
    EXPECT_STREQ(RealmListName(index), "") << index;
    EXPECT_STREQ(RealmListDescription(index), "") << index;
  }
  RealmListTakeReply(nullptr, 0);
  // -1 sets a missing reply apart from a reply with no realms, which counts 0.
  EXPECT_EQ(RealmListCount(), -1);
  EXPECT_FALSE(RealmListContains("Local")) << "no reply lists nothing";
}

}  // namespace

// The service's news: merging replies, the current items and the cache.
#include "net/Gh/GhNews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqTest.h"
#include "net/Gh/CACHE.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhSend.h"

namespace {

std::vector<std::string> gShown;
// An item is noted as its stamp and its text, such as "30 thirty", so order and content are
// compared at once.
void Shown(u32 stamp, const char* text) { gShown.push_back(std::to_string(stamp) + " " + text); }
u32 gBegun = 0;
void Begun() { ++gBegun; }

std::vector<u8> gSent;
i32 Capture(const u8* frame, u32 length) {
  gSent.assign(frame, frame + length);
  return static_cast<i32>(length);
}

struct Entry {
  u32 stamp;
  std::string text;
};

// Lays out a reply: the count in byte 0, four bytes left zero, the oldest stamp at 5 and the
// newest at 9, then from 13 on each entry as a stamp and an ended text. The count is passed apart
// from the entries so a test can make them disagree.
std::vector<u8> Reply(u8 count, u32 oldest, u32 newest, const std::vector<Entry>& entries) {
  std::vector<u8> p(13);
  p[0] = count;
  KStore32(p.data() + 5, oldest);
  KStore32(p.data() + 9, newest);
  for (const Entry& e : entries) {
    u8 stamp[4];
    KStore32(stamp, e.stamp);
    p.insert(p.end(), stamp, stamp + 4);
    p.insert(p.end(), e.text.begin(), e.text.end());
    p.push_back(0);
  }
  return p;
}

class GhNews : public testing::Test {
 protected:
  // The path is set before the cache opens, so each test works on a file in its own directory.
  void SetUp() override {
    GhStatusInit();
    GhCacheSetPath((m_dir.Path() + "/ghcache.dat").c_str());
    GhCacheOpen();
    GhSetSendHook(Capture);
    GhSetNewsClassic(true);
    gShown.clear();
    gBegun = 0;
  }
  // The news ends while the cache is still open, and the path goes back to null after the close.
  void TearDown() override {
    GhEndNews();
    GhSetSendHook(nullptr);
    GhCacheClose();
    GhCacheSetPath(nullptr);
    GhStatusShutdown();
  }
  void Take(const std::vector<u8>& p) { GhOnNewsReply(p.data(), static_cast<u32>(p.size())); }
  // The first value of the request lies behind the 4 header bytes. If too little was sent the
  // result is 0xFFFFFFFF, which no test expects.
  u32 AskedNewest() const { return gSent.size() >= 8 ? KLoad32(gSent.data() + 4) : 0xFFFFFFFF; }
  vqtest::TempDir m_dir;
};

TEST_F(GhNews, RepliesMergeIntoTheCurrentItemsAndTheCacheKeepsThem) {
  GhBeginNews(Shown, Begun);
  EXPECT_EQ(AskedNewest(), 0u);
  // The entries come in mixed order and are shown newest first.
  Take(Reply(3, 0, 30, {{10, "ten"}, {30, "thirty"}, {20, "twenty"}}));
  EXPECT_EQ(gShown, (std::vector<std::string>{"30 thirty", "20 twenty", "10 ten"}));
  // A message of the day is shown at once and never stored; a known stamp
  // takes the new text; the oldest value ends what is current.
  gShown.clear();
  // Oldest 15 drops the item with stamp 10, stamp 20 takes its new text, and stamp 0 is shown but
  // not counted. Two items are left.
  Take(Reply(2, 15, 40, {{0, "motd"}, {20, "twenty again"}}));
  EXPECT_EQ(gShown, (std::vector<std::string>{"0 motd", "30 thirty", "20 twenty again"}));
  EXPECT_EQ(GhNewsCount(), 2u);
  EXPECT_EQ(gBegun, 2u);
  GhEndNews();
  // The next start shows the cached items and asks only for newer ones.
  gShown.clear();
  GhBeginNews(Shown, nullptr);
  EXPECT_EQ(gShown, (std::vector<std::string>{"30 thirty", "20 twenty again"}));
  // It asks from 40, the newest value of the last reply, although the newest item kept has stamp
  // 30.
  EXPECT_EQ(AskedNewest(), 40u);
  EXPECT_FALSE(GhSetNewsClassic(false)) << "the cache name stays while the news runs";
}

TEST_F(GhNews, EntriesThatDoNotFitTheReplyEndIt) {
  GhBeginNews(Shown, nullptr);
  // The count says 200 but two entries follow; both are kept and reading stops at the end of the
  // payload.
  std::vector<u8> p = Reply(200, 0, 9, {{5, "five"}, {6, "six"}});
  Take(p);
  EXPECT_EQ(GhNewsCount(), 2u) << "an announced count past the entries ends at the payload";
  // Stamp 7 is whole and is kept. Stamp 8 has a text without a zero and is dropped, so the count
  // goes from 2 to 3.
  std::vector<u8> cut = Reply(2, 0, 9, {{7, "seven"}});
  cut.insert(cut.end(), {8, 0, 0, 0, 'e', 'i'});  // no end inside the payload
  Take(cut);
  EXPECT_EQ(GhNewsCount(), 3u);
  // Five bytes are shorter than the 13-byte header.
  const u8 tiny[5] = {1, 0, 0, 0, 0};
  EXPECT_EQ(GhOnNewsReply(tiny, sizeof(tiny)), 0u);
}

TEST_F(GhNews, OnlyTheNewest256ItemsAreKept) {
  GhBeginNews(nullptr, nullptr);
  // The count is a single byte, so 400 items need two replies. They carry stamps 1 to 400, of
  // which 256 stay.
  for (u32 round = 0; round < 2; ++round) {
    std::vector<Entry> entries;
    for (u32 i = 1; i <= 200; ++i) entries.push_back({round * 200 + i, "item"});
    Take(Reply(200, 0, round * 200 + 200, entries));
  }
  EXPECT_EQ(GhNewsCount(), GH_NEWS_MAX_ITEMS);
  GhEndNews();
  GhBeginNews(nullptr, nullptr);
  EXPECT_EQ(GhNewsCount(), GH_NEWS_MAX_ITEMS) << "and the cache read them back";
}

TEST_F(GhNews, ACachedFileOutOfItsLayoutIsIgnored) {
  // The cached layout is the newest value, the item count, then each item as a stamp and an ended
  // text. Stamps may repeat but not decrease, so 1, 1, 2 is accepted.
  auto file = [](u32 newest, std::vector<Entry> items, u32 count) {
    std::vector<u8> b(8);
    KStore32(b.data(), newest);
    KStore32(b.data() + 4, count);
    for (const Entry& e : items) {
      u8 s[4];
      KStore32(s, e.stamp);
      b.insert(b.end(), s, s + 4);
      b.insert(b.end(), e.text.begin(), e.text.end());
      b.push_back(0);
    }
    return b;
  };
  const struct {
    const char* what;
    std::vector<u8> bytes;
    bool taken;
  } cases[] = {
      {"in order", file(9, {{1, "a"}, {1, "b"}, {2, "c"}}, 3), true},
      {"stamps that decrease", file(9, {{2, "a"}, {1, "b"}}, 2), false},
      {"over 256 items", file(9, {}, 257), false},
      {"a text past 1023", file(9, {{1, std::string(1024, 'x')}}, 1), false},
      {"a count past the bytes", file(9, {{1, "a"}}, 2), false},
      {"a text without its end", std::vector<u8>{9, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'a'}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GhNewsLoadBytes(c.bytes.data(), static_cast<u32>(c.bytes.size())), c.taken);
    // The first case leaves 9 as the newest value, so the 0 after the second shows that a refused
    // load clears what was there.
    EXPECT_EQ(GhNewsNewest(), c.taken ? 9u : 0u);
  }
}

}  // namespace

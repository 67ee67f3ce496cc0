// The service's news.
#include "net/Gh/GhNews.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "net/Gh/CACHE.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhSend.h"

namespace {

// One byte of the 1024 is left for the terminator, so a text holds at most 1023 characters.
constexpr u32 kTextMax = GH_NEWS_TEXT - 1;
// Entry count in byte 0, oldest current stamp at 5 and newest stamp at 9; the entries start at 13.
constexpr u32 kReplyFixed = 13;

struct Item {
  u32 word;
  u32 stamp;
  std::string text;
};

// Items stay sorted by rising stamp. Those before firstCurrent are older than the service's oldest
// current stamp and are not counted, saved or handed out. The lock is recursive because
// GhBeginNews holds it while GhNewsLoadBytes takes it again, and because the callbacks run under
// it and may ask for the count.
struct News {
  std::recursive_mutex lock;
  bool started = false;
  GhNewsItemFn item = nullptr;
  GhNewsBeginFn begin = nullptr;
  std::vector<Item> items;
  u32 firstCurrent = 0;
  u32 newest = 0;
  bool classic = false;
};

News& N() {
  static News n;
  return n;
}

// Runs with the lock held and goes from the newest current item back to the oldest.
void Notify(News& n) {
  if (n.begin) n.begin();
  if (!n.item) return;
  for (size_t i = n.items.size(); i-- > n.firstCurrent;) n.item(n.items[i].stamp, n.items[i].text.c_str());
}

// Only the newest 256 current items are stored.
void SaveCache(News& n) {
  // Layout: newest stamp, item count, then for each item a 4-byte stamp and its zero-terminated
  // text. GhNewsLoadBytes reads the same.
  std::vector<u8> out(8);
  size_t from = n.firstCurrent;
  if (n.items.size() - from > GH_NEWS_MAX_ITEMS) from = n.items.size() - GH_NEWS_MAX_ITEMS;
  KStore32(out.data(), n.newest);
  KStore32(out.data() + 4, static_cast<u32>(n.items.size() - from));
  for (size_t i = from; i < n.items.size(); ++i) {
    if (n.items[i].text.size() > kTextMax) return;
    u8 stamp[4];
    KStore32(stamp, n.items[i].stamp);
    out.insert(out.end(), stamp, stamp + 4);
    out.insert(out.end(), n.items[i].text.begin(), n.items[i].text.end());
    out.push_back(0);
  }
  const u64 now = GhTimeFromNow(0);
  GhCacheWrite(GhNewsCacheName(), out.data(), static_cast<u32>(out.size()), &now, 0xFFFFFFFF, 0xFFFFFFFF);
}

void LoadCache(News& n) {
  u64 fileTime = 0;
  void* data = nullptr;
  u32 size = 0;
  if (GhCacheRead(GhNewsCacheName(), &fileTime, &data, &size) && data) {
    GhNewsLoadBytes(static_cast<const u8*>(data), size);
    GhCacheFree(data);
    if (!n.items.empty() || n.newest) Notify(n);
  }
}

}  // namespace

bool GhNewsLoadBytes(const u8* data, u32 size) {
  News& n = N();
  std::lock_guard<std::recursive_mutex> hold(n.lock);
  // The table is emptied first and the new list built aside, so a file that breaks off halfway
  // leaves no partial table.
  n.items.clear();
  n.newest = 0;
  n.firstCurrent = 0;
  if (!data || size < 8) return false;
  const u32 count = KLoad32(data + 4);
  if (count > GH_NEWS_MAX_ITEMS) return false;
  std::vector<Item> items;
  u32 at = 8;
  for (u32 i = 0; i < count; ++i) {
    // at never passes size, so the subtraction cannot wrap.
    if (size - at < 4) return false;
    const u32 stamp = KLoad32(data + at);
    at += 4;
    const void* end = std::memchr(data + at, 0, size - at);
    if (!end) return false;
    const u32 length = static_cast<u32>(static_cast<const u8*>(end) - (data + at));
    // Stamps may repeat but not fall, since the insertion in GhOnNewsReply relies on the order.
    if (length > kTextMax || (!items.empty() && stamp < items.back().stamp)) return false;
    items.push_back(Item{0, stamp, std::string(reinterpret_cast<const char*>(data + at), length)});
    at += length + 1;
  }
  n.items = std::move(items);
  n.newest = KLoad32(data);
  return true;
}

u32 GhNewsCount() {
  News& n = N();
  std::lock_guard<std::recursive_mutex> hold(n.lock);
  return static_cast<u32>(n.items.size() - n.firstCurrent);
}

u32 GhNewsNewest() {
  News& n = N();
  std::lock_guard<std::recursive_mutex> hold(n.lock);
  return n.newest;
}

bool GhSetNewsClassic(bool classic) {
  News& n = N();
  std::lock_guard<std::recursive_mutex> hold(n.lock);
  // A change while started would save one table under the other cache name.
  if (n.started) return false;
  n.classic = classic;
  return true;
}

const char* GhNewsCacheName() { return N().classic ? "GHNews-VqCL" : "GHNews-VqEX"; }

// Cached items are handed out before the request leaves. The request carries the cached newest
// stamp, or 0 when no cache could be read.
u32 GhBeginNews(GhNewsItemFn item, GhNewsBeginFn begin) {
  News& n = N();
  u8 payload[4];
  {
    std::lock_guard<std::recursive_mutex> hold(n.lock);
    n.started = true;
    n.item = item;
    n.begin = begin;
    n.items.clear();
    n.newest = 0;
    n.firstCurrent = 0;
    LoadCache(n);
    KStore32(payload, n.newest);
  }
  GhSendMessage(0x46, payload, sizeof(payload));
  return 1;
}

u32 GhEndNews() {
  News& n = N();
  std::lock_guard<std::recursive_mutex> hold(n.lock);
  n.item = nullptr;
  n.begin = nullptr;
  n.items.clear();
  n.firstCurrent = 0;
  n.started = false;
  return 1;
}

// Merges the entries into the table, drops what is out of date, saves, then hands out the whole
// current list again, not just what arrived.
u32 GhOnNewsReply(const u8* p, u32 length) {
  News& n = N();
  std::lock_guard<std::recursive_mutex> hold(n.lock);
  if (length < kReplyFixed) {
    GhLogPrintf("refused a news reply of %u bytes", length);
    return 0;
  }
  const u32 entries = p[0];
  u32 at = kReplyFixed;
  for (u32 e = 0; e < entries; ++e) {
    // An entry that does not end inside the payload ends the reply.
    if (length - at < 4) break;
    const void* end = std::memchr(p + at + 4, 0, length - at - 4);
    if (!end) break;
    const u32 stamp = KLoad32(p + at);
    const char* text = reinterpret_cast<const char*>(p + at + 4);
    at = static_cast<u32>(static_cast<const u8*>(end) - p) + 1;
    std::string cut(text, strnlen(text, kTextMax));
    // Stamp 0 marks the message of the day, which is passed on at once and never stored.
    if (stamp == 0) {
      if (n.item) n.item(0, cut.c_str());
      continue;
    }
    // With stamps 10, 20, 30, a new 20 stops at i = 2 and replaces the text at index 1; a 25 also
    // stops at 2 and is inserted there.
    size_t i = n.items.size();
    while (i > 0 && n.items[i - 1].stamp > stamp) --i;
    if (i > 0 && n.items[i - 1].stamp == stamp) {
      n.items[i - 1].text = std::move(cut);
      n.items[i - 1].word = 0;
    } else {
      n.items.insert(n.items.begin() + static_cast<std::ptrdiff_t>(i), Item{0, stamp, std::move(cut)});
    }
  }
  const u32 oldest = KLoad32(p + 5);
  u32 first = 0;
  while (first < n.items.size() && n.items[first].stamp < oldest) ++first;
  n.firstCurrent = first;
  // Only the newest 256 are kept.
  if (n.items.size() - n.firstCurrent > GH_NEWS_MAX_ITEMS) {
    // With 300 items and firstCurrent 10, 290 are current, so the first 44 go. That always takes
    // the outdated ones too, hence firstCurrent 0.
    n.items.erase(n.items.begin(), n.items.end() - GH_NEWS_MAX_ITEMS);
    n.firstCurrent = 0;
  }
  n.newest = KLoad32(p + 9);
  SaveCache(n);
  Notify(n);
  return 1;
}

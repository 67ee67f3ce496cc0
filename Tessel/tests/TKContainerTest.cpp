#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Tessel/KMem.h"
#include "Tessel/TKArray.h"
#include "Tessel/TKHashTable.h"
#include "Tessel/TKList.h"

namespace {

struct Item {
  int value = 0;
  TKLink link;  // not at offset 0, so the offset is exercised
};
using ItemList = TKList<Item, offsetof(Item, link)>;

std::vector<int> Values(const ItemList& list) {
  std::vector<int> out;
  for (Item* i = list.Head(); i; i = list.Next(i)) out.push_back(i->value);
  return out;
}

// The terminator of an empty list points at itself and carries its own end marker.
void ExpectEmpty(const ItemList& list) {
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.Head(), nullptr);
}

TEST(TKList, LinkTypesPlaceRecordsAndRelinkingMovesThem) {
  ItemList list;
  ExpectEmpty(list);
  Item a, b, c, d;
  a.value = 1, b.value = 2, c.value = 3, d.value = 4;
  list.LinkNode(&a, TKLINK_BEFORE);  // no existing record: the tail
  list.LinkNode(&b, TKLINK_BEFORE);
  list.LinkNode(&c, TKLINK_AFTER);  // no existing record: the head
  EXPECT_EQ(Values(list), (std::vector<int>{3, 1, 2}));
  list.LinkNode(&d, TKLINK_AFTER, &a);
  EXPECT_EQ(Values(list), (std::vector<int>{3, 1, 4, 2}));
  list.LinkNode(&c, TKLINK_BEFORE, &b);  // already linked: moved
  EXPECT_EQ(Values(list), (std::vector<int>{1, 4, 3, 2}));
  list.LinkNode(&b, 7, &a);  // any type but 1 links before
  EXPECT_EQ(Values(list), (std::vector<int>{2, 1, 4, 3}));

  // A record moves between lists by linking it into the other one.
  ItemList other;
  other.LinkNode(&d, TKLINK_BEFORE);
  EXPECT_EQ(Values(list), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(Values(other), (std::vector<int>{4}));

  list.UnlinkNode(&a);
  EXPECT_FALSE(list.IsLinked(&a));
  EXPECT_EQ(a.link.prev, nullptr);
  EXPECT_EQ(a.link.next, 0u);
  list.UnlinkNode(&a);  // unlinking twice is harmless
  EXPECT_EQ(Values(list), (std::vector<int>{2, 3}));
  list.UnlinkAll();
  ExpectEmpty(list);
  EXPECT_FALSE(list.IsLinked(&b));
  EXPECT_FALSE(list.IsLinked(&c));

  // Unlinking the only record restores the empty list, and it stays usable.
  other.UnlinkNode(&d);
  ExpectEmpty(other);
  other.LinkNode(&d, TKLINK_AFTER);
  EXPECT_EQ(Values(other), (std::vector<int>{4}));
  other.UnlinkAll();
}

TEST(TKList, NewAndDeleteNodeUseTheHeapsUnderTheTypeName) {
  ItemList list;
  Item* x = list.NewNode(TKLINK_BEFORE);
  Item* y = list.NewNode(TKLINK_BEFORE, 100);
  Item* z = list.NewNode(TKLINK_AFTER);
  x->value = 1, y->value = 2, z->value = 3;
  EXPECT_EQ(Values(list), (std::vector<int>{3, 1, 2}));
  EXPECT_GE(KMemGetSize(y, __FILE__, __LINE__), static_cast<i32>(sizeof(Item) + 100));
  EXPECT_EQ(KMemGetHeapByPtr(x), KMemGetHeapByCaller(TKTypeName<Item>(), TK_LINE_OBJECT));
  EXPECT_STREQ(TKTypeName<Item>(), "Item");
  EXPECT_EQ(list.DeleteNode(x), y);
  EXPECT_EQ(list.DeleteNode(y), nullptr);
  EXPECT_EQ(Values(list), (std::vector<int>{3}));
  list.DeleteNode(z);
  ExpectEmpty(list);
}

TEST(TKGrowableArray, GrowthStepsFollowTheRequest) {
  struct Case {
    u32 step;
    std::vector<u32> requests;
    std::vector<u32> capacities;
  };
  const Case cases[] = {
      {0, {1, 3, 5, 100, 300}, {1, 4, 8, 128, 320}},  // largest power of two not above the request, capped at 64
      {16, {1, 17}, {16, 32}},
  };
  for (const Case& c : cases) {
    TKGrowableArray<u32, 64> a(c.step);
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
      a.SetCount(c.requests[i]);
      EXPECT_EQ(a.Capacity(), c.capacities[i]) << c.requests[i];
      EXPECT_EQ(a.Count(), c.requests[i]);
    }
  }
  TKGrowableArray<u8, 256> bytes;
  for (u32 i = 0; i < 1000; ++i) bytes.Append(static_cast<u8>(i));
  EXPECT_EQ(bytes.Capacity(), 1024u);
  for (u32 i = 0; i < 1000; ++i) ASSERT_EQ(bytes[i], static_cast<u8>(i));  // contents survive every move
}

struct Game : TKHashObject<HASHKEY_NONE> {
  int number = 0;
};
struct Name : TKHashObject<HASHKEY_STRI> {
  int value = 0;
};

// A table whose collision bookkeeping tests can watch.
template <typename T, typename K>
struct Table : TKHashTable<T, K> {
  using TKHashTable<T, K>::BucketCount;
};

TEST(TKHashTable, FindNewDeleteAndClear) {
  TKHashTable<Game, HASHKEY_NONE> table;
  EXPECT_EQ(table.Find(5), nullptr);  // no buckets yet
  Game* a = table.New(5);
  Game* b = table.New(9);  // same bucket as 5 with 4 buckets
  Game* c = table.New(5);
  a->number = 1, b->number = 2, c->number = 3;
  EXPECT_EQ(table.BucketCount(), 4u);
  EXPECT_EQ(table.Find(5), a);  // the first with that hash
  EXPECT_EQ(table.Find(9), b);
  EXPECT_EQ(table.Find(13), nullptr);
  std::vector<int> order;
  for (Game* g = table.Head(); g; g = table.Next(g)) order.push_back(g->number);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  table.Delete(a);
  EXPECT_EQ(table.Find(5), c);
  table.Clear();
  EXPECT_EQ(table.Head(), nullptr);
  EXPECT_EQ(table.BucketCount(), 0u);
  EXPECT_EQ(table.Find(9), nullptr);
  Game* d = table.New(9);
  EXPECT_EQ(table.Find(9), d);
}

TEST(TKHashTable, StringKeysIgnoreCase) {
  TKHashTable<Name, HASHKEY_STRI> table;
  Name* n = table.NewKey("PlayerOne");
  n->value = 7;
  table.NewKey("Other")->value = 8;
  ASSERT_EQ(table.FindKey("playerone"), n);
  EXPECT_STREQ(n->GetKey(), "PlayerOne");
  EXPECT_EQ(table.FindKey("PLAYERONE")->value, 7);
  EXPECT_EQ(table.FindKey("PlayerTwo"), nullptr);
  // Same hash, different text: the key decides.
  Name* forged = table.New(KStrHash("PlayerOne", 0, 0));
  forged->SetKey("Somebody");
  EXPECT_EQ(table.FindKey("playerone"), n);
}

TEST(TKHashTable, DoublesWhenACollisionChainRaisesTheScoreAndStopsAt1024) {
  Table<Game, HASHKEY_NONE> table;
  // Hashes that are all 0 modulo 1024 land in one bucket at every size.
  u32 next = 0;
  auto insert = [&] { table.New(next++ * 1024); };
  std::vector<u32> counts;
  for (int i = 0; i < 200; ++i) {
    insert();
    if (counts.empty() || counts.back() != table.BucketCount()) counts.push_back(table.BucketCount());
  }
  EXPECT_EQ(counts.front(), 4u);
  EXPECT_EQ(counts.back(), 1024u);
  for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_EQ(counts[i], counts[i - 1] * 2);
  // Every record is still found after the moves.
  for (u32 i = 0; i < next; ++i) ASSERT_NE(table.Find(i * 1024), nullptr) << i;

  // The score falls by 3 per insertion and grows by the chain's length: with
  // chains of at most 2 records the table never grows.
  Table<Game, HASHKEY_NONE> spread;
  for (u32 i = 0; i < 8; ++i) spread.New(i);
  EXPECT_EQ(spread.BucketCount(), 4u);
  // One chain in bucket 0: the scores after each insertion run 0, 1, 2, 3, 4,
  // 6, 9, 13; the ninth insertion passes 13 and doubles the table.
  Table<Game, HASHKEY_NONE> first;
  for (u32 i = 0; i < 8; ++i) first.New(i * 4);
  EXPECT_EQ(first.BucketCount(), 4u);
  first.New(32);
  EXPECT_EQ(first.BucketCount(), 8u);
}

struct Tracked : TKHashObject<HASHKEY_NONE> {
  static int live;
  Tracked() { ++live; }
  ~Tracked() { --live; }
  u8 payload[24];
};
int Tracked::live = 0;

TEST(TKHashTableReuse, DeletedRecordsComeBackZeroed) {
  {
    TKHashTableReuse<Tracked, HASHKEY_NONE> table;
    std::vector<Tracked*> made;
    for (u32 i = 0; i < 20; ++i) made.push_back(table.New(i));
    EXPECT_EQ(Tracked::live, 20);
    made[3]->payload[0] = 0xAB;
    Tracked* freed = made[3];
    table.Delete(freed);
    EXPECT_EQ(Tracked::live, 19);
    EXPECT_EQ(table.ReleasedCount(), 1u);
    Tracked* again = table.New(100);
    EXPECT_EQ(again, freed);  // the kept record is reused
    EXPECT_EQ(again->payload[0], 0);
    EXPECT_EQ(table.Find(100), again);
    EXPECT_EQ(table.Find(3), nullptr);
    EXPECT_EQ(table.ReleasedCount(), 0u);
    Tracked* big = table.New(200, 64);  // extra bytes: a block of its own
    std::memset(reinterpret_cast<u8*>(big) + sizeof(Tracked), 1, 64);
    table.Delete(big);
    EXPECT_EQ(table.ReleasedCount(), 0u);
    table.Clear();
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(table.ReleasedCount(), 0u);
    table.New(1);
  }
  EXPECT_EQ(Tracked::live, 0);  // the destructor cleared the table
}

// Reaches the handle sequence of an export table.
template <typename T>
struct Exports : TKExportTableSimple<T> {
  void SetNext(u32 v) { this->m_nextHandle = v; }
};

TEST(TKExportTable, HandlesSkipZeroAndInUseOnesAfterWrapping) {
  Exports<Game> table;
  u32 h1 = table.NewHandle(), h2 = table.NewHandle();
  EXPECT_EQ(h2, h1 + 1);
  EXPECT_LE(h1, 0x10000000u);  // from the low 28 bits of the table's address
  table.SetNext(0xFFFFFFFD);
  u32 held;
  table.NewWithHandle(&held);
  EXPECT_EQ(held, 0xFFFFFFFEu);
  table.New(1);
  table.New(2);
  EXPECT_EQ(table.NewHandle(), 0xFFFFFFFFu);
  EXPECT_EQ(table.NewHandle(), 3u);  // 0 is never handed out; 1 and 2 are in use
  table.Delete(table.Find(2));
  table.SetNext(1);
  EXPECT_EQ(table.NewHandle(), 2u);
}

TEST(TKExportTable, SyncTableHoldsItsLock) {
  TKExportTableSync<Game> table;
  table.Enter();
  Game* g = table.NewWithHandle(nullptr);
  EXPECT_EQ(table.Find(g->m_hashval), g);
  table.Leave();
  EXPECT_TRUE(table.Lock().TryEnter());
  table.Lock().Leave();
}

}  // namespace

/*
 * Exercises an index that gives each added four-character code or name a value, counting up from 0
 * in the order of adding. Codes sit in an array sorted by their 32-bit value, names in an
 * unbalanced binary tree, and one index holds only one of the two kinds. The tests add entries,
 * look them up in both directions and read the array or tree directly to check its order and
 * shape. Batches are held to the result of single adds, down to the stored bytes and links. Calls
 * on an index of the wrong kind are either refused or end the process, depending on the function.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"

namespace {

struct IndexDeleter {
  void operator()(ExcelIndex* index) const { ExcelIndexFree(index); }
};
using IndexPtr = std::unique_ptr<ExcelIndex, IndexDeleter>;
IndexPtr NewIndex() { return IndexPtr(ExcelIndexCreate(__FILE__, __LINE__)); }

TEST(ExcelIndex, CodesInAnyOrderAreFoundByValue) {
  // Codes in random order, across the signed boundary of the 32-bit value and
  // past several growth steps of the array.
  std::mt19937 rng(7);
  // The codes must be distinct, since a repeated one would be filed under another code and the
  // lookups by value below would not match.
  std::set<u32> unique;
  while (unique.size() < 700) unique.insert(static_cast<u32>(rng()));
  std::vector<u32> codes(unique.begin(), unique.end());
  // The set hands its codes out in ascending order; without the shuffle each add would only append
  // to the sorted array.
  std::shuffle(codes.begin(), codes.end(), rng);
  IndexPtr index = NewIndex();
  // The returned value is the position in the order of adding, not the place in the sorted array.
  for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(ExcelIndexAddCode(index.get(), codes[i]), static_cast<i32>(i));
  EXPECT_EQ(index->nCount, 700);
  // Room grows in steps of 64 entries, so 700 codes need at least 704.
  EXPECT_EQ(index->nCapacity % 64, 0);
  // Strictly ascending, so no code is stored twice.
  for (i32 i = 1; i < index->nCount; ++i) EXPECT_LT(index->pCodes[i - 1].dwCode, index->pCodes[i].dwCode);
  for (size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(ExcelIndexGetIndexFromCode(index.get(), codes[i], 0), static_cast<i32>(i));
    char text[5];
    ASSERT_TRUE(ExcelIndexGetCodeFromIndex(index.get(), static_cast<i32>(i), text));
    u32 back = 0;
    std::memcpy(&back, text, 4);
    // Spaces come back as NULs.
    u32 expect = codes[i];
    // The first character is the lowest byte. For 0x41204243 the byte at b = 2 is a space, so the
    // expected value becomes 0x41004243.
    for (int b = 0; b < 4; ++b)
      if (((expect >> (8 * b)) & 0xFF) == ' ') expect &= ~(0xFFu << (8 * b));
    EXPECT_EQ(back, expect);
    EXPECT_EQ(text[4], 0);
  }
  // A random probe may hit one of the 700 codes, so those are passed over; the rest must give -1
  // without a halt.
  for (int k = 0; k < 100; ++k) {
    const u32 probe = static_cast<u32>(rng());
    if (!unique.count(probe)) {
      EXPECT_EQ(ExcelIndexGetIndexFromCode(index.get(), probe, 1), -1);
    }
  }
}

// A code already present is raised by one until a free code is found, and the new value is filed
// there. Looking up the repeated code still gives the value of its first add.
TEST(ExcelIndex, RepeatedCodesAreFiledHigher) {
  IndexPtr index = NewIndex();
  const u32 ab = ExcelMakeCode('a', 'b');
  EXPECT_EQ(ExcelIndexAddCode(index.get(), ExcelMakeCode('b', 'b')), 0);
  EXPECT_EQ(ExcelIndexAddCode(index.get(), ab), 1);
  EXPECT_EQ(ExcelIndexAddCode(index.get(), ab), 2);  // "bb" is taken: filed as "cb"
  EXPECT_EQ(ExcelIndexGetIndexFromCode(index.get(), ab, 0), 1);
  EXPECT_EQ(ExcelIndexGetIndexFromCode(index.get(), ExcelMakeCode('c', 'b'), 0), 2);
  // The first character carries into the second.
  const u32 top = ExcelMakeCode('\xFF', 'a');
  // The raise works on the whole 32-bit number: the low bytes 0x61FF ('a' above 0xFF) become
  // 0x6200, which is a NUL followed by 'b'.
  EXPECT_EQ(ExcelIndexAddCode(index.get(), top), 3);
  EXPECT_EQ(ExcelIndexAddCode(index.get(), top), 4);
  EXPECT_EQ(ExcelIndexGetIndexFromCode(index.get(), ExcelMakeCode('\0', 'b'), 0), 4);
  char text[5];
  ASSERT_TRUE(ExcelIndexGetCodeFromIndex(index.get(), 4, text));
  // The text is compared over all five bytes, because its first character is NUL and a C string
  // comparison would stop there.
  EXPECT_EQ(std::string(text, 5), std::string("\0b\0\0\0", 5));
  ASSERT_TRUE(ExcelIndexGetCodeFromIndex(index.get(), 1, text));
  EXPECT_EQ(std::string(text, 5), std::string("ab\0\0\0", 5));
}

TEST(ExcelIndex, BatchFilesAsSingleAddsDo) {
  // Many repeats (few distinct codes, some at the top of the first byte so the
  // raise carries), added to an index that already holds entries.
  std::mt19937 rng(11);
  std::vector<u32> codes;
  for (int i = 0; i < 5000; ++i) {
    // Two times in three the first character is 0xFD to 0xFF, otherwise 'a' to 'd'. With three
    // choices for the second, at most 21 distinct codes occur among the 5000, so nearly every add
    // has to raise its code.
    const u32 low = rng() % 3 ? 0xFFu - rng() % 3 : 'a' + rng() % 4;
    codes.push_back(low | (('a' + rng() % 3) << 8) | 0x20200000u);
  }
  // The split is the number of codes added singly before the batch starts: none, some, or all but
  // one.
  for (size_t split : {size_t{0}, size_t{100}, size_t{4999}}) {
    IndexPtr single = NewIndex();
    IndexPtr batched = NewIndex();
    std::vector<i32> singleValues, batchValues;
    for (size_t i = 0; i < codes.size(); ++i) singleValues.push_back(ExcelIndexAddCode(single.get(), codes[i]));
    for (size_t i = 0; i < split; ++i) batchValues.push_back(ExcelIndexAddCode(batched.get(), codes[i]));
    {
      // The inner block destroys the batch before the index is compared, so whatever it does at
      // its end is included.
      ExcelCodeBatch batch(batched.get());
      for (size_t i = split; i < codes.size(); ++i) batchValues.push_back(batch.Add(codes[i]));
    }
    SCOPED_TRACE(split);
    EXPECT_EQ(batchValues, singleValues);
    ASSERT_EQ(batched->nCount, single->nCount);
    EXPECT_EQ(batched->nCapacity, single->nCapacity);
    // The comparison covers the full capacity, not just nCount, so the spare entries must hold the
    // same bytes too.
    EXPECT_EQ(std::memcmp(batched->pCodes, single->pCodes, sizeof(ExcelCodeEntry) * single->nCapacity), 0);
  }
}

// Two trees alike to the last link: names, values and shape.
bool SameTree(const ExcelNameNode* a, const ExcelNameNode* b) {
  // A list of pending pairs takes the place of recursion, so a long chain of names cannot use up
  // the call stack.
  std::vector<std::pair<const ExcelNameNode*, const ExcelNameNode*>> pending{{a, b}};
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    if (!x || !y) {
      // Both null means that this branch ends in both trees; only one null means that the shapes
      // differ.
      if (x != y) return false;
      continue;
    }
    // The whole name buffer is compared, including the bytes after the terminator.
    if (std::memcmp(x->szName, y->szName, sizeof(x->szName)) != 0 || x->nValue != y->nValue) return false;
    pending.push_back({x->pLeft, y->pLeft});
    pending.push_back({x->pRight, y->pRight});
  }
  return true;
}

TEST(ExcelIndex, NameBatchGrowsTheTreeSingleAddsGrow) {
  // Repeats in other letter cases, names that part only after eight or after
  // thirty-one characters, the empty name, a sorted run (one long chain), and
  // batches into an index that already holds names, some of them repeated.
  std::mt19937 rng(5);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    std::string name;
    switch (rng() % 5) {
      // This case and the next differ only in the first letter's case, so "Skill 12" and "skill
      // 12" count as the same name.
      case 0: name = "Skill " + std::to_string(rng() % 400); break;
      case 1: name = "skill " + std::to_string(rng() % 400); break;
      // The digit comes after the 31 characters that are kept, so all nine variants are one name
      // to the index.
      case 2: name = "A Very Long Shared Prefix Beyond 31 " + std::to_string(rng() % 9); break;
      // An x followed by 1 to 12 equal letters: "xaaaaaaaa" and "xaaaaaaaaa" agree in their first
      // nine characters and differ only in length.
      case 3: name = "x" + std::string(1 + rng() % 12, static_cast<char>('a' + rng() % 3)); break;
      default: name = rng() % 20 ? std::to_string(rng()) : std::string(); break;
    }
    names.push_back(name);
  }
  for (int i = 0; i < 500; ++i) names.push_back("chain" + std::to_string(10000 + i));
  // The last split adds all names singly, which leaves the batch empty; opening and closing it
  // must not change the tree.
  for (size_t split : {size_t{0}, size_t{1}, size_t{1000}, names.size()}) {
    IndexPtr single = NewIndex();
    IndexPtr batched = NewIndex();
    std::vector<i32> singleValues, batchValues;
    for (const std::string& n : names) singleValues.push_back(ExcelIndexAddStr(single.get(), n.c_str()));
    for (size_t i = 0; i < split; ++i) batchValues.push_back(ExcelIndexAddStr(batched.get(), names[i].c_str()));
    {
      ExcelNameBatch batch(batched.get());
      for (size_t i = split; i < names.size(); ++i) batchValues.push_back(batch.Add(names[i].c_str()));
    }
    SCOPED_TRACE(split);
    EXPECT_EQ(batchValues, singleValues);
    EXPECT_EQ(batched->nCount, single->nCount);
    EXPECT_TRUE(SameTree(batched->pNameRoot, single->pNameRoot));
  }
}

// Turning a value back into a code is refused, with the buffer left as it was, for a value out of
// range, an index of names and a null index.
TEST(ExcelIndex, CodeFromValueRefusals) {
  IndexPtr codes = NewIndex();
  ExcelIndexAddCode(codes.get(), ExcelMakeCode('x'));
  IndexPtr names = NewIndex();
  ExcelIndexAddStr(names.get(), "x");
  char text[5] = "keep";
  EXPECT_FALSE(ExcelIndexGetCodeFromIndex(codes.get(), 1, text));
  EXPECT_FALSE(ExcelIndexGetCodeFromIndex(codes.get(), -1, text));
  EXPECT_FALSE(ExcelIndexGetCodeFromIndex(names.get(), 0, text));
  EXPECT_FALSE(ExcelIndexGetCodeFromIndex(nullptr, 0, text));
  EXPECT_STREQ(text, "keep");
  // A code lookup in an index of names finds nothing and returns -1, whereas a name lookup in an
  // index of codes halts.
  EXPECT_EQ(ExcelIndexGetIndexFromCode(names.get(), ExcelMakeCode('x'), 0), -1);
  IndexPtr empty = NewIndex();
  EXPECT_EQ(ExcelIndexGetIndexFromCode(empty.get(), ExcelMakeCode(' '), 0), -1);
}

TEST(ExcelIndex, NamesFoldCaseAndKeepTheirFirstValue) {
  IndexPtr index = NewIndex();
  const std::string longName = "A Name Well Beyond Thirty-One Characters";
  EXPECT_EQ(ExcelIndexAddStr(index.get(), "Fire"), 0);
  EXPECT_EQ(ExcelIndexAddStr(index.get(), "cold"), 1);
  // Values come from a count of adds, repeats included, so the next new name gets 3 and nCount
  // reaches 5 with only four names stored.
  EXPECT_EQ(ExcelIndexAddStr(index.get(), "FIRE"), 2);  // repeated: keeps 0, value 2 stays unused
  EXPECT_EQ(ExcelIndexAddStr(index.get(), longName.c_str()), 3);
  EXPECT_EQ(ExcelIndexAddStr(index.get(), ""), 4);
  EXPECT_EQ(index->nCount, 5);

  // Names are compared without case and over 31 characters at most. The first 31 of the long name
  // end in the C of "Characters", so other text after that still matches, while the first 30 alone
  // do not.
  struct Lookup {
    std::string name;
    i32 value;
  } lookups[] = {
      {"fire", 0}, {"fIrE", 0}, {"COLD", 1}, {longName, 3}, {longName.substr(0, 31), 3},
      {"a name well beyond thirty-one cXXXXX", 3}, {longName.substr(0, 30), -1}, {"", 4}, {"ice", -1},
  };
  for (const Lookup& l : lookups) EXPECT_EQ(ExcelIndexGetIndexFromStr(index.get(), l.name.c_str(), 0), l.value) << l.name;

  // Names are kept in lower case and cut to 31 characters, and that is how they come back.
  EXPECT_STREQ(ExcelIndexGetStrFromIndex(index.get(), 0, 0), "fire");
  EXPECT_STREQ(ExcelIndexGetStrFromIndex(index.get(), 3, 1), "a name well beyond thirty-one c");
  // Value 2 was used up by the repeated "FIRE" and belongs to no name, so it gives the same
  // placeholder as a value out of range.
  EXPECT_STREQ(ExcelIndexGetStrFromIndex(index.get(), 2, 0), "???");
  EXPECT_STREQ(ExcelIndexGetStrFromIndex(index.get(), 5, 0), "???");
  EXPECT_STREQ(ExcelIndexGetStrFromIndex(index.get(), -1, 0), "???");
  EXPECT_STREQ(ExcelIndexGetStrFromIndex(nullptr, 0, 0), "???");

  // Only new names are added.
  IndexPtr distinct = NewIndex();
  EXPECT_EQ(ExcelIndexGetOrAddStr(distinct.get(), "Fire"), 0);
  EXPECT_EQ(ExcelIndexGetOrAddStr(distinct.get(), "Cold"), 1);
  // An existing name gives back its value and uses up no new one, so "Lite" gets 2 here, where
  // plain adds would have given it 3.
  EXPECT_EQ(ExcelIndexGetOrAddStr(distinct.get(), "FIRE"), 0);
  EXPECT_EQ(ExcelIndexGetOrAddStr(distinct.get(), "Lite"), 2);
  EXPECT_EQ(distinct->nCount, 3);

  IndexPtr empty = NewIndex();
  EXPECT_EQ(ExcelIndexGetIndexFromStr(empty.get(), "fire", 0), -1);
  EXPECT_STREQ(ExcelIndexGetStrFromIndex(empty.get(), 0, 0), "???");
}

TEST(ExcelIndex, NamesInSortedOrderMakeOneLongChain) {
  // The tree is not balanced: names added in order hang in one chain, which
  // the lookups and the freeing walk without recursion.
  constexpr int kNames = 50000;
  IndexPtr index = NewIndex();
  char name[16];
  for (int i = 0; i < kNames; ++i) {
    std::snprintf(name, sizeof(name), "n%06d", i);
    ExcelIndexAddStr(index.get(), name);
  }
  // The last name added is the deepest in the chain, so finding it by value or by name covers the
  // full 50000 links. The index is freed when the test returns.
  EXPECT_STREQ(ExcelIndexGetStrFromIndex(index.get(), kNames - 1, 0), "n049999");
  EXPECT_EQ(ExcelIndexGetIndexFromStr(index.get(), "N049999", 0), kNames - 1);
  EXPECT_EQ(ExcelIndexGetIndexFromStr(index.get(), "n050000", 0), -1);
}

// An empty index has no kind yet; its first entry decides whether it holds codes or names.
TEST(ExcelIndexDeathTest, WrongKindOfIndexIsFatal) {
  IndexPtr codes = NewIndex();
  ExcelIndexAddCode(codes.get(), ExcelMakeCode('a'));
  IndexPtr names = NewIndex();
  ExcelIndexAddStr(names.get(), "a");
  IndexPtr emptyCodes = NewIndex();
  EXPECT_EQ(ExcelIndexGetIndexFromStr(emptyCodes.get(), "a", 0), -1);  // no entries yet: no fault

  const char* kHalt = "Unrecoverable internal error";
  EXPECT_EXIT(ExcelIndexAddCode(nullptr, 1), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(ExcelIndexAddCode(names.get(), 1), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(ExcelIndexAddStr(nullptr, "a"), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(ExcelIndexAddStr(codes.get(), "a"), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(ExcelIndexGetOrAddStr(codes.get(), "a"), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(ExcelIndexGetOrAddStr(nullptr, "a"), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(ExcelIndexGetIndexFromStr(codes.get(), "a", 0), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(ExcelIndexGetIndexFromStr(nullptr, "a", 0), testing::ExitedWithCode(255), kHalt);
  // A null index halts a code lookup, although an index of names only makes it return -1.
  EXPECT_EXIT(ExcelIndexGetIndexFromCode(nullptr, 1, 0), testing::ExitedWithCode(255), kHalt);
  // The batches check the kind of index in their constructors, so the halt comes before anything
  // is added.
  EXPECT_EXIT(ExcelCodeBatch batch(names.get()), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(ExcelNameBatch batch(codes.get()), testing::ExitedWithCode(255), kHalt);
  EXPECT_EXIT(ExcelNameBatch batch(nullptr), testing::ExitedWithCode(255), kHalt);
}

}  // namespace

// Writers of the legacy library extras' byte formats, for the tests: guild
// images, member images with packed names, compact and old-form item
// records, item lists, key/value records and packed strings. They share no
// code with the readers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata::legacy {

// Fields appended least significant bit first.
class BitWriter {
 public:
  void Put(u64 value, int bits);
  // The bytes so far (a part-used last byte included).
  const std::vector<u8>& Bytes() const { return m_bytes; }
  int BitCount() const { return m_bits; }

 private:
  std::vector<u8> m_bytes;
  int m_bits = 0;
};

// The codes of an alphabet (first occurrence wins) and their width.
struct Alphabet {
  std::array<u8, 256> code{};
  int bits = 0;
};
Alphabet MakeAlphabet(const std::string& letters);
// At most `chars` characters, then the end code when `end`.
std::vector<u8> PackText(const Alphabet& a, const std::string& text, int bytes, int chars, bool end);

struct Member {
  std::string name;
  u8 postSlot = 0;
  u8 value8 = 0;
  u16 value16 = 0;
  u16 rankClass = 0;
  u32 credit = 0;
};
// Size, count, then 22 bytes a member (names of up to 8 characters).
std::vector<u8> MemberImage(const std::vector<Member>& members);

struct Guild {
  std::string tag, name, text1, text2;
  u8 memberCount = 0;
  std::array<u8, 3> emblem{};
  u8 extra = 0;
  u16 level = 0;
  u32 flags = 0;
  u64 gold = 0;
  u64 experience = 0;
  // Blocks after the header: each store a count and count old records, and
  // the post as a length and its bytes; an empty optional block is left out
  // together with everything after it.
  std::vector<std::vector<u8>> stores;
  std::vector<u8> post;
  bool withPost = false;
};
std::vector<u8> GuildImage(const Guild& g);

// A post entry: the slot byte and the terminated text.
std::vector<u8> PostEntry(u8 slot, const std::string& text);

struct Item {
  u32 flags = 0;
  u16 version = 0;
  u32 code = 0;
  u8 location = 0;
  u8 attached = 0;
  u16 levelId = 0;
  u8 mode = 0;
  u8 quality = 0;
  i32 value = 0;
  u8 durability = 0;
  u8 maxDurability = 0;
  u8 x = 0;
  u8 y = 0;
  i32 modClass = 0;
  u32 unitSeed = 0;
  u32 itemSeed = 0;
  u8 page = 0;
  u8 earLevel = 0;
  std::string earName;
  u16 oldIndex = 0;
};
// The compact forms (the flag bits 0x100000, and 0x200000 for the short one,
// are set by the writer).
std::vector<u8> LongRecord(const Item& i);
std::vector<u8> ShortRecord(const Item& i);
// The old 25-byte form, of an ear when flags has 0x10000.
std::vector<u8> OldRecord(const Item& i);
// The marked list: marker, count, then a marker before each record.
std::vector<u8> ItemList(const std::vector<std::vector<u8>>& records);

// A key/value record: magic "BOND", count, entries.
std::vector<u8> KeyRecord(const std::vector<std::array<u32, 3>>& entries);

// The four characters of an item code as the tables keep them.
u32 Code(const char (&text)[5]);

}  // namespace vqdata::legacy

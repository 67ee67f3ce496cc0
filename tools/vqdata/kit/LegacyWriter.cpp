/*
 * Writes guild, member and item data as byte images. Item records go through BitWriter field by
 * field, so the order and widths of the Put calls are the layout; the tables around them are built
 * from whole bytes, low byte first. LongRecord, ShortRecord and OldRecord turn an Item into three
 * forms, told apart by two flag bits, and ItemList joins finished records. Member names are packed
 * with an Alphabet, which gives each of its letters a small code.
 */
#include "kit/LegacyWriter.h"

namespace vqdata::legacy {

namespace {

void Le(std::vector<u8>& out, u64 v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}

// A longer text is cut at n without a closing zero; a shorter one is filled up with zeros.
void Fixed(std::vector<u8>& out, const std::string& s, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(i < s.size() ? static_cast<u8>(s[i]) : 0);
}

constexpr u32 kCompact = 0x100000;
constexpr u32 kShort = 0x200000;
constexpr u32 kEar = 0x10000;

// Seven bits a character, 16 characters at most. With stopAtEnd the first zero ends the name, so
// "Bob" takes 28 bits; without it the field takes 112 bits whatever the name.
void PutName7(BitWriter& b, const std::string& name, bool stopAtEnd) {
  for (size_t i = 0; i < 16; ++i) {
    const u8 c = i < name.size() ? static_cast<u8>(name[i]) : 0;
    b.Put(c & 0x7F, 7);
    if (stopAtEnd && !c) break;
  }
}

// The fields the long and the old form share, before and after the old
// form's item index.
void PutHead(BitWriter& b, const Item& i) {
  b.Put(i.location, 5);
  b.Put(i.attached, 3);
  b.Put(i.levelId, 12);
}

void PutBody(BitWriter& b, const Item& i) {
  b.Put(i.mode, 3);
  b.Put(i.quality, 4);
  b.Put(static_cast<u32>(i.value), 20);
  b.Put(i.durability, 8);
  b.Put(i.maxDurability, 8);
  b.Put(i.x, 5);
  b.Put(i.y, 3);
  b.Put(static_cast<u32>(i.modClass), 10);
  b.Put(i.unitSeed, 32);
  b.Put(i.itemSeed, 32);
  b.Put(i.page, 8);
}

// Cuts as well as fills, so the size given has to cover the bits written.
std::vector<u8> Sized(const BitWriter& b, size_t bytes) {
  std::vector<u8> out = b.Bytes();
  out.resize(bytes, 0);
  return out;
}

}  // namespace

// Lowest bit first, filling each byte from its low end: Put(5, 3) and then Put(1, 2) give the byte
// 0x0D.
void BitWriter::Put(u64 value, int bits) {
  for (int i = 0; i < bits; ++i, ++m_bits) {
    if (m_bits % 8 == 0) m_bytes.push_back(0);
    if ((value >> i) & 1) m_bytes.back() = static_cast<u8>(m_bytes.back() | (1u << (m_bits % 8)));
  }
}

// Codes run from 1 in order of first appearance, and a repeated letter keeps its first code. 0 is
// the end code, and also what a character outside the alphabet gets.
Alphabet MakeAlphabet(const std::string& letters) {
  Alphabet a;
  int n = 0;
  for (char c : letters) {
    u8& slot = a.code[static_cast<u8>(c)];
    if (!slot) slot = static_cast<u8>(++n);
  }
  // The smallest width that holds n: 62 letters need 6 bits, since 1 << 5 is 32 and 1 << 6 is 64.
  a.bits = 1;
  while ((1 << a.bits) <= n) ++a.bits;
  return a;
}

std::vector<u8> PackText(const Alphabet& a, const std::string& text, int bytes, int chars, bool end) {
  BitWriter b;
  int n = 0;
  for (char c : text) {
    if (n++ == chars) break;
    b.Put(a.code[static_cast<u8>(c)], a.bits);
  }
  if (end) b.Put(0, a.bits);
  return Sized(b, static_cast<size_t>(bytes));
}

std::vector<u8> MemberImage(const std::vector<Member>& members) {
  const Alphabet a = MakeAlphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  std::vector<u8> out;
  // 22 bytes a member (12 + 1 + 1 + 2 + 2 + 4) plus 3 for this size and the count, so two members
  // give 47.
  Le(out, 22 * members.size() + 3, 2);
  out.push_back(static_cast<u8>(members.size()));
  for (const Member& m : members) {
    // Eight letters of 6 bits fill 6 bytes; the rest of the 12 is zero.
    const std::vector<u8> name = PackText(a, m.name, 12, 8, m.name.size() <= 8);
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(m.postSlot);
    out.push_back(m.value8);
    Le(out, m.value16, 2);
    Le(out, m.rankClass, 2);
    Le(out, m.credit, 4);
  }
  return out;
}

std::vector<u8> GuildImage(const Guild& g) {
  std::vector<u8> out;
  // Holds the place of the total size, which is known only at the end and is then written over
  // these two bytes.
  Le(out, 0, 2);
  Le(out, 666, 2);
  Le(out, 666, 2);
  Le(out, 1, 4);
  Fixed(out, g.tag, 3);
  Fixed(out, g.name, 27);
  Fixed(out, g.text1, 218);
  Fixed(out, g.text2, 256);
  out.push_back(g.memberCount);
  out.insert(out.end(), g.emblem.begin(), g.emblem.end());
  out.push_back(g.extra);
  Le(out, g.level, 2);
  Le(out, g.flags, 4);
  Le(out, g.gold, 8);
  Le(out, g.experience, 8);
  for (const std::vector<u8>& store : g.stores) {
    // Counts records of 25 bytes, the length OldRecord returns: a store of 75 bytes gives 3.
    Le(out, store.size() / 25, 2);
    out.insert(out.end(), store.begin(), store.end());
  }
  // Without a post its length field is left out too, not written as zero.
  if (g.withPost) {
    Le(out, g.post.size(), 2);
    out.insert(out.end(), g.post.begin(), g.post.end());
  }
  out[0] = static_cast<u8>(out.size());
  out[1] = static_cast<u8>(out.size() >> 8);
  return out;
}

std::vector<u8> PostEntry(u8 slot, const std::string& text) {
  std::vector<u8> out{slot};
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  return out;
}

std::vector<u8> LongRecord(const Item& i) {
  BitWriter b;
  // The form's flag bits are forced here whatever the item holds, so one Item can be written in
  // all three forms.
  b.Put((i.flags | kCompact) & ~kShort, 32);
  b.Put(i.version, 10);
  b.Put(i.code, 32);
  PutHead(b, i);
  PutBody(b, i);
  return b.Bytes();
}

std::vector<u8> ShortRecord(const Item& i) {
  BitWriter b;
  b.Put(i.flags | kCompact | kShort, 32);
  b.Put(i.version, 10);
  b.Put(i.location, 5);
  b.Put(i.mode, 3);
  b.Put(i.x, 5);
  b.Put(i.y, 3);
  b.Put(i.page, 8);
  // The flag picks the tail: class, level and the full name field make 24 bytes in all, the item
  // code makes 13.
  if (i.flags & kEar) {
    b.Put(static_cast<u32>(i.modClass), 3);
    b.Put(i.earLevel, 8);
    PutName7(b, i.earName, false);
  } else {
    b.Put(i.code, 32);
  }
  return b.Bytes();
}

std::vector<u8> OldRecord(const Item& i) {
  BitWriter b;
  b.Put(i.flags & ~(kCompact | kShort), 32);
  if (i.flags & kEar) {
    b.Put(i.location, 5);
    b.Put(0, 10);
    b.Put(i.mode, 3);
    b.Put(i.x, 5);
    b.Put(i.y, 3);
    b.Put(static_cast<u32>(i.modClass), 10);
    b.Put(i.page, 8);
    b.Put(i.earLevel, 8);
    PutName7(b, i.earName, true);
  } else {
    PutHead(b, i);
    b.Put(i.oldIndex, 10);
    PutBody(b, i);
  }
  // The fields take 195 bits without the ear flag and at most 196 with it, so 25 bytes hold both.
  return Sized(b, 25);
}

// Stores the number of records but not their lengths; each record is preceded by its own 'J', 'M'.
std::vector<u8> ItemList(const std::vector<std::vector<u8>>& records) {
  std::vector<u8> out{'J', 'M'};
  Le(out, records.size(), 2);
  for (const std::vector<u8>& r : records) {
    out.push_back('J');
    out.push_back('M');
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// Eight bytes of head, then 12 for each entry.
std::vector<u8> KeyRecord(const std::vector<std::array<u32, 3>>& entries) {
  std::vector<u8> out{'B', 'O', 'N', 'D'};
  Le(out, entries.size(), 4);
  for (const auto& e : entries)
    for (u32 v : e) Le(out, v, 4);
  return out;
}

// The first character lands in the lowest byte, so the low-first writers keep the text's order:
// "abc " gives 0x20636261.
u32 Code(const char (&text)[5]) {
  return u32{static_cast<u8>(text[0])} | u32{static_cast<u8>(text[1])} << 8 | u32{static_cast<u8>(text[2])} << 16 |
         u32{static_cast<u8>(text[3])} << 24;
}

}  // namespace vqdata::legacy

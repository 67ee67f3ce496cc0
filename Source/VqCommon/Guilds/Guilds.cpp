/*
 * Keeps a guild in one pool-allocated record and moves it in and out of little-endian byte images.
 * Incoming images gather part by part in a collector; only when the last byte has arrived are they
 * parsed into the record, and the collector is then emptied for the next one. Members form a
 * linked list owned by the record, and the post is a packed byte buffer whose entries refer to
 * their authors by member slot. Setters mark the record through its flag bits. The public
 * functions, apart from create, free and the plain rank decoder, halt on a null handle.
 */
#include "VqCommon/Guilds/Guilds.h"

#include <strings.h>

#include <cstring>

#include "Corbel/Src/BitManip/StringPack.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/SaveLoad/saveload.h"

// A list node allocated from the guild's pool and owned by the guild. Handles given out point
// straight at it, so they die when the member is removed or the list is reloaded.
struct GuildMember {
  char name[16];
  // Links post entries to this member; 0 means no slot, and posts by such a member are stored
  // under 255.
  u8 postSlot;
  u8 value8;
  u16 value16;
  // Packs two values: 0x45 is rank 2 (bits 5-7) and class 5 (bits 0-3). Bit 4 and the high byte
  // are carried along untouched by the rank setter.
  u16 rankClass;
  u32 credit;
  GuildMember* next;
};

namespace {

// An image being gathered. A null data pointer means nothing is in progress; otherwise received
// never exceeds size, the announced total.
struct Collector {
  u8* data;
  u16 received;
  u16 size;
};

// The threshold is the experience at which a guild leaves this row for the next, so thresholds
// must rise from row to row.
struct LevelRow {
  u64 threshold;
  u32 value;
  u32 reserved;
};

// Nothing in this build fills the level table.
constexpr LevelRow kLevels[6] = {};
// Doubles as the level reported once every threshold has been reached, one past the last valid
// index.
constexpr i32 kLevelRows = 6;

}  // namespace

// Its layout is private to this source, so other modules work through the functions. It is created
// by zero-filling, so a new field must be valid as all zero bytes or be set in GuildCreate.
struct GuildRecord {
  PoolSystem* pool;
  Collector image;
  Collector members;
  // Raw item lists cut from a loaded image, kept apart from the live inventories in store1 and
  // store2; loading an image does not fill those.
  u8* store1Data;
  u32 store1Size;
  u8* store2Data;
  u32 store2Size;
  // Becomes 1 when the first image has been parsed and is not cleared afterwards.
  u32 complete;
  char tag[4];
  // Text fields are one byte longer than their image counterparts (27 here) to leave room for the
  // terminator.
  char name[28];
  char text1[219];
  char text2[257];
  u8 memberCount;
  u8 emblem[3];
  u8 extra;
  u16 level;
  u32 flags;
  u64 gold;
  u64 experience;
  Inventory* store1;
  i32 store1Id;
  Inventory* store2;
  i32 store2Id;
  i32 store3Id;
  // Entries lie back to back, oldest first: a slot byte, the text, a zero byte.
  u8 post[GUILD_POST_BUFFER_SIZE];
  // Number of bytes in use in post, and so the position where the next entry is written.
  i32 nGuildPostCursor;
  // Total announced by the sender of a post; while it is nonzero, GuildPostAdd refuses local
  // entries.
  u16 postExpected;
  u16 postReceived;
  GuildMember* memberList;
};

namespace {

constexpr const char* kSource = "VqCommon/Guilds/Guilds";

[[noreturn]] void Broken(const char* what, int line) { ErrorHaltWithReason(what, kSource, GetReturnAddress(), line); }

// The caller passes its own line so the halt report points at the function that got the null
// handle. Broken does not return, so the result can be dereferenced directly.
GuildRecord* Need(GuildRecord* g, int line) {
  if (!g) Broken("hGuildData", line);
  return g;
}

GuildMember* NeedMember(GuildMember* m, int line) {
  if (!m) Broken("hMember", line);
  return m;
}

// Built once, on first use. The 62 letters of the alphabet fit in six bits, and the 12-byte packed
// field has room for sixteen such codes.
const StrPack* NamePack() {
  static const StrPack pack = [] {
    StrPack p;
    StringPackCreate(&p, 6, GUILD_NAME_ALPHABET);
    return p;
  }();
  return &pack;
}

// These helpers go byte by byte because image fields sit at odd offsets such as 519 and 525, and
// so that the format stays little-endian on every host.
u16 Get16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
u32 Get32(const u8* p) { return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24; }
u64 Get64(const u8* p) { return u64{Get32(p)} | u64{Get32(p + 4)} << 32; }
void Put16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void Put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
void Put64(u8* p, u64 v) {
  Put32(p, static_cast<u32>(v));
  Put32(p + 4, static_cast<u32>(v >> 32));
}

// Copies a fixed field and terminates it.
void CopyText(char* to, const u8* from, size_t n) {
  std::memcpy(to, from, n);
  to[n] = 0;
}

// The destination needs n + 1 bytes. It is cleared in full so no tail of an older, longer text
// ends up in a written image; null gives an empty text and longer input is cut at n bytes.
void SetText(char* to, const char* from, size_t n) {
  const size_t len = from ? strnlen(from, n) : 0;
  std::memset(to, 0, n + 1);
  if (len) std::memcpy(to, from, len);
}

// Takes the pointer by reference and nulls it, so a second release does nothing and Collect sees
// that no buffer is held.
void Release(PoolSystem* pool, u8*& p) {
  if (p) MemPoolFree(pool, p, __FILE__, __LINE__);
  p = nullptr;
}

// Appends a part to the collection: 0 refused, 1 collecting, 2 complete.
i32 Collect(GuildRecord* g, Collector& c, const char* what, u16 partLength, u16 continues, u16 totalLength,
            const u8* part) {
  if (!partLength || !totalLength || !part) return 0;
  // A part is appended only if it is marked as a continuation, names the same total and a buffer
  // exists. Otherwise whatever was gathered is dropped and this part starts a new collection.
  if (!(continues && totalLength == c.size && c.data)) {
    Release(g->pool, c.data);
    c.data = static_cast<u8*>(MemPoolAlloc(g->pool, totalLength, __FILE__, __LINE__));
    c.received = 0;
    c.size = totalLength;
    if (!c.data) return 0;
  }
  // The sum is taken in 32 bits so it cannot wrap. A refused part leaves the bytes gathered so far
  // in place.
  if (u32{c.received} + partLength > c.size) {
    LogPrintf("Guild: a %s part of %u bytes at %u runs past its total %u", what, partLength, c.received, c.size);
    return 0;
  }
  std::memcpy(c.data + c.received, part, partLength);
  c.received = static_cast<u16>(c.received + partLength);
  // With a total of 600, a part of 400 gives 1 and the following 200 gives 2.
  return c.received == c.size ? 2 : 1;
}

// Returns the index of the first row whose threshold is above the experience, so reaching a
// threshold exactly already counts as passing it. With the zeroed rows no threshold can be above
// it, and the result is 6.
i32 LevelOf(u64 experience) {
  for (i32 i = 0; i < kLevelRows; ++i)
    if (kLevels[i].threshold > experience) return i;
  return kLevelRows;
}

void FreeMembers(GuildRecord* g) {
  while (GuildMember* m = g->memberList) {
    // The head moves on before the node is freed, because next is read from that node.
    g->memberList = m->next;
    MemPoolFree(g->pool, m, __FILE__, __LINE__);
  }
}

// Size of the post entry at pos (slot, text, terminator), 0 when it does not
// end inside the used buffer.
i32 EntrySize(const GuildRecord* g, i32 pos) {
  // An entry needs at least its slot and terminator. For slot, "hi", zero with 4 bytes used, the
  // search starts at byte 1, finds the zero at byte 3 and the size is 4.
  if (pos < 0 || pos + 1 >= g->nGuildPostCursor) return 0;
  const void* end = std::memchr(g->post + pos + 1, 0, static_cast<size_t>(g->nGuildPostCursor - pos - 1));
  if (!end) return 0;
  return static_cast<i32>(static_cast<const u8*>(end) - (g->post + pos)) + 1;
}

const u8* StoreData(u8* data, u32 size, const u8** out, u16* sizeOut) {
  if (out) *out = data;
  // The narrowing loses nothing: a stored list is part of an image whose total is itself a 16-bit
  // value.
  if (sizeOut) *sizeOut = static_cast<u16>(size);
  return data;
}

}  // namespace

GuildRecord* GuildCreate(PoolSystem* pool) {
  auto* g = static_cast<GuildRecord*>(MemPoolAlloc(pool, sizeof(GuildRecord), __FILE__, __LINE__));
  if (!g) return nullptr;
  std::memset(static_cast<void*>(g), 0, sizeof(*g));
  g->pool = pool;
  g->store1 = INVENTORYAlloc(pool, nullptr);
  g->store2 = INVENTORYAlloc(pool, nullptr);
  // Replaces the zeros left by the memset, so an id that was never set reads as -1.
  g->store1Id = g->store2Id = g->store3Id = -1;
  return g;
}

// Null is accepted here, unlike in the accessors. The record goes last because its pool pointer
// and member list are needed until then.
void GuildFree(GuildRecord* g) {
  if (!g) return;
  Release(g->pool, g->image.data);
  Release(g->pool, g->members.data);
  Release(g->pool, g->store1Data);
  Release(g->pool, g->store2Data);
  if (g->store1) INVENTORYFree(g->store1);
  if (g->store2) INVENTORYFree(g->store2);
  FreeMembers(g);
  MemPoolFree(g->pool, g, __FILE__, __LINE__);
}

// The caller provides the room: 541 bytes, or up to 541 + 2 x 4096 = 8733 with items. The unnamed
// parameter is not used.
i32 GuildWriteImage(GuildRecord* guild, u8* image, i32, i32 withItems) {
  GuildRecord* g = Need(guild, __LINE__);
  std::memset(image, 0, GUILD_IMAGE_HEADER);
  Put16(image + 2, 666);
  Put16(image + 4, 666);
  Put32(image + 6, 1);
  // Text fields are copied at fixed width without their terminators; the reader adds those again.
  std::memcpy(image + 10, g->tag, 3);
  std::memcpy(image + 13, g->name, 27);
  std::memcpy(image + 40, g->text1, 218);
  std::memcpy(image + 258, g->text2, 256);
  image[514] = g->memberCount;
  std::memcpy(image + 515, g->emblem, 3);
  image[518] = g->extra;
  Put16(image + 519, g->level);
  Put32(image + 521, g->flags);
  Put64(image + 525, g->gold);
  Put64(image + 533, g->experience);
  i32 size = GUILD_IMAGE_HEADER;
  if (withItems) {
    size += ItemSaveWriteInventory(g->store1, image + size, GUILD_STORE_LIST_MAX, 0);
    size += ItemSaveWriteInventory(g->store2, image + size, GUILD_STORE_LIST_MAX, 0);
  }
  if (2 + g->nGuildPostCursor >= GUILD_STORE_LIST_MAX)
    Broken("(int)sizeof(WORD) + ptGuild->nGuildPostCursor < nSize", __LINE__);
  // The size goes into the first two bytes last, since it is known only after the item lists are
  // written.
  Put16(image, static_cast<u32>(size));
  return size;
}

i32 GuildReadImagePart(GuildRecord* guild, i32, u16 partLength, u16 continues, u16 totalLength, const u8* part) {
  GuildRecord* g = Need(guild, __LINE__);
  // Parsing reads fixed offsets up to byte 540, so a shorter total is turned away before anything
  // is collected. A total of 0 passes this test and is refused by Collect.
  if (totalLength && totalLength < GUILD_IMAGE_HEADER) {
    LogPrintf("Guild: an image of %u bytes is shorter than its %d-byte header", totalLength, GUILD_IMAGE_HEADER);
    return 0;
  }
  const i32 state = Collect(g, g->image, "image", partLength, continues, totalLength, part);
  // Refused and still-collecting results go straight back; the record changes only once the image
  // is whole.
  if (state != 2) return state;
  const u8* p = g->image.data;
  CopyText(g->tag, p + 10, 3);
  CopyText(g->name, p + 13, 27);
  CopyText(g->text1, p + 40, 218);
  CopyText(g->text2, p + 258, 256);
  g->memberCount = p[514];
  std::memcpy(g->emblem, p + 515, 3);
  g->extra = p[518];
  g->level = Get16(p + 519);
  // The changed and announced bits describe local state, so a freshly loaded guild starts with
  // both clear, whatever the sender had set.
  g->flags = Get32(p + 521) & ~(GUILD_FLAG_ANNOUNCED | GUILD_FLAG_CHANGED);
  g->gold = Get64(p + 525);
  g->experience = Get64(p + 533);
  g->complete = 1;
  Release(g->pool, g->store1Data);
  Release(g->pool, g->store2Data);
  g->store1Size = g->store2Size = 0;
  i32 at = GUILD_IMAGE_HEADER;
  const i32 total = g->image.size;
  u8** stores[2] = {&g->store1Data, &g->store2Data};
  u32* sizes[2] = {&g->store1Size, &g->store2Size};
  bool fits = true;
  // Each list is a 16-bit item count followed by 25 bytes per item, so 3 items take 77 bytes. A
  // list that does not fit ends the reading of lists and post, but the header fields stay loaded
  // and the result is still 1.
  for (int s = 0; s < 2 && fits; ++s) {
    // An image of exactly 541 bytes stops here, leaving both raw lists null with size 0.
    if (total - at <= 2) {
      fits = false;
      break;
    }
    LogPrintf("The new item save method is not working for guilds");
    const i32 need = Get16(p + at) * GUILD_OLD_ITEM_SIZE + 2;
    if (need > total - at) {
      fits = false;
      break;
    }
    *stores[s] = static_cast<u8*>(MemPoolAlloc(g->pool, static_cast<u32>(need), __FILE__, __LINE__));
    // When the allocation fails the list stays null with size 0, yet the position still moves on
    // so that the next list is read from the right place.
    if (*stores[s]) {
      std::memcpy(*stores[s], p + at, static_cast<size_t>(need));
      *sizes[s] = static_cast<u32>(need);
    }
    at += need;
  }
  if (fits && total - at > 2) {
    const i32 len = Get16(p + at);
    // The length must fit both the post buffer and the bytes left in the image; otherwise the
    // previous post is kept.
    if (len <= GUILD_POST_BUFFER_SIZE && len <= total - at - 2) {
      std::memcpy(g->post, p + at + 2, static_cast<size_t>(len));
      g->nGuildPostCursor = len;
    }
  }
  Release(g->pool, g->image.data);
  g->image.size = g->image.received = 0;
  return 1;
}

i32 GuildWriteMembers(GuildRecord* guild, u8* out, i32 outSize) {
  GuildRecord* g = Need(guild, __LINE__);
  // Room is checked against memberCount, and the loop stops at that same count, so a longer list
  // cannot overrun the buffer. Two members need 47 bytes.
  if (outSize < GUILD_MEMBER_ENTRY * g->memberCount + 3) return 0;
  i32 written = 0;
  u8* at = out + 3;
  for (GuildMember* m = g->memberList; m && written < g->memberCount; m = m->next, ++written) {
    std::memset(at, 0, 12);
    StringPackEncode(NamePack(), m->name, at, 12, 0);
    at[12] = m->postSlot;
    at[13] = m->value8;
    Put16(at + 14, m->value16);
    Put16(at + 16, m->rankClass);
    Put32(at + 18, m->credit);
    at += GUILD_MEMBER_ENTRY;
  }
  const i32 size = GUILD_MEMBER_ENTRY * written + 3;
  // The header is filled in after the loop because the list may hold fewer nodes than memberCount.
  Put16(out, static_cast<u32>(size));
  out[2] = static_cast<u8>(written);
  return size;
}

i32 GuildReadMembersPart(GuildRecord* guild, i32, u16 partLength, u16 continues, u16 totalLength, const u8* part) {
  GuildRecord* g = Need(guild, __LINE__);
  // The smallest image is a 16-bit size and a count byte; the count is read from offset 2.
  if (totalLength && totalLength < 3) {
    LogPrintf("Guild: a member image of %u bytes has no header", totalLength);
    return 0;
  }
  const i32 state = Collect(g, g->members, "member image", partLength, continues, totalLength, part);
  if (state != 2) return state;
  const u8* p = g->members.data;
  const i32 count = p[2];
  i32 result = 1;
  if (count > MAX_GUILD_MEMBERS) {
    LogPrintf("Guild: a member image names %d members, more than %d", count, MAX_GUILD_MEMBERS);
    result = 0;
  } else if (GUILD_MEMBER_ENTRY * count + 3 > g->members.size) {
    LogPrintf("Guild: a member image of %u bytes cannot hold %d members", g->members.size, count);
    result = 0;
  } else {
    // The old list is dropped only after both checks, so a refused image leaves the members as
    // they were. Member handles taken earlier are invalid from here on.
    FreeMembers(g);
    g->memberCount = static_cast<u8>(count);
    for (i32 i = 0; i < count; ++i) {
      const u8* e = p + 3 + GUILD_MEMBER_ENTRY * i;
      auto* m = static_cast<GuildMember*>(MemPoolAlloc(g->pool, sizeof(GuildMember), __FILE__, __LINE__));
      if (!m) continue;
      std::memset(static_cast<void*>(m), 0, sizeof(*m));
      StringPackDecode(NamePack(), m->name, e, 12, 16);
      m->postSlot = e[12];
      m->value8 = e[13];
      m->value16 = Get16(e + 14);
      m->rankClass = Get16(e + 16);
      m->credit = Get32(e + 18);
      // Nodes are pushed at the front, so the list ends up in the reverse of the image's order.
      m->next = g->memberList;
      g->memberList = m;
    }
  }
  // Runs for refused images too, so the next part starts a fresh collection.
  Release(g->pool, g->members.data);
  g->members.size = g->members.received = 0;
  return result;
}

i32 GuildIsComplete(GuildRecord* guild) { return static_cast<i32>(Need(guild, __LINE__)->complete); }

void GuildSetChanged(GuildRecord* guild, i32 on) {
  GuildRecord* g = Need(guild, __LINE__);
  g->flags = on ? g->flags | GUILD_FLAG_CHANGED : g->flags & ~GUILD_FLAG_CHANGED;
}
u32 GuildIsChanged(GuildRecord* guild) { return Need(guild, __LINE__)->flags & GUILD_FLAG_CHANGED; }

void GuildSetAnnounced(GuildRecord* guild, i32 on) {
  GuildRecord* g = Need(guild, __LINE__);
  // The two bits move together: announcing also marks the guild changed, and clearing the
  // announcement clears the changed mark as well.
  const u32 both = GUILD_FLAG_ANNOUNCED | GUILD_FLAG_CHANGED;
  g->flags = on ? g->flags | both : g->flags & ~both;
}
u32 GuildIsAnnounced(GuildRecord* guild) { return Need(guild, __LINE__)->flags & GUILD_FLAG_ANNOUNCED; }

const char* GuildGetTag(GuildRecord* guild) { return Need(guild, __LINE__)->tag; }
const char* GuildGetName(GuildRecord* guild) { return Need(guild, __LINE__)->name; }
const char* GuildGetText1(GuildRecord* guild) { return Need(guild, __LINE__)->text1; }
const char* GuildGetText2(GuildRecord* guild) { return Need(guild, __LINE__)->text2; }

void GuildSetText1(GuildRecord* guild, const char* text) {
  GuildRecord* g = Need(guild, __LINE__);
  SetText(g->text1, text, 218);
  g->flags |= GUILD_FLAG_CHANGED;
}

void GuildSetText2(GuildRecord* guild, const char* text) {
  GuildRecord* g = Need(guild, __LINE__);
  SetText(g->text2, text, 256);
  g->flags |= GUILD_FLAG_CHANGED;
}

u8 GuildGetMemberCount(GuildRecord* guild) { return Need(guild, __LINE__)->memberCount; }

void GuildGetEmblem(GuildRecord* guild, u8* a, u8* b, u8* c) {
  GuildRecord* g = Need(guild, __LINE__);
  *a = g->emblem[0];
  *b = g->emblem[1];
  *c = g->emblem[2];
}

void GuildSetEmblem(GuildRecord* guild, u8 a, u8 b, u8 c) {
  GuildRecord* g = Need(guild, __LINE__);
  g->emblem[0] = a;
  g->emblem[1] = b;
  g->emblem[2] = c;
  g->flags |= GUILD_FLAG_ANNOUNCED | GUILD_FLAG_CHANGED;
}

u8 GuildGetExtra(GuildRecord* guild) { return Need(guild, __LINE__)->extra; }
u32 GuildGetFlags(GuildRecord* guild) { return Need(guild, __LINE__)->flags; }
u64 GuildGetExperience(GuildRecord* guild) { return Need(guild, __LINE__)->experience; }

void GuildSetExperience(GuildRecord* guild, u64 value) {
  GuildRecord* g = Need(guild, __LINE__);
  g->experience = value;
  g->flags |= GUILD_FLAG_CHANGED;
}

u64 GuildGetNextLevelExperience(GuildRecord* guild) {
  const i32 level = LevelOf(Need(guild, __LINE__)->experience);
  // Past the last row there is no next threshold, and 0 says so.
  return level < kLevelRows ? kLevels[level].threshold : 0;
}

// Returns the named member's new credit, or just the amount when the name is null or matches
// nobody. The guild gains the experience in either case.
u32 GuildAddExperience(GuildRecord* guild, const char* memberName, u32 amount) {
  GuildRecord* g = Need(guild, __LINE__);
  const i32 before = LevelOf(g->experience);
  g->experience += amount;
  const i32 after = LevelOf(g->experience);
  // The level is written only when a threshold is crossed, so a level loaded from an image
  // otherwise stands.
  if (after != before) g->level = static_cast<u16>(after);
  g->flags |= GUILD_FLAG_EXPERIENCE | GUILD_FLAG_CHANGED;
  for (GuildMember* m = g->memberList; m && memberName; m = m->next) {
    if (strncasecmp(m->name, memberName, 16) != 0) continue;
    // Added in 64 bits and capped, so credit stays at its maximum instead of wrapping to a small
    // value.
    const u64 credit = u64{m->credit} + amount;
    m->credit = credit > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(credit);
    return m->credit;
  }
  return amount;
}

u16 GuildGetLevel(GuildRecord* guild) { return Need(guild, __LINE__)->level; }

u32 GuildGetLevelValue(GuildRecord* guild) {
  const u16 level = Need(guild, __LINE__)->level;
  // Index 5 is the last row; higher levels, such as the 6 that LevelOf can return, use it too.
  return kLevels[level < 5 ? level : 5].value;
}

u64 GuildGetGold(GuildRecord* guild) { return Need(guild, __LINE__)->gold; }

void GuildSetGold(GuildRecord* guild, u64 value) {
  GuildRecord* g = Need(guild, __LINE__);
  g->gold = value;
  g->flags |= GUILD_FLAG_CHANGED;
}

void GuildAddGold(GuildRecord* guild, u32 amount) {
  GuildRecord* g = Need(guild, __LINE__);
  g->gold += amount;
  g->flags |= GUILD_FLAG_CHANGED;
}

u32 GuildTakeGold(GuildRecord* guild, u32 amount) {
  GuildRecord* g = Need(guild, __LINE__);
  u32 taken = amount;
  // A request can exceed the gold only if the gold fits in 32 bits. With 50 in store, asking for
  // 80 takes 50, and the return value tells the caller so.
  if (g->gold < (u64{1} << 32) && taken > g->gold) taken = static_cast<u32>(g->gold);
  g->gold -= taken;
  g->flags |= GUILD_FLAG_CHANGED;
  return taken;
}

Inventory* GuildGetStore1(GuildRecord* guild) { return Need(guild, __LINE__)->store1; }
Inventory* GuildGetStore2(GuildRecord* guild) { return Need(guild, __LINE__)->store2; }
void GuildSetStore1Id(GuildRecord* guild, i32 id) { Need(guild, __LINE__)->store1Id = id; }
i32 GuildGetStore1Id(GuildRecord* guild) { return Need(guild, __LINE__)->store1Id; }
void GuildSetStore2Id(GuildRecord* guild, i32 id) { Need(guild, __LINE__)->store2Id = id; }
i32 GuildGetStore2Id(GuildRecord* guild) { return Need(guild, __LINE__)->store2Id; }
void GuildSetStore3Id(GuildRecord* guild, i32 id) { Need(guild, __LINE__)->store3Id = id; }
i32 GuildGetStore3Id(GuildRecord* guild) { return Need(guild, __LINE__)->store3Id; }

const u8* GuildGetStore1Data(GuildRecord* guild, const u8** data, u16* size) {
  GuildRecord* g = Need(guild, __LINE__);
  return StoreData(g->store1Data, g->store1Size, data, size);
}

const u8* GuildGetStore2Data(GuildRecord* guild, const u8** data, u16* size) {
  GuildRecord* g = Need(guild, __LINE__);
  return StoreData(g->store2Data, g->store2Size, data, size);
}

i32 GuildPostAdd(GuildRecord* guild, const char* memberName, const char* text) {
  GuildRecord* g = Need(guild, __LINE__);
  if (g->postExpected) return 0;
  u8 slot = 255;
  for (GuildMember* m = g->memberList; m && memberName; m = m->next)
    if (strncasecmp(m->name, memberName, 15) == 0) {
      if (m->postSlot) slot = m->postSlot;
      break;
    }
  const i32 len = text ? static_cast<i32>(strnlen(text, 255)) : 0;
  // Drops the oldest entries until the new one fits. A text of 100 needs 102 bytes, so the loop
  // runs until at most 921 are used, ending at 1023 or less. Texts are cut at 255 bytes, so an
  // empty buffer has room for one.
  while (g->nGuildPostCursor + len >= GUILD_POST_BUFFER_SIZE - 2) {
    if (!g->nGuildPostCursor) Broken("ptGuild->nGuildPostCursor", __LINE__);
    const i32 first = EntrySize(g, 0);
    // A buffer that came in from outside may hold no whole entry: it goes.
    if (!first || first >= g->nGuildPostCursor) {
      g->nGuildPostCursor = 0;
      break;
    }
    // The ranges overlap, hence memmove. Positions a reader obtained earlier no longer match the
    // entries.
    std::memmove(g->post, g->post + first, static_cast<size_t>(g->nGuildPostCursor - first));
    g->nGuildPostCursor -= first;
  }
  g->post[g->nGuildPostCursor] = slot;
  if (len) std::memcpy(g->post + g->nGuildPostCursor + 1, text, static_cast<size_t>(len));
  g->post[g->nGuildPostCursor + 1 + len] = 0;
  g->nGuildPostCursor += len + 2;
  g->flags |= GUILD_FLAG_CHANGED;
  return 1;
}

// Start at position 0 and pass each result back in until it is 0. The walk from the front accepts
// a position only if an entry begins there, so a stale one inside a text yields 0 and empty
// strings.
i32 GuildPostGet(GuildRecord* guild, i32 position, char* author, char* text) {
  GuildRecord* g = Need(guild, __LINE__);
  if (author) author[0] = 0;
  if (text) text[0] = 0;
  i32 at = 0;
  while (at < position) {
    const i32 n = EntrySize(g, at);
    if (!n) return 0;
    at += n;
  }
  if (at != position) return 0;
  const i32 n = EntrySize(g, position);
  if (!n) return 0;
  const u8 slot = g->post[position];
  const char* who = "???";
  if (slot != 0 && slot != 255)
    for (GuildMember* m = g->memberList; m; m = m->next)
      if (m->postSlot == slot) {
        who = m->name;
        break;
      }
  if (author) {
    std::strncpy(author, who, 15);
    author[15] = 0;
  }
  // The size without the slot byte and the terminator.
  const i32 len = n - 2;
  if (text) {
    const i32 keep = len < 255 ? len : 255;
    std::memcpy(text, g->post + position + 1, static_cast<size_t>(keep));
    text[keep] = 0;
  }
  // Uses the full length even when the copied text was cut to 255, so the next position is still
  // an entry boundary.
  return position + len + 2;
}

i32 GuildPostCopy(GuildRecord* guild, u8* destination) {
  GuildRecord* g = Need(guild, __LINE__);
  std::memcpy(destination, g->post, static_cast<size_t>(g->nGuildPostCursor));
  return g->nGuildPostCursor;
}

GuildRecord* GuildPostReceive(GuildRecord* guild, u16 partLength, u16 offset, u16 totalSize, const u8* part) {
  GuildRecord* g = Need(guild, __LINE__);
  if (totalSize > GUILD_POST_BUFFER_SIZE) {
    LogPrintf("Guild: a post of %u bytes is above its %d", totalSize, GUILD_POST_BUFFER_SIZE);
    return nullptr;
  }
  if (totalSize != g->postExpected) {
    // A different total starts a new transfer. The cursor drops to 0 so that readers see an empty
    // post rather than a half-written one; a total of 0 also lets GuildPostAdd work again.
    g->postReceived = 0;
    g->postExpected = totalSize;
    g->nGuildPostCursor = 0;
  }
  // Parts must arrive in order. With 200 of 300 bytes received, a repeated part at offset 0 is
  // ignored without an error and only offset 200 is taken.
  if (offset != g->postReceived) return g;
  if (u32{offset} + partLength > totalSize || (partLength && !part)) {
    LogPrintf("Guild: a post part of %u bytes at %u runs past its total %u", partLength, offset, totalSize);
    return nullptr;
  }
  if (partLength) std::memcpy(g->post + offset, part, partLength);
  g->postReceived = static_cast<u16>(g->postReceived + partLength);
  // The entries become visible only now that all bytes are in.
  if (g->postReceived == totalSize) g->nGuildPostCursor = totalSize;
  return g;
}

// Null asks for the first member, and null comes back after the last. Fetch the next handle before
// removing the current member.
GuildMember* GuildNextMember(GuildRecord* guild, GuildMember* member) {
  GuildRecord* g = Need(guild, __LINE__);
  return member ? member->next : g->memberList;
}

GuildMember* GuildFindMember(GuildRecord* guild, const char* name) {
  GuildRecord* g = Need(guild, __LINE__);
  for (GuildMember* m = g->memberList; m && name; m = m->next)
    if (strncasecmp(m->name, name, 16) == 0) return m;
  return nullptr;
}

void GuildRemoveMember(GuildRecord* guild, const char* name) {
  GuildRecord* g = Need(guild, __LINE__);
  // Walks the links rather than the nodes, so the head is unlinked in the same way as any other
  // member. Names compare without regard to case, and only the first match goes.
  for (GuildMember** link = &g->memberList; *link && name; link = &(*link)->next) {
    GuildMember* m = *link;
    if (strncasecmp(m->name, name, 16) != 0) continue;
    *link = m->next;
    MemPoolFree(g->pool, m, __FILE__, __LINE__);
    return;
  }
}

void MemberGetInfo(GuildMember* member, GuildMemberInfo* info) {
  GuildMember* m = NeedMember(member, __LINE__);
  // The name is a pointer into the member, not a copy, so it lives only as long as the member
  // does.
  info->name = m->name;
  info->postSlot = m->postSlot;
  info->value8 = m->value8;
  info->value16 = m->value16;
  info->rankClass = m->rankClass;
  info->credit = m->credit;
}

void MemberSetInfo(GuildMember* member, const GuildMemberInfo* info) {
  GuildMember* m = NeedMember(member, __LINE__);
  // A null name or one longer than 14 characters leaves the old name, while the other values are
  // still applied. The post slot is not taken from info.
  if (info->name && strnlen(info->name, 15) <= 14) SetText(m->name, info->name, 14);
  m->value8 = info->value8;
  m->value16 = info->value16;
  m->rankClass = info->rankClass;
  m->credit = info->credit;
}

u32 MemberGetRank(GuildMember* member) { return GuildRankFromWord(NeedMember(member, __LINE__)->rankClass); }

void MemberSetRank(GuildMember* member, u32 rank) {
  GuildMember* m = NeedMember(member, __LINE__);
  if (rank > 2) return;
  // Clears bits 5-7 before setting them: 0x45 with rank 1 becomes 0x25, the class staying 5. Ranks
  // above 2 were ignored above.
  m->rankClass = static_cast<u16>((m->rankClass & ~0xE0u) | rank << 5);
}

u32 MemberGetClass(GuildMember* member) { return NeedMember(member, __LINE__)->rankClass & 0x0Fu; }

// Works on a bare word, so a rank can be read without a member handle. It can return up to 7,
// although the setter stores no more than 2.
u32 GuildRankFromWord(u32 value) { return (value >> 5) & 7; }

// Bytes handed to a guild record as image, member image and post parts in any
// split: nothing halts, every member list stays within 100 members, and the
// post's entries are walked without passing its cursor.
//
// Input: a stream of commands, each a kind byte (image, members, post), a
// 16-bit total, a 16-bit offset or continue word, a length byte, then the
// part's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "VqCommon/Guilds/Guilds.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GuildRecord* g = GuildCreate(nullptr);
  size_t at = 0;
  while (at + 6 <= size) {
    const u8 kind = data[at] % 3;
    const u16 total = static_cast<u16>(data[at + 1] | data[at + 2] << 8);
    const u16 word = static_cast<u16>(data[at + 3] | data[at + 4] << 8);
    size_t len = data[at + 5];
    at += 6;
    if (len > size - at) len = size - at;
    std::unique_ptr<u8[]> part(new u8[len ? len : 1]);
    if (len) std::memcpy(part.get(), data + at, len);
    at += len;
    const u16 n = static_cast<u16>(len);
    if (kind == 0)
      GuildReadImagePart(g, 0, n, word & 1, total, part.get());
    else if (kind == 1)
      GuildReadMembersPart(g, 0, n, word & 1, total, part.get());
    else
      GuildPostReceive(g, n, word, total, part.get());
  }
  int members = 0;
  for (GuildMember* m = GuildNextMember(g, nullptr); m; m = GuildNextMember(g, m)) ++members;
  if (members > MAX_GUILD_MEMBERS) std::abort();
  u8 copy[GUILD_POST_BUFFER_SIZE];
  const i32 used = GuildPostCopy(g, copy);
  char author[16], text[256];
  for (i32 pos = 0, next; (next = GuildPostGet(g, pos, author, text)) != 0; pos = next)
    if (next <= pos || next > used) std::abort();
  GuildPostAdd(g, "Mbr1", "after the bytes");
  std::unique_ptr<u8[]> image(new u8[GUILD_IMAGE_HEADER + 2 * GUILD_STORE_LIST_MAX]);
  GuildWriteImage(g, image.get(), 0, 1);
  u8 out[GUILD_MEMBER_ENTRY * 256 + 3];
  GuildWriteMembers(g, out, sizeof(out));
  GuildFree(g);
  return 0;
}

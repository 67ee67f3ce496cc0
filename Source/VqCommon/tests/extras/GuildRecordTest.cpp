// The guild record against images, member images and posts made by the
// sample kit's own writer: round trips in any split, the member list's order,
// experience, gold, the post buffer, the parts that are refused; and the rules
// library's extras module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VqCommon/DATATBLS/TransformTbls.h"
#include "VqCommon/Extras/VqCommonModule.h"
#include "VqCommon/Guilds/Guilds.h"
#include "VqCommon/Monsters/MonsterKillsLog.h"
#include "VqCommon/SaveLoad/saveload.h"
#include "VqTest.h"
#include "kit/LegacyWriter.h"

namespace {

namespace legacy = vqdata::legacy;

// Feeds the guild record bytes built by the sample kit and compares what its getters and writers
// give back. Each test starts with an empty record from GuildCreate, which TearDown frees; Feed
// delivers an image in parts, Names shows the list order, and Members and Sample supply input
// whose values reveal a misplaced field. Most tests load a member list first, because names,
// credits and post authors are looked up in it. The fixture shares its name with the record type,
// so the type is written ::GuildRecord here.
class GuildRecord : public testing::Test {
 protected:
  void SetUp() override { m_guild = GuildCreate(nullptr); }
  void TearDown() override { GuildFree(m_guild); }
  // Hands the bytes over in parts of `split` bytes: the last call's result.
  static i32 Feed(i32 (*read)(::GuildRecord*, i32, u16, u16, u16, const u8*), ::GuildRecord* g,
                  const std::vector<u8>& bytes, size_t split) {
    i32 result = 0;
    for (size_t at = 0; at < bytes.size(); at += split) {
      const size_t n = std::min(split, bytes.size() - at);
      // The flag is 0 for the first part and 1 for later ones, while the total is repeated with
      // each: 100 bytes at a split of 60 go as 60 with 0, then 40 with 1. Sizes are cast to u16,
      // so an image must stay below 65536 bytes.
      result = read(g, 0, static_cast<u16>(n), at ? 1 : 0, static_cast<u16>(bytes.size()), bytes.data() + at);
      // A refused part ends the feed; bytes of length 0 make no call at all and give 0 too.
      if (!result) return 0;
    }
    return result;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    // Null asks for the head of the list, and null comes back after the last member. The order
    // seen is the list's own, which is the reverse of the image it was read from.
    for (GuildMember* m = GuildNextMember(m_guild, nullptr); m; m = GuildNextMember(m_guild, m)) {
      GuildMemberInfo info;
      MemberGetInfo(m, &info);
      // The info holds a pointer to the name, so the text is copied into a string of its own.
      out.push_back(info.name);
    }
    return out;
  }
  // Every field follows from the index, so a swapped or shifted field shows. Member 42 gets slot
  // 43, 126 and 42000. From index 86 on value8 wraps (258 becomes 2), and from 66 on value16 does
  // (66000 becomes 464).
  static std::vector<legacy::Member> Members(int n) {
    std::vector<legacy::Member> out;
    for (int i = 0; i < n; ++i) {
      legacy::Member m;
      m.name = "Mbr" + std::to_string(i);
      m.postSlot = static_cast<u8>(i + 1);
      m.value8 = static_cast<u8>(i * 3);
      m.value16 = static_cast<u16>(i * 1000);
      // The rank sits above the low five bits, the class within them: index 5 gives rank 2 and
      // class 5, the word 0x45.
      m.rankClass = static_cast<u16>((i % 3) << 5 | (i % 7));
      // Close to the top of 32 bits, so a credit that is narrowed or takes its sign along does not
      // come back equal.
      m.credit = 0xFFFFFF00u + static_cast<u32>(i);
      out.push_back(m);
    }
    return out;
  }
  vqtest::TempRoot m_root;
  ::GuildRecord* m_guild = nullptr;
};

legacy::Guild Sample() {
  legacy::Guild g;
  g.tag = "QRW";
  g.name = "The Lantern Keepers of Vale";
  // 218 characters is the longest text that GuildSetText1 keeps, so this fills the field to its
  // limit.
  g.text1 = std::string(218, 'a');
  g.text2 = "Meet at the waypoint.";
  g.memberCount = 100;
  g.emblem = {1, 2, 3};
  g.extra = 9;
  g.level = 4;
  g.flags = 0x52;  // 0x40 and 0x10 are cleared on loading
  // Gold and experience have bits in both 32-bit halves, so losing or swapping a half changes the
  // value.
  g.gold = 0x1'0000'0002ull;
  g.experience = 0x7'0000'0005ull;
  return g;
}

TEST_F(GuildRecord, AnImageWithBothStoresAndItsPostRoundTripsInAnySplit) {
  legacy::Guild g = Sample();
  legacy::Item a;
  a.oldIndex = 3;
  legacy::Item b;
  b.oldIndex = 4;
  b.value = 12;
  std::vector<u8> store1 = legacy::OldRecord(a);
  const std::vector<u8> second = legacy::OldRecord(b);
  store1.insert(store1.end(), second.begin(), second.end());
  const std::vector<u8> store2 = legacy::OldRecord(b);
  g.stores = {store1, store2};
  g.withPost = true;
  // Members get slots 1 to 100, so slot 1 is Mbr0, slot 7 is Mbr6, and 255 belongs to nobody.
  for (const auto& [slot, text] : std::vector<std::pair<u8, std::string>>{{1, "first"}, {255, "outside"}, {7, "x"}}) {
    const std::vector<u8> e = legacy::PostEntry(slot, text);
    g.post.insert(g.post.end(), e.begin(), e.end());
  }
  const std::vector<u8> image = legacy::GuildImage(g);
  const std::vector<u8> members = legacy::MemberImage(Members(100));
  // One record takes all the splits in turn, so each read has to replace the stores, the post and
  // the members of the one before; a list that was appended to would hold 200 names on the second
  // pass.
  for (size_t split : {image.size(), size_t{1}, size_t{100}, size_t{541}}) {
    SCOPED_TRACE(split);
    ASSERT_EQ(Feed(&GuildReadImagePart, m_guild, image, split), 1);
    // The member parts are smaller, 14 bytes for a split of 100 and 77 for 541. Neither is a
    // multiple of the 22-byte member entry, so entries are cut in the middle and must be joined
    // across calls.
    ASSERT_EQ(Feed(&GuildReadMembersPart, m_guild, members, split > 22 ? split / 7 : split), 1);
    // The member list alone does not make a record complete, as the test of refused parts shows;
    // here the image has arrived too.
    EXPECT_EQ(GuildIsComplete(m_guild), 1);
    EXPECT_STREQ(GuildGetTag(m_guild), "QRW");
    EXPECT_STREQ(GuildGetName(m_guild), "The Lantern Keepers of Vale");
    EXPECT_EQ(std::string(GuildGetText1(m_guild)), g.text1);
    EXPECT_STREQ(GuildGetText2(m_guild), "Meet at the waypoint.");
    EXPECT_EQ(GuildGetMemberCount(m_guild), 100);
    u8 e[3];
    GuildGetEmblem(m_guild, &e[0], &e[1], &e[2]);
    EXPECT_EQ(std::vector<u8>(e, e + 3), std::vector<u8>({1, 2, 3}));
    EXPECT_EQ(GuildGetExtra(m_guild), 9);
    EXPECT_EQ(GuildGetLevel(m_guild), 4);
    EXPECT_EQ(GuildGetFlags(m_guild), 0x02u);
    EXPECT_EQ(GuildGetGold(m_guild), 0x1'0000'0002ull);
    EXPECT_EQ(GuildGetExperience(m_guild), 0x7'0000'0005ull);
    const u8* data = nullptr;
    u16 size = 0;
    GuildGetStore1Data(m_guild, &data, &size);
    // Two bytes stand before the records. Each old record has 25 bytes, so two of them give 52 and
    // the single one in the second store gives 27.
    ASSERT_EQ(size, 52);
    EXPECT_EQ(std::vector<u8>(data + 2, data + size), store1);
    GuildGetStore2Data(m_guild, &data, &size);
    ASSERT_EQ(size, 27);
    EXPECT_EQ(std::vector<u8>(data + 2, data + size), store2);
    // The post: authors by slot, "???" outside the members.
    char author[16], text[256];
    // Position 0 starts the walk and the result is the position of the next entry. The last entry
    // still returns a position, the end of the buffer; only a read from there gives 0 and an empty
    // text.
    i32 pos = GuildPostGet(m_guild, 0, author, text);
    EXPECT_STREQ(author, "Mbr0");
    EXPECT_STREQ(text, "first");
    pos = GuildPostGet(m_guild, pos, author, text);
    EXPECT_STREQ(author, "???");
    EXPECT_STREQ(text, "outside");
    pos = GuildPostGet(m_guild, pos, author, text);
    EXPECT_STREQ(author, "Mbr6");
    EXPECT_EQ(GuildPostGet(m_guild, pos, author, text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(GuildPostGet(m_guild, 1, author, text), 0);  // not the start of an entry
    // The member list comes back reversed, every field kept.
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names.front(), "Mbr99");
    EXPECT_EQ(names.back(), "Mbr0");
    // The lookup ignores case. Index 42 divides evenly by 3 and by 7, which is why rank and class
    // are both 0 below.
    GuildMember* m = GuildFindMember(m_guild, "mbr42");
    ASSERT_NE(m, nullptr);
    GuildMemberInfo info;
    MemberGetInfo(m, &info);
    EXPECT_EQ(info.postSlot, 43);
    EXPECT_EQ(info.value8, 126);
    EXPECT_EQ(info.value16, 42000);
    EXPECT_EQ(info.credit, 0xFFFFFF00u + 42);
    EXPECT_EQ(MemberGetRank(m), 0u);
    EXPECT_EQ(MemberGetClass(m), 0u);
  }
}

TEST_F(GuildRecord, TheWrittenImageIsTheKitsHeaderAndReadsBack) {
  ASSERT_EQ(Feed(&GuildReadImagePart, m_guild, legacy::GuildImage(Sample()), 600), 1);
  std::vector<u8> out(GUILD_IMAGE_HEADER + 2 * GUILD_STORE_LIST_MAX);
  // Without items: exactly the header the kit writes (flags as loaded).
  legacy::Guild want = Sample();
  // Loading turned 0x52 into 0x02, so the expected image must carry the reduced flags to match
  // byte for byte.
  want.flags = 0x02;
  // The last argument chooses whether the stores follow; with 0 the image ends after the header.
  ASSERT_EQ(GuildWriteImage(m_guild, out.data(), 0, 0), GUILD_IMAGE_HEADER);
  out.resize(GUILD_IMAGE_HEADER);
  EXPECT_EQ(out, legacy::GuildImage(want));
  // With items, the two empty stores follow as item lists; reading that image
  // takes the header and no store.
  out.resize(GUILD_IMAGE_HEADER + 2 * GUILD_STORE_LIST_MAX);
  const i32 n = GuildWriteImage(m_guild, out.data(), 0, 1);
  // Each empty store is written as four bytes, J, M and two zeros, hence 8 for the two.
  ASSERT_EQ(n, GUILD_IMAGE_HEADER + 8);
  EXPECT_EQ(std::vector<u8>(out.begin() + GUILD_IMAGE_HEADER, out.begin() + n),
            std::vector<u8>({'J', 'M', 0, 0, 'J', 'M', 0, 0}));
  ::GuildRecord* other = GuildCreate(nullptr);
  out.resize(static_cast<size_t>(n));
  // A second record is used so that the name can only have come from the written image and not
  // from the earlier read.
  EXPECT_EQ(Feed(&GuildReadImagePart, other, out, 300), 1);
  EXPECT_STREQ(GuildGetName(other), "The Lantern Keepers of Vale");
  const u8* data = reinterpret_cast<const u8*>(1);
  // Starts at 1 so that the 0 checked below must have been written by the call.
  u16 size = 1;
  EXPECT_EQ(GuildGetStore1Data(other, &data, &size), nullptr);
  EXPECT_EQ(size, 0);
  GuildFree(other);
}

TEST_F(GuildRecord, MemberImagesKeepEightCharactersAndTheirOrderOverTwoTrips) {
  std::vector<legacy::Member> ms = Members(3);
  // Twelve letters, of which the member image carries eight.
  ms[1].name = "Abcdefghijkl";
  ASSERT_EQ(Feed(&GuildReadMembersPart, m_guild, legacy::MemberImage(ms), 1000), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mbr2", "Abcdefgh", "Mbr0"}));
  std::vector<u8> out(GUILD_MEMBER_ENTRY * 3 + 3);
  // One byte short of the 3 + 3 * 22 = 69 needed: the writer returns 0 instead of a partial list.
  EXPECT_EQ(GuildWriteMembers(m_guild, out.data(), static_cast<i32>(out.size()) - 1), 0);
  ASSERT_EQ(GuildWriteMembers(m_guild, out.data(), static_cast<i32>(out.size())), 69);
  // Reading reverses the list and writing follows it, so two trips restore the order: image 0 1 2
  // gives list 2 1 0, which is written as 2 1 0 and read back as 0 1 2.
  ASSERT_EQ(Feed(&GuildReadMembersPart, m_guild, out, 69), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mbr0", "Abcdefgh", "Mbr2"}));
  // What we write is what the kit writes for the same members.
  ms[1].name = "Abcdefgh";
  ASSERT_EQ(GuildWriteMembers(m_guild, out.data(), static_cast<i32>(out.size())), 69);
  EXPECT_EQ(out, legacy::MemberImage(ms));
}

TEST_F(GuildRecord, RefusedPartsLeaveTheRecordAsItWas) {
  ASSERT_EQ(Feed(&GuildReadMembersPart, m_guild, legacy::MemberImage(Members(2)), 100), 1);
  std::vector<u8> tooMany = legacy::MemberImage(Members(101));
  std::vector<u8> shortOfMembers = legacy::MemberImage(Members(3));
  // The image still announces three members but is now 68 bytes long, one less than they take.
  shortOfMembers.resize(shortOfMembers.size() - 1);
  const std::vector<u8> image = legacy::GuildImage(Sample());
  struct Case {
    const char* what;
    bool members;
    std::vector<u8> bytes;
    // The size the call claims, which may differ from the length of bytes; the refusal has to come
    // from these numbers, before data is read.
    u16 part;
    u16 total;
  };
  const Case cases[] = {
      {"101 members", true, tooMany, static_cast<u16>(tooMany.size()), static_cast<u16>(tooMany.size())},
      {"a count the total cannot hold", true, shortOfMembers, static_cast<u16>(shortOfMembers.size()),
       static_cast<u16>(shortOfMembers.size())},
      {"a member part past its total", true, tooMany, 100, 50},
      {"a member image without its header", true, tooMany, 2, 2},
      {"an empty member part", true, tooMany, 0, 100},
      {"an image part past its total", false, image, 600, 541},
      {"an image shorter than its header", false, image, 540, 540},
      {"an empty image part", false, image, 0, 541},
      {"an image of no length", false, image, 10, 0},
  };
  for (const Case& c : cases) {
    const i32 r = c.members ? GuildReadMembersPart(m_guild, 0, c.part, 0, c.total, c.bytes.data())
                            : GuildReadImagePart(m_guild, 0, c.part, 0, c.total, c.bytes.data());
    EXPECT_EQ(r, 0) << c.what;
    // An accepted first part replaces the list, so the checks must come before the old members are
    // dropped.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mbr1", "Mbr0"})) << c.what;
    EXPECT_EQ(GuildIsComplete(m_guild), 0) << c.what;
  }
}

TEST_F(GuildRecord, ThePostKeepsTheNewestEntriesAndTakesReceivedBuffers) {
  ASSERT_EQ(Feed(&GuildReadMembersPart, m_guild, legacy::MemberImage(Members(2)), 100), 1);
  // 40 entries of 202 and 203 bytes: the oldest go while an entry would
  // bring the buffer to 1022 bytes, which leaves the newest five (1020).
  for (int i = 0; i < 40; ++i) {
    const std::string text = std::to_string(i) + std::string(200, 'p');
    ASSERT_EQ(GuildPostAdd(m_guild, i % 2 ? "MBR1" : "nobody", text.c_str()), 1);
  }
  u8 copy[GUILD_POST_BUFFER_SIZE];
  const i32 used = GuildPostCopy(m_guild, copy);
  // A two-digit entry has 202 characters, a slot byte and a terminator, 204 bytes; five make 1020,
  // and a sixth would bring 1224.
  EXPECT_EQ(used, 1020);
  std::vector<std::string> firsts;
  std::vector<std::string> authors;
  char author[16], text[256];
  for (i32 pos = 0; (pos = GuildPostGet(m_guild, pos, author, text)) != 0;) {
    // The first two characters are the number of the entry, enough to tell which ones survived.
    firsts.push_back(std::string(text).substr(0, 2));
    authors.push_back(author);
  }
  EXPECT_EQ(firsts, (std::vector<std::string>{"35", "36", "37", "38", "39"}));
  EXPECT_EQ(authors, (std::vector<std::string>{"Mbr1", "???", "Mbr1", "???", "Mbr1"}));
  // A text is cut to 255 characters.
  const std::string longText(400, 'z');
  // This entry takes 255 + 2 = 257 bytes. Beside four old entries that would be 816 + 257 = 1073,
  // too much; beside three it is 869, so the two oldest go.
  ASSERT_EQ(GuildPostAdd(m_guild, "Mbr0", longText.c_str()), 1);
  // The loop moves last forward while another entry follows. It stops when the next position
  // equals the used size, which leaves last at the start of the newest entry.
  i32 pos = 0, last = 0;
  while ((pos = GuildPostGet(m_guild, last, author, text)) != 0 && pos < GuildPostCopy(m_guild, copy)) last = pos;
  GuildPostGet(m_guild, last, author, text);
  EXPECT_EQ(std::string(text), std::string(255, 'z'));

  // A buffer received in parts replaces the post; while one is set, adding
  // is refused.
  std::vector<u8> post = legacy::PostEntry(2, "kept");
  const std::vector<u8> second = legacy::PostEntry(255, "two");
  post.insert(post.end(), second.begin(), second.end());
  const u16 total = static_cast<u16>(post.size());
  // The arguments are part size, offset and total. The buffer has 6 + 5 = 11 bytes: 3 arrive at
  // offset 0, and the remaining 8 must start at offset 3. The record is returned for an ignored
  // part as well; null marks a refusal.
  EXPECT_EQ(GuildPostReceive(m_guild, 3, 0, total, post.data()), m_guild);
  EXPECT_EQ(GuildPostReceive(m_guild, 2, 5, total, post.data() + 5), m_guild);  // not next: ignored
  EXPECT_EQ(GuildPostReceive(m_guild, static_cast<u16>(total - 3), 3, total, post.data() + 3), m_guild);
  EXPECT_EQ(GuildPostCopy(m_guild, copy), total);
  EXPECT_EQ(std::vector<u8>(copy, copy + total), post);
  // A slot byte, four letters and a terminator make 6, the position of the second entry.
  EXPECT_EQ(GuildPostGet(m_guild, 0, author, text), 6);
  EXPECT_STREQ(author, "Mbr1");
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(GuildPostAdd(m_guild, "Mbr0", "late"), 0);
  // Refused: a total above the buffer, a part past its total.
  EXPECT_EQ(GuildPostReceive(m_guild, 10, 0, GUILD_POST_BUFFER_SIZE + 1, post.data()), nullptr);
  EXPECT_EQ(GuildPostReceive(m_guild, 20, 0, 10, post.data()), nullptr);
  // A received buffer without a terminator never reads past its bytes.
  const u8 open[4] = {1, 'a', 'b', 'c'};
  EXPECT_EQ(GuildPostReceive(m_guild, 4, 0, 4, open), m_guild);
  EXPECT_EQ(GuildPostGet(m_guild, 0, author, text), 0);
}

TEST_F(GuildRecord, ExperienceGoldAndMembersFollowTheirRules) {
  std::vector<legacy::Member> ms = Members(2);
  // 16 below the 32-bit limit, so adding 0x100 would wrap round to 0xF0 if the credit did not
  // saturate.
  ms[0].credit = 0xFFFFFFF0u;
  ASSERT_EQ(Feed(&GuildReadMembersPart, m_guild, legacy::MemberImage(ms), 100), 1);
  // The empty level table: the level stays, the next threshold reads 0.
  EXPECT_EQ(GuildAddExperience(m_guild, "MBR0", 0x100), 0xFFFFFFFFu);  // credit saturates
  // Someone outside the list has no credit to add to, so the amount itself comes back; the guild
  // still gains it.
  EXPECT_EQ(GuildAddExperience(m_guild, "stranger", 77), 77u);
  // The guild's total takes the full 256 + 77 = 333, although the member's credit stopped at its
  // limit.
  EXPECT_EQ(GuildGetExperience(m_guild), 0x100u + 77);
  EXPECT_EQ(GuildGetLevel(m_guild), 0);
  EXPECT_EQ(GuildGetNextLevelExperience(m_guild), 0u);
  EXPECT_EQ(GuildGetLevelValue(m_guild), 0u);
  EXPECT_EQ(GuildGetFlags(m_guild) & 0x12u, 0x12u);
  struct Gold {
    u64 gold;
    u32 take;
    u32 taken;
  };
  // Taking stops at the balance: 500 from 300 gives 300. The last two hold more than 32 bits, with
  // low words of 0 and 5, so comparing only the low word would give too little; the last leaves 6.
  const Gold golds[] = {{300, 500, 300}, {300, 200, 200}, {u64{1} << 32, 500, 500}, {(u64{1} << 32) + 5, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const Gold& g : golds) {
    GuildSetGold(m_guild, g.gold);
    EXPECT_EQ(GuildTakeGold(m_guild, g.take), g.taken) << g.gold;
    EXPECT_EQ(GuildGetGold(m_guild), g.gold - g.taken);
  }
  // Cleared first, because the calls above may already have marked the record as changed.
  GuildSetChanged(m_guild, 0);
  GuildAddGold(m_guild, 5);
  EXPECT_NE(GuildIsChanged(m_guild), 0u);
  GuildSetAnnounced(m_guild, 1);
  EXPECT_NE(GuildIsAnnounced(m_guild), 0u);
  GuildSetAnnounced(m_guild, 0);
  // Adding gold marks the record as changed but leaves 0x40 and 0x10 clear once the announced
  // state is off; a new emblem sets both.
  EXPECT_EQ(GuildGetFlags(m_guild) & 0x50u, 0u);
  GuildSetEmblem(m_guild, 4, 5, 6);
  EXPECT_EQ(GuildGetFlags(m_guild) & 0x50u, 0x50u);
  // Member info: a name of 15 characters is not taken, the post slot never.
  GuildMember* m = GuildFindMember(m_guild, "Mbr1");
  ASSERT_NE(m, nullptr);
  // Only the name is turned down for its length: the other values of the same call are stored, as
  // the credit of 4 shows, and slot 99 gives way to the member's own 2.
  GuildMemberInfo info{"Fifteen-chars-x", 99, 1, 2, 3, 4};
  MemberSetInfo(m, &info);
  MemberGetInfo(m, &info);
  EXPECT_STREQ(info.name, "Mbr1");
  EXPECT_EQ(info.postSlot, 2);
  EXPECT_EQ(info.credit, 4u);
  info.name = "Fourteen-chars";
  MemberSetInfo(m, &info);
  EXPECT_NE(GuildFindMember(m_guild, "fourteen-CHARS"), nullptr);
  // Only 2 is taken; 3 and 7 leave the rank as it is. The class keeps the 3 set through the info,
  // although both share one word.
  for (u32 rank : {2u, 3u, 7u}) MemberSetRank(m, rank);
  EXPECT_EQ(MemberGetRank(m), 2u);
  EXPECT_EQ(MemberGetClass(m), 3u);
  // 0xE5 is 7 << 5 | 5, so the rank is 7 and the class bits drop out.
  EXPECT_EQ(GuildRankFromWord(0xE5), 7u);
  GuildRemoveMember(m_guild, "FOURTEEN-chars");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Mbr0"}));
  GuildSetText1(m_guild, std::string(300, 'q').c_str());
  EXPECT_EQ(std::string(GuildGetText1(m_guild)), std::string(218, 'q'));
}

TEST_F(GuildRecord, ANullHandleHalts) {
  // The halt happens in a child process, so the test goes on; the message has to name the handle
  // that was null.
  EXPECT_EXIT(GuildGetGold(nullptr), testing::ExitedWithCode(255), "hGuildData");
  EXPECT_EXIT(MemberGetRank(nullptr), testing::ExitedWithCode(255), "hMember");
}

TEST_F(GuildRecord, TheRulesExtrasModuleFindsEveryOrdinal) {
  // Registration comes before the load, which finds the module by its name.
  VqCommonModuleRegister();
  PlatModuleHandle m = PlatModuleLoad("VqCommon");
  ASSERT_NE(m, nullptr);
  struct Case {
    const char* ordinal;
    void* address;
  };
// Turns each number into the string form that the lookup takes, such as "#11031", and pairs it
// with the address of its function.
#define VQ_ORD(n, f) {"#" #n, reinterpret_cast<void*>(&f)}
  const Case cases[] = {
      VQ_ORD(11031, GuildCreate), VQ_ORD(11032, GuildFree), VQ_ORD(11033, GuildReadImagePart),
      VQ_ORD(11034, GuildReadMembersPart), VQ_ORD(11035, GuildWriteImage), VQ_ORD(11036, GuildWriteMembers),
      VQ_ORD(11037, GuildIsComplete), VQ_ORD(11038, GuildGetTag), VQ_ORD(11039, GuildGetName),
      VQ_ORD(11040, GuildGetText1), VQ_ORD(11041, GuildSetText1), VQ_ORD(11042, GuildGetText2),
      VQ_ORD(11043, GuildSetText2), VQ_ORD(11044, GuildGetMemberCount), VQ_ORD(11045, GuildGetEmblem),
      VQ_ORD(11046, GuildSetEmblem), VQ_ORD(11047, GuildGetExtra), VQ_ORD(11048, GuildGetFlags),
      VQ_ORD(11049, GuildGetExperience), VQ_ORD(11050, GuildSetExperience), VQ_ORD(11051, GuildAddExperience),
      VQ_ORD(11052, GuildGetNextLevelExperience), VQ_ORD(11053, GuildGetGold), VQ_ORD(11054, GuildSetGold),
      VQ_ORD(11055, GuildAddGold), VQ_ORD(11056, GuildTakeGold), VQ_ORD(11057, GuildGetStore1),
      VQ_ORD(11058, GuildSetStore1Id), VQ_ORD(11059, GuildGetStore1Id), VQ_ORD(11060, GuildGetStore1Data),
      VQ_ORD(11061, GuildGetStore2), VQ_ORD(11062, GuildSetStore2Id), VQ_ORD(11063, GuildGetStore2Id),
      VQ_ORD(11064, GuildGetStore2Data), VQ_ORD(11065, GuildSetStore3Id), VQ_ORD(11066, GuildGetStore3Id),
      VQ_ORD(11067, GuildPostAdd), VQ_ORD(11068, GuildPostGet), VQ_ORD(11069, GuildPostCopy),
      VQ_ORD(11070, GuildPostReceive), VQ_ORD(11071, GuildNextMember), VQ_ORD(11072, GuildFindMember),
      VQ_ORD(11073, MemberGetInfo), VQ_ORD(11074, MemberSetInfo), VQ_ORD(11075, MemberGetClass),
      VQ_ORD(11076, MemberGetRank), VQ_ORD(11077, MemberSetRank), VQ_ORD(11078, GuildRemoveMember),
      VQ_ORD(11079, GuildRankFromWord), VQ_ORD(11080, GuildGetLevel), VQ_ORD(11081, GuildGetLevelValue),
      VQ_ORD(11082, GuildSetChanged), VQ_ORD(11083, GuildIsChanged), VQ_ORD(11084, GuildSetAnnounced),
      VQ_ORD(11085, GuildIsAnnounced), VQ_ORD(11086, ItemSaveWriteInventory), VQ_ORD(11087, ItemSaveUnpackRecord),
      VQ_ORD(11104, ItemSaveBuildRecord), VQ_ORD(10957, KillLogMarkSeen), VQ_ORD(10958, KillLogAddKill),
      VQ_ORD(10959, KillLogGetKills), VQ_ORD(10960, KillLogIsSeen), VQ_ORD(10961, KillLogClear),
      VQ_ORD(10949, MonsterGetComponentByte), VQ_ORD(10629, TransformTableStub),
  };
#undef VQ_ORD
  // Comparing addresses also catches two ordinals that were exchanged, which a mere null check
  // would let pass.
  for (const Case& c : cases) EXPECT_EQ(PlatModuleSymbol(m, c.ordinal), c.address) << c.ordinal;
  // The loop finds entries the module lacks; the count finds those it has beyond this list, so a
  // new export must be added here too.
  EXPECT_EQ(m->count, sizeof(cases) / sizeof(cases[0]));
  // Through the module, as another module would call it.
  auto create = reinterpret_cast<::GuildRecord* (*)(PoolSystem*)>(PlatModuleSymbol(m, "#11031"));
  // A symbol is an untyped address, so the casts must repeat the exact signatures of GuildCreate
  // and GuildFree.
  auto free = reinterpret_cast<void (*)(::GuildRecord*)>(PlatModuleSymbol(m, "#11032"));
  ::GuildRecord* g = create(nullptr);
  // -1 means that no store has been assigned; a new record starts that way, and 0 would be an id.
  EXPECT_EQ(GuildGetStore1Id(g), -1);
  EXPECT_EQ(GuildGetStore3Id(g), -1);
  free(g);
}

}  // namespace

// The character list: local saves by the name rule and in time order, the
// portrait's fields and image choice, realm replies (expiry, the more row,
// broken records, retired realms) and the reply cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "net/Gh/GhClient.h"
#include "VqLaunch/Src/CharList.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "RealmReplyKit.h"
#include "VqTest.h"
#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatFolders.h"
#include "Tessel/KFile.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinComposite.h"
#include "VqWin/Src/VqWinCompositeData.h"

namespace {

namespace fs = std::filesystem;
using launchtest::RealmPortrait;
using launchtest::Reply;

// A fixture over process-wide state: the suite opens the sample kit's archives once, while each
// test gets its own save folder, an empty reply cache and a stepped clock. Tests fill the global
// character list from saves, portrait bytes or realm replies, then read it back by links or by
// index. What a test leaves in the list or cache is dropped in TearDown, so the next one starts
// empty.
class CharList : public testing::Test {
 protected:
  // The figures come from the sample kit's COF files.
  static void SetUpTestSuite() {
    PlatSetInstallFolder(VQ_HARNESS_KIT);
    SysFillSystemInfo();
    FileSystemStart(0, 0);
    AsyncDataStart(0);
    ASSERT_EQ(VqWinOpenDataArchives(), 1u);
    ASSERT_EQ(VqWinArchivesOpen(nullptr, nullptr, nullptr), 1u);
  }
  static void TearDownTestSuite() {
    // Closing runs in the reverse order of the opens, and before the async reader and file layer
    // that were started ahead of the archives.
    VqWinArchivesClose();
    VqWinCloseDataArchives();
    AsyncDataStop();
    KFileDestroy();
  }
  void SetUp() override {
    fs::create_directories(Folder());
    PlrSaveSetFolder(Folder());
    // Without the expansion is the default here; a test that needs it passes 1 itself, since list
    // order, special rows and figure choice all depend on it.
    SysSetExpansionInstalled(0);
    RealmCharacterListCacheClear();
    // With the test clock on, a cached reply ages only when a test advances the clock, so the
    // lifetime can be checked to the millisecond without waiting.
    PlatTestClockEnable(true);
  }
  void TearDown() override {
    // The list has to be emptied before the composite count is read, because live entries still
    // hold their images.
    CharacterListClear();
    RealmCharacterListCacheClear();
    EXPECT_EQ(VqWinCompositeCount(), 0u);  // every image freed with its entry
    SysSetExpansionInstalled(-1);
    PlrSaveSetFolder("");
    PlatTestClockEnable(false);
  }
  std::string Folder() const { return m_root.Path() + "/save/"; }
  // A new character's save of the name, last written at the second.
  void Save(const std::string& name, u8 nClass, u32 flags, i64 seconds = 1000) {
    SaveFileNewHeader(name.c_str(), nClass, nullptr, flags);
    // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
    // save.
    ASSERT_TRUE(SaveFileWriteNew(name.c_str()));
    // A larger second means a newer file: 3000 becomes 97000 seconds ago and 1000 becomes 99000
    // seconds ago. The offset keeps the stamps in the past.
    fs::last_write_time(Folder() + name + ".vqs",
                        fs::file_time_type::clock::now() + std::chrono::seconds(seconds - 100000));
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> v;
    // Follows the links from the head, so the result is in list order, the same order
    // CharacterListAt indexes.
    for (CharacterListEntry* e = CharacterListGet()->head; e; e = e->next) v.push_back(e->name);
    return v;
  }

  vqtest::TempRoot m_root;
};

TEST_F(CharList, TheNameRuleTakesTwoToFifteenWithoutATrailingHyphenOrLeadingUnderscore) {
  struct Case {
    const char* name;
    bool allowed;
  } cases[] = {{"Al", true}, {"A", false}, {"Abcdefghijklmno", true}, {"Abcdefghijklmnop", false},
               {"Hero-", false}, {"_Hero", false}, {"Her-o", true}, {"-Hero", true}, {"Hero_", true}};
  // The lengths sit on both sides of each limit: 1 and 2 letters, then 15 and 16. A hyphen is
  // refused only at the end and an underscore only at the start.
  for (const Case& c : cases) EXPECT_EQ(CharacterListNameAllowed(c.name), c.allowed) << c.name;
}

TEST_F(CharList, LocalSavesAreListedByTheRuleAndNewestFirstWithTheExpansion) {
  Save("Al", 0, 0, 3000);
  // These four names break the rule, yet writing their saves succeeds; it is the listing that
  // leaves them out.
  Save("A", 0, 0);
  Save("Abcdefghijklmnop", 0, 0);
  Save("Hero-", 0, 0);
  Save("_Hero", 0, 0);
  Save("Old", 1, 0, 1000);
  Save("Mid", 2, 0, 2000);
  // Ten bytes under the right extension are no valid save, and the text file has the wrong
  // extension, so neither adds to the count of 3.
  std::ofstream(Folder() + "Broken.vqs") << "0123456789";
  std::ofstream(Folder() + "notes.txt") << "x";

  EXPECT_EQ(CharacterListLoadLocal(), 1u);
  EXPECT_EQ(CharacterListGet()->localCount, 3);
  EXPECT_EQ(CharacterListGet()->count, 3);
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::vector<std::string> plain = Names();
  std::sort(plain.begin(), plain.end());
  EXPECT_EQ(plain, (std::vector<std::string>{"Al", "Mid", "Old"}));  // the folder's order without the expansion
  CharacterListClear();

  SysSetExpansionInstalled(1);
  CharacterListLoadLocal();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Al", "Mid", "Old"}));
  EXPECT_TRUE(CharacterListCreationFlag());
  // Index 1 is Mid, second newest, written with class 2 and flags 0. The entry reads flags 1, so
  // its flags are not simply the value given to Save.
  const CharacterListEntry* mid = CharacterListAt(1);
  EXPECT_EQ(mid->nClass, 2);
  EXPECT_EQ(mid->level, 1);
  EXPECT_EQ(mid->flags, 1);
  EXPECT_EQ(mid->portraitHeader, 14);
  EXPECT_EQ(mid->components[0], 1);
  EXPECT_EQ(mid->components[11], 255);
  EXPECT_EQ(mid->realmText[0], 0);
  EXPECT_EQ(mid->tag[0], 0);
  const VqWinCompositeState* image = VqWinCompositeGetState(mid->image);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->token, 2u);
  EXPECT_EQ(image->set, 5u);
  EXPECT_EQ(image->mode, 5u);
}

TEST_F(CharList, TheImageFollowsHardcoreAndDeathAndFallsBack) {
  struct Case {
    u8 nClass;
    u16 flags;
    int expansion;
    u32 token, set;
  } cases[] = {
      {3, 0, 1, 3, 5},     {3, 4, 1, 3, 1},      {5, 4, 0, 5, 5}, {5, 4, 1, 5, 1},
      {4, 4, 0, 4, 1},     {0, 4 | 8, 1, 8, 5},  {6, 12, 0, 8, 5}, {2, 12, 1, 9, 5},
  };
  // Bit 4 is hardcore and moves the set from 5 to 1, except for class 5 without the expansion,
  // which keeps 5. Bits 4 and 8 together mean a dead hardcore character: the token is then no
  // longer the class but 8 or 9, and the set is 5 again.
  for (const Case& c : cases) {
    SysSetExpansionInstalled(c.expansion);
    CharacterPortrait p{};
    SaveFileNewHeader("Zed", c.nClass, &p, c.flags);
    // The add call below takes no flags of its own, so the case's flags can reach the image choice
    // only through the portrait bytes.
    PortraitPutPair(p.abBytes + 26, c.flags);
    ASSERT_EQ(CharacterListAddFromPortrait("", "Zed", p.abBytes, p.nLength, 0, 0, 0), 1u);
    const VqWinCompositeState* s = VqWinCompositeGetState(CharacterListAt(0)->image);
    EXPECT_EQ(s->token, c.token) << int(c.nClass) << " " << c.flags;
    EXPECT_EQ(s->set, c.set) << int(c.nClass) << " " << c.flags;
    // Each case reads entry 0, so the previous one has to be gone first.
    CharacterListClear();
  }
  // A figure whose hands cannot be shown together falls back to the plain
  // one; with no COF files at all the entry stays without one.
  VqWinCompositeLoadData();
  // Gives rows 40 and 43, used below as the two hands, an appearance to look up. Class 3 would
  // normally show token 3; with this pair the image has token 7 and the plain components 0 and 1.
  VqWinSetAppearanceRow(40, {VqWinMakeToken("ssd"), 4, 30, 4});
  VqWinSetAppearanceRow(43, {VqWinMakeToken("sbw"), 6, 27, 6});
  CharacterPortrait p{};
  SaveFileNewHeader("Zed", 3, &p, 0);
  p.abBytes[7] = 40;  // right hand
  p.abBytes[8] = 43;  // left hand
  ASSERT_EQ(CharacterListAddFromPortrait("", "Zed", p.abBytes, p.nLength, 0, 0, 0), 1u);
  const CharacterListEntry* e = CharacterListAt(0);
  ASSERT_NE(e->image, nullptr);
  EXPECT_EQ(VqWinCompositeGetState(e->image)->token, 7u);
  EXPECT_EQ(e->components[0], 0);
  EXPECT_EQ(e->components[1], 1);
  CharacterListClear();  // its figure's COF goes with it
  // Only SetUpTestSuite opens the archives, so they stay closed for the tests that run after this
  // one.
  VqWinArchivesClose();
  VqWinCloseDataArchives();
  // Adding still returns 1 with no figure to load: a missing image does not cost the character its
  // row.
  ASSERT_EQ(CharacterListAddFromPortrait("", "Yew", p.abBytes, p.nLength, 0, 0, 0), 1u);
  EXPECT_EQ(CharacterListAt(0)->image, nullptr);
  VqWinCompositeFreeData();
}

TEST_F(CharList, ARealmReplyFillsTheListWithExpiryTagAndTheMoreRow) {
  SysSetExpansionInstalled(1);
  // Five records arrive while the third argument says 8, so a sixth row, unnamed and of the more
  // kind, ends the list at index 5.
  const std::vector<u8> reply =
      Reply(0x19, 8, 8, {{"Ann", RealmPortrait(1, "ABCD")}, {"Bo", RealmPortrait(4)}, {"Cy", RealmPortrait(6)},
                         {"Di", RealmPortrait(0)}, {"Ed", RealmPortrait(2)}}, 500000);
  RealmCharacterListReply("East", reply.data(), static_cast<u32>(reply.size()), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Bo", "Cy", "Di", "Ed", ""}));
  const CharacterListEntry* ann = CharacterListAt(0);
  EXPECT_EQ(ann->expiry, 500000u);
  // The four-letter tag is cut to the three characters the entry keeps.
  EXPECT_STREQ(ann->tag, "ABC");
  EXPECT_EQ(ann->realmText[0], u'E');
  EXPECT_EQ(ann->portraitHeader, 0x101);
  EXPECT_EQ(ann->portraitWord2, 3);
  // 0x220 is the expansion bit 0x20 plus progress 2, which is held from bit 8 up.
  EXPECT_EQ(ann->flags, 0x220);
  EXPECT_EQ(ann->level, 60);
  EXPECT_EQ(ann->ladder, 1);
  EXPECT_EQ(ann->portraitByte2, 0);
  EXPECT_EQ(CharacterListAt(5)->kind, CHARLIST_MORE_ROW);
  EXPECT_EQ(CharacterListGet()->moreRow, 5);
  EXPECT_FALSE(CharacterListGet()->full);
  // 259205 seconds remain, which is three whole days and five seconds; the part day is dropped.
  // Below, a time past the expiry gives 0 and does not wrap round as an unsigned difference would.
  EXPECT_EQ(CharacterListDaysLeft(ann->expiry, 500000 - 3 * 86400 - 5), 3u);
  EXPECT_EQ(CharacterListDaysLeft(ann->expiry, 600000), 0u);
  CharacterListClear();

  // Id 0x17 carries no expiry; a full account; without the expansion the
  // new-character row comes first.
  SysSetExpansionInstalled(0);
  const std::vector<u8> plain = Reply(0x17, 2, 2, {{"Ann", RealmPortrait(1)}, {"Bo", RealmPortrait(4)}});
  RealmCharacterListReply("East", plain.data(), static_cast<u32>(plain.size()), 0);
  // The count takes in the new-character row, so two characters make 3 and Ann moves to index 1.
  EXPECT_EQ(CharacterListGet()->count, 3);
  EXPECT_EQ(CharacterListAt(0)->kind, CHARLIST_NEW_ROW);
  EXPECT_EQ(CharacterListGet()->newRow, 0);
  EXPECT_EQ(CharacterListAt(1)->expiry, 0u);
  EXPECT_TRUE(CharacterListGet()->full);
}

TEST_F(CharList, BrokenRecordsAndRetiredRealmsAreDroppedAndNotCached) {
  SysSetExpansionInstalled(1);
  // A short portrait and a bad name are skipped; a record past the end ends the walk.
  std::vector<u8> reply = Reply(0x17, 8, 4, {{"Ann", RealmPortrait(1)}, {"Bo", RealmPortrait(4, "", 20)},
                                             {"_x", RealmPortrait(2)}, {"Di", RealmPortrait(0)}});
  // Dropping five bytes makes Di's record run past the end. Bo's portrait is only 20 bytes and _x
  // fails the name rule, which leaves Ann alone.
  reply.resize(reply.size() - 5);
  RealmCharacterListReply("East", reply.data(), static_cast<u32>(reply.size()), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann"}));
  CharacterListClear();
  // Clearing the list does not clear the cache, so a failed replay here means the reply was never
  // stored.
  EXPECT_FALSE(RealmCharacterListReplayCached("East"));

  // A retired realm's character is dropped and its local files deleted.
  fs::create_directories(Folder() + "Grey Moor");
  // The file holds one byte and is no real save; deletion goes by realm folder and character name,
  // not by content.
  std::ofstream(Folder() + "Grey Moor/Ann.vqs") << "x";
  const std::vector<u8> retired = Reply(0x17, 8, 1, {{"Ann", RealmPortrait(1)}});
  RealmCharacterListReply("Grey Moor", retired.data(), static_cast<u32>(retired.size()), 1);
  EXPECT_EQ(CharacterListGet()->count, 0);
  EXPECT_FALSE(fs::exists(Folder() + "Grey Moor/Ann.vqs"));
  // This reply was well formed, so it is the realm's retirement that keeps it out of the cache.
  EXPECT_FALSE(RealmCharacterListReplayCached("Grey Moor"));

  // Nothing past the reply is read, whatever it claims.
  for (u32 n = 0; n < 12; ++n) {
    const std::vector<u8> head = Reply(0x19, 8, 8, {{"Ann", RealmPortrait(1)}}, 5, 8);
    // The copy holds exactly n bytes, so a read past the given size would leave its buffer. For n
    // = 0 the data pointer may be null. Nothing is asserted; the calls only have to return.
    std::vector<u8> cut(head.begin(), head.begin() + std::min<std::size_t>(n, head.size()));
    RealmCharacterListReply("East", cut.data(), static_cast<u32>(cut.size()), 0);
    CharacterListClear();
  }
}

TEST_F(CharList, ACachedReplyIsReplayedForFiveMinutes) {
  SysSetExpansionInstalled(1);
  const std::vector<u8> reply = Reply(0x17, 8, 1, {{"Ann", RealmPortrait(1)}});
  RealmCharacterListReply("East", reply.data(), static_cast<u32>(reply.size()), 1);
  CharacterListClear();
  EXPECT_FALSE(RealmCharacterListReplayCached("West"));
  // One millisecond short of the lifetime the reply still replays. The single millisecond added
  // later reaches the limit exactly and is refused, which also shows that a replay does not renew
  // the reply's age.
  PlatTestClockAdvanceTo(PlatTestClockNow() + CHARLIST_REPLY_LIFE_MS - 1);
  ASSERT_TRUE(RealmCharacterListReplayCached("east"));  // realm names fold case
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann"}));
  CharacterListClear();
  PlatTestClockAdvanceTo(PlatTestClockNow() + 1);
  EXPECT_FALSE(RealmCharacterListReplayCached("East"));

  // A cut reply fills what it holds but is not kept.
  std::vector<u8> cut = Reply(0x17, 8, 2, {{"Ann", RealmPortrait(1)}, {"Bo", RealmPortrait(2)}});
  // The three missing bytes belong to Bo's record, the last one, so Ann's is whole and is still
  // listed. The earlier East reply has expired by now and cannot answer the final replay.
  cut.resize(cut.size() - 3);
  RealmCharacterListReply("East", cut.data(), static_cast<u32>(cut.size()), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann"}));
  CharacterListClear();
  EXPECT_FALSE(RealmCharacterListReplayCached("East"));
}

// The fetch hooks record what the request asked of the screen.
std::vector<std::string> gFetchCalls;

TEST_F(CharList, ARequestReplaysTheCacheElseFetchesWhenLoggedOn) {
  SysSetExpansionInstalled(1);
  // The hooks capture nothing and write to a global, which outlives the test and so is emptied
  // first.
  gFetchCalls.clear();
  CharacterListSetRealmFetch({[] { gFetchCalls.push_back("reset"); },
                              [](const char* realm) { gFetchCalls.push_back(std::string("fetch ") + realm); }});
  GhClientInterface online{};
  online.isConnected = [] { return 1u; };
  // The client is a local whose address is kept, so it has to be unset before this test returns.
  LaunchSetOnlineClient(&online);
  const std::vector<u8> reply = Reply(0x17, 8, 1, {{"Ann", RealmPortrait(1)}});
  RealmCharacterListReply("East", reply.data(), static_cast<u32>(reply.size()), 1);

  EXPECT_EQ(RealmCharacterListRequest("East"), REALM_LIST_REPLAYED);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann"}));
  EXPECT_EQ(RealmCharacterListRequest("West"), REALM_LIST_FETCHING);
  EXPECT_EQ(CharacterListGet()->count, 0);  // cleared before the fetch
  PlatTestClockAdvanceTo(PlatTestClockNow() + CHARLIST_REPLY_LIFE_MS);
  EXPECT_EQ(RealmCharacterListRequest("East"), REALM_LIST_FETCHING);
  // A replay calls only the reset hook; each fetch calls reset and then fetch. East, West and the
  // expired East therefore give one, two and two calls.
  EXPECT_EQ(gFetchCalls, (std::vector<std::string>{"reset", "reset", "fetch West", "reset", "fetch East"}));
  LaunchSetOnlineClient(nullptr);
  CharacterListSetRealmFetch({nullptr, nullptr});
}

}  // namespace

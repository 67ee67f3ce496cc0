// Whole character images: written from a player, read back into a fresh
// game, refused as a whole, and kept where each kind of game keeps them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <fstream>
#include <string>
#include <vector>

#include "CharLab.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqTest.h"
#include "WorldKit.h"

namespace {

// The log read from standard error (taken once, before any line is logged).
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

using vqsrv::CharGame;
using vqsrv::CharGameKind;

// Fixture for the save tests. The world kit is opened once for the suite and shared, while each
// test gets a temporary folder of its own. The helpers are static and pass characters around as
// plain bytes: Character writes an image in a game that ends when it returns, tests patch those
// bytes, and Load reads them into another game. No unit pointer therefore outlives its CharGame
// through them.
class SaveLoad : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    // The save folder and the save switch are settings outside the fixture object, so they are set
    // again before each test instead of being assumed from the last one.
    PlrSaveSetFolder(m_dir.Path());
    PlrSaveSetSaveSwitch(1);
  }
  // gtest runs this after a fatal assertion too, so a test that turned the switch off and stopped
  // early does not leave saving off for the next one.
  void TearDown() override {
    PlrSaveSetFolder("");
    PlrSaveSetSaveSwitch(1);
  }

  // A level-1 character of the kind, with items, a corpse and, in expansion
  // games, a mercenary.
  static std::vector<u8> Character(const CharGameKind& kind, const char* name, u64 seed = 5,
                                   vqsrv::RandomCharOptions o = {}, SaveLayout* layout = nullptr) {
    CharGame g(kind, name, 1);
    Unit* p = g.NewCharacter();
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed creation is
    // recorded here and the caller gets an empty image.
    EXPECT_NE(p, nullptr);
    if (!p) return {};
    vqsrv::CharFillRandom(g, p, seed, o);
    return g.Write(p, nullptr, layout);
  }
  // Makes an edited, cut or lengthened image consistent again, so that a load gets past the size
  // and checksum tests and reaches the fault the test planted. The size goes in first, because the
  // checksum has to be taken over bytes that no longer change.
  static void Resum(std::vector<u8>* image) {
    KStore32(image->data() + SAVE_AT_SIZE, static_cast<u32>(image->size()));
    PlrSaveStoreChecksum(image->data(), static_cast<u32>(image->size()));
  }
  // Loads an image into a game of its own and returns the join result, 0 for success. The game
  // ends on return, so callers that want to look at the loaded unit build a CharGame themselves.
  static u32 Load(const CharGameKind& kind, const std::vector<u8>& image, i32* code = nullptr) {
    char name[16] = {};
    // The name comes from the header, so callers need not repeat it. Copying 15 bytes into a
    // zeroed array of 16 keeps a terminator even when the field is full.
    std::memcpy(name, image.data() + SAVE_AT_NAME, 15);
    CharGame g(kind, name, 1);
    Unit* u = nullptr;
    const u32 r = g.Load(image.data(), static_cast<u32>(image.size()), &u, code);
    // A unit comes back exactly when the result is 0; a refusal with a unit, or a success without
    // one, fails whichever test made the call.
    EXPECT_EQ(r == 0, u != nullptr);
    return r;
  }
  // Counts the items linked in the unit's inventory; a null unit or one without an inventory
  // counts as 0.
  static u32 Items(Unit* unit) {
    u32 n = 0;
    for (Unit* it = unit && unit->pInventory ? INVENTORYGetFirstItem(unit->pInventory) : nullptr; it;
         it = INVENTORYGetNextItem(it))
      ++n;
    return n;
  }

  vqtest::TempDir m_dir;
};

// Writes a character, loads it, writes it again and compares the two images byte by byte, so a
// field the reader drops or alters shows up as a difference even when no check here names it.
TEST_F(SaveLoad, AFullCharacterReadsBackIntoTheSameImage) {
  vqsrv::RandomCharOptions o;
  o.items = 20;
  o.corpse = true;
  o.mercenary = true;
  CharGameKind exp;
  exp.expansion = true;
  for (const CharGameKind& kind : {CharGameKind{}, exp}) {
    SaveLayout layout{};
    const std::vector<u8> first = Character(kind, "Ringa", 9, o, &layout);
    ASSERT_GT(first.size(), SAVE_HEADER_BYTES);
    EXPECT_EQ(KLoad32(first.data() + SAVE_AT_SIZE), first.size());
    // The corpse section starts at layout.at[6], and its 16-bit count stands two bytes in.
    EXPECT_EQ(KLoad16(first.data() + layout.at[6] + 2), 1u) << "one corpse";
    // A classic image ends with the corpse; an expansion one has "jf" and "kf".
    if (!kind.expansion) {
      EXPECT_EQ(layout.at[7], first.size());
    } else {
      EXPECT_EQ(first[layout.at[7]], 'j');
      EXPECT_EQ(first[layout.at[8]], 'k');
    }
    CharGame g(kind, "Ringa", 1);
    Unit* p = nullptr;
    ASSERT_EQ(g.Load(first.data(), static_cast<u32>(first.size()), &p), 0u);
    EXPECT_EQ(ClientGetPlayerUnit(g.Client(), 0), p);
    EXPECT_GT(Items(p), 0u);
    EXPECT_EQ(INVENTORYGetLinkCount(p->pInventory), 1);
    Unit* merc = PlayerPetsGetMercenary(g.Game(), p, PET_KIND_MERCENARY, 0);
    // The options ask for a mercenary in both rounds, but only the expansion character may have
    // one.
    EXPECT_EQ(merc != nullptr, kind.expansion);
    if (merc) {
      // The seed identifies the mercenary across the save: the pet data rebuilt by the load must
      // carry the value the header holds.
      EXPECT_EQ(PlayerPetsGetPetData(p, merc->dwUnitId)->dwSeed, KLoad32(first.data() + SAVE_AT_MERC_SEED));
      EXPECT_EQ(Items(merc), 2u);
    }
    std::vector<u8> second = g.Write(p);
    ASSERT_EQ(second.size(), first.size());
    // The clock may have moved on a second: the first image's time, summed again.
    std::memcpy(second.data() + SAVE_AT_TIME, first.data() + SAVE_AT_TIME, 4);
    PlrSaveStoreChecksum(second.data(), static_cast<u32>(second.size()));
    // Comparing in a loop instead of comparing the vectors lets a failure name the offset of the
    // first differing byte.
    for (u32 i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "byte " << i;
  }
  const vqsrv::RoundTripResult r = vqsrv::CharRoundTrip(3, 60);
  // The count is checked as well, since a run that stopped early could also report no mismatches.
  EXPECT_EQ(r.count, 60u);
  EXPECT_EQ(r.mismatches, 0u) << r.first;
}

// A loaded character's items go in as a new one's do: each is announced to
// its client and found by its id, a worn item's effects reach its holder, and
// one whose needs the holder does not meet stays worn, switched off. The
// class's start sword needs more strength than the class starts with, its
// start shield needs none.
TEST_F(SaveLoad, LoadedItemsEnterThroughTheItemModes) {
  constexpr u8 kSwordAndShield = 3;
  std::vector<u8> image;
  i32 defense = 0;
  {
    CharGame g({}, "Worna", kSwordAndShield);
    Unit* p = g.NewCharacter();
    ASSERT_NE(p, nullptr);
    defense = StatsGetUnitStat(p, STATS_ARMORCLASS, 0);
    // A precondition for the later comparison: the total must exceed the base value here, or a
    // load that lost the shield's effect would give the same defense and go unnoticed.
    ASSERT_GT(defense, StatsGetUnitBaseStat(p, STATS_ARMORCLASS, 0)) << "the start shield adds no defense";
    image = g.Write(p);
  }
  ASSERT_FALSE(image.empty());
  CharGame g({}, "Worna", kSwordAndShield);
  Unit* p = nullptr;
  ASSERT_EQ(g.Load(image.data(), static_cast<u32>(image.size()), &p), 0u);
  // Body location 4 holds the sword and 5 the shield.
  Unit* sword = INVENTORYGetItemFromBodyLoc(p->pInventory, 4);
  Unit* shield = INVENTORYGetItemFromBodyLoc(p->pInventory, 5);
  ASSERT_NE(sword, nullptr);
  ASSERT_NE(shield, nullptr);
  EXPECT_TRUE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_UNMET));
  EXPECT_FALSE(ITEMSDataTestFlags(shield, ITEM_MODE_FLAG_UNMET));
  EXPECT_EQ(StatsGetUnitStat(p, STATS_ARMORCLASS, 0), defense);
  // The ids are gathered from the inventory's delta nodes first, so that each item found in the
  // walk below can be looked up among them.
  std::vector<i32> announced;
  for (InvDeltaNode* n = INVENTORYGetFirstDeltaNode(p->pInventory); n; n = INVENTORYGetDeltaNodeNext(n))
    announced.push_back(INVENTORYGetDeltaNodeItemId(n));
  u32 items = 0;
  for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it), ++items) {
    EXPECT_EQ(SUnitFindUnit(g.Game(), UNIT_ITEM, it->dwUnitId), it) << "item " << it->dwUnitId;
    EXPECT_NE(std::find(announced.begin(), announced.end(), static_cast<i32>(it->dwUnitId)), announced.end())
        << "item " << it->dwUnitId << " is not announced";
  }
  // Keeps the loop above from passing on an empty inventory, and asks for at least one item
  // besides the sword and the shield.
  EXPECT_GE(items, 3u);
}

// For each class, sets skill levels in an image and follows them three ways: in the image's slots,
// on the loaded unit, and in the image written after the character has been stepped through a
// running game.
TEST_F(SaveLoad, SkillsSurviveSaveLoadAndAGamesFrames) {
  const std::vector<i32> six = {3, 1, 20, 0, 7, 2};  // one slot left empty
  u32 withSix = 0;
  for (u8 cls = 0; cls < 7; ++cls) {
    SCOPED_TRACE("class " + std::to_string(cls));
    // Six slots, or as many as the class has skills.
    const std::vector<i32> levels(six.begin(), six.begin() + std::min<i32>(6, SkillsGetCountByClass(cls)));
    ASSERT_FALSE(levels.empty());
    if (levels.size() == 6) ++withSix;
    std::string why;
    const std::vector<u8> image = vqsrv::CharWithSkills(cls, "Skilla", levels, &why);
    ASSERT_FALSE(image.empty()) << why;
    std::vector<u8> slots = vqsrv::CharSkillSlots(image);
    // An image may hold more slots than were set, so only a lower bound is asked for before
    // indexing.
    ASSERT_GE(slots.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(slots[i], levels[i]) << "slot " << i;
    // The loaded unit holds each skill at its level.
    CharGame g({}, "Skilla", cls);
    Unit* p = nullptr;
    ASSERT_EQ(g.Load(image.data(), static_cast<u32>(image.size()), &p), 0u);
    for (size_t i = 0; i < levels.size(); ++i)
      EXPECT_EQ(SkillsGetOwnBaseLevel(p, SkillsGetClassSkillByIndex(cls, static_cast<i32>(i))), levels[i]) << i;
    // Placed in the town, stepped and saved: the same slots.
    const std::vector<u8> after = vqsrv::CharLoadStepSave(image, 30, &why);
    ASSERT_FALSE(after.empty()) << why;
    // Compares the whole slot block, so a level appearing in a slot that was never set fails too.
    EXPECT_EQ(vqsrv::CharSkillSlots(after), slots);
  }
  // Shorter lists are accepted above, so this makes sure that at least one class went through the
  // full set of six.
  EXPECT_GT(withSix, 0u) << "no class of the kit has six skills";
}

// Saves once normally, then again under a file size limit that the image exceeds. The second save
// has to report failure, keep the first file unchanged, leave no temporary file and still get its
// message into the log.
TEST_F(SaveLoad, SaveFailsWhenTheDiskTakesNoMoreAndTheDailyLogNamesTheFile) {
  LogSetPrefix("VqSaveFails");
  LogManagerStart();
  vqsrv::RandomCharOptions o;
  o.items = 40;
  o.corpse = true;
  CharGame g({}, "Fulla", 1);
  Unit* p = g.NewCharacter();
  ASSERT_NE(p, nullptr);
  vqsrv::CharFillRandom(g, p, 4, o);
  ASSERT_EQ(PlrSaveSaveCharacter(g.Game(), p, "Fulla", 0), 1u);
  const std::string file = m_dir / "Fulla.vqs";
  const std::string before = vqtest::ReadText(file);
  LogPrintf("before the full disk");
  // Flushed so that the size read next includes the line just logged; the cap is worked out from
  // that size.
  LogFlush();
  // Files may grow only a little more: the log's lines fit, the image does not.
  const u32 logSize = LogGetFileSize(nullptr);
  ASSERT_GT(logSize, 0u);
  // RLIMIT_FSIZE limits how large any one file may grow, not the total written. With a log of 200
  // bytes the cap is 800: the log can take 600 more, while an image above 800 bytes cannot be
  // written in full.
  const rlim_t cap = logSize + 600;
  ASSERT_GT(before.size(), cap);
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the saver can report.
  void (*oldSignal)(int) = signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. Keeping the hard limit is what allows the process to raise the
  // soft one again afterwards.
  const rlimit full{cap, was.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  const u32 saved = PlrSaveSaveCharacter(g.Game(), p, "Fulla", 0);
  LogFlush();
  // The limit and the signal handler are put back before the result is checked, so a failing check
  // cannot leave the cap in force for later tests.
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(saved, 0u) << "a failed save answers failure";
  EXPECT_EQ(vqtest::ReadText(file), before) << "the old file stays whole";
  for (const auto& e : std::filesystem::directory_iterator(m_dir.Path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  const u32 size = LogGetFileSize(nullptr);
  char* text = static_cast<char*>(LogReadRange(nullptr, 0, size));
  ASSERT_NE(text, nullptr);
  // The string is built with an explicit length, so it does not depend on a terminator in the
  // buffer, which is then released.
  const std::string log(text, size);
  MEM_FREE(text);
  EXPECT_NE(log.find("Unable to write player save file " + file), std::string::npos) << log;
  EXPECT_NE(log.find("There is not enough space on the disk"), std::string::npos) << log;
  LogManagerStop();
}

// Runs one classic and one expansion character, with edited header flags, against games of
// different kinds. Each refusal has its own result number, so a row proves which rule refused the
// character and not merely that one did.
TEST_F(SaveLoad, TheHeaderDecidesWhoMayJoinWhichGame) {
  CharGameKind exp, hell, nightmare, hardcore;
  exp.expansion = hell.expansion = nightmare.expansion = true;
  hell.difficulty = 2;
  nightmare.difficulty = 1;
  hardcore.hardcore = true;
  const std::vector<u8> classic = Character({}, "Classa"), expansion = Character(exp, "Expa");
  // Takes the image by value, so the shared originals stay as written. It replaces the whole flag
  // word, so a row that needs the expansion bit has to pass it along, as exp9 does.
  auto with = [](std::vector<u8> image, u32 flags) {
    KStore32(image.data() + SAVE_AT_CHAR_FLAGS, flags);
    Resum(&image);
    return image;
  };
  struct Case {
    const char* what;
    std::vector<u8> image;
    CharGameKind kind;
    u32 result;
  };
  // The progression shares the flag word with the character bits, hence the shift. A value of 9 is
  // enough for difficulty 1 but gives 18 at difficulty 2, while 0 already fails difficulty 1 with
  // 17.
  const u32 exp9 = SAVE_CHAR_EXPANSION | (9u << SAVE_PROGRESSION_SHIFT);
  // The dead character is hardcore and joins a hardcore game, so the kind matches and the death
  // bit is left as the reason for 21.
  const Case cases[] = {
      {"classic", classic, {}, 0},
      {"expansion in classic", expansion, {}, 24},
      {"classic in expansion", classic, exp, 23},
      {"dead hardcore", with(classic, SAVE_CHAR_HARDCORE | SAVE_CHAR_DIED), hardcore, 21},
      {"hardcore in softcore", with(classic, SAVE_CHAR_HARDCORE), {}, 20},
      {"softcore in hardcore", classic, hardcore, 19},
      {"hardcore", with(classic, SAVE_CHAR_HARDCORE), hardcore, 0},
      {"progression 9 in hell", with(expansion, exp9), hell, 18},
      {"progression 9 in nightmare", with(expansion, exp9), nightmare, 0},
      {"progression 0 in nightmare", expansion, nightmare, 17},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.kind, c.image), c.result) << c.what;
}

// Cuts a good image inside one section after another and checks that the result and the code name
// that section, and that nothing half built stays behind in the game.
TEST_F(SaveLoad, ABrokenImageIsRefusedWholeAndLeavesNoUnit) {
  SaveLayout layout{};
  vqsrv::RandomCharOptions o;
  o.corpse = true;
  const std::vector<u8> good = Character({}, "Brok", 4, o, &layout);
  struct Case {
    const char* what;
    u32 cutAt;  // the image ends there (summed again); 0 keeps it whole
    u32 result;
    i32 code;
  };
  // Each offset lies a few bytes past the start of its section, so the sections before it are
  // whole. The corpse count starts at layout.at[6] + 2, so a cut at + 3 leaves one of its two
  // bytes; a cut at + 17 passes the count and breaks what follows, with the same result and code.
  const Case cases[] = {
      {"quests", layout.at[0] + 100, 2, 15},  {"waypoints", layout.at[1] + 10, 3, 16},
      {"intros", layout.at[2] + 5, 11, 17},   {"stats", layout.at[3] + 1, 4, 18},
      {"skills", layout.at[4] + 3, 5, 19},    {"items", layout.at[5] + 7, 7, 20},
      {"corpse count", layout.at[6] + 3, 8, 21}, {"corpse items", layout.at[6] + 17, 8, 21},
  };
  for (const Case& c : cases) {
    std::vector<u8> image(good.begin(), good.begin() + c.cutAt);
    // Without this the cut would be refused for its size or checksum before the section reader
    // ran.
    Resum(&image);
    // A new game for each cut, so a unit found below can only come from this load.
    CharGame g({}, "Brok", 1);
    Unit* p = nullptr;
    i32 code = 0;
    EXPECT_EQ(g.Load(image.data(), static_cast<u32>(image.size()), &p, &code), c.result) << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(ClientGetPlayerUnit(g.Client(), 0), nullptr) << c.what;
    // Neither the player nor its corpse stays in the store.
    for (u32 id = 1; id < 4; ++id) EXPECT_EQ(SUnitFindUnit(g.Game(), UNIT_PLAYER, id), nullptr) << c.what;
  }
  // An edited checksum refuses an image that is otherwise whole; summing it
  // again makes it load.
  std::vector<u8> edited = good;
  // The flipped bit is in the stored checksum and not in the data it covers, so storing the
  // checksum again brings back the good image. The length is unchanged and needs no new size.
  edited[SAVE_AT_CHECKSUM + 1] ^= 0x40;
  i32 code = 0;
  EXPECT_EQ(Load({}, edited, &code), 14u);
  EXPECT_EQ(code, 6);
  PlrSaveStoreChecksum(edited.data(), static_cast<u32>(edited.size()));
  EXPECT_EQ(Load({}, edited), 0u);
  // A second corpse record is refused.
  std::vector<u8> two = good;
  // Only the count is raised; no second record is added. The refusal is the one a damaged corpse
  // section gets.
  KStore16(two.data() + layout.at[6] + 2, 2);
  Resum(&two);
  EXPECT_EQ(Load({}, two, &code), 8u);
  EXPECT_EQ(code, 21);
}

TEST_F(SaveLoad, GoldBeyondItsLimitOrBelowZeroLoadsAsNone) {
  // Stat 14 holds the gold and stat 12 the level. The values try an amount that may be above the
  // limit, one below zero and an ordinary one.
  for (i32 gold : {20000, -5, 300}) {
    CharGame a({}, "Goldy", 0);
    Unit* p = a.NewCharacter();
    ASSERT_NE(p, nullptr);
    StatsSetUnitStat(p, 12, 1, 0);
    StatsSetUnitStat(p, 14, gold, 0);
    const std::vector<u8> image = a.Write(p);
    CharGame b({}, "Goldy", 0);
    Unit* q = nullptr;
    ASSERT_EQ(b.Load(image.data(), static_cast<u32>(image.size()), &q), 0u);
    // Worked out from the loaded unit's own limit, so the test does not fix the table's numbers.
    // With a limit of 10000, for example, 20000 and -5 load as 0 and 300 stays 300.
    const i32 expected = gold >= 0 && gold <= UnitGetGoldLimit(q) ? gold : 0;
    EXPECT_EQ(StatsGetUnitBaseStat(q, 14, 0), expected) << gold;
  }
}

TEST_F(SaveLoad, ItemListsCountTopLevelItemsInTheirOrder) {
  CharGame g({}, "Lister", 0);
  Unit* p = g.NewCharacter();
  ASSERT_NE(p, nullptr);
  KGAMEDATA* game = g.Game();
  SUnitRemoveInventoryItems(game, p);  // the start items
  // Makes an item outside any inventory, with its stat list and quality set by hand. Item codes
  // are four characters padded with spaces, so "rin" becomes "rin ".
  auto item = [&](const char* code, u32 mode) {
    char c[5] = "    ";
    std::memcpy(c, code, 3);
    Unit* it = SUnitCreate(game, UNIT_ITEM, DataTablesGetItemsIndexFromCode(ItemCode(c)), 0, 0, nullptr, 0, mode, 0);
    StatsAllocUnitList(it, 0, nullptr, nullptr, __FILE__, __LINE__);
    ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
    return it;
  };
  const i32 layout = UnitGetInventoryRecordIndex(p, 0, 0);
  Unit* stored = item("rin", ITEM_MODE_STORED);
  Unit* hidden = item("rin", ITEM_MODE_STORED);
  Unit* shield = item("shd", ITEM_MODE_BODY);
  Unit* sword = item("swd", ITEM_MODE_BODY);
  Unit* cursor = item("hp1", ITEM_MODE_CURSOR);
  // The shield goes on first, so only the writer's rule puts the sword first.
  ITEMSDataSetBodyLocation(shield, 5);
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, shield, 5), 1);
  ITEMSDataSetBodyLocation(sword, 4);
  ASSERT_EQ(INVENTORYPlaceItemAtBodyLoc(p->pInventory, sword, 4), 1);
  // Tells the inventory which item is wielded, which is what the expected order relies on to put
  // the sword before the shield.
  INVENTORYUpdateWieldOnEquip(p->pInventory, sword);
  ASSERT_EQ(INVENTORYAutoPlaceItemInPage(p->pInventory, stored, layout, 0), 1);
  ASSERT_EQ(INVENTORYAutoPlaceItemInPage(p->pInventory, hidden, layout, 0), 1);
  // The flagged ring keeps its place in the inventory, so five items are held but four are
  // written.
  hidden->dwFlags |= SAVE_ITEM_NOT_SAVED;
  INVENTORYSetCursorItem(p->pInventory, cursor);

  std::vector<u8> list(SAVE_IMAGE_MAX);
  u32 n = 0;
  ASSERT_EQ(PlrSaveWriteItemList(p, list.data(), SAVE_IMAGE_MAX, 0, &n), 0u);
  EXPECT_EQ(list[0], 'J');
  EXPECT_EQ(list[1], 'M');
  EXPECT_EQ(KLoad16(list.data() + 2), 4u) << "the hidden ring is not counted";
  // Record order: the stored ring, the sword (wielded), the shield, the cursor.
  std::vector<i32> rows;
  // Records start after the four bytes of mark and count. Their length is not stored where the
  // test could read it, so each one is read in full and the bytes consumed give the start of the
  // next.
  for (u32 at = 4; at < n;) {
    ItemStreamSummary s{};
    ASSERT_EQ(ITEMSReadSummary(list.data() + at, static_cast<i32>(n - at), 1, &s, 96), 1);
    rows.push_back(s.nItemIndex);
    // The summary gives the item type first, because the scratch unit that takes the full record
    // has to be created as that type.
    Unit* scratch = SUnitCreate(game, UNIT_ITEM, s.nItemIndex, 0, 0, nullptr, 0, 0, 0);
    StatsAllocUnitList(scratch, 0, nullptr, nullptr, __FILE__, __LINE__);
    i32 error = 0;
    at += static_cast<u32>(ITEMSReadFromSave(scratch, list.data() + at, static_cast<i32>(n - at), 1, nullptr, 96,
                                             &error));
    SUnitRemove(game, scratch);
    ASSERT_EQ(error, 0);
  }
  const std::vector<i32> expected = {static_cast<i32>(stored->dwClassId), static_cast<i32>(sword->dwClassId),
                                     static_cast<i32>(shield->dwClassId), static_cast<i32>(cursor->dwClassId)};
  EXPECT_EQ(rows, expected);
  // A list without room for its records fails instead of cutting one.
  EXPECT_EQ(PlrSaveWriteItemList(p, list.data(), 12, 0, &n), 1u);
  // A whole image gives its items' room up first: one that does not fit fails.
  u32 size = 0;
  std::vector<u8> image(SAVE_IMAGE_MAX);
  ASSERT_EQ(PlrSaveWriteCharacter(game, p, image.data(), SAVE_IMAGE_MAX, 0, &size), 0u);
  // Kept apart because a failed write sets size to 0. Ten bytes less than this fails and exactly
  // this much succeeds, so the limit is inclusive.
  const u32 whole = size;
  EXPECT_EQ(PlrSaveWriteCharacter(game, p, image.data(), whole - 10, 0, &size), 3u);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(PlrSaveWriteCharacter(game, p, image.data(), whole, 0, &size), 0u);
  EXPECT_EQ(size, whole);
}

TEST_F(SaveLoad, TheCorpseWorthMostIsSavedAndTheLaterWinsATie) {
  CharGame g({}, "Corpsa", 0);
  Unit* p = g.NewCharacter();
  ASSERT_NE(p, nullptr);
  KGAMEDATA* game = g.Game();
  // Builds a dead player unit and links it to the character. The inventory is given just the unit
  // id, so the corpse must enter the game's store to be found again. A null code leaves it without
  // items.
  auto corpse = [&](const char* code) {
    Unit* c = SUnitCreate(game, UNIT_PLAYER, 0, 0, 0, nullptr, 0, PLRMODE_DEAD, 0);
    SUnitEnterStore(game, c);
    if (!c->pInventory) INVENTORYAlloc(game->pMemPool, c);
    if (code) {
      char k[5] = "    ";
      std::memcpy(k, code, 3);
      Unit* it = SUnitCreate(game, UNIT_ITEM, DataTablesGetItemsIndexFromCode(ItemCode(k)), 0, 0, nullptr, 0, 0, 0);
      StatsAllocUnitList(it, 0, nullptr, nullptr, __FILE__, __LINE__);
      ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
      EXPECT_EQ(INVENTORYAutoPlaceItemInPage(c->pInventory, it, UnitGetInventoryRecordIndex(c, 0, 0), 0), 1);
    }
    INVENTORYAddCorpse(p->pInventory, c->dwUnitId, 0, 1);
    return c;
  };
  EXPECT_EQ(PlrSaveChooseCorpse(game, p), nullptr);
  Unit* empty = corpse(nullptr);
  EXPECT_EQ(PlrSaveChooseCorpse(game, p), nullptr) << "a corpse without items is never chosen";
  Unit* first = corpse("rin");
  Unit* second = corpse("rin");
  // Both corpses hold one ring and are worth the same, so the one added later is chosen.
  EXPECT_EQ(PlrSaveChooseCorpse(game, p), second);
  Unit* richer = corpse("swd");
  Unit* cheap = corpse("rin");
  Unit* chosen = PlrSaveChooseCorpse(game, p);
  // Which of the two wins depends on the item prices, which the test leaves open. The first ring
  // corpse cannot win either way, since the last one equals it in worth and comes later.
  EXPECT_TRUE(chosen == richer || chosen == cheap);
  EXPECT_NE(chosen, empty);
  EXPECT_NE(chosen, first);
}

TEST_F(SaveLoad, AMercenaryIsRebuiltFromTheHeaderAndItsLevelStopsAtTheTablesEnd) {
  CharGameKind exp;
  exp.expansion = true;
  vqsrv::RandomCharOptions o;
  o.mercenary = true;
  std::vector<u8> image = Character(exp, "Hirer", 7, o);
  ASSERT_FALSE(image.empty());
  ASSERT_NE(KLoad32(image.data() + SAVE_AT_MERC_SEED), 0u);
  struct Case {
    u32 experience;
    bool dead;
  };
  // No experience must give level 1, the largest 32-bit value must stop at the table's last level,
  // and the third case checks that death is carried over.
  for (const Case& c : {Case{0, false}, Case{0xFFFFFFFFu, false}, Case{500, true}}) {
    KStore32(image.data() + SAVE_AT_MERC_EXPERIENCE, c.experience);
    KStore32(image.data() + SAVE_AT_MERC_FLAGS, c.dead ? SAVE_MERC_DEAD : 0);
    PlrSaveStoreChecksum(image.data(), static_cast<u32>(image.size()));
    CharGame g(exp, "Hirer", 1);
    Unit* p = nullptr;
    ASSERT_EQ(g.Load(image.data(), static_cast<u32>(image.size()), &p), 0u) << c.experience;
    Unit* merc = PlayerPetsGetMercenary(g.Game(), p, PET_KIND_MERCENARY, 1);
    ASSERT_NE(merc, nullptr);
    // The stat is signed, so 0xFFFFFFFF comes back as -1; the cast restores the value stored in
    // the header.
    EXPECT_EQ(static_cast<u32>(StatsGetUnitBaseStat(merc, 13, 0)), c.experience);
    const i32 level = StatsGetUnitBaseStat(merc, 12, 0);
    EXPECT_GE(level, 1);
    EXPECT_LE(level, static_cast<i32>(DataTablesGetMaxLevel(1)));
    if (c.experience == 0) {
      EXPECT_EQ(level, 1);
    }
    // Death shows in both the unit flag and the mode, and the two have to agree.
    EXPECT_EQ((merc->dwFlags & SUNIT_FLAG_DEAD) != 0, c.dead);
    EXPECT_EQ(merc->dwMode == MONMODE_DEAD, c.dead);
  }
}

// A header naming a mercenary whose hireling row is gone: the mercenary and
// its items stay out, and the golem's section behind them still reads.
TEST_F(SaveLoad, AMercenaryThatCannotBeMadeLeavesOutItsItemsAndTheRestReads) {
  CharGameKind exp;
  exp.expansion = true;
  vqsrv::RandomCharOptions o;
  o.items = 20;
  o.mercenary = true;
  SaveLayout layout{};
  std::vector<u8> image = Character(exp, "Hirer", 9, o, &layout);
  ASSERT_FALSE(image.empty());
  ASSERT_EQ(image[layout.at[7]], 'j');
  // The section opens with the two bytes "jf", then comes an item list with its own two-byte mark,
  // which puts the list's count at offset 4.
  ASSERT_GT(KLoad16(image.data() + layout.at[7] + 4), 0u) << "the fixture's mercenary wears items";
  u32 ownItems = 0;
  {
    // The untouched image gives the number of items the player owns, so the loads below can show
    // that nothing but the mercenary's part went missing.
    CharGame g(exp, "Hirer", 1);
    Unit* p = nullptr;
    ASSERT_EQ(g.Load(image.data(), static_cast<u32>(image.size()), &p), 0u);
    ownItems = Items(p);
  }
  // Read as signed 16-bit numbers these are -1 and the largest positive value, so both ends of the
  // range are tried.
  for (const u16 hireling : {u16{0xFFFF}, u16{0x7FFF}}) {
    SCOPED_TRACE(hireling);
    KStore16(image.data() + SAVE_AT_MERC_HIRELING, hireling);
    PlrSaveStoreChecksum(image.data(), static_cast<u32>(image.size()));
    ASSERT_TRUE(kLogToStderr);
    CharGame g(exp, "Hirer", 1);
    Unit* p = nullptr;
    testing::internal::CaptureStderr();
    const u32 r = g.Load(image.data(), static_cast<u32>(image.size()), &p);
    // The capture ends before the first assertion that could leave the loop, so standard error is
    // not left redirected.
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(r, 0u);
    EXPECT_EQ(PlayerPetsGetMercenary(g.Game(), p, PET_KIND_MERCENARY, 1), nullptr);
    EXPECT_EQ(Items(p), ownItems);
    EXPECT_NE(log.find("keeps no mercenary"), std::string::npos) << log;
    // Written again it holds no mercenary and loads.
    const std::vector<u8> again = g.Write(p);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(Load(exp, again), 0u);
  }
}

TEST_F(SaveLoad, LocalGamesKeepFilesTheSwitchCanStop) {
  CharGame g({}, "Filer", 0);
  Unit* p = g.NewCharacter();
  ASSERT_NE(p, nullptr);
  // No file yet: a join with a save fails with 14.
  {
    // A second game with the same name stands for the player joining again; the argument before
    // the unit pointer says whether he brings a save.
    CharGame other({}, "Filer", 0);
    Unit* u = nullptr;
    EXPECT_EQ(PlrSaveLoadForClient(other.Game(), other.Client(), "Filer", 1, &u), 14u);
    EXPECT_EQ(u, nullptr);
  }
  StatsSetUnitStat(p, 12, 1, 0);
  StatsSetUnitStat(p, 14, 77, 0);
  EXPECT_EQ(PlrSaveSaveCharacter(g.Game(), p, "Filer", 0), 1u);
  std::vector<u8> saved(SAVE_IMAGE_MAX);
  const u32 size = PlrSaveReadFile("Filer", saved.data(), SAVE_IMAGE_MAX);
  ASSERT_GT(size, SAVE_HEADER_BYTES);
  // With the switch off the file keeps the character saved before.
  PlrSaveSetSaveSwitch(0);
  StatsSetUnitStat(p, 14, 99, 0);
  // With the switch off the call still answers 1, so the return value does not show that a file
  // was written. The load below, which finds 77 and not 99, does.
  EXPECT_EQ(PlrSaveSaveCharacter(g.Game(), p, "Filer", 0), 1u);
  {
    CharGame later({}, "Filer", 0);
    Unit* u = nullptr;
    ASSERT_EQ(PlrSaveLoadForClient(later.Game(), later.Client(), "Filer", 1, &u), 0u);
    EXPECT_EQ(StatsGetUnitBaseStat(u, 14, 0), 77);
  }
  // A file longer than an image is read only that far and fails its size.
  std::vector<u8> big(saved.begin(), saved.begin() + size);
  // One byte over the maximum, summed again so that the header's size agrees with the file. The
  // refusal then comes from the reader stopping at SAVE_IMAGE_MAX.
  big.resize(SAVE_IMAGE_MAX + 1, 0);
  Resum(&big);
  {
    std::ofstream f(m_dir / "Filer.vqs", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(big.data()), static_cast<std::streamsize>(big.size()));
  }
  // One game serves both calls below, which also shows that a refused load leaves the client able
  // to take a new character.
  CharGame last({}, "Filer", 0);
  Unit* u = nullptr;
  EXPECT_EQ(PlrSaveLoadForClient(last.Game(), last.Client(), "Filer", 1, &u), 14u);
  // Without a save a new character is made.
  EXPECT_EQ(PlrSaveLoadForClient(last.Game(), last.Client(), "Filer", 0, &u), 0u);
  EXPECT_NE(u, nullptr);
}

// An item held on the cursor when the player leaves is in the file, and back
// on the cursor when he joins again.
TEST_F(SaveLoad, TheCursorItemIsSavedAndComesBackOnTheCursor) {
  CharGame g({}, "Holder", 0);
  Unit* p = g.NewCharacter();
  ASSERT_NE(p, nullptr);
  Unit* held = SUnitCreate(g.Game(), UNIT_ITEM, DataTablesGetItemsIndexFromCode(ItemCode("hp1 ")), 0, 0, nullptr, 0,
                           ITEM_MODE_CURSOR, 0);
  ASSERT_NE(held, nullptr);
  StatsAllocUnitList(held, 0, nullptr, nullptr, __FILE__, __LINE__);
  ITEMSSetQuality(held, ITEM_QUALITY_NORMAL);
  // The item goes through the item mode call, as in play, and not straight into the inventory's
  // cursor slot.
  ASSERT_NE(ItemModePutOnCursor(g.Game(), p, held), 0);
  ASSERT_EQ(INVENTORYGetCursorItem(p->pInventory), held);
  EXPECT_EQ(PlrSaveSaveCharacter(g.Game(), p, "Holder", 0), 1u);
  CharGame later({}, "Holder", 0);
  Unit* u = nullptr;
  ASSERT_EQ(PlrSaveLoadForClient(later.Game(), later.Client(), "Holder", 1, &u), 0u);
  Unit* back = INVENTORYGetCursorItem(u->pInventory);
  ASSERT_NE(back, nullptr);
  // The later game builds a unit of its own, so the items are compared by type and not by pointer.
  EXPECT_EQ(back->dwClassId, held->dwClassId);
}

// The daily log names a refused save file and why, beside the join code the
// client is sent.
TEST_F(SaveLoad, ARefusedSaveFileIsNamedWithItsReasonInTheLog) {
  ASSERT_TRUE(kLogToStderr);
  CharGame g({}, "Named", 0);
  Unit* p = g.NewCharacter();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(PlrSaveSaveCharacter(g.Game(), p, "Named", 0), 1u);
  std::vector<u8> image(SAVE_IMAGE_MAX);
  // The buffer is filled while the argument is evaluated and then shrunk to the bytes read, which
  // keeps the contents.
  image.resize(PlrSaveReadFile("Named", image.data(), SAVE_IMAGE_MAX));
  ASSERT_GT(image.size(), SAVE_HEADER_BYTES);
  image[SAVE_AT_CHECKSUM + 1] ^= 0x40;
  {
    std::ofstream f(m_dir / "Named.vqs", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  CharGame later({}, "Named", 0);
  Unit* u = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PlrSaveLoadForClient(later.Game(), later.Client(), "Named", 1, &u), 14u);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find(PlrSaveFilePath("Named") + " is refused: its checksum does not match"), std::string::npos) << log;
  EXPECT_NE(log.find("code 14"), std::string::npos) << log;
}

TEST_F(SaveLoad, OpenGamesHoldTheNewestImageAndKeepItWhenAWriteFails) {
  CharGameKind open;
  open.type = 1;
  CharGame g(open, "Opener", 0);
  Unit* p = g.NewCharacter();
  ASSERT_NE(p, nullptr);
  ClientRecord* c = g.Client();
  StatsSetUnitStat(p, 12, 1, 0);
  StatsSetUnitStat(p, 14, 5, 0);
  PlrSaveSaveCharacter(g.Game(), p, "Opener", 0);
  StatsSetUnitStat(p, 14, 6, 0);
  PlrSaveSaveCharacter(g.Game(), p, "Opener", 0);
  ASSERT_TRUE(ClientIsSavePending(c));
  // Copied out, because the client's buffer may be replaced by a later save while the checks below
  // still need these bytes.
  const std::vector<u8> held(ClientGetSaveImage(c), ClientGetSaveImage(c) + ClientGetSaveImageSize(c));
  EXPECT_EQ(ClientGetSaveCheck(c), PlrSaveFingerprint(held.data(), static_cast<u32>(held.size())));
  EXPECT_TRUE(PlrSaveGetSaveSwitch());
  // The open-game path ignores the switch; no file is written for it.
  std::vector<u8> none(SAVE_IMAGE_MAX);
  EXPECT_EQ(PlrSaveReadFile("Opener", none.data(), SAVE_IMAGE_MAX), 0u);
  {
    CharGame again(open, "Opener", 0);
    ClientSetSaveImage(again.Client(), held.data(), static_cast<u32>(held.size()));
    Unit* u = nullptr;
    ASSERT_EQ(PlrSaveLoadForClient(again.Game(), again.Client(), "Opener", 1, &u), 0u);
    EXPECT_EQ(StatsGetUnitBaseStat(u, 14, 0), 6);
    EXPECT_EQ(ClientGetSaveImage(again.Client()), nullptr) << "the held image is freed once loaded";
  }
  // A write that gives nothing keeps the held image and sends nothing new.
  c->nSaveSent = 3;
  const char kept = c->szName[0];
  // An empty client name makes the write give nothing. The first character is put back right after
  // the call, so the record is whole again before the checks.
  c->szName[0] = 0;
  PlrSaveSaveCharacter(g.Game(), p, "Opener", 0);
  c->szName[0] = kept;
  ASSERT_EQ(ClientGetSaveImageSize(c), held.size());
  EXPECT_EQ(std::memcmp(ClientGetSaveImage(c), held.data(), held.size()), 0);
  EXPECT_EQ(c->nSaveSent, 3u);
}

// Records what the host callbacks receive. The callbacks are plain function pointers and cannot
// capture anything, so the record is a global that the test resets at its start.
struct HostSaves {
  std::vector<std::vector<u8>> images;  // as handed over, prefix and all
  std::vector<std::string> accounts;
  u32 unchanged = 0;
  u32 words[2] = {};
};
HostSaves gHostSaves;
void HostSave(const ClientRecord*, const char* account, u32 w1, u32 w2, const u8* image, u32 length) {
  // The bytes are copied, so they can be examined after the call has returned.
  gHostSaves.images.emplace_back(image, image + length);
  gHostSaves.accounts.push_back(account);
  gHostSaves.words[0] = w1;
  gHostSaves.words[1] = w2;
}
void HostUnchanged(const ClientRecord*, const char*) { ++gHostSaves.unchanged; }

// A game of an outside host hands it every changed image behind its size and
// keeps a copy, writes no file, and tells it of a save that changed nothing.
TEST_F(SaveLoad, AnOutsideHostIsHandedEachChangedImageAndNoFileIsWritten) {
  gHostSaves = HostSaves{};
  // Starts from a copy of the do-nothing host and replaces two callbacks, so the rest of the
  // interface stays filled in.
  OutsideHostInterface host = *SrvGetDoNothingHost();
  host.pfnSaveCharacter = HostSave;
  host.pfnCharacterUnchanged = HostUnchanged;
  CharGame g({}, "Realmer", 0);
  Unit* p = g.NewCharacter();
  ASSERT_NE(p, nullptr);
  ClientRecord* c = g.Client();
  std::snprintf(c->szAccount, sizeof(c->szAccount), "ana");
  c->adwHostValues[0] = 11;
  c->adwHostValues[1] = 12;
  // The host is a local variable, so it must be taken out again before the test returns. Between
  // here and that call there are only EXPECT checks, which do not leave the function.
  SrvSetOutsideHost(&host);
  StatsSetUnitStat(p, 14, 40, 0);
  EXPECT_EQ(PlrSaveSaveCharacter(g.Game(), p, "Realmer", 0), 1u);
  // Saved again with nothing changed: this call gives the one unchanged notice, while gold 40 and
  // 41 give the two images.
  EXPECT_EQ(PlrSaveSaveCharacter(g.Game(), p, "Realmer", 0), 1u);
  StatsSetUnitStat(p, 14, 41, 0);
  EXPECT_EQ(PlrSaveSaveCharacter(g.Game(), p, "Realmer", 0), 1u);
  // With the switch off the host is handed nothing.
  PlrSaveSetSaveSwitch(0);
  StatsSetUnitStat(p, 14, 42, 0);
  EXPECT_EQ(PlrSaveSaveCharacter(g.Game(), p, "Realmer", 0), 1u);
  PlrSaveSetSaveSwitch(1);
  SrvSetOutsideHost(nullptr);
  ASSERT_EQ(gHostSaves.images.size(), 2u);
  EXPECT_EQ(gHostSaves.unchanged, 1u);
  EXPECT_EQ(gHostSaves.accounts, (std::vector<std::string>{"ana", "ana"}));
  EXPECT_EQ(gHostSaves.words[0], 11u);
  EXPECT_EQ(gHostSaves.words[1], 12u);
  for (const std::vector<u8>& h : gHostSaves.images) {
    ASSERT_GT(h.size(), 2u + SAVE_HEADER_BYTES);
    // The prefix is a 16-bit size, low byte first, and it counts its own two bytes. The image
    // therefore starts at offset 2 and is two bytes shorter.
    EXPECT_EQ(static_cast<u32>(h[0] | h[1] << 8), h.size());
    SaveHeader header;
    EXPECT_EQ(PlrSaveCheckHeader(g.Game(), c, h.data() + 2, static_cast<u32>(h.size() - 2), &header), 0u);
  }
  // The client keeps the last image handed over, and it loads with the gold saved.
  const std::vector<u8>& last = gHostSaves.images.back();
  ASSERT_EQ(ClientGetSaveImageSize(c), last.size() - 2);
  EXPECT_EQ(std::memcmp(ClientGetSaveImage(c), last.data() + 2, last.size() - 2), 0);
  CharGame again({}, "Realmer", 0);
  Unit* u = nullptr;
  ASSERT_EQ(again.Load(last.data() + 2, static_cast<u32>(last.size() - 2), &u), 0u);
  // 41 is the last amount handed over; 42 was set while the switch was off and must not show up
  // here.
  EXPECT_EQ(StatsGetUnitBaseStat(u, 14, 0), 41);
  std::vector<u8> none(SAVE_IMAGE_MAX);
  EXPECT_EQ(PlrSaveReadFile("Realmer", none.data(), SAVE_IMAGE_MAX), 0u);
}

TEST_F(SaveLoad, AHeaderOnlyImageMakesANewCharacterOfItsClass) {
  for (u8 cls = 0; cls < 7; ++cls) {
    const std::vector<u8> image = vqsrv::CharHeaderOnly(cls, "Newby", 0);
    CharGame g({}, "Newby", 0);
    Unit* p = nullptr;
    ASSERT_EQ(g.Load(image.data(), static_cast<u32>(image.size()), &p), 0u) << int{cls};
    EXPECT_EQ(p->dwClassId, cls);
    EXPECT_EQ(ClientTestCharFlags(g.Client(), SAVE_CHAR_NEW), 0) << "the new bit is cleared";
  }
  std::vector<u8> trailing = vqsrv::CharHeaderOnly(2, "Newby", 0);
  // Four extra zero bytes, with size and checksum made right, so the refusal is about data
  // following a header that announces a new character.
  trailing.resize(trailing.size() + 4, 0);
  Resum(&trailing);
  i32 code = 0;
  EXPECT_EQ(Load({}, trailing, &code), 9u);
  EXPECT_EQ(code, 2);
  // The dispatcher's own refusals.
  EXPECT_EQ(Load({}, std::vector<u8>(SAVE_HEADER_BYTES + 16, 0)), 9u);
  // Version 91 goes to the older layouts' reader, whose header this is not.
  std::vector<u8> old = vqsrv::CharHeaderOnly(0, "Newby", 0);
  KStore32(old.data() + SAVE_AT_VERSION, 91);
  EXPECT_EQ(Load({}, old), 14u);
}

// Whole characters saved in a loop by a child killed at random moments: the
// file left always loads.
TEST_F(SaveLoad, AKilledSaverAlwaysLeavesAFileThatLoads) {
  CharGame g({}, "Crashy", 2);
  Unit* p = g.NewCharacter();
  ASSERT_NE(p, nullptr);
  vqsrv::RandomCharOptions o;
  o.items = 25;
  vqsrv::CharFillRandom(g, p, 21, o);
  StatsSetUnitStat(p, 14, 1, 0);
  // One complete save before the loop, so there is a file to load even when the child dies before
  // finishing its first.
  ASSERT_EQ(PlrSaveSaveCharacter(g.Game(), p, "Crashy", 0), 1u);
  // The fixed seed repeats the same delays from run to run, though where each kill lands still
  // depends on scheduling.
  std::mt19937 random(48);
  std::uniform_int_distribution<int> delay(0, 4000);
  std::vector<u8> image(SAVE_IMAGE_MAX);
  for (int round = 0; round < 200; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child works on its own copy of the game after the fork and loops until it is killed,
      // so the parent's character is not changed.
      for (u32 i = 0;; ++i) {
        // The gold alternates between 1 and 2, so consecutive saves differ.
        StatsSetUnitStat(p, 14, static_cast<i32>(1 + (i & 1)), 0);
        PlrSaveSaveCharacter(g.Game(), p, "Crashy", 0);
      }
    }
    // Between 0 and 4000 microseconds, so that kills can land at different points of the saving
    // loop.
    usleep(static_cast<useconds_t>(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, which avoids a zombie process and makes sure that nothing
    // writes the file while it is read.
    waitpid(child, &status, 0);
    const u32 n = PlrSaveReadFile("Crashy", image.data(), SAVE_IMAGE_MAX);
    ASSERT_EQ(g.LoadInFreshGame(image.data(), n), 0u) << "kill " << round << ": " << n << " bytes";
  }
}

}  // namespace

// Key bindings: the built-in table, the two key files and what a broken one
// gets, the realm folder, the rebinding rules, key names and the mouse hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatFile.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqTest.h"
#include "WorldKit.h"

namespace {

namespace fs = std::filesystem;

// A character file is a two-byte version and then the rows from byte 2: 114 rows of 10 bytes, so 2
// + 1140 = 1142. The version can be passed in to build a file the loader must refuse.
std::vector<u8> CharacterBytes(const KeyBindingRecord* rows, u16 version = KEY_FILE_VERSION) {
  std::vector<u8> b(KEY_CHARACTER_FILE_SIZE);
  KStore16(b.data(), version);
  KeyBindingsToBytes(rows, b.data() + 2);
  return b;
}

// The defaults file has a six-byte head of magic, version and its own total size, then the same
// rows, so 6 + 1140 = 1146 bytes.
std::vector<u8> DefaultFileBytes(const KeyBindingRecord* rows) {
  std::vector<u8> b(KEY_DEFAULT_FILE_SIZE);
  KStore16(b.data(), KEY_FILE_MAGIC);
  KStore16(b.data() + 2, KEY_FILE_VERSION);
  KStore16(b.data() + 4, KEY_DEFAULT_FILE_SIZE);
  KeyBindingsToBytes(rows, b.data() + 6);
  return b;
}

// A failed read is not reported here; callers notice it when they compare the bytes or the size.
std::vector<u8> Read(const std::string& path) {
  std::vector<u8> out;
  PlatFileReadAll(path.c_str(), &out);
  return out;
}

void Write(const std::string& path, const std::vector<u8>& bytes) {
  // The realm folder may not exist yet, so the parent folders are made before the write. A failed
  // assert leaves only this helper and marks the test failed; the caller runs on.
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(PlatFileWriteAtomic(path.c_str(), bytes.data(), bytes.size()));
}

// The row of (command, slot) in a table.
KeyBindingRecord* Row(KeyBindingRecord* rows, u32 command, u32 slot) {
  // Searches by the pair because row order is not command order. The result points into the
  // caller's own array, so assigning through it edits that table; a pair that is absent gives
  // nullptr.
  for (u32 i = 0; i < KEY_BINDING_ROWS; ++i)
    if (rows[i].command == command && rows[i].slot == slot) return &rows[i];
  return nullptr;
}

class ClientKeys : public vqtest::WorldKit {
 protected:
  // The kit is opened once for the whole suite, so SetUp and TearDown must reset the settings and
  // the bindings around each test.
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    ClientResetSettings();
    // The user name becomes the character file's name, here Hero.key, so it must be set before a
    // path is asked for.
    std::snprintf(ClientGetSettings().userName, sizeof(ClientGetSettings().userName), "Hero");
    KeyBindingsResetBuiltIn();
    // Copied after the reset, so tests can compare against it or edit duplicates of it while loads
    // and rebinding change the live table.
    std::memcpy(m_builtIn, BuiltInKeyBindings(), sizeof(m_builtIn));
  }
  void TearDown() override {
    ClientResetSettings();
    KeyBindingsResetBuiltIn();
  }
  // The path is worked out on each call, so it follows a user name changed during a test. False
  // asks for the save folder's file, true for the realm's.
  std::string CharacterFile() { return KeyCharacterFilePath(false); }
  vqtest::TempRoot m_root;
  KeyBindingRecord m_builtIn[KEY_BINDING_ROWS];
};

TEST_F(ClientKeys, TheBuiltInTableHoldsEveryCommandTwiceInItsFileOrder) {
  const KeyBindingRecord* rows = BuiltInKeyBindings();
  // Commands 0-20 and 22-45, then 21, then 46-56; slot 1 first but for command 1.
  EXPECT_EQ(rows[0].command, 0u);
  EXPECT_EQ(rows[0].slot, 1u);
  EXPECT_EQ(rows[2].command, 1u);
  EXPECT_EQ(rows[2].slot, 0u);
  // Two rows per command: commands 0-20 fill rows 0-41, 22-45 fill rows 42-89, 21 has rows 90 and
  // 91, and 46-56 end at row 113.
  EXPECT_EQ(rows[41].command, 20u);
  EXPECT_EQ(rows[42].command, 22u);
  EXPECT_EQ(rows[90].command, 21u);
  EXPECT_EQ(rows[92].command, 46u);
  EXPECT_EQ(rows[113].command, 56u);
  // The temporary vector lives until the end of the full expression, so its data is still valid
  // during the call.
  EXPECT_TRUE(KeyCharacterFileIsConsistent(CharacterBytes(rows).data(), KEY_CHARACTER_FILE_SIZE));

  const struct Case {
    u32 command, slot;
    i16 key;
  } cases[] = {
      {CmdCharacterScreen, 0, 'C'}, {CmdCharacterScreen, 1, 'A'}, {CmdAutomap, 0, KEY_MOUSE_MIDDLE},
      {CmdSkill1 + 7, 1, 119},      {CmdShowBelt, 1, 0xC0},       {CmdSay1, 1, 96},
      {CmdRun, 1, 17},              {CmdToggleRun, 0, KEY_MOUSE_5}, {CmdPrevSkill, 1, KEY_WHEEL_FORWARD},
      {CmdScreenShot, 1, 44},       {CmdSkill9, 1, -1},           {CmdSay8, 1, 103},
      {CmdGameMenu, 1, 27},         {CmdGameMenu, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyBindingGetKey(c.command, c.slot), c.key) << c.command << "/" << c.slot;
  EXPECT_EQ(KeyBindingIsSet(CmdSkill9, 1), 0u);
  EXPECT_EQ(KeyBindingIsSet(CmdRun, 1), 1u);
  // Command 57 is one past the last. It gives the same -1 as an empty slot, so -1 alone does not
  // tell the two apart.
  EXPECT_EQ(KeyBindingGetKey(57, 0), -1) << "no such row";
  EXPECT_EQ(KeyCommandLabel(CmdSkillSelect), 10833u);
}

TEST_F(ClientKeys, TheSampleKitsDefaultFileIsTheBuiltInTable) {
  u32 size = 0;
  void* file = ArchiveLoadFile(nullptr, KeyArchiveDefaultsName().c_str(), &size);
  ASSERT_NE(file, nullptr) << KeyArchiveDefaultsName();
  const std::vector<u8> expected = DefaultFileBytes(BuiltInKeyBindings());
  // The sizes must agree before the bytes are compared, or memcmp could run past the shorter
  // buffer.
  ASSERT_EQ(size, expected.size());
  EXPECT_EQ(std::memcmp(file, expected.data(), size), 0);
  // The loaded buffer belongs to the caller and goes back through the pool's own macro.
  MEM_FREE(file);
  EXPECT_EQ(KeyArchiveDefaultsName(), "DATA\\LOCAL\\CMD\\ENG\\default.key");
}

TEST_F(ClientKeys, ABrokenCharacterFileIsReplacedByTheDefaultsAndRewritten) {
  struct Case {
    const char* what;
    std::vector<u8> bytes;
  };
  std::vector<Case> cases;
  std::vector<u8> good = CharacterBytes(m_builtIn);
  // One byte short of the full 1142, with every byte that is there correct.
  cases.push_back({"1141 bytes", std::vector<u8>(good.begin(), good.end() - 1)});
  cases.push_back({"version 36", CharacterBytes(m_builtIn, 36)});
  KeyBindingRecord rows[KEY_BINDING_ROWS];
  std::memcpy(rows, m_builtIn, sizeof(rows));
  // The character screen already holds 'C' in slot 0, so the key now stands in two rows.
  Row(rows, CmdQuestLog, 0)->key = 'C';
  cases.push_back({"a key in two rows", CharacterBytes(rows)});
  std::memcpy(rows, m_builtIn, sizeof(rows));
  // Both quest log rows are renamed, leaving that command with none and the help screen with four.
  // The second lookup still works because it asks for slot 1, which the first did not touch.
  Row(rows, CmdQuestLog, 0)->command = CmdHelpScreen;
  Row(rows, CmdQuestLog, 1)->command = CmdHelpScreen;
  cases.push_back({"a missing command", CharacterBytes(rows)});
  std::memcpy(rows, m_builtIn, sizeof(rows));
  // The commands end at 56, so this row is out of range.
  rows[113].command = 57;
  cases.push_back({"command 57", CharacterBytes(rows)});
  std::memcpy(rows, m_builtIn, sizeof(rows));
  // Slots are 0 and 1 only.
  Row(rows, CmdQuestLog, 1)->slot = 2;
  cases.push_back({"slot 2", CharacterBytes(rows)});

  for (const Case& c : cases) {
    Write(CharacterFile(), c.bytes);
    // Something else bound, so the replacement shows.
    KeyBindingsTable()[5].key = 'G';
    // Refusing the file has three effects, checked below: the live table becomes the defaults, the
    // character file is rewritten, and the install copy of the defaults is written as well.
    LoadCharacterKeyBindings();
    EXPECT_EQ(KeyBindingGetKey(CmdCharacterScreen, 0), 'C') << c.what;
    EXPECT_EQ(std::memcmp(KeyBindingsTable(), m_builtIn, sizeof(m_builtIn)), 0) << c.what;
    EXPECT_EQ(Read(CharacterFile()), good) << c.what;
    EXPECT_EQ(Read(KeyInstallDefaultsPath()), DefaultFileBytes(m_builtIn)) << c.what;
  }
}

// The file is read up to its 1142 bytes: a longer one whose first 1142 are
// good is taken, and its first save cuts it back to 1142.
TEST_F(ClientKeys, ALongerFileWhoseFirstBytesAreGoodIsRead) {
  KeyBindingRecord rows[KEY_BINDING_ROWS];
  std::memcpy(rows, m_builtIn, sizeof(rows));
  Row(rows, CmdCharacterScreen, 0)->key = 'G';
  std::vector<u8> bytes = CharacterBytes(rows);
  // Kept before the three extra bytes are added, as this is what the save must produce.
  const std::vector<u8> exact = bytes;
  bytes.insert(bytes.end(), {0x25, 0, 'x'});
  Write(CharacterFile(), bytes);
  LoadCharacterKeyBindings();
  EXPECT_EQ(KeyBindingGetKey(CmdCharacterScreen, 0), 'G');
  EXPECT_EQ(Read(CharacterFile()), bytes) << "a loaded file is not rewritten";
  SaveKeyBindings();
  EXPECT_EQ(Read(CharacterFile()), exact);
}

TEST_F(ClientKeys, AGoodFileIsReadAndASaveWritesItBackByteForByte) {
  KeyBindingRecord rows[KEY_BINDING_ROWS];
  std::memcpy(rows, m_builtIn, sizeof(rows));
  Row(rows, CmdCharacterScreen, 0)->key = 'G';
  // Rows in another order and a slot-1 gap are a file's own business.
  std::swap(rows[0], rows[113]);
  // The bytes are taken after the swap, so the comparison after the save also shows that loading
  // keeps the file's row order and does not sort it.
  const std::vector<u8> bytes = CharacterBytes(rows);
  Write(CharacterFile(), bytes);
  LoadCharacterKeyBindings();
  EXPECT_EQ(KeyBindingGetKey(CmdCharacterScreen, 0), 'G');
  SaveKeyBindings();
  EXPECT_EQ(Read(CharacterFile()), bytes);
  EXPECT_EQ(Read(KeyInstallDefaultsPath()), DefaultFileBytes(rows)) << "every save makes the defaults";
  // A second load of what was saved changes nothing.
  LoadCharacterKeyBindings();
  // Loading and saving once more must be stable: a row moved or a key dropped on the way would
  // show in the comparison.
  SaveKeyBindings();
  EXPECT_EQ(Read(CharacterFile()), bytes);
}

TEST_F(ClientKeys, ARealmKeepsItsFileInItsFolderAndFallsBackToTheSaveFolder) {
  std::snprintf(ClientGetSettings().realmName, sizeof(ClientGetSettings().realmName), "East");
  const std::string realm = KeyCharacterFilePath(true);
  const std::string plain = CharacterFile();
  ASSERT_NE(realm, plain);
  EXPECT_NE(realm.find("/East/Hero.key"), std::string::npos) << realm;

  KeyBindingRecord rows[KEY_BINDING_ROWS];
  std::memcpy(rows, m_builtIn, sizeof(rows));
  Row(rows, CmdQuestLog, 0)->key = 'G';
  // Only the save folder has a file at this point, so the load must fall back to it.
  Write(plain, CharacterBytes(rows));
  LoadCharacterKeyBindings();
  EXPECT_EQ(KeyBindingGetKey(CmdQuestLog, 0), 'G') << "read from the save folder";
  // The save goes to the realm folder even though the bindings were read from the save folder.
  SaveKeyBindings();
  EXPECT_EQ(Read(realm), CharacterBytes(rows)) << "written to the realm folder";

  // The save folder's file still says 'G', so reading 'J' proves which of the two files was used.
  Row(rows, CmdQuestLog, 0)->key = 'J';
  Write(realm, CharacterBytes(rows));
  LoadCharacterKeyBindings();
  EXPECT_EQ(KeyBindingGetKey(CmdQuestLog, 0), 'J') << "the realm folder's first";
}

TEST_F(ClientKeys, ANameThatLeavesItsFolderIsRefused) {
  std::snprintf(ClientGetSettings().realmName, sizeof(ClientGetSettings().realmName), "..");
  // An empty path is how a refused name is reported.
  EXPECT_EQ(KeyCharacterFilePath(true), "");
  SaveKeyBindings();
  EXPECT_EQ(Read(CharacterFile()).size(), KEY_CHARACTER_FILE_SIZE) << "the save folder's file instead";

  // Either kind of slash, or a name starting with two dots, is refused for the user name as well,
  // and then there is no file to fall back to.
  for (const char* name : {"a/b", "a\\b", "..x"}) {
    std::snprintf(ClientGetSettings().userName, sizeof(ClientGetSettings().userName), "%s", name);
    EXPECT_EQ(KeyCharacterFilePath(false), "") << name;
    KeyBindingsTable()[5].key = 'G';
    LoadCharacterKeyBindings();  // the defaults, and nothing written
    // The save above wrote the built-in rows to the install copy too, so the defaults loaded here
    // equal m_builtIn.
    EXPECT_EQ(std::memcmp(KeyBindingsTable(), m_builtIn, sizeof(m_builtIn)), 0) << name;
  }
}

TEST_F(ClientKeys, TheDefaultsComeFromTheInstallCopyOrTheArchive) {
  KeyBindingRecord rows[KEY_BINDING_ROWS];
  std::memcpy(rows, m_builtIn, sizeof(rows));
  Row(rows, CmdQuestLog, 0)->key = 'G';
  Write(KeyInstallDefaultsPath(), DefaultFileBytes(rows));
  // With 1 the install copy is tried first, so its 'G' shows; the archive's copy leaves this slot
  // empty.
  LoadDefaultKeyBindings(1);
  EXPECT_EQ(Row(DefaultKeyBindingsTable(), CmdQuestLog, 0)->key, 'G');
  // The panel's defaults action reads the archive's copy.
  ResetKeyBindingsToDefaults(0);
  EXPECT_EQ(KeyBindingGetKey(CmdQuestLog, 0), -1);

  // An install copy read whole but wrong is not replaced by the archive's.
  std::memcpy(DefaultKeyBindingsTable(), rows, sizeof(rows));
  std::vector<u8> bad = DefaultFileBytes(m_builtIn);
  // The size field now says 1145 while the file is still 1146 bytes long, so it is read in full
  // and then fails its check.
  KStore16(bad.data() + 4, 1145);
  Write(KeyInstallDefaultsPath(), bad);
  LoadDefaultKeyBindings(1);
  // The table was filled with the 'G' rows beforehand. Both the bad file and the archive have this
  // slot empty, so a surviving 'G' shows that neither was taken.
  EXPECT_EQ(Row(DefaultKeyBindingsTable(), CmdQuestLog, 0)->key, 'G');
  // A short one is: the archive's copy is read then.
  Write(KeyInstallDefaultsPath(), std::vector<u8>(100, 0));
  // At 100 bytes the file cannot fill the 1146 it needs, which counts as not read, and the archive
  // is used.
  LoadDefaultKeyBindings(1);
  EXPECT_EQ(Row(DefaultKeyBindingsTable(), CmdQuestLog, 0)->key, KEY_NONE);
}

TEST_F(ClientKeys, RebindingFollowsItsRules) {
  const struct Case {
    const char* what;
    u32 command, slot, key;
    u32 bound, message;
  } cases[] = {
      {"wheel on a held command", CmdRun, 0, KEY_WHEEL_FORWARD, 0, KEY_MSG_WHEEL_ON_HELD},
      {"wheel on a plain command", CmdPrevSkill, 0, KEY_WHEEL_BACKWARD, 1, 0},
      {"Print Screen on a key-down command", CmdAutomap, 0, 44, 0, KEY_MSG_NOT_BINDABLE},
      {"Print Screen on the screenshot", CmdScreenShot, 0, 44, 1, 0},
      {"Esc is the game menu's", CmdGameMenu, 0, 'G', 0, 0},
      {"an arrow key", CmdChat, 0, 37, 0, KEY_MSG_NOT_BINDABLE},
      {"past the mouse keys", CmdChat, 0, 261, 0, KEY_MSG_NOT_BINDABLE},
      {"no such slot", CmdChat, 2, 'G', 0, 0},
  };
  for (const Case& c : cases) {
    // Each case starts from the built-in table, or a binding accepted earlier would spoil the
    // check that a refusal changes nothing.
    KeyBindingsResetBuiltIn();
    // 99 is no expected result, so a call that did not write the message would fail, even where 0
    // is wanted.
    u32 message = 99;
    EXPECT_EQ(KeyBindingSet(c.command, c.slot, c.key, &message), c.bound) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
    if (c.bound) {
      // The table holds keys as signed 16-bit values, so the unsigned key is cast before it is
      // compared.
      EXPECT_EQ(KeyBindingGetKey(c.command, c.slot), static_cast<i16>(c.key)) << c.what;
    } else {
      EXPECT_EQ(std::memcmp(KeyBindingsTable(), m_builtIn, sizeof(m_builtIn)), 0) << c.what << ": unchanged";
    }
  }

  KeyBindingsResetBuiltIn();
  u32 message = 0;
  // 'C' belongs to the character screen. Binding it elsewhere succeeds and empties the old slot,
  // which keeps each key in one row, as the file check demands.
  ASSERT_EQ(KeyBindingSet(CmdChat, 0, 'C', &message), 1u);
  EXPECT_EQ(KeyBindingGetKey(CmdChat, 0), 'C');
  EXPECT_EQ(KeyBindingGetKey(CmdCharacterScreen, 0), -1) << "the key left its old command";
  KeyBindingClear(CmdChat, 0);
  EXPECT_EQ(KeyBindingIsSet(CmdChat, 0), 0u);
}

TEST_F(ClientKeys, WhichKeysMayBeBound) {
  const struct Case {
    u32 key, bindable;
  } cases[] = {
      {1, 0},   {4, 0},   {8, 1},   {13, 1},  {16, 1},   {21, 0},   {27, 0},   {37, 0},   {42, 1},
      {43, 0},  {44, 1},  {'0', 1}, {'9', 1}, {'A', 1},  {'Z', 1},  {58, 0},   {91, 0},   {96, 1},
      {135, 1}, {144, 0}, {145, 1}, {186, 1}, {193, 0},  {222, 1},  {223, 0},  {255, 0},  {256, 1},
      {260, 1}, {261, 0}, {0, 0},
  };
  // Many rows sit on the edge of a range, such as 'Z' against 91, 222 against 223 and 260 against
  // 261. Passing here is not enough to bind: 44 is bindable, yet KeyBindingSet refuses it for the
  // automap.
  for (const Case& c : cases) EXPECT_EQ(KeyIsBindable(c.key), c.bindable) << c.key;
}

TEST_F(ClientKeys, KeyNamesComeFromTheStringTablesOrAreTheKeysOwnCharacter) {
  const struct Case {
    u32 key, longId, shortId;
  } cases[] = {
      {KEY_NONE, 3762, 3762}, {1, 3763, 3763},   {256, 3766, 3861}, {260, 3770, 3865}, {27, 3775, 3870},
      {17, 3795, 3888},       {44, 3805, 3895},  {96, 3809, 3899},  {107, 3820, 3910}, {108, 3821, 3912},
      {109, 3822, 3911},      {110, 3823, 3823}, {135, 3848, 3848}, {186, 3850, 3850}, {222, 3860, 3860},
      {'Q', 0, 0},
  };
  // An id of 0 means the string tables have no name for the key, and 'Q' is then named by its own
  // character.
  for (const Case& c : cases) {
    EXPECT_EQ(KeyLongNameId(c.key), c.longId) << c.key;
    EXPECT_EQ(KeyShortNameId(c.key), c.shortId) << c.key;
  }
  EXPECT_EQ(std::u16string(KeyBindingGetLongKeyName(CmdQuestLog, 1)), u"Q");
  // Run's slot 1 holds key 17, whose short name is string 3888. Both sides are made into strings
  // so that the text is compared, not the pointers.
  EXPECT_EQ(std::u16string(KeyBindingGetKeyName(CmdRun, 1)), std::u16string(StringTableGetString(3888)));
  EXPECT_EQ(std::u16string(KeyBindingGetLongKeyName(CmdQuestLog, 0)), std::u16string(StringTableGetString(3762)));
}

TEST_F(ClientKeys, TheMouseHooksFollowTheTable) {
  // A file may give the wheel to a held command: the hooks drop that binding.
  KeyBindingRecord rows[KEY_BINDING_ROWS];
  std::memcpy(rows, m_builtIn, sizeof(rows));
  // Wheel forward belongs to the previous-skill command in the built-in table. It must be freed
  // first, or the key would stand in two rows and the whole file would be replaced by the
  // defaults.
  Row(rows, CmdPrevSkill, 1)->key = KEY_NONE;
  Row(rows, CmdRun, 0)->key = KEY_WHEEL_FORWARD;
  Write(CharacterFile(), CharacterBytes(rows));
  LoadCharacterKeyBindings();
  EXPECT_EQ(KeyBindingGetKey(CmdRun, 0), -1);

  KeyBindingsResetBuiltIn();
  // Empties the record of calls so that the check below counts only what the wheel causes.
  UITakeStandInCalls();
  KeyCommandsOnWheel(1);
  KeyCommandsOnWheel(-3);
  KeyCommandsOnWheel(0);
  // Skill steps need a living player: none here, so the guard holds them.
  EXPECT_TRUE(UITakeStandInCalls().empty());
  // The automap may be open or closed here, so the checks compare with the state before the press
  // and not with a fixed value.
  const u32 before = GetUIStateUnchecked(10);
  KeyCommandsOnMouseButton(KEY_MOUSE_MIDDLE, 1);
  EXPECT_NE(GetUIStateUnchecked(10), before) << "the middle button toggles the automap";
  KeyCommandsOnMouseButton(KEY_MOUSE_MIDDLE, 0);
  EXPECT_NE(GetUIStateUnchecked(10), before) << "the automap has no release";
  // The fixture does not reset the panels, so the automap is put back by hand for the tests that
  // follow.
  SetUIState(10, before ? 0 : 1, 0);
}

TEST_F(ClientKeys, CancellingAnEditRestoresTheTable) {
  KeyBindingsBeginEdit();
  u32 message = 0;
  ASSERT_EQ(KeyBindingSet(CmdChat, 0, 'G', &message), 1u);
  KeyBindingsCancelEdit();
  // The built-in table leaves this slot empty, so -1 is the value from before the edit.
  EXPECT_EQ(KeyBindingGetKey(CmdChat, 0), -1);
  KeyBindingsBeginEdit();
  ASSERT_EQ(KeyBindingSet(CmdChat, 0, 'G', &message), 1u);
  KeyBindingsCommitEdit();
  EXPECT_EQ(KeyBindingGetKey(CmdChat, 0), 'G');
  const std::vector<u8> saved = Read(CharacterFile());
  // The size is checked before the rows are parsed from byte 2, because the parser is given no
  // length.
  ASSERT_EQ(saved.size(), KEY_CHARACTER_FILE_SIZE);
  KeyBindingRecord rows[KEY_BINDING_ROWS];
  KeyBindingsFromBytes(saved.data() + 2, rows);
  EXPECT_EQ(Row(rows, CmdChat, 0)->key, 'G') << "the accepted table is saved";
}

}  // namespace

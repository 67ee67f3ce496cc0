// The key configuration panel over the kit's town, driven through the main
// window's queue: its row lists, capturing a key into a binding, refusals,
// separators, clearing, and cancel bringing every binding back.
#include "NpcTownKit.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/keyconfig.h"

namespace {

constexpr u32 kKeyK = 'K', kKeyJ = 'J', kNotBindable = 41;

class KeyConfigPanel : public NpcKit {
 protected:
  void SetUp() override {
    NpcKit::SetUp();
    KeyBindingsResetBuiltIn();
  }
  void TearDown() override {
    SetUIState(UIStateKeyConfig, 1, 0);
    KeyBindingsResetBuiltIn();
    NpcKit::TearDown();
  }
  void Open() {
    ASSERT_TRUE(SetUIState(UIStateKeyConfig, 0, 0));
    Frame();
  }
  // Down until the row of the command is selected.
  void Select(u32 command) {
    u32 count = 0;
    const KeyConfigRow* rows = KeyConfigGetRows(&count);
    for (u32 i = 0; i < count && rows[KeyConfigGetSelectedRow()].command != command; ++i) Key(PLAT_VK_DOWN);
    ASSERT_EQ(rows[KeyConfigGetSelectedRow()].command, command);
  }
  // The command's two bindings.
  static std::pair<i16, i16> Keys(u32 command) { return {KeyBindingGetKey(command, 1), KeyBindingGetKey(command, 0)}; }
};

TEST_F(KeyConfigPanel, TheExpansionListHas62RowsAndTheClassicOne51) {
  for (auto [expansion, rows] : {std::pair{1, 62u}, std::pair{0, 51u}}) {
    ClientSetExpansionGame(static_cast<u8>(expansion));
    Open();
    u32 count = 0;
    const KeyConfigRow* list = KeyConfigGetRows(&count);
    EXPECT_EQ(count, rows) << expansion;
    for (u32 i = 0; i < count; ++i) {
      if (!expansion) EXPECT_FALSE(list[i].command >= 44 && list[i].command <= 54) << "row " << i;
      // The kit names every row and every key a row starts with.
      if (list[i].command == KEY_CONFIG_SEPARATOR) continue;
      EXPECT_NE(std::u16string(StringTableGetString(list[i].label)), u"") << "label " << list[i].label;
      for (u32 slot : {0u, 1u})
        if (KeyBindingIsSet(list[i].command, slot))
          EXPECT_NE(std::u16string(KeyBindingGetKeyName(list[i].command, slot)), u"")
              << "command " << list[i].command << " slot " << slot;
    }
    SetUIState(UIStateKeyConfig, 1, 0);
  }
}

TEST_F(KeyConfigPanel, AKeyCapturedIntoTheSelectedColumnBindsIt) {
  Open();
  Select(5);
  Key(PLAT_VK_RIGHT);  // the second column, slot 0
  ASSERT_EQ(KeyConfigGetSelectedColumn(), 0u);
  Key(PLAT_VK_RETURN);
  ASSERT_TRUE(KeyConfigIsCapturing());
  Key(kKeyK);
  EXPECT_FALSE(KeyConfigIsCapturing());
  EXPECT_EQ(KeyBindingGetKey(5, 0), static_cast<i16>(kKeyK));
  // Clearing takes it away again.
  Key(PLAT_VK_DELETE);
  EXPECT_EQ(KeyBindingGetKey(5, 0), -1);
  // Enter itself bound: the same press does not start a new capture.
  Key(PLAT_VK_RETURN);
  ASSERT_TRUE(KeyConfigIsCapturing());
  Key(PLAT_VK_RETURN);
  EXPECT_FALSE(KeyConfigIsCapturing());
  EXPECT_EQ(KeyBindingGetKey(5, 0), static_cast<i16>(PLAT_VK_RETURN));
}

TEST_F(KeyConfigPanel, ARefusedKeyOrEscapeLeavesTheRowAndSeparatorsAreNotCaptured) {
  Open();
  Select(5);
  const auto before = Keys(5);
  Key(PLAT_VK_RETURN);
  ASSERT_TRUE(KeyConfigIsCapturing());
  Key(kNotBindable);
  EXPECT_TRUE(KeyConfigIsCapturing()) << "still waiting for a key";
  EXPECT_EQ(KeyConfigGetMessage(), KEY_MSG_NOT_BINDABLE);
  Key(PLAT_VK_ESCAPE);
  EXPECT_FALSE(KeyConfigIsCapturing());
  EXPECT_TRUE(GetUIState(UIStateKeyConfig)) << "escape ended the capture only";
  EXPECT_EQ(Keys(5), before);
  Select(KEY_CONFIG_SEPARATOR);
  Key(PLAT_VK_RETURN);
  EXPECT_FALSE(KeyConfigIsCapturing());
}

TEST_F(KeyConfigPanel, CancelBringsBackEveryBindingAsItWasAtOpening) {
  Open();
  const auto run = Keys(34), map = Keys(7);
  for (auto [command, key] : {std::pair{34u, kKeyK}, std::pair{7u, kKeyJ}}) {
    Select(command);
    Key(PLAT_VK_RETURN);
    Key(key);
    ASSERT_EQ(KeyBindingGetKey(command, 1), static_cast<i16>(key));
  }
  Key(PLAT_VK_ESCAPE);
  EXPECT_FALSE(GetUIState(UIStateKeyConfig));
  EXPECT_EQ(Keys(34), run);
  EXPECT_EQ(Keys(7), map);
}

TEST_F(KeyConfigPanel, AKeyBoundToAnotherCommandMovesAndItsOldSlotEmpties) {
  Open();
  // The inventory's key, wherever the built-in table put it.
  i16 key = -1;
  u32 slot = 0;
  for (u32 s : {1u, 0u})
    if (key < 0 && (key = KeyBindingGetKey(1, s)) >= 0) slot = s;
  ASSERT_GE(key, 0) << "the inventory has a key";
  Select(5);
  Key(PLAT_VK_RETURN);
  ASSERT_TRUE(KeyConfigIsCapturing());
  Key(static_cast<u32>(key));
  EXPECT_FALSE(KeyConfigIsCapturing());
  EXPECT_EQ(KeyBindingGetKey(5, 1), key);
  EXPECT_EQ(KeyBindingGetKey(1, slot), -1) << "the key left the inventory's slot";
  u32 holders = 0;
  for (u32 command = 0; command < KEY_COMMANDS; ++command)
    for (u32 s : {0u, 1u}) holders += KeyBindingGetKey(command, s) == key ? 1 : 0;
  EXPECT_EQ(holders, 1u) << "one key, one binding";
}

}  // namespace

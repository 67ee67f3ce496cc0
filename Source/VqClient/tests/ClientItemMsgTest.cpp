// Item, NPC, trade, roster, quest and text messages on the client: the
// fields each hands to its module, the checks that drop a message, and the
// pets and relations the roster keeps.
#include <cstring>

#include "Corbel/Src/FileSystem.h"
#include "ClientMsgKit.h"
#include "Corbel/Src/BitBuffer.h"
#include "VqClient/UI/inv.h"
#include "VqClient/GAME/MsgItems.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/spellsel.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqClient/UNIT/Object.h"
#include "VqClient/UNIT/PlayerList.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"

namespace {

using vqtest::Msg;

// Builds a 0xA6 message: the kind at byte 1, the total length as a word at 2, the row number as a
// word at 4, and 0xAB as the first byte of the row's data at 6. That byte is what shows up as
// ab000000 when the row is handed on. The length both goes into the message and sets its real
// size, so the two agree.
Msg RuntimeRow(u32 kind, u32 length, u32 row) { return Msg(0xA6).b(kind).w(length).w(row).b(0xAB).to(length); }

// Builds a 0x5B announcement of player 7. The fixed part is 34 bytes and ends with five words, of
// which the tests read back 1 as the level, 2 as the party id and 4 as the party state. Two texts
// of varying length follow.
Msg RosterAdd(const char* name, const char* first, const char* second, bool terminated = true) {
  Msg m(0x5B);
  m.w(0).d(7).b(3);
  // The name field is exactly 16 bytes. A shorter name is filled up with zeros, while one of 16
  // characters leaves no room for a terminator, so the reader has to stop by itself.
  const size_t n = std::strlen(name) < 16 ? std::strlen(name) : 16;
  m.bytes.insert(m.bytes.end(), name, name + n);
  m.zeros(static_cast<u32>(16 - n));
  m.w(1).w(2).w(3).w(4).w(5).s(first).s(second);
  // Overwriting the second text's terminator leaves a string that has no end inside the message.
  if (!terminated) m.bytes.back() = 'x';
  // The length word is written last, low byte first, because it depends on the texts. With "guild"
  // and "title" it is 34 + 6 + 6 = 46.
  m.bytes[1] = static_cast<u8>(m.bytes.size());
  m.bytes[2] = static_cast<u8>(m.bytes.size() >> 8);
  return m;
}

class ClientItemMsg : public vqtest::ClientMsgKit {};

TEST_F(ClientItemMsg, EachMessageHandsItsFieldsToItsModule) {
  MakeUnit(UNIT_ITEM, 50);
  MakeUnit(UNIT_MONSTER, 40);
  // Runtime rows reach up to and including the item count plus 1024, so the table below tries that
  // row and the one after it.
  const u32 itemCount = static_cast<u32>(DataTablesGetItemStatsTblDesc()->nSize);
  // In the 0x91 case the skipped classes leave no gap: of 1, 0xFFFF, 2 and the monster count, 1
  // and 2 move to the front and zeros fill the rest of the ten places.
  const struct Case {
    const char* what;
    Msg message;
    std::string given;
  } cases[] = {
      {"0x47 reads its id at 3", Msg(0x47).b(1).b(0).d(40).fixed(), "ItemRecheckUnit 1:40"},
      {"0x48", Msg(0x48).b(0).b(0).d(1).fixed(), "ItemRecheckUnit 0:1"},
      {"0x4E keeps a hire candidate (the hire list tests)", Msg(0x4E).w(3).d(70000), ""},
      {"0x4F frees the hire candidates", Msg(0x4F), ""},
      {"0x57 of kind 2", Msg(0x57).d(40).b(2).fixed(), ""},
      {"0x58 goes to the item-use panel (its own tests)", Msg(0x58).d(9).b(7).b(1), ""},
      {"0x58 with action 2", Msg(0x58).d(9).b(2).b(1), ""},
      {"0x58 with action 8", Msg(0x58).d(9).b(8).b(1), ""},
      {"0x5B", RosterAdd("Sixteen-chars-xx", "guild", "title"), ""},
      {"0x5B whose second text runs on", RosterAdd("Ann", "guild", "title", false), ""},
      {"0x5C", Msg(0x5C).d(7), ""},
      {"0x74 with flag 0", Msg(0x74).b(0).d(7).d(8).fixed(), ""},
      {"0x74 naming players the client lacks", Msg(0x74).b(1).d(7).d(8).fixed(), ""},
      {"0x89 with event 19 arms the arrival, handing nothing on", Msg(0x89).b(19), ""},
      {"0x89 with event 20", Msg(0x89).b(20), ""},
      {"0x91 skips classes past the monster table",
       Msg(0x91).b(0).w(1).w(0xFFFF).w(2).w(static_cast<u32>(DataTablesGetMonStatsCount())).fixed(),
       "NpcMenuMarkClasses 1 2 0 0 0 0 0 0 0 0"},
      {"0x97 outside an expansion game", Msg(0x97), ""},
      {"0xA6", RuntimeRow(0, 294, itemCount + 1024),
       "DataTablesSetRuntimeRow " + std::to_string(itemCount + 1024) + " ab000000"},
      {"0xA6 of kind 1", RuntimeRow(1, 294, 3), ""},
      {"0xA6 past the runtime rows", RuntimeRow(0, 294, itemCount + 1025), ""},
      {"0xA6 of 293 bytes", RuntimeRow(0, 293, 3), ""},
      {"0xA6 of its header alone", RuntimeRow(0, 4, 3), ""},
  };
  for (const Case& c : cases) {
    // The result is thrown away on purpose: this call empties the record, so that the next one
    // reports just what this message handed on. The cases share one fixture, so client state
    // carries over from case to case.
    Given();
    c.message.send();
    EXPECT_EQ(Given(), c.given) << c.what;
  }
}

// In the skill word the top bit is the hand and the low bits the skill: 0x8005 gives skill 5, hand
// 1. A skill outside the table still fills the slot, with skill -1 and the owner as sent.
TEST_F(ClientItemMsg, HotKeyMessagesFillTheirSlotAndNoOther) {
  const u32 rows = static_cast<u32>(sgtDataTables.nNumSkills);
  struct Case {
    const char* what;
    Msg message;
    u32 slot;
    SkillHotkey want;
  } cases[] = {
      {"the hand flag", Msg(0x7B).b(2).w(0x8005).d(0xFFFFFFFFu), 2, {5, 1, -1}},
      {"an item's skill", Msg(0x7B).b(15).w(0x0003).d(77), 15, {3, 0, 77}},
      {"a skill past the table", Msg(0x7B).b(2).w(0x0FFF).d(9), 2, {-1, 0, 9}},
      {"the row count itself", Msg(0x7B).b(4).w(static_cast<u16>(rows & 0xFFF)).d(9), 4, {-1, 0, 9}},
  };
  for (const Case& c : cases) {
    // Two cases use slot 2, so without this reset a value from the earlier one could pass for the
    // later one's.
    for (u32 s = 0; s < SKILL_HOTKEY_SLOTS; ++s) SkillHotkeySet(s, -1, -1, -1);
    c.message.send();
    for (u32 s = 0; s < SKILL_HOTKEY_SLOTS; ++s) {
      const SkillHotkey& k = *SkillHotkeyGet(s);
      const SkillHotkey want = s == c.slot ? c.want : SkillHotkey{-1, -1, -1};
      EXPECT_EQ(k.skill, want.skill) << c.what << " slot " << s;
      EXPECT_EQ(k.hand, want.hand) << c.what << " slot " << s;
      EXPECT_EQ(k.owner, want.owner) << c.what << " slot " << s;
    }
  }
  // A slot past the sixteen is dropped: no slot changes and nothing is written past them.
  for (u32 s = 0; s < SKILL_HOTKEY_SLOTS; ++s) SkillHotkeySet(s, -1, -1, -1);
  // 16 is the first slot past the end; 200 and 255 cover the upper range of the slot byte.
  for (u32 slot : {16u, 200u, 255u}) Msg(0x7B).b(slot).w(5).d(1).send();
  for (u32 s = 0; s < SKILL_HOTKEY_SLOTS; ++s) EXPECT_EQ(SkillHotkeyGet(s)->skill, -1) << s;
  EXPECT_EQ(SkillHotkeyGet(16), nullptr);
}

TEST_F(ClientItemMsg, SessionMessagesNeedTheControlledUnit) {
  // Objects with their client data (the kit's table has no portal row, so
  // the portal borrows the chest's).
  auto object = [](u32 id, i32 cls) {
    Unit* u = MakeUnit(UNIT_OBJECT, id);
    u->dwClassId = cls;
    // The zeroed block matters to the checks below: the chest's fields can be compared with 0 to
    // show that 0x60 left them alone.
    auto* d = static_cast<ObjectData*>(MEM_ALLOC(sizeof(ObjectData)));
    std::memset(d, 0, sizeof(*d));
    d->pObjectTxt = DataTablesGetObjectsRecord(3);
    u->uTypeData = d;
    return static_cast<ObjectData*>(u->uTypeData);
  };
  // The two objects share one table row and differ just in id and class, so class 59 is what sets
  // the portal apart when both get the same 0x60.
  ObjectData* portal = object(60, 59);
  ObjectData* chest = object(61, 3);
  Msg(0x5F).d(0x1234).send();
  EXPECT_EQ(UnitGetPlayerData(m_player)->dwVisitedLevels, 0x1234u);
  Msg(0x60).b(0xFF).b(21).d(60).send();
  Msg(0x60).b(0xFF).b(21).d(61).send();
  EXPECT_EQ(portal->nObjectCode1, 21);
  EXPECT_EQ(portal->nInteractType, 3);
  EXPECT_EQ(chest->nObjectCode1, 0);
  EXPECT_EQ(chest->nInteractType, 0);
  // 0x82 names both objects; a second of -1 leaves the roster alone.
  Msg(0x82).d(7).s("Sixteen-chars-xx").to(21).d(60).d(61).send();
  // The name field runs from byte 5 to 20, and the two object ids follow at 21. All 16 characters
  // arrive, but 15 are kept, leaving room for the terminator.
  EXPECT_STREQ(ObjectClientGetOwnerName(FindClientUnit(61, UNIT_OBJECT)), "Sixteen-chars-x");
  Msg(0x82).d(7).s("Bo").to(21).d(60).d(0xFFFFFFFFu).send();
  EXPECT_STREQ(ObjectClientGetOwnerName(FindClientUnit(60, UNIT_OBJECT)), "Bo");
  EXPECT_STREQ(ObjectClientGetOwnerName(FindClientUnit(61, UNIT_OBJECT)), "Sixteen-chars-x");
  EXPECT_EQ(Given(), "");
  // 0x50 code 23 ends the game besides.
  Msg(0x50).w(22).fixed().send();
  EXPECT_FALSE(ClientIsGameEnding());
  Msg(0x50).w(23).fixed().send();
  EXPECT_TRUE(ClientIsGameEnding());

  // With no controlled unit the same kinds of message must change nothing. The visited levels are
  // read through m_player, which still exists and must keep 0x1234.
  SetPlayerUnit(nullptr);
  Given();
  Msg(0x5F).d(0x99).send();
  Msg(0x60).b(1).b(21).d(60).send();
  EXPECT_EQ(Given(), "");
  EXPECT_EQ(UnitGetPlayerData(m_player)->dwVisitedLevels, 0x1234u);
  SetPlayerUnit(m_player);
  // The swap's confirmation flips the inventory's weapon-set tabs.
  ClientSetExpansionGame(1);
  // Read before the swap, since the check is relative: the set shown flips between 0 and 1 if the
  // expansion is installed and stays put otherwise.
  const u32 shown = InvIsWeaponSetShown();
  Msg(0x97).send();
  EXPECT_EQ(Given(), "");
  EXPECT_EQ(InvIsWeaponSetShown(), SysIsExpansionInstalled() ? shown ^ 1u : shown);
}

TEST_F(ClientItemMsg, AUniqueMonsterTakesItsNameModifiersAndFlags) {
  Unit* monster = MakeUnit(UNIT_MONSTER, 40);
  // After the id come the unit type, the name, the modifier bytes and the flag word. Flag 8 marks
  // a unique; a flag word of 1 adds 4, giving 12.
  Msg(0x57).d(40).b(1).w(321).b(5).b(6).b(7).b(0).w(1).send();
  auto* data = static_cast<MonsterData*>(monster->uTypeData);
  EXPECT_EQ(ClientMonsterGetUniqueName(monster), 321);
  EXPECT_EQ(data->dwTypeFlags, 4u | 8u);
  EXPECT_EQ(data->wNameSeed, 321);
  const u8* mods = ClientMonsterGetModifiers(monster);
  EXPECT_EQ(mods[0], 5);
  EXPECT_EQ(mods[1], 6);
  EXPECT_EQ(mods[2], 7);
  // Without the flag word only the unique flag is set.
  data->dwTypeFlags = 0;
  // The new modifiers replace the old ones rather than adding to them: 5, 6 becomes 9, 0. mods is
  // still the pointer fetched earlier, so it must see the change.
  Msg(0x57).d(40).b(1).w(1).b(9).b(0).b(0).b(0).w(0).send();
  EXPECT_EQ(data->dwTypeFlags, 8u);
  EXPECT_EQ(mods[0], 9);
  EXPECT_EQ(mods[1], 0);
  // Another unit type, or a monster the client does not know, changes nothing.
  Msg(0x57).d(40).b(2).w(7).b(3).b(0).b(0).b(0).w(1).send();
  // Had either message been applied, the name would be 7 and the first modifier 3.
  Msg(0x57).d(41).b(1).w(7).b(3).b(0).b(0).b(0).w(1).send();
  EXPECT_EQ(data->dwTypeFlags, 8u);
  EXPECT_EQ(mods[0], 9);
  EXPECT_EQ(data->wNameSeed, 1);
}

TEST_F(ClientItemMsg, TheRosterKeepsPetsAndRelations) {
  // A hireling of the controlled player is only marked when it goes.
  Msg(0x7A).b(1).b(ROSTER_PET_HIRELING).w(300).d(1).d(40).send();
  Msg(0x7A).b(1).b(3).w(5).d(2).d(41).send();
  EXPECT_EQ(RosterFindPetId(m_player, ROSTER_PET_HIRELING, 0), 40u);
  EXPECT_EQ(RosterGetPetOwnerId(41), 2);
  EXPECT_EQ(RosterPetGetType(41), 3u);
  // A removal is found by the pet's id alone; its type, class and owner are sent as 0.
  Msg(0x7A).b(0).b(0).w(0).d(0).d(40).send();
  Msg(0x7A).b(0).b(0).w(0).d(0).d(41).send();
  EXPECT_EQ(RosterFindPetId(m_player, ROSTER_PET_HIRELING, 0), 0xFFFFFFFFu);
  // The last argument decides whether a marked hireling is found: with 0 the search gives
  // 0xFFFFFFFF, with 1 it still gives 40. The other player's pet is gone altogether.
  EXPECT_EQ(RosterFindPetId(m_player, ROSTER_PET_HIRELING, 1), 40u);
  EXPECT_EQ(RosterGetPetOwnerId(41), -1);

  // The announcement: the name cut to its 16 bytes, the tag to 3 characters.
  RosterAdd("Sixteen-chars-xx", "guild", "title").send();
  const RosterEntry* seven = RosterFind(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_STREQ(seven->name, "Sixteen-chars-x");
  EXPECT_STREQ(RosterGetDisplayName(seven), "Sixteen-chars-x {gui}");
  EXPECT_EQ(RosterGetLevel(seven), 1u);
  EXPECT_EQ(seven->partyId, 2u);
  EXPECT_EQ(RosterGetPartyState(seven), 4u);
  // Relations take effect once the holder is announced.
  Msg(0x8C).d(2).d(1).w(RELATION_HOSTILE | 1).send();
  EXPECT_EQ(PlayerListTestRelation(2, 1, RELATION_HOSTILE), 0u) << "player 2 is not announced";
  RosterAddPlayer(2, 0, "Two", 1, ROSTER_NO_PARTY, 0, "");
  Msg(0x8C).d(2).d(1).w(RELATION_HOSTILE | 1).send();
  EXPECT_EQ(PlayerListTestRelation(2, 1, RELATION_HOSTILE), RELATION_HOSTILE);
  // A relation is kept per direction: 2 being hostile to 1 does not make 1 hostile to 2.
  EXPECT_EQ(PlayerListTestRelation(1, 2, RELATION_HOSTILE), 0u);
  // The word replaces the stored relation, so leaving out the hostile bit clears it.
  Msg(0x8C).d(2).d(1).w(1).send();
  EXPECT_EQ(PlayerListTestRelation(2, 1, RELATION_HOSTILE), 0u);
  Msg(0x5C).d(7).send();
  EXPECT_EQ(RosterFind(7), nullptr);
  // Player 2 and the marked hireling are still held at this point, so both lists are emptied
  // before the test ends.
  RosterFreeAll();
  RosterPetsFreeAll();
}

// The log keeps its newest 256 lines in order, before and after it fills,
// and starts afresh when cleared.
TEST_F(ClientItemMsg, TheHandOverLogKeepsItsNewestLinesInOrder) {
  struct Case {
    i32 written;
    size_t kept;
    i32 first;
  };
  for (const Case c : {Case{1, 1, 0}, Case{256, 256, 0}, Case{257, 256, 1}, Case{700, 256, 444}}) {
    HandOverClear();
    for (i32 i = 0; i < c.written; ++i) HandOverRecord("line %d", i);
    const std::vector<std::string>& log = HandOverLog();
    // This has to stop the test on failure, because the loop below takes its bounds from the log
    // itself and would accept one that is too short.
    ASSERT_EQ(log.size(), c.kept) << c.written;
    for (size_t i = 0; i < log.size(); ++i)
      ASSERT_EQ(log[i], "line " + std::to_string(c.first + static_cast<i32>(i))) << c.written;
  }
  HandOverClear();
  EXPECT_TRUE(HandOverLog().empty());
}

}  // namespace

// Composite weapon classes, animation names and component queries over the
// sample data: players built with their inventories as the unit code makes
// them.
#include <cstring>
#include <string>

#include "ItemKit.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"

namespace {

constexpr u32 Code(const char* s) {
  return static_cast<u32>(static_cast<u8>(s[0])) | static_cast<u32>(static_cast<u8>(s[1])) << 8 |
         static_cast<u32>(static_cast<u8>(s[2])) << 16 | static_cast<u32>(static_cast<u8>(s[3])) << 24;
}

class CompositeClass : public itemtest::ItemKit {
 protected:
  // A player of the class holding the items (codes, "" none) in the arms;
  // wield: the arm whose weapon is wielded, -1 none yet.
  Unit* Holding(i32 classId, const char* right, const char* left, i32 wield = -1) {
    Unit* p = NewPlayer(classId);
    for (auto [code, loc] : {std::pair{right, 4}, std::pair{left, 5}}) {
      if (!*code) continue;
      Unit* item = NewItem(code);
      EXPECT_TRUE(INVENTORYPlaceItemAtBodyLoc(p->pInventory, item, loc)) << code;
      ITEMSDataSetBodyLocation(item, static_cast<u8>(loc));
    }
    if (wield >= 0) INVENTORYUpdateWieldOnEquip(p->pInventory, INVENTORYGetItemFromBodyLoc(p->pInventory, wield));
    return p;
  }
  u32 Resolve(Unit* p, i32 mode, i32* number) {
    return COMPOSITResolveWeaponClass(p, UNIT_PLAYER, p->dwClassId, mode, p->pInventory, number);
  }
};

TEST_F(CompositeClass, PlayersShowWhatTheirArmsHold) {
  struct Case {
    i32 classId, mode;
    const char *right, *left;
    i32 wield;
    const char* code;
    i32 number;
  };
  const Case cases[] = {
      {0, 1, "", "", -1, "hth ", 0},      // nothing held: the class's basewclass
      {6, 7, "", "", -1, "ht1 ", 12},
      {0, 0, "swd", "", -1, "hth ", 0},   // death and dead, whatever is held
      {0, 17, "swd", "", -1, "hth ", 0},
      {6, 17, "swd", "dag", -1, "ht1 ", 12},
      {0, 7, "swd", "", -1, "1hs ", 2},
      {0, 7, "", "dag", -1, "1ht ", 3},   // the left arm when the right holds nothing
      {0, 7, "bow", "", -1, "bow ", 1},
      {0, 7, "spr", "", -1, "1ht ", 3},   // component 6 is held as well
      {0, 7, "pol", "", -1, "2ht ", 6},   // both arms: its two-handed class
      {0, 7, "shd", "", -1, "hth ", 0},   // a shield is no held weapon
      {0, 7, "swd", "shd", -1, "1hs ", 2},
      {4, 7, "swd", "dag", -1, "1js ", 8},  // two weapons by what each does
      {4, 7, "swd", "dag", 5, "1st ", 11},
      {4, 7, "dag", "dag", -1, "1jt ", 9},
      {4, 7, "swd", "swd", -1, "1ss ", 10},
      {4, 7, "dag", "swd", -1, "1st ", 11},
      {4, 7, "swd", "shd", -1, "1hs ", 2},  // one weapon: its own class
      {6, 7, "swd", "dag", -1, "ht2 ", 13},
      {6, 7, "swd", "", -1, "1hs ", 2},
  };
  // The kit's spear takes the class the one player figure has; here it is a
  // thrusting weapon.
  Row("spr")->dwWclass = Row("spr")->dwX2handedwclass = Code("1ht ");
  for (const Case& c : cases) {
    Unit* p = Holding(c.classId, c.right, c.left, c.wield);
    i32 number = -5;
    EXPECT_EQ(Resolve(p, c.mode, &number), Code(c.code)) << c.classId << " " << c.right << "/" << c.left;
    EXPECT_EQ(number, c.number) << c.classId << " " << c.right << "/" << c.left;
  }
}

TEST_F(CompositeClass, InactiveArmsAndMissingRowsHoldNothing) {
  // The right weapon inactive, a shield on the left: the shield is held, so
  // the class's own.
  Unit* p = Holding(0, "swd", "shd");
  ITEMSDataSetFlags(INVENTORYGetItemFromBodyLoc(p->pInventory, 4), ITEMFLAG_INACTIVE, 1);
  i32 number = -5;
  EXPECT_EQ(Resolve(p, 7, &number), Code("hth "));
  EXPECT_EQ(number, 0);
  // ... and with a weapon on the left instead, that one.
  Unit* q = Holding(0, "swd", "dag");
  ITEMSDataSetFlags(INVENTORYGetItemFromBodyLoc(q->pInventory, 4), ITEMFLAG_BROKEN, 1);
  EXPECT_EQ(Resolve(q, 7, &number), Code("1ht "));
  // Classes come in messages: one without a row forms no class.
  ASSERT_EQ(DataTablesGetCharStatsRecord(7), nullptr);
  Unit* stranger = NewPlayer(0);
  number = -5;
  EXPECT_EQ(COMPOSITResolveWeaponClass(stranger, UNIT_PLAYER, 7, 7, stranger->pInventory, &number), 0u);
  EXPECT_EQ(number, -5);
  EXPECT_EQ(COMPOSITResolveWeaponClass(stranger, UNIT_MISSILE, 0, 1, nullptr, &number), 0u);
  EXPECT_EQ(number, 0);
  // Without an inventory, or for a null unit.
  EXPECT_EQ(COMPOSITResolveWeaponClass(nullptr, UNIT_PLAYER, 6, 7, nullptr, &number), Code("ht1 "));
  number = -5;
  EXPECT_EQ(COMPOSITGetWeaponClass(nullptr, nullptr, &number, -1, 1), Code("hth "));
  EXPECT_EQ(number, -5);
}

TEST_F(CompositeClass, TheQuickClassTestNeverMissesWhatTheLookupFinds) {
  // Every pair of arm items of the kit (and none) for every class and a few
  // modes: when the lookup finds one of the two codes, the test says it may.
  const std::vector<std::string> arms = {"", "swd", "bow", "xbw", "dag", "shd", "pol", "tsw", "cl2", "clw"};
  const u32 bow = Code("bow "), xbw = Code("xbw "), hth = Code("hth "), one = Code("1hs ");
  i32 found = 0;
  for (i32 classId = 0; classId < 7; ++classId)
    for (const std::string& right : arms)
      for (const std::string& left : arms) {
        Unit* p = Holding(classId, right.c_str(), left.c_str());
        for (u32 mode : {0u, 1u, 7u, 11u, 17u}) {
          p->dwMode = mode;
          const u32 shown = COMPOSITGetWeaponClass(p, p->pInventory, nullptr, -1, 0);
          for (auto [a, b] : {std::pair{xbw, bow}, std::pair{hth, one}})
            if (shown == a || shown == b) {
              ++found;
              EXPECT_EQ(COMPOSITMayShowWeaponClass(p, p->pInventory, a, b), 1)
                  << classId << " " << right << "/" << left << " mode " << mode;
            }
        }
      }
  EXPECT_GT(found, 0);
  // A sword and a shield show no bow; an arm item without a row shows none;
  // monsters and shape-shifted players are left to the lookup.
  Unit* sword = Holding(0, "swd", "shd");
  EXPECT_EQ(COMPOSITMayShowWeaponClass(sword, sword->pInventory, xbw, bow), 0);
  Unit* gone = Holding(0, "bow", "");
  INVENTORYGetItemFromBodyLoc(gone->pInventory, 4)->dwClassId = 60000;
  EXPECT_EQ(COMPOSITMayShowWeaponClass(gone, gone->pInventory, xbw, bow), 0);
  EXPECT_EQ(COMPOSITMayShowWeaponClass(NewOwner(UNIT_MONSTER, 0), nullptr, xbw, bow), 1);
  sword->dwFlagsEx |= UNIT_FLAGEX_SHAPESHIFTED;
  EXPECT_EQ(COMPOSITMayShowWeaponClass(sword, sword->pInventory, xbw, bow), 1);
}

TEST_F(CompositeClass, TwoWeaponsWithoutAWieldItemWieldTheRightOne) {
  Unit* p = Holding(4, "dag", "swd");
  ASSERT_EQ(INVENTORYGetWieldItem(p->pInventory), nullptr);
  EXPECT_EQ(Resolve(p, 7, nullptr), Code("1st "));  // a null number is allowed
  EXPECT_EQ(INVENTORYGetWieldItem(p->pInventory), INVENTORYGetItemFromBodyLoc(p->pInventory, 4));
  // The shown mode: the unit's own; death shows the class's own.
  p->dwMode = 0;
  EXPECT_EQ(COMPOSITGetWeaponClass(p, p->pInventory, nullptr, -1, 1), Code("hth "));
  EXPECT_EQ(COMPOSITGetWeaponClass(p, p->pInventory, nullptr, 7, 1), Code("1st "));
}

TEST_F(CompositeClass, MonstersAndObjects) {
  struct Case {
    u32 type;
    i32 classId, mode;
    const char* code;
    i32 number;
  };
  const Case cases[] = {
      {UNIT_MONSTER, 0, 2, "1hs ", 2},   // skeleton: its BaseW
      {UNIT_MONSTER, 0, 12, "hth ", 0},  // dead without compositeDeath
      {UNIT_MONSTER, 4, 12, "2hs ", 5},  // golem keeps its class when dead
      {UNIT_MONSTER, 4, 0, "2hs ", 5},
      {UNIT_MONSTER, 170, 7, "bow ", 1},  // a guard
      {UNIT_OBJECT, 0, 1, "hth ", 0},
  };
  for (const Case& c : cases) {
    i32 number = -5;
    EXPECT_EQ(COMPOSITResolveWeaponClass(nullptr, c.type, c.classId, c.mode, nullptr, &number), Code(c.code))
        << c.type << " " << c.classId << " " << c.mode;
    EXPECT_EQ(number, c.number) << c.type << " " << c.classId << " " << c.mode;
  }
}

TEST_F(CompositeClass, RangedAttacksAreBowsAndCrossbows) {
  struct Case {
    u32 type;
    i32 classId;
    const char* right;
    i32 ranged;
  };
  const Case cases[] = {
      {UNIT_PLAYER, 0, "bow", 1}, {UNIT_PLAYER, 0, "swd", 0}, {UNIT_PLAYER, 0, "", 0},
      {UNIT_MONSTER, 170, "", 1}, {UNIT_MONSTER, 0, "", 0},  {UNIT_OBJECT, 0, "", 0},
  };
  for (const Case& c : cases) {
    Unit* u = c.type == UNIT_PLAYER ? Holding(c.classId, c.right, "") : NewUnit(c.type, c.classId);
    u->dwMode = 7;
    EXPECT_EQ(COMPOSITIsRangedAttack(u), c.ranged) << c.type << " " << c.classId << " " << c.right;
  }
  for (const char* code : {"bow ", "xbw "}) EXPECT_NE(COMPOSITGetWeaponClassNumber(Code(code)), 0);
  EXPECT_EQ(COMPOSITGetWeaponClassNumber(Code("xbw ")), 7);
  EXPECT_EQ(COMPOSITGetWeaponClassNumber(Code("hth ")), 0);
  EXPECT_EQ(COMPOSITGetWeaponClassNumber(Code("zzz ")), 0);
}

TEST_F(CompositeClass, AnimationNamesAndPaths) {
  struct Case {
    u32 type;
    i32 classId, mode;
    const char *right, *left;
    BOOL fullPath;
    const char* name;
    const char* code;
  };
  const Case cases[] = {
      {UNIT_PLAYER, 4, 7, "swd", "dag", 0, "BAA11js", "1js "},
      {UNIT_PLAYER, 6, 7, "swd", "dag", 0, "SHA1ht2", "ht2 "},
      {UNIT_PLAYER, 1, 11, "bow", "", 0, "SOTHhth", "hth "},  // a throw keeps only one-handed classes
      {UNIT_PLAYER, 1, 11, "swd", "", 0, "SOTH1hs", "1hs "},
      {UNIT_PLAYER, 4, 11, "swd", "dag", 0, "BATH1js", "1js "},
      {UNIT_PLAYER, 1, 11, "pol", "", 0, "SOTHhth", "hth "},
      {UNIT_PLAYER, 4, 19, "swd", "dag", 0, "BAgh1js", "1js "},  // knock-back shows the get-hit token
      {UNIT_PLAYER, 4, 18, "", "", 0, "BAghhth", "hth "},
      {UNIT_PLAYER, 0, 17, "swd", "", 0, "AMDDhth", "hth "},
      {UNIT_PLAYER, 0, 1, "", "", 1, "DATA\\GLOBAL\\CHARS\\AM\\COF\\AMNUhth.COF", "hth "},
      {UNIT_MONSTER, 0, 13, "", "", 0, "SKgh1hs", "1hs "},
      {UNIT_OBJECT, 1, 2, "", "", 0, "BRONhth", "hth "},
      {UNIT_OBJECT, 3, 0, "", "", 1, "DATA\\GLOBAL\\OBJECTS\\CH\\COF\\CHNUhth.COF", "hth "},
  };
  for (const Case& c : cases) {
    Unit* u = c.type == UNIT_PLAYER ? Holding(c.classId, c.right, c.left) : NewUnit(c.type, c.classId);
    char buffer[COMPOSIT_PATH_SIZE] = "untouched";
    u32 code = 0;
    const u32 size = c.fullPath ? COMPOSIT_PATH_SIZE : COMPOSIT_ANIM_NAME_SIZE;
    EXPECT_EQ(COMPOSITGetAnimName(u, c.classId, c.mode, c.type, u->pInventory, buffer, size, &code, c.fullPath, 1), 1)
        << c.name;
    EXPECT_STREQ(buffer, c.name);
    EXPECT_EQ(code, Code(c.code)) << c.name;
  }
  // Without resolving, the caller's class is used (and a throw still checks it).
  Unit* p = Holding(1, "swd", "");
  char buffer[COMPOSIT_ANIM_NAME_SIZE] = {};
  u32 code = Code("stf ");
  EXPECT_EQ(COMPOSITGetAnimName(p, 1, 7, UNIT_PLAYER, p->pInventory, buffer, sizeof(buffer), &code, 0, 0), 1);
  EXPECT_STREQ(buffer, "SOA1stf");
  EXPECT_EQ(COMPOSITGetAnimName(p, 1, 11, UNIT_PLAYER, p->pInventory, buffer, sizeof(buffer), &code, 0, 0), 1);
  EXPECT_STREQ(buffer, "SOTHhth");
  EXPECT_EQ(code, Code("hth "));
}

TEST_F(CompositeClass, NamesThatCannotBeFormedWriteNothing) {
  Unit* p = Holding(0, "swd", "");
  struct Case {
    u32 type;
    i32 classId, mode;
    u32 size;
    BOOL fullPath;
    const char* left;  // what the buffer holds afterwards
  };
  const Case cases[] = {
      {UNIT_PLAYER, 7, 1, 9, 0, "untouched"},    // no charstats row, no type token
      {UNIT_PLAYER, -1, 1, 9, 0, "untouched"},
      {UNIT_PLAYER, 0, 20, 9, 0, "untouched"},   // past the mode tokens
      {UNIT_PLAYER, 0, -1, 9, 0, "untouched"},
      {UNIT_OBJECT, 100000, 0, 9, 0, "untouched"},  // past the object types
      {UNIT_OBJECT, 0, 8, 9, 0, "untouched"},
      {UNIT_MISSILE, 0, 1, 9, 0, "untouched"},
      {UNIT_PLAYER, 0, 7, 7, 0, ""},             // "AMA11hs" and its NUL need 8
      {UNIT_PLAYER, 0, 1, 8, 1, ""},             // a path does not fit a name's buffer
      {UNIT_PLAYER, 0, 1, 36, 1, ""},            // nor one byte short of its own length
  };
  for (const Case& c : cases) {
    char buffer[COMPOSIT_PATH_SIZE] = "untouched";
    u32 code = 0;
    const BOOL written =
        COMPOSITGetAnimName(p, c.classId, c.mode, c.type, p->pInventory, buffer, c.size, &code, c.fullPath, 1);
    EXPECT_EQ(written, 0) << c.type << " " << c.classId << " " << c.mode << " " << c.size;
    EXPECT_STREQ(buffer, c.left) << c.type << " " << c.classId << " " << c.mode << " " << c.size;
  }
  // The sizes that just fit.
  char name[8] = {};
  u32 code = 0;
  EXPECT_EQ(COMPOSITGetAnimName(p, 0, 1, UNIT_PLAYER, p->pInventory, name, 8, &code, 0, 1), 1);
  EXPECT_STREQ(name, "AMNU1hs");
  char path[37] = {};
  EXPECT_EQ(COMPOSITGetAnimName(p, 0, 1, UNIT_PLAYER, p->pInventory, path, sizeof(path), &code, 1, 1), 1);
  EXPECT_STREQ(path, "DATA\\GLOBAL\\CHARS\\AM\\COF\\AMNU1hs.COF");
}

TEST_F(CompositeClass, UnitNamesFollowTheShownMode) {
  Unit* p = Holding(4, "swd", "dag");
  p->dwMode = 7;
  char buffer[COMPOSIT_ANIM_NAME_SIZE] = {};
  u32 code = 0;
  EXPECT_EQ(COMPOSITGetUnitAnimName(p, buffer, sizeof(buffer), &code, 0, 1, p->pInventory, -1), 1);
  EXPECT_STREQ(buffer, "BAA11js");
  EXPECT_EQ(COMPOSITGetUnitAnimName(p, buffer, sizeof(buffer), &code, 0, 1, p->pInventory, 2), 1);
  EXPECT_STREQ(buffer, "BAWL1js");
}

TEST_F(CompositeClass, ArmorComponentsMapToTheTorsoBodyParts) {
  const u8 parts[6] = {31, 32, 33, 34, 35, 36};  // rArm lArm torso legs rspad lspad
  struct Case {
    i32 component;
    i32 armor;
    u8 part;
  };
  const Case cases[] = {{0, 0, 0},  {1, 1, 33}, {2, 1, 34}, {3, 1, 31}, {4, 1, 32}, {5, 0, 0},
                        {6, 0, 0},  {7, 0, 0},  {8, 1, 35}, {9, 1, 36}, {10, 0, 0}, {15, 0, 0},
                        {16, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(COMPOSITIsArmorComponent(c.component), c.armor) << c.component;
    if (c.armor) {
      EXPECT_EQ(COMPOSITGetArmorComponentType(c.component, parts), c.part) << c.component;
    }
  }
}

TEST_F(CompositeClass, ItemComponentsAndOverlayHeights) {
  // A dual wielder shows the weapon it does not wield in the left hand.
  Unit* p = Holding(4, "swd", "dag", 4);
  Unit* right = INVENTORYGetItemFromBodyLoc(p->pInventory, 4);
  Unit* left = INVENTORYGetItemFromBodyLoc(p->pInventory, 5);
  EXPECT_EQ(UnitGetItemComponent(p, right), 5);
  EXPECT_EQ(UnitGetItemComponent(p, left), 6);
  INVENTORYUpdateWieldOnEquip(p->pInventory, right);  // wields nothing
  INVENTORYUpdateWieldOnEquip(p->pInventory, left);
  EXPECT_EQ(UnitGetItemComponent(p, right), 6);
  EXPECT_EQ(UnitGetItemComponent(p, left), 5);
  // Other classes, one weapon, a two-handed one: the row's component.
  Unit* q = Holding(0, "swd", "dag");
  EXPECT_EQ(UnitGetItemComponent(q, INVENTORYGetItemFromBodyLoc(q->pInventory, 5)), 5);
  Unit* r = Holding(4, "swd", "");
  EXPECT_EQ(UnitGetItemComponent(r, INVENTORYGetItemFromBodyLoc(r->pInventory, 4)), 5);
  Unit* t = Holding(4, "pol", "dag");  // a two-handed one among them
  EXPECT_EQ(UnitGetItemComponent(t, INVENTORYGetItemFromBodyLoc(t->pInventory, 5)), 5);

  EXPECT_EQ(UnitGetOverlayHeight(nullptr), 0);
  EXPECT_EQ(UnitGetOverlayHeight(NewPlayer(2)), 1);
  EXPECT_EQ(UnitGetOverlayHeight(NewUnit(UNIT_MONSTER, 3)), 2);  // bat: overlayHeight 3
  EXPECT_EQ(UnitGetOverlayHeight(NewUnit(UNIT_MONSTER, 5)), 0);  // spider: 1
  EXPECT_EQ(UnitGetOverlayHeight(NewUnit(UNIT_MONSTER, 100000)), 0);
  EXPECT_EQ(UnitGetOverlayHeight(NewUnit(UNIT_OBJECT, 0)), 0);
}

}  // namespace

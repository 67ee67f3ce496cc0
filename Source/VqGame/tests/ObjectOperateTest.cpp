// Object operation, modes and state: the operate gate and table, the end of
// the operating animation, and the state messages a client receives.
#include <gtest/gtest.h>

#include <vector>

#include "ObjectKit.h"
#include "TableKeep.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

using srvtest::Keep;

// The tests reshape object table rows through the kit, place objects of those classes, then
// operate them, run frames or send their state, and read back the mode, flags, footprint or client
// messages. Most of them share this one row. Each call to Object rewrites the row's operate
// function, so a case has to finish with its object before the next one is set up. The kit
// restores the rows at teardown.
constexpr i32 kPlain = 4;

// The shared object kit, whose operation checks that the entry handled it.
class ObjectKit : public srvtest::ObjectKit {
 protected:
  // Hides the kit's version to add one check: the handled flag comes back as 1 even when the
  // result is 0. A refusal is therefore told by the result and the unchanged mode, not by the
  // flag.
  i32 Operate(Unit* o, Unit* by) {
    i32 handled = 0;
    const i32 r = ObjectsOperate(m_game, by, UNIT_OBJECT, o->dwUnitId, &handled);
    EXPECT_EQ(handled, 1);
    return r;
  }
};

class ObjectOperate : public ObjectKit {};
class ObjectModes : public ObjectKit {};
class ObjectState : public ObjectKit {};

TEST_F(ObjectOperate, TheTableRowsChangeModeAndSelection) {
  struct Case {
    const char* name;
    u8 operateFn;
    u32 mode;
    i32 result;
    u32 wantMode;
    bool wantSelectable;
  };
  // Wherever the result is 0, the mode stays as it was and the object stays selectable. Function
  // 11 from mode 0 gives result 1, mode 1 and a cleared flag, while from mode 3 it gives 0 and
  // changes nothing.
  const std::vector<Case> cases = {
      {"toggle once opens and hides", 11, 0, 1, 1, false},
      {"toggle once closes from 1", 11, 1, 1, 0, true},
      {"toggle once closes from 2", 11, 2, 1, 0, true},
      {"toggle once ignores 3", 11, 3, 0, 3, true},
      {"toggle opens", 13, 0, 1, 1, true},
      {"toggle closes", 13, 1, 1, 0, true},
      {"toggle ignores 2", 13, 2, 0, 2, true},
      {"open once opens", 18, 0, 1, 1, false},
      {"open once only from 0", 18, 1, 0, 1, true},
      {"switch opens, selectable by mode 1", 29, 0, 1, 1, false},
      {"switch only from 0", 29, 2, 0, 2, true},
      {"no function", 0, 0, 0, 0, true},
      {"an empty row", 9, 0, 0, 0, true},
      {"a row past the table", 150, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    Unit* o = Object(kPlain, c.operateFn, c.mode);
    ASSERT_NE(o, nullptr);
    // Set by hand after creation so that every case starts selectable; a wanted false then proves
    // that the operation itself cleared the flag.
    o->dwFlags |= OBJECT_FLAG_SELECTABLE;
    EXPECT_EQ(Operate(o, nullptr), c.result) << c.name;
    EXPECT_EQ(o->dwMode, c.wantMode) << c.name;
    EXPECT_EQ(Selectable(o), c.wantSelectable) << c.name;
  }
}

TEST_F(ObjectOperate, SomeClassesAndBusyPlayersAreRefused) {
  // Function 13 opens any plain object from mode 0, so a result of 0 here can only come from the
  // class.
  for (i32 cls : {22, 121, 122}) {
    Unit* o = Object(cls, 13);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Operate(o, m_player), 0) << cls;
    EXPECT_EQ(o->dwMode, 0u) << cls;
  }
  // A cursor item blocks everything but the stash.
  Unit* item = Object(kPlain, 0);
  // The pointer is set directly, and to an object rather than an item; a held unit is enough for
  // the refusal.
  m_player->pInventory->cursorItem = item;
  Unit* plain = Object(kPlain + 1, 13);
  Unit* stash = Object(267, 13);
  EXPECT_EQ(Operate(plain, m_player), 0);
  EXPECT_EQ(plain->dwMode, 0u);
  EXPECT_EQ(Operate(stash, m_player), 1);
  EXPECT_EQ(stash->dwMode, 1u);
  // Emptied before the busy check, or the next refusal would have two possible causes.
  m_player->pInventory->cursorItem = nullptr;
  // A busy player is refused; without an operator nothing is checked.
  UnitGetPlayerData(m_player)->nBusy = 1;
  EXPECT_EQ(Operate(plain, m_player), 0);
  UnitGetPlayerData(m_player)->nBusy = 0;
  // The earlier refusals left this object in mode 0, so the toggle now opens it to 1.
  EXPECT_EQ(Operate(plain, nullptr), 1);
  EXPECT_EQ(plain->dwMode, 1u);
}

TEST_F(ObjectOperate, TheUnitEntryFindsTheObjectAndChecksReach) {
  Unit* o = Object(kPlain, 13);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(ObjectsOperateFromUnit(m_game, m_player, UNIT_OBJECT, o->dwUnitId + 1000), 0);
  EXPECT_EQ(ObjectsOperateFromUnit(m_game, m_player, UNIT_PLAYER, m_player->dwUnitId), 0);
  // Reach depends on where the kit placed the two units, so it is measured and the expected modes
  // follow from it.
  const bool near = UnitIsAdjacentToObject(m_player, o) != 0;
  // The call returns 1 in or out of reach; only the mode tells whether the object was operated.
  EXPECT_EQ(ObjectsOperateFromUnit(m_game, m_player, UNIT_OBJECT, o->dwUnitId), 1);
  EXPECT_EQ(o->dwMode, near ? 1u : 0u);
  EXPECT_EQ(ObjectsOperateFromUnit(m_game, nullptr, UNIT_OBJECT, o->dwUnitId), 1);
  // Without an operator reach does not count, so the toggle runs either way: from 1 back to 0 if
  // the first call was near, from 0 to 1 if it was not.
  EXPECT_EQ(o->dwMode, near ? 0u : 1u);
}

TEST_F(ObjectModes, TheAnimationEndOpensOnlyRowsWithAnOpenMode) {
  for (u8 hasMode2 : {1, 0}) {
    Unit* o = Object(kPlain, 18);
    ASSERT_NE(o, nullptr);
    ObjectsRecord* row = DataTablesGetObjectsRecord(kPlain);
    row->nMode[2] = hasMode2;
    row->nHasCollision[2] = 0;
    // The length is in 256ths of a frame, so this is six frames: the object is still in mode 1
    // after six and has moved on by the eighth.
    row->nFrameCnt[1] = 6 * 256;
    GameRoom* room = UnitGetRoom(o);
    UnitSetFootprint(o, room, UnitGetX(o), UnitGetY(o));
    const u16 mask = static_cast<u16>(UnitGetCollisionMask(o));
    // Proves the square is blocked beforehand; otherwise the later check for a freed square could
    // pass without anything having been cleared.
    ASSERT_NE(CollisionTestRect(room, UnitGetX(o), UnitGetY(o), 1, 1, mask), 0);
    EXPECT_EQ(Operate(o, nullptr), 1);
    RunFrames(6);
    EXPECT_EQ(o->dwMode, 1u);
    RunFrames(2);
    EXPECT_EQ(o->dwMode, hasMode2 ? 2u : 1u) << int(hasMode2);
    // Mode 2 has no collision in this row, so reaching it frees the square. Without a mode 2 the
    // object stays in mode 1 and goes on blocking.
    EXPECT_EQ(CollisionTestRect(room, UnitGetX(o), UnitGetY(o), 1, 1, mask) != 0, !hasMode2) << int(hasMode2);
    UnitClearFootprint(o);
    SUnitRemove(m_game, o);
  }
}

TEST_F(ObjectModes, EventTypesWithoutAHandlerAreIgnored) {
  Unit* o = Object(kPlain, 0, 1);
  ASSERT_NE(o, nullptr);
  for (i32 type : {12, 40, -1}) {
    ObjectsRunTimedEvent(m_game, o, type, 0, 0);
    EXPECT_EQ(o->dwMode, 1u) << type;
  }
}

TEST_F(ObjectState, TheClientHearsModeAndSelection) {
  Unit* o = Object(kPlain, 0);
  ASSERT_NE(o, nullptr);
  for (u32 mode = 0; mode < 8; ++mode) {
    for (bool selectable : {false, true}) {
      o->dwMode = mode;
      // The changed flag is set again on every pass because an object without it sends nothing, as
      // the end of the test shows.
      o->dwFlags = (o->dwFlags & ~OBJECT_FLAG_SELECTABLE) | OBJECT_FLAG_STATE_CHANGED |
                   (selectable ? OBJECT_FLAG_SELECTABLE : 0);
      // Discards what is already queued, so that the count of one below covers this send alone.
      Messages();
      ObjectsSendStateToClient(m_game, o, m_client);
      const std::vector<std::vector<u8>> m = Messages();
      ASSERT_EQ(m.size(), 1u);
      // Twelve bytes, with the unit id and the mode both low byte first: an id of 0x105 is sent as
      // 05 01 00 00.
      const std::vector<u8> want = {0x0E, 2, static_cast<u8>(o->dwUnitId), static_cast<u8>(o->dwUnitId >> 8),
                                    static_cast<u8>(o->dwUnitId >> 16), static_cast<u8>(o->dwUnitId >> 24), 3,
                                    selectable ? u8{1} : u8{0}, static_cast<u8>(mode), 0, 0, 0};
      EXPECT_EQ(m[0], want) << mode;
    }
  }
  // An unchanged object sends nothing.
  o->dwFlags &= ~OBJECT_FLAG_STATE_CHANGED;
  ObjectsSendStateToClient(m_game, o, m_client);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ObjectState, APortalKindAddsItsInteractMessage) {
  Unit* o = Object(kPlain, 0);
  ASSERT_NE(o, nullptr);
  // Object already saved this row for teardown, so it can be edited directly here.
  DataTablesGetObjectsRecord(kPlain)->nSubClass = 0x4;
  static_cast<ObjectData*>(o->uTypeData)->nObjectCode1 = 39;
  o->dwFlags |= OBJECT_FLAG_STATE_CHANGED;
  Messages();
  ObjectsSendStateToClient(m_game, o, m_client);
  const std::vector<std::vector<u8>> m = Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0][0], 0x0E);
  EXPECT_EQ(m[1][0], 0x60);
  EXPECT_EQ(m[1][2], 39);
}

}  // namespace

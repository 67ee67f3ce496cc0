// The server units' tests: the sample data made once per suite (its tables
// loaded), and for each test a world of one game (seed 1234) whose act 0 is
// made when a test first asks for a town square. Units made without flags
// bit 0 are not in the store: their test frees them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "UnitScript.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"
#include "WorldKit.h"

namespace srvtest {

class UnitKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    m_world = std::make_unique<vqsrv::UnitWorld>();
    m_game = m_world->Game();
  }
  void TearDown() override { m_world.reset(); }

  // A unit made by SUnitCreate, by default placed (so the game's end frees
  // it): objects, room tiles and items on the ground at the next free town
  // square, the rest in no room unless asked.
  Unit* New(u32 type, i32 classId, u32 flags = SUNIT_CREATE_PLACE, u32 mode = 0, u32 id = 0, bool inRoom = false) {
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    const bool needsRoom = inRoom || type == UNIT_OBJECT || type == UNIT_ROOMTILE || (type == UNIT_ITEM && mode == 3);
    if ((flags & SUNIT_CREATE_PLACE) && needsRoom && !m_world->TownSquare(m_square++, &x, &y, &room)) return nullptr;
    return SUnitCreate(m_game, type, classId, x, y, room, flags, mode, id);
  }
  // For death tests: the child closes the kit's archives on its way out, so
  // the leak check at its exit sees only what the test made.
  static void CloseArchivesAtExit() {
    std::atexit([] {
      if (s_kitPatch) ArchiveClose(s_kitPatch);
      s_kitPatch = nullptr;
      vqworld::GridCloseArchives();
    });
  }
  // The first enabled monster class of the sample data.
  static i32 MonsterClass();
  // An enabled class whose monsters come out bare: without properties and
  // with no piece of more than one variant, so messages show only what a
  // test sets.
  static i32 PlainMonsterClass();

  std::unique_ptr<vqsrv::UnitWorld> m_world;
  KGAMEDATA* m_game = nullptr;
  u32 m_square = 0;
};

}  // namespace srvtest

// The statement ends in the fatal-error road (exit status 255).
#define EXPECT_HALTS(statement)        \
  EXPECT_EXIT(                         \
      {                                \
        CloseArchivesAtExit();         \
        statement;                     \
      },                               \
      testing::ExitedWithCode(255), "")

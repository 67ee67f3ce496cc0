/*
 * Plays one random session of two peers against a server on the in-process harness transport, for
 * as many choices as the caller allows. RunChosenSession fixes the seed, builds the server and
 * hands it to Run, which creates and joins one game, uploads both characters and enters. Each
 * later choice either sends one step at once or runs frames, so messages pile up until a frame
 * choice takes them in. The rule about units and acts is checked after each frame of the choice
 * loop and after the closing one.
 */
#include "SessionChosen.h"

#include <vector>

#include "CharLab.h"
#include "SessionRun.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "media/VqCMPTileCache.h"

namespace vqsrv {

namespace {

constexpr u32 kSeed = 5;
constexpr u32 kEnterFrames = 30;
constexpr i32 kNear = 64;
// Warp targets. Level 0 passes Send's test for a warp step but is refused there, so the refusal
// path gets played too.
constexpr i32 kLevels[] = {1, 21, 40, 2, 9, 0, 500};
const char* const kNames[] = {"Ann", "Bob"};

// Each unit of the store that stands in a room stands in one of its act.
bool UnitsInTheirActs(std::string* fault) {
  for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
    const u32 slot = SrvPeekGameSlot(id);
    if (!slot || slot == GAME_ID_RESERVED) continue;
    KGAMEDATA* game = SrvLockGame(slot);
    if (!game) continue;
    bool ok = true;
    for (u32 t = 0; t < GAME_UNIT_TABLES && ok; ++t)
      for (u32 b = 0; b < GAME_UNIT_BUCKETS && ok; ++b)
        for (Unit* u = game->aUnitTables[t][b]; u && ok; u = u->pHashNext) {
          // A unit without a room passes; only one that stands in a room is compared.
          GameRoom* room = UnitGetRoom(u);
          if (room && DungeonGetActFromLevelId(DungeonGetLevelId(room)) != u->nAct) {
            *fault = "unit " + std::to_string(u->eType) + " " + std::to_string(u->dwUnitId) + " of act " +
                     std::to_string(u->nAct) + " stands on level " + std::to_string(DungeonGetLevelId(room));
            ok = false;
          }
        }
    // The fault text is built above, while the lock still keeps the unit valid. Both outcomes come
    // through here, so the game is unlocked before the early return.
    SrvUnlockGame(game);
    if (!ok) return false;
  }
  return true;
}


// A point near the peer's player (or anywhere, now and then).
void Point(Chooser& c, u32 peer, i32* x, i32* y) {
  // Stands in as the centre while the peer has no player in a game.
  i32 px = 260, py = 260;
  KGAMEDATA* game = nullptr;
  if (Unit* u = SessionLockPlayer(kNames[peer - 1], &game)) {
    px = UnitGetX(u);
    py = UnitGetY(u);
    SrvUnlockGame(game);
  }
  // One choice in eight takes any 16-bit point. Otherwise Next(129) - 64 moves each axis by -64 to
  // 64 from the centre.
  if (c.Next(8) == 0) {
    *x = static_cast<i32>(c.Next(0x10000));
    *y = static_cast<i32>(c.Next(0x10000));
    return;
  }
  *x = px + static_cast<i32>(c.Next(2 * kNear + 1)) - kNear;
  *y = py + static_cast<i32>(c.Next(2 * kNear + 1)) - kNear;
}

bool Run(SessionServer& host, Chooser& chooser, u32 maxOps, std::string* fault) {
  std::string why;
  const char* setup[] = {"at 1 peer 1 create Alpha 1 0 0 Ann 4", "at 1 peer 2 join 1 0 14 Bob"};
  u32 frame = 1;
  auto step = [&] {
    host.Frame();
    // No trace is wanted, but Collect must still run: it empties what each peer received.
    host.Collect(frame++, nullptr);
  };
  for (const char* line : setup) {
    SessionStep s;
    if (!SessionParseLine(line, ".", &s, &why) || host.Send(s, &why) == ~0u) return *fault = why, false;
    // The frame between the two lines lets the server handle the create before the join that names
    // game 1 is sent.
    step();
  }
  for (u32 peer = 1; peer <= 2; ++peer) {
    SessionStep s;
    s.peer = peer;
    s.messages = SessionUploadMessages(CharHeaderOnly(0, kNames[peer - 1], 0));
    // Goes last, so the whole character is uploaded before the peer asks to enter.
    s.messages.push_back({0x6B});
    host.Send(s, &why);
  }
  for (u32 f = 0; f < kEnterFrames; ++f) step();
  for (u32 op = 0; op < maxOps && !chooser.Done(); ++op) {
    SessionStep s;
    s.peer = 1 + chooser.Next(2);
    const u32 kind = chooser.Next(11);
    i32 x = 0, y = 0;
    if (kind == 0) {
      for (u32 n = 1 + chooser.Next(8); n; --n) {
        step();
        if (!UnitsInTheirActs(fault)) return false;
      }
      continue;
    }
    if (kind <= 2 || kind == 7) {  // walk, run, report
      Point(chooser, s.peer, &x, &y);
      std::vector<u8> m(5, 0);
      m[0] = kind == 1 ? 0x01 : kind == 2 ? 0x03 : 0x5F;
      ScriptPut16(m, 1, static_cast<u32>(x));
      ScriptPut16(m, 3, static_cast<u32>(y));
      s.messages.push_back(m);
    } else if (kind <= 6) {  // walk or run to a unit, interact (plain or with a mode)
      const bool ex = kind == 6;
      std::vector<u8> m(ex ? 13 : 9, 0);
      m[0] = kind == 3 ? 0x02 : kind == 4 ? 0x04 : ex ? 0x16 : 0x13;
      ScriptPut32(m, 1, chooser.Next(8));
      // Mostly an id from 0 to 15, which has a chance to match a unit. One time in eight two
      // 16-bit halves make any 32-bit id, as 0x1234 and 0x5678 make 0x12345678.
      ScriptPut32(m, 5, chooser.Next(8) == 0 ? chooser.Next(0x10000) * 0x10000u + chooser.Next(0x10000) : chooser.Next(16));
      if (ex) ScriptPut32(m, 9, chooser.Next(3));
      s.messages.push_back(m);
    } else if (kind == 8) {
      s.messages.push_back({static_cast<u8>(chooser.Next(2) ? 0x53 : 0x54)});
    } else if (kind == 9) {
      s.warpLevel = kLevels[chooser.Next(sizeof(kLevels) / sizeof(kLevels[0]))];
    } else {  // raw bytes: whatever they cut into
      // Bytes that start a longer message stay held and join the peer's next ones. Bytes that are
      // no message close the peer, and its later steps then send nothing.
      std::vector<u8> m(1 + chooser.Next(24));
      for (u8& b : m) b = static_cast<u8>(chooser.Next(256));
      s.messages.push_back(m);
    }
    host.Send(s, &why);  // a refused warp (no such level, no player) is no fault
  }
  // Takes in whatever was sent after the last frame choice, so the final check covers it.
  step();
  return UnitsInTheirActs(fault);
}

}  // namespace

bool RunChosenSession(Chooser& chooser, u32 maxOps, std::string* fault) {
  SrvSetFixedSeed(static_cast<i32>(kSeed));
  bool ok = false;
  {
    // The inner block ends the server before the seed is reset and the cached tile files are
    // freed.
    SessionServer host(false, 0);
    ok = host.Ok() ? Run(host, chooser, maxOps, fault) : (*fault = "no transport", false);
  }
  SrvSetFixedSeed(-1);
  VqCMPTileProjectFreeAll();
  return ok;
}

}  // namespace vqsrv

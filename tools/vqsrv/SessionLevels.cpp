/*
 * Walks the acts of each running game and writes every level that has rooms to a text file,
 * activating the rooms first. The game stays locked through its dump, and the first failed write
 * ends the walk.
 */
#include "SessionLevels.h"

#include <filesystem>
#include <fstream>

#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqGame/GAME/Game.h"
#include "WorldBuild.h"
#include "WorldDump.h"

namespace vqsrv {

bool SessionDumpLevels(const std::string& folder, std::string* why) {
  std::error_code ec;
  // A failure here is not reported by itself; it shows when a file in the folder cannot be
  // written.
  std::filesystem::create_directories(folder, ec);
  bool ok = true;
  for (u32 id = 1; id <= GAME_MAX_ID && ok; ++id) {
    const u32 slot = SrvPeekGameSlot(id);
    if (!slot || slot == GAME_ID_RESERVED) continue;
    KGAMEDATA* game = SrvLockGame(slot);
    if (!game) continue;
    for (WorldAct* act : game->apActs) {
      if (!act || !ok) continue;
      for (DrlgLevel* level = ActGetDrlg(act)->ptLevelFirst; level && ok; level = level->ptNext) {
        if (!level->ptRoomFirst) continue;
        vqworld::WorldActivateRooms(vqworld::WorldLevelRooms(level));
        const std::string path = folder + "/level-" + std::to_string(level->eLevelId) + ".txt";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << vqworld::DumpLevel(level, true);
        // Closing before the test flushes the buffer, so a late write error counts too.
        out.close();
        if (!out) {
          *why = "cannot write " + path;
          ok = false;
        }
      }
    }
    SrvUnlockGame(game);
  }
  return ok;
}

}  // namespace vqsrv

// Many games of walking players over harness peers: each player enters its
// game's town (and is moved to a level's entry when one is asked), then every 10 frames walks or runs to a random square the
// movement's search reaches, pings and reports its position. For the busy
// games benchmark and "vqsrv bench".
#pragma once

#include <utility>
#include <vector>

#include <string>

#include "Platform/PlatTypes.h"

namespace vqsrv {

struct BusyOptions {
  u32 games = 64;
  u32 players = 4;   // per game
  u32 threads = 0;   // scheduler workers (0: the frame pass runs the games)
  bool realClock = false;
  u32 seconds = 20;  // realClock: how long the games run
  u32 frames = 100;  // test clock: how many 40 ms steps
  u32 seed = 1;
  i32 level = -1;    // >= 0: the players are moved to this level's entry first
  // Monsters made beside each game's first player once it stands: {class, count}.
  std::vector<std::pair<i32, u32>> spawn;
};

struct BusyResult {
  u64 frames = 0;            // game frames run, summed over the games
  double serverCpuSeconds = 0;  // CPU of the server's threads (the driver's own work left out)
  double wallSeconds = 0;
  double minGameFps = 0;     // the slowest game's frames per wall second
  u64 monsters = 0;          // monsters in the games at the end, summed
  u64 monsterHits = 0;       // monsters' hits landed on the players, summed
  u64 spawned = 0;           // the monsters --spawn made, summed
};

// Builds the games (not measured), runs them, and closes them. False with why
// when the server or a player could not be set up.
bool RunBusyGames(const BusyOptions& options, BusyResult* out, std::string* why);

}  // namespace vqsrv

// The module table's types: each start mode names a module that runs until it
// returns the mode of the next one.
#pragma once

#include "Platform/PlatTypes.h"

struct StartOptions;

// The start modes. Mode 0 ends the module loop.
enum GameMode : u32 {
  MODE_END = 0,          // "modstate0"
  MODE_CLIENT = 1,       // "client" (never accepted from the command line)
  MODE_SERVER = 2,       // "server": no module, selecting it is fatal
  MODE_MULTIPLAYER = 3,  // "multiplayer": the online lobby
  MODE_LAUNCHER = 4,     // "launcher": the front-end menus (default)
  MODE_EXPAND = 5,       // "expand": the game client again
  MODE_COUNT = 6,
};

// What a module hands out.
struct ModuleInterface {
  u32 (*run)(StartOptions* options);  // runs the module; returns the next mode
};

// One row of the module table.
struct ModuleEntry {
  ModuleInterface* (*getInterface)(void* instance);
  void (*release)();
};

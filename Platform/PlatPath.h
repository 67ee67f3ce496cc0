// The one road from a game path to a host path.
//
// Game paths keep "\" and their case inside the program. Here "\" becomes "/",
// every existing component is found case-insensitively, and a missing tail is
// kept as given (so a new file is created with the name as written).
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

enum : u32 {
  // The name came from data or the network: an absolute root or drive is refused.
  PLAT_PATH_UNTRUSTED = 0x1,
};

// Writes the host path of a game path into out (outSize bytes). On failure returns
// false and sets the last error: 87 null arguments, 206 a path of 260 bytes or more
// or an output too small, 161 a ".." component or (untrusted) an absolute root.
bool PlatPathToHost(const char* gamePath, char* out, std::size_t outSize, u32 flags = 0);

// The same into a std::string (empty on failure, last error set).
std::string PlatPathToHost(const char* gamePath, u32 flags = 0);

// The same, saying whether every component was found (false when a tail was
// kept as given: then nothing is there, and no further look is needed).
std::string PlatPathToHost(const char* gamePath, u32 flags, bool* exists);

// The game form of a host path: "/" becomes "\" (so "/home/a" reads "\home\a").
std::string PlatHostToGamePath(const std::string& hostPath);

// True when the game path is relative and has no ".." component.
bool PlatPathIsSafeRelative(const char* gamePath);

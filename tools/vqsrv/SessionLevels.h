// The levels a session's games built, written as the world tool prints them.
#pragma once

#include <string>

namespace vqsrv {

// For every level of every act of every running game: all its rooms
// activated, then folder/level-L.txt in the layout form (no unit or game
// seed lines). False with the reason when a file cannot be written.
bool SessionDumpLevels(const std::string& folder, std::string* why);

}  // namespace vqsrv

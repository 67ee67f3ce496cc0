// The probe's network commands: a hosted game over TCP, a headless bot that
// joins one, and a load run of several hosts with their bots. Each runs the
// real game client (one per process) on the real clock.
#pragma once

#include <string>
#include <vector>

namespace playhost {

// args: the whole command line after the program name (DATADIR, the command,
// its options); dir is the data folder as an absolute path; self the
// program's own path (load starts its hosts and bots with it).
int HostMain(const std::string& dir, const std::vector<std::string>& args);
int BotMain(const std::string& dir, const std::vector<std::string>& args);
int LoadMain(const std::string& self, const std::string& dir, const std::vector<std::string>& args);

extern const char* const kHelp;

// A name the save files take: the game's character-name rule.
bool NameIsValid(const std::string& name);

}  // namespace playhost

// The probe's outputs beside its log, trace and state: the server's trace,
// the level dumps at the last step and a frame as PNG; and the comparison of
// a client trace with a server trace.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace playout {

// One of the run options at args[*i] (moving *i past its value): 1 taken,
// 0 not one of these, -1 refused with why.
int ParseOption(const std::vector<std::string>& args, size_t* i, std::string* why);
// An input script file the layer would refuse: false and why.
bool CheckScriptFile(const std::string& path, std::string* why);
// Opens what the options name; frames is the probe's frame counter.
bool Open(const u32* frames, std::string* why);
// After each frame: steps is the game step count, last whether the run
// closes now.
void OnFrame(u32 steps, bool last);
// Writes the level dumps and closes the files.
void Close();

// "vqplay compare CLIENT-TRACE SERVER-TRACE": 0 equal, 2 different, 1 refused.
int CompareMain(const std::vector<std::string>& args);

}  // namespace playout

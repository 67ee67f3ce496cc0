// vqworld's "gen": builds one level of an act, activates every room and
// prints the level (WorldDump's DumpLevel), or checks the level over a range
// of seeds.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqworld {

extern const char kGenUsage[];

struct GenOptions {
  i32 level = -1;
  long long first = -1, last = -1;  // the seed, or the range of --seeds
  bool range = false;               // --seeds given
  bool client = false;
  enum Order { kList, kReverse, kRandom } order = kList;
  u32 orderSeed = 0;                // random:N
  bool rebuild = false;
  bool check = false;
  bool layoutOnly = false;          // no unit and game lines
  std::string dump;                 // empty: standard output
  i32 animSteps = 0;                // animation steps around the first room
  std::string map;                  // the square map as text
  std::string png;                  // ... and as an image
};

// The options after "gen"; false with the reason.
bool GenParse(const std::vector<std::string>& args, GenOptions* o, std::string* why);
// Runs the command over the made folder dir; the exit status.
int GenRun(const std::string& dir, const GenOptions& o);

// vqworld layout: an act's level layout per seed, and its checks.
int LayoutCommand(const std::string& dir, const std::vector<std::string>& args);
extern const char kLayoutUsage[];

// vqworld act --check: each seed's act walked from its town; 0 when every
// seed passes, 2 otherwise. The data tables must be loaded.
int ActCheckRun(i32 actNo, long long first, long long last);

}  // namespace vqworld

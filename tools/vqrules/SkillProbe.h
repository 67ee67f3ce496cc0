// The skill numbers probe: every parameter code and the damage, mana and
// to-hit numbers of skills at levels, for a player of a class built as the
// server builds it (from a game pool) or as the client does (no pool).
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqrules {

struct SkillProbeOptions {
  i32 skill = -1;  // -1: every skill
  i32 firstLevel = 1;
  i32 lastLevel = 1;
  i32 playerClass = 0;
  bool server = true;
  u32 seed = 1;
};

// "SKILL LEVEL CODE VALUE" lines for codes 0..72, then "SKILL LEVEL NAME
// VALUE" for min, max, emin, emax, elen, mana and tohit, per skill and level.
// Needs the data tables loaded; false with the reason for a skill outside
// the table.
bool SkillProbeLines(const SkillProbeOptions& o, std::string* out, std::string* why);

// "DATADIR skill (--skill ID | --all) [--level L | --levels A..B] [--class C]
// [--side server|client] [--seed S]": the exit status of the subcommand.
int SkillProbeCommand(const std::string& dir, const std::vector<std::string>& args);

}  // namespace vqrules

// What the skill fuzz targets share: a small-or-extreme value chooser, the
// skill rows a run writes put back after it, and the check that a line of
// skill use never raises a unit's mana.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "SkillScript.h"
#include "SrvScript.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "fuzz/FuzzSampleHost.h"

namespace skillfuzz {

template <typename T, std::size_t N>
constexpr u32 Count(const T (&)[N]) {
  return static_cast<u32>(N);
}

// Mostly small, now and then the ends of 16 bits or any of them.
inline i32 Small(vqsrv::Chooser& c) {
  switch (c.Next(4)) {
    case 0: return static_cast<i32>(c.Next(12));
    case 1: return static_cast<i32>(c.Next(400)) - 200;
    case 2: return c.Next(2) ? 32767 : -32768;
    default: return static_cast<i32>(c.Next(65536)) - 32768;
  }
}

// The rows of the ids as loaded, put back when the run ends.
class KeptRows {
 public:
  template <std::size_t N>
  explicit KeptRows(const i32 (&ids)[N]) {
    for (i32 id : ids)
      if (const SkillsRecord* r = DataTablesGetSkillsRecord(id)) m_rows.push_back({id, *r});
  }
  ~KeptRows() {
    for (const auto& [id, record] : m_rows)
      if (SkillsRecord* r = DataTablesGetSkillsRecord(id)) *r = record;
  }
  KeptRows(const KeptRows&) = delete;
  KeptRows& operator=(const KeptRows&) = delete;

 private:
  std::vector<std::pair<i32, SkillsRecord>> m_rows;
};

// The line run; a unit whose mana it raised fails the input.
inline void RunSpending(vqsrv::SkillSession& session, const std::vector<std::string>& names, const std::string& line,
                        const char* target) {
  std::vector<i32> before;
  for (const std::string& n : names) before.push_back(StatsGetUnitStat(session.World().Find(n), 8, 0));
  session.Run(line);
  for (std::size_t i = 0; i < names.size() && i < before.size(); ++i) {
    Unit* u = session.World().Find(names[i]);
    const i32 now = u ? StatsGetUnitStat(u, 8, 0) : 0;
    if (u && now > before[i]) {
      std::fprintf(stderr, "%s: \"%s\" raised %s's mana %d -> %d\n", target, line.c_str(), names[i].c_str(), before[i],
                   now);
      FuzzCheck(false);
    }
  }
}

}  // namespace skillfuzz

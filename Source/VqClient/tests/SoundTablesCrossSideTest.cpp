// The kit's sound names across both sides: every sound the data tables'
// monster sounds, missiles, skills and states name is a row of the client's
// sound table whose file is the kit's file of that name, and it plays.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Corbel/Src/Support.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "WorldKit.h"

namespace {

// The "Sound" names of the kit's source table, by row.
std::vector<std::string> SourceNames() {
  std::ifstream in(vqtest::SourceDir() + "/data/excel/sounds.txt");
  std::vector<std::string> names;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    // "@fill N NAME..." pads the table to N rows, each named NAME with {n}
    // its row number.
    if (line.rfind("@fill\t", 0) == 0) {
      const std::size_t count = line.find('\t', 6);
      const std::size_t rows = std::stoul(line.substr(6, count - 6));
      const std::string name = line.substr(count + 1, line.find('\t', count + 1) - count - 1);
      while (names.size() < rows) {
        std::string n = name;
        if (const std::size_t at = n.find("{n}"); at != std::string::npos) n.replace(at, 3, std::to_string(names.size()));
        names.push_back(n);
      }
      continue;
    }
    // "@set ROW COLUMN VALUE" changes a cell of a row above; only a new
    // name matters here.
    if (line.rfind("@set\t", 0) == 0) {
      std::vector<std::string> cells;
      for (std::size_t at = 0; at != std::string::npos;) {
        const std::size_t end = line.find('\t', at);
        cells.push_back(line.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? end : end + 1;
      }
      if (cells.size() == 4 && cells[2] == "Sound")
        for (auto it = names.rbegin(); it != names.rend(); ++it)
          if (*it == cells[1]) {
            *it = cells[3];
            break;
          }
      continue;
    }
    names.push_back(line.substr(0, line.find('\t')));
  }
  return names;
}

class SoundTablesCrossSide : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
};

TEST_F(SoundTablesCrossSide, EveryNamedSoundIsTheClientsRowOfItsFile) {
  ArchiveRecord* sfx = ArchiveOpen("vqsfx.yaq", 0, nullptr, 1000);
  ASSERT_NE(sfx, nullptr);
  SoundTablesLoad();
  SoundCacheReset();
  SoundSetMemoryBudget(1 << 24);
  const std::vector<std::string> names = SourceNames();
  ASSERT_EQ(static_cast<i32>(names.size()), SoundGetCount());

  struct Named {
    std::string where;
    i32 row;
  };
  std::vector<Named> named;
  auto add = [&](const std::string& where, i32 row) {
    if (row > 0 && row != 0xFFFF) named.push_back({where, row});
  };
  const DataTables& t = sgtDataTables;
  for (i32 i = 0; i < t.nNumMonSounds; ++i) {
    const MonSoundsRecord& m = t.ptMonSounds[i];
    for (i32 row : {m.nAttack1, m.nWeapon1, m.nAttack2, m.nWeapon2, m.nHitSound, m.nDeathSound, m.nSkill[0],
                    m.nSkill[1], m.nSkill[2], m.nSkill[3], m.nFootstep, m.nFootstepLayer, m.nNeutral, m.nInit,
                    m.nTaunt, m.nFlee})
      add("monsounds " + std::to_string(i), row);
  }
  for (i32 i = 0; i < t.nNumMissiles; ++i) {
    const MissilesRecord& m = t.ptMissiles[i];
    for (i32 row : {m.wTravelSound, m.wHitSound, m.wProgSound}) add("missiles " + std::to_string(i), row);
  }
  for (i32 i = 0; i < t.nNumSkills; ++i) {
    const SkillsRecord& s = t.ptSkills[i];
    for (i32 row : {s.nStsound, s.nStsoundclass, s.nDosound, s.nDosoundA, s.nDosoundB, s.nTgtsound, s.nPrgsound,
                    s.nItemCastSound})
      add("skills " + std::to_string(i), static_cast<u16>(row));
  }
  for (i32 i = 0; i < t.nNumStates; ++i)
    for (i32 row : {t.ptStates[i].wOnSound, t.ptStates[i].wOffSound}) add("states " + std::to_string(i), row);
  ASSERT_FALSE(named.empty());

  for (const Named& n : named) {
    SCOPED_TRACE(n.where);
    const SoundEntry* e = SoundGetEntry(n.row);
    ASSERT_NE(e, nullptr) << n.row;
    const std::string file = e->szFilename;
    const std::string stem = file.substr(file.find('\\') + 1);
    EXPECT_EQ(stem, names[static_cast<std::size_t>(n.row)] + ".wav");
    SoundDataLoad(n.row, 1, 0);
    EXPECT_EQ(e->nLoadState, 2) << file;
    EXPECT_FALSE(e->bBad) << file;
    EXPECT_NE(e->pSampleData, nullptr) << file;
  }
  SoundTablesFree();
  ArchiveClose(sfx);
}

}  // namespace

// The client fixture's room over a sound table of the test's own, with the
// two levels it walks between given environments 1 and 2 of that table (the
// levels' own come back after the test), and the sounds asked for.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "ClientFxKit.h"
#include "SoundRequests.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"

namespace vqtest {

// Every row asked for and still in the pool.
inline std::set<i32> SoundsAsked() {
  std::set<i32> out;
  const SoundInstance* pool = SoundInstancePool();
  for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i)
    if (pool[i].inUse) out.insert(pool[i].sound);
  return out;
}

// The live (not stopping) instances of the row, oldest first in the pool.
inline std::vector<const SoundInstance*> LiveSounds(i32 row) {
  std::vector<const SoundInstance*> out;
  const SoundInstance* pool = SoundInstancePool();
  for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i)
    if (pool[i].inUse && pool[i].sound == row && !pool[i].stopping) out.push_back(&pool[i]);
  return out;
}

class ClientSoundLevelKit : public ClientFxKit {
 protected:
  static constexpr i32 kLevelA = 2, kLevelB = 3;
  void LoadSounds(const std::string& sounds, const std::string& environs) {
    SoundTablesLoadFrom(soundrequests::Block(sounds), static_cast<u32>(sounds.size()), soundrequests::Block(environs),
                        static_cast<u32>(environs.size()));
    SoundInstancesInit();
    for (i32 level : {kLevelA, kLevelB}) {
      LevelsRecord* row = DataTablesGetLevelsRecord(level);
      ASSERT_NE(row, nullptr);
      m_keptEnv.push_back(row->nSoundEnv);
    }
    DataTablesGetLevelsRecord(kLevelA)->nSoundEnv = 1;
    DataTablesGetLevelsRecord(kLevelB)->nSoundEnv = 2;
  }
  void TearDown() override {
    if (m_keptEnv.size() == 2) {
      DataTablesGetLevelsRecord(kLevelA)->nSoundEnv = m_keptEnv[0];
      DataTablesGetLevelsRecord(kLevelB)->nSoundEnv = m_keptEnv[1];
    }
    soundrequests::Stop();
    ClientFxKit::TearDown();
  }
  // The player's room now counts as the level.
  void Enter(i32 level) { m_room->ptDrlgRoom->ptDrlgLevel->eLevelId = level; }
  std::vector<u8> m_keptEnv;
};

}  // namespace vqtest

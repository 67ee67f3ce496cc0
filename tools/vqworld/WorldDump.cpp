#include "WorldDump.h"

#include <cstdarg>
#include <cstdio>

#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "media/VqCMPTile.h"
#include "tools/ToolFormat.h"

namespace vqworld {

using toolfmt::Format;

std::string DumpEnvironment(WorldAct* act) {
  u32 phase = 0, angle = 0;
  u8 darkened = 0;
  EnvGetCycleState(act, &phase, &angle, &darkened);
  u8 r = 0, g = 0, b = 0;
  EnvGetAmbientColor(act, &r, &g, &b);
  return Format("env phase %u code %d angle %u intensity %d rgb %u %u %u cycle %d\n", phase,
                EnvGetTimeOfDay(act, nullptr), angle, EnvGetIntensity(act), r, g, b, EnvGetCycleTime(act));
}

std::string DumpAct(WorldAct* act) {
  const Drlg* drlg = ActGetDrlg(act);
  std::string out = Format("act %u seed %u side %s town %d\n", act->bActNo, ActGetSeed(act),
                           act->bClient ? "client" : "server", ActGetTownLevelId(act));
  out += Format("drlg seedbase %u tombs %d %d coin %u\n", drlg->dwLevelSeedBase, drlg->eTombLevelId,
                drlg->eTombLevelId2, drlg->dwCoinFlip);
  const DrlgTile* filler = ActGetFillerTile(act);
  if (filler->ptTile)
    out += Format("filler %u %u %u\n", VqCMPTileGetOrientation(filler->ptTile),
                  VqCMPTileGetMainIndex(filler->ptTile), VqCMPTileGetSubIndex(filler->ptTile));
  else
    out += "filler none\n";
  return out + DumpEnvironment(act);
}

std::string DumpEnvTick(WorldAct* act, i32 tick) {
  u32 phase = 0, angle = 0;
  u8 darkened = 0;
  EnvGetCycleState(act, &phase, &angle, &darkened);
  const i32 cycle = EnvGetCycleTime(act);
  return Format("tick %d phase %u code %d angle %u degree %d\n", tick, phase, EnvGetTimeOfDay(act, nullptr), angle,
                cycle ? static_cast<i32>(angle) / cycle : 0);
}

std::string RunEnvTicks(WorldAct* act, i32 ticks) {
  std::string out;
  for (i32 t = 1; t <= ticks; ++t)
    if (EnvServerTick(act, act->bActNo)) out += DumpEnvTick(act, t);
  return out;
}

}  // namespace vqworld

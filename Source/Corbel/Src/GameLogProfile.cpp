// The profiling counters and their dump into the game log.
#include "Corbel/Src/GameLog.h"
#include "Platform/PlatTime.h"

namespace {

constexpr const char* kSourceName = "GameLogProfile.cpp";

// One row of the dump. The name is stored inside the row, so a literal may have at most 103
// characters besides its terminator.
struct ProfileCounter {
  char name[104];
  u64 total;  // performance-counter ticks
  u32 count;
};

// The leading dashes show how the measured parts nest.
ProfileCounter gCounters[PROFILE_COUNTER_COUNT] = {
    {"Sample", 0, 0},
    {"Server Loop", 0, 0},
    {"Server Display", 0, 0},
    {"Srv Process All Games", 0, 0},
    {"-Srv Process Game", 0, 0},
    {"-Srv Update Clients", 0, 0},
    {"--Srv Process Units", 0, 0},
    {"---Srv Player Do Mode", 0, 0},
    {"---Srv Monster Do Mode", 0, 0},
    {"----Srv Monster Awake", 0, 0},
    {"----Srv Monster Run AI", 0, 0},
    {"---Com Stats Calc All Outer", 0, 0},
    {"----Com Stats Calc All Inner", 0, 0},
    {"----Com Stats Calc All Test", 0, 0},
    {"Srv Send All Msgs", 0, 0},
    {"-Srv Send Client Packets", 0, 0},
    {"Srv Process Msgs", 0, 0},
    {"-Process Sys Message", 0, 0},
    {"--Srv Join Game", 0, 0},
    {"-Process Client Message", 0, 0},
    {"--Srv Player Process Msg", 0, 0},
    {"Com Find Path", 0, 0},
    {"Com Path Step", 0, 0},
};

}  // namespace

// Goes through GameLogWrite, so nothing comes out while the log is closed or disabled. The
// counters are read and not reset. The frequency comes first because a row's ticks divided by it
// give seconds.
void ProfileDump() {
  GameLogWrite(1, 2, 1, 524288, kSourceName, 78, "PROFILING DUMP FREQUENCY %d:\n",
               static_cast<int>(static_cast<u32>(PLAT_PERF_FREQUENCY)));
  // A row keeps the low 32 bits of the total, so 4294967301 ticks print as 5.
  for (const ProfileCounter& c : gCounters)
    GameLogWrite(1, 2, 1, 524288, kSourceName, 84, "FUNCTION: %30s, TIME %12d, COUNT %5d", c.name,
                 static_cast<int>(static_cast<u32>(c.total)), static_cast<int>(c.count));
}

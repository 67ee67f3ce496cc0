// Bytes drive activation script lines on a 5 x 5 test grid, the same lines on
// a server and a client grid. After every line each room's counters equal a
// recount from the references held and its status is the lowest level
// holding one, on both sides; at the end, with every reference removed, all
// counters are 0 and the client grid has no game room left.
//
// Input: two bytes a line (the line, then its room or count).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "ActivateProbe.h"
#include "DataHost.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"
#include "media/VqCMPTileCache.h"

namespace {

constexpr int kSide = 5;

using Refs = std::array<std::array<u32, 4>, kSide * kSide>;

void Ring(Refs* refs, int x, int y, int level) {
  if (x < 0 || y < 0 || x >= kSide || y >= kSide) return;
  ++(*refs)[static_cast<size_t>(y * kSide + x)][static_cast<size_t>(level)];
  if (level < 3)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) Ring(refs, x + dx, y + dy, level + 1);
}

// Every room against the recount; false with the first difference.
bool Check(const vqworld::ActivateRun& run, const Refs& want, const char* side, const std::string& line) {
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const DrlgRoom* room = vqworld::GridDrlgRoom(run.grid, x, y);
      const auto& w = want[static_cast<size_t>(y * kSide + x)];
      u8 status = DRLG_STATUS_NONE;
      for (int i = 3; i >= 0; --i)
        if (w[static_cast<size_t>(i)]) status = static_cast<u8>(i);
      if (!room) {
        // A released level: nothing may be held there.
        if (status != DRLG_STATUS_NONE) {
          std::fprintf(stderr, "activation: %s after \"%s\": room %d %d gone while held\n", side, line.c_str(), x, y);
          return false;
        }
        continue;
      }
      for (int i = 0; i < 4; ++i)
        if (room->dwActivationRefs[i] != w[static_cast<size_t>(i)]) {
          std::fprintf(stderr, "activation: %s after \"%s\": room %d %d level %d holds %u, recount %u\n", side,
                       line.c_str(), x, y, i, room->dwActivationRefs[i], w[static_cast<size_t>(i)]);
          return false;
        }
      if (room->bStatus != status) {
        std::fprintf(stderr, "activation: %s after \"%s\": room %d %d status %d, want %d\n", side, line.c_str(), x,
                     y, room->bStatus, status);
        return false;
      }
    }
  return true;
}

bool RunBytes(const uint8_t* data, size_t size) {
  vqworld::ActivateRun runs[2];
  for (u32 client = 0; client < 2; ++client) {
    vqworld::GridSpec spec;
    spec.width = spec.height = kSide;
    spec.levelId = 3;
    spec.client = client;
    std::string why;
    if (!vqworld::ActivateStart(&runs[client], spec, &why)) {
      std::fprintf(stderr, "activation: %s\n", why.c_str());
      std::abort();
    }
  }
  int playerX = -1, playerY = -1;
  std::set<std::pair<int, int>> holds;
  bool ok = true;
  auto line = [&](const std::string& text) {
    for (auto& run : runs) {
      std::string why;
      if (!vqworld::ActivateLine(&run, text, &why)) {
        std::fprintf(stderr, "activation: \"%s\" refused: %s\n", text.c_str(), why.c_str());
        ok = false;
      }
    }
    Refs want{};
    if (playerX >= 0) Ring(&want, playerX, playerY, 0);
    for (const auto& h : holds) Ring(&want, h.first, h.second, 1);
    ok = ok && Check(runs[0], want, "server", text) && Check(runs[1], want, "client", text);
  };
  auto level1 = [&](int c, int r) {
    const DrlgRoom* room = vqworld::GridDrlgRoom(runs[0].grid, c, r);
    return room ? room->dwActivationRefs[1] : 0u;
  };
  for (size_t at = 0; ok && at + 1 < size && at < 512; at += 2) {
    const u8 op = data[at] % 7, arg = data[at + 1];
    const int c = arg % kSide, r = (arg / kSide) % kSide;
    const std::string room = std::to_string(c) + " " + std::to_string(r);
    switch (op) {
      case 0:
        playerX = c, playerY = r;
        line("move " + room);
        break;
      case 1:
        playerX = playerY = -1;
        line("leave");
        break;
      case 2:
        // A hold takes a reference only where level 1 is not held already.
        if (level1(c, r) == 0 && !holds.count({c, r})) holds.insert({c, r});
        line("hold " + room);
        break;
      case 3:
        // A release drops whichever level-1 reference is there: only held
        // ones keep the recount meaningful (the stray kind is tested apart).
        if (holds.count({c, r})) {
          holds.erase({c, r});
          line("release " + room);
        } else if (level1(c, r) == 0) {
          line("release " + room);
        }
        break;
      case 4: line("prebuild " + std::to_string(arg % 16)); break;
      case 5: line("untile"); break;
      default: line("idle " + std::to_string(arg % 16)); break;
    }
  }
  if (ok) {
    playerX = playerY = -1;
    line("leave");
    while (ok && !holds.empty()) {
      const auto h = *holds.begin();
      holds.erase(holds.begin());
      line("release " + std::to_string(h.first) + " " + std::to_string(h.second));
    }
  }
  if (ok) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (const DrlgRoom* room = vqworld::GridDrlgRoom(runs[1].grid, x, y); room && room->ptGameRoom) {
          std::fprintf(stderr, "activation: client room %d %d keeps its game room\n", x, y);
          ok = false;
        }
    if (ActGetFirstRoom(runs[1].grid->act)) {
      std::fprintf(stderr, "activation: the client act keeps game rooms\n");
      ok = false;
    }
  }
  for (auto& run : runs) vqworld::ActivateStop(&run);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("activation", FuzzTables::kArchivesOnly);
  // The tile registry keeps every file the grids loaded until the end.
  std::atexit([] {
    VqCMPTileProjectFreeAll();
    vqdata::DataHostStop();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzCheck(RunBytes(data, size));
  return 0;
}

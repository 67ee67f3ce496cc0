// Character images from the fuzzer's bytes loaded the way a joining client's
// image is, in a fresh game of each kind (classic, expansion, hardcore hell,
// open): whatever the bytes, the load ends with a result, nothing of a
// refused character stays, and an accepted one writes an image that loads
// again.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CharLab.h"
#include "DataHost.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("save_reader");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > SAVE_IMAGE_MAX) return 0;
  const std::vector<u8> image(data, data + size);
  char name[16];
  u8 cls = 0;
  vqsrv::CharImageName(image, name, &cls);
  if (!std::strcmp(name, "Nobody")) std::strcpy(name, "Fuzzy");
  vqsrv::CharGameKind kinds[4];
  kinds[1].expansion = true;
  kinds[2].hardcore = true;
  kinds[2].difficulty = 2;
  kinds[3].type = 1;
  kinds[3].expansion = true;
  for (const vqsrv::CharGameKind& kind : kinds) {
    std::vector<u8> again;
    {
      vqsrv::CharGame game(kind, name, cls);
      Unit* unit = nullptr;
      const u32 result = game.Load(image.data(), static_cast<u32>(image.size()), &unit);
      FuzzCheck((result == 0) == (unit != nullptr));
      FuzzCheck(ClientGetPlayerUnit(game.Client(), 0) == unit);
      if (unit) again = game.Write(unit);
    }
    if (again.empty()) continue;
    vqsrv::CharGame game(kind, name, cls);
    Unit* unit = nullptr;
    FuzzCheck(game.Load(again.data(), static_cast<u32>(again.size()), &unit) == 0);
  }
  return 0;
}

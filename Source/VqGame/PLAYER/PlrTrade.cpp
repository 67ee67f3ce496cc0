#include "VqGame/PLAYER/PlrTrade.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"

// stand-in (mercenary service).
void SUnitNpcHire(KGAMEDATA*, Unit*, u32, u32) {}
void SUnitNpcResurrectMercenary(KGAMEDATA*, Unit*, u32) {}
void CubeClose(KGAMEDATA*, Unit*, Unit*) {}
void PlayerClearNpcIntroduction(KGAMEDATA*, Unit*, i32) {}

NpcIntroRecord* NpcIntroAlloc() {
  return static_cast<NpcIntroRecord*>(MEM_POOL_ALLOC_ZERO(nullptr, sizeof(NpcIntroRecord)));
}
void NpcIntroFree(NpcIntroRecord* record) {
  if (record) MEM_POOL_FREE(nullptr, record);
}

namespace {
NpcIntroRecord* Need(NpcIntroRecord* r) {
  if (!r) ERROR_HALT(__LINE__);
  return r;
}
const NpcIntroRecord* Need(const NpcIntroRecord* r) {
  if (!r) ERROR_HALT(__LINE__);
  return r;
}
}  // namespace

void NpcIntroGetIntroduced(const NpcIntroRecord* r, u8* out) { std::memcpy(out, Need(r)->abIntroduced, 8); }
void NpcIntroGetGreeted(const NpcIntroRecord* r, u8* out) { std::memcpy(out, Need(r)->abGreeted, 8); }
void NpcIntroSetIntroduced(NpcIntroRecord* r, const u8* in) { std::memcpy(Need(r)->abIntroduced, in, 8); }
void NpcIntroSetGreeted(NpcIntroRecord* r, const u8* in) { std::memcpy(Need(r)->abGreeted, in, 8); }

// stand-in (trade).
void PlrTradeRequest(KGAMEDATA*, Unit*, Unit*) {}
void PlrTradeOnAction(KGAMEDATA*, Unit*, i32, i32) {}
BOOL PlrTradeIsInteractingWithPlayer(KGAMEDATA*, Unit*, i32) { return 0; }
void PlrTradeOnItemPlaced(KGAMEDATA*, Unit*, Unit*) {}
void PlrTradeOnItemTaken(KGAMEDATA*, Unit*, Unit*) {}
// No trade runs yet, so no item of one needs protecting: every action may go.
BOOL PlayerTradeCheckItemAction(KGAMEDATA*, Unit*, Unit*) { return 1; }
void PlayerTradeEnd(KGAMEDATA*, Unit*) {}
u32 PlayerGetTradeSnapshot(Unit*, u8*, u32) { return 0; }

/*
 * Cel lists are kept behind handles in one shared table: frames are gathered into a list, then
 * turned into a built cel. A list is created first, filled frame by frame, built, and destroyed
 * separately, since building leaves it in the table. Each entry point holds the table's lock from
 * before the lookup until it returns, so the record it found stays valid while it is used.
 */
#include "media/VqCMPCelList.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Tessel/TKHashTable.h"
#include "media/FastCmp.h"
#include "media/VqCMPCel.h"

namespace {

struct CELLIST : TKHashHeader {
  CelList list;
  u32 frameCount = 0;
};

using CelListTable = TKExportTableSync<CELLIST>;

CelListTable& Table() {
  static CelListTable table;
  return table;
}

// Holds the table's lock for a scope.
class Locked {
 public:
  Locked() { Table().Enter(); }
  ~Locked() { Table().Leave(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

CELLIST* Find(HCELLIST handle, const char* what) {
  CELLIST* r = handle ? Table().Find(handle) : nullptr;
  if (!r) LogPrintf("Cel builder: %s of an unknown list 0x%x", what, handle);
  return r;
}

}  // namespace

HCELLIST VqCMPCelListCreate(u32 encoding, u32 directions, const u32* keyColor, u32 raw) {
  if (encoding >= 2) ERROR_HALT(__LINE__);
  // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4 and halts.
  if (directions == 0 || directions > 32 || (directions & (directions - 1))) ERROR_HALT(__LINE__);
  Locked lock;
  HCELLIST handle = 0;
  CELLIST* r = Table().NewWithHandle(&handle);
  r->list.encoding = encoding;
  r->list.directions = directions;
  r->list.flags = 0;
  if (raw) {
    r->list.flags = CEL_FLAG_RAW24;
    if (keyColor) r->list.keyColor = *keyColor;
  }
  return handle;
}

void VqCMPCelListAddFrame(HCELLIST handle, const u8* pixels, u32 pitch, u32 height, u32 width, i32 offsetX,
                          i32 offsetY, u32 flip) {
  // Raw rows take 3 x width bytes, so this is only a lower bound; the append checks the full row.
  if (width == 0 || height == 0 || pitch < width) ERROR_HALT(__LINE__);
  Locked lock;
  CELLIST* r = Find(handle, "frame");
  if (!r) return;
  VqCMPCelListAppend(&r->list, pixels, pitch, height, width, offsetX, offsetY, flip);
  ++r->frameCount;
}

u32 VqCMPCelListBuildCel(HCELLIST handle, CelFile** out) {
  // An unknown handle also returns 0, so callers must check for the null left here.
  if (out) *out = nullptr;
  Locked lock;
  CELLIST* r = Find(handle, "build");
  if (!r || !out) return 0;
  if (r->frameCount == 0) return CELLIST_EMPTY;
  // With 8 directions, 24 frames give 3 each; 20 leave 4 over and are refused.
  if (r->frameCount % r->list.directions) return CELLIST_DIRECTIONS;
  const bool raw = (r->list.flags & CEL_FLAG_RAW24) != 0;
  if (!raw && r->list.encoding != 0) {
    LogPrintf("Cel builder: list 0x%x has encoding %u, which has no coder", handle, r->list.encoding);
    return CELLIST_NO_CODER;
  }
  CelFile* cel = VqCMPCelBuiltCreate(r->list.directions, r->frameCount / r->list.directions, r->list.flags);
  cel->encoding = r->list.encoding;
  if (raw) {
    VqCMPRawCelBuildFrames(&r->list, cel);
  } else {
    FastCmpEncodeCelList(&r->list, cel);
  }
  *out = cel;
  return 0;
}

void VqCMPCelListDestroy(HCELLIST handle) {
  Locked lock;
  CELLIST* r = Find(handle, "destroy");
  if (!r) return;
  // The entries hold plain pointers, so deleting the record alone would leak their pixels.
  VqCMPCelListClear(&r->list);
  Table().Delete(r);
}

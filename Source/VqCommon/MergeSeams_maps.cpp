// Temporary stand-ins for functions other branches build; removed at merge.
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"

// seam: built by genroom
DrlgRect DrlgExitGetOtherRect(const DrlgRoomExit* exit) {
  if (!exit || !exit->ptOther) return DrlgRect{0, 0, 0, 0};
  if (exit->nKind == DRLGEXIT_ROOM) {
    const auto* r = static_cast<const DrlgRoom*>(exit->ptOther);
    return DrlgRect{r->nTileX, r->nTileY, r->nTileWidth, r->nTileHeight};
  }
  const auto* l = static_cast<const DrlgLevel*>(exit->ptOther);
  return DrlgRect{l->nTileX, l->nTileY, l->nTileWidth, l->nTileHeight};
}

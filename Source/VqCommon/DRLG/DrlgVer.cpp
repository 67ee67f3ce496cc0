/*
 * Builds, reads and frees the outline of a room as a closed ring of vertices in room-relative
 * tiles. The ring runs from the bottom left corner up, right, down and back left, and a flag on a
 * vertex speaks for the edge from it to its next one. Extra vertices split a side where a
 * neighbour's share of it begins or ends. The vertices come from the pool passed in, so the same
 * pool must free them.
 */
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/DrlgGrid.h"
#include "VqCommon/DRLG/DrlgRoom.h"

namespace {

DrlgVertex* InsertAfter(PoolSystem* pool, DrlgVertex* at, u8 tag, i32 x, i32 y) {
  DrlgVertex* v = DrlgVertexAlloc(pool, tag);
  v->nX = x;
  v->nY = y;
  v->ptNext = at->ptNext;
  at->ptNext = v;
  return v;
}

}  // namespace

DrlgVertex* DrlgVertexAlloc(PoolSystem* pool, u8 tag) {
  auto* v = static_cast<DrlgVertex*>(MEM_POOL_ALLOC(pool, sizeof(DrlgVertex)));
  std::memset(v, 0, sizeof(DrlgVertex));
  v->bTag = tag;
  return v;
}

void DrlgVerBuildOutline(PoolSystem* pool, DrlgVertex** head, const DrlgRect& rect, u8 tag, DrlgRoomExit* exits) {
  if (!head) ERROR_HALT(__LINE__);
  // Inclusive corners: the last tile of each side, not one past it.
  DrlgRect r = rect;
  r.nWidth -= 1;
  r.nHeight -= 1;
  DrlgVertex* corner[4];
  for (DrlgVertex*& c : corner) c = DrlgVertexAlloc(pool, tag);
  DrlgVertex* bl = corner[0];
  DrlgVertex* tl = corner[1];
  DrlgVertex* tr = corner[2];
  DrlgVertex* br = corner[3];
  bl->nX = r.nX, bl->nY = r.nY + r.nHeight;
  tl->nX = r.nX, tl->nY = r.nY;
  tr->nX = r.nX + r.nWidth, tr->nY = r.nY;
  br->nX = r.nX + r.nWidth, br->nY = r.nY + r.nHeight;
  bl->ptNext = tl;
  tl->ptNext = tr;
  tr->ptNext = br;
  br->ptNext = bl;

  for (DrlgRoomExit* e = exits; e; e = e->ptNext) {
    // Without a neighbour the room's own rectangle is used, so the exit covers the whole side.
    DrlgRect o = e->ptOther ? DrlgExitGetOtherRect(e) : rect;
    o.nWidth -= 1;
    o.nHeight -= 1;
    DrlgVertex* s = nullptr;
    DrlgVertex* f = nullptr;
    bool alongY = false;
    i32 m = 0, t = 0, l = 0;
    switch (e->nDirection) {
      case DRLG_DIR_WEST: s = bl, f = tl, alongY = true, m = -1, t = o.nY + o.nHeight, l = o.nY; break;
      case DRLG_DIR_NORTH: s = tl, f = tr, alongY = false, m = 1, t = o.nX, l = o.nX + o.nWidth; break;
      case DRLG_DIR_EAST: s = tr, f = br, alongY = true, m = 1, t = o.nY, l = o.nY + o.nHeight; break;
      case DRLG_DIR_SOUTH: s = br, f = bl, alongY = false, m = -1, t = o.nX + o.nWidth, l = o.nX; break;
      default: ERROR_HALT(__LINE__);
    }
    // d is where the side starts and c where it ends; m makes both rise along the walk, so one set
    // of comparisons serves the four sides. A north side from 0 to 7 with a neighbour over 3 to 12
    // gets a flagged vertex at 3 and needs none at its end.
    const i32 d = alongY ? s->nY : s->nX;
    const i32 c = alongY ? f->nY : f->nX;
    auto at = [&](DrlgVertex* after, i32 coord) {
      return alongY ? InsertAfter(pool, after, tag, s->nX, coord) : InsertAfter(pool, after, tag, coord, s->nY);
    };
    DrlgVertex* marked = nullptr;
    if (m * t > m * d) {
      if (m * t > m * c) continue;  // starts beyond the far corner
      marked = at(s, t);
    } else {
      if (m * l < m * d) continue;  // ends before the start corner
      marked = s;
    }
    marked->dwFlags |= 1;
    if (e->nValue != 0) marked->dwFlags |= 2;
    if (m * l < m * c) at(marked, l);
  }

  // Only now are the vertices shifted to the room's origin; the exits above compare level
  // coordinates.
  DrlgVertex* v = bl;
  do {
    v->nX -= rect.nX;
    v->nY -= rect.nY;
    v = v->ptNext;
  } while (v != bl);
  *head = bl;
}

void DrlgVerFreeRing(PoolSystem* pool, DrlgVertex** head) {
  if (!head || !*head) return;
  DrlgVertex* first = *head;
  DrlgVertex* v = first;
  do {
    // The link is read before the vertex is freed; the loop also ends on a chain that is not
    // closed.
    DrlgVertex* next = v->ptNext;
    MEM_POOL_FREE(pool, v);
    v = next;
  } while (v && v != first);
  *head = nullptr;
}

void DrlgVerEdgeDirection(const DrlgVertex* vertex, i32* dx, i32* dy) {
  if (!vertex || !vertex->ptNext || !dx || !dy) ERROR_HALT(__LINE__);
  const i32 ddx = vertex->ptNext->nX - vertex->nX;
  const i32 ddy = vertex->ptNext->nY - vertex->nY;
  *dx = ddx > 0 ? 1 : ddx < 0 ? -1 : 0;
  *dy = ddy > 0 ? 1 : ddy < 0 ? -1 : 0;
}

/*
 * Generates maze levels from rooms of one size. The level type picks a first layout around a
 * centre room, growth then hangs random rooms on it, and chamber variants replace some of the
 * plain ones. These rooms are placeholders: each has exits, from which its chamber def is worked
 * out, and a fixed flag that keeps growth, merging and replacement off it. At the end each
 * placeholder is turned into preset rooms that take over its links. Level and room seeds are
 * stepped along the way, so the number and order of rolls shape the maze.
 */
#include "VqCommon/DRLG/Maze.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoomLocal.h"
#include "VqCommon/DRLG/Preset.h"

namespace {

const DrlgLevelBuilder kBuilder = {MazeLevelInit, MazeLevelGenerate, MazeLevelFree};
std::atomic<bool> gInstalled{false};

constexpr i32 kNoDir = -1;
// Bounds the growth: a target of 10 rooms gets at most 640 tries.
constexpr i64 kGrowAttemptsPerRoom = 64;

// Masks 0..15 of the level types whose chambers are a short list.
struct CornerTable {
  i32 nLevelType;
  i32 nIds[16];
};
// Indexed by exit mask: 1 west, 2 east, 4 south, 8 north; a 0 means no chamber. Type 14 has just
// the four corners of a ring: 5 west and south, 6 east and south, 9 west and north, 10 east and
// north.
constexpr CornerTable kCornerTables[] = {
    {14, {0, 0, 0, 0, 0, 356, 355, 0, 0, 357, 354, 0, 0, 0, 0, 0}},
    {15, {0, 0, 0, 0, 0, 360, 359, 0, 0, 361, 358, 0, 0, 0, 0, 0}},
    {23, {0, 0, 0, 0, 0, 659, 660, 0, 0, 661, 662, 0, 0, 0, 0, 0}},
    {32, {0, 0, 0, 0, 0, 1045, 1044, 0, 0, 1043, 1042, 0, 0, 0, 0, 0}},
    {35, {0, 1056, 1055, 1057, 1054, 0, 0, 0, 1053, 0, 0, 0, 1058, 0, 0, 0}},
};

struct TypeBase {
  i32 nLevelType;
  i32 nBase;
};
// Chamber ids base + mask.
constexpr TypeBase kChamberBases[] = {{3, 52},   {4, 108},  {7, 167},  {8, 205},  {10, 257}, {13, 301},
                                      {17, 413}, {18, 481}, {19, 509}, {22, 753}, {24, 664}, {25, 704},
                                      {28, 836}, {33, 1002}, {34, 1058}};
// The types whose chambers get second variants (base + 15 + mask).
constexpr TypeBase kVariantBases[] = {{3, 52},   {4, 108},  {7, 167},  {8, 205}, {10, 257}, {13, 301},
                                      {17, 413}, {22, 753}, {24, 664}, {25, 704}};
// The types whose chamber files rotate per level.
constexpr TypeBase kRotationBases[] = {{3, 52},    {4, 108},   {7, 167},   {8, 205},  {10, 257},
                                       {13, 301},  {17, 413},  {18, 481},  {22, 753}, {24, 664},
                                       {25, 704},  {28, 836},  {33, 1002}, {34, 1058}, {35, 1052}};

template <size_t N>
i32 BaseOf(const TypeBase (&table)[N], i32 levelType) {
  for (const TypeBase& entry : table)
    if (entry.nLevelType == levelType) return entry.nBase;
  return -1;
}

PoolSystem* LevelPool(const DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  return level->ptDrlg->ptMemPool;
}

const LvlMazeRecord* RecordOf(const DrlgLevel* level) {
  const LvlMazeRecord* record = MazeGetLevelRecord(level);
  if (!record) ERROR_HALT(__LINE__);
  return record;
}

i32 RoomTarget(const DrlgLevel* level) {
  const u8 d = level->ptDrlg->bDifficulty;
  return RecordOf(level)->nRooms[d < 3 ? d : 2];
}

PresetRoomData* DataOf(const DrlgRoom* room) {
  PresetRoomData* data = PresetGetRoomData(room);
  if (!data) ERROR_HALT(__LINE__);
  return data;
}

bool IsFixed(const DrlgRoom* room) { return (DataOf(room)->dwFixed & MAZE_ROOM_FIXED) != 0; }

// The room is in no list yet, so the caller must add or free it. File index -1 leaves the file to
// MazePickPresetFile.
DrlgRoom* NewRoom(DrlgLevel* level) {
  DrlgRoom* room = DrlgRoomCreate(level, PRESET_ROOM_KIND);
  DataOf(room)->nFileIndex = -1;
  MazeRoomSetSize(room);
  return room;
}

bool HasExitIn(const DrlgRoom* room, i32 direction) {
  for (const DrlgRoomExit* e = room->ptExits; e; e = e->ptNext)
    if (e->nDirection == direction) return true;
  return false;
}

bool HasExitTo(const DrlgRoom* room, const DrlgRoom* other) {
  for (const DrlgRoomExit* e = room->ptExits; e; e = e->ptNext)
    if (e->nKind == DRLGEXIT_ROOM && e->ptOther == other) return true;
  return false;
}

void SetChamberPreset(DrlgRoom* room, u32 leaveFree) { sSetChamberPreset(room, leaveFree); }

// A new room beside the parent and linked to it, not yet in the level; null
// when it does not fit.
DrlgRoom* PlaceBeside(i32 direction, DrlgRoom* parent) {
  if (!parent) return nullptr;
  DrlgRoom* room = NewRoom(parent->ptDrlgLevel);
  if (!MazePlaceRoom(direction, parent, room)) {
    DrlgRoomFree(room);
    return nullptr;
  }
  DrlgRoomLink(parent, room, direction);
  return room;
}

// A new room beside the parent, linked and chosen; null when it does not fit.
DrlgRoom* Attach(i32 direction, DrlgRoom* parent, bool merge) {
  // A null parent comes back as null, so a chain of calls such as MazeBuildRing's can go on after
  // a room did not fit. Chambers are chosen last, when the links of the attach and the merge are
  // in place, because the mask is read from the exits.
  DrlgRoom* room = PlaceBeside(direction, parent);
  if (!room) return nullptr;
  if (merge) MazeMergeNeighbours(room);
  DrlgLevelAddRoom(parent->ptDrlgLevel, room);
  SetChamberPreset(parent, 1);
  SetChamberPreset(room, 1);
  return room;
}

DrlgRoom* AttachPlain(i32 direction, DrlgRoom* parent) {
  DrlgRoom* room = PlaceBeside(direction, parent);
  if (room) DrlgLevelAddRoom(parent->ptDrlgLevel, room);
  return room;
}

// The merge of a new room with one room of the level: rooms that share an
// edge (not only a corner) and are not linked yet link by the level's Merge
// chance, rolled on the other room's seed.
void MergeWith(DrlgRoom* room, DrlgRoom* other) {
  if (other == room || IsFixed(other)) return;
  const DrlgRect rect = DrlgRoomGetRect(room), otherRect = DrlgRoomGetRect(other);
  i32 gx = 0, gy = 0;
  DrlgRectGaps(rect, otherRect, 1, &gx, &gy);
  if (gx >= 1 || gy >= 1 || gx == gy) return;  // apart, or touching at a corner only
  if (HasExitTo(room, other)) return;
  // The other room's seed moves only when the pair has passed the tests above, so their order is
  // part of the outcome. nMerge counts in thousandths: 300 links on rolls 0 to 299, about three in
  // ten.
  SeedStep(&other->tSeed);
  if (static_cast<i32>(SeedGetLow(&other->tSeed) % 1000) >= RecordOf(room->ptDrlgLevel)->nMerge) return;
  const i32 side = DrlgRectsSharedEdge(otherRect, rect);
  if (side == kNoDir) return;
  DrlgRoomLink(other, room, side);
  // Only the older room chooses its chamber here; the new one does so in Attach or Grow after its
  // last merge.
  SetChamberPreset(other, 1);
}

// How many links from the level's first room a random pick walks; steps the
// level seed once when the level has rooms.
u32 PickSteps(DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  const i32 n = level->nRooms;
  if (n <= 0) return 0;
  SeedStep(&level->tSeed);
  const u32 low = SeedGetLow(&level->tSeed);
  // For a power of two the mask gives the same as the remainder: with 8 rooms both keep the low
  // three bits.
  return (n & (n - 1)) == 0 ? low & static_cast<u32>(n - 1) : low % static_cast<u32>(n);
}

// A room of the growth and its cell (in rooms from the first room's).
struct Placed {
  DrlgRoom* room;
  i32 cx, cy;
};

// The growth's view of a maze level's rooms: each by its place in the list
// without walking it, the span of them all, which a new room may not take
// past the level's size, and, while every room keeps to one grid of
// room-sized cells (as growth leaves them), the room in each cell. A room
// placed on that grid overlaps only the room in its cell and shares an edge
// only with the rooms of the four cells beside it, so a try costs the same
// however large the maze, and draws the same seeds as a placement that
// looks at every room.
class GrowIndex {
 public:
  explicit GrowIndex(DrlgLevel* level) : m_level(level) {
    const LvlMazeRecord* record = RecordOf(level);
    m_w = record->nSizeX;
    m_h = record->nSizeY;
    // The list is copied as it stands, so the index must be made after the layout, and while it is
    // in use rooms may be added only through Grow.
    for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) m_old.push_back({r, 0, 0});
    for (const Placed& p : m_old) Widen(DrlgRoomGetRect(p.room));
    // The first room is already inside the span, so this Fits asks whether the rooms as a whole
    // keep to the level's size.
    m_grid = m_w > 0 && m_h > 0 && !m_old.empty() && Fits(DrlgRoomGetRect(m_old.front().room));
    if (!m_grid) return;
    // Rooms within the level's size of each other lie within as many cells
    // of the first one, either way.
    m_x0 = m_old.front().room->nTileX;
    m_y0 = m_old.front().room->nTileY;
    // A level 200 tiles wide with rooms of 24 gives a reach of 9 and 19 columns, -9 to 9.
    m_reachX = level->nTileWidth / m_w + 1;
    m_reachY = level->nTileHeight / m_h + 1;
    m_cells.assign(static_cast<size_t>(2 * m_reachX + 1) * static_cast<size_t>(2 * m_reachY + 1), Held{});
    for (size_t i = 0; i < m_old.size() && m_grid; ++i) {
      Placed& p = m_old[i];
      const DrlgRoom* r = p.room;
      // An exit of another kind leads to a place the cells do not show, so the level then falls
      // back to the full tests of MazePlaceRoom.
      for (const DrlgRoomExit* e = r->ptExits; e && m_grid; e = e->ptNext) m_grid = e->nKind == DRLGEXIT_ROOM;
      const i64 dx = static_cast<i64>(r->nTileX) - m_x0, dy = static_cast<i64>(r->nTileY) - m_y0;
      // Each room must have the record's size and lie a whole number of rooms from the first; two
      // rooms in one cell end the grid as well.
      m_grid = m_grid && r->nTileWidth == m_w && r->nTileHeight == m_h && dx % m_w == 0 && dy % m_h == 0;
      if (!m_grid) break;
      p.cx = static_cast<i32>(dx / m_w);
      p.cy = static_cast<i32>(dy / m_h);
      Held* cell = Cell(p.cx, p.cy);
      m_grid = cell && !cell->room;
      // With three rooms the ranks are 2, 1, 0 from the head; the first room added gets 4, above
      // them, as additions go to the head.
      if (m_grid) *cell = Held{p.room, static_cast<i64>(m_old.size() - 1 - i)};
    }
  }

  // The room at this place of the level's list (growth puts rooms first),
  // with its cell.
  const Placed* At(u32 place) const {
    // Added rooms count back from the newest: with two added, place 0 is m_added[1] and place 2 is
    // m_old[0]. The pointer lasts until the next Grow, which may move the vector.
    if (place < m_added.size()) return &m_added[m_added.size() - 1 - place];
    place -= static_cast<u32>(m_added.size());
    return place < m_old.size() ? &m_old[place] : nullptr;
  }

  // Attach with merge of a new room beside the parent, when it fits the
  // level and the span; a room that does not fit is made and freed as the
  // level seed has it.
  void Grow(i32 direction, Placed parent) {
    static constexpr i32 kDx[4] = {-1, 0, 1, 0};
    static constexpr i32 kDy[4] = {0, -1, 0, 1};
    const DrlgRoom* from = parent.room;
    const DrlgRect rect{from->nTileX + kDx[direction] * from->nTileWidth,
                        from->nTileY + kDy[direction] * from->nTileHeight, m_w, m_h};
    const i32 cx = parent.cx + kDx[direction], cy = parent.cy + kDy[direction];
    Held* cell = m_grid ? Cell(cx, cy) : nullptr;
    if (m_grid && (!Fits(rect) || !cell || cell->room)) {
      // Stands in for making and freeing a room that cannot fit, which would move the level seed;
      // without this step later rolls would differ from those of the full tests.
      SeedStep(&m_level->tSeed);
      return;
    }
    DrlgRoom* room = NewRoom(m_level);
    // Off the grid the room is placed for real and tested against the level; it must be freed on
    // failure, as nothing else holds it yet.
    if (!m_grid && (!MazePlaceRoom(direction, parent.room, room) || !Fits(DrlgRoomGetRect(room)))) {
      DrlgRoomFree(room);
      return;
    }
    // On the grid MazePlaceRoom was not called, so the position is set here; otherwise this writes
    // the same values again.
    room->nTileX = rect.nX;
    room->nTileY = rect.nY;
    DrlgRoomLink(parent.room, room, direction);
    if (m_grid)
      MergeBeside(room, cx, cy);
    else
      MazeMergeNeighbours(room);
    DrlgLevelAddRoom(m_level, room);
    SetChamberPreset(parent.room, 1);
    SetChamberPreset(room, 1);
    m_added.push_back({room, cx, cy});
    Widen(rect);
    // The slot pointer is still good, since m_cells keeps its size after the constructor. Filling
    // it closes the cell to later tries.
    if (cell) *cell = Held{room, static_cast<i64>(m_old.size() + m_added.size())};
  }

 private:
  struct Held {
    DrlgRoom* room = nullptr;
    i64 rank = 0;  // the larger the nearer the list's head
  };

  // The cell's slot, or null beyond the reach of the first room.
  Held* Cell(i32 cx, i32 cy) {
    if (cx < -m_reachX || cx > m_reachX || cy < -m_reachY || cy > m_reachY) return nullptr;
    // Cells are shifted by the reach to start at 0: with a reach of 2 both ways, cell (0, 0) is
    // slot 12 of 25.
    return &m_cells[static_cast<size_t>(cy + m_reachY) * static_cast<size_t>(2 * m_reachX + 1) +
                    static_cast<size_t>(cx + m_reachX)];
  }
  // Compares the size of the span, not its place, so rooms may lie outside the level's own
  // rectangle during growth. A level 200 wide with rooms from 0 to 192 refuses one from 192 to
  // 216.
  bool Fits(const DrlgRect& r) const {
    if (!m_any) return true;
    const i64 w = std::max<i64>(m_maxX, r.nX + r.nWidth) - std::min<i64>(m_minX, r.nX);
    const i64 h = std::max<i64>(m_maxY, r.nY + r.nHeight) - std::min<i64>(m_minY, r.nY);
    return w <= m_level->nTileWidth && h <= m_level->nTileHeight;
  }
  // The first rectangle sets the span and later ones stretch it; m_any turns true last, since the
  // four lines above read it.
  void Widen(const DrlgRect& r) {
    m_minX = m_any ? std::min(m_minX, r.nX) : r.nX;
    m_minY = m_any ? std::min(m_minY, r.nY) : r.nY;
    m_maxX = m_any ? std::max(m_maxX, r.nX + r.nWidth) : r.nX + r.nWidth;
    m_maxY = m_any ? std::max(m_maxY, r.nY + r.nHeight) : r.nY + r.nHeight;
    m_any = true;
  }
  // The merge with the rooms of the four cells beside, in list order.
  void MergeBeside(DrlgRoom* room, i32 cx, i32 cy) {
    Held beside[4];
    i32 n = 0;
    static constexpr i32 kDx[4] = {-1, 0, 1, 0};
    static constexpr i32 kDy[4] = {0, -1, 0, 1};
    for (i32 d = 0; d < 4; ++d)
      if (const Held* cell = Cell(cx + kDx[d], cy + kDy[d]); cell && cell->room) beside[n++] = *cell;
    // Insertion sort by falling rank, so merges run in the order in which MazeMergeNeighbours
    // would meet the rooms in the list.
    for (i32 i = 1; i < n; ++i)  // newest first
      for (i32 k = i; k > 0 && beside[k].rank > beside[k - 1].rank; --k) std::swap(beside[k], beside[k - 1]);
    for (i32 i = 0; i < n; ++i) MergeWith(room, beside[i].room);
  }

  DrlgLevel* m_level;
  i32 m_w = 0, m_h = 0, m_x0 = 0, m_y0 = 0, m_reachX = 0, m_reachY = 0;
  bool m_grid = false, m_any = false;
  i32 m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
  std::vector<Placed> m_old;    // the list when growth began, in list order
  std::vector<Placed> m_added;  // the rooms growth added, oldest first
  std::vector<Held> m_cells;    // rows of cells about the first room
};

template <typename Better>
DrlgRoom* FindEdgeRoom(DrlgLevel* level, i32 direction, Better better) {
  DrlgRoom* best = nullptr;
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext) {
    // The cheap comparison goes first, since MazeCanAttach may make a trial room. The comparisons
    // passed in are strict, so of equal rooms the one nearer the head stays.
    if (best && !better(room, best)) continue;
    if (MazeCanAttach(direction, room)) best = room;
  }
  return best;
}

void SetFirstRoom(DrlgLevel* level, i32 defId) {
  if (!level->ptRoomFirst) ERROR_HALT(__LINE__);
  MazeRoomSetChoice(level->ptRoomFirst, defId, -1, 0);
}

// For replacements the layout cannot do without: a match that is missing or already fixed halts.
void ReplaceOrHalt(DrlgLevel* level, i32 matchId, i32 newId) {
  if (!MazeReplaceChoice(level, matchId, newId, -1, 0)) ERROR_HALT(__LINE__);
}

}  // namespace

// ---- start-up -------------------------------------------------------------------------

void MazeInstall() {
  // The exchange lets only the first call register the builder.
  if (gInstalled.exchange(true)) return;
  DrlgSetLevelBuilder(MAZE_DRLG_TYPE, &kBuilder);
}

// ---- levels ---------------------------------------------------------------------------

void MazeLevelInit(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  const LvlMazeRecord* record = DataTablesGetLvlMazeRecord(level->eLevelId);
  if (!record) {
    LogPrintf("Maze level %d: no lvlmaze row", level->eLevelId);
    ERROR_HALT(__LINE__);
  }
  level->pBuilderData = const_cast<LvlMazeRecord*>(record);
  DrlgPlaceLevel(level->ptDrlg, level);
}

void MazeLevelFree(DrlgLevel* level, u32 keep) {
  // The row belongs to the tables; with keep it stays for the next build.
  if (level && !keep && level->nDrlgType == MAZE_DRLG_TYPE) level->pBuilderData = nullptr;
}

const LvlMazeRecord* MazeGetLevelRecord(const DrlgLevel* level) {
  if (!level || level->nDrlgType != MAZE_DRLG_TYPE) return nullptr;
  return static_cast<const LvlMazeRecord*>(level->pBuilderData);
}

i32 MazeChamberId(const DrlgLevel* level, i32 mask) {
  if (!level || mask < 0 || mask > 15) ERROR_HALT(__LINE__);
  const i32 type = level->nLevelType;
  // Short lists come first, then type 33 levels of a single room, where the id is the mask itself,
  // then base plus mask: type 3 with mask 5 gives 52 + 5 = 57.
  for (const CornerTable& table : kCornerTables)
    if (table.nLevelType == type) return table.nIds[mask];
  if (type == 33 && MazeHasSingleRoom(level)) return mask;
  const i32 base = BaseOf(kChamberBases, type);
  if (base < 0) {
    LogPrintf("Maze level %d: level type %d has no chambers", level->eLevelId, type);
    ERROR_HALT(__LINE__);
  }
  return base + mask;
}

void MazeLevelGenerate(DrlgLevel* level) {
  const LvlMazeRecord* record = RecordOf(level);
  DrlgRoom* centre = NewRoom(level);
  // The centre room takes the middle of the level: with 200 tiles and a room of 24 it starts 88
  // in.
  centre->nTileX = level->nTileX + (level->nTileWidth - record->nSizeX) / 2;
  centre->nTileY = level->nTileY + (level->nTileHeight - record->nSizeY) / 2;
  DrlgLevelAddRoom(level, centre);

  switch (level->nLevelType) {
    case 3:
    case 4:
      MazeGrow(level);
      MazeSpecialsByType(level);
      break;
    case 7:
      MazeBuildRing(level, 2);
      MazeGrow(level);
      break;
    case 8:
    case 13:
    case 18:
    case 22:
    case 24:
      MazeBuildRing(level, 2);
      MazeGrow(level);
      MazeSpecialsByType(level);
      break;
    case 10:
      MazeLayoutType10(level, level->eLevelId == 34 ? 1u : 0u);
      MazeGrow(level);
      MazeSpecialsByType(level);
      break;
    case 14:
    case 15:
    case 23:
      MazeBuildRing(level, 2);
      break;
    case 17:
      if (level->eLevelId == 61) {
        MazeRoomSetChoice(centre, 480, -1, 0);
        break;
      }
      MazeLayoutTombEntrance(level);
      MazeGrow(level);
      sPlaceTombStuff(level);
      break;
    case 19:
      MazeLayoutArms(level);
      MazeSpecialsByType(level);
      break;
    case 25:
      if (level->eLevelId == 92) {
        MazeBuildRing(level, 5);
        // The corners of the ring have masks 5, 6, 9 and 10, which give 709, 710, 713 and 714 on
        // base 704. They are swapped before growth, which could change their masks; the fixed flag
        // then keeps them.
        ReplaceOrHalt(level, 709, 735);
        ReplaceOrHalt(level, 710, 736);
        ReplaceOrHalt(level, 713, 737);
        ReplaceOrHalt(level, 714, 738);
      } else {
        MazeBuildRing(level, 2);
      }
      MazeGrow(level);
      MazeSpecialsByType(level);
      break;
    case 28:
      MazeGrow(level);
      break;
    case 32:
      MazeBuildRing(level, 2);
      MazeSpecialsByType(level);
      break;
    case 33:
      if (level->eLevelId == 114) {
        SetFirstRoom(level, SeedRoll(&level->tSeed, 2) != 0 ? 1038 : 1039);
      } else if (level->eLevelId == 116) {
        SetFirstRoom(level, 1040);
      } else if (level->eLevelId == 119) {
        SetFirstRoom(level, 1041);
      } else {
        MazeBuildRing(level, 2);
        MazeGrow(level);
        MazeSpecialsByType(level);
      }
      break;
    case 34:
      MazeLayoutTombEntrance(level);
      MazeGrow(level);
      MazeSpecialsByType(level);
      break;
    case 35:
      MazeLayoutType35(level);
      break;
    default:
      LogPrintf("Maze level %d: level type %d has no maze case", level->eLevelId, level->nLevelType);
      ERROR_HALT(__LINE__);
  }

  if (level->eLevelId == 28)
    MazeLinkLevel28(level);
  else if (level->eLevelId == 107)
    MazeLinkLevel107(level);
  else
    DrlgLevelAlignRooms(level);
  MazePlaceChamberVariants(level);
  // Each placeholder goes back into the list just before its rooms are made,
  // so freeing it finds it behind them alone rather than behind every room
  // made before; the rooms end in the list as they would.
  DrlgRoom* placeholders = level->ptRoomFirst;
  level->ptRoomFirst = nullptr;
  level->nRooms = 0;
  for (DrlgRoom* room = placeholders; room;) {
    DrlgRoom* next = room->ptNext;
    DrlgLevelAddRoom(level, room);
    MazeRoomToPreset(level, room);
    room = next;
  }
}

// ---- steps ----------------------------------------------------------------------------

u32 MazePlaceRoom(i32 direction, DrlgRoom* parent, DrlgRoom* room) {
  // Puts the room next to the parent and returns whether it is free there; the position stays
  // changed on a refusal. Directions 0 to 3 are the sides, 4 to 7 the corners from north west
  // round to south west, and another value leaves the room where it is.
  if (!parent || !room) ERROR_HALT(__LINE__);
  static constexpr i32 kDx[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
  static constexpr i32 kDy[8] = {0, -1, 0, 1, -1, -1, 1, 1};
  if (direction >= 0 && direction < 8) {
    room->nTileX = parent->nTileX + kDx[direction] * parent->nTileWidth;
    room->nTileY = parent->nTileY + kDy[direction] * parent->nTileHeight;
  }
  const DrlgRect rect = DrlgRoomGetRect(room);
  for (const DrlgRoomExit* e = parent->ptExits; e; e = e->ptNext) {
    i32 gx = 0, gy = 0;
    DrlgRectGaps(rect, DrlgExitGetOtherRect(e), 0, &gx, &gy);
    // Negative gaps both ways mean an overlap with a place the parent already leads to, which need
    // not be a room of this level.
    if (gx < 0 && gy < 0) return 0;
  }
  return DrlgLevelIsRectFree(parent->ptDrlgLevel, room, parent, 0);
}

u32 MazeCanAttach(i32 direction, DrlgRoom* room) {
  if (!room || IsFixed(room) || HasExitIn(room, direction)) return 0;
  DrlgLevel* level = room->ptDrlgLevel;
  // Answers by a real trial: a room is made, placed, linked if it fits, and freed again. GrowIndex
  // counts the making of a room as a step of the level seed, so extra calls would change the maze.
  DrlgRoom* trial = NewRoom(level);
  const u32 fits = MazePlaceRoom(direction, room, trial);
  if (fits) {
    DrlgRoomLink(room, trial, direction);
    DrlgLevelAddRoom(level, trial);
    SetChamberPreset(trial, 1);
  }
  DrlgRoomFree(trial);
  return fits;
}

void MazeMergeNeighbours(DrlgRoom* room) {
  if (!room || IsFixed(room)) return;
  DrlgLevel* level = room->ptDrlgLevel;
  for (DrlgRoom* other = level->ptRoomFirst; other; other = other->ptNext) MergeWith(room, other);
}

DrlgRoom* MazePickRandomRoom(DrlgLevel* level) {
  // An empty level gives null without a roll.
  const u32 steps = PickSteps(level);
  DrlgRoom* room = level->ptRoomFirst;
  for (u32 i = 0; i < steps && room; ++i) room = room->ptNext;
  return room;
}

void MazeGrow(DrlgLevel* level) {
  i64 asked = RoomTarget(level);
  if (asked < 0) {
    LogPrintf("Maze level %d: a room count of %lld is refused; the maze keeps its %d rooms", level->eLevelId,
              static_cast<long long>(asked), level->nRooms);
    return;
  }
  const Drlg* drlg = level->ptDrlg;
  if (level->eLevelId == drlg->eTombLevelId) asked *= 3;
  if (level->eLevelId == drlg->eTombLevelId2) asked *= 2;
  // No more than the level holds; and a bounded number of tries in all, so
  // that data which leave no room to grow end the growth rather than spin.
  const LvlMazeRecord* record = RecordOf(level);
  // Whole rooms that fit: 200 by 200 tiles with rooms of 24 hold 8 by 8, or 64. A record without a
  // size holds none, so no growth is tried.
  const i64 holds = record->nSizeX > 0 && record->nSizeY > 0
                        ? static_cast<i64>(level->nTileWidth / record->nSizeX) * (level->nTileHeight / record->nSizeY)
                        : 0;
  i64 target = asked;
  if (target > holds) {
    target = holds;
    LogPrintf("Maze level %d: %lld rooms asked, the level holds %lld; growing to %lld", level->eLevelId,
              static_cast<long long>(asked), static_cast<long long>(holds), static_cast<long long>(target));
  }
  const i64 limit = kGrowAttemptsPerRoom * target;
  i64 tries = 0;
  GrowIndex index(level);
  // The target is for the level as a whole: with a ring of 4 and a target of 10, growth adds up to
  // six.
  while (level->nRooms < target && tries < limit) {
    const Placed* at = index.At(PickSteps(level));
    if (!at) break;
    const Placed parent = *at;  // growing moves the index's rooms
    ++tries;
    // The direction is rolled on the parent's seed before the fixed test, so a fixed parent costs
    // a try and a roll.
    SeedStep(&parent.room->tSeed);
    const i32 direction = static_cast<i32>(SeedGetLow(&parent.room->tSeed) & 3);
    if (!IsFixed(parent.room)) index.Grow(direction, parent);
  }
  if (level->nRooms < target)
    LogPrintf("Maze level %d: growth stopped at %d of %lld rooms asked after %lld tries", level->eLevelId,
              level->nRooms, static_cast<long long>(target), static_cast<long long>(tries));
}

void MazeBuildRing(DrlgLevel* level, i32 n) {
  if (!level || !level->ptRoomFirst) ERROR_HALT(__LINE__);
  DrlgRoom* centre = level->ptRoomFirst;
  DrlgRoom* last = centre;
  // Legs go north, west, south and then east back towards the centre; the last leg is one shorter
  // because the centre closes the ring. n of 2 makes a ring of 4 rooms, n of 5 one of 16.
  static constexpr i32 kLegs[4] = {1, 0, 3, 2};
  for (i32 leg = 0; leg < 4; ++leg) {
    const i32 count = leg < 3 ? n - 1 : n - 2;
    for (i32 i = 0; i < count; ++i) last = Attach(kLegs[leg], last, true);
  }
  if (!last) return;  // a broken chain; the level's size keeps this from happening
  // The closing link changes the exits, so its two ends choose their chambers again.
  DrlgRoomLink(last, centre, 2);
  SetChamberPreset(last, 1);
  SetChamberPreset(centre, 1);
}

DrlgRoom* MazeAttachFixedRoom(i32 direction, DrlgRoom* parent, i32 defId, i32 fileIndex, u32 recompute) {
  DrlgRoom* room = AttachPlain(direction, parent);
  if (!room) return nullptr;
  // The 1 also clears the parent's fixed flag; pass recompute as 0 to keep a fixed parent as it
  // is.
  if (recompute) SetChamberPreset(parent, 1);
  MazeRoomSetChoice(room, defId, fileIndex, 0);
  return room;
}

DrlgRoom* MazeAttachFixedToAny(DrlgLevel* level, i32 direction, i32 defId, i32 fileIndex) {
  if (!level) ERROR_HALT(__LINE__);
  for (DrlgRoom* parent = level->ptRoomFirst; parent; parent = parent->ptNext) {
    if (IsFixed(parent)) continue;
    if (DrlgRoom* room = MazeAttachFixedRoom(direction, parent, defId, fileIndex, 1)) return room;
  }
  return nullptr;
}

void MazeSurroundWithFillers(DrlgLevel* level, i32 defId, DrlgRoom* except) {
  if (!level) ERROR_HALT(__LINE__);
  const i32 n = level->nRooms;
  if (n <= 0) return;
  PoolSystem* pool = LevelPool(level);
  // The parents are copied before any filler joins the level, so fillers are not surrounded
  // themselves.
  auto* rooms = static_cast<DrlgRoom**>(MEM_POOL_ALLOC_ZERO(pool, static_cast<u32>(n) * sizeof(DrlgRoom*)));
  i32 count = 0;
  for (DrlgRoom* room = level->ptRoomFirst; room && count < n; room = room->ptNext) rooms[count++] = room;
  for (i32 i = 0; i < count; ++i) {
    DrlgRoom* parent = rooms[i];
    if (parent == except) continue;
    for (i32 d = 0; d < 8; ++d) {
      DrlgRoom* room = NewRoom(level);
      if (!MazePlaceRoom(d, parent, room)) {
        DrlgRoomFree(room);
        continue;
      }
      // Corner directions 4 to 7 are linked too, but add nothing to a chamber mask. The parents
      // are not chosen again and keep the chambers they have.
      DrlgRoomLink(parent, room, d);
      DrlgLevelAddRoom(level, room);
      MazeRoomSetChoice(room, defId, -1, 0);
    }
  }
  MEM_POOL_FREE(pool, rooms);
}

DrlgRoom* MazeFindEdgeRoomUp(DrlgLevel* level) {
  return FindEdgeRoom(level, 1, [](const DrlgRoom* a, const DrlgRoom* b) { return a->nTileY < b->nTileY; });
}
DrlgRoom* MazeFindEdgeRoomWest(DrlgLevel* level) {
  return FindEdgeRoom(level, 0, [](const DrlgRoom* a, const DrlgRoom* b) { return a->nTileX < b->nTileX; });
}
DrlgRoom* MazeFindEdgeRoomEast(DrlgLevel* level) {
  return FindEdgeRoom(level, 2, [](const DrlgRoom* a, const DrlgRoom* b) { return a->nTileX > b->nTileX; });
}
DrlgRoom* MazeFindEdgeRoomDown(DrlgLevel* level) {
  return FindEdgeRoom(level, 3, [](const DrlgRoom* a, const DrlgRoom* b) { return a->nTileY > b->nTileY; });
}

DrlgRoom* MazeReplaceChoice(DrlgLevel* level, i32 matchId, i32 newId, i32 fileIndex, u32 leaveFree) {
  if (!level) ERROR_HALT(__LINE__);
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext) {
    // Fixed rooms are skipped, so repeated calls with leaveFree 0 take a new room each time until
    // none is left.
    if (IsFixed(room) || DataOf(room)->nDefId != matchId) continue;
    MazeRoomSetChoice(room, newId, fileIndex, leaveFree);
    return room;
  }
  return nullptr;
}

// Writes over a fixed room too; callers that must respect the flag test it first.
void MazeRoomSetChoice(DrlgRoom* room, i32 defId, i32 fileIndex, u32 leaveFree) {
  PresetRoomData* data = DataOf(room);
  data->nDefId = defId;
  data->nFileIndex = fileIndex;
  if (leaveFree)
    data->dwFixed &= ~MAZE_ROOM_FIXED;
  else
    data->dwFixed |= MAZE_ROOM_FIXED;
}

void MazeRoomSetFile(DrlgRoom* room, i32 fileIndex) { DataOf(room)->nFileIndex = fileIndex; }

u32 MazeRoomIsFree(const DrlgRoom* room) { return IsFixed(room) ? 0u : 1u; }

void MazeRoomSetSize(DrlgRoom* room) {
  if (!room) ERROR_HALT(__LINE__);
  const LvlMazeRecord* record = RecordOf(room->ptDrlgLevel);
  room->nTileWidth = record->nSizeX;
  room->nTileHeight = record->nSizeY;
}

u32 MazeHasSingleRoom(const DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  // Asks the record, not the rooms present, so the answer is the same before and after growth.
  return RoomTarget(level) == 1 ? 1u : 0u;
}

void MazePlaceChamberVariants(DrlgLevel* level) {
  if (!level) ERROR_HALT(__LINE__);
  const i32 base = BaseOf(kVariantBases, level->nLevelType);
  if (base < 0 || level->eLevelId == 8) return;
  SeedStep(&level->tSeed);
  i32 k = static_cast<i32>(SeedGetLow(&level->tSeed) % 15);
  i32 order[15];
  for (i32 p = 0; p < 15; ++p) order[p] = p;
  // Fifteen random swaps shuffle the masks; two rolls are spent on each, even when i equals j.
  for (i32 n = 0; n < 15; ++n) {
    SeedStep(&level->tSeed);
    const u32 i = SeedGetLow(&level->tSeed) % 15;
    SeedStep(&level->tSeed);
    const u32 j = SeedGetLow(&level->tSeed) % 15;
    const i32 swap = order[i];
    order[i] = order[j];
    order[j] = swap;
  }
  // One variant per five rooms plus one, and at least two: 20 rooms aim for 5, 3 rooms for 2.
  // Tries are capped at twice the rooms, since a mask may have no free room.
  i32 count = level->nRooms / 5 + 1;
  if (count < 2) count = 2;
  // Masks 0..14 only: mask 15's variant id would be the next chamber row.
  for (i32 attempts = 2 * level->nRooms; count > 0 && attempts > 0; --attempts) {
    // A replaced room is fixed, so a later pass over the same mask looks for another. Type 3 with
    // mask 5: chamber 57 becomes 72.
    const i32 id = base + order[k];
    if (MazeReplaceChoice(level, id, id + 15, -1, 0)) --count;
    k = (k + 1) % 15;
  }
}

void MazePickPresetFile(DrlgLevel* level, i32 fileIndex, PresetRegion* region) {
  if (!level || !region) ERROR_HALT(__LINE__);
  if (fileIndex != -1) {
    PresetSetFileIndex(region, fileIndex);
    return;
  }
  const i32 base = BaseOf(kRotationBases, level->nLevelType);
  const i32 id = region->nDefId;
  // Only the plain chambers of masks 1 to 15 rotate; for other ids the region's file is left as it
  // came.
  if (base < 0 || id < base + 1 || id > base + 15) return;
  auto* choice = static_cast<DrlgPresetFileChoice*>(level->ptPresetChoices);
  while (choice && choice->nDef != id) choice = choice->ptNext;
  if (!choice) {
    const i32 files = region->ptLvlPrest ? region->ptLvlPrest->nFiles : 0;
    choice = static_cast<DrlgPresetFileChoice*>(MEM_POOL_ALLOC_ZERO(LevelPool(level), sizeof(DrlgPresetFileChoice)));
    choice->nDef = id;
    choice->nFiles = files;
    choice->nCurrent = files > 0 ? static_cast<i32>(SeedRoll(&level->tSeed, files)) : 0;
    choice->ptNext = static_cast<DrlgPresetFileChoice*>(level->ptPresetChoices);
    level->ptPresetChoices = choice;
  }
  // A chamber row without files takes file 0.
  choice->nCurrent = choice->nFiles > 0 ? (choice->nCurrent + 1) % choice->nFiles : 0;
  // The index moves on before use: three files and a rolled start of 1 give files 2, 0, 1 in turn
  // to rooms of the same chamber.
  PresetSetFileIndex(region, choice->nCurrent);
}

void MazeRoomToPreset(DrlgLevel* level, DrlgRoom* room) {
  if (!level || !room) ERROR_HALT(__LINE__);
  const PresetRoomData* data = DataOf(room);
  const DrlgRect rect = DrlgRoomGetRect(room);
  PresetRegion* region = PresetCreateRegion(level, data->nDefId, rect, SeedGetLow(&level->tSeed));
  MazePickPresetFile(level, data->nFileIndex, region);
  const u32 small = rect.nWidth <= 12 && rect.nHeight <= 12 ? 1u : 0u;
  DrlgRoom* built = PresetBuildRegionRooms(level, region, 0, small);
  if (!built) ERROR_HALT(__LINE__);
  // The new room takes over the links while the placeholder's exits still exist, so the free has
  // to come last.
  for (const DrlgRoomExit* e = room->ptExits; e; e = e->ptNext)
    if (e->nKind == DRLGEXIT_ROOM) DrlgRoomLink(built, static_cast<DrlgRoom*>(e->ptOther), e->nDirection);
  DrlgRoomFree(room);
}

void sSetChamberPreset(DrlgRoom* room, u32 leaveFree) {
  if (!room) return;
  i32 mask = 0;
  // Exit kinds are not looked at, so any exit on a side counts as an opening. West and south give
  // 1 + 4 = 5; corner links are ignored.
  for (const DrlgRoomExit* e = room->ptExits; e; e = e->ptNext) switch (e->nDirection) {
      case 0: mask |= 1; break;
      case 1: mask |= 8; break;
      case 2: mask |= 2; break;
      case 3: mask |= 4; break;
      default: break;
    }
  const DrlgLevel* level = room->ptDrlgLevel;
  i32 id = MazeChamberId(level, mask);
  i32 file = -1;
  if (level->eLevelId == 84 && id == 662) id = 664;
  if (level->eLevelId == 85 && id == 661) id = 663;
  if (level->eLevelId == 52 && id == 361) file = 2;
  if (level->eLevelId == 54 && (id == 361 || id == 359)) file = 3;
  // Leaves the earlier choice in place. The first rooms of a ring start with one exit, a mask for
  // which the type 14 list has no chamber, and get theirs after the second link.
  if (id == 0) return;
  MazeRoomSetChoice(room, id, file, leaveFree);
}

DrlgRoom* MazeAttachMerged(i32 direction, DrlgRoom* parent) { return Attach(direction, parent, true); }

DrlgRoom* MazeAttachUnchosen(i32 direction, DrlgRoom* parent) { return AttachPlain(direction, parent); }

/*
 * Tries the inventory rules on throwaway units, either as one question with a printed answer or as
 * a long run of mixed operations. PlaceLine and EquipLine build a World, ask once and return.
 * InventorySoak and InventoryOpsBytes hand their input to InvSoak, whose Run makes owners and
 * items, repeats Step, and checks the links, cells and counts with CheckInventory and CheckUnique.
 * A World owns its units and frees them at the end of its scope. The item table must be loaded,
 * since items are picked by their row in it.
 */
#include "InventoryProbe.h"

#include <cstdio>
#include <map>
#include <set>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace vqrules {

namespace {

// The units of one probe, freed together: inventories first, since they
// unlink the items they hold.
struct World {
  std::vector<Unit*> units;
  u32 nextId = 1;
  ~World() { FreeProbeUnits(nullptr, &units); }
  // Ids count up from 1 within one World. The unit is listed for freeing whether or not it gets an
  // inventory.
  Unit* NewUnit(u32 type, i32 classId, bool inventory) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = nextId++;
    u->dwClassId = classId;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    if (inventory) INVENTORYAlloc(nullptr, u);
    units.push_back(u);
    return u;
  }
  Unit* NewPlayer(i32 classId) {
    Unit* p = NewUnit(UNIT_PLAYER, classId, true);
    StatsSetUnitStat(p, 0, 100, 0);
    StatsSetUnitStat(p, 2, 100, 0);
    StatsSetUnitStat(p, 12, 99, 0);
    return p;
  }
  // The class id of an item is its row in the item table. Item data must exist before quality and
  // flags are set, and FreeProbeUnits releases both that data and the static path.
  Unit* NewItem(i32 row) {
    Unit* it = NewUnit(UNIT_ITEM, row, false);
    ITEMSDataInit(nullptr, it);
    UnitAllocStaticPath(it, __FILE__, __LINE__);
    ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
    ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
    return it;
  }
};

// Gives 0 when there is no table, so loops over the rows simply do not run.
i32 ItemRows() {
  ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
  return d ? d->nSize : 0;
}

// The first match in table order wins, so one table always gives the same row for a size; -1 means
// no row has it.
i32 RowOfSize(i32 w, i32 h) {
  for (i32 r = 0; r < ItemRows(); ++r) {
    const ItemsRecord* rec = DataTablesGetItemsRecord(r);
    if (rec->nInvwidth == w && rec->nInvheight == h) return r;
  }
  return -1;
}

i32 LayoutOf(Unit* u) { return UnitGetInventoryRecordIndex(u, 0, 0); }

// The text is a finished string before the assignment, so callers may build it from the old *why,
// as Run does to put the step in front.
bool Fail(std::string* why, const std::string& text) {
  *why = text;
  return false;
}

}  // namespace

// Codes are four characters padded with spaces, so "cap" is looked up as "cap ". An empty or
// longer code gives -1 without a lookup.
i32 ItemRowOfCode(const std::string& code) {
  if (code.empty() || code.size() > 4) return -1;
  char c[5] = "    ";
  for (std::size_t i = 0; i < code.size(); ++i) c[i] = code[i];
  return DataTablesGetItemsIndexFromCode(ItemCode(c));
}

// The pool is handed on to the item data release, so it must be the one the item data came from;
// World uses null for both. Clearing the list at the end makes a second call harmless.
void FreeProbeUnits(PoolSystem* pool, std::vector<Unit*>* units) {
  for (Unit* u : *units)
    if (u->pInventory) INVENTORYFree(u->pInventory);
  for (Unit* u : *units) {
    if (u->eType == UNIT_ITEM) {
      ITEMSDataRelease(pool, u);
      UnitFreeStaticPath(u, __FILE__, __LINE__);
    }
    UnitFree(u, __FILE__, __LINE__);
  }
  units->clear();
}

// "refused" and "none" are answers and return true. False is kept for bad options and for an
// inventory that fails its check.
bool PlaceLine(const PlaceOptions& o, std::string* out, std::string* why) {
  World w;
  Unit* owner = nullptr;
  if (o.owner == "player")
    owner = w.NewPlayer(0);
  else if (o.owner == "monster")
    owner = w.NewUnit(UNIT_MONSTER, 0, true);
  else if (o.owner == "chest")
    owner = w.NewUnit(UNIT_OBJECT, 338, true);
  else
    return Fail(why, "--owner is player, monster or chest");
  // A negative layout means the owner's own; any other value is used as given, even if it belongs
  // to another kind of unit.
  const i32 layout = o.layout >= 0 ? o.layout : LayoutOf(owner);
  InventoryGridDesc desc;
  if (!INVENTORYGetPageDesc(layout, &desc)) return Fail(why, "no inventory layout row " + std::to_string(layout));
  const i32 row = RowOfSize(o.width, o.height);
  if (row < 0) return Fail(why, "no item of size " + std::to_string(o.width) + "x" + std::to_string(o.height));
  const i32 filler = RowOfSize(1, 1);
  if (o.grid.size() > desc.height) return Fail(why, "--grid has more rows than the page");
  for (std::size_t y = 0; y < o.grid.size(); ++y) {
    if (o.grid[y].size() > desc.width) return Fail(why, "--grid row " + std::to_string(y) + " is wider than the page");
    for (std::size_t x = 0; x < o.grid[y].size(); ++x) {
      // Each '#' becomes its own 1x1 item on page 0, placed at its column and row: "..#" as the
      // first line fills x 2, y 0. Lines and columns left out stay free.
      const char c = o.grid[y][x];
      if (c == '.') continue;
      if (c != '#') return Fail(why, "--grid takes '.' and '#'");
      INVENTORYPlaceItemInPage(owner->pInventory, w.NewItem(filler), static_cast<i32>(x), static_cast<i32>(y),
                               layout, 0);
    }
  }
  Unit* item = w.NewItem(row);
  // With a fixed position these are the input. In a search INVENTORYFindPageSpace writes the place
  // it found into them, and that is what gets printed.
  i32 x = o.x, y = o.y;
  if (o.at) {
    *out = INVENTORYPlaceItemInPage(owner->pInventory, item, x, y, layout, 0) ? std::to_string(x) + " " + std::to_string(y)
                                                                              : "refused";
  } else {
    *out = INVENTORYFindPageSpace(owner->pInventory, item, layout, &x, &y, 0) ? std::to_string(x) + " " + std::to_string(y)
                                                                              : "none";
  }
  // This also runs after a refusal, which must leave the links and cells as sound as a placement
  // does.
  std::string invariant;
  if (!CheckInventory(owner->pInventory, &invariant)) return Fail(why, "broken inventory: " + invariant);
  return true;
}

// The worn items go on first, from location 0 up, because the answer for the new item depends on
// them. The answer is the bare number from INVENTORYCanEquipAt.
bool EquipLine(const EquipOptions& o, std::string* out, std::string* why) {
  World w;
  Unit* p = w.NewPlayer(o.classId);
  for (i32 loc = 0; loc < 13; ++loc) {
    if (o.body[loc].empty()) continue;
    const i32 row = ItemRowOfCode(o.body[loc]);
    if (row < 0) return Fail(why, "no item " + o.body[loc]);
    if (!INVENTORYPlaceItemAtBodyLoc(p->pInventory, w.NewItem(row), loc))
      return Fail(why, "cannot hold " + o.body[loc] + " at " + std::to_string(loc));
  }
  // Stays null when no item code is given, and the question is then asked with null.
  Unit* item = nullptr;
  if (!o.item.empty()) {
    const i32 row = ItemRowOfCode(o.item);
    if (row < 0) return Fail(why, "no item " + o.item);
    item = w.NewItem(row);
  }
  *out = std::to_string(INVENTORYCanEquipAt(p, item, o.location, 0));
  return true;
}

// ---- invariants ----

bool CheckInventory(Inventory* inv, std::string* why) {
  // The inventory keeps the same facts three times: in the item list, in a list per grid and in
  // the cells. Each is walked and compared with the others, and the first mismatch ends the check.
  // The record itself is tested first because all later steps read its fields.
  if (!INVENTORYIsValid(inv)) return Fail(why, "bad record");
  std::set<Unit*> listed;
  Unit* prev = nullptr;
  i32 count = 0;
  // The back link test and the set together stop a looped list: an item met again fails one of
  // them, so the walk ends.
  for (Unit* it = inv->firstItem; it; it = INVENTORYGetNextItem(it)) {
    InventoryNode* n = INVENTORYGetItemNode(it);
    if (!n || n->inventory != inv) return Fail(why, "listed item of another inventory");
    if (n->prevItem != prev) return Fail(why, "item list back link");
    if (!listed.insert(it).second) return Fail(why, "item listed twice");
    prev = it;
    ++count;
  }
  if (inv->lastItem != prev) return Fail(why, "item list tail");
  if (count != inv->itemCount) return Fail(why, "count " + std::to_string(count) + " != " + std::to_string(inv->itemCount));
  // The cursor item names this inventory in its node, yet stands in no list and has grid number 0.
  if (Unit* c = inv->cursorItem) {
    InventoryNode* n = INVENTORYGetItemNode(c);
    if (listed.count(c) || !n || n->inventory != inv || n->gridNumber != 0) return Fail(why, "cursor item in a list");
  }
  // Remembers in which grid list each item was met; the last loop uses it to test the grid numbers
  // from the item's side.
  std::map<Unit*, i32> gridOf;
  for (i32 g = 0; g < inv->gridCount; ++g) {
    const InventoryGrid& grid = inv->grids[g];
    if (!grid.cells) {
      if (grid.firstItem) return Fail(why, "items in a grid without cells");
      continue;
    }
    std::map<Unit*, i32> covered;
    // Counts the cells that point to each item, so a 2x3 item should come to 6.
    for (i32 c = 0; c < grid.width * grid.height; ++c)
      if (grid.cells[c]) ++covered[grid.cells[c]];
    Unit* gprev = nullptr;
    i32 inGrid = 0;
    for (Unit* it = grid.firstItem; it; it = INVENTORYGetItemNode(it)->nextInGrid) {
      InventoryNode* n = INVENTORYGetItemNode(it);
      if (!listed.count(it)) return Fail(why, "grid item not in the item list");
      // Grid numbers in nodes start at 1, since 0 means no grid: an item in grids[0] carries 1.
      if (n->gridNumber != g + 1 || n->prevInGrid != gprev) return Fail(why, "grid links");
      if (++inGrid > count) return Fail(why, "grid list cycle");
      gridOf[it] = g;
      gprev = it;
      const i32 x = INVENTORYItemStaticX(it), y = INVENTORYItemStaticY(it);
      // Body and belt are single rows where x is the slot, and an item takes one cell there
      // whatever its size on a page.
      if (g <= INV_GRID_BELT) {
        if (x < 0 || x >= grid.width || y != 0 || grid.cells[x] != it || covered[it] != 1)
          return Fail(why, "body or belt item not on exactly its cell");
        // On the body, slots 0 to 10 want INV_PLACE_BODY and higher ones INV_PLACE_SWAP, so an
        // item at 11 must be marked as swap.
        const u8 want = g == INV_GRID_BELT ? INV_PLACE_BELT : x <= 10 ? INV_PLACE_BODY : INV_PLACE_SWAP;
        if (n->placement != want) return Fail(why, "body or belt placement");
      } else {
        u8 w = 0, h = 0;
        ITEMSGetItemDimensions(it, &w, &h);
        if (x < 0 || y < 0 || x + w > grid.width || y + h > grid.height) return Fail(why, "page item outside its grid");
        // Every cell of the rectangle must point to the item. A 2x3 item at x 1, y 0 in a grid 10
        // wide needs cells 1, 2, 11, 12, 21 and 22.
        for (i32 cy = y; cy < y + h; ++cy)
          for (i32 cx = x; cx < x + w; ++cx)
            if (grid.cells[cy * grid.width + cx] != it) return Fail(why, "page item's cells");
        // The rectangle is already known to be filled, so an equal count proves that no stray cell
        // elsewhere points to the item.
        if (covered[it] != w * h) return Fail(why, "page item covers other cells");
        if (n->placement != INV_PLACE_PAGE || ITEMSDataGetPage(it) != g - INV_GRID_FIRST_PAGE)
          return Fail(why, "page placement");
      }
    }
    if (grid.lastItem != gprev) return Fail(why, "grid list tail");
    // The opposite direction: an item found in the cells must also be in this grid's list, or a
    // removed item could leave its cells behind unseen.
    for (const auto& [it, cells] : covered)
      if (gridOf.find(it) == gridOf.end() || gridOf[it] != g) return Fail(why, "cell of an item not in the grid");
  }
  // Catches an item whose node names a grid though no grid list has it. A listed item with grid
  // number 0 is allowed.
  for (Unit* it : listed) {
    InventoryNode* n = INVENTORYGetItemNode(it);
    if (n->gridNumber > 0 && (gridOf.find(it) == gridOf.end() || gridOf[it] != n->gridNumber - 1))
      return Fail(why, "item names a grid that does not hold it");
  }
  return true;
}

// ---- the soak ----

namespace {

// The trade check's answer from plain boolean copies: first fit, the same
// scan order, offers in list order.
i32 TradeReference(Unit* a, Unit* b, i32* side) {
  // Copies which cells of the first page are taken. If the grid is absent or has another size, all
  // cells count as free; if the layout has no page, the copy fails and the receiver can take
  // nothing.
  auto copy = [](Unit* u, std::vector<bool>* cells, i32* W, i32* H) {
    InventoryGridDesc d;
    if (!INVENTORYGetPageDesc(LayoutOf(u), &d)) return false;
    *W = d.width, *H = d.height;
    cells->assign(static_cast<std::size_t>(d.width * d.height), false);
    InventoryGrid* g = INVENTORYGetGrid(u->pInventory, INV_GRID_FIRST_PAGE, nullptr);
    if (g && g->width == d.width && g->height == d.height)
      for (i32 c = 0; c < d.width * d.height; ++c) (*cells)[c] = g->cells[c] != nullptr;
    return true;
  };
  // Places every offer of one side, the items on page 2, into the other side's copy. Placed offers
  // stay marked, so later ones must fit around them. A side that offers nothing fits even without
  // a grid.
  auto fits = [](Unit* from, std::vector<bool>& cells, i32 W, i32 H, bool haveGrid) {
    for (Unit* it = INVENTORYGetFirstItem(from->pInventory); it; it = INVENTORYGetNextItem(it)) {
      if (INVENTORYGetItemPlacement(it) != INV_PLACE_PAGE || ITEMSDataGetPage(it) != 2) continue;
      if (!haveGrid) return false;
      u8 w = 0, h = 0;
      ITEMSGetItemDimensions(it, &w, &h);
      bool placed = false;
      // All cells are tested before one is marked, so a failed try leaves the copy unchanged.
      auto tryAt = [&](i32 x, i32 y) {
        if (x + w > W || y + h > H) return false;
        for (i32 cy = y; cy < y + h; ++cy)
          for (i32 cx = x; cx < x + w; ++cx)
            if (cells[cy * W + cx]) return false;
        for (i32 cy = y; cy < y + h; ++cy)
          for (i32 cx = x; cx < x + w; ++cx) cells[cy * W + cx] = true;
        return true;
      };
      // Items one cell high search from the right column, others from the left, each column from
      // the top. In an empty 10x4 page a 2x1 item lands at 8,0 and a 2x2 item at 0,0.
      if (h == 1) {
        for (i32 x = W - 1; x >= 0 && !placed; --x)
          for (i32 y = 0; y < H && !placed; ++y) placed = tryAt(x, y);
      } else {
        for (i32 x = 0; x < W && !placed; ++x)
          for (i32 y = 0; y < H && !placed; ++y) placed = tryAt(x, y);
      }
      if (!placed) return false;
    }
    return true;
  };
  std::vector<bool> ca, cb;
  i32 wa = 0, ha = 0, wb = 0, hb = 0;
  const bool ga = copy(a, &ca, &wa, &ha), gb = copy(b, &cb, &wb, &hb);
  // The offers of a are tried first, so when both directions fail the side is 0. The real check
  // must agree on this, as Step compares the side of a refusal.
  if (!fits(a, cb, wb, hb, gb)) {
    *side = 0;
    return 0;
  }
  if (!fits(b, ca, wa, ha, ga)) {
    *side = 1;
    return 0;
  }
  return 1;
}

class InvSoak {
 public:
  // A byte buffer is only pointed to, so it must outlive the run. Without one, the choices come
  // from the seed.
  InvSoak(u32 seed, const u8* bytes, std::size_t size) : m_bytes(bytes), m_size(size) { SeedInit(&m_seed, seed); }

  // A negative ops runs until the bytes are used up. Only a byte source sets m_done, so a seeded
  // run needs a count of 0 or more.
  bool Run(i32 ops, bool check, std::string* why) {
    std::vector<i32> rows;
    for (i32 r = 0; r < ItemRows(); ++r) {
      const ItemsRecord* rec = DataTablesGetItemsRecord(r);
      if (rec->nInvwidth > 0 && rec->nInvheight > 0) rows.push_back(r);
    }
    if (rows.empty()) return Fail(why, "no item rows");
    // The two players must stay first, because the trade operation picks its sides from entries 0
    // and 1.
    m_owners = {m_world.NewPlayer(0), m_world.NewPlayer(1), m_world.NewUnit(UNIT_MONSTER, 0, true),
                m_world.NewUnit(UNIT_OBJECT, 338, true)};
    // The setup draws from the same source as the steps: with bytes, the first 50 choose the 48
    // loose items and the two holders.
    for (i32 i = 0; i < 48; ++i) m_items.push_back(m_world.NewItem(rows[Next(static_cast<u32>(rows.size()))]));
    // Two items that hold sockets.
    for (i32 i = 0; i < 2; ++i) {
      Unit* holder = m_world.NewItem(rows[Next(static_cast<u32>(rows.size()))]);
      INVENTORYAlloc(nullptr, holder);
      // Holders join the owners but not m_items, so they receive items and are never put into an
      // inventory themselves.
      m_owners.push_back(holder);
    }
    for (i32 step = 0; ops < 0 ? !m_done : step < ops; ++step) {
      if (!Step(why)) return Fail(why, "step " + std::to_string(step) + ": " + *why);
      // Byte runs are checked after every step. A seeded run without check can still fail, but
      // only through the trade comparison in Step.
      if (check || m_bytes) {
        for (Unit* o : m_owners)
          if (!CheckInventory(o->pInventory, why))
            return Fail(why, "step " + std::to_string(step) + " op " + std::to_string(m_op) + ": " + *why);
        if (!CheckUnique(why)) return Fail(why, "step " + std::to_string(step) + ": " + *why);
      }
    }
    return true;
  }

 private:
  // Gives a value from 0 to n - 1. A byte is reduced by remainder, so 200 with n 12 gives 8. Once
  // the bytes are gone it answers 0 and sets m_done, so the step in hand finishes on zeros and Run
  // then stops.
  u32 Next(u32 n) {
    if (n == 0) return 0;
    if (m_bytes) {
      if (m_pos >= m_size) {
        m_done = true;
        return 0;
      }
      return m_bytes[m_pos++] % n;
    }
    return SeedRoll(&m_seed, static_cast<i32>(n));
  }
  // Both ends are included: Range(-1, 4) draws from 6 values and gives -1 to 4.
  i32 Range(i32 low, i32 high) { return low + static_cast<i32>(Next(static_cast<u32>(high - low + 1))); }
  Unit* AnyItem() { return m_items[Next(static_cast<u32>(m_items.size()))]; }
  Unit* AnyOwner() { return m_owners[Next(static_cast<u32>(m_owners.size()))]; }
  // A draw of 0 in 8 swaps the owner's layout for a row from -1 to 16, so mismatched layouts are
  // tried as well.
  i32 Layout(Unit* owner) { return Next(8) == 0 ? Range(-1, 16) : LayoutOf(owner); }

  // No item is held by two inventories at once.
  bool CheckUnique(std::string* why) {
    // One set spans all owners, because CheckInventory sees a single inventory and cannot notice
    // an item that another one also lists.
    std::set<Unit*> seen;
    for (Unit* o : m_owners) {
      Inventory* inv = o->pInventory;
      for (Unit* it = inv->firstItem; it; it = INVENTORYGetNextItem(it))
        if (!seen.insert(it).second) return Fail(why, "item in two inventories");
      if (inv->cursorItem && !seen.insert(inv->cursorItem).second) return Fail(why, "cursor item held twice");
    }
    return true;
  }

  bool Step(std::string* why) {
    Unit* owner = AnyOwner();
    Inventory* inv = owner->pInventory;
    Unit* item = AnyItem();
    // An item never goes into its own socket inventory.
    if (item->pInventory) item = m_items[0];
    // Kept in a member so that Run can name the operation when a check fails afterwards.
    m_op = static_cast<i32>(Next(12));
    switch (m_op) {
      case 0:
        // The ranges start at -1, so positions outside the page are asked for too. The result is
        // ignored: a refusal is a normal outcome, and the checks after the step judge the state.
        INVENTORYPlaceItemInPage(inv, item, Range(-1, 11), Range(-1, 4), Layout(owner), static_cast<u8>(Next(4)));
        break;
      case 1:
        INVENTORYAutoPlaceItemInPage(inv, item, Layout(owner), static_cast<u8>(Next(4)));
        break;
      case 2:
        INVENTORYRemoveItem(item);
        break;
      case 3:
        // The cursor takes an item already out of every list.
        INVENTORYSetCursorItem(inv, nullptr);
        // A draw of 0 leaves the cursor empty, so the plain clearing is exercised too.
        if (Next(4)) {
          INVENTORYRemoveItem(item);
          INVENTORYSetCursorItem(inv, item);
        }
        break;
      case 4:
        INVENTORYAutoPlaceInBelt(inv, item);
        break;
      case 5:
        INVENTORYPlaceInBelt(inv, item, Range(-1, 16));
        break;
      case 6: {
        const i32 loc = Range(0, 13);
        // Location 13 lies one past the last body slot. Only the answer 1 goes on to place the
        // item, and its location is stored before the wield update.
        const i32 code = INVENTORYCanEquipAt(owner, item, loc, static_cast<i32>(Next(2)));
        if (code == 1 && INVENTORYPlaceItemAtBodyLoc(inv, item, loc)) {
          ITEMSDataSetBodyLocation(item, static_cast<u8>(loc));
          INVENTORYUpdateWieldOnEquip(inv, item);
        }
        break;
      }
      case 7: {
        // Swap two page items of one inventory where both fit.
        Unit* a = INVENTORYGetFirstItem(inv);
        Unit* b = a ? INVENTORYGetNextItem(a) : nullptr;
        if (!a || !b || INVENTORYGetItemPlacement(a) != INV_PLACE_PAGE || INVENTORYGetItemPlacement(b) != INV_PLACE_PAGE)
          break;
        // Places and pages are read up front, because placing a at the spot of b overwrites the
        // position that b needs next.
        const i32 ax = INVENTORYItemStaticX(a), ay = INVENTORYItemStaticY(a);
        const i32 bx = INVENTORYItemStaticX(b), by = INVENTORYItemStaticY(b);
        const u8 pa = ITEMSDataGetPage(a), pb = ITEMSDataGetPage(b);
        // Both leave before either is placed, or each would find its target cells taken by the
        // other.
        INVENTORYRemoveItem(a);
        INVENTORYRemoveItem(b);
        const i32 layout = LayoutOf(owner);
        // The exact spot can fail for unequal sizes: with a 1x1 at 0,0 and b 2x2 at 1,0 on one
        // page, a moves to 1,0 and blocks b at 0,0. The item then goes anywhere on that page, or
        // stays out if there is no room.
        if (!INVENTORYPlaceItemInPage(inv, a, bx, by, layout, pb)) INVENTORYAutoPlaceItemInPage(inv, a, layout, pb);
        if (!INVENTORYPlaceItemInPage(inv, b, ax, ay, layout, pa)) INVENTORYAutoPlaceItemInPage(inv, b, layout, pa);
        break;
      }
      case 8:
        INVENTORYStoreItem(inv, item);
        break;
      case 9:
        // Empties only on a draw of 0 in 4, so items can pile up between two clearings.
        if (Next(4) == 0) INVENTORYEmpty(inv);
        break;
      case 10: {
        Unit* a = m_owners[Next(2)];
        Unit* b = m_owners[Next(2)];
        if (a == b) break;
        i32 side = -1, want = -1;
        // The reference works on copies and moves nothing, so both see the same inventories. The
        // sides are compared only on a refusal, as the reference sets none when the trade fits.
        const i32 got = INVENTORYCanCompleteTrade(nullptr, a, b, &side);
        const i32 ref = TradeReference(a, b, &want);
        if (got != ref || (!got && side != want))
          return Fail(why, "trade check " + std::to_string(got) + "/" + std::to_string(side) + " against copies " +
                               std::to_string(ref) + "/" + std::to_string(want));
        break;
      }
      default:
        INVENTORYPlaceItem(inv, item, Range(-1, 17), Range(-1, 1), static_cast<i32>(Next(3)), Layout(owner));
        break;
    }
    return true;
  }

  // Owns every unit of the run; m_owners and m_items only point into it.
  World m_world;
  std::vector<Unit*> m_owners;
  std::vector<Unit*> m_items;
  SeedRecord m_seed;
  // Null selects the seeded draws, anything else the bytes.
  const u8* m_bytes = nullptr;
  std::size_t m_size = 0;
  std::size_t m_pos = 0;
  bool m_done = false;
  i32 m_op = 0;
};

}  // namespace

bool InventorySoak(const InvSoakOptions& o, std::string* why) {
  InvSoak soak(o.seed, nullptr, 0);
  return soak.Run(o.ops, o.check, why);
}

// The pointer must not be null even for size 0, since null would select seeded draws, which never
// end a run of -1 steps. The seed 1 goes unused while bytes are given.
bool InventoryOpsBytes(const u8* bytes, std::size_t size, std::string* why) {
  InvSoak soak(1, bytes, size);
  return soak.Run(-1, true, why);
}

}  // namespace vqrules

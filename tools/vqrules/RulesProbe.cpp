/*
 * Turns seed walks and record buffers into canonical text, and runs random operations on units
 * whose stat lists are linked into trees. In the soak, Run makes sixteen units, Step applies one
 * rolled operation at a time, and Check has Mirror rebuild the trees from their own entries and
 * compares the totals with the live ones. The choices pass through Roll, which draws from the seed
 * or from given bytes, so the order of the draws decides the run. The dump functions serve both
 * the final text and the trace of a mismatch.
 */
#include "RulesProbe.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <map>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "tools/ToolFormat.h"

namespace vqrules {

using toolfmt::Format;

// The starting pair is not printed: the first line is the state after one step, and steps of 0 or
// less give an empty string.
std::string SeedSteps(u32 low, u32 high, i32 steps) {
  SeedRecord s;
  SeedSet(&s, low, high);
  std::string out;
  for (i32 i = 0; i < steps; ++i) {
    SeedStep(&s);
    out += Format("%u %u\n", SeedGetLow(&s), SeedGetHigh(&s));
  }
  return out;
}

std::string SeedRollLines(u32 low, u32 high, i32 n) {
  SeedRecord s;
  SeedSet(&s, low, high);
  // Rolled in a statement of its own because the order in which call arguments are evaluated is
  // not fixed, and the second line must show the state after the roll.
  u32 v = SeedRoll(&s, n);
  return Format("%u\n%u %u\n", v, SeedGetLow(&s), SeedGetHigh(&s));
}

// The bytes 0a and ff under the name "quest" give "quest 0a ff" and a newline; an n of 0 gives the
// name alone.
std::string HexLine(const char* name, const u8* bytes, std::size_t n) {
  std::string out = name;
  for (std::size_t i = 0; i < n; ++i) out += Format(" %02x", bytes[i]);
  return out + "\n";
}

std::string FreshRecordLines() {
  QuestRecord* q = QUESTRECORDAlloc(nullptr, __FILE__, __LINE__);
  WaypointRecord* w = WaypointRecordAlloc(nullptr, __FILE__, __LINE__);
  u8 qb[QUEST_RECORD_BYTES], wb[WAYPOINT_RECORD_BYTES];
  QUESTRECORDCopyToBuffer(q, qb, QUEST_RECORD_BYTES);
  WaypointRecordCopyToBuffer(w, wb);
  QUESTRECORDFree(nullptr, q, __FILE__, __LINE__);
  WaypointRecordFree(nullptr, w, __FILE__, __LINE__);
  return HexLine("quest", qb, sizeof(qb)) + HexLine("waypoint", wb, sizeof(wb));
}

bool QuestBufferLine(const std::vector<u8>& bytes, bool normalise, std::string* out, std::string* why) {
  // Checked before the copy, which is told to read QUEST_RECORD_BYTES whatever the vector holds.
  if (bytes.size() != static_cast<std::size_t>(QUEST_RECORD_BYTES)) {
    *why = Format("a quest record is %d bytes, not %zu", QUEST_RECORD_BYTES, bytes.size());
    return false;
  }
  QuestRecord* q = QUESTRECORDAlloc(nullptr, __FILE__, __LINE__);
  QUESTRECORDCopyFromBuffer(q, bytes.data(), QUEST_RECORD_BYTES, normalise ? 1 : 0);
  u8 b[QUEST_RECORD_BYTES];
  QUESTRECORDCopyToBuffer(q, b, QUEST_RECORD_BYTES);
  QUESTRECORDFree(nullptr, q, __FILE__, __LINE__);
  *out = HexLine("quest", b, sizeof(b));
  return true;
}

bool WaypointBufferLine(const std::vector<u8>& bytes, std::string* out, std::string* why) {
  // The copy below is given no length, so this test is what keeps it from reading past a short
  // vector.
  if (bytes.size() != static_cast<std::size_t>(WAYPOINT_RECORD_BYTES)) {
    *why = Format("a waypoint record is %d bytes, not %zu", WAYPOINT_RECORD_BYTES, bytes.size());
    return false;
  }
  WaypointRecord* w = WaypointRecordAlloc(nullptr, __FILE__, __LINE__);
  // The result is kept rather than acted on at once, so that the record is freed on both paths.
  bool taken = WaypointRecordCopyFromBuffer(w, bytes.data()) != 0;
  u8 b[WAYPOINT_RECORD_BYTES];
  WaypointRecordCopyToBuffer(w, b);
  WaypointRecordFree(nullptr, w, __FILE__, __LINE__);
  // The marker shown is the first two bytes, low byte first: 02 01 reads as 0x0102. out is left as
  // it was on a refusal.
  if (!taken) {
    *why = Format("unknown waypoint version marker 0x%04x", static_cast<u32>(bytes[0] | (bytes[1] << 8)));
    return false;
  }
  *out = HexLine("waypoint", b, sizeof(b));
  return true;
}

// ---- dumps ----

namespace {

// Sized by one call and filled by a second, so the list must not change between the two.
std::vector<StatEntry> Own(StatList* l) {
  std::vector<StatEntry> e(static_cast<std::size_t>(StatsListGetStatCount(l)));
  StatsListCopyEntries(l, e.data(), static_cast<i32>(e.size()));
  return e;
}

std::vector<StatEntry> Totals(Unit* u) {
  std::vector<StatEntry> e(static_cast<std::size_t>(StatsGetUnitFullStatCount(u)));
  StatsGetUnitTotals(u, e.data(), static_cast<i32>(e.size()));
  return e;
}

// Writes a list and then its children one level deeper, two spaces a level. The order of lines is
// part of the text that the tests share.
void DumpList(StatList* l, int depth, std::string* out) {
  std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
  const u32 flags = StatsListGetFlags(l);
  Unit* owner = StatsListGetOwnerUnit(l);
  *out += pad + Format("list owner %u %u flags %08x state %d expire %d\n", StatsListGetOwnerType(l),
                       StatsListGetOwnerId(l), flags, StatsListGetState(l), StatsListGetExpireFrame(l));
  for (const StatEntry& e : Own(l)) *out += pad + Format("  own %u %u %d\n", e.wStatId, e.wLayer, e.nValue);
  // A list with no owner unit ends here with its own entries; totals, states and children are
  // printed for unit lists.
  if (!owner) return;
  for (const StatEntry& e : Totals(owner)) *out += pad + Format("  total %u %u %d\n", e.wStatId, e.wLayer, e.nValue);
  if (const u32* bits = StatsListGetStateBits(l)) {
    *out += pad + "  states";
    // Each word holds 32 states: state 37 is bit 5 of word 1.
    for (i32 s = 0; s < StatesGetNumStates(); ++s)
      if ((bits[s >> 5] >> (s & 31)) & 1u) *out += Format(" %d", s);
    *out += "\n";
  }
  for (i32 inactive = 0; inactive < 2; ++inactive)
    for (StatList* c = StatsListGetFirstChild(l, inactive); c; c = StatsListGetNext(c)) DumpList(c, depth + 1, out);
}

}  // namespace

// A unit without a stat list gives its header line alone.
std::string DumpUnitStats(Unit* unit) {
  std::string out = Format("unit %u %u class %d flagsex %08x owner %u %u\n", UnitGetType(unit), UnitGetId(unit),
                           UnitGetClassId(unit), unit ? unit->dwFlagsEx : 0u, unit ? unit->dwOwnerType : 0u,
                           unit ? unit->dwOwnerId : 0u);
  if (unit && unit->pStatList) DumpList(unit->pStatList, 1, &out);
  return out;
}

// ---- the soak ----

namespace {

// The position of a name is the case number in Step, and kNumOps follows from the length. A new
// operation needs a name and a case together, and it changes what existing seeds and byte inputs
// select.
const char* const kOpNames[] = {"set",      "add",     "child write", "new child", "link item", "unlink item",
                                "apply",    "inactive", "free child", "owner",     "overlay",   "sweep",
                                "death",    "state",   "replace unit", "clear"};
constexpr i32 kNumOps = sizeof(kOpNames) / sizeof(kOpNames[0]);

// Owns the units it works on, and runs in one of two modes: with m_bytes null the seed drives it
// for a set number of operations, otherwise the bytes drive it until they run out.
class Soak {
 public:
  explicit Soak(const SoakOptions& o, const u8* bytes = nullptr, std::size_t size = 0)
      : m_options(o), m_bytes(bytes), m_size(size) {
    SeedInit(&m_seed, o.seed);
    // Stats the soak writes: every stat with an op relation or a flag that
    // changes how totals move, the vitals, and a few plain ones.
    const i32 n = sgtDataTables.nNumItemStatCost;
    for (i32 s = 0; s < n; ++s) {
      const ItemStatCostRecord* r = DataTablesGetItemStatCostRecord(s);
      bool interesting = r->nOp || r->nOpMember || r->nOpTarget || r->nKeepZero ||
                         (r->dwFlags & (STAT_FLAG_DAMAGE_RELATED | STAT_FLAG_FMIN | STAT_FLAG_FCALLBACK)) ||
                         (s >= 6 && s <= 12) || s == 31 || s == 172 || s == 178;
      if (interesting) m_stats.push_back(s);
    }
    // AnyStat indexes this vector without a test, so it must hold at least one stat.
    if (m_stats.empty()) m_stats.push_back(0);
  }
  ~Soak() {
    for (Unit* u : m_units) UnitFree(u, __FILE__, __LINE__);
  }
  // The units' stat lists hold this object's address as callback context, and its destructor frees
  // the units, so a copy would break both.
  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;

  bool Run(std::string* dump, std::string* why) {
    // The mix of four players, four monsters and eight items stays the same through the run, since
    // a replaced unit keeps its type. In byte mode the sixteen class rolls use the first 32 bytes,
    // and shorter input ends before any step.
    for (i32 i = 0; i < 4; ++i) m_units.push_back(NewUnit(UNIT_PLAYER));
    for (i32 i = 0; i < 4; ++i) m_units.push_back(NewUnit(UNIT_MONSTER));
    for (i32 i = 0; i < 8; ++i) m_units.push_back(NewUnit(UNIT_ITEM));
    for (i32 step = 0; m_bytes ? !m_done : step < m_options.ops; ++step) {
      i32 op = Roll(kNumOps);
      Step(op);
      // Worked out after Step, because in byte mode it is a roll inside the step that sets m_done.
      bool last = m_bytes ? m_done : step + 1 == m_options.ops;
      if ((m_options.check || last) && !Check(why)) {
        *why = Format("step %d (%s): ", step, kOpNames[op]) + *why;
        return false;
      }
    }
    dump->clear();
    for (Unit* u : m_units) *dump += DumpUnitStats(u);
    return true;
  }

 private:
  // From the seed, or from the bytes given (0 once they run out).
  i32 Roll(i32 n) {
    if (!m_bytes) return static_cast<i32>(SeedRoll(&m_seed, n));
    if (n <= 0) return 0;
    // The end is noticed only when a roll finds fewer than two bytes left; an odd last byte is
    // dropped. The step under way still finishes, with its remaining rolls giving 0.
    if (m_at + 2 > m_size) {
      m_done = true;
      return 0;
    }
    // The bytes 34 12 make 0x1234, or 4660; modulo the 16 operations that is 4, "link item".
    u32 v = static_cast<u32>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
    m_at += 2;
    return static_cast<i32>(v % static_cast<u32>(n));
  }
  Unit* AnyUnit() { return m_units[static_cast<std::size_t>(Roll(static_cast<i32>(m_units.size())))]; }
  // Half the units are items, so eight tries seldom miss. Once the bytes run out, each roll gives
  // unit 0, a player, and the result is null; the callers then skip the operation.
  Unit* AnyItem() {
    for (int tries = 0; tries < 8; ++tries) {
      Unit* u = AnyUnit();
      if (u->eType == UNIT_ITEM) return u;
    }
    return nullptr;
  }
  i32 AnyStat() { return m_stats[static_cast<std::size_t>(Roll(static_cast<i32>(m_stats.size())))]; }
  // One roll in eight gives 0, one lands within 3 of the i32 maximum and one is from -999 to 0;
  // the rest are 0 to 1999.
  i32 AnyValue() {
    switch (Roll(8)) {
      case 0:
        return 0;
      case 1:
        return 0x7FFFFFFF - Roll(4);
      case 2:
        return -Roll(1000);
      default:
        return Roll(2000);
    }
  }
  i32 AnyState() { return StatesGetNumStates() > 0 ? Roll(StatesGetNumStates()) : 0; }

  Unit* NewUnit(u32 type) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    // Ids begin at 1 and are not reused, so a replacement can be told from the unit it follows in
    // a dump.
    u->dwUnitId = ++m_nextId;
    u->dwClassId = type == UNIT_PLAYER ? Roll(7) : Roll(100);
    StatsAllocUnitList(u, 0, &Soak::Changed, this, __FILE__, __LINE__);
    return u;
  }

  static void Changed(void* self, Unit*, Unit*, u32, i32, i32) { ++static_cast<Soak*>(self)->m_changes; }

  // Frees the next plain sibling now and then: sweeps must cope.
  static void Removed(Unit* linked, i32 state, StatList* list) {
    // Acts on odd states only, so that removals both with and without this side effect occur.
    if (!(state & 1) || !linked) return;
    for (StatList* c = StatsListGetFirstChild(linked->pStatList, 0); c; c = StatsListGetNext(c)) {
      if (c != list && !(StatsListGetFlags(c) & STATLIST_UNIT)) {
        // The walk must stop here: c is freed, and its link to the next list can no longer be
        // read.
        StatsListFree(c);
        return;
      }
    }
  }

  // A plain child of a unit, active or not; null when it has none.
  StatList* AnyChild(Unit* u) {
    // Lists marked STATLIST_UNIT are left out because they are the units' own lists, and case 8
    // frees what this returns.
    std::vector<StatList*> plain;
    for (i32 inactive = 0; inactive < 2; ++inactive)
      for (StatList* c = StatsListGetFirstChild(u->pStatList, inactive); c; c = StatsListGetNext(c))
        if (!(StatsListGetFlags(c) & STATLIST_UNIT)) plain.push_back(c);
    return plain.empty() ? nullptr : plain[static_cast<std::size_t>(Roll(static_cast<i32>(plain.size())))];
  }

  void Step(i32 op) {
    // The target is rolled before the operation's own arguments, whichever case follows.
    Unit* u = AnyUnit();
    switch (op) {
      case 0:
        StatsSetUnitStat(u, AnyStat(), AnyValue(), Roll(3));
        break;
      case 1:
        StatsAddUnitStat(u, AnyStat(), AnyValue() - 500, Roll(3));
        break;
      case 2:
        if (StatList* c = AnyChild(u)) StatsListSetStatValue(c, AnyStat(), AnyValue(), Roll(2));
        break;
      case 3: {
        static constexpr u32 kFlags[] = {0, STATLIST_KEEP, STATLIST_REMOVE_PENDING, STATLIST_INACTIVE,
                                         STATLIST_OVERLAY_CHANGED, 0x40};
        // One list in four combines two entries of kFlags, which may be the same one twice.
        u32 flags = kFlags[Roll(6)] | (Roll(4) == 0 ? kFlags[Roll(6)] : 0u);
        StatList* c = StatsAllocList(u->pMemPool, flags, 0, Roll(5), static_cast<u32>(Roll(50)), __FILE__, __LINE__);
        if (Roll(2)) StatsListSetState(c, AnyState());
        if (Roll(3) == 0) StatsListSetExpireFrame(c, 1 + Roll(6));
        if (Roll(3) == 0) StatsListSetRemoveCallback(c, &Soak::Removed);
        // Counts down to 0 inclusive, so the list gets one to four writes, some of which may hit
        // the same stat.
        for (i32 k = Roll(4); k >= 0; --k) StatsListSetStatValue(c, AnyStat(), AnyValue(), Roll(2));
        StatsListLinkToUnit(u, c, Roll(2));
        // A linked list belongs to its tree. One that is still without a parent after the call has
        // no other owner and would leak.
        if (!StatsListGetParent(c)) StatsListFree(c);
        break;
      }
      case 4:
        // The item can be u itself or already be linked elsewhere, so the call meets those cases
        // too.
        if (Unit* item = AnyItem()) StatsListLinkToUnit(u, item->pStatList, Roll(2));
        break;
      case 5:
        if (Unit* item = AnyItem()) StatsRemoveItemStats(u, item);
        break;
      case 6:
        if (Unit* item = AnyItem()) {
          i32 how = Roll(3);
          if (how == 0) StatsApplyItemList(u, item);
          if (how == 1) StatsUnapplyItemList(u, item);
          if (how == 2) StatsSetItemListActive(u, item, Roll(2));
        }
        break;
      case 7:
        StatsChangeSetInactiveFlag(u, AnyState(), Roll(2));
        break;
      case 8:
        if (StatList* c = AnyChild(u)) StatsListFree(c);
        break;
      case 9:
        UnitSetOwner(u, Roll(3) ? AnyUnit() : nullptr);
        break;
      case 10:
        // Reaches one past each end of the table: with 10 overlays the values run from -1 to 10,
        // while the rows are 0 to 9.
        UnitSetOverlay(u, Roll(sgtDataTables.nNumOverlay + 2) - 1, 0);
        break;
      case 11: {
        i32 how = Roll(3);
        if (how == 0) StatsUpdateUnitStates(u);
        // The frames passed are 0 to 7, around the expiry frames of 1 to 6 that case 3 hands out.
        if (how == 1) StatsUpdateTimedLists(u, Roll(2) ? 0 : Roll(8));
        if (how == 2) StatsRemoveListsOnDeath(u);
        break;
      }
      case 12:
        UnitClearStatesOnDeath(u, Roll(2));
        StatsRemoveListsOnDeath(u);
        StatsClampVitals(u);
        break;
      case 13:
        UnitSetState(u, AnyState(), Roll(2));
        break;
      case 14: {
        // A unit leaves; one of its type takes its place.
        auto at = std::find(m_units.begin(), m_units.end(), u);
        // Read before the free, after which u is dangling. The slot is refilled straight away, and
        // NewUnit does not look at m_units in between.
        u32 type = u->eType;
        UnitFree(u, __FILE__, __LINE__);
        *at = NewUnit(type);
        break;
      }
      case 15:
        if (Roll(2)) {
          StatsListClearEntries(u->pStatList);
        } else {
          StatsClearOverlayList(u);
        }
        break;
      default:
        break;
    }
  }

  // ---- the rebuilt tree ----

  static bool Plain(i32 stat) {
    // Picks the stats that Check compares: those with a record that are neither member nor target
    // of an op. A stat with only nOp set is still compared.
    const ItemStatCostRecord* r = DataTablesGetItemStatCostRecord(stat);
    return r && !r->nOpMember && !r->nOpTarget;
  }

  // A copy of u's list and everything under it, built from the own entries.
  Unit* Mirror(Unit* u, std::vector<Unit*>* made) {
    Unit* m = UnitAlloc(nullptr, u->eType, __FILE__, __LINE__);
    m->dwUnitId = u->dwUnitId;
    m->dwClassId = u->dwClassId;
    // Recorded at once, nested units included, so that Check can free the whole mirror from one
    // vector.
    made->push_back(m);
    StatsAllocUnitList(m, StatsListGetFlags(u->pStatList), nullptr, nullptr, __FILE__, __LINE__);
    for (const StatEntry& e : Own(u->pStatList)) StatsListSetStatValue(m->pStatList, e.wStatId, e.nValue, e.wLayer);
    // The live chains are only walked; the copies are linked under m, so the walk is not
    // disturbed.
    for (i32 inactive = 0; inactive < 2; ++inactive) {
      for (StatList* c = StatsListGetFirstChild(u->pStatList, inactive); c; c = StatsListGetNext(c)) {
        const u32 flags = StatsListGetFlags(c);
        // A list whose damage is held back in the live tree is linked without being applied, to
        // give the mirror the same totals.
        const i32 apply = (flags & STATLIST_DAMAGE_HELD) ? 0 : 1;
        StatList* copy;
        if (flags & STATLIST_UNIT) {
          // An item's list is rebuilt through its owner unit, so its own children come along by
          // recursion. The remove callbacks of plain lists are not copied.
          copy = Mirror(StatsListGetOwnerUnit(c), made)->pStatList;
          StatsListSetFlags(copy, flags & (STATLIST_INACTIVE | STATLIST_DAMAGE_HELD), 1);
        } else {
          copy = StatsAllocList(nullptr, flags, StatsListGetExpireFrame(c), StatsListGetOwnerType(c),
                                StatsListGetOwnerId(c), __FILE__, __LINE__);
          StatsListSetState(copy, StatsListGetState(c));
          for (const StatEntry& e : Own(c)) StatsListSetStatValue(copy, e.wStatId, e.nValue, e.wLayer);
        }
        StatsListLinkToUnit(m, copy, apply);
      }
    }
    return m;
  }

  bool Check(std::string* why) {
    for (Unit* u : m_units) {
      std::vector<Unit*> made;
      Unit* m = Mirror(u, &made);
      // Pairs the live total with the rebuilt one. A key found on one side only leaves 0 on the
      // other, so a missing entry equals a total of 0, while 5 against a missing entry is a
      // mismatch.
      std::map<u32, std::pair<i32, i32>> seen;
      for (const StatEntry& e : Totals(u)) seen[StatEntryKey(e)].first = e.nValue;
      for (const StatEntry& e : Totals(m)) seen[StatEntryKey(e)].second = e.nValue;
      bool ok = true;
      for (const auto& [key, values] : seen) {
        // The key has the stat in its high 16 bits and the layer in the low ones: 0x001F0002 is
        // stat 31, layer 2.
        if (!Plain(static_cast<i32>(key >> 16)) || values.first == values.second) continue;
        *why = Format("unit %u %u stat %u layer %u total %d, rebuilt %d", u->eType, u->dwUnitId, key >> 16,
                      key & 0xFFFF, values.first, values.second);
        // Both trees are dumped here because the rebuilt one is freed just below.
        if (std::getenv("VQRULES_SOAK_TRACE")) *why += "\n" + DumpUnitStats(u) + "rebuilt:\n" + DumpUnitStats(m);
        ok = false;
        // Leaves the loop rather than the function, so that the mirror is freed after a mismatch
        // too.
        break;
      }
      for (Unit* x : made) UnitFree(x, __FILE__, __LINE__);
      if (!ok) return false;
    }
    return true;
  }

  SoakOptions m_options;
  // Borrowed, not copied: the caller's bytes must outlive the run.
  const u8* m_bytes;
  std::size_t m_size;
  // The next unread byte; it moves by two a roll.
  std::size_t m_at = 0;
  bool m_done = false;
  SeedRecord m_seed;
  std::vector<i32> m_stats;
  std::vector<Unit*> m_units;
  u32 m_nextId = 0;
  u64 m_changes = 0;
};

}  // namespace

bool StatsSoak(const SoakOptions& options, std::string* dump, std::string* why) {
  Soak soak(options);
  return soak.Run(dump, why);
}

// Default options leave check off, so the trees are compared after the last step only, and the
// dump is dropped. bytes must not be null, since null selects the seeded mode.
bool StatsSoakBytes(const u8* bytes, std::size_t size, std::string* why) {
  SoakOptions o;
  std::string dump;
  Soak soak(o, bytes, size);
  return soak.Run(&dump, why);
}

}  // namespace vqrules

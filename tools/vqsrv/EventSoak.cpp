/*
 * Drives the game's timed events with chosen steps and keeps a model of what the event manager
 * should hold. Op picks a step, applies it to the manager and to the model, and then Check
 * compares their lists. During a frame the manager calls handlers that lead back into Run, where
 * Advance names the record the model expects next, and Act may change events while they are being
 * walked. Each record carries its model id in its second argument, which is how the two sides are
 * matched.
 */
#include "EventSoak.h"

#include <algorithm>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "UnitScript.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqsrv {

namespace {

constexpr u32 kMaxUnits = 16;
constexpr u32 kMaxEvents = 200;
// Farther than the 64 slots reach, so a slot can hold records for several frames: those due at 70
// and at 134 both lie in slot 6.
constexpr u32 kFarthest = 200;  // frames ahead an add may ask for
// Class numbers in the order a frame runs them. Advance follows this order, so it has to agree
// with the manager's.
constexpr u32 kRunOrder[EVENT_CLASSES] = {2, 0, 1, 3, 4};
// Indexed by unit type; types 2 and 3 trade places. As class 2 runs first, a frame starts with the
// events of type 3 units, then types 0, 1, 2 and 4.
constexpr i32 kClassOfType[5] = {0, 1, 3, 2, 4};

// Which handler a record runs: the class's default one (a stand-in that
// reports), or one of two callbacks.
enum Handler : u8 { kDefault, kCallbackA, kCallbackB };
// Indexed by Handler, as kCallbacks is; the three must keep one order.
const char* const kHandlerName[] = {"default", "a", "b"};

// The model's copy of one added event, kept in m_records under its id, while the id also stands in
// one of the model's lists.
struct ModelRecord {
  Unit* unit = nullptr;  // null once freed while it ran
  i32 cls = 0;
  i32 type = 0;
  i32 frame = 0;  // -1 for every-frame records
  u32 arg1 = 0;
  Handler handler = kDefault;
  // Set when the record is removed during its own run; FinishCurrent then drops it.
  bool removeLater = false;
  // The manager's record, owned by the game. Matches compares it with the model before RemoveOne
  // hands it back.
  TimedEventRecord* real = nullptr;
  // The id's place in its list. List iterators survive inserts and erases of other elements, so a
  // record can be unlinked without a search.
  std::list<u64>::iterator at;
};

class Soak;
// The callbacks get no context pointer and find the soak here, so one thread can have one Soak at
// a time.
thread_local Soak* tSoak = nullptr;

// The event types whose players' default handler is still a reporting
// stand-in: none now that the trade has its step.
bool PlayerDefaultReports(i32) { return false; }

// The event types whose monsters' default handler is still a reporting
// stand-in: none now that the memory event forgets the remembered target.
bool MonsterDefaultReports(i32) { return false; }

// The event types whose objects' default handler only reports: those the
// object event table has no handler for yet, and those past it.
bool ObjectDefaultReports(i32 type) {
  // The range tests come first, as types past the table are also asked about and must not index
  // it.
  return type < 0 || type >= OBJECT_EVENT_TYPES || !ObjectEventHandlerTable[type];
}

// Declared ahead because kCallbacks needs their addresses and Soak needs kCallbacks, while their
// bodies need the whole Soak class.
void CallbackA(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
void CallbackB(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
// The default handler is a null callback, which is also what Check expects to find in such a
// record.
constexpr EventCallback kCallbacks[] = {nullptr, CallbackA, CallbackB};

// Holds the game, the units and the model. Steps run from Op; handlers enter through Run while
// Frame is on the stack.
class Soak {
 public:
  // Collects the enabled monster classes for NewUnit, then hooks in both ways a handler can
  // report: tSoak for the callbacks and the reporter for the default handlers.
  Soak(Chooser& chooser, bool keepLog) : m_game(m_world.Game()), m_chooser(chooser), m_keepLog(keepLog) {
    for (i32 c = 0; c < sgtDataTables.nNumMonStats; ++c) {
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
      if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ENABLED))) m_monsterClasses.push_back(c);
    }
    tSoak = this;
    EventSetStandInReporter(&Soak::Reported, this);
  }
  // The hooks go first, so removing the units cannot report into a soak that is going away. The
  // game is still there, since members are destroyed after this body.
  ~Soak() {
    EventSetStandInReporter(nullptr, nullptr);
    tSoak = nullptr;
    for (Unit* u : m_units) SUnitRemove(m_game, u);
    m_units.clear();
  }

  void Op() {
    ++result.ops;
    // Out of 100: 6 new units, 3 frees, 41 adds, 8, 6, 4 and 2 for the four removals, and 30
    // frames. With no units the pick becomes a new unit, which keeps the free from choosing out of
    // an empty list.
    const u32 pick = m_chooser.Next(100);
    if (pick < 6 || m_units.empty()) NewUnit();
    else if (pick < 9) FreeUnit(m_units[m_chooser.Next(static_cast<u32>(m_units.size()))], false);
    else if (pick < 50) Add(false);
    else if (pick < 58) RemoveOne();
    else if (pick < 64) RemoveOfType();
    else if (pick < 68) RemoveByCallback();
    else if (pick < 70) RemoveAll();
    else Frame();
    // Runs after the step is over, so no record is halfway through its handler when the lists are
    // compared.
    Check();
  }

  // Called once for each handler the manager runs. It closes the previous record, asks the model
  // which one comes now, compares, and then lets the handler act.
  void Run(Handler handler, Unit* unit, i32 type, u32 arg1, u32 arg2) {
    if (!m_inFrame) return Mismatch("a handler ran outside a frame");
    // The manager does not report the end of a handler, so the start of the next one serves as
    // that sign.
    FinishCurrent();
    const std::optional<u64> expected = Advance();
    if (!expected) return Mismatch("run " + Describe(unit, type, arg1, arg2) + " the model does not expect");
    // Set before the comparison, so the model counts the record as run even when the details
    // differ.
    m_current = expected;
    const ModelRecord& r = m_records.at(*expected);
    // The id in arg2 shows that the right record runs; the other tests show that it kept its
    // contents.
    if (arg2 != *expected || arg1 != r.arg1 || type != r.type || unit != r.unit || handler != r.handler)
      return Mismatch("run " + Describe(unit, type, arg1, arg2) + " by " + kHandlerName[handler] + ", the model runs " +
                      std::to_string(*expected) + " by " + kHandlerName[r.handler]);
    Log("run " + std::to_string(m_game->nFrame) + " " + Describe(unit, type, arg1, arg2));
    Act(*expected);
  }

  // The reporter takes a plain function and a pointer; the pointer is the soak given at
  // construction.
  static void Reported(void* self, KGAMEDATA*, Unit* unit, i32 type, u32 arg1, u32 arg2) {
    static_cast<Soak*>(self)->Run(kDefault, unit, type, arg1, arg2);
  }

  SoakResult result;

 private:
  // ---- the steps ----

  void NewUnit() {
    // At the limit the step does nothing, though it still counts as an op.
    if (m_units.size() >= kMaxUnits) return;
    static constexpr u32 kTypes[] = {UNIT_PLAYER, UNIT_MONSTER, UNIT_OBJECT, UNIT_MISSILE, UNIT_ITEM};
    const u32 type = kTypes[m_chooser.Next(5)];
    i32 cls = 0;
    if (type == UNIT_PLAYER) cls = static_cast<i32>(m_chooser.Next(7));
    if (type == UNIT_MONSTER) {
      if (m_monsterClasses.empty()) return;
      cls = m_monsterClasses[m_chooser.Next(static_cast<u32>(m_monsterClasses.size()))];
    }
    // Made without a room, since events need only the unit itself.
    Unit* u = SUnitCreate(m_game, type, cls, 0, 0, nullptr, 0, 0, 0);
    if (!u) return Mismatch("a unit of type " + std::to_string(type) + " was refused");
    m_units.push_back(u);
    Log("new " + std::to_string(type) + " " + std::to_string(u->dwUnitId));
  }

  // Frees the unit (inside a frame: its own handler does).
  void FreeUnit(Unit* u, bool fromHandler) {
    // Logged first, because the type and id are read from the unit. The removal comes last, and
    // the pointer is dead after it.
    Log(std::string(fromHandler ? "  frees " : "free ") + std::to_string(u->eType) + " " + std::to_string(u->dwUnitId));
    ModelRemoveUnit(u);
    m_units.erase(std::find(m_units.begin(), m_units.end(), u));
    SUnitRemove(m_game, u);
  }

  // An add on a random unit: slot events up to 200 frames ahead (or in the
  // past, which the manager moves to the next frame), every-frame events,
  // types past the table.
  void Add(bool fromHandler, i32 frame = 0, bool frameGiven = false) {
    // The limit keeps each Check short; an add beyond it is skipped.
    if (m_units.empty() || m_records.size() >= kMaxEvents) return;
    Unit* u = m_units[m_chooser.Next(static_cast<u32>(m_units.size()))];
    // One time in twenty the type is one of the three just past the table, which the manager must
    // refuse.
    const i32 type = m_chooser.Next(20) == 0 ? static_cast<i32>(EVENT_TYPES + m_chooser.Next(3))
                                              : static_cast<i32>(m_chooser.Next(EVENT_TYPES));
    // Small values, so that removals by argument often hit; 0 there stands for any argument.
    const u32 arg1 = m_chooser.Next(4);
    auto handler = static_cast<Handler>(m_chooser.Next(3));
    // A player's or monster's default handler only reports for the types
    // still waiting for their code; the others run the modes or nothing, and
    // an item's runs its own table, which refuses types it has no row for, and
    // a missile's frame event removes a missile whose frames are spent, so
    // such events take a callback.
    const bool playerOwn = (u->eType == UNIT_PLAYER && !PlayerDefaultReports(type)) ||
                           (u->eType == UNIT_MONSTER && !MonsterDefaultReports(type)) || u->eType == UNIT_ITEM ||
                           (u->eType == UNIT_OBJECT && !ObjectDefaultReports(type)) ||
                           (u->eType == UNIT_MISSILE && type == MISSILE_FRAME_EVENT);
    if (playerOwn && handler == kDefault) handler = kCallbackA;
    // One in ten is every-frame, one in ten every-frame through EventAdd, one in ten now or up to
    // four frames back, and the other seven 1 to 200 frames ahead.
    const u32 how = m_chooser.Next(10);
    bool every = false, dropCallback = false;
    if (!frameGiven) {
      if (how == 0) {
        every = true;
      } else if (how == 1) {
        every = dropCallback = true;  // EventAdd with frame -1 drops the callback
      } else if (how == 2) {
        frame = m_game->nFrame - static_cast<i32>(m_chooser.Next(5));
      } else {
        frame = m_game->nFrame + 1 + static_cast<i32>(m_chooser.Next(kFarthest));
      }
    }
    // A past frame that comes out as -1 is an every-frame event like any other.
    if (!every && frame == EVENT_EVERY_FRAME) every = dropCallback = true;
    // Dropping the callback would leave the default handler, which these units must not get here.
    if (playerOwn) dropCallback = false;
    // Ids start at 1 and are not reused, so 0 can mean "no record" in Act. A refused add uses up
    // its id too.
    const u64 id = m_nextId++;
    const u32 arg2 = static_cast<u32>(id);
    TimedEventRecord* real;
    if (every && dropCallback) {
      real = EventAdd(type, EVENT_EVERY_FRAME, m_game, u, kCallbacks[handler], arg1, arg2);
      // The model follows what the manager keeps: the callback passed in was dropped, so the
      // default handler will run.
      handler = kDefault;
    } else if (every) {
      real = handler == kDefault ? EventAddEveryFrameToUnit(m_game, u, type, arg1, arg2)
                                 : EventAddEveryFrameWithCallback(m_game, u, type, kCallbacks[handler], arg1, arg2);
    } else {
      real = handler == kDefault ? EventAddToUnit(m_game, u, type, frame, arg1, arg2)
                                 : EventAddWithCallback(m_game, u, type, frame, kCallbacks[handler], arg1, arg2);
    }
    std::ostringstream o;
    o << (fromHandler ? "  adds " : "add ") << id << " unit " << u->eType << ' ' << u->dwUnitId << " type " << type
      << " frame " << (every ? -1 : frame) << " a1 " << arg1 << ' ' << kHandlerName[handler];
    Log(o.str());
    // A refused type must give no record, and the model stays as it was.
    if (type >= static_cast<i32>(EVENT_TYPES)) {
      if (real) Mismatch("type " + std::to_string(type) + " was added");
      return;
    }
    if (!real) return Mismatch("add " + std::to_string(id) + " gave no record");
    ModelRecord r;
    r.unit = u;
    r.cls = kClassOfType[u->eType];
    r.type = type;
    r.frame = every ? EVENT_EVERY_FRAME : frame;
    r.arg1 = arg1;
    r.handler = handler;
    r.real = real;
    std::list<u64>* list;
    if (every) {
      list = &m_every[r.cls];
      // Every-frame records go in at the front and slot records at the end. The difference decides
      // the run order, and Check compares the lists in order.
      r.at = list->insert(list->begin(), id);
    } else {
      // The manager was given the frame as chosen; here the model makes the same move. At frame
      // 100 an add for 97 becomes 101, in slot 101 % 64 = 37.
      if (r.frame <= m_game->nFrame) r.frame = m_game->nFrame + 1;
      list = &m_slots[r.cls][static_cast<u32>(r.frame) % EVENT_SLOTS];
      r.at = list->insert(list->end(), id);
    }
    m_records.emplace(id, r);
  }

  void RemoveOne() {
    if (m_records.empty()) return;
    auto it = m_records.begin();
    std::advance(it, m_chooser.Next(static_cast<u32>(m_records.size())));
    Log("remove " + std::to_string(it->first));
    // A record that no longer matches may belong to something else, so it is reported and not
    // passed to the manager.
    if (!Matches(it->first, it->second)) return;
    EventRemove(m_game, it->second.real);
    ModelRemove(it->first);
  }

  void RemoveOfType() {
    if (m_units.empty()) return;
    Unit* u = m_units[m_chooser.Next(static_cast<u32>(m_units.size()))];
    const i32 type = static_cast<i32>(m_chooser.Next(EVENT_TYPES));
    const u32 arg1 = m_chooser.Next(4);
    Log("remove type " + std::to_string(type) + " a1 " + std::to_string(arg1) + " of " + std::to_string(u->eType) + " " +
        std::to_string(u->dwUnitId));
    EventRemoveUnitEventsOfType(m_game, u, type, arg1);
    // An argument of 0 matches whatever argument the record has.
    ModelRemoveWhere([&](const ModelRecord& r) { return r.unit == u && r.type == type && (!arg1 || r.arg1 == arg1); });
  }

  void RemoveByCallback() {
    if (m_units.empty()) return;
    Unit* u = m_units[m_chooser.Next(static_cast<u32>(m_units.size()))];
    const i32 type = static_cast<i32>(m_chooser.Next(EVENT_TYPES));
    const auto handler = static_cast<Handler>(m_chooser.Next(3));
    Log("remove type " + std::to_string(type) + " by " + kHandlerName[handler] + " of " + std::to_string(u->eType) +
        " " + std::to_string(u->dwUnitId));
    EventRemoveUnitEventsByCallback(m_game, u, type, kCallbacks[handler]);
    // For the default handler the manager is given a null callback, and the model matches the
    // records without one.
    ModelRemoveWhere([&](const ModelRecord& r) { return r.unit == u && r.type == type && r.handler == handler; });
  }

  void RemoveAll() {
    if (m_units.empty()) return;
    Unit* u = m_units[m_chooser.Next(static_cast<u32>(m_units.size()))];
    Log("remove all of " + std::to_string(u->eType) + " " + std::to_string(u->dwUnitId));
    EventRemoveAllUnitEvents(m_game, u);
    ModelRemoveUnit(u);
  }

  // Runs one frame on both sides. The model's walk is set back to the start before the manager is
  // called, as Run moves it on from inside that call.
  void Frame() {
    m_game->nFrame += 1;
    Log("frame " + std::to_string(m_game->nFrame));
    m_order = 0;
    m_phase = 0;
    m_listOpen = false;
    m_next.reset();
    m_current.reset();
    m_inFrame = true;
    EventRunFrame(m_game);
    m_inFrame = false;
    // The last handler has no successor to close its record, so it is done here.
    FinishCurrent();
    // Whatever the model still wants to run is an event the manager left out.
    if (const std::optional<u64> left = Advance())
      Mismatch("the model runs " + std::to_string(*left) + " in frame " + std::to_string(m_game->nFrame) +
               " after the last run");
  }

  // What a running handler does: nothing, removes itself or the record run
  // next, adds events for this frame (which go to the next) or the next, or
  // 64 frames on (the slot being walked), or frees its unit.
  void Act(u64 id) {
    ModelRecord& r = m_records.at(id);
    // Six of the twelve outcomes do nothing, so runs that change the lists mix with plain ones.
    switch (m_chooser.Next(12)) {
      case 0:
        Log("  removes itself");
        EventRemove(m_game, r.real);
        ModelRemove(id);
        break;
      case 1: {
        // The manager's own place in the walk. It must point at the record the model has in
        // m_next, with 0 for the end on both sides, before that record is removed.
        TimedEventRecord* next = m_game->pEvents->pIterator;
        const u64 realNext = next ? next->dwArg2 : 0;
        if (realNext != (m_next ? *m_next : 0))
          return Mismatch("the run goes on with " + std::to_string(realNext) + ", the model with " +
                          std::to_string(m_next ? *m_next : 0));
        if (!next) break;
        Log("  removes " + std::to_string(realNext));
        EventRemove(m_game, next);
        ModelRemove(realNext);
        break;
      }
      case 2:
        Add(true, m_game->nFrame, true);
        break;
      case 3:
        Add(true, m_game->nFrame + 1, true);
        break;
      case 4:
        // Lands in the slot now being walked but is due a full turn later, so the walk has to pass
        // over it.
        Add(true, m_game->nFrame + static_cast<i32>(EVENT_SLOTS), true);
        break;
      case 5:
        if (r.unit) FreeUnit(r.unit, true);
        break;
      default:
        break;
    }
  }

  // ---- the model ----

  std::list<u64>& ListOf(const ModelRecord& r) {
    return r.frame == EVENT_EVERY_FRAME ? m_every[r.cls] : m_slots[r.cls][static_cast<u32>(r.frame) % EVENT_SLOTS];
  }

  // Takes a record out of the model at once. If the walk was about to reach it, the walk moves to
  // the one behind: with 4, 7, 9 and m_next at 7, erasing 7 leaves m_next at 9.
  void Erase(u64 id) {
    ModelRecord& r = m_records.at(id);
    std::list<u64>& list = ListOf(r);
    if (m_next && *m_next == id) {
      auto after = std::next(r.at);
      m_next = after == list.end() ? std::nullopt : std::optional<u64>(*after);
    }
    list.erase(r.at);
    m_records.erase(id);
  }

  // A running record is removed when its handler returns.
  void ModelRemove(u64 id) {
    // The record in progress stays, because FinishCurrent and the rest of its handler still look
    // it up.
    if (m_current && *m_current == id) m_records.at(id).removeLater = true;
    else Erase(id);
  }

  template <typename F>
  void ModelRemoveWhere(F match) {
    // Ids are gathered first, since erasing from the map while looping over it would break the
    // loop.
    std::vector<u64> ids;
    for (const auto& [id, r] : m_records)
      if (match(r)) ids.push_back(id);
    for (u64 id : ids) ModelRemove(id);
  }

  void ModelRemoveUnit(Unit* u) {
    ModelRemoveWhere([&](const ModelRecord& r) { return r.unit == u; });
    // A running record outlives its unit until its handler ends. Clearing the pointer keeps it
    // from matching a later unit at the same address.
    if (m_current && m_records.count(*m_current) && m_records.at(*m_current).unit == u)
      m_records.at(*m_current).unit = nullptr;
  }

  void FinishCurrent() {
    if (!m_current) return;
    const u64 id = *m_current;
    // Cleared first, so from here on the model has no running record.
    m_current.reset();
    if (!m_records.count(id)) return;
    const ModelRecord& r = m_records.at(id);
    // A slot record runs once and goes; an every-frame record stays unless its handler had it
    // removed.
    if (r.frame != EVENT_EVERY_FRAME || r.removeLater) Erase(id);
  }

  // The record the frame runs next: each class in run order, its every-frame
  // list, then its slot list, whose records due another frame are passed.
  std::optional<u64> Advance() {
    // The walk's state lives in members, so each call goes on where the last one stopped. No value
    // means the frame has nothing more to run.
    while (m_order < EVENT_CLASSES) {
      const u32 cls = kRunOrder[m_order];
      // A list's head is read once, on opening. A record put in front of it later in the walk is
      // not seen this frame.
      if (!m_listOpen) {
        std::list<u64>& list = m_phase == 0 ? m_every[cls] : m_slots[cls][static_cast<u32>(m_game->nFrame) % EVENT_SLOTS];
        m_next = list.empty() ? std::nullopt : std::optional<u64>(list.front());
        m_listOpen = true;
      }
      while (m_next) {
        const u64 id = *m_next;
        const ModelRecord& r = m_records.at(id);
        std::list<u64>& list = ListOf(r);
        auto after = std::next(r.at);
        // Moved on before the id is returned, so the handler may remove its own record without
        // breaking the walk.
        m_next = after == list.end() ? std::nullopt : std::optional<u64>(*after);
        if (r.frame == EVENT_EVERY_FRAME || r.frame == m_game->nFrame) return id;
      }
      m_listOpen = false;
      // Phase 0 is the every-frame list and phase 1 the slot list; after both, the next class
      // begins.
      if (++m_phase == 2) {
        m_phase = 0;
        ++m_order;
      }
    }
    return std::nullopt;
  }

  // ---- checks ----

  bool Matches(u64 id, const ModelRecord& r) {
    const TimedEventRecord* e = r.real;
    if (e->dwArg2 == id && e->nType == r.type && e->pUnit == r.unit && e->wFlags != EVENT_FLAGS_FREE) return true;
    Mismatch("record " + std::to_string(id) + " is not the model's");
    return false;
  }

  // The manager's lists equal the model's, record by record; every record
  // names a live unit; each unit's own list holds exactly its records.
  void Check() {
    const EventManager* m = m_game->pEvents;
    const std::set<Unit*> live(m_units.begin(), m_units.end());
    std::map<Unit*, u32> perUnit;
    // Steps through a manager list and a model list together, so an extra, a lacking or a
    // misplaced record each shows. It stops at the first difference in a list.
    auto compare = [&](const TimedEventRecord* e, const std::list<u64>& list, const char* what) {
      auto it = list.begin();
      for (; e; e = e->pNext, ++it) {
        if (it == list.end()) return Mismatch(std::string(what) + " holds more records than the model");
        const ModelRecord& r = m_records.at(*it);
        if (e->dwArg2 != *it || e->nType != r.type || e->nFrame != r.frame || e->dwArg1 != r.arg1 ||
            e->pfnCallback != kCallbacks[r.handler])
          return Mismatch(std::string(what) + " holds " + std::to_string(e->dwArg2) + " where the model has " +
                          std::to_string(*it));
        if (!e->pUnit || !live.count(e->pUnit))
          return Mismatch("record " + std::to_string(e->dwArg2) + " is left for a freed unit");
        ++perUnit[e->pUnit];
      }
      if (it != list.end()) Mismatch(std::string(what) + " lacks the model's " + std::to_string(*it));
    };
    for (u32 c = 0; c < EVENT_CLASSES; ++c) {
      compare(m->apEveryFrame[c], m_every[c], "an every-frame list");
      for (u32 s = 0; s < EVENT_SLOTS; ++s) compare(m->apHeads[c][s], m_slots[c][s], "a slot list");
    }
    // Counts each unit's own chain against the records found above, which catches a record linked
    // in one place but not the other.
    for (Unit* u : m_units) {
      u32 n = 0;
      for (const TimedEventRecord* e = u->pTimedEvents; e; e = e->pUnitNext) ++n;
      if (n != perUnit[u]) Mismatch("a unit's own list holds " + std::to_string(n) + " records");
    }
    if (!m_units.empty() && !m_records.empty()) {
      Unit* u = m_units[m_chooser.Next(static_cast<u32>(m_units.size()))];
      const i32 type = static_cast<i32>(m_chooser.Next(EVENT_TYPES));
      // 0 stands for no such record. Every-frame records have frame -1 and are left out: among
      // 130, 75 and -1 the answer is 75.
      i32 best = 0;
      for (const auto& [id, r] : m_records)
        if (r.unit == u && r.type == type && r.frame > 0 && (best == 0 || r.frame < best)) best = r.frame;
      if (EventGetNextFrameOfType(u, type) != best) Mismatch("the next frame of a type differs");
    }
  }

  void Mismatch(const std::string& why) {
    // Counts each mismatch but keeps the text of the first, as later ones may just follow from it.
    if (!result.mismatches++) result.firstMismatch = "op " + std::to_string(result.ops) + ": " + why;
    Log("MISMATCH " + why);
  }

  void Log(const std::string& line) {
    if (m_keepLog) result.log += line + "\n";
  }

  static std::string Describe(Unit* unit, i32 type, u32 arg1, u32 arg2) {
    std::ostringstream o;
    o << UnitGetType(unit) << ' ' << UnitGetId(unit) << ' ' << type << ' ' << arg1 << ' ' << arg2;
    return o.str();
  }

  // Declared before m_game, which is read from it: members are built in this order.
  UnitWorld m_world;
  KGAMEDATA* m_game;
  Chooser& m_chooser;
  bool m_keepLog;
  std::vector<i32> m_monsterClasses;
  std::vector<Unit*> m_units;
  std::map<u64, ModelRecord> m_records;
  u64 m_nextId = 1;
  std::list<u64> m_every[EVENT_CLASSES];
  std::list<u64> m_slots[EVENT_CLASSES][EVENT_SLOTS];
  bool m_inFrame = false;
  // This and the fields below are the model's place in the frame: an index into kRunOrder, not a
  // class number.
  u32 m_order = 0;
  u32 m_phase = 0;
  bool m_listOpen = false;
  // The record to look at next, kept in step with the manager's iterator; empty at the end of a
  // list.
  std::optional<u64> m_next;
  // The record whose handler is running, or ran last and is not closed yet.
  std::optional<u64> m_current;
};

void CallbackA(KGAMEDATA*, Unit* unit, i32 type, u32 arg1, u32 arg2) { tSoak->Run(kCallbackA, unit, type, arg1, arg2); }
void CallbackB(KGAMEDATA*, Unit* unit, i32 type, u32 arg1, u32 arg2) { tSoak->Run(kCallbackB, unit, type, arg1, arg2); }

}  // namespace

// Takes its choices from the seed and stops after the asked number of ops; mismatches do not end
// the run early.
SoakResult RunEventSoak(const EventSoakOptions& options) {
  RandomChooser chooser(options.seed);
  Soak soak(chooser, options.keepLog);
  while (soak.result.ops < options.ops) soak.Op();
  return soak.result;
}

// The same soak with the caller's choices, ending when they run out or at maxOps. The chooser is
// held by reference and must outlive the call.
SoakResult RunEventChosen(Chooser& chooser, u32 maxOps) {
  Soak soak(chooser, false);
  while (!chooser.Done() && soak.result.ops < maxOps) soak.Op();
  return soak.result;
}

}  // namespace vqsrv

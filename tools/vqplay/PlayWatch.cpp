/*
 * Turns what happens in a running game into one-line text events for a single output function.
 * Install sets that function and hooks the callbacks for kills, item popups, waypoint travel and
 * the quest log, which report as they are called. The rest is polled: OnStep compares the client's
 * present state with gSeen, prints the differences and stores the new state. Install has to come
 * first, since without an output OnStep does nothing.
 */
#include "PlayWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/hireportraits.h"
#include "VqClient/UI/invpopup.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UI/showitems.h"
#include "VqClient/UI/useitem.h"
#include "VqClient/UI/waypoints.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Hireling.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/UNIT/SUnitDmg.h"

namespace playwatch {
namespace {

constexpr i32 kStatSkillPoints = 5;

// Atomic because OnKill reads it on the server's thread while Install may be storing a new value.
std::atomic<LineOut> gOut{nullptr};

void Line(const char* line) {
  // Loaded once, so the pointer tested is the pointer called even if Install clears it in between.
  if (LineOut out = gOut.load()) out(line);
}

// On the server's thread, inside the death code.
void OnKill(KGAMEDATA*, Unit* victim, Unit* killer, Unit* missile) {
  char line[160];
  int n = std::snprintf(line, sizeof(line), "kill %u:%u class %d by ", victim->eType, victim->dwUnitId,
                        victim->dwClassId);
  if (!killer) {
    std::snprintf(line + n, sizeof(line) - n, "-");
  } else if (missile) {
    std::snprintf(line + n, sizeof(line) - n, "%u:%u missile %d skill %d", killer->eType, killer->dwUnitId,
                  MissileGetClassId(missile), MissileGetSkill(missile));
  } else {
    // -1 in the line means the killer has no skill list or no skill in use.
    Skill* used = killer->pSkills ? UnitGetUsedSkill(killer) : nullptr;
    std::snprintf(line + n, sizeof(line) - n, "%u:%u attack skill %d", killer->eType, killer->dwUnitId,
                  used ? SkillsGetSkillId(used) : -1);
  }
  Line(line);
}

void OnPopup(Unit* item, u32 lines) {
  static u32 shown = 0;
  // The id is shifted by one so that 0 can mean no popup: item 0 is kept as 1. A call without an
  // item resets it, and the same item then prints again when next shown.
  const u32 id = item ? item->dwUnitId + 1 : 0;
  if (id == shown) return;
  shown = id;
  if (!item) return;
  char line[64];
  std::snprintf(line, sizeof(line), "popup item %u lines %u", item->dwUnitId, lines);
  Line(line);
}

// The client's state as of the last step. -1 and ~0u mean not seen yet, which lets the first step
// take gold and skill points as a baseline without reporting a gain or a spend.
struct Seen {
  i32 level = -1;
  // Ids and not pointers, as a unit may be gone by the next step.
  std::set<u32> onGround;
  i32 gold = -1;
  bool inventoryOpen = false;
  bool waypointOpen = false;
  u32 portraitId = ROSTER_NO_ID;
  u32 portraitLife = ~0u;
  i32 points = -1;
  std::map<i32, i32> skillLevels;
  bool hireListOpen = false;
  u32 itemUseMode = ~0u, itemUseState = ~0u;
  u32 labels = 0;
  bool labelsOverlap = false;
  std::vector<KeyBindingRecord> keys;
};
Seen gSeen;

Unit* Holder(Unit* item) {
  InventoryNode* node = INVENTORYGetItemNode(item);
  return node && INVENTORYIsValid(node->inventory) ? node->inventory->owner : nullptr;
}

void WatchItems(Unit* player) {
  std::set<u32> ground;
  // The callback captures nothing, so the list it fills is static; it outlives the call and has to
  // be cleared first.
  static std::vector<Unit*> items;
  items.clear();
  ClientUnitRowForEach(ClientUnitTableRow(UNIT_ITEM), [](Unit* u) { items.push_back(u); });
  for (Unit* u : items) {
    // A pickup is an item that lay on the ground last step, no longer does, and is now in the
    // player's inventory or on the cursor. One that vanished or went to someone else prints
    // nothing.
    if (u->dwMode == ITEM_CLIENT_GROUND || u->dwMode == ITEM_CLIENT_DROPPING) {
      ground.insert(u->dwUnitId);
    } else if (gSeen.onGround.count(u->dwUnitId) && (Holder(u) == player || GetCursorItem() == u)) {
      char line[64];
      std::snprintf(line, sizeof(line), "pickup item %u class %d", u->dwUnitId, u->dwClassId);
      Line(line);
    }
  }
  // Replaced only after the loop, which still reads last step's set.
  gSeen.onGround = std::move(ground);
  const i32 gold = StatsGetUnitStat(player, STATS_GOLD, 0);
  // A rise from 100 to 140 prints pickup gold 40 total 140; a fall is only remembered.
  if (gSeen.gold >= 0 && gold > gSeen.gold) {
    char line[64];
    std::snprintf(line, sizeof(line), "pickup gold %d total %d", gold - gSeen.gold, gold);
    Line(line);
  }
  gSeen.gold = gold;
}

void WatchInventory(Unit* player) {
  const bool open = GetUIStateUnchecked(UIStateInventory) != 0;
  if (open && !gSeen.inventoryOpen) {
    Line("inventory open");
    static std::vector<Unit*> items;
    items.clear();
    ClientUnitRowForEach(ClientUnitTableRow(UNIT_ITEM), [](Unit* u) { items.push_back(u); });
    // Sorted by id, so the listing doesn't depend on the order of the unit table.
    std::sort(items.begin(), items.end(), [](const Unit* a, const Unit* b) { return a->dwUnitId < b->dwUnitId; });
    for (Unit* u : items) {
      // Only the grid's cells: worn items and the belt's are not in one.
      if (Holder(u) != player || u->dwMode != 0 || ITEMSDataGetPage(u) != 0) continue;
      char line[80];
      std::snprintf(line, sizeof(line), "inventory item %u class %d cell %d %d", u->dwUnitId, u->dwClassId,
                    INVENTORYItemStaticX(u), INVENTORYItemStaticY(u));
      Line(line);
    }
  }
  gSeen.inventoryOpen = open;
}

void WatchWaypoints() {
  const bool open = GetUIStateUnchecked(UIStateWaypoints) != 0;
  if (open && !gSeen.waypointOpen) {
    i32 usable = 0;
    const i32 entries = WaypointGetEntries(nullptr, &usable);
    char line[96];
    std::snprintf(line, sizeof(line), "waypoint open %u act %u entries %d usable %d", WaypointGetObjectId(),
                  WaypointGetActTab(), entries, usable);
    Line(line);
  }
  gSeen.waypointOpen = open;
}

// The hireling's portrait as the row draws it, once per change of its life.
void WatchHireling(Unit* player) {
  i32 x = -1;
  HireGetHirelingPlace(&x, nullptr);
  // x stays -1 unless a place is given, so a portrait that isn't drawn counts as none; when it
  // shows again, it prints even with its life unchanged.
  const bool shown = GetUIStateUnchecked(UIStateHireList) != 0 && x >= 0;
  const u32 id = shown ? RosterFindPetId(player, ROSTER_PET_HIRELING, 0) : ROSTER_NO_ID;
  const u32 life = id == ROSTER_NO_ID ? ~0u : RosterPetGetLifePercent(id);
  if (id != ROSTER_NO_ID && (id != gSeen.portraitId || life != gSeen.portraitLife)) {
    char line[48];
    std::snprintf(line, sizeof(line), "hire portrait %u life %u", id, life);
    Line(line);
  }
  gSeen.portraitId = id;
  gSeen.portraitLife = life;
}

// The hire list's offers once as it opens: slot, the row's monster class,
// the name and the cost of the server's roll.
void WatchHireList(Unit* player) {
  const NpcInteraction* n = NpcMenuGetInteraction();
  const bool open = n->hireList != nullptr;
  if (open && !gSeen.hireListOpen) {
    const BOOL expansion = ClientIsExpansionGame() ? 1 : 0;
    for (u32 i = 0; i < NPC_HIRE_OFFERS; ++i) {
      const HirelingOffer& offer = n->offers[i];
      if (!offer.used) continue;
      const HirelingRecord* row = DataTablesGetNextHirelingByName(expansion, offer.nameId, nullptr);
      HirelingStats stats{};
      // The roll takes the act counted from 0, so an nAct of 1 passes 0. An offer without a row or
      // a roll is left out.
      if (!row || !HirelingRollStats(expansion, player, offer.seed, row->nAct - 1, ClientGetDifficulty(), &stats))
        continue;
      // Blanks and characters outside printable ASCII become underscores, so the name stays one
      // word of the line: Ab Cd gives Ab_Cd.
      std::string name;
      for (const char16_t* c = StringTableGetString(offer.nameId); c && *c; ++c)
        name += *c > 32 && *c < 127 ? static_cast<char>(*c) : '_';
      char line[96];
      std::snprintf(line, sizeof(line), "hire offer %u %d %s %d", i, row->nClass, name.c_str(), stats.nGold);
      Line(line);
    }
  }
  gSeen.hireListOpen = open;
}

void WatchItemUse() {
  const u32 mode = ItemUseGetMode(), state = ItemUseGetState();
  if (mode == gSeen.itemUseMode && state == gSeen.itemUseState) return;
  // Closed before it first opened says nothing.
  if (gSeen.itemUseState != ~0u || state != ITEM_USE_CLOSED) {
    char line[48];
    std::snprintf(line, sizeof(line), "itemuse mode %u state %u", mode, state);
    Line(line);
  }
  gSeen.itemUseMode = mode;
  gSeen.itemUseState = state;
}

// The ground labels the last frame placed while they show, and whether any
// two boxes overlap; once per change.
void WatchLabels() {
  u32 count = 0;
  const GroundLabel* l = GetUIStateUnchecked(UIStateShowItems) ? GroundLabelsGet(&count) : nullptr;
  // Without a label array the count must be 0, or the loops below would read through null.
  if (!l) count = 0;
  bool overlap = false;
  // Each pair is tested once. The comparisons are strict, so boxes that only share an edge, one
  // ending at 50 and the next starting there, don't overlap.
  for (u32 a = 0; a < count; ++a)
    for (u32 b = a + 1; b < count; ++b)
      overlap |= l[a].left < l[b].right && l[b].left < l[a].right && l[a].top < l[b].bottom && l[b].top < l[a].bottom;
  if (count != gSeen.labels || overlap != gSeen.labelsOverlap) {
    char line[40];
    std::snprintf(line, sizeof(line), "labels %u overlaps %d", count, overlap ? 1 : 0);
    Line(line);
  }
  gSeen.labels = count;
  gSeen.labelsOverlap = overlap;
}

// Each binding that changed since the last step: command, slot, key.
void WatchKeys() {
  const KeyBindingRecord* rows = KeyBindingsTable();
  // The first step copies the table as the baseline and prints nothing, so the bindings a run
  // starts with aren't reported as changes.
  if (gSeen.keys.empty()) {
    gSeen.keys.assign(rows, rows + KEY_BINDING_ROWS);
    return;
  }
  for (u32 i = 0; i < KEY_BINDING_ROWS; ++i) {
    KeyBindingRecord& was = gSeen.keys[i];
    if (was.command == rows[i].command && was.key == rows[i].key && was.slot == rows[i].slot) continue;
    char line[48];
    std::snprintf(line, sizeof(line), "key %u %u %u", rows[i].command, rows[i].slot, rows[i].key);
    Line(line);
    was = rows[i];
  }
}

void OnTravel(u32 level) {
  char line[32];
  std::snprintf(line, sizeof(line), "waypoint travel %u", level);
  Line(line);
}

void OnQuestPage(u32 act, i32 entries) {
  char line[48];
  std::snprintf(line, sizeof(line), "questlog act %u entries %d", act, entries);
  Line(line);
}
void OnQuestEntry(u32 quest, u32 status) {
  char line[40];
  std::snprintf(line, sizeof(line), "quest %u status %u", quest, status);
  Line(line);
}

// Spending shows as a fall in unspent points; the skills that are new or higher since the last
// step are then printed. Points going from 3 to 2 while skill 36 rises from 1 to 2 prints skill
// point 36 level 2 points 2.
void WatchSkills() {
  Unit* unit = GetControlUnit();
  if (!unit || !unit->pSkills) return;
  const i32 points = StatsGetUnitBaseStat(unit, kStatSkillPoints, 0);
  std::map<i32, i32> levels;
  for (Skill* s = unit->pSkills->pFirstSkill; s; s = s->pNextSkill)
    if (s->nOwnerId == -1) levels[SkillsGetSkillId(s)] = s->nSkillLevel;
  if (gSeen.points >= 0 && points < gSeen.points) {
    for (const auto& [skill, level] : levels) {
      auto was = gSeen.skillLevels.find(skill);
      if (was != gSeen.skillLevels.end() && was->second >= level) continue;
      char line[64];
      std::snprintf(line, sizeof(line), "skill point %d level %d points %d", skill, level, points);
      Line(line);
    }
  }
  gSeen.points = points;
  gSeen.skillLevels = std::move(levels);
}

}  // namespace

// A null out unhooks the callbacks. gSeen starts afresh either way, so nothing from an earlier run
// is compared with the next.
void Install(LineOut out) {
  gOut.store(out);
  gSeen = Seen();
  SUnitDmgSetKillWatcher(out ? OnKill : nullptr);
  ItemPopupSetWatcher(out ? OnPopup : nullptr);
  WaypointSetTravelWatcher(out ? OnTravel : nullptr);
  QuestLogSetWatchers(out ? OnQuestPage : nullptr, out ? OnQuestEntry : nullptr);
}

void OnStep() {
  if (!gOut.load()) return;
  Unit* player = GetPlayerUnit();
  if (!player) return;
  if (GameRoom* room = UnitGetRoom(player)) {
    const i32 level = DungeonGetLevelId(room);
    if (level != gSeen.level) {
      char line[32];
      std::snprintf(line, sizeof(line), "level enter %d", level);
      Line(line);
      gSeen.level = level;
    }
  }
  // Items come before the inventory, so a pickup is printed ahead of the listing of the same step.
  WatchItems(player);
  WatchInventory(player);
  WatchSkills();
  WatchWaypoints();
  WatchHireling(player);
  WatchHireList(player);
  WatchItemUse();
  WatchLabels();
  WatchKeys();
}

}  // namespace playwatch

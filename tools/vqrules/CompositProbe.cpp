/*
 * Dresses a throwaway unit and asks COMPOSITGetAnimName for its weapon class and name.
 * ParseAnimNameArgs fills an AnimNameOptions, and AnimNameLine turns that into a unit, places the
 * items and prints one line. Units made on the way belong to one local Units object, so an early
 * return frees them too.
 */
#include "CompositProbe.h"

#include <cstdlib>
#include <vector>

#include "InventoryProbe.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "tools/ToolArgs.h"

namespace vqrules {

namespace {

// The units of one probe, freed together, inventories first.
struct Units {
  std::vector<Unit*> all;
  u32 nextId = 1;
  // Two passes are needed: freeing an inventory unlinks the items it holds, so those items must
  // still exist then.
  ~Units() {
    for (Unit* u : all)
      if (u->pInventory) INVENTORYFree(u->pInventory);
    for (Unit* u : all) {
      if (u->eType == UNIT_ITEM) {
        ITEMSDataRelease(nullptr, u);
        UnitFreeStaticPath(u, __FILE__, __LINE__);
      }
      UnitFree(u, __FILE__, __LINE__);
    }
  }
  // The unit joins the list here, before the caller uses it, so a placement that fails later leaks
  // nothing.
  Unit* New(u32 type, i32 classId) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = nextId++;
    u->dwClassId = classId;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    all.push_back(u);
    return u;
  }
};

// The first character sits in the lowest byte: 0x20736831 gives '1', 'h', 's', then stops at the
// space and returns "1hs".
std::string Unpadded(u32 code) {
  std::string s;
  for (i32 i = 0; i < 4; ++i) {
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    if (c == ' ' || c == 0) break;
    s += c;
  }
  return s;
}

using toolargs::Number;

}  // namespace

// Options are written as they are read, so a repeated one overrides the earlier value and a
// failure leaves o partly filled.
bool ParseAnimNameArgs(const std::vector<std::string>& args, AnimNameOptions* o, std::string* why) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long a = 0;
    // Guards each ++i below; an option that lacks its value falls through to the unknown option
    // message.
    const bool more = i + 1 < args.size();
    auto fail = [&](const std::string& text) {
      *why = text;
      return false;
    };
    if (args[i] == "--type" && more) {
      if (!Number(args[++i], 0, 2, &a)) return fail("--type takes 0-2");
      o->type = static_cast<u32>(a);
    } else if (args[i] == "--class" && more) {
      if (!Number(args[++i], -0x80000000ll, 0x7FFFFFFFll, &a)) return fail("--class takes a number");
      o->classId = static_cast<i32>(a);
    } else if (args[i] == "--mode" && more) {
      if (!Number(args[++i], -0x80000000ll, 0x7FFFFFFFll, &a)) return fail("--mode takes a number");
      o->mode = static_cast<i32>(a);
    } else if (args[i] == "--wield" && more) {
      if (!Number(args[++i], 4, 5, &a)) return fail("--wield takes 4 or 5");
      o->wield = static_cast<i32>(a);
    } else if (args[i] == "--path") {
      o->path = true;
    } else if (args[i].rfind("--loc", 0) == 0 && more && Number(args[i].substr(5), 1, 12, &a)) {
      // The location is part of the option itself: "--loc4 CODE" sets body[4] and skips CODE. The
      // range 1 to 12 keeps the index inside body[13].
      o->body[a] = args[++i];
    } else {
      return fail("unknown option " + args[i]);
    }
  }
  return true;
}

bool AnimNameLine(const AnimNameOptions& o, std::string* out, std::string* why) {
  out->clear();
  if (o.type > UNIT_OBJECT) {
    *why = "--type is 0 (player), 1 (monster) or 2 (object)";
    return false;
  }
  Units units;
  Unit* unit = units.New(o.type, o.classId);
  unit->dwMode = static_cast<u32>(o.mode);
  Inventory* inventory = nullptr;
  // A class without a row forms no name: it gets no inventory to equip.
  if (o.type == UNIT_PLAYER && DataTablesGetCharStatsRecord(o.classId)) {
    StatsSetUnitStat(unit, 0, 100, 0);
    StatsSetUnitStat(unit, 2, 100, 0);
    StatsSetUnitStat(unit, 12, 99, 0);
    inventory = INVENTORYAlloc(nullptr, unit);
    for (i32 loc = 0; loc < 13; ++loc) {
      if (o.body[loc].empty()) continue;
      const i32 row = ItemRowOfCode(o.body[loc]);
      if (row < 0) {
        *why = "no item " + o.body[loc];
        return false;
      }
      Unit* item = units.New(UNIT_ITEM, row);
      ITEMSDataInit(nullptr, item);
      UnitAllocStaticPath(item, __FILE__, __LINE__);
      ITEMSSetQuality(item, ITEM_QUALITY_NORMAL);
      ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
      if (!INVENTORYPlaceItemAtBodyLoc(inventory, item, loc)) {
        *why = "cannot hold " + o.body[loc] + " at " + std::to_string(loc);
        return false;
      }
      // As the equip handlers do: the item knows where it is worn.
      ITEMSDataSetBodyLocation(item, static_cast<u8>(loc));
    }
    // With -1 the wield state stays as placement left it. The lookup must find an item, since the
    // update works from the item and not from the location.
    if (o.wield >= 0) {
      Unit* item = INVENTORYGetItemFromBodyLoc(inventory, o.wield);
      if (!item) {
        *why = "--wield " + std::to_string(o.wield) + ": nothing held there";
        return false;
      }
      INVENTORYUpdateWieldOnEquip(inventory, item);
    }
  } else {
    // A player class without a row passes through here with its codes unused, and the name call
    // below reports the failure.
    for (const std::string& code : o.body)
      if (!code.empty() && o.type != UNIT_PLAYER) {
        *why = "only players hold items";
        return false;
      }
  }
  char name[COMPOSIT_PATH_SIZE] = {};
  u32 code = 0;
  // The buffer has the path size for both kinds of name; the size passed on is the limit for the
  // kind asked for.
  const u32 size = o.path ? COMPOSIT_PATH_SIZE : COMPOSIT_ANIM_NAME_SIZE;
  if (!COMPOSITGetAnimName(unit, o.classId, o.mode, o.type, inventory, name, size, &code, o.path ? 1 : 0, 1)) {
    *why = "class " + std::to_string(o.classId) + " in mode " + std::to_string(o.mode) + " forms no name";
    return false;
  }
  *out = Unpadded(code) + " " + std::to_string(COMPOSITGetWeaponClassNumber(code)) + " " + name + "\n";
  return true;
}

}  // namespace vqrules

/*
 * Serves two subcommands that print what the item and inventory code works out about looks. One
 * dresses seeded random players and monsters in generated items and prints their graphic and
 * colour bytes, after checking the graphics against the appearance table. The other builds a
 * single item from a comma-separated spec and prints the colour byte and colour map it gets. Both
 * need the data tables loaded, and both declare the item generator before the Owners, because
 * locals are destroyed in reverse order and the wearers must go first.
 */
#include "AppearanceProbe.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "InventoryProbe.h"
#include "ItemGenProbe.h"
#include "tools/ToolArgs.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryAppearance.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemColor.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"

namespace vqrules {

namespace {

constexpr i32 kPlayerClasses = 7;
constexpr i32 kBodyLocations = 13;
// Items tried for one body location before it is left bare.
constexpr i32 kTries = 12;

// The result is always false, so a check can set its reason and return in one statement.
bool Fail(std::string* why, const std::string& text) {
  *why = text;
  return false;
}

// Reads the code from its lowest byte up and drops zero bytes and spaces: 0x20636261 gives "abc",
// and a code of 0 gives "-".
std::string CodeText(u32 code) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    if (c && c != ' ') s += c;
  }
  return s.empty() ? "-" : s;
}

// Reads exactly APPEARANCE_COMPONENTS bytes, high digit first, so 0x1f becomes "1f".
std::string Hex(const u8* bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (i32 i = 0; i < APPEARANCE_COMPONENTS; ++i) {
    s += kDigits[bytes[i] >> 4];
    s += kDigits[bytes[i] & 15];
  }
  return s;
}

// The owners of one run, freed before the generator's items: their
// inventories unlink what they hold.
struct Owners {
  std::vector<Unit*> units;
  u32 nextId = 1000000;
  Owners() = default;
  // A copy would hold the same pointers, and both destructors would free them.
  Owners(const Owners&) = delete;
  Owners& operator=(const Owners&) = delete;
  ~Owners() { FreeProbeUnits(nullptr, &units); }
  // The unit comes with the stat list and inventory that its users need at once: AppearanceDump
  // sets stats on it and Wear places items in it. It stays owned by this struct.
  Unit* New(u32 type, i32 classId) {
    Unit* u = UnitAlloc(nullptr, type, __FILE__, __LINE__);
    u->dwUnitId = nextId++;
    u->dwClassId = classId;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    INVENTORYAlloc(nullptr, u);
    units.push_back(u);
    return u;
  }
};

// Puts a random item that the rules let the unit wear at the location on it.
void Wear(GenItems& items, GenRng& r, Unit* unit, i32 location) {
  const ItemGenOptions gen;
  for (i32 t = 0; t < kTries; ++t) {
    // Each try makes a new item and advances the random stream, also when the item is then turned
    // down. Rejected items stay with the generator.
    Unit* item = ItemGenMake(items, r, gen);
    // Players must pass the full equip rules; for monsters only the item's body location is
    // checked.
    const bool fits = unit->eType == UNIT_PLAYER ? INVENTORYCanEquipAt(unit, item, location, 0) == 1
                                                 : ITEMSCheckBodyLocation(item, location) != 0;
    // Placing can still refuse an item that fits, and then the next one is tried.
    if (!fits || !INVENTORYPlaceItemAtBodyLoc(unit->pInventory, item, location)) continue;
    // The item's own location and mode are set only once the inventory has taken it. Mode 1 is
    // what AppearanceDump later looks for to tell worn items from the rest.
    ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
    item->dwMode = 1;
    INVENTORYUpdateWieldOnEquip(unit->pInventory, item);
    return;
  }
}

// A graphic byte is an index into the appearance table. APPEARANCE_NONE is skipped; index 0 and
// entries without a code are refused. A missing table is an error only if some component shows a
// graphic.
bool CheckIndexes(const u8* graphics, std::string* why) {
  const AppearanceTable* t = INVENTORYGetAppearanceTable();
  for (i32 c = 0; c < APPEARANCE_COMPONENTS; ++c) {
    const u8 g = graphics[c];
    if (g == APPEARANCE_NONE) continue;
    if (!t || g == 0 || t->entries[g].dwCode == 0)
      return Fail(why, "component " + std::to_string(c) + " shows graphic " + std::to_string(g) + ", no entry");
  }
  return true;
}

}  // namespace

bool AppearanceDump(const AppearanceOptions& o, std::string* dump, std::string* why) {
  GenItems items(nullptr);
  Owners owners;
  GenRng r(o.seed);
  const i32 monsters = sgtDataTables.nNumMonStats;
  char line[160];
  for (i32 n = 0; n < o.units; ++n) {
    // Every fourth unit a monster, the others players of every class.
    const bool monster = monsters > 0 && n % 4 == 3;
    // Units 3, 7, 11 and so on are monsters. Players take their class from n modulo 7 without a
    // roll; class 3 first appears at unit 10, as unit 3 is a monster. With no monster rows every
    // unit is a player.
    Unit* unit = monster ? owners.New(UNIT_MONSTER, static_cast<i32>(r.Below(static_cast<u32>(monsters))))
                         : owners.New(UNIT_PLAYER, n % kPlayerClasses);
    if (!monster) {
      StatsSetUnitStat(unit, 0, 200, 0);
      StatsSetUnitStat(unit, 2, 200, 0);
      StatsSetUnitStat(unit, 12, 99, 0);
    }
    // Mostly standing; now and then dead, which shows no weapon class.
    unit->dwMode = r.Chance(8) ? 0 : 1 + r.Below(4);
    // Tries locations 1 to 12; when r.Chance(3) holds, the location stays bare and no item is made
    // for it.
    for (i32 loc = 1; loc < kBodyLocations; ++loc)
      if (!r.Chance(3)) Wear(items, r, unit, loc);
    u8 graphics[APPEARANCE_COMPONENTS], colours[APPEARANCE_COMPONENTS];
    // Components that the build does not write keep APPEARANCE_NONE, which CheckIndexes passes
    // over.
    for (i32 c = 0; c < APPEARANCE_COMPONENTS; ++c) graphics[c] = colours[c] = APPEARANCE_NONE;
    INVENTORYBuildAppearance(unit, graphics, colours);
    if (!CheckIndexes(graphics, why)) return false;
    const u32 weaponClass = COMPOSITGetWeaponClass(unit, unit->pInventory, nullptr, -1, 0);
    std::snprintf(line, sizeof(line), "unit %d %s %d mode %u wclass %s\n", n, monster ? "monster" : "player",
                  unit->dwClassId, unit->dwMode, CodeText(weaponClass).c_str());
    *dump += line;
    *dump += "  graphics " + Hex(graphics) + "\n  colours  " + Hex(colours) + "\n";
    for (Unit* it = INVENTORYGetFirstItem(unit->pInventory); it; it = INVENTORYGetNextItem(it)) {
      if (it->dwMode != 1) continue;
      u8 byte = 0;
      // The return value, not the byte, tells whether there is a colour, so a colour of 0 prints
      // as "0" and not as "none".
      const bool coloured = ITEMSGetColorByte(it, &byte) != 0;
      // The temporary strings behind the c_str() calls live until the end of this statement, long
      // enough for snprintf to copy them.
      std::snprintf(line, sizeof(line), "  item %s loc %d component %d colour %s\n", CodeText(ITEMSGetCode(it)).c_str(),
                    ITEMSDataGetBodyLocation(it), ITEMSGetComponent(it),
                    coloured ? std::to_string(byte).c_str() : "none");
      *dump += line;
    }
  }
  return true;
}

namespace {

// Only its address is used, as a non-null answer from RecordMap.
const u8 kMap[256] = {};
// RecordMap is installed as a plain function pointer and can carry no state, so it leaves its
// arguments here for ColorMapLines to print.
i32 sgLastTable = -1, sgLastColour = -1;
// Stands in for the graphics front: answers one map and keeps what was asked.
const u8* RecordMap(i32 table, i32 colour) {
  sgLastTable = table;
  sgLastColour = colour;
  return kMap;
}

// On failure the reason names the key and its range, as in "colormap: q= takes 1-9".
bool SpecNumber(const std::string& text, long long low, long long high, long long* v, std::string* why,
                const std::string& key) {
  if (toolargs::Number(text, low, high, v)) return true;
  return Fail(why, "colormap: " + key + "= takes " + std::to_string(low) + "-" + std::to_string(high));
}

}  // namespace

bool ColorMapLines(const ColorMapOptions& o, std::string* out, std::string* why) {
  std::vector<std::string> parts;
  // Splits at the commas and always yields at least one part: "abc,q=4" gives "abc" and "q=4". The
  // first part is the item code, the others are settings applied from left to right.
  for (std::size_t start = 0;;) {
    const std::size_t comma = o.item.find(',', start);
    parts.push_back(o.item.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  GenItems items(nullptr);
  Owners owners;
  const i32 row = ItemRowOfCode(parts[0]);
  if (row < 0) return Fail(why, "colormap: no item " + parts[0]);
  Unit* item = items.New(row);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    // Three characters are the least a setting can have: a one-letter key, the equals sign and
    // some value. An empty part, as after a trailing comma, is refused here too.
    if (p.size() < 3 || p[1] != '=') return Fail(why, "colormap: " + p + " is not KEY=VALUE");
    const std::string value = p.substr(2);
    long long v = 0;
    switch (p[0]) {
      case 'q':
        if (!SpecNumber(value, 1, 9, &v, why, "q")) return false;
        ITEMSSetQuality(item, static_cast<i32>(v));
        break;
      case 'f':
        if (!SpecNumber(value, -1, 65535, &v, why, "f")) return false;
        ITEMSSetFileIndex(item, static_cast<i32>(v));
        break;
      case 'p':
      case 's':
      case 'a':
        if (!SpecNumber(value, 0, 65535, &v, why, std::string(1, p[0]))) return false;
        if (p[0] == 'p') ITEMSSetPrefix(item, static_cast<u16>(v), 0);
        if (p[0] == 's') ITEMSSetSuffix(item, static_cast<u16>(v), 0);
        if (p[0] == 'a') ITEMSSetAutoAffix(item, static_cast<u16>(v));
        break;
      case 'g': {
        const i32 gem = ItemRowOfCode(value);
        if (gem < 0) return Fail(why, "colormap: no item " + value);
        ITEMSRestoreSocketCount(item, 1);
        ITEMSDataSetFlags(item, ITEMFLAG_SOCKETED, 1);
        // An inventory the item already has is kept, so a second g= does not throw away the one
        // that holds the first gem.
        if (!item->pInventory) INVENTORYAlloc(nullptr, item);
        INVENTORYStoreItem(item->pInventory, items.New(gem));
        break;
      }
      default: return Fail(why, "colormap: unknown key " + p.substr(0, 1));
    }
  }
  // Stays null unless a state was asked for; the lookups then run with no carrier.
  Unit* carrier = nullptr;
  if (o.state >= 0) {
    carrier = owners.New(UNIT_PLAYER, 0);
    UnitSetState(carrier, o.state, 1);
  }
  // The hook outlives this function unless it is reset, so it is cleared again right after the two
  // lookups, with no return in between.
  ITEMSSetColorMapFunction(RecordMap);
  sgLastTable = sgLastColour = -1;
  // A state's colour leaves the byte alone: two sentinels tell whether it was written.
  u8 low = 0x00, high = 0xFF;
  ITEMSGetColorMap(carrier, item, &low, o.inventory ? 1 : 0);
  const u8* map = ITEMSGetColorMap(carrier, item, &high, o.inventory ? 1 : 0);
  // A byte of 0 leaves low unchanged but turns high into 0, so it counts as written and 0 is
  // printed. A byte of 0xFF shows in low instead. Only when neither variable changed was nothing
  // written.
  const bool written = low != 0x00 || high != 0xFF;
  const u8 byte = low != 0x00 ? low : high;
  ITEMSSetColorMapFunction(nullptr);
  *out = written ? "byte " + std::to_string(byte) + "\n" : "byte none\n";
  *out += map ? "map " + std::to_string(sgLastTable) + " " + std::to_string(sgLastColour) + "\n" : "map none\n";
  return true;
}

// Each option is tied to its command, so --seed given to colormap is reported as unknown.
int AppearanceCommand(const std::string& dir, const std::string& command, const std::vector<std::string>& args) {
  auto fail = [](const std::string& why) { return toolargs::Fail("vqrules", why + " (vqrules --help)"); };
  AppearanceOptions a;
  ColorMapOptions c;
  std::string dumpPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long v = 0;
    const bool more = i + 1 < args.size();
    const std::string& arg = args[i];
    if (command == "appearance" && arg == "--seed" && more) {
      if (!toolargs::Number(args[++i], 0, 0xFFFFFFFFll, &v)) return fail("appearance: --seed takes a number");
      a.seed = static_cast<u32>(v);
    } else if (command == "appearance" && arg == "--units" && more) {
      if (!toolargs::Number(args[++i], 1, 1000000, &v)) return fail("appearance: --units takes 1 to 1000000");
      a.units = static_cast<i32>(v);
    } else if (command == "appearance" && arg == "--dump" && more) {
      std::error_code ec;
      // Made absolute before the data host starts, so a relative path refers to the directory the
      // command was run from.
      dumpPath = std::filesystem::absolute(args[++i], ec).string();
    } else if (command == "colormap" && arg == "--state" && more) {
      if (!toolargs::Number(args[++i], 0, 65535, &v)) return fail("colormap: --state takes a state number");
      c.state = static_cast<i32>(v);
    } else if (command == "colormap" && arg == "--inventory") {
      // A plain switch: it takes no value and works as the last argument.
      c.inventory = true;
    } else if (command == "colormap" && c.item.empty() && arg.rfind("--", 0) != 0) {
      // Only the first argument without leading dashes becomes the item spec; a second one is
      // reported as unknown.
      c.item = arg;
    } else {
      return fail(command + ": unknown option " + arg);
    }
  }
  if (command == "colormap" && c.item.empty()) return fail("colormap needs ITEMSPEC");
  LogSetPrefix("VqRules");
  std::string why, text;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return fail(why);
  // Both functions free their units and items before they return, so none is left when the tables
  // are unloaded.
  const bool ok = command == "appearance" ? AppearanceDump(a, &text, &why) : ColorMapLines(c, &text, &why);
  vqdata::DataHostStopWithTables();
  if (!ok) return toolargs::Fail("vqrules", why);
  // The colormap command has no --dump, so its text goes to stdout. With a dump file, appearance
  // prints only the unit count there.
  if (dumpPath.empty()) {
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  std::ofstream f(dumpPath, std::ios::binary);
  f << text;
  if (!f) return fail("cannot write " + dumpPath);
  std::printf("%d units\n", a.units);
  return 0;
}

}  // namespace vqrules

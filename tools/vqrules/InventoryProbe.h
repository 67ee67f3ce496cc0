// The probe of inventories and placement: one placement or equip test on a
// fresh owner, and a soak of random inventory operations with the record's
// invariants checked after every step. Shared with the tests and the fuzz
// target; it needs the data tables loaded.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct Inventory;
struct PoolSystem;
struct Unit;

namespace vqrules {

// The items row of a code of up to four characters (padded with spaces); -1 for none.
i32 ItemRowOfCode(const std::string& code);

// Frees a probe's units and empties the list: inventories first, since they
// unlink the items they hold, then each unit with its item record (from pool).
void FreeProbeUnits(PoolSystem* pool, std::vector<Unit*>* units);

struct PlaceOptions {
  std::string owner = "player";  // player, monster or chest
  i32 layout = -1;               // -1: the owner's own layout row
  i32 width = 1, height = 1;
  std::vector<std::string> grid;  // rows of '.' and '#', row 0 first
  bool at = false;
  i32 x = 0, y = 0;
};
// "X Y", "none" or "refused"; false with the reason for bad options.
bool PlaceLine(const PlaceOptions& o, std::string* out, std::string* why);

struct EquipOptions {
  i32 classId = 0;
  std::string body[13];  // item codes at body locations
  std::string item;      // empty: no item
  i32 location = 0;
};
bool EquipLine(const EquipOptions& o, std::string* out, std::string* why);

// The invariants of an inventory: item list, grids and cells, count, one cell
// for body and belt items, the cursor item in no list. False with the first.
bool CheckInventory(Inventory* inventory, std::string* why);

struct InvSoakOptions {
  u32 seed = 1;
  i32 ops = 1000;
  bool check = false;
};
bool InventorySoak(const InvSoakOptions& o, std::string* why);
// The same operations driven by bytes until they run out, checked after each.
bool InventoryOpsBytes(const u8* bytes, std::size_t size, std::string* why);

}  // namespace vqrules

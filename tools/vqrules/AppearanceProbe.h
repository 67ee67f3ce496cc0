// The look of units: random players of every class and monsters with
// inventories put on random kit items by the placement rules, and the two
// arrays each unit's equipment gives, written so that two runs of one seed
// compare byte for byte; and the colour one item is drawn in. Shared with the
// tests; it needs the data tables loaded.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqrules {

struct AppearanceOptions {
  u32 seed = 1;
  i32 units = 100;
};
// Per unit: its kind, class and mode, the weapon class, both arrays in hex,
// and each equipped item's code, component and colour byte. False with the
// reason when a graphic names no entry of the appearance table.
bool AppearanceDump(const AppearanceOptions& o, std::string* dump, std::string* why);

struct ColorMapOptions {
  std::string item;  // CODE[,q=QUALITY][,f=ROW][,p=ID][,s=ID][,a=ID][,g=GEM]
  i32 state = -1;    // a state of the unit that carries the item
  bool inventory = false;
};
// "byte B" (or "byte none") and "map TABLE COLOUR" (or "map none"); false
// with the reason for a spec that names no item.
bool ColorMapLines(const ColorMapOptions& o, std::string* out, std::string* why);

// vqrules DATADIR appearance ... and DATADIR colormap ...; the exit status.
int AppearanceCommand(const std::string& dir, const std::string& command, const std::vector<std::string>& args);

}  // namespace vqrules

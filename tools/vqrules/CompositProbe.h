// The probe of composite names: the weapon class and animation name (or
// composite file path) of a fresh unit holding the given items.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqrules {

struct AnimNameOptions {
  u32 type = 0;          // unit type: 0 player, 1 monster, 2 object
  i32 classId = 0;
  i32 mode = 1;
  std::string body[13];  // item codes at body locations (players)
  i32 wield = -1;        // body location of the wielded weapon, -1 none yet
  bool path = false;     // the composite file's path, not the animation name
};
// The options of "animname"; false with why for a bad one.
bool ParseAnimNameArgs(const std::vector<std::string>& args, AnimNameOptions* o, std::string* why);
// "CODE NUMBER NAME\n" (the weapon class code unpadded, its number, the
// name); false with why for bad options and when the unit forms no name.
bool AnimNameLine(const AnimNameOptions& o, std::string* out, std::string* why);

}  // namespace vqrules

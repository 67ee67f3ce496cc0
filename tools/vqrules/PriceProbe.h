// The probe of item prices: one item of a code priced for a trader, an NPC
// and a difficulty in one mode; and a soak that prices item-gen's items for
// random traders in every mode, checking the range of each price and that
// the client's copy of an identified item, read from its messages, prices as
// the server's. It needs the data tables loaded.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqrules {

struct PriceOptions {
  std::string code;
  i32 quality = 2;
  bool identified = false;
  bool ethereal = false;
  i32 quantity = 1;
  u32 flags = 0;  // item flag bits set besides the above
  i32 npc = -1;   // as the client passes without an NPC
  i32 difficulty = 0;
  i32 quest = -1, questBit = 0;  // a quest bit set in the player's record
  i32 level = 1;
  i32 reduce = 0;
  i32 mode = 0;
};
// The price line; false with the reason for an unknown code.
bool PriceLine(const PriceOptions& o, std::string* out, std::string* why);

struct PriceSoakOptions {
  u32 seed = 1;
  i32 count = 1000;
  bool check = false;
};
// Prices count random items (a summary line in out); with check, false with
// the first price out of range or the first client copy that prices otherwise.
bool PriceSoak(const PriceSoakOptions& o, std::string* out, std::string* why);

// The price and price-soak subcommands of vqrules over the data folder dir;
// the exit status.
int PriceCommand(const std::string& dir, const std::string& command, const std::vector<std::string>& args);

}  // namespace vqrules

// The animation data file of the sample data ("DATA\GLOBAL\AnimData.vq"):
// 256 blocks, each a record count and its 160-byte records, a record in the
// block of its upper-case name's byte sum.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

struct AnimDataEntry {
  std::string name;         // at most 7 characters; stored upper-case
  u32 frames = 0;
  u32 speed = 256;
  std::vector<u32> events;  // frames below 144 that carry an event
  std::vector<u8> kinds;    // the event of each of those frames; 1 where none is given
};

// The file of the entries, each in its block in the order given; false with
// the reason for a name that is empty, too long or given twice, or an event
// frame past 143.
bool BuildAnimData(const std::vector<AnimDataEntry>& entries, std::vector<u8>* out, std::string* error);

// The kit's entries: the walk and run animations of the monsters of
// data/excel/monstats.txt (their "Code", the monstats2 row their
// "MonStatsEx" names, its "BaseW" and its "mWL" and "mRN"), and every player
// type and mode of plrtype and plrmode with each weapon class. A table that
// is absent adds nothing.
bool KitAnimDataEntries(const std::filesystem::path& data, std::vector<AnimDataEntry>* out, std::string* error);

// The step of make; sources without an excel folder make no file. A broken set may hold "animdata": lines "record NAME
// FRAMES SPEED [EVENT...]" add records, "cut N" drops the file's last N
// bytes.
bool AddAnimData(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata

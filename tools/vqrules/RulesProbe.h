// The probe of the shared unit rules: seed walks, the record buffer forms,
// and a soak of random stat-list trees checked against rebuilt ones. The text
// forms are canonical (a line per unit, list and entry) and shared with the
// tests.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct Unit;

namespace vqrules {

// "low high" after each of steps steps from (low, high).
std::string SeedSteps(u32 low, u32 high, i32 steps);
// The roll's value, then "low high".
std::string SeedRollLines(u32 low, u32 high, i32 n);

// "NAME b0 b1 ..." in two-digit hex.
std::string HexLine(const char* name, const u8* bytes, std::size_t n);
// The stored form of a fresh quest and waypoint record.
std::string FreshRecordLines();
// The stored form after loading a buffer; false with the reason when refused.
bool QuestBufferLine(const std::vector<u8>& bytes, bool normalise, std::string* out, std::string* why);
bool WaypointBufferLine(const std::vector<u8>& bytes, std::string* out, std::string* why);

// A unit's stat lists as text: the unit line, then its list with its own
// entries and totals, then each child (recursively for item lists), active
// chain first.
std::string DumpUnitStats(Unit* unit);

struct SoakOptions {
  u32 seed = 1;
  i32 ops = 1000;
  bool check = false;
};
// Runs the soak over the loaded tables; false with the first mismatch.
bool StatsSoak(const SoakOptions& options, std::string* dump, std::string* why);
// The same soak driven by bytes (two a choice) until they run out; the trees
// are checked once at the end.
bool StatsSoakBytes(const u8* bytes, std::size_t size, std::string* why);

}  // namespace vqrules

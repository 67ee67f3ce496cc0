/*
 * Turns the text source of a code-page map into a CodePageMapSource, and that into the bytes of
 * the map file. Parsing checks the form of each line and that its numbers fit a byte. Building
 * takes the whole map and checks the counts, the name's length and that no code or character
 * repeats, so a source that parses can still be refused there. The output holds the entries
 * ordered by character and, after them, a list of entry positions ordered by code, so the same
 * records serve both orders.
 */
#include "kit/CodePageMapWriter.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <sstream>

#include "kit/KitText.h"

namespace vqdata {

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool Hex(const std::string& s, u32* out) {
  // The four-digit limit keeps std::stoul from overflowing. "100" still passes here as 256 and is
  // refused by the caller's byte check.
  if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  *out = static_cast<u32>(std::stoul(s, nullptr, 16));
  return true;
}

}  // namespace

bool ParseCodePageMapSource(const std::string& source, CodePageMapSource* out, std::string* error) {
  *out = CodePageMapSource();
  std::vector<std::string> lines = SplitLines(source);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::istringstream in(lines[n]);
    std::string word, a, b, extra;
    // A '#' counts only at the start of the first word; after a complete line it is an extra word
    // and an error.
    if (!(in >> word) || word[0] == '#') continue;
    std::string where = "line " + std::to_string(n + 1) + ": ";
    if (word == "name") {
      if (!(in >> a) || (in >> extra)) return Fail(error, where + "name takes one word");
      out->name = a;
      continue;
    }
    u32 x = 0, y = 0;
    // The numbers are checked before the word, so an unknown word with bad numbers gets this
    // message.
    if (!(in >> a >> b) || (in >> extra) || !Hex(a, &x) || !Hex(b, &y))
      return Fail(error, where + word + " takes two hexadecimal numbers");
    if (x > 0xFF || y > 0xFF) return Fail(error, where + "codes and characters are single bytes");
    if (word == "single") {
      if (x > y) return Fail(error, where + "the range ends before it starts");
      out->ranges.emplace_back(x, y);
    } else if (word == "same") {
      if (x > y) return Fail(error, where + "the range ends before it starts");
      // "same 41 43" adds 41, 42 and 43, each paired with itself.
      for (u32 c = x; c <= y; ++c) out->entries.emplace_back(c, c);
    } else if (word == "entry") {
      out->entries.emplace_back(x, y);
    } else {
      return Fail(error, where + "unknown word \"" + word + "\"");
    }
  }
  if (out->name.empty()) return Fail(error, "the map has no name");
  return true;
}

bool BuildCodePageMap(const CodePageMapSource& map, std::vector<u8>* out, std::string* error) {
  // 0x1A ends the name in the file, so the name cannot hold that byte.
  if (map.name.empty() || map.name.size() > 40 || map.name.find('\x1A') != std::string::npos)
    return Fail(error, "the name must have 1 to 40 bytes");
  if (map.ranges.size() > 255) return Fail(error, "more than 255 ranges");
  if (map.entries.size() > 0xFFFF) return Fail(error, "more than 65535 entries");
  // Unique codes and characters give both sorts below a single possible result.
  std::set<u32> codes, chars;
  for (const auto& [code, ch] : map.entries) {
    if (code > 0xFF || ch > 0xFF) return Fail(error, "codes and characters are single bytes");
    if (!codes.insert(code).second) return Fail(error, "code " + std::to_string(code) + " appears twice");
    if (!chars.insert(ch).second) return Fail(error, "character " + std::to_string(ch) + " appears twice");
  }
  std::vector<std::pair<u32, u32>> entries = map.entries;
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<u32> index(entries.size());
  std::iota(index.begin(), index.end(), 0u);
  // Sorts positions, not entries. With (code 80, character 41) and (code 20, character 42) the
  // entries keep that order and the index becomes 1, 0.
  std::sort(index.begin(), index.end(), [&](u32 a, u32 b) { return entries[a].first < entries[b].first; });

  std::vector<u8>& b = *out;
  b.clear();
  const char magic[] = "KAMAP\n";
  // Six bytes, which leaves out the string's closing zero.
  b.insert(b.end(), magic, magic + 6);
  b.insert(b.end(), map.name.begin(), map.name.end());
  b.push_back(0x1A);
  b.insert(b.end(), 4, 0);
  // Low byte first: 256 entries are written as 00 01.
  b.push_back(static_cast<u8>(entries.size()));
  b.push_back(static_cast<u8>(entries.size() >> 8));
  b.push_back(static_cast<u8>(map.ranges.size()));
  for (const auto& [lo, hi] : map.ranges) {
    b.push_back(static_cast<u8>(lo));
    b.push_back(static_cast<u8>(hi));
  }
  for (const auto& [code, ch] : entries) {
    // Each value fills two bytes, the upper one zero.
    b.push_back(static_cast<u8>(code));
    b.push_back(0);
    b.push_back(static_cast<u8>(ch));
    b.push_back(0);
  }
  for (u32 i : index) {
    b.push_back(static_cast<u8>(i));
    b.push_back(static_cast<u8>(i >> 8));
  }
  return true;
}

}  // namespace vqdata

/*
 * Turns a tab-separated string source into a compiled table image in two steps. ParseStringSource
 * checks the form of each line and yields entries; BuildStringTable checks ids, keys and lengths
 * across entries, hashes the keyed strings into an open-addressed node table and gives the
 * remaining ids leftover nodes. The image is header, id-to-node index, nodes, then NUL-terminated
 * texts, and its checksum goes in last because it covers the copied texts.
 */
#include "kit/StringTableWriter.h"

#include <algorithm>
#include <map>
#include <set>

#include "kit/KitText.h"

namespace vqdata {

namespace {

constexpr u32 kHeaderSize = 21;
constexpr u32 kNodeSize = 17;

// Written bit by bit, independently of the game's table-driven reader.
u16 Crc16(const u8* p, std::size_t n) {
  u16 crc = 0xFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    crc = static_cast<u16>(crc ^ (p[i] << 8));
    for (int b = 0; b < 8; ++b) crc = static_cast<u16>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

u32 ElfHash(const std::string& key) {
  u32 h = 0;
  for (char c : key) {
    // Bytes from 0x80 up are sign-extended, so 0xE9 adds 0xFFFFFFE9 (minus 23); UTF-8 keys hash
    // differently if the char is taken as unsigned.
    h = (h << 4) + static_cast<u32>(static_cast<i32>(static_cast<signed char>(c)));
    u32 g = h & 0xF0000000u;
    if (g) h = (h ^ (g >> 24)) & 0x0FFFFFFF;
  }
  return h;
}

void Put16(std::vector<u8>& b, std::size_t at, u32 v) {
  b[at] = static_cast<u8>(v);
  b[at + 1] = static_cast<u8>(v >> 8);
}
void Put32(std::vector<u8>& b, std::size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}

// Returns false so that callers can report and leave in one statement; a null error drops the
// message.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

// On failure, out keeps the entries read before the bad line.
bool ParseStringSource(const std::string& source, std::vector<StringEntry>* out, std::string* error) {
  out->clear();
  std::vector<std::string> lines = SplitLines(source);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.empty() || line[0] == '#') continue;
    // Skipped lines count too, so the number matches the source file.
    std::string where = "line " + std::to_string(n + 1) + ": ";
    std::vector<std::string> cells = SplitTabs(line);
    if (cells.size() != 3) return Fail(error, where + "expected id, key and text separated by tabs");
    const std::string& id = cells[0];
    // Five digits at most keep stoul from overflowing; 99999 passes here and is refused by
    // BuildStringTable.
    if (id.empty() || id.size() > 5 || id.find_first_not_of("0123456789") != std::string::npos)
      return Fail(error, where + "the id \"" + id + "\" is not a number");
    StringEntry e;
    e.id = static_cast<u32>(std::stoul(id));
    e.key = cells[1];
    if (!Unescape(cells[2], &e.text)) return Fail(error, where + "unknown escape in the text");
    if (!IsUtf8(e.key) || !IsUtf8(e.text)) return Fail(error, where + "the text is not UTF-8");
    out->push_back(std::move(e));
  }
  return true;
}

bool BuildStringTable(const std::vector<StringEntry>& entries, std::vector<u8>* out, std::string* error) {
  // Points into entries, and its ascending order makes the node layout independent of the source
  // order.
  std::map<u32, const StringEntry*> byId;
  std::set<std::string> keys;
  for (const StringEntry& e : entries) {
    // The largest id, 65534, gives a count of 65535, which still fits the header's 16 bits.
    if (e.id >= 0xFFFF) return Fail(error, "id " + std::to_string(e.id) + " is too large");
    if (!byId.emplace(e.id, &e).second) return Fail(error, "id " + std::to_string(e.id) + " appears twice");
    if (!e.key.empty() && !keys.insert(e.key).second) return Fail(error, "key \"" + e.key + "\" appears twice");
    if (e.text.size() > 0xFFFF) return Fail(error, "the text of id " + std::to_string(e.id) + " is too long");
    if (e.key.find('\0') != std::string::npos || e.text.find('\0') != std::string::npos)
      return Fail(error, "id " + std::to_string(e.id) + " holds a NUL");
  }
  u32 count = byId.empty() ? 0 : byId.rbegin()->first + 1;
  // More nodes than ids, so a probe always meets a free one: ids 0 and 3 give count 4 and 9 nodes.
  u32 nodes = count * 2 + 1;

  // Texts: a shared empty string first, then each key and string.
  std::string texts(1, '\0');
  auto addText = [&texts](const std::string& s) -> u32 {
    // Offset 0 is the shared empty string.
    if (s.empty()) return 0;
    u32 at = static_cast<u32>(texts.size());
    texts += s;
    texts += '\0';
    return at;
  };
  struct Node {
    bool used = false;
    u32 id = 0, hash = 0, key = 0, text = 0, length = 0;
  };
  std::vector<Node> table(nodes);
  std::vector<u32> index(count, 0);
  u32 maxProbe = 1;
  // Keyed strings go where the reader's probe finds them; the others fill free nodes.
  for (const auto& [id, e] : byId) {
    if (e->key.empty()) continue;
    u32 hash = ElfHash(e->key);
    u32 n = hash % nodes, probes = 1;
    // Linear probing that wraps at the end; a key in its home node counts as one probe.
    while (table[n].used) {
      n = (n + 1) % nodes;
      ++probes;
    }
    table[n] = {true, id, hash, addText(e->key), addText(e->text), static_cast<u32>(e->text.size())};
    index[id] = n;
    maxProbe = std::max(maxProbe, probes);
  }
  // Runs after all keyed strings are placed, so fillers can't lengthen a probe; nodes are never
  // released, so the cursor only moves forward.
  u32 freeNode = 0;
  for (u32 id = 0; id < count; ++id) {
    auto it = byId.find(id);
    if (it != byId.end() && !it->second->key.empty()) continue;
    while (table[freeNode].used) ++freeNode;
    const std::string& text = it == byId.end() ? std::string() : it->second->text;
    table[freeNode] = {true, id, 0, 0, addText(text), static_cast<u32>(text.size())};
    index[id] = freeNode;
  }

  // With count 4 and 9 nodes: 21 + 8 + 153 = 182.
  u32 dataStart = kHeaderSize + 2 * count + kNodeSize * nodes;
  std::vector<u8>& b = *out;
  // Zero fill also sets header byte 8, which no Put call writes.
  b.assign(dataStart + texts.size(), 0);
  Put16(b, 2, count);
  Put32(b, 4, nodes);
  Put32(b, 9, dataStart);
  Put32(b, 13, maxProbe);
  Put32(b, 17, static_cast<u32>(b.size()));
  for (u32 id = 0; id < count; ++id) Put16(b, kHeaderSize + 2 * id, index[id]);
  for (u32 n = 0; n < nodes; ++n) {
    std::size_t at = kHeaderSize + 2 * count + kNodeSize * n;
    const Node& node = table[n];
    b[at] = node.used ? 1 : 0;
    Put16(b, at + 1, node.id);
    Put32(b, at + 3, node.hash);
    // Offsets count from the start of the image; a node without a key points at the empty string.
    Put32(b, at + 7, dataStart + node.key);
    Put32(b, at + 11, dataStart + node.text);
    Put16(b, at + 15, node.length);
  }
  std::copy(texts.begin(), texts.end(), b.begin() + dataStart);
  Put16(b, 0, Crc16(b.data() + dataStart, b.size() - dataStart));
  return true;
}

}  // namespace vqdata

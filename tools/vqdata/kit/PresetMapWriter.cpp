/*
 * Lays out preset maps as binary files and gets the maps from two kinds of text.
 * ParsePresetMapSource reads a map line by line, and BuildChamberMap makes a square room from a
 * few parameters that AddMazeChambers takes from a list. Both fill a PresetMapSource, whose layers
 * must be sized by Resize before a cell is set, and BuildPresetMapFile turns that into bytes. The
 * version field alone decides which optional numbers and lists reach the file, together with the
 * tag type for the tag layer and the groups.
 */
#include "kit/PresetMapWriter.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Tessel/KBytes.h"
#include "kit/Kit.h"
#include "kit/KitText.h"

namespace vqdata {

namespace fs = std::filesystem;

void PresetMapSource::Resize(i32 wallLayers, i32 floorLayers) {
  // The grid has one column and one row more than the map has tiles, so a 2 x 2 map has 9 cells a
  // layer. sizeX and sizeY must be set before the call, and whatever the layers held is lost.
  const size_t n = static_cast<size_t>(sizeX + 1) * static_cast<size_t>(sizeY + 1);
  walls.assign(static_cast<size_t>(wallLayers), std::vector<u32>(n, 0));
  orientations.assign(static_cast<size_t>(wallLayers), std::vector<u32>(n, 0));
  floors.assign(static_cast<size_t>(floorLayers), std::vector<u32>(n, 0));
  shadow.assign(n, 0);
  tag.assign(n, 0);
}

std::vector<u8> BuildPresetMapFile(const PresetMapSource& m, std::vector<u32>* boundaries) {
  std::vector<u8> out;
  // Offsets are added behind whatever the caller's list already holds; the list is not cleared.
  auto mark = [&]() {
    if (boundaries) boundaries->push_back(static_cast<u32>(out.size()));
  };
  auto put = [&](i32 v) {
    u8 b[4];
    KStore32(b, static_cast<u32>(v));
    out.insert(out.end(), b, b + 4);
    mark();
  };
  const size_t n = static_cast<size_t>(m.sizeX + 1) * static_cast<size_t>(m.sizeY + 1);
  // Writes exactly n cells whatever it is given: a null or short layer is filled up with zeros and
  // cells beyond n are dropped, so a badly sized layer cannot shift the fields after it. The whole
  // layer makes one boundary.
  auto layer = [&](const std::vector<u32>* cells) {
    for (size_t i = 0; i < n; ++i) {
      u8 b[4];
      KStore32(b, cells && i < cells->size() ? (*cells)[i] : 0);
      out.insert(out.end(), b, b + 4);
    }
    mark();
  };
  auto at = [](const std::vector<std::vector<u32>>& v, size_t i) { return i < v.size() ? &v[i] : nullptr; };
  // The order of the writes below is the file format, so a field can't be moved without changing
  // the files. A 2 x 2 map of version 16 with one wall and one floor layer, no tag, names, objects
  // or paths takes 8 numbers (32 bytes), 4 layers of 36 bytes and two zero counts: 184 bytes.
  const i32 v = m.version;
  put(v);
  put(m.sizeX);
  put(m.sizeY);
  if (v >= 8) put(m.act);
  if (v >= 10) put(m.tagType);
  if (v >= 3) {
    put(static_cast<i32>(m.files.size()));
    for (const std::string& f : m.files) {
      out.insert(out.end(), f.begin(), f.end());
      out.push_back(0);
      mark();
    }
  }
  if (v >= 9 && v <= 13) {
    put(0);
    put(0);
  }
  if (v >= 4) put(static_cast<i32>(m.walls.size()));
  if (v >= 16) put(static_cast<i32>(m.floors.size()));
  if (v < 4) {
    layer(at(m.walls, 0));
    layer(at(m.floors, 0));
    layer(at(m.orientations, 0));
    layer(&m.tag);
  } else {
    // Each wall layer is followed at once by its orientation layer. A wall layer without one gets
    // zeros, because the file counts only the wall layers.
    for (size_t i = 0; i < m.walls.size(); ++i) {
      layer(&m.walls[i]);
      layer(at(m.orientations, i));
    }
    for (const auto& f : m.floors) layer(&f);
  }
  layer(&m.shadow);
  const bool tagged = m.tagType == 1 || m.tagType == 2;
  if (tagged) layer(&m.tag);
  if (v >= 2) {
    put(static_cast<i32>(m.objects.size()));
    for (const PresetMapObject& o : m.objects) {
      put(o.type);
      put(o.id);
      put(o.x);
      put(o.y);
      if (v >= 6) put(o.flags);
    }
  }
  if (v >= 12 && tagged) {
    if (v >= 18) put(m.groupLead);
    put(static_cast<i32>(m.groups.size()));
    for (const PresetMapGroup& g : m.groups) {
      put(g.x);
      put(g.y);
      put(g.width);
      put(g.height);
      if (v >= 13) put(g.extra);
    }
  }
  if (v >= 14) {
    put(static_cast<i32>(m.paths.size()));
    for (const PresetMapPath& p : m.paths) {
      // The number of points comes before the square the path belongs to, unlike the order of the
      // fields in PresetMapPath.
      put(static_cast<i32>(p.points.size()));
      put(p.x);
      put(p.y);
      for (const PresetMapPathPoint& q : p.points) {
        put(q.x);
        put(q.y);
        if (v >= 15) put(q.action);
      }
    }
  }
  return out;
}

namespace {

// Base 0 lets the sources write 0x10 for 16, but also makes 010 mean 8. The whole word must be a
// number within lo..hi, and on failure *out is left as it was.
bool Int(const std::string& word, long long lo, long long hi, i32* out) {
  char* end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, 0);
  if (word.empty() || *end || v < lo || v > hi) return false;
  *out = static_cast<i32>(v);
  return true;
}

}  // namespace

bool ParsePresetMapSource(const std::string& text, PresetMapSource* out, std::string* error) {
  PresetMapSource m;
  m.version = 16;
  bool sized = false;
  SourceLineReader lines(text, error);
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    std::vector<i32> n(w.size(), 0);
    // All words after the key are turned into numbers before the key is looked at, so n[i] goes
    // with w[i] and n[0] stays 0. A line with a wrong key and a word that is no number is
    // therefore reported for the word.
    for (size_t i = 1; i < w.size(); ++i)
      if (!Int(w[i], -0x80000000LL, 0x7FFFFFFFLL, &n[i])) return lines.Fail("\"" + w[i] + "\" is not a number");
    const std::string& key = w[0];
    if (key == "size") {
      if (sized) return lines.Fail("a second size");
      if (w.size() != 3 || n[1] < 1 || n[2] < 1 || n[1] > 1024 || n[2] > 1024)
        return lines.Fail("size is WIDTH HEIGHT in tiles, 1..1024");
      m.sizeX = n[1];
      m.sizeY = n[2];
      // Resize wipes the layers, which is why a second size is refused and cells may only be set
      // after this line.
      m.Resize(1, 1);
      sized = true;
      continue;
    }
    if (key == "act") {
      if (w.size() != 2 || n[1] < 0 || n[1] > 4) return lines.Fail("act is 0..4");
      m.act = n[1];
      continue;
    }
    if (!sized) return lines.Fail("the size comes first");
    // The limits include sizeX and sizeY themselves, since the grid has that extra column and row:
    // on a map of size 8 8 the cells run from 0 to 8.
    auto inside = [&](i32 x, i32 y) { return x >= 0 && y >= 0 && x <= m.sizeX && y <= m.sizeY; };
    if (key == "floor" || key == "wall") {
      const bool wall = key == "wall";
      const size_t want = wall ? 8 : 7;
      if (w.size() != want)
        return lines.Fail(wall ? "wall is X0 Y0 X1 Y1 ORIENTATION MAIN SUB" : "floor is X0 Y0 X1 Y1 MAIN SUB");
      const i32 x0 = n[1], y0 = n[2], x1 = n[3], y1 = n[4];
      if (!inside(x0, y0) || !inside(x1, y1) || x1 < x0 || y1 < y0)
        return lines.Fail("the cells lie outside the map's " + std::to_string(m.sizeX + 1) + " x " +
                          std::to_string(m.sizeY + 1));
      // A wall line has the orientation in fifth place, so its main and sub stand one word later
      // than those of a floor line.
      const i32 main = n[wall ? 6 : 5], sub = n[wall ? 7 : 6];
      if (main < 0 || main > 63 || sub < 0 || sub > 255) return lines.Fail("main is 0..63 and sub 0..255");
      if (wall && (n[5] < 0 || n[5] > 255)) return lines.Fail("an orientation is 0..255");
      // Bit 0 marks a wall and bit 1 a floor; sub fills bits 8-15 and main bits 20-25, and the
      // range tests above keep them from running into each other. A floor of main 3 and sub 5 is
      // 0x00300502. Where rectangles overlap, the later line wins.
      const u32 cell = (wall ? 0x1u : 0x2u) | static_cast<u32>(main) << 20 | static_cast<u32>(sub) << 8;
      for (i32 y = y0; y <= y1; ++y)
        for (i32 x = x0; x <= x1; ++x) {
          if (wall) {
            m.Cell(m.walls[0], x, y) = cell;
            m.Cell(m.orientations[0], x, y) = static_cast<u32>(n[5]);
          } else {
            m.Cell(m.floors[0], x, y) = cell;
          }
        }
      continue;
    }
    if (key == "object") {
      if (w.size() != 5 && w.size() != 6) return lines.Fail("object is TYPE ID X Y [FLAGS]");
      m.objects.push_back({n[1], n[2], n[3], n[4], w.size() == 6 ? n[5] : 0});
      continue;
    }
    if (key == "path") {
      // The walking path of the unit on square X Y: (kind, x, y) a point.
      if (w.size() < 6 || (w.size() - 3) % 3 != 0) return lines.Fail("path is X Y KIND PX PY [KIND PX PY ...]");
      // Only objects read so far are searched, so the object line has to stand above its path.
      const bool owned = std::any_of(m.objects.begin(), m.objects.end(),
                                     [&](const PresetMapObject& o) { return o.x == n[1] && o.y == n[2]; });
      if (!owned) return lines.Fail("a path follows the object line of its unit's square");
      PresetMapPath path{n[1], n[2], {}};
      // The text gives the kind first, while a point stores x, y and then the action: "1 23 20"
      // becomes {23, 20, 1}.
      for (size_t i = 3; i < w.size(); i += 3) path.points.push_back({n[i + 1], n[i + 2], n[i]});
      m.paths.push_back(std::move(path));
      continue;
    }
    if (key == "tag") {
      if (w.size() != 2 || n[1] < 0 || n[1] > 2) return lines.Fail("tag is the tag type 0..2");
      m.tagType = n[1];
      continue;
    }
    if (key == "group") {
      if (w.size() != 6) return lines.Fail("group is X Y WIDTH HEIGHT VARIANTS");
      if (!inside(n[1], n[2]) || n[3] < 1 || n[4] < 1 || !inside(n[1] + n[3] - 1, n[2] + n[4] - 1) || n[5] < 0)
        return lines.Fail("a group lies inside the map's cells and has a variant count of 0 or more");
      // The tag line may still follow, so the need for a tag type is tested after the last line
      // and not here.
      m.groups.push_back({n[1], n[2], n[3], n[4], n[5]});
      continue;
    }
    return lines.Fail("\"" + key + "\" is not size, act, floor, wall, object, path, tag or group");
  }
  if (!sized) {
    *error = "no size";
    return false;
  }
  // Files keep their groups only with a tag layer.
  if (!m.groups.empty() && m.tagType == 0) {
    *error = "groups need a tag type of 1 or 2";
    return false;
  }
  *out = std::move(m);
  // The caller's map is replaced only here, so a failed parse leaves it untouched.
  return true;
}

// Tiles run from 0 to size - 1, and the extra column and row of the grid stay zero. Later steps
// overwrite earlier ones, so the order matters: floors, sides, corners, doors, then the stairs.
// The size must be at least 2, as AddMazeChambers ensures, or opposite sides would fall on the
// same tiles.
PresetMapSource BuildChamberMap(i32 size, i32 mask, ChamberExtra extra, bool doors, i32 monster) {
  PresetMapSource m;
  m.sizeX = m.sizeY = size;
  m.Resize(1, 1);
  const i32 last = size - 1;
  auto floor = [&](i32 x0, i32 y0, i32 x1, i32 y1, u32 sub) {
    for (i32 y = y0; y <= y1; ++y)
      for (i32 x = x0; x <= x1; ++x) m.Cell(m.floors[0], x, y) = 0x2u | sub << 8;
  };
  auto wall = [&](i32 x0, i32 y0, i32 x1, i32 y1, u32 orientation, u32 main) {
    for (i32 y = y0; y <= y1; ++y)
      for (i32 x = x0; x <= x1; ++x) {
        m.Cell(m.walls[0], x, y) = 0x1u | main << 20;
        m.Cell(m.orientations[0], x, y) = orientation;
      }
  };
  floor(0, 0, last, last, 0);
  // Rooms are 8 x 8 tiles: the columns and rows on their borders take a floor
  // of one variant, so that the room building a shared tile rolls nothing.
  for (i32 k = 0; k <= last; k += 8) {
    floor(k, 0, k, last, 1);
    floor(0, k, last, k, 1);
  }
  // A set bit means a linked, open side. Mask 5 opens west and south, so row 0 and the last column
  // get walls, and the corner where they meet is then set to orientation 1, main 3.
  const bool west = !(mask & 1), north = !(mask & 8), east = !(mask & 2), south = !(mask & 4);
  if (west) wall(0, 0, 0, last, 1, 1);   // column dx 0
  if (north) wall(0, 0, last, 0, 2, 1);  // row dy 0
  if (east) wall(last, 0, last, last, 1, 2);
  if (south) wall(0, last, last, last, 2, 2);
  // A corner between two closed sides blocks both, so that no gap opens
  // between it and the corner of an unlinked neighbour.
  if (west && north) wall(0, 0, 0, 0, 3, 1);
  if (north && east) wall(last, 0, last, 0, 1, 3);
  if (east && south) wall(last, last, last, last, 1, 4);
  if (south && west) wall(0, last, 0, last, 1, 5);
  if (doors && size >= 8) {
    // The gap is four tiles: 2..5 for size 8, 6..9 for size 16. From size 8 on at least two tiles
    // are left at each end, so the corners set above survive. A smaller chamber gets no doors even
    // when asked for them.
    const i32 a = size / 2 - 2, b = size / 2 + 1;
    auto clear = [&](i32 x0, i32 y0, i32 x1, i32 y1) {
      // Both the wall and its orientation go back to 0, while the floor stays.
      for (i32 y = y0; y <= y1; ++y)
        for (i32 x = x0; x <= x1; ++x) m.Cell(m.walls[0], x, y) = m.Cell(m.orientations[0], x, y) = 0;
    };
    if (west) clear(0, a, 0, b);
    if (north) clear(a, 0, b, 0);
    if (east) clear(last, a, last, b);
    if (south) clear(a, last, b, last);
  }
  if (extra == ChamberExtra::kStairs) wall(size / 2, size / 2, size / 2, size / 2, 10, 0);
  if (extra == ChamberExtra::kChest) m.objects.push_back({2, 153, size * 5 / 2, size * 5 / 2, 0});
  if (monster >= 0) {
    // Objects are placed at five units to a tile, so the centre of a chamber of size 8 is 20. The
    // path carries the same x and y as the monster, which is what ties the two together; its
    // points here are (23, 20) and (20, 23).
    const i32 c = size * 5 / 2;
    m.objects.push_back({1, monster, c, c, 0});
    m.paths.push_back({c, c, {{c + 3, c, 1}, {c, c + 3, 1}}});
  }
  return m;
}

bool AddMazeChambers(Kit& kit, const fs::path& data, std::string* error) {
  const fs::path source = data / "chambers.txt";
  // The list is optional: without it there are no chambers and no error.
  if (!fs::exists(source)) return true;
  std::ifstream in(source, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    *error = "cannot read " + source.string();
    return false;
  }
  SourceLineReader lines(text, error, source.string() + ": ");
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    i32 size = 0, mask = 0;
    if (w[0] != "chamber" || w.size() < 4 || w.size() > 8 || !Int(w[2], 2, 64, &size) || !Int(w[3], 0, 15, &mask))
      return lines.Fail(
          "a line is: chamber PATH SIZE MASK [stairs|chest] [doors] [monster N] (size 2..64, mask 0..15)");
    ChamberExtra extra = ChamberExtra::kNone;
    bool doors = false;
    i32 monster = -1;
    for (size_t k = 4; k < w.size(); ++k) {
      // A monster of -1 means none so far. Once its number is read, any further word fails the
      // line.
      if (monster >= 0) return lines.Fail("the monster comes last");
      if (w[k] == "monster") {
        if (k + 1 >= w.size() || !Int(w[k + 1], 0, 0xFFFF, &monster) || extra != ChamberExtra::kNone)
          return lines.Fail("monster takes a preset number 0..65535, in a chamber without stairs or a chest");
        // Steps over the number, which would otherwise be taken for the next option.
        ++k;
      } else if (w[k] == "stairs" && extra == ChamberExtra::kNone && !doors)
        extra = ChamberExtra::kStairs;
      else if (w[k] == "chest" && extra == ChamberExtra::kNone && !doors)
        extra = ChamberExtra::kChest;
      else if (w[k] == "doors" && !doors)
        doors = true;
      else
        return lines.Fail("\"" + w[k] + "\" is not stairs, chest or doors, in that order");
    }
    std::string name = w[1];
    if (name.find("..") != std::string::npos || name.empty() || name[0] == '/')
      return lines.Fail("a path below the tiles");
    // The list writes paths with '/', but the names in the kit use '\\'.
    for (char& c : name)
      if (c == '/') c = '\\';
    kit.Add("vqdata.yaq", "DATA\\GLOBAL\\TILES\\" + name, BuildPresetMapFile(BuildChamberMap(size, mask, extra, doors, monster)));
  }
  return true;
}

bool AddPresetMaps(Kit& kit, const fs::path& data, std::string* error) {
  // The callback turns one source text into file bytes; a parse failure is passed back through
  // why, and no image is set for it.
  return AddTextSources(
      kit, (data / "maps").string(), "DATA\\GLOBAL\\TILES",
      [](const std::string& text, std::vector<u8>* image, std::string* why) {
        PresetMapSource map;
        if (!ParsePresetMapSource(text, &map, why)) return false;
        *image = BuildPresetMapFile(map);
        return true;
      },
      error, "outdoor.txt");  // the outdoor pieces' role table, not a map
}

}  // namespace vqdata

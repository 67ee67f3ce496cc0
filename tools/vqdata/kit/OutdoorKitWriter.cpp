/*
 * Turns the outdoor role table into two matching results: rows of lvlprest and the preset maps
 * those rows name. ReadOutdoorTable and OverlayOutdoorRoles gather the roles, ApplyOutdoorRoles
 * fills the rows, and AddOutdoorMaps draws the shapes and packs them. Both sides get a map's name
 * from OutdoorShapePath, which is what keeps a row and its file together. A shape is drawn by
 * BuildOutdoorShape, which splits it at "+" and lets PaintPart draw one part after another on a
 * Painter, so later parts cover earlier ones.
 */
#include "kit/OutdoorKitWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "kit/Kit.h"
#include "kit/KitText.h"

namespace vqdata {

namespace fs = std::filesystem;

namespace {

// The tile keys the pieces draw with; every outdoor level type's files hold
// them (the cliff is also the town's and the mazes' whole-square wall).
constexpr u32 kRoadMain = 0, kRoadSub = 1, kWaterMain = 4;
constexpr u32 kCliffOrientation = 14, kCliffMain = 1;
// Roles and gates count in cells, maps and the lvlprest sizes in tiles; this converts between
// them, so a role 2 cells wide is 16 tiles wide.
constexpr i32 kCellTiles = 8;
constexpr i32 kMaxFiles = 6;  // File1..File6
constexpr i32 kMaxFileName = 41;  // what a File column of lvlprest holds

// strtol leaves end at the start of an empty word, where *end is 0 as after a good number, so
// emptiness is tested apart. A number too big for long is clamped to the limit of long and then
// fails the range test. out is written only on success.
bool Int(const std::string& word, long lo, long hi, i32* out) {
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end || v < lo || v > hi) return false;
  *out = static_cast<i32>(v);
  return true;
}

// Draws rectangles of tiles into a map it refers to but does not own, so the map must outlive it.
// Corners are inclusive and clipped to the room, which is why callers may pass w or h as a far
// edge.
struct Painter {
  PresetMapSource& m;
  i32 w, h;  // tiles of the room; the map holds one more column and row
  u32 groundMain, groundSub;

  // The map's last column and row lie on the next room's first: the pieces
  // leave them empty, so that each tile there is the neighbour's alone.
  void Floor(i32 x0, i32 y0, i32 x1, i32 y1, u32 main, u32 sub) {
    // A tile packs main from bit 20 and sub from bit 8: the road, main 0 and sub 1, is 0x102, and
    // water, main 4, is 0x400002. ParseOutdoorRoles holds a ground's main to 63 and its sub to
    // 255, so the two cannot run into each other.
    for (i32 y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
      for (i32 x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x)
        m.Cell(m.floors[0], x, y) = 0x2u | main << 20 | sub << 8;
  }
  void Ground(i32 x0, i32 y0, i32 x1, i32 y1) { Floor(x0, y0, x1, y1, groundMain, groundSub); }
  void Cliff(i32 x0, i32 y0, i32 x1, i32 y1) {
    // The wall and its orientation are set as a pair, and Clear zeroes both again. The floor below
    // is left alone, so the ground shows once a cliff is cleared.
    for (i32 y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
      for (i32 x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) {
        m.Cell(m.walls[0], x, y) = 0x1u | kCliffMain << 20;
        m.Cell(m.orientations[0], x, y) = kCliffOrientation;
      }
  }
  // Takes the cliff off the tiles again.
  void Clear(i32 x0, i32 y0, i32 x1, i32 y1) {
    for (i32 y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
      for (i32 x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) {
        m.Cell(m.walls[0], x, y) = 0;
        m.Cell(m.orientations[0], x, y) = 0;
      }
  }
  // One side of the room: n (row 0), e (the last column), s (the last row), w (column 0).
  void Side(char side, i32 depth, void (Painter::*paint)(i32, i32, i32, i32)) {
    // The far edge is inclusive, so a depth of 1 gives d = 0 and paints a single row or column.
    const i32 d = depth - 1;
    switch (side) {
      case 'n': (this->*paint)(0, 0, w - 1, d); break;
      case 'e': (this->*paint)(w - 1 - d, 0, w - 1, h - 1); break;
      case 's': (this->*paint)(0, h - 1 - d, w - 1, h - 1); break;
      case 'w': (this->*paint)(0, 0, d, h - 1); break;
    }
  }
};

// Accepts letters out of n, e, s and w without repeats, in any order. A corner needs exactly one
// of n or s and one of e or w: "ne" and "en" pass, "ns" does not.
bool Sides(const std::string& s, bool corner) {
  if (s.empty() || (corner && s.size() != 2)) return false;
  std::set<char> seen;
  for (char c : s)
    if (std::string("nesw").find(c) == std::string::npos || !seen.insert(c).second) return false;
  return !corner || ((seen.count('n') || seen.count('s')) && (seen.count('e') || seen.count('w')));
}

// Draws one part of a shape over what is there already. It returns false with the list of known
// parts in why when the name or its argument does not fit; the argument is checked before anything
// is drawn.
bool PaintPart(Painter& p, const std::string& part, std::string* why) {
  const auto colon = part.find(':');
  // The split is at the first colon, so "gate:n:1-2" gives the kind "gate" and the argument
  // "n:1-2", which the gate splits again.
  const std::string kind = part.substr(0, colon), arg = colon == std::string::npos ? "" : part.substr(colon + 1);
  // The middle is the pair of tiles cx - 1 and cx, as in a room 8 tiles wide, where these are 3
  // and 4. Bridge, stone and roads all use this pair, so they line up.
  const i32 cx = p.w / 2, cy = p.h / 2;
  auto needs = [&](bool has) {
    if (!has) *why = "\"" + part + "\" is not a shape part (open, edge:SIDES, gate:SIDE:CELLS, nook:CORNER, road:SIDES, bank:SIDES, water, bridge, stone, start)";
    return has;
  };
  if (kind == "open") return needs(arg.empty());  // the ground every shape starts from
  if (kind == "water") {
    if (!needs(arg.empty())) return false;
    p.Floor(0, 0, p.w, p.h, kWaterMain, 0);
    return true;
  }
  if (kind == "bridge") {
    if (!needs(arg.empty())) return false;
    p.Floor(0, 0, p.w, p.h, kWaterMain, 0);
    // The road goes on after the water, or the water would cover it.
    p.Floor(0, cy - 1, p.w, cy, kRoadMain, kRoadSub);
    return true;
  }
  if (kind == "stone") {
    if (!needs(arg.empty())) return false;
    p.Cliff(cx - 1, cy - 1, cx, cy);
    return true;
  }
  if (kind == "edge") {
    if (!needs(Sides(arg, false))) return false;
    for (char s : arg) p.Side(s, 1, &Painter::Cliff);
    return true;
  }
  if (kind == "gate") {
    // An opening in a side's cliff along cells A..B; the side's two end
    // tiles stay, as the sides beside them may be walled.
    const auto second = arg.find(':');
    const std::string side = arg.substr(0, second), cells = second == std::string::npos ? "" : arg.substr(second + 1);
    const auto dash = cells.find('-');
    // A gate's cells are counted along its side: the room's width for n and s, its height for e
    // and w.
    const i32 along = side == "n" || side == "s" ? p.w : p.h;
    i32 a = 0, b = 0;
    // The order of the tests matters: a is read first and then serves as the lower limit for b, so
    // "3-1" is refused. Without a dash both reads take the same cell. The last test keeps the
    // gate's last cell inside the room.
    if (!needs(side.size() == 1 && Sides(side, false) && Int(cells.substr(0, dash), 0, 63, &a) &&
               Int(dash == std::string::npos ? cells : cells.substr(dash + 1), a, 63, &b) && b * kCellTiles < along))
      return false;
    // On a side of 16 tiles cell 0 clears tiles 1 to 7 and cell 1 clears tiles 8 to 14; tiles 0
    // and 15 stay.
    const i32 from = std::max(a * kCellTiles, 1), to = std::min(b * kCellTiles + kCellTiles - 1, along - 2);
    // Clears one tile deep, the same depth that "edge" draws. A gate has to follow its edge in the
    // shape, since an edge drawn later would close it again.
    switch (side[0]) {
      case 'n': p.Clear(from, 0, to, 0); break;
      case 's': p.Clear(from, p.h - 1, to, p.h - 1); break;
      case 'w': p.Clear(0, from, 0, to); break;
      case 'e': p.Clear(p.w - 1, from, p.w - 1, to); break;
    }
    return true;
  }
  if (kind == "start") {
    // The start object (objects row 1) in the middle, where a level without
    // fixed entry points lets a player in.
    if (!needs(arg.empty())) return false;
    // Object positions run five units to a tile, so the middle of a side of 8 tiles is 8 * 5 / 2 =
    // 20. Multiplying first keeps the half tile of an odd size.
    p.m.objects.push_back({2, 151, p.w * 5 / 2, p.h * 5 / 2, 0});
    return true;
  }
  if (kind == "bank") {
    if (!needs(Sides(arg, false))) return false;
    // The ground replaces the floor drawn so far, so "water+bank:n" keeps a strip of land along
    // the north, while "bank:n+water" ends up all water.
    for (char s : arg) p.Side(s, 1, &Painter::Ground);
    return true;
  }
  if (kind == "nook") {
    if (!needs(Sides(arg, true))) return false;
    // Sides has made sure of one letter for each direction, so a missing e means w and a missing s
    // means n.
    const i32 x = arg.find('e') != std::string::npos ? p.w - 1 : 0, y = arg.find('s') != std::string::npos ? p.h - 1 : 0;
    p.Cliff(x, y, x, y);
    return true;
  }
  if (kind == "road") {
    if (!needs(Sides(arg, false))) return false;
    // Each arm runs on through the middle 2 x 2 tiles, so any two arms meet without a gap, also at
    // a turn such as "nw".
    for (char s : arg) {
      if (s == 'n') p.Floor(cx - 1, 0, cx, cy, kRoadMain, kRoadSub);
      if (s == 's') p.Floor(cx - 1, cy - 1, cx, p.h, kRoadMain, kRoadSub);
      if (s == 'w') p.Floor(0, cy - 1, cx, cy, kRoadMain, kRoadSub);
      if (s == 'e') p.Floor(cx - 1, cy - 1, p.w, cy, kRoadMain, kRoadSub);
    }
    return true;
  }
  return needs(false);
}

// The name must be longer than the ending, so a bare ".vpm" is taken for a shape and refused as an
// unknown part.
bool IsMapPath(const std::string& shape) {
  return shape.size() > 4 && shape.compare(shape.size() - 4, 4, ".vpm") == 0;
}

}  // namespace

// Parses into a local list and moves it to out at the end, so a failure leaves out as it was.
bool ParseOutdoorRoles(const std::string& text, std::vector<OutdoorRole>* out, std::string* error) {
  std::vector<OutdoorRole> roles;
  std::set<i32> defs;
  i32 groundMain = 0, groundSub = 0;
  SourceLineReader lines(text, error);
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    if (w[0] == "ground") {
      // A ground line makes no role; it sets the floor for the lines after it until the next
      // ground line. Before the first one the ground is 0 0.
      if (w.size() != 3 || !Int(w[1], 0, 63, &groundMain) || !Int(w[2], 0, 255, &groundSub))
        return lines.Fail("ground is MAIN SUB, the floor of the pieces that follow");
      continue;
    }
    OutdoorRole r;
    r.line = lines.Number();
    r.groundMain = groundMain;
    r.groundSub = groundSub;
    const auto dash = w[0].find('-');
    const auto by = w.size() > 1 ? w[1].find('x') : std::string::npos;
    // A line starting "10-12 2x1 3" gives defs 10 to 12, 2 by 1 cells and 3 files. A lone DEF is
    // read as both ends of its range, and LAST may not lie below DEF. The word count is tested
    // first because the later tests index the words.
    if (w.size() < 4 || !Int(w[0].substr(0, dash), 1, 9999, &r.firstDef) ||
        !Int(dash == std::string::npos ? w[0] : w[0].substr(dash + 1), r.firstDef, 9999, &r.lastDef) ||
        by == std::string::npos || !Int(w[1].substr(0, by), 1, 64, &r.cellsX) ||
        !Int(w[1].substr(by + 1), 1, 64, &r.cellsY) || !Int(w[2], 0, kMaxFiles, &r.files))
      return lines.Fail("a line is: DEF[-LAST] WxH FILES SHAPE... (size in cells, 0..6 files)");
    r.shapes.assign(w.begin() + 3, w.end());
    if (r.shapes.size() > static_cast<size_t>(kMaxFiles)) return lines.Fail("at most six files");
    // A role with 0 files still needs one shape, as ApplyOutdoorRoles names the row after the
    // first. More shapes than files are allowed, up to six.
    if (r.shapes.size() < static_cast<size_t>(std::max(r.files, 1)))
      return lines.Fail("a shape for each of the " + std::to_string(r.files) + " files");
    // Each shape is drawn once on trial and thrown away, so that a bad part is reported with its
    // line here and not later while packing. Map paths are not looked up.
    for (const std::string& s : r.shapes) {
      if (IsMapPath(s)) continue;
      PresetMapSource probe;
      std::string why;
      if (!BuildOutdoorShape(s, r, &probe, &why)) return lines.Fail(why);
    }
    // Ranges may not overlap across lines either: 10-12 followed by 12 fails on def 12.
    for (i32 d = r.firstDef; d <= r.lastDef; ++d)
      if (!defs.insert(d).second) return lines.Fail("def " + std::to_string(d) + " is named twice");
    roles.push_back(std::move(r));
  }
  *out = std::move(roles);
  return true;
}

bool BuildOutdoorShape(const std::string& shape, const OutdoorRole& role, PresetMapSource* out, std::string* why) {
  PresetMapSource m;
  m.sizeX = role.cellsX * kCellTiles;
  m.sizeY = role.cellsY * kCellTiles;
  m.Resize(1, 1);
  Painter p{m, m.sizeX, m.sizeY, static_cast<u32>(role.groundMain), static_cast<u32>(role.groundSub)};
  p.Floor(0, 0, p.w - 1, p.h - 1, p.groundMain, p.groundSub);
  std::string::size_type start = 0;
  // The last part ends at the end of the string. An empty part, as after a trailing "+", reaches
  // PaintPart and is refused as unknown.
  for (;;) {
    const auto plus = shape.find('+', start);
    if (!PaintPart(p, shape.substr(start, plus == std::string::npos ? std::string::npos : plus - start), why))
      return false;
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  *out = std::move(m);
  return true;
}

// The name holds everything that changes the map: ground, shape and size. "edge:n+road:s" at 2x1
// over ground 0 0 becomes Outdoors/Kit/edge-n_road-s-2x1.vpm, 34 characters. Any other ground adds
// a folder such as g3-5, so the same shape over two grounds gets two files.
std::string OutdoorShapePath(const std::string& shape, const OutdoorRole& role) {
  if (IsMapPath(shape)) return shape;
  std::string name = shape;
  std::replace(name.begin(), name.end(), ':', '-');
  std::replace(name.begin(), name.end(), '+', '_');
  const std::string ground = role.groundMain || role.groundSub
                                 ? "g" + std::to_string(role.groundMain) + "-" + std::to_string(role.groundSub) + "/"
                                 : "";
  const std::string size = "-" + std::to_string(role.cellsX) + "x" + std::to_string(role.cellsY) + ".vpm";
  std::string path = "Outdoors/Kit/" + ground + name + size;
  if (path.size() <= static_cast<size_t>(kMaxFileName)) return path;
  // A long shape goes by its hash (FNV-1a): lvlprest's file names are short.
  u32 hash = 2166136261u;
  // The hash covers the shape alone; ground and size stay readable in the path and keep variants
  // apart. At its longest the hashed path is 13 + 8 + 9 + 10 = 40 characters, so it fits the
  // limit.
  for (char c : shape) hash = (hash ^ static_cast<u8>(c)) * 16777619u;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", hash);
  return "Outdoors/Kit/" + ground + "h" + hex + size;
}

// A folder without the table is a success with present false, which ApplyOutdoorRoles takes as
// nothing to do. out changes only on success.
bool ReadOutdoorTable(const fs::path& data, OutdoorTable* out, std::string* error) {
  const fs::path source = data / "maps" / "outdoor.txt";
  std::error_code ec;
  OutdoorTable table;
  table.present = fs::exists(source, ec);
  if (table.present) {
    std::ifstream in(source, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    if (!in && !in.eof()) why = "cannot be read";
    if (!why.empty() || !ParseOutdoorRoles(text, &table.roles, &why)) {
      *error = source.string() + ": " + why;
      return false;
    }
  }
  *out = std::move(table);
  return true;
}

// The file is parsed on its own, so its ground starts at 0 0 again and it needs its own ground
// lines where the table had some. After a false return the table may already hold some of the
// file's lines.
bool OverlayOutdoorRoles(const fs::path& file, OutdoorTable* table, std::string* error) {
  std::error_code ec;
  if (!table->present || !fs::exists(file, ec)) return true;
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<OutdoorRole> lines;
  std::string why;
  if (!in && !in.eof()) why = "cannot be read";
  if (!why.empty() || !ParseOutdoorRoles(text, &lines, &why)) {
    *error = file.string() + ": " + why;
    return false;
  }
  for (OutdoorRole& line : lines) {
    // Both ends must match: a line for 10-12 replaces the table's 10-12, but a line for 11 alone
    // is refused. The set of defs therefore stays the same and free of repeats.
    auto it = std::find_if(table->roles.begin(), table->roles.end(), [&](const OutdoorRole& r) {
      return r.firstDef == line.firstDef && r.lastDef == line.lastDef;
    });
    if (it == table->roles.end()) {
      *error = file.string() + " line " + std::to_string(line.line) + ": defs " + std::to_string(line.firstDef) + "-" +
               std::to_string(line.lastDef) + " are no line of maps/outdoor.txt";
      return false;
    }
    *it = std::move(line);
  }
  return true;
}

bool ApplyOutdoorRoles(const fs::path& data, ExcelTableSource* table, std::string* error) {
  OutdoorTable outdoor;
  return ReadOutdoorTable(data, &outdoor, error) && ApplyOutdoorRoles(outdoor, table, error);
}

bool ApplyOutdoorRoles(const OutdoorTable& outdoor, ExcelTableSource* table, std::string* error) {
  if (!outdoor.present) return true;
  const auto& h = table->header;
  // A missing column comes back as h.size(), which the check below catches before any row is
  // indexed.
  auto column = [&](const char* name) {
    return static_cast<size_t>(std::find(h.begin(), h.end(), name) - h.begin());
  };
  const size_t name = column("Name"), def = column("Def"), populate = column("Populate"), sizeX = column("SizeX"),
               sizeY = column("SizeY"), files = column("Files"), file1 = column("File1"), mask = column("Zi1Mask"),
               scan = column("Scan");
  for (size_t c : {name, def, populate, sizeX, sizeY, files, file1, mask, scan})
    if (c >= h.size()) return (*error = "lvlprest lacks a column the outdoor roles fill"), false;
  for (const OutdoorRole& r : outdoor.roles)
    for (i32 d = r.firstDef; d <= r.lastDef; ++d) {
      const std::string placeholder = "Preset " + std::to_string(d);
      // A def is also its row's index, so gaps are filled up: with 5 rows, def 7 adds placeholder
      // rows 5, 6 and 7.
      while (table->rows.size() <= static_cast<size_t>(d)) {
        std::vector<std::string> row(h.size(), "0");
        row[name] = "Preset " + std::to_string(table->rows.size());
        row[def] = std::to_string(table->rows.size());
        table->rows.push_back(std::move(row));
      }
      std::vector<std::string>& row = table->rows[static_cast<size_t>(d)];
      // Only a row still under its placeholder name is taken over. As the name is replaced below,
      // applying the roles twice to one table is refused too.
      if (row[name] != placeholder)
        return (*error = "maps/outdoor.txt line " + std::to_string(r.line) + ": def " + std::to_string(d) +
                         " is already the lvlprest row \"" + row[name] + "\""),
               false;
      // Zeroing the whole row first keeps leftover values out of the columns not set below.
      std::fill(row.begin(), row.end(), "0");
      row[name] = "Outdoors " + std::to_string(d) + " " + r.shapes.front();
      row[def] = std::to_string(d);
      row[populate] = "1";
      row[sizeX] = std::to_string(r.cellsX * kCellTiles);
      row[sizeY] = std::to_string(r.cellsY * kCellTiles);
      row[files] = std::to_string(r.files);
      // Relies on the File columns standing side by side from File1 on; the bound stops at the
      // table's last column.
      for (size_t f = 0; f < r.shapes.size() && file1 + f < h.size(); ++f)
        row[file1 + f] = OutdoorShapePath(r.shapes[f], r);
      row[mask] = "3";
      // A start object counts only in a scanned file.
      const bool start = std::any_of(r.shapes.begin(), r.shapes.end(),
                                     [](const std::string& shape) { return shape.find("start") != std::string::npos; });
      // Scan is one value for the whole row, so a single shape with a start turns it on for all
      // its files.
      row[scan] = start ? "1" : "0";
    }
  return true;
}

// Packs the shapes that are drawn here; those given as map paths are skipped. The roles come from
// the kit, not from the folder argument.
bool AddOutdoorMaps(Kit& kit, const fs::path&, std::string* error) {
  std::set<std::string> done;
  for (const OutdoorRole& r : kit.Outdoor().roles)
    for (const std::string& shape : r.shapes) {
      if (IsMapPath(shape)) continue;
      std::string path = OutdoorShapePath(shape, r);
      // Roles with the same shape, size and ground share one path, so the map is built and packed
      // once.
      if (!done.insert(path).second) continue;
      PresetMapSource map;
      if (!BuildOutdoorShape(shape, r, &map, error)) return false;
      // Archive names use backslashes, while the path in lvlprest keeps its forward slashes.
      std::replace(path.begin(), path.end(), '/', '\\');
      kit.Add("vqdata.yaq", "DATA\\GLOBAL\\TILES\\" + path, BuildPresetMapFile(map));
    }
  return true;
}

}  // namespace vqdata

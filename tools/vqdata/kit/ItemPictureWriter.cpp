#include "kit/ItemPictureWriter.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "kit/CelWriter.h"
#include "kit/ExcelTableWriter.h"
#include "kit/Kit.h"

namespace vqdata {

namespace fs = std::filesystem;

namespace {

constexpr u32 kCell = 28;  // a grid cell's pixels
constexpr u32 kMaxCells = 10;
// The ground picture: the drop's frames, a patch the pointer can rest on.
constexpr u32 kGroundFrames = 17, kGroundWidth = 28, kGroundHeight = 20;
constexpr u8 kRim = 31;  // act 1's white
constexpr u32 kGoldHeaps = 4;
// The ground pictures' colours: three shades of each coloured ramp of act 1's
// palette, none of the grey ramp (1-31) the rain's splashes are drawn in.
constexpr u8 kGroundColours[] = {56, 88, 120, 152, 184, 216, 48, 80, 112, 144, 176, 208, 60, 92, 124, 156, 188, 220};

// Whether the pixel at row r, column c of a w x h picture lies in the shape.
bool InShape(u32 shape, u32 r, u32 c, u32 w, u32 h) {
  const double x = (c + 0.5) / w * 2 - 1, y = (r + 0.5) / h * 2 - 1;
  const double ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
  switch (shape) {
    case 0: return ax + ay <= 1;                  // a diamond
    case 1: return x * x + y * y <= 1;            // a disc
    case 2: return ax <= 0.35 || ay <= 0.35;      // a plus
    case 3: return ax <= (y + 1) / 2;             // a triangle, its point up
    case 4: return ay <= 0.45;                    // a bar
    default: return ay <= ax + 0.2;               // a bow
  }
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

int Column(const ExcelTableSource& t, const char* name) {
  for (std::size_t i = 0; i < t.header.size(); ++i)
    if (t.header[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& Cell(const std::vector<std::string>& row, int column) {
  static const std::string kEmpty;
  return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[column] : kEmpty;
}

}  // namespace

bool ItemPictures(const fs::path& data, std::vector<ItemPicture>* out, std::string* error) {
  out->clear();
  // Each table's items in a colour of their own, so a grid tells them apart.
  const struct {
    const char* table;
    u8 fill;
  } tables[] = {{"weapons", 200}, {"armor", 140}, {"misc", 150}};
  std::set<std::string> seen;
  u32 grounds = 0;
  for (const auto& t : tables) {
    const fs::path path = data / "excel" / (std::string(t.table) + ".txt");
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "cannot read " + path.string());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExcelTableSource table;
    std::string why;
    if (!ParseExcelTableSource(text, &table, &why)) return Fail(error, path.string() + ": " + why);
    const int inv = Column(table, "invfile"), flip = Column(table, "flippyfile");
    const int cols = Column(table, "invwidth"), rows = Column(table, "invheight"), type = Column(table, "type");
    for (const auto& row : table.rows) {
      const u32 directions = Cell(row, type) == "gld" ? kGoldHeaps : 1;
      const std::string& invName = Cell(row, inv);
      if (!invName.empty() && seen.insert(invName).second) {
        const u32 w = static_cast<u32>(std::atoi(Cell(row, cols).c_str()));
        const u32 h = static_cast<u32>(std::atoi(Cell(row, rows).c_str()));
        if (w < 1 || h < 1 || w > kMaxCells || h > kMaxCells)
          return Fail(error, path.string() + ": " + invName + " takes " + Cell(row, cols) + " x " + Cell(row, rows) +
                                 " cells");
        out->push_back({invName, w * kCell, h * kCell, false, directions, t.fill});
      }
      const std::string& flipName = Cell(row, flip);
      if (!flipName.empty() && seen.insert(flipName).second) {
        // Each ground picture its own outline and colour, in the order first named.
        const u32 n = grounds++;
        const u8 colour = kGroundColours[(n / kGroundShapes) % std::size(kGroundColours)];
        out->push_back({flipName, kGroundWidth, kGroundHeight, true, directions, colour, n % kGroundShapes});
      }
    }
  }
  return true;
}

std::vector<u8> BuildItemPicture(const ItemPicture& p) {
  CelSource cel;
  cel.directions = p.directions;
  cel.frames = p.ground ? kGroundFrames : 1;
  cel.width = p.width;
  cel.height = p.height;
  // The grid picture's top left at the cell's corner; the ground picture
  // centred on the item's spot.
  cel.offsetX = p.ground ? -static_cast<i32>(p.width / 2) : 0;
  cel.offsetY = p.ground ? -static_cast<i32>(p.height / 2) : 0;
  cel.shape = "fill";
  cel.paint = [p](u32, u32) {
    const auto in = [&p](i32 r, i32 c) {
      if (r < 0 || c < 0 || r >= static_cast<i32>(p.height) || c >= static_cast<i32>(p.width)) return false;
      return !p.ground || InShape(p.shape, static_cast<u32>(r), static_cast<u32>(c), p.width, p.height);
    };
    std::vector<u8> px(static_cast<size_t>(p.width) * p.height, 0);
    for (i32 r = 0; r < static_cast<i32>(p.height); ++r)
      for (i32 c = 0; c < static_cast<i32>(p.width); ++c) {
        if (!in(r, c)) continue;
        const bool rim = !in(r - 1, c) || !in(r + 1, c) || !in(r, c - 1) || !in(r, c + 1);
        px[static_cast<size_t>(r) * p.width + c] = rim ? kRim : p.fill;
      }
    return px;
  };
  return BuildCel(cel);
}

bool AddItemPictures(Kit& kit, const fs::path& data, std::string* error) {
  std::vector<ItemPicture> pictures;
  if (!ItemPictures(data, &pictures, error)) return false;
  for (const ItemPicture& p : pictures) kit.Add("vqdata.yaq", "DATA\\GLOBAL\\items\\" + p.name + ".vc6", BuildItemPicture(p));
  return true;
}

}  // namespace vqdata

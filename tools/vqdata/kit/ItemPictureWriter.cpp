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
      if (!flipName.empty() && seen.insert(flipName).second)
        out->push_back({flipName, kGroundWidth, kGroundHeight, true, directions, t.fill});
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
    std::vector<u8> px(static_cast<size_t>(p.width) * p.height, p.fill);
    for (u32 r = 0; r < p.height; ++r)
      for (u32 c = 0; c < p.width; ++c)
        if (r == 0 || c == 0 || r + 1 == p.height || c + 1 == p.width) px[r * p.width + c] = kRim;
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

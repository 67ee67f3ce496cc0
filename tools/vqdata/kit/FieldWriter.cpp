/*
 * Makes a grid of direction codes that lead from a cell towards the centre, and can damage it on
 * purpose for a broken set. The grid is computed from the geometry alone, then the edit list, if
 * the chosen set has one, is applied to the finished bytes, header included. Offsets in both steps
 * count from the same 10-byte header.
 */
#include "kit/FieldWriter.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Tessel/KBytes.h"
#include "kit/Kit.h"

namespace vqdata {

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

// The direction code of a step (dx, dy), each -1, 0 or 1.
u8 CodeOf(int dx, int dy) {
  // With rows running down, the codes go clockwise from 0 for straight up: (1, 0) reads
  // codes[2][1] = 2, right. 8 stands for no step, at the centre.
  static const u8 codes[3][3] = {{7, 6, 5}, {0, 8, 4}, {1, 2, 3}};  // [dx + 1][dy + 1]
  return codes[dx + 1][dy + 1];
}

}  // namespace

std::vector<u8> BuildPathField(i32 rows, i32 length) {
  // The first two header bytes stay zero; rows go to offset 2, the length to offset 6, cells start
  // at 10.
  std::vector<u8> out(10 + static_cast<std::size_t>(rows) * static_cast<std::size_t>(length));
  KStore32(out.data() + 2, static_cast<u32>(rows));
  KStore32(out.data() + 6, static_cast<u32>(length));
  const int cx = length / 2, cy = rows / 2;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < length; ++c) {
      // Along the line to the centre: a diagonal step only where both
      // distances are alike, else a straight one on the longer axis.
      int ax = cx - c, ay = cy - r;
      // An axis takes part when its distance is at least half the other's: (3, 2) steps diagonally
      // as 4 >= 3, (3, 1) goes straight as 2 < 3.
      int dx = 2 * std::abs(ax) >= std::abs(ay) ? Sign(ax) : 0;
      int dy = 2 * std::abs(ay) >= std::abs(ax) ? Sign(ay) : 0;
      out[10 + static_cast<std::size_t>(r) * length + c] = CodeOf(dx, dy);
    }
  }
  return out;
}

// Edits work in order on the same bytes, so a cut limits the cells later lines can reach. Edits
// before a failing line stay applied.
bool EditPathField(const std::string& edits, std::vector<u8>* field, std::string* error) {
  std::istringstream in(edits);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string what;
    long a = -1, b = -1, c = -1;
    words >> what;
    bool ok = false;
    if (what == "cell" && (words >> a >> b >> c) && a >= 0 && a < 256 && b >= 0 && c >= 0 && c < 256) {
      // "cell 3 2 8" writes 8 at 10 + 2 * 256 + 3 = 525. The row has no limit of its own; the size
      // check below bounds it.
      std::size_t at = 10 + static_cast<std::size_t>(b) * 256 + static_cast<std::size_t>(a);
      if (at < field->size()) {
        (*field)[at] = static_cast<u8>(c);
        ok = true;
      }
    } else if (what == "cut" && (words >> a) && a >= 0 && static_cast<std::size_t>(a) <= field->size()) {
      // Shrinks or keeps the size, as larger counts are refused; it may cut into the header, down
      // to nothing.
      field->resize(static_cast<std::size_t>(a));
      ok = true;
    }
    if (!ok) {
      if (error) *error = "line " + std::to_string(n) + ": not \"cell COLUMN ROW CODE\" inside the field or \"cut BYTES\"";
      return false;
    }
  }
  return true;
}

bool AddPathField(Kit& kit, const std::filesystem::path& data, std::string* error) {
  std::vector<u8> field = BuildPathField(256, 256);
  if (!kit.Broken().empty()) {
    std::filesystem::path edits = data / "broken" / kit.Broken() / "expfield.edits";
    std::error_code ec;
    // A broken set without this file keeps the field whole.
    if (std::filesystem::exists(edits, ec)) {
      std::ifstream f(edits, std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      std::string why;
      if (!f || !EditPathField(text, &field, &why)) {
        if (error) *error = edits.string() + ": " + (why.empty() ? "cannot be read" : why);
        return false;
      }
    }
  }
  kit.Add("vqdata.yaq", "DATA\\GLOBAL\\expfield.vq", std::move(field));
  return true;
}

}  // namespace vqdata

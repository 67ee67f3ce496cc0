/*
 * Reads tab-separated table sources, reshapes them and packs them as CR LF text into the archive.
 * The parser splits the text into lines and the lines into cells, and the rules "@fill" and "@set"
 * work on the rows gathered so far, so the order of lines in a source matters. Rows that get
 * through have the header's width, which the set rule relies on when it indexes a row by a header
 * column. The step at the end picks the files, with a broken set's tables laid over the sample
 * ones by file name, then parses, builds and adds them one by one.
 */
#include "kit/ExcelTableWriter.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <fstream>
#include <iterator>

#include "kit/Kit.h"
#include "kit/OutdoorKitWriter.h"

namespace vqdata {

namespace {

// N separators give N + 1 pieces, empty ones included: "a", tab, tab, "b" gives three cells. Even
// an empty line gives one empty cell, so the parser may read cells[0] unchecked.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> out;
  std::string::size_type start = 0;
  for (;;) {
    std::string::size_type end = line.find(separator, start);
    out.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

// The search restarts at the front after a replacement; it ends because the number put in is plain
// digits and brings no new "{n}".
std::string Replace(std::string cell, const std::string& number) {
  for (std::string::size_type at; (at = cell.find("{n}")) != std::string::npos;) cell.replace(at, 3, number);
  return cell;
}

// "@fill<TAB>N<TAB>cells": placeholder rows made from the cells (each "{n}"
// the row's number) until the table holds N rows, so that the next row of the
// source is row N.
bool FillRows(const std::vector<std::string>& cells, std::size_t line, ExcelTableSource* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  // The two extra cells are "@fill" itself and the count: a header of 3 columns needs 5 cells.
  if (cells.size() != out->header.size() + 2) return fail("a fill rule needs its row count and one cell per column");
  char* end = nullptr;
  unsigned long until = std::strtoul(cells[1].c_str(), &end, 10);
  if (cells[1].empty() || *end != 0 || until > 100000) return fail("the fill rule's row count is not a number");
  if (until < out->rows.size())
    return fail("the table already holds " + std::to_string(out->rows.size()) + " rows, more than " + cells[1]);
  // Rows count from 0 without the header. With 3 rows present and N = 5, rows 3 and 4 are made and
  // the next source line becomes row 5; N = 3 would add nothing.
  for (std::size_t r = out->rows.size(); r < until; ++r) {
    std::vector<std::string> row;
    for (std::size_t c = 2; c < cells.size(); ++c) row.push_back(Replace(cells[c], std::to_string(r)));
    out->rows.push_back(std::move(row));
  }
  return true;
}

// "@set<TAB>ROW<TAB>COLUMN<TAB>VALUE": the cell of the row whose first cell
// is ROW, in the column the header names COLUMN, becomes VALUE (the last such
// row when several share the name), so that a block of a table's own lines
// can change rows written above it.
bool SetCell(const std::vector<std::string>& cells, std::size_t line, ExcelTableSource* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  if (cells.size() != 4) return fail("a set rule needs a row, a column and a value");
  // With two columns of the same name the first one is taken.
  const auto column = std::find(out->header.begin(), out->header.end(), cells[2]);
  if (column == out->header.end()) return fail("the header has no column " + cells[2]);
  // Searched from the end, so the nearest row above the rule wins. Rows further down in the source
  // are not read yet and cannot be reached.
  for (auto row = out->rows.rbegin(); row != out->rows.rend(); ++row)
    if (!row->empty() && (*row)[0] == cells[1]) {
      (*row)[static_cast<std::size_t>(column - out->header.begin())] = cells[3];
      return true;
    }
  return fail("no row " + cells[1] + " above the set rule");
}

}  // namespace

bool ParseExcelTableSource(const std::string& text, ExcelTableSource* out, std::string* error) {
  *out = ExcelTableSource{};
  std::vector<std::string> lines = Split(text, '\n');
  // A final LF leaves one empty piece behind, which is no row. Just one is dropped: a further
  // blank line stays and counts as a row of one empty cell.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    if (error) *error = "no header row";
    return false;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // One CR at the end belongs to the line end; one left inside would sit in a cell and look like
    // a row's end in the built text.
    if (line.find('\r') != std::string::npos) {
      if (error) *error = "line " + std::to_string(i + 1) + " holds a CR";
      return false;
    }
    std::vector<std::string> cells = Split(line, '\t');
    // The first line is the header whatever it holds, so rules work from the second line on.
    if (i == 0) {
      out->header = std::move(cells);
      continue;
    }
    if (cells[0] == "@fill") {
      if (!FillRows(cells, i + 1, out, error)) return false;
      continue;
    }
    if (cells[0] == "@set") {
      if (!SetCell(cells, i + 1, out, error)) return false;
      continue;
    }
    if (cells.size() != out->header.size()) {
      if (error)
        *error = "line " + std::to_string(i + 1) + " has " + std::to_string(cells.size()) + " cells, the header " +
                 std::to_string(out->header.size());
      return false;
    }
    out->rows.push_back(std::move(cells));
  }
  return true;
}

// Cells are joined without quotes or escapes, so none may hold a tab or a line end; cells split by
// the parser cannot.
std::string BuildExcelTable(const ExcelTableSource& table) {
  std::string out;
  auto row = [&out](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i) out += '\t';
      out += cells[i];
    }
    out += "\r\n";
  };
  row(table.header);
  for (const auto& r : table.rows) row(r);
  return out;
}

bool AddExcelTables(Kit& kit, const std::filesystem::path& data, std::string* error) {
  namespace fs = std::filesystem;
  // By file name: the sample set, then a broken set's tables in place of its own.
  std::map<std::string, fs::path> files;
  std::error_code ec;
  // A later call replaces entries of the same file name and adds new ones, so the sample folder
  // must be collected before the broken set.
  auto collect = [&](const fs::path& folder) {
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.is_regular_file() && e.path().extension() == ".txt") files[e.path().filename().string()] = e.path();
  };
  collect(data / "excel");
  if (!kit.Broken().empty()) {
    fs::path broken = data / "broken" / kit.Broken();
    if (!fs::is_directory(broken, ec)) {
      if (error) *error = "no broken set " + broken.string();
      return false;
    }
    collect(broken);
  }
  for (const auto& [name, f] : files) {
    std::ifstream in(f, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExcelTableSource table;
    std::string why;
    // Reading through the buffer's iterators leaves the stream's state alone; this catches a file
    // that did not open.
    if (!in) why = "cannot be read";
    if (!why.empty() || !ParseExcelTableSource(text, &table, &why)) {
      if (error) *error = f.string() + ": " + why;
      return false;
    }
    // Must come between parsing and building, so that changes to the table reach the bytes.
    if (name == "lvlprest.txt" && !ApplyOutdoorRoles(kit.Outdoor(), &table, error)) return false;
    std::string bytes = BuildExcelTable(table);
    kit.Add("vqdata.yaq", "DATA\\GLOBAL\\EXCEL\\" + f.filename().string(),
            std::vector<unsigned char>(bytes.begin(), bytes.end()));
  }
  return true;
}

}  // namespace vqdata

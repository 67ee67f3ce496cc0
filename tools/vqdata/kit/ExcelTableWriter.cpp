#include "kit/ExcelTableWriter.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kit/Kit.h"

namespace vqdata {

namespace {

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

}  // namespace

bool ParseExcelTableSource(const std::string& text, ExcelTableSource* out, std::string* error) {
  *out = ExcelTableSource{};
  std::vector<std::string> lines = Split(text, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    if (error) *error = "no header row";
    return false;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\r') != std::string::npos) {
      if (error) *error = "line " + std::to_string(i + 1) + " holds a CR";
      return false;
    }
    std::vector<std::string> cells = Split(line, '\t');
    if (i == 0) {
      out->header = std::move(cells);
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
  fs::path folder = data / "excel";
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExcelTableSource table;
    std::string why;
    if (!in) why = "cannot be read";
    if (!why.empty() || !ParseExcelTableSource(text, &table, &why)) {
      if (error) *error = f.string() + ": " + why;
      return false;
    }
    std::string bytes = BuildExcelTable(table);
    kit.Add("vqdata.yaq", "DATA\\GLOBAL\\EXCEL\\" + f.filename().string(),
            std::vector<unsigned char>(bytes.begin(), bytes.end()));
  }
  return true;
}

}  // namespace vqdata

// Text tables of the sample data: sources under data/excel, written as the
// game reads them (tab-separated cells, CR LF after every row, the header row
// first).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vqdata {

class Kit;

struct ExcelTableSource {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// Reads a source: tab-separated cells, LF or CR LF line ends, the header row
// first. Every row must hold as many cells as the header. A line
// "@fill<TAB>N<TAB>cells" adds placeholder rows from its cells ("{n}" becomes
// the row's number) until the table holds N rows.
bool ParseExcelTableSource(const std::string& text, ExcelTableSource* out, std::string* error);
// The table's text.
std::string BuildExcelTable(const ExcelTableSource& table);

// The step of make: data/excel/NAME.txt -> DATA\GLOBAL\EXCEL\NAME.txt in vqdata.yaq;
// with a broken set chosen, data/broken/SET/NAME.txt in place of its own.
bool AddExcelTables(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata

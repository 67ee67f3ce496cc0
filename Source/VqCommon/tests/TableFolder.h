// A temporary working folder that a loader test fills with loose string
// tables and text tables, as the kit writes them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VqTest.h"
#include "kit/ExcelTableWriter.h"
#include "kit/StringTableWriter.h"

namespace vqtest {

class TableFolder {
 protected:
  // A string table of the kit's source form, as data/local/lng/ENG/<file>.
  void Strings(const std::string& file, const std::string& source) {
    std::vector<vqdata::StringEntry> entries;
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(vqdata::ParseStringSource(source, &entries, &error)) << error;
    ASSERT_TRUE(vqdata::BuildStringTable(entries, &bytes, &error)) << error;
    Write("data/local/lng/ENG/" + file, std::string(bytes.begin(), bytes.end()));
  }
  void Write(const std::string& rel, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(m_dir / rel).parent_path());
    WriteText(m_dir / rel, bytes);
  }
  // A text table of the tables' folder.
  void Text(const std::string& name, const std::vector<std::string>& header,
            const std::vector<std::vector<std::string>>& rows) {
    Write("DATA/GLOBAL/EXCEL/" + name + ".txt", vqdata::BuildExcelTable({header, rows}));
  }

  TempDir m_dir;
};

}  // namespace vqtest

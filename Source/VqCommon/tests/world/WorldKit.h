// The world tests' sample data: the kit made once per suite into a temporary
// folder that becomes the working folder, its archives open; with tables the
// patch archive, the English strings and the data tables are loaded too.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "media/VqCMPTileCache.h"

namespace vqtest {

// A table row a test changes, put back as it was when the test is over.
template <typename Row>
class KeptRow {
 public:
  KeptRow() = default;
  KeptRow(const KeptRow&) = delete;
  KeptRow& operator=(const KeptRow&) = delete;
  ~KeptRow() {
    if (m_row) std::memcpy(m_row, &m_copy, sizeof(Row));
  }
  void Keep(Row* row) {
    m_row = row;
    if (row) std::memcpy(&m_copy, row, sizeof(Row));
  }

 private:
  Row* m_row = nullptr;
  Row m_copy{};
};

class WorldKit : public testing::Test {
 public:
  // Public, so suites built on other fixtures open the same kit; a broken
  // set of data/broken packs its tables in place of the sample's.
  static void OpenKit(bool tables, const std::string& broken = "") {
    s_kitDir = new TempDir;
    std::string why;
    ASSERT_TRUE(vqworld::GridOpenKit(SourceDir() + "/data", KitDir(), &why, broken)) << why;
    s_kitTables = tables;
    if (!tables) return;
    s_kitPatch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
    StringTableForgetLanguage();
    ASSERT_TRUE(StringTableLoad("ENG", 0));
    DataTablesSetBinOnly(0);
    DataTablesLoadAll(nullptr, 0, 0);
  }
  // Closes what OpenKit opened; a death test's child calls it before it dies.
  static void CloseKit() {
    if (s_kitTables) {
      DataTablesFreeAll();
      DataTablesSetBinOnly(1);
      while (StringTableIsLoaded()) StringTableUnload();
      StringTableForgetLanguage();
      if (s_kitPatch) ArchiveClose(s_kitPatch);
      s_kitPatch = nullptr;
      s_kitTables = false;
    }
    VqCMPTileProjectFreeAll();
    vqworld::GridCloseArchives();
    delete s_kitDir;
    s_kitDir = nullptr;
  }
  // The folder the kit was made in (the working folder while it is open).
  static std::string KitDir() { return *s_kitDir / "s"; }

  static inline TempDir* s_kitDir = nullptr;
  static inline ArchiveRecord* s_kitPatch = nullptr;
  static inline bool s_kitTables = false;
};

}  // namespace vqtest

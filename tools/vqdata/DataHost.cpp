/*
 * Prepares a process for loading the data tables and takes it down again. The start checks the
 * folder, makes it the current one, opens both archives and then loads the string tables; a
 * failure after the opening closes the archives again. The archive handles are shared by the
 * start, the stop and an exit handler. The WithTables pair wraps the plain pair, so the tables
 * load last and are freed first.
 */
#include "DataHost.h"

#include <cstdlib>
#include <filesystem>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatProcess.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace vqdata {

namespace {

// A fatal check ends the process through exit(), so the archives are closed
// by an exit handler as well.
ArchiveRecord* gData = nullptr;
ArchiveRecord* gPatch = nullptr;

void CloseArchives() {
  // Clearing both handles keeps the exit handler from closing the same archives again after a
  // normal stop.
  ArchiveClose(gPatch);
  ArchiveClose(gData);
  gPatch = gData = nullptr;
}

}  // namespace

bool DataHostStart(const std::string& dir, const char* tool, std::string* why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    *why = "no folder " + dir;
    return false;
  }
  // The archives must be the folder's own: the archive search would otherwise
  // fall back to the game's install folder.
  for (const char* name : {"vqdata.yaq", "patch_vq.yaq"}) {
    if (!fs::is_regular_file(fs::path(dir) / name, ec)) {
      *why = std::string("cannot open ") + name + " in " + dir;
      return false;
    }
  }
  if (!PlatSetCurrentFolder(dir.c_str())) {
    *why = "cannot enter " + dir;
    return false;
  }
  // A later start in the same process opens the archives anew but must not repeat the one-time
  // set-up or register the exit handler twice.
  static bool started = false;
  if (!started) {
    started = true;
    ErrorManagerInit(tool, "", 0);
    FileSystemStart(1, 0);
    std::atexit(CloseArchives);
  }
  gData = ArchiveOpen("vqdata.yaq", 0, nullptr, 1000);
  gPatch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
  if (!gData || !gPatch) {
    CloseArchives();
    *why = "cannot open vqdata.yaq and patch_vq.yaq in " + dir;
    return false;
  }
  StringTableGetLanguage();
  if (!StringTableLoad(nullptr, 0)) {
    CloseArchives();
    *why = "cannot load the string tables from " + dir;
    return false;
  }
  return true;
}

bool DataHostNeedsCompile(const std::string& dir) {
  std::error_code ec;
  // One twin stands for them all, and a lookup error counts as missing.
  return !std::filesystem::is_regular_file(std::filesystem::path(dir) / "DATA/GLOBAL/EXCEL/itemstatcost.bin", ec);
}

void DataHostStop() {
  StringTableUnload();
  CloseArchives();
  LogFlush();
}

bool DataHostStartWithTables(const std::string& dir, const char* tool, std::string* why) {
  if (!DataHostStart(dir, tool, why)) return false;
  // The folder is already the current one; a relative dir would be looked up inside itself here.
  DataTablesSetBinOnly(DataHostNeedsCompile(".") ? 0 : 1);
  DataTablesLoadAll(nullptr, 0, 0);
  return true;
}

void DataHostStopWithTables() {
  DataTablesFreeAll();
  DataHostStop();
}

}  // namespace vqdata

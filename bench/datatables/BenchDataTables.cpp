// Loading and freeing every data table of the sample set from its archived
// twins, against compiling them all from their texts, and against reading
// the very same twin bytes (the path field among them) out of the archive
// with the file layer alone. The twin load should be at least ten times
// faster than the compile and cost at most three times the bare reads, its
// derived data included. It measures whatever tables the load holds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "tools/yaq/YaqArchive.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_datatables: %s\n", why.c_str());
  std::exit(1);
}

// The sample set made by the kit into a folder of its own, opened as the
// game opens it; everything this run writes stays below that folder.
struct Sample {
  std::string folder;
  std::set<std::string> archived;  // the twins and the field, as archive names
  std::set<std::string> opened;
  std::vector<std::string> files;  // those of them a twin load reads

  Sample() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vq_datatables_bench.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) Fail("no temporary folder");
    folder = buf.data();
    fs::create_directories(folder + "/root");
    setenv("VHARUNE2_ROOT", (folder + "/root").c_str(), 1);
    PlatSetPersistentRoot((folder + "/root").c_str());
    const std::string out = folder + "/s";
    const char* args[] = {"make", out.c_str()};
    u32 pid = PlatStartProgram(VQDATA_PROGRAM, args, 2);
    if (!pid || PlatWaitProgram(pid) != 0) Fail("vqdata make did not make the sample set");

    // The twins and the field the archive holds.
    yaq::Reader reader;
    std::vector<std::string> names;
    std::string error;
    if (!reader.Open(out + "/vqdata.yaq", &error) || !reader.Names(&names, &error)) Fail(error);
    const std::string excel = "DATA\\GLOBAL\\EXCEL\\";
    for (const std::string& n : names)
      if ((n.rfind(excel, 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".bin") == 0) ||
          n == "DATA\\GLOBAL\\expfield.vq")
        archived.insert(n);
    if (archived.size() < 2) Fail("the archive holds no twins");

    if (!PlatSetCurrentFolder(out.c_str())) Fail("cannot enter " + out);
    LogSetPrefix("Bench");
    ErrorManagerInit("bench", "", 0);
    FileSystemStart(1, 0);
    data = ArchiveOpen("vqdata.yaq", 0, nullptr, 1000);
    patch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
    if (!data || !patch) Fail("cannot open the archives");
    StringTableGetLanguage();
    if (!StringTableLoad(nullptr, 0)) Fail("cannot load the string tables");

    // The files a twin load reads (some twins serve only a compile): those
    // of them it opens, in the order it opens them first.
    DataTablesSetBinOnly(1);
    KFileOpenCallback old = KFileSetOpenCallback(
        [](const char* name, void* user) {
          Sample* self = static_cast<Sample*>(user);
          if (self->archived.count(name) && !self->opened.count(name)) {
            self->opened.insert(name);
            self->files.push_back(name);
          }
        },
        this);
    DataTablesLoadAll(nullptr, 0, 0);
    DataTablesFreeAll();
    KFileSetOpenCallback(old, nullptr);
    if (files.empty()) Fail("the twin load opened none of the archived twins");
  }
  ~Sample() {
    StringTableUnload();
    ArchiveClose(patch);
    ArchiveClose(data);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // What a compile leaves in the working folder: afterwards the twins must
  // come from the archive again.
  void RemoveLooseTwins() {
    std::error_code ec;
    fs::remove_all(folder + "/s/DATA", ec);
  }

  ArchiveRecord* data = nullptr;
  ArchiveRecord* patch = nullptr;
};

Sample& TheSample() {
  static Sample* sample = new Sample;  // left to the process end: the pools outlive the benchmarks
  return *sample;
}

void BM_LoadFromArchivedTwins(benchmark::State& state) {
  TheSample();
  DataTablesSetBinOnly(1);
  for (auto _ : state) {
    DataTablesLoadAll(nullptr, 0, 0);
    DataTablesFreeAll();
  }
}
BENCHMARK(BM_LoadFromArchivedTwins)->Unit(benchmark::kMillisecond);

void BM_CompileFromTexts(benchmark::State& state) {
  Sample& s = TheSample();
  DataTablesSetBinOnly(0);
  for (auto _ : state) {
    DataTablesLoadAll(nullptr, 0, 0);
    DataTablesFreeAll();
    state.PauseTiming();
    s.RemoveLooseTwins();
    state.ResumeTiming();
  }
  DataTablesSetBinOnly(1);
}
BENCHMARK(BM_CompileFromTexts)->Unit(benchmark::kMillisecond);

// The bytes the twin load reads, and nothing else: each file read whole
// through the file layer and freed.
void BM_ReadTwinBytesOnly(benchmark::State& state) {
  Sample& s = TheSample();
  u64 bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& name : s.files) {
      u32 size = 0;
      void* buffer = ArchiveLoadFile(nullptr, name.c_str(), &size);
      if (!buffer) Fail("cannot read " + name);
      bytes += size;
      MEM_FREE(buffer);
    }
  }
  state.counters["files"] = static_cast<double>(s.files.size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadTwinBytesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

// The kit cache of the test runs: what it serves is byte for byte what a make
// without it writes, in process and from the program that compiles the twins;
// an edited source, a changed output or code newer than the program is never
// served; programs that start together all get the one whole kit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "VqTest.h"
#include "kit/Kit.h"
#include "kit/KitCache.h"
#include "tools/yaq/YaqArchive.h"

namespace {

namespace fs = std::filesystem;

// The files of a folder by name, with their bytes.
std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().filename().string()] = vqtest::ReadText(e.path().string());
  return out;
}

// The names alone, for a readable failure.
std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : files) out.push_back(name);
  return out;
}

void ExpectSameFiles(const std::string& dir, const std::map<std::string, std::string>& want) {
  const std::map<std::string, std::string> got = Files(dir);
  EXPECT_EQ(Names(got), Names(want)) << dir;
  for (const auto& [name, bytes] : want) {
    auto it = got.find(name);
    if (it != got.end()) {
      EXPECT_TRUE(it->second == bytes) << dir << ": " << name << " differs";
    }
  }
}

std::string Data() { return vqtest::SourceDir() + "/data"; }

// The build's cache, as CTest hands it to every test; empty outside CTest.
const std::string& BuildCache() {
  static const std::string folder = [] {
    const char* f = std::getenv("VQ_KIT_CACHE");
    return std::string(f ? f : "");
  }();
  return folder;
}

std::map<std::string, std::string> FreshMake(const std::string& data, const std::string& broken, bool expansion) {
  vqdata::KitCacheOff off;
  vqtest::TempDir out;
  std::string why;
  EXPECT_TRUE(vqdata::MakeSampleData(data, out.Path(), &why, broken, nullptr, expansion)) << why;
  return Files(out.Path());
}

// A cache of the test's own that names the build's kit code.
struct OwnCache {
  OwnCache() { fs::copy_file(BuildCache() + "/kit-code", dir / "kit-code"); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto& code : fs::directory_iterator(dir.Path()))
      if (code.is_directory())
        for (const auto& e : fs::directory_iterator(code.path()))
          if (e.is_directory()) out.push_back(e.path().filename().string());
    return out;
  }
  vqtest::TempDir dir;
};

class KitCache : public testing::Test {
 protected:
  void SetUp() override {
    if (BuildCache().empty()) GTEST_SKIP() << "no kit cache outside CTest";
  }
  // A test that points the cache elsewhere leaves the build's to the next.
  void TearDown() override {
    if (!BuildCache().empty()) setenv("VQ_KIT_CACHE", BuildCache().c_str(), 1);
  }
};

struct Kind {
  const char* broken;
  bool expansion;
};

class KitCacheKinds : public KitCache, public testing::WithParamInterface<Kind> {};

TEST_P(KitCacheKinds, ServeTheBytesOfAFreshMake) {
  const Kind& c = GetParam();
  ASSERT_TRUE(vqdata::KitCache(Data(), c.broken, false, c.expansion).On());
  const std::map<std::string, std::string> fresh = FreshMake(Data(), c.broken, c.expansion);
  // The first may make and store, the second copies.
  for (int round = 0; round < 2; ++round) {
    vqtest::TempDir out;
    std::string why;
    ASSERT_TRUE(vqdata::MakeSampleData(Data(), out.Path(), &why, c.broken, nullptr, c.expansion)) << why;
    ExpectSameFiles(out.Path(), fresh);
  }
}

INSTANTIATE_TEST_SUITE_P(KitCache, KitCacheKinds, testing::Values(Kind{"", false}, Kind{"sealed-town", true}),
                         [](const testing::TestParamInfo<Kind>& i) { return *i.param.broken ? "broken" : "sample"; });

TEST_F(KitCache, TheProgramsTwinsAreTheFreshlyCompiledOnes) {
  vqtest::TempDir fresh, first, second;
  ASSERT_EQ(vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", fresh.Path()}, {"VQ_KIT_CACHE="}).exitCode, 0);
  for (const vqtest::TempDir* out : {&first, &second}) {
    const vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", out->Path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ExpectSameFiles(out->Path(), Files(fresh.Path()));
  }
}

TEST_F(KitCache, AChangedOutputOrAnEditedSourceIsNeverServed) {
  OwnCache cache;
  vqtest::TempDir data;
  fs::copy(Data(), data.Path(), fs::copy_options::recursive);
  setenv("VQ_KIT_CACHE", cache.dir.Path().c_str(), 1);
  std::string why;
  vqtest::TempDir first, second, edited;
  // An empty cache: the first make makes and stores.
  ASSERT_TRUE(vqdata::MakeSampleData(data.Path(), first.Path(), &why)) << why;
  const std::map<std::string, std::string> made = Files(first.Path());
  ASSERT_EQ(cache.Entries().size(), 1u);
  // What a test does to its kit stays in its folder.
  vqtest::WriteText(first / "vqdata.yaq", "spoilt");
  ASSERT_TRUE(vqdata::MakeSampleData(data.Path(), second.Path(), &why)) << why;
  ExpectSameFiles(second.Path(), made);
  // A new source makes a new entry that holds it.
  vqtest::WriteText(data / "files/vqdata.yaq/data/cache-probe.txt", "one line\n");
  ASSERT_TRUE(vqdata::MakeSampleData(data.Path(), edited.Path(), &why)) << why;
  yaq::Reader reader;
  ASSERT_TRUE(reader.Open(edited / "vqdata.yaq", &why)) << why;
  EXPECT_GE(reader.Find("data\\cache-probe.txt"), 0);
  EXPECT_EQ(cache.Entries().size(), 2u);
}

TEST_F(KitCache, IsOffForAProgramOlderThanItsCode) {
  OwnCache cache;
  setenv("VQ_KIT_CACHE", cache.dir.Path().c_str(), 1);
  EXPECT_TRUE(vqdata::KitCache(Data(), "", false, false).On());
  // A library written after the program was built.
  const std::string newer = cache.dir / "libNewer.a";
  vqtest::WriteText(newer, "");
  const timespec later[2] = {{0, UTIME_NOW}, {time(nullptr) + 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, newer.c_str(), later, 0), 0);
  vqtest::WriteText(cache.dir / "kit-code", vqtest::ReadText(BuildCache() + "/kit-code") + newer + "\n");
  EXPECT_FALSE(vqdata::KitCache(Data(), "", false, false).On());
  // A library that is not there.
  vqtest::WriteText(cache.dir / "kit-code", cache.dir / "libGone.a\n");
  EXPECT_FALSE(vqdata::KitCache(Data(), "", false, false).On());
}

TEST_F(KitCache, ProgramsStartingTogetherAllGetTheWholeKit) {
  OwnCache cache;
  vqtest::TempDir outs[3];
  std::vector<vqtest::StartedProgram> started;
  for (int i = 0; i < 3; ++i)
    started.push_back(vqtest::StartProgram({vqtest::BinDir() + "/vqdata", "make", outs[i] / "kit"},
                                           {"VQ_KIT_CACHE=" + cache.dir.Path()}, outs[i] / "out", outs[i] / "err"));
  for (int i = 0; i < 3; ++i) {
    const vqtest::RunResult r = vqtest::WaitProgram(started[i], 300);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  // One made it and the others copied it; no half-written entry is left.
  EXPECT_EQ(cache.Entries().size(), 1u);
  for (int i = 1; i < 3; ++i) ExpectSameFiles(outs[i] / "kit", Files(outs[0] / "kit"));
  EXPECT_TRUE(Files(outs[0] / "kit").count("vqdata.yaq"));
}

}  // namespace

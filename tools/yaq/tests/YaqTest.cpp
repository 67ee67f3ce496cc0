// The yaq program as users run it: help, refusals, packing a folder with every
// packing and cipher and reading each file back with "yaq cat" and with the
// game's reader, progress on large folders, and signing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "Tessel/tests/KArchiveFixture.h"
#include "VqTest.h"
#include "tools/yaq/YaqArchive.h"

namespace {

using Bytes = std::vector<u8>;

// Runs the built program as a separate process, so the tests see the same exit code and the same
// two output streams as a user. The program's path goes in front, as RunProgram takes the whole
// command line.
vqtest::RunResult Yaq(std::vector<std::string> args) {
  args.insert(args.begin(), vqtest::BinDir() + "/yaq");
  return vqtest::RunProgram(args);
}

// The same size and seed give the same bytes, so a test can make the expected content again
// instead of keeping it. About three bytes in four follow a repeating text and the rest are
// random, which leaves the packers something to shrink without making the data trivial.
Bytes Noise(std::size_t size, u32 seed) {
  std::mt19937 rng(seed);
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = rng() % 4 ? static_cast<u8>("archive "[i % 8]) : static_cast<u8>(rng());
  return b;
}

// The path needs a '/', since everything before the last one is created as folders. A failed
// assertion here only leaves this helper; the calling test is marked failed but runs on.
void Write(const std::string& path, const Bytes& data) {
  std::size_t slash = path.rfind('/');
  PlatMakeDirs(path.substr(0, slash).c_str());
  ASSERT_TRUE(PlatFileWriteAtomic(path.c_str(), data.data(), data.size()));
}

// The first newline must also be the last character, which allows exactly one line. The prefix is
// compared first, so an empty message is turned down before size() - 1 could wrap around.
bool OneLineFailure(const vqtest::RunResult& r) {
  return r.exitCode == 1 && r.out.empty() && r.err.compare(0, 5, "yaq: ") == 0 &&
         r.err.find('\n') == r.err.size() - 1;
}

TEST(Yaq, EveryCommandHasHelp) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--help"}, {"create", "--help"}, {"list", "--help"}, {"cat", "--help"}, {"verify", "--help"}, {"genkey", "--help"}}) {
    vqtest::RunResult r = Yaq(args);
    EXPECT_EQ(r.exitCode, 0) << args[0];
    EXPECT_NE(r.out.find("usage: yaq"), std::string::npos) << args[0];
  }
}

TEST(Yaq, RefusalsExitOneWithAOneLineReason) {
  vqtest::TempDir dir;
  Write(dir / "src/Data/a.txt", Bytes{'a'});
  std::string out = dir / "out.yaq", src = dir / "src";
  // A good archive is needed so that the "cat" rows below fail because of the name they ask for
  // and not because of the archive.
  ASSERT_EQ(Yaq({"create", out, src}).exitCode, 0);
  Write(dir / "junk.bin", Bytes(3000, 'j'));
  Write(dir / "own/(Attributes)", Bytes{1});  // a name the archive keeps for itself
  // Each row should be stopped by a check of its own. The refused "create" rows with a full
  // command line all aim at x.yaq, so one look at the end shows whether any of them left a file.
  // "Data/a.txt" fails because stored names use "\" between folders.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"create", out},
      {"create", dir / "x.yaq", src, "--compress=lzma"},
      {"create", dir / "x.yaq", src, "--sector-shift=23"},
      {"create", dir / "x.yaq", src, "--hash-size=12"},
      {"create", dir / "x.yaq", src, "--hash-size=2"},  // fewer slots than files
      {"create", dir / "x.yaq", src, "--adjust-key"},
      {"create", dir / "x.yaq", src, "--bogus"},
      {"create", dir / "x.yaq", dir / "missing"},
      {"create", dir / "x.yaq", dir / "own"},
      {"list", dir / "missing.yaq"},
      {"list", dir / "junk.bin"},
      {"cat", out, "Data\\missing.txt"},
      {"cat", out, "Data/a.txt"},
      {"verify", dir / "junk.bin"},
      {"genkey"},
  };
  for (const auto& args : cases) {
    vqtest::RunResult r = Yaq(args);
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_TRUE(OneLineFailure(r)) << shown << "-> " << r.exitCode << " [" << r.err << "] [" << r.out << "]";
  }
  EXPECT_FALSE(vqtest::Exists(dir / "x.yaq"));  // nothing half-written is left
}

// Archives whose files declare 2 GiB or more than they can hold: "yaq cat"
// refuses the file and "yaq list" the archive, each with a line naming it,
// without trying to allocate what was declared.
TEST(Yaq, DeclaredSizesTheArchiveCannotHoldAreRefused) {
  vqtest::TempDir dir;
  for (const karchivetest::HugeDeclaration& c : karchivetest::HugeDeclarations()) {
    SCOPED_TRACE(c.what);
    std::string path = dir / "huge.yaq";
    Write(path, c.archive);
    vqtest::RunResult cat = Yaq({"cat", path, c.name});
    EXPECT_TRUE(OneLineFailure(cat)) << cat.exitCode << " [" << cat.err << "]";
    vqtest::RunResult list = Yaq({"list", path});
    // Here the declared size agrees with what the archive holds, so "list" finds no damage and
    // exits 0, while "cat" must still refuse the file.
    if (c.looksWhole) {
      EXPECT_EQ(list.exitCode, 0) << list.err;
      // Held whole, 2 GiB is more than the tool's heaps serve: refused before
      // any of it is allocated ("yaq cat" writes it a sector at a time).
      yaq::Reader reader;
      std::string error;
      std::vector<u8> bytes;
      ASSERT_TRUE(reader.Open(path, &error)) << error;
      EXPECT_FALSE(reader.Extract(c.name, &bytes, &error));
      EXPECT_NE(error.find("more than the tool holds in memory"), std::string::npos) << error;
    } else {
      EXPECT_EQ(list.exitCode, 1);
      EXPECT_EQ(list.err.compare(0, 5, "yaq: "), 0) << list.err;
    }
    // Each names the damaged file (a block "(names)" does not list by its index).
    if (c.where != karchivetest::Refused::Open) {
      EXPECT_NE(cat.err.find(c.name), std::string::npos) << cat.err;
      if (!c.looksWhole) {
        // "list" can only name a block that the archive's list of names leads to. Here that is
        // big.bin; the others turn up in its second pass as "block 1".
        EXPECT_NE(list.err.find(c.name == std::string("big.bin") ? ": big.bin: " : ": block 1: "), std::string::npos)
            << list.err;
      }
    }
    // Neither message may mention memory: the refusal has to come from checking the declared size,
    // not from an allocation that failed.
    for (const vqtest::RunResult* r : {&cat, &list}) EXPECT_EQ(r->err.find("memory"), std::string::npos) << r->err;
    // One bad file must not spoil its neighbours: small.txt still reads, unless the archive as a
    // whole is refused on opening.
    EXPECT_EQ(Yaq({"cat", path, "small.txt"}).exitCode, c.where == karchivetest::Refused::Open ? 1 : 0);
  }
}

// The name is both the value given to --compress and the last part of the test's own name.
struct Packing {
  const char* name;
};

class YaqRoundTrip : public ::testing::TestWithParam<Packing> {};

// The sizes sit around the default sector of 4096 bytes: nothing, one byte, one byte short of a
// sector, exactly one sector, two sectors and a byte, and many sectors with a short last one. With
// --sector-shift=0 the sectors are 512 bytes, so 4095 becomes seven full ones and one of 511.
const std::vector<std::pair<std::string, std::size_t>> kFiles = {
    {"empty", 0},      {"Data\\one.bin", 1},          {"Data\\Global\\s4095.bin", 4095},
    {"Data\\s4096.bin", 4096}, {"Data\\Global\\Excel\\s8193.txt", 8193}, {"big.bin", 2 * 1024 * 1024 + 5},
};

// Stored names use "\" between folders and the host uses "/". The parameter is a copy, so the
// entry in kFiles is not changed.
std::string HostName(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

TEST_P(YaqRoundTrip, CatAndTheReaderGiveBackEveryFile) {
  vqtest::TempDir dir;
  // The index serves as the seed, so each file differs and the loop below can make the same bytes
  // again for comparison.
  for (std::size_t i = 0; i < kFiles.size(); ++i) Write(dir / ("src/" + HostName(kFiles[i].first)), Noise(kFiles[i].second, static_cast<u32>(i)));
  // The last row changes the cipher key, the sector size, the place of the archive in its file and
  // the size of the name table all at once. --encrypt has to be there because --adjust-key is
  // refused without it.
  const std::vector<std::vector<std::string>> variants = {
      {}, {"--encrypt"}, {"--encrypt", "--adjust-key", "--sector-shift=0", "--prefix=1000", "--hash-size=64"}};
  for (const auto& variant : variants) {
    std::vector<std::string> args = {"create", dir / "a.yaq", dir / "src", std::string("--compress=") + GetParam().name};
    args.insert(args.end(), variant.begin(), variant.end());
    vqtest::RunResult made = Yaq(args);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Six files of little more than 2 MiB stay under both limits for progress lines, so standard
    // error must be empty.
    EXPECT_TRUE(made.err.empty()) << made.err;
    vqtest::RunResult list = Yaq({"list", dir / "a.yaq"});
    EXPECT_EQ(list.exitCode, 0);

    // Tears down the reader's process-wide state before and after each variant, since a.yaq is
    // written again under the same path.
    KFileDestroy();
    KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
    HKARCHIVE archive = nullptr;
    ASSERT_TRUE(KFileOpenArchive((dir / "a.yaq").c_str(), 0, 0, &archive)) << KErrGetLastError();
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
      const Bytes want = Noise(kFiles[i].second, static_cast<u32>(i));
      vqtest::RunResult cat = Yaq({"cat", dir / "a.yaq", kFiles[i].first});
      EXPECT_EQ(cat.exitCode, 0) << kFiles[i].first << ": " << cat.err;
      EXPECT_TRUE(Bytes(cat.out.begin(), cat.out.end()) == want) << kFiles[i].first;
      EXPECT_NE(list.out.find(std::to_string(kFiles[i].second) + " "), std::string::npos);
      // The name is the last column of a row, so the newline ties the match to the end of a line.
      EXPECT_NE(list.out.find(kFiles[i].first + "\n"), std::string::npos) << list.out;

      void* data = nullptr;
      u32 size = 0;
      // Reads the same file a second time, now in this process and without the tool's own reader,
      // so an error shared by the tool's packing and unpacking would still show. The buffer
      // belongs to the caller and goes back through KFileFreeFile.
      ASSERT_TRUE(KFileLoadFileEx(archive, kFiles[i].first.c_str(), &data, &size, 0, 0, nullptr)) << kFiles[i].first;
      EXPECT_TRUE(Bytes(static_cast<u8*>(data), static_cast<u8*>(data) + size) == want) << kFiles[i].first;
      KFileFreeFile(data);
    }
    KFileCloseArchive(archive);
    KFileDestroy();
  }
}

// The last argument names each run after its packing, so a failure reads ".../zlib" instead of a
// bare index.
INSTANTIATE_TEST_SUITE_P(Packings, YaqRoundTrip,
                         ::testing::Values(Packing{"none"}, Packing{"zlib"}, Packing{"implode"}, Packing{"huffman"}),
                         [](const ::testing::TestParamInfo<Packing>& i) { return std::string(i.param.name); });

// Names whose bytes are the same may share one stored block: each still
// reads back whole through the game's reader and the tool's, the archive
// holds one copy, and an encrypted archive (its keys follow the names) keeps
// a copy per name.
TEST(Yaq, IdenticalFilesShareABlockUnlessEncrypted) {
  vqtest::TempDir dir;
  const Bytes same = Noise(9000, 7), other = Noise(9000, 8);
  std::vector<yaq::SourceFile> files;
  for (const char* name : {"A\\one.bin", "B\\two.bin", "C\\three.bin"}) files.push_back({name, same});
  // As long as the shared content but different in its bytes, so sharing that went by size alone
  // would be caught.
  files.push_back({"D\\other.bin", other});
  files.push_back({"E\\empty.bin", {}});
  files.push_back({"F\\empty.bin", {}});
  for (bool encrypt : {false, true}) {
    SCOPED_TRACE(encrypt ? "encrypted" : "plain");
    yaq::PackOptions options;
    options.shareIdentical = true;
    options.encrypt = encrypt;
    std::string error;
    const std::string path = dir / (encrypt ? "e.yaq" : "p.yaq");
    ASSERT_TRUE(yaq::WriteArchive(path, files, options, nullptr, &error)) << error;
    yaq::Reader reader;
    ASSERT_TRUE(reader.Open(path, &error)) << error;
    // The files' blocks, "(names)" and "(attributes)".
    EXPECT_EQ(reader.BlockCount(), (encrypt ? files.size() : 3u) + 2u);
    // The same block index for two names is what sharing means here; encrypted, the indexes must
    // differ.
    EXPECT_EQ(reader.Find("A\\one.bin") == reader.Find("C\\three.bin"), !encrypt);
    EXPECT_NE(reader.Find("A\\one.bin"), reader.Find("D\\other.bin"));
    KFileDestroy();
    KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
    HKARCHIVE archive = nullptr;
    ASSERT_TRUE(KFileOpenArchive(path.c_str(), 0, 0, &archive)) << KErrGetLastError();
    for (const yaq::SourceFile& f : files) {
      std::vector<u8> bytes;
      // Every name is read through both readers, because a shared block has to give whole content
      // under each of its names and not just the first.
      EXPECT_TRUE(reader.Extract(f.name, &bytes, &error)) << f.name << ": " << error;
      EXPECT_TRUE(bytes == f.data) << f.name;
      void* data = nullptr;
      u32 size = 0;
      ASSERT_TRUE(KFileLoadFileEx(archive, f.name.c_str(), &data, &size, 0, 0, nullptr)) << f.name;
      EXPECT_TRUE(Bytes(static_cast<u8*>(data), static_cast<u8*>(data) + size) == f.data) << f.name;
      KFileFreeFile(data);
    }
    KFileCloseArchive(archive);
    KFileDestroy();
    const vqtest::RunResult list = Yaq({"list", path});
    EXPECT_EQ(list.exitCode, 0) << list.err;
  }
}

TEST(Yaq, LargeFoldersShowProgress) {
  vqtest::TempDir dir;
  // 1000 files is exactly the count from which progress is shown. At one byte each, the total size
  // plays no part.
  for (int i = 0; i < 1000; ++i) Write(dir / ("src/f" + std::to_string(i)), Bytes{static_cast<u8>(i)});
  vqtest::RunResult r = Yaq({"create", dir / "a.yaq", dir / "src"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The first line is due at 100 files, where the count enters its second tenth, and the last at
  // 1000.
  EXPECT_NE(r.err.find("packed 100 of 1000 files"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("packed 1000 of 1000 files"), std::string::npos) << r.err;
  // A single small file is under both limits, so nothing may be printed.
  Write(dir / "small/x", Bytes{1});
  r = Yaq({"create", dir / "b.yaq", dir / "small"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.err.empty());
}

TEST(Yaq, SignedArchivesVerifyUntilAByteChanges) {
  vqtest::TempDir dir;
  Write(dir / "src/Data/a.bin", Noise(30000, 1));
  std::string key = dir / "key";
  // A short key keeps the search for primes quick; 512 is within the accepted range and a multiple
  // of 16.
  vqtest::RunResult made = Yaq({"genkey", key, "--bits=512"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  struct stat st;
  ASSERT_EQ(stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // the private key is its owner's alone
  EXPECT_TRUE(OneLineFailure(Yaq({"genkey", key, "--bits=512"})));  // never written over

  ASSERT_EQ(Yaq({"create", dir / "s.yaq", dir / "src", "--sign=" + key}).exitCode, 0);
  // Checks with the public file alone, as someone who was given only that half would.
  vqtest::RunResult ok = Yaq({"verify", dir / "s.yaq", "--key=" + key + ".pub"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  EXPECT_NE(ok.out.find("signed (5)"), std::string::npos) << ok.out;
  // The built-in key did not sign it.
  vqtest::RunResult builtIn = Yaq({"verify", dir / "s.yaq"});
  EXPECT_EQ(builtIn.exitCode, 1);
  EXPECT_NE(builtIn.out.find("no signature (1)"), std::string::npos);

  Bytes bytes;
  ASSERT_TRUE(PlatFileReadAll((dir / "s.yaq").c_str(), &bytes));
  // The exclusive or is sure to change the byte. It lies well past the 32-byte header and within
  // the data, which stays far longer than 1000 bytes even when packed, so the archive still opens
  // and only the digest differs.
  bytes[1000] ^= 0x20;
  Write(dir / "changed.yaq", bytes);
  vqtest::RunResult bad = Yaq({"verify", dir / "changed.yaq", "--key=" + key + ".pub"});
  EXPECT_EQ(bad.exitCode, 1);
  // The key is the right one, yet the result is "no signature": a strong signature that does not
  // match is reported like one that is absent.
  EXPECT_NE(bad.out.find("no signature (1)"), std::string::npos);
  // Signing with the public half is refused while the arguments are checked, before anything is
  // packed.
  EXPECT_TRUE(OneLineFailure(Yaq({"create", dir / "t.yaq", dir / "src", "--sign=" + key + ".pub"})));
}

}  // namespace

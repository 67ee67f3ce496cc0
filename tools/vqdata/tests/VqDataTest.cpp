// The sample data kit's program: what "make" packs, and its errors.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "VqTest.h"
#include "tools/yaq/YaqArchive.h"

namespace {

namespace fs = std::filesystem;

// The make's own tests make afresh, never from the test runs' kit cache.
vqtest::RunResult Vqdata(const std::vector<std::string>& args) {
  // The program's path goes first as argv[0]; the caller's arguments follow in their order.
  std::vector<std::string> argv = {vqtest::BinDir() + "/vqdata"};
  argv.insert(argv.end(), args.begin(), args.end());
  return vqtest::RunProgram(argv, {"VQ_KIT_CACHE="});
}

// Opens the archive afresh on each call and returns the named file's bytes. A failure is recorded
// without ending the test, and the vector then comes back as it stands, so callers that index or
// copy the bytes must check the size first.
std::vector<u8> Extract(const std::string& archive, const std::string& name) {
  yaq::Reader reader;
  std::string error;
  std::vector<u8> out;
  // The second call runs only when Open succeeded, so the message shown belongs to the step that
  // failed.
  if (!reader.Open(archive, &error) || !reader.Extract(name, &out, &error)) ADD_FAILURE() << archive << ": " << error;
  return out;
}

TEST(Vqdata, MakeWritesTheArchivesTheGameOpens) {
  vqtest::TempDir out;
  vqtest::RunResult r = Vqdata({"make", out.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // EXPECT rather than ASSERT, so one run reports every missing archive.
  for (const char* a : {"vqdata.yaq", "vqsfx.yaq", "vqspeech.yaq", "patch_vq.yaq", "vqchar.yaq", "vqmusic.yaq"})
    EXPECT_TRUE(fs::exists(out / a)) << a;
  EXPECT_FALSE(fs::exists(out / "vqexp.yaq"));  // no expansion in the sample data
  // The compiled twins beside the texts, and the path field.
  {
    yaq::Reader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(out / "vqdata.yaq", &error)) << error;
    for (const char* name : {"DATA\\GLOBAL\\EXCEL\\cubemain.bin", "DATA\\GLOBAL\\EXCEL\\itemscode.bin",
                             "DATA\\GLOBAL\\EXCEL\\cubemain.txt", "DATA\\GLOBAL\\expfield.vq",
                             "DATA\\LOCAL\\Font\\Latin\\Font8.vc6", "DATA\\LOCAL\\Font\\Latin\\FontInGameChat.tbl",
                             "DATA\\GLOBAL\\UI\\Font\\MonsterIndicators.vc6", "DATA\\GLOBAL\\UI\\Launch\\Background.vc6",
                             "DATA\\GLOBAL\\UI\\Cursor\\Pointer.vc6"})
      EXPECT_GE(reader.Find(name), 0) << name;
    std::vector<u8> field;
    ASSERT_TRUE(reader.Extract("DATA\\GLOBAL\\expfield.vq", &field, &error)) << error;
    // The size must match exactly: 10 + 65536 = 65546 bytes.
    EXPECT_EQ(field.size(), 10u + 256 * 256);
  }

  // One string table to decode: the archive it lies in, its name there, and an id with the text
  // that id must give.
  struct Table {
    const char* archive;
    const char* name;
    u16 id;
    std::u16string text;
  };
  const Table tables[] = {
      {"vqdata.yaq", "data\\local\\lng\\ENG\\string.tbl", 5328, u"K"},
      {"patch_vq.yaq", "data\\local\\lng\\ENG\\patchstring.tbl", 1078, u"This needs the expansion."},
  };
  for (const Table& t : tables) {
    std::vector<u8> bytes = Extract(out / t.archive, t.name);
    // The extra byte keeps the request above zero even when Extract came back empty. The decoder
    // is still told the true size, without that byte.
    void* image = MEM_ALLOC(static_cast<u32>(bytes.size() + 1));
    std::memcpy(image, bytes.data(), bytes.size());
    StringTableHandle* table = StringTableDecode(image, static_cast<u32>(bytes.size()), t.name);
    // Fatal, because the count and the lookup below need a valid handle.
    ASSERT_NE(table, nullptr) << t.name;
    // Strictly greater: a table of exactly 500 strings fails.
    EXPECT_GT(StringTableCount(table), 500u) << "string 500 must exist";
    EXPECT_EQ(std::u16string(StringTableLookupId(table, t.id)), t.text);
    StringTableFree(table);
  }
  std::vector<u8> map = Extract(out / "vqdata.yaq", "data\\local\\font\\LATIN\\default.map");
  // Extract gives an empty vector on failure, so the size is settled before memcmp reads six
  // bytes.
  ASSERT_GE(map.size(), 6u);
  EXPECT_EQ(std::memcmp(map.data(), "KAMAP\n", 6), 0);
  // The file must be present and hold exactly one zero byte. A failed Extract yields an empty
  // vector, which does not compare equal either.
  EXPECT_EQ(Extract(out / "vqdata.yaq", "data\\local\\use"), std::vector<u8>{0});
}

// The expansion's archives: its string table in vqexp.yaq, the others empty
// placeholders; a kit made without the expansion has none of them, so the
// expansion does not count as installed there.
TEST(Vqdata, ExpansionArchives) {
  // Two folders, so that archives left by the expansion run cannot turn up in the check of the
  // classic one.
  vqtest::TempDir out, classic;
  vqtest::RunResult r = Vqdata({"make", out.Path(), "--expansion"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* a : {"vqexp.yaq", "vqXmusic.yaq", "vqXtalk.yaq", "vqXvideo.yaq"}) {
    yaq::Reader reader;
    std::string error;
    // Being there is not enough: even a placeholder must open as an archive.
    EXPECT_TRUE(reader.Open(out / a, &error)) << a << ": " << error;
  }
  EXPECT_FALSE(Extract(out / "vqexp.yaq", "data\\local\\lng\\ENG\\expansionstring.tbl").empty());
  EXPECT_TRUE(fs::exists(out / "vqchar.yaq"));

  r = Vqdata({"make", classic.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(classic / "vqexp.yaq"));
}

TEST(Vqdata, LooseTextFilesGetCrLf) {
  vqtest::TempDir data, out;
  // Under files/ the first folder names the archive and the rest is the path inside it, so
  // table.txt is read back as data\global\table.txt.
  fs::create_directories(data / "files/vqdata.yaq/data/global");
  // Lone line feeds mixed with one CR LF: the expected text shows the lone ones gaining a CR and
  // the existing pair not becoming CR CR LF.
  vqtest::WriteText(data / "files/vqdata.yaq/data/global/table.txt", "a\tb\nc\td\r\ne\n");
  // A .bin file with a line feed in it has to keep its three bytes, as the conversion is for text
  // only.
  vqtest::WriteText(data / "files/vqdata.yaq/data/global/blob.bin", "x\ny");
  vqtest::RunResult r = Vqdata({"make", out.Path(), "--data=" + data.Path()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<u8> text = Extract(out / "vqdata.yaq", "data\\global\\table.txt");
  EXPECT_EQ(std::string(text.begin(), text.end()), "a\tb\r\nc\td\r\ne\r\n");
  std::vector<u8> blob = Extract(out / "vqdata.yaq", "data\\global\\blob.bin");
  EXPECT_EQ(std::string(blob.begin(), blob.end()), "x\ny");
}

TEST(Vqdata, FillRulesAndBrokenSets) {
  vqtest::TempDir data, out;
  fs::create_directories(data / "excel");
  fs::create_directories(data / "broken/short");
  // The fill rule tops the table up to 4 rows. One row stands above it, so it adds three, with {n}
  // running from 1 to 3: p1 11, p2 22, p3 33. The row "named" follows as the fifth, and the set
  // rule then turns p2's 22 into 7.
  vqtest::WriteText(data / "excel/t.txt", "name\tvalue\nfirst\t1\n@fill\t4\tp{n}\t{n}{n}\nnamed\t9\n@set\tp2\tvalue\t7\n");
  vqtest::WriteText(data / "excel/u.txt", "name\nkept\n");
  // The set "short" holds t.txt but no u.txt, so one make can show both the replaced table and the
  // kept one.
  vqtest::WriteText(data / "broken/short/t.txt", "name\tvalue\nonly\t0\n");
  vqtest::RunResult made = Vqdata({"make", out.Path(), "--data=" + data.Path()});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  // Tables the loader does not know compile into no twins: packed without, and said so.
  EXPECT_NE(made.err.find("the text tables do not compile into twins"), std::string::npos) << made.err;
  {
    yaq::Reader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(out / "vqdata.yaq", &error)) << error;
    // Find gives -1 for a name the archive lacks.
    EXPECT_EQ(reader.Find("DATA\\GLOBAL\\EXCEL\\t.bin"), -1);
  }
  std::vector<u8> t = Extract(out / "vqdata.yaq", "DATA\\GLOBAL\\EXCEL\\t.txt");
  EXPECT_EQ(std::string(t.begin(), t.end()),
            "name\tvalue\r\nfirst\t1\r\np1\t11\r\np2\t7\r\np3\t33\r\nnamed\t9\r\n");

  // A broken set replaces the tables it holds and keeps the others.
  vqtest::TempDir broken;
  ASSERT_EQ(Vqdata({"make", broken.Path(), "--data=" + data.Path(), "--broken=short"}).exitCode, 0);
  t = Extract(broken / "vqdata.yaq", "DATA\\GLOBAL\\EXCEL\\t.txt");
  EXPECT_EQ(std::string(t.begin(), t.end()), "name\tvalue\r\nonly\t0\r\n");
  std::vector<u8> u = Extract(broken / "vqdata.yaq", "DATA\\GLOBAL\\EXCEL\\u.txt");
  EXPECT_EQ(std::string(u.begin(), u.end()), "name\r\nkept\r\n");

  // One failing make: the text of excel/t.txt, the --broken value (empty for no such option) and a
  // part of the expected error.
  struct Case {
    const char* source;
    const char* broken;
    const char* message;
  };
  const Case cases[] = {
      {"a\tb\nx\ty\nz\tw\n@fill\t1\tp\tq\n", "", "line 4: the table already holds 2 rows, more than 1"},
      {"a\tb\n@fill\t3\tp\n", "", "line 2: a fill rule needs its row count and one cell per column"},
      {"a\tb\n@fill\tmany\tp\tq\n", "", "line 2: the fill rule's row count is not a number"},
      {"a\tb\nx\ty\n@set\tx\tc\t1\n", "", "line 3: the header has no column c"},
      {"a\tb\n@set\tx\tb\t1\nx\ty\n", "", "line 2: no row x above the set rule"},
      {"a\tb\nx\ty\n@set\tx\tb\n", "", "line 3: a set rule needs a row, a column and a value"},
      {"a\tb\nx\ty\n", "none", "no broken set"},
      {"a\tb\nx\ty\n", "../excel", "a broken set is a folder name of data/broken"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same t.txt, so nothing of the case before remains in it.
    vqtest::WriteText(data / "excel/t.txt", c.source);
    std::vector<std::string> args = {"make", out.Path(), "--data=" + data.Path()};
    if (c.broken[0]) args.push_back(std::string("--broken=") + c.broken);
    vqtest::RunResult r = Vqdata(args);
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(Vqdata, ClearErrors) {
  vqtest::TempDir data, out;
  fs::create_directories(data / "strings/ENG");
  vqtest::WriteText(data / "strings/ENG/string.txt", "1\tok\tOK\nnot a line\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;  // on standard error (code 1) or standard output (code 0)
  };
  const Case cases[] = {
      {{"make", out.Path(), "--data=" + data.Path()}, 1, "string.txt: line 2: expected id, key and text"},
      {{"make", out.Path(), "--data=" + data.Path() + "/none"}, 1, "no data sources in"},
      {{"make"}, 1, "no output folder"},
      {{"make", "a", "b"}, 1, "one output folder only"},
      {{"make", "a", "--fast"}, 1, "unknown option --fast"},
      {{"bake"}, 1, "unknown command \"bake\""},
      {{}, 1, "usage: vqdata"},
      {{"--help"}, 0, "usage: vqdata COMMAND"},
      {{"make", "--help"}, 0, "usage: vqdata make OUTDIR"},
  };
  for (const Case& c : cases) {
    vqtest::RunResult r = Vqdata(c.args);
    EXPECT_EQ(r.exitCode, c.code) << c.message;
    // Help that was asked for belongs on standard output, errors on standard error.
    const std::string& text = c.code == 0 ? r.out : r.err;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    // A call with no arguments prints the usage, which is neither prefixed nor a single line, so
    // it is left out here.
    if (c.code == 1 && !c.args.empty()) {
      // With a start of 0, rfind matches only at the very beginning of the text.
      EXPECT_EQ(text.rfind("vqdata: ", 0), 0u) << text;
      // The first line feed is also the last character, so the error is one finished line.
      EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
    }
  }
}

}  // namespace

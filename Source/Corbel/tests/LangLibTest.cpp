// The language library: files written by the sample data kit's writer are
// read back by id, damaged ones are refused, and the program's library is
// found by name, stored name or default, serves the fault texts while loaded
// and stops serving them once unloaded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/LangLib.h"
#include "Corbel/Src/LangLibFormat.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatMsgBox.h"
#include "Tessel/KReg.h"
#include "VqTest.h"
#include "kit/LngWriter.h"

namespace {

using vqdata::LngAccel;
using vqdata::LngMessage;
using vqdata::LngSource;

// Turns small in-memory sources into library bytes and checks them at two levels. The LangLib
// tests decode the bytes directly and own the resulting library until they close it. The
// LanguageResource tests write the bytes into the install folder and drive the one library the
// whole program shares, where the order of set name, load, query and unload matters. Message boxes
// are captured throughout those tests, so a failed load shows up as a recorded text. The sample's
// messages are out of id order on purpose, since the image must hold them sorted.
LngSource Sample() {
  LngSource s;
  s.messages = {{0x0FFF0002, "Second text"}, {0x0FFF0001, "First %s text\r\n"}, {7, "Seven"}};
  s.accelerators = {{100, LANG_ACCEL_VIRTKEY | LANG_ACCEL_ALT, 0x0D, 101},
                    {100, LANG_ACCEL_VIRTKEY, 0x7B, 102},
                    {100, 0, 'q', 103},
                    {5, LANG_ACCEL_VIRTKEY | LANG_ACCEL_CONTROL, 'S', 9}};
  return s;
}

std::vector<u8> Build(const LngSource& source) {
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(vqdata::BuildLng(source, &out, &error)) << error;
  return out;
}

// The buffer starts full of 'x', so a text compares equal only if the lookup wrote its own NUL.
// With size 6, "First" and its NUL just fit.
std::string Text(const LangLibrary* library, u32 id, u32 size = 64) {
  std::vector<char> buffer(size, 'x');
  return LangLibGetMessage(library, id, buffer.data(), size) ? std::string(buffer.data()) : "<none>";
}

TEST(LangLib, TextsAndAcceleratorsAreFoundById) {
  std::vector<u8> image = Build(Sample());
  LangLibrary* library = LangLibDecode(image.data(), static_cast<u32>(image.size()));
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(Text(library, 7), "Seven");
  EXPECT_EQ(Text(library, 0x0FFF0001), "First %s text\r\n");
  EXPECT_EQ(Text(library, 0x0FFF0002), "Second text");
  EXPECT_EQ(Text(library, 0x0FFF0001, 6), "First");  // cut to the buffer
  // The ids probe the edges of the search: below the smallest id, on both sides of 7, on both
  // sides of the high pair, and the largest u32.
  for (u32 missing : {0u, 6u, 8u, 0x0FFF0000u, 0x0FFF0003u, 0xFFFFFFFFu}) EXPECT_EQ(Text(library, missing), "<none>");

  const LangAccelTable* table = LangLibFindAccelerators(library, 100);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(LangAccelCount(table), 3u);
  LangAccel second = LangAccelGet(table, 1);
  EXPECT_EQ(second.flags, LANG_ACCEL_VIRTKEY);
  EXPECT_EQ(second.key, 0x7B);
  EXPECT_EQ(second.command, 102);
  EXPECT_EQ(LangAccelTranslate(table, LANG_ACCEL_VIRTKEY | LANG_ACCEL_ALT, 0x0D), 101);
  // LANG_ACCEL_NOINVERT takes no part in the match, unlike the other modifiers. A result of 0
  // means that no entry matched.
  EXPECT_EQ(LangAccelTranslate(table, LANG_ACCEL_VIRTKEY | LANG_ACCEL_ALT | LANG_ACCEL_NOINVERT, 0x0D), 101);
  EXPECT_EQ(LangAccelTranslate(table, LANG_ACCEL_VIRTKEY, 0x0D), 0);  // the modifiers must match
  EXPECT_EQ(LangAccelTranslate(table, 0, 'q'), 103);
  // The 'q' entry is a character, not a virtual key, so the same code with LANG_ACCEL_VIRTKEY is a
  // different key.
  EXPECT_EQ(LangAccelTranslate(table, LANG_ACCEL_VIRTKEY, 'q'), 0);
  const LangAccelTable* other = LangLibFindAccelerators(library, 5);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(LangAccelTranslate(other, LANG_ACCEL_VIRTKEY | LANG_ACCEL_CONTROL, 'S'), 9);
  EXPECT_EQ(LangLibFindAccelerators(library, 6), nullptr);
  LangLibClose(library);

  // A library with nothing in it is still a library.
  std::vector<u8> empty = Build(LngSource());
  LangLibrary* none = LangLibDecode(empty.data(), static_cast<u32>(empty.size()));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(Text(none, 7), "<none>");
  EXPECT_EQ(LangLibFindAccelerators(none, 100), nullptr);
  LangLibClose(none);
}

TEST(LangLib, TruncatedOrDamagedLibrariesAreRefused) {
  const std::vector<u8> image = Build(Sample());
  // Layout of the sample: 3 messages from 24, 2 tables from 60, 4 entries
  // from 84, 31 text bytes from 116 ("Seven", then the two others).
  ASSERT_EQ(image.size(), 147u);
  // Each proper prefix is tried, from 0 to 146 bytes, so cuts inside the header, the records and
  // the text area are all covered.
  for (u32 n = 0; n < image.size(); ++n)
    EXPECT_EQ(LangLibDecode(image.data(), n), nullptr) << "cut to " << n;
  // One extra byte is refused too: the image size must agree exactly with the counts in the
  // header.
  std::vector<u8> longer = image;
  longer.push_back(0);
  EXPECT_EQ(LangLibDecode(longer.data(), static_cast<u32>(longer.size())), nullptr);

  struct Damage {
    const char* what;
    u32 offset;
    u8 value;
  };
  // Each row changes one byte. Messages and tables take 12 bytes each, entries 8. Offset 50 is in
  // the third id, which drops from 0x0FFF0002 to 0x0F000002, below its predecessor. Offset 52 is
  // that message's text start: 20 becomes 21, and 21 + 11 characters is 32, past the 31 text
  // bytes. Offset 72 turns table id 100 into a second 5.
  const Damage damages[] = {
      {"magic", 0, 'X'},
      {"version", 4, 2},
      {"header size", 6, 25},
      {"message count", 8, 4},
      {"table count", 12, 1},
      {"entry count", 16, 3},
      {"text bytes", 20, 30},
      {"message ids out of order", 50, 0},
      {"a text beyond the area", 52, 21},
      {"an empty text", 32, 0},
      {"a NUL in a text", 118, 0},
      {"tables out of order", 72, 5},
      {"a table not at its first entry", 76, 0},
      {"a table without entries", 68, 0},
      {"unknown accelerator flags", 84, 0x21},
      {"an accelerator without a key", 94, 0},
      {"a reserved field in use", 90, 1},
  };
  for (const Damage& d : damages) {
    std::vector<u8> bad = image;
    // If the byte already held the value, the image would be intact and the case would prove
    // nothing. A change to Sample() that shifts the layout may trip this.
    ASSERT_NE(bad[d.offset], d.value) << d.what;
    bad[d.offset] = d.value;
    EXPECT_EQ(LangLibDecode(bad.data(), static_cast<u32>(bad.size())), nullptr) << d.what;
  }
}

TEST(LangLibWriter, SourcesThatDoNotMakeALibrary) {
  // The faults are, in order: an id that is no number, a missing text, an unknown escape, key 0,
  // two characters in quotes, an unknown modifier, a command above 65535, a missing command and an
  // unknown line type.
  const char* const bad[] = {
      "message\tx\ttext",           "message\t1",           "message\t1\tbad \\q escape",
      "accel\t100\t0\tvirt\t1",     "accel\t100\t'ab'\t-\t1", "accel\t100\t13\tmeta\t1",
      "accel\t100\t13\tvirt\t70000", "accel\t100\t13\tvirt",  "thing\t1",
  };
  for (const char* line : bad) {
    LngSource parsed;
    std::string error;
    EXPECT_FALSE(vqdata::ParseLngSource(line, &parsed, &error)) << line;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
  std::vector<u8> out;
  std::string error;
  // These sources are built in code and never pass the parser, so BuildLng itself must refuse a
  // repeated id and an empty text.
  LngSource twice;
  twice.messages = {{1, "a"}, {1, "b"}};
  EXPECT_FALSE(vqdata::BuildLng(twice, &out, &error));
  LngSource emptyText;
  emptyText.messages = {{1, ""}};
  EXPECT_FALSE(vqdata::BuildLng(emptyText, &out, &error));

  // The sample data source makes a library with the client's table.
  LngSource parsed;
  ASSERT_TRUE(vqdata::ParseLngSource(vqtest::ReadText(vqtest::SourceDir() + "/data/lng/Vq.lng.txt"), &parsed, &error))
      << error;
  std::vector<u8> image = Build(parsed);
  LangLibrary* library = LangLibDecode(image.data(), static_cast<u32>(image.size()));
  ASSERT_NE(library, nullptr);
  EXPECT_NE(LangLibFindAccelerators(library, LANGUAGE_ACCELERATOR_TABLE), nullptr);
  LangLibClose(library);
}

// Boxes answer at once and are recorded.
struct Boxes {
  std::vector<std::string> texts;
  // The script captures this object, so it must not outlive it; the destructor takes it out again.
  Boxes() {
    PlatSetMessageBoxQuiet(true);
    PlatSetMessageBoxScript([this](const std::string& text, const std::string&, u32) {
      texts.push_back(text);
      return 0;
    });
  }
  ~Boxes() {
    PlatSetMessageBoxScript(nullptr);
    PlatSetMessageBoxQuiet(false);
  }
};

// "<unset>" keeps a value that was never stored apart from a stored empty name.
std::string StoredName() {
  char name[260] = {};
  return KRegLoadString("Vharune II", "LNG File", 0, name, sizeof(name)) ? name : "<unset>";
}

class LanguageResource : public testing::Test {
 protected:
  // The name is kept outside the fixture, so one left by an earlier test would otherwise choose
  // the library here.
  void SetUp() override { LanguageResourceSetName(""); }
  // Runs after each test, also when nothing was loaded or the test has already unloaded, so the
  // unload has to accept both.
  void TearDown() override { LanguageResourceUnload(); }
  void Install(const std::string& name, const LngSource& source) {
    std::vector<u8> image = Build(source);
    vqtest::WriteText(m_root.Install() + "/" + name, std::string(image.begin(), image.end()));
  }
  std::string FaultText(u32 id) {
    char text[64];
    MessageSourceGetText(id, text, sizeof(text));
    return text;
  }
  vqtest::TempRoot m_root;
  Boxes m_boxes;
};

TEST_F(LanguageResource, WithoutALibraryTheStartFails) {
  EXPECT_FALSE(LanguageResourceLoad());
  EXPECT_EQ(m_boxes.texts, std::vector<std::string>{"Unable to start LNG manager."});
  EXPECT_FALSE(LanguageResourceIsLoaded());
  EXPECT_EQ(StoredName(), "<unset>");
  // A damaged default library is no library either.
  std::vector<u8> image = Build(Sample());
  // 100 bytes end inside the accelerator entries, which start at 84 and run to 116.
  vqtest::WriteText(m_root.Install() + "/Vq.LNG", std::string(image.begin(), image.begin() + 100));
  EXPECT_FALSE(LanguageResourceLoad());
  EXPECT_EQ(m_boxes.texts.size(), 2u);
}

TEST_F(LanguageResource, TheDefaultLibraryServesTextsUntilItIsUnloaded) {
  Install("Vq.LNG", Sample());
  // Before the load no source knows id 7, so the built-in fallback text comes back.
  EXPECT_EQ(FaultText(7), "VqHell Fault error.");
  ASSERT_TRUE(LanguageResourceLoad());
  EXPECT_TRUE(m_boxes.texts.empty());
  EXPECT_EQ(StoredName(), "<unset>");  // only an explicit name is stored

  char text[64];
  EXPECT_TRUE(LanguageGetMessageText(7, text, sizeof(text)));
  EXPECT_STREQ(text, "Seven");
  // A missing id returns false but still fills the buffer with a fallback text. With size 7 that
  // text is cut to six characters and the NUL.
  EXPECT_FALSE(LanguageGetMessageText(8, text, sizeof(text)));
  EXPECT_STREQ(text, "Stupid Lng error.");
  EXPECT_FALSE(LanguageGetMessageText(8, text, 7));
  EXPECT_STREQ(text, "Stupid");
  EXPECT_EQ(LangAccelTranslate(LanguageGetAccelerators(), LANG_ACCEL_VIRTKEY, 0x7B), 102);
  // The fault boxes take their texts from it.
  EXPECT_EQ(FaultText(0x0FFF0002), "Second text");
  // The library text serves as the format for the arguments: "First %s text" with "x" gives "First
  // x text".
  ShowFaultMessage(0x0FFF0001, "%s", "x");
  EXPECT_EQ(m_boxes.texts.back(), "First x text\r\n");

  LanguageResourceUnload();
  EXPECT_EQ(LanguageGetAccelerators(), nullptr);
  // A fault box after the unload neither halts nor sees the old texts.
  ShowFaultMessage(0x0FFF0001, "%s", "x");
  EXPECT_EQ(m_boxes.texts.back(), "VqHell Fault error.");
  EXPECT_EQ(FaultText(7), "VqHell Fault error.");
  // A second load registers the texts once again, not twice.
  ASSERT_TRUE(LanguageResourceLoad());
  LanguageResourceUnload();
  // Had the second load registered the source twice, one unload would leave a registration behind
  // and id 7 would not fall back.
  EXPECT_EQ(FaultText(7), "VqHell Fault error.");
  // Asking for a text with no library loaded ends the process with code 255. gtest runs the
  // statement in a child process, so the test itself goes on.
  EXPECT_EXIT(LanguageGetMessageText(7, text, sizeof(text)), testing::ExitedWithCode(255), "failed at \\(129\\)");
}

TEST_F(LanguageResource, AGivenNameIsStoredAndTheLoaderFallsBack) {
  Install("Vq.LNG", Sample());
  // Only id 7 is in both libraries, with different texts, so its text tells which library was
  // loaded.
  LngSource other;
  other.messages = {{7, "Sieben"}};
  Install("other.LNG", other);
  char text[64];

  // A name that does not exist is stored all the same; the default serves.
  LanguageResourceSetName("missing.LNG");
  ASSERT_TRUE(LanguageResourceLoad());
  EXPECT_EQ(StoredName(), "missing.LNG");
  ASSERT_TRUE(LanguageGetMessageText(7, text, sizeof(text)));
  EXPECT_STREQ(text, "Seven");
  LanguageResourceUnload();

  LanguageResourceSetName("other.LNG");
  ASSERT_TRUE(LanguageResourceLoad());
  EXPECT_EQ(StoredName(), "other.LNG");
  ASSERT_TRUE(LanguageGetMessageText(7, text, sizeof(text)));
  EXPECT_STREQ(text, "Sieben");
  LanguageResourceUnload();

  // Without a name the stored one comes before the default.
  LanguageResourceSetName("");
  // The store still holds "other.LNG" from the load above, so "Sieben" is expected although Vq.LNG
  // is there too.
  ASSERT_TRUE(LanguageResourceLoad());
  ASSERT_TRUE(LanguageGetMessageText(7, text, sizeof(text)));
  EXPECT_STREQ(text, "Sieben");
  // Falling back from the missing name was silent: a box appears only when no library can be
  // loaded.
  EXPECT_TRUE(m_boxes.texts.empty());
}

}  // namespace

// The front end's save access: which headers the list takes, the portrait a
// header gives, the new character's header, the expansion conversion and
// the deleter, over files in a temporary save folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "VqTest.h"

namespace {

namespace fs = std::filesystem;

// Every test gets a temporary root with its own save folder. SetUp points the save code at the
// folder before creating it, since PlrSaveSetFolder takes only the path. TearDown resets that
// setting, which would otherwise still name this test's folder when the next test runs.
class FrontSave : public testing::Test {
 protected:
  void SetUp() override { PlrSaveSetFolder(m_root.Path() + "/save/"); fs::create_directories(Folder()); }
  void TearDown() override { PlrSaveSetFolder(""); }

  std::string Folder() const { return m_root.Path() + "/save/"; }
  void Put(const std::string& file, const std::vector<u8>& bytes) {
    std::ofstream(Folder() + file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // A file that cannot be opened reads as an empty vector, because the stream iterator is at its
  // end from the start. The conversion test relies on this when it compares "Missing" before and
  // after.
  std::vector<u8> Get(const std::string& file) const {
    std::ifstream in(Folder() + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool Has(const std::string& file) const { return fs::exists(Folder() + file); }

  vqtest::TempRoot m_root;
};

// A header of the version and size: class at the place the version keeps it.
std::vector<u8> Header(u32 version, u32 size, u8 nClass = 1, u32 magic = SAVE_MAGIC) {
  // Writes only the magic, the version and the class, each only if it fits: Header(96, 7) holds
  // the magic but no version. The fields at 8 and 12 stay zero, and "Full" is still taken, so the
  // list does not depend on them.
  std::vector<u8> b(size, 0);
  if (size >= 4) KStore32(b.data(), magic);
  if (size >= 8) KStore32(b.data() + 4, version);
  // Versions from 92 on keep the class at byte 40, earlier ones at 34. A file too short to reach
  // that byte gets no class.
  const u32 at = version >= 92 ? 40 : 34;
  if (at < size) b[at] = nClass;
  return b;
}

// The cases sit on both sides of each limit: versions 70 and 71, 96 and 97, sizes 129 and 130, 334
// and 335. "Ancient" and "Future" are 400 bytes long so that only their version can refuse them.
// Class 7 is the first one past the known 0 to 6.
TEST_F(FrontSave, TheListTakesHeadersOfKnownVersionsWholeAndOfAKnownClass) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    bool taken;
  } cases[] = {
      {"Full", Header(96, 335), true},
      {"Short", Header(96, 334), false},
      {"Oldest", Header(92, 335), true},
      {"Classic", Header(91, 130), true},
      {"ClassicShort", Header(91, 129), false},
      {"Earliest", Header(71, 130), true},
      {"Ancient", Header(70, 400), false},
      {"Future", Header(97, 400), false},
      {"Foreign", Header(96, 335, 1, 0x12345678), false},
      {"Tiny", Header(96, 7), false},
      {"Seventh", Header(96, 335, 7), false},
      {"Empty", {}, false},
  };
  // The file is written with its extension, but the reader takes the bare character name.
  for (const Case& c : cases) {
    Put(std::string(c.name) + ".vqs", c.bytes);
    CharacterPortrait p{};
    EXPECT_EQ(SaveHeaderReadPortrait(c.name, &p), c.taken) << c.name;
  }
  // "Empty" above is a file with no bytes; here there is no file at all. Both must answer false
  // and not stop the program.
  CharacterPortrait p{};
  EXPECT_FALSE(SaveHeaderReadPortrait("Missing", &p));
}

TEST_F(FrontSave, APortraitCarriesTheHeadersLookClassLevelAndFlags) {
  // The current form keeps the level at 43, the flags at 36 and two runs of eleven look bytes at
  // 136 and 152. Each run gets its own rising values, 10 to 20 and 40 to 50, so a swapped or
  // shifted copy shows up in the portrait.
  std::vector<u8> current = Header(96, 335, 3);
  current[43] = 42;
  KStore32(current.data() + 36, 0x10325 | (3u << 8));
  for (u32 i = 0; i < 11; ++i) current[136 + i] = static_cast<u8>(10 + i), current[152 + i] = static_cast<u8>(40 + i);
  // The classic form keeps the same facts elsewhere: level at 36, 16-bit flags at 24, and one look
  // run at 54, filled with 70 to 80.
  std::vector<u8> classic = Header(85, 130, 6);
  classic[36] = 9;
  KStore16(classic.data() + 24, 0x24);  // classic components left 0: the defaults
  for (u32 i = 0; i < 11; ++i) classic[54 + i] = static_cast<u8>(70 + i);
  Put("Now.vqs", current);
  Put("Then.vqs", classic);

  CharacterPortrait a{}, b{};
  ASSERT_TRUE(SaveHeaderReadPortrait("Now", &a));
  ASSERT_TRUE(SaveHeaderReadPortrait("Then", &b));
  ASSERT_EQ(a.nLength, 34u);
  EXPECT_EQ(PortraitGetPair(a.abBytes), 14u);
  EXPECT_EQ(a.abBytes[2], 10);
  EXPECT_EQ(a.abBytes[12], 20);
  EXPECT_EQ(a.abBytes[13], 4);  // class + 1
  EXPECT_EQ(a.abBytes[14], 40);
  EXPECT_EQ(a.abBytes[25], 42);
  // A pair holds the low 14 bits, so bit 16 of the stored 0x10325 is lost and 0x0325 comes back.
  EXPECT_EQ(PortraitGetPair(a.abBytes + 26), 0x0325u & 0x3FFF);
  // This pair decodes to 0, yet the loop below wants its bytes non-zero, so a pair's bytes must
  // carry more than the value's own bits.
  EXPECT_EQ(PortraitGetPair(a.abBytes + 28), 0u);
  EXPECT_EQ(a.abBytes[30], 255);
  EXPECT_EQ(a.abBytes[33], 0);
  for (u32 i = 0; i < 33; ++i) EXPECT_NE(a.abBytes[i], 0) << i;  // the realm's form holds no zero before its end

  EXPECT_EQ(0, std::memcmp(b.abBytes + 2, SAVE_NEW_COMPONENTS, 11));
  EXPECT_EQ(b.abBytes[13], 7);
  EXPECT_EQ(b.abBytes[14], 70);
  EXPECT_EQ(b.abBytes[25], 9);
  EXPECT_EQ(PortraitGetPair(b.abBytes + 26), 0x24u);
}

// Seven classes, four flag sets and both flag1 values give 56 headers. The order of calls matters:
// SaveFileNewHeader prepares the header, SaveFileNewHeaderSetFlag1 amends it, and SaveFileWriteNew
// puts it on disk. The eight variants of a class share one name, so each write must replace the
// file before it.
TEST_F(FrontSave, ANewHeaderIsTheServersNewCharacterWithTheAskedFlags) {
  for (u8 c = 0; c < 7; ++c) {
    for (u32 flags : {0u, 4u, 32u, 36u}) {
      for (int flag1 : {0, 1}) {
        const std::string name = std::string("Hero") + static_cast<char>('a' + c);
        CharacterPortrait p{};
        SaveFileNewHeader(name.c_str(), c, &p, flags);
        SaveFileNewHeaderSetFlag1(flag1);
        ASSERT_TRUE(SaveFileWriteNew(name.c_str()));
        const std::vector<u8> file = Get(name + ".vqs");
        ASSERT_EQ(file.size(), 335u);
        // Bit 0 is set in every new header, and classes 5 and 6 bring the expansion bit even when
        // it was not asked for. Class 5 with flags 4 and flag1 set gives 4 | 1 | 32 | 2 = 39.
        u32 want = flags | 1 | (c >= 5 ? 32 : 0) | (flag1 ? 2 : 0);
        EXPECT_EQ(KLoad32(file.data() + 36), want) << int(c) << " " << flags;
        EXPECT_EQ(KLoad32(file.data() + 0), SAVE_MAGIC);
        EXPECT_EQ(KLoad32(file.data() + 4), 96u);
        EXPECT_EQ(KLoad32(file.data() + 8), 335u);
        // The checksum is taken again over the finished file, whose checksum field is already
        // filled, so the function must not let that field's content change the result.
        EXPECT_EQ(KLoad32(file.data() + 12), PlrSaveChecksum(file.data(), 335));
        EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + 20), name.c_str());
        EXPECT_EQ(file[40], c);
        EXPECT_EQ(file[41], 16);
        EXPECT_EQ(file[42], 30);
        EXPECT_EQ(file[43], 1);
        EXPECT_EQ(KLoad32(file.data() + 44), KLoad32(file.data() + 48));
        EXPECT_EQ(0, std::memcmp(file.data() + 136, SAVE_NEW_COMPONENTS, 11));
        for (u32 i = 147; i < 168; ++i) EXPECT_EQ(file[i], 255) << i;
        // The portrait is the one the list reads back from the file, but for
        // flag bit 1, which is set in the header after the portrait is made.
        CharacterPortrait back{};
        ASSERT_TRUE(SaveHeaderReadPortrait(name.c_str(), &back));
        EXPECT_EQ(PortraitGetPair(p.abBytes + 26) | (flag1 ? 2u : 0u), PortraitGetPair(back.abBytes + 26));
        EXPECT_EQ(0, std::memcmp(p.abBytes, back.abBytes, 26));
        // The server's own new character is the same bytes but the time.
        std::vector<u8> server = PlrSaveNewCharacterImage(c, name.c_str(), want);
        // The checksum at 12 covers the times at 44 and 48, so it has to be copied along with them
        // before the two images can be equal.
        for (u32 at : {12u, 44u, 48u}) std::memcpy(server.data() + at, file.data() + at, 4);
        EXPECT_EQ(server, file);
      }
    }
  }
}

TEST_F(FrontSave, ConvertingSetsOnlyTheExpansionBitAndTheChecksum) {
  SaveFileNewHeader("Old", 1, nullptr, 0);
  ASSERT_TRUE(SaveFileWriteNew("Old"));
  const std::vector<u8> before = Get("Old.vqs");
  ASSERT_TRUE(SaveFileSetExpansion("Old"));
  const std::vector<u8> after = Get("Old.vqs");
  ASSERT_EQ(after.size(), before.size());
  for (u32 i = 0; i < after.size(); ++i) {
    // The checksum field is bytes 12 to 15 and the flags are 36 to 39. A byte outside these two
    // ranges must keep its value.
    const bool written = (i >= 12 && i < 16) || (i >= 36 && i < 40);
    if (!written) {
      EXPECT_EQ(after[i], before[i]) << i;
    }
  }
  EXPECT_EQ(KLoad32(after.data() + 36), KLoad32(before.data() + 36) | 32);
  EXPECT_EQ(KLoad32(after.data() + 12), PlrSaveChecksum(after.data(), 335));

  // A classic header has its flags at 24 and gets no new checksum: 4 becomes 4 | 32 = 36, and the
  // comparison of the whole file shows that nothing else moved.
  std::vector<u8> classic = Header(91, 130);
  KStore32(classic.data() + 24, 4);
  Put("Classic.vqs", classic);
  ASSERT_TRUE(SaveFileSetExpansion("Classic"));
  classic[24] = 36;
  EXPECT_EQ(Get("Classic.vqs"), classic);

  Put("Short.vqs", Header(96, 334));
  Put("ShortClassic.vqs", Header(91, 129));
  Put("Foreign.vqs", Header(96, 335, 1, 7));
  // A refused conversion must leave the file as it was, so each is read before and after the call.
  for (const char* refused : {"Short", "ShortClassic", "Foreign", "Missing"}) {
    const std::vector<u8> was = Get(std::string(refused) + ".vqs");
    EXPECT_FALSE(SaveFileSetExpansion(refused)) << refused;
    EXPECT_EQ(Get(std::string(refused) + ".vqs"), was) << refused;
  }
}

// The name must match up to the dot, letter case aside: "bob.ma0" goes with "Bob", while
// "Bobby.vqs", the file "Bob" without an extension and the directory "Bob.dir" stay.
TEST_F(FrontSave, DeletingTakesEveryFileOfTheNameAndNothingElse) {
  for (const char* f : {"Bob.vqs", "Bob.key", "bob.ma0", "Bobby.vqs", "Bob", "Al.vqs"}) Put(f, {1, 2, 3});
  fs::create_directories(Folder() + "Bob.dir");
  SaveFilesDelete("Bob", "");
  EXPECT_FALSE(Has("Bob.vqs"));
  EXPECT_FALSE(Has("Bob.key"));
  EXPECT_FALSE(Has("bob.ma0"));
  EXPECT_TRUE(Has("Bobby.vqs"));
  EXPECT_TRUE(Has("Bob"));
  EXPECT_TRUE(Has("Bob.dir"));
  EXPECT_TRUE(Has("Al.vqs"));

  // With a realm given, only that realm's subfolder is searched, so the Al.vqs one level up
  // survives.
  fs::create_directories(Folder() + "East");
  Put("East/Al.vqs", {1});
  SaveFilesDelete("Al", "East");
  EXPECT_FALSE(Has("East/Al.vqs"));
  EXPECT_TRUE(Has("Al.vqs"));
  SaveFilesDelete("Al", "West");  // a missing realm folder is made
  EXPECT_TRUE(fs::is_directory(Folder() + "West"));

  // Names and realms that could reach past the folder touch nothing.
  Put("x.vqs", {1});
  Put("Bab.vqs", {1});
  // "B*b" would match Bab.vqs if the name were used as a pattern, and the realm "../save" leads
  // back to the very folder that holds x.vqs.
  for (auto [name, realm] : {std::pair{"B*b", ""}, {"../x", ""}, {"x", "../save"}, {"x", "a/b"}, {"x", "a\\b"},
                             {"_x", ""}}) {
    SaveFilesDelete(name, realm);
    EXPECT_TRUE(Has("x.vqs")) << name << " " << realm;
    EXPECT_TRUE(Has("Bab.vqs")) << name << " " << realm;
  }
  // A missing realm folder is normally made, as "West" was, so the refusal of "a/b" has to come
  // before any folder is created.
  EXPECT_FALSE(fs::exists(Folder() + "a"));
}

// A missing character is answered with false, but an empty name must end the process. EXPECT_DEATH
// runs the call in a child process, so the test itself goes on.
TEST_F(FrontSave, AnEmptyNameIsABrokenInvariant) {
  CharacterPortrait p{};
  EXPECT_DEATH(SaveHeaderReadPortrait("", &p), "");
  EXPECT_DEATH(SaveFilesDelete("", "East"), "");
}

}  // namespace

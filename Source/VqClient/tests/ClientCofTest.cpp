// Composite animation files: the whole-file check, the readers of checked
// data, names from paths, the single loads and the act packs of the caches
// with their memory count, over loose files in a fresh root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFile.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqTest.h"
#include "kit/CofWriter.h"
#include "kit/Kit.h"

namespace {

using Bytes = std::vector<u8>;

// L layers of components 0..L-1 (layer i: shadow i&1, selectable 1, own
// blend for i == 1 with blend 3), F frames, D directions; the order of
// (d, f) starts at component (d + f) % L and runs on.
Bytes MakeCof(u32 layers, u32 frames, u32 directions) {
  // The size follows from the three counts: header, one record per layer, one byte per frame, then
  // directions * frames * layers order bytes. For 3, 8 and 16 that is the header plus 27 + 8 +
  // 384.
  Bytes b(CofExpectedSize(layers, frames, directions), 0);
  b[0] = static_cast<u8>(layers);
  b[1] = static_cast<u8>(frames);
  b[2] = static_cast<u8>(directions);
  // The box is left, right, top, bottom as 32-bit values; the negative ones are stored in two's
  // complement and read back signed.
  KStore32(&b[8], static_cast<u32>(-30));
  KStore32(&b[12], 30);
  KStore32(&b[16], static_cast<u32>(-80));
  KStore32(&b[20], 8);
  for (u32 i = 0; i < layers; ++i) {
    u8* layer = &b[COF_HEADER_SIZE + COF_LAYER_SIZE * i];
    // Byte 0 is the component, then come the shadow, selectable and own-blend flags and the blend.
    // The rest of the record stays zero.
    layer[0] = static_cast<u8>(i);
    layer[1] = static_cast<u8>(i & 1);
    layer[2] = 1;
    layer[3] = i == 1 ? 1 : 0;
    layer[4] = i == 1 ? 3 : 0;
  }
  // The order table starts after the layer records and the one byte per frame, which stays zero
  // here.
  u8* order = &b[COF_HEADER_SIZE + COF_LAYER_SIZE * layers + frames];
  // Frames run inside directions. With 3 layers and 8 frames, direction 5 and frame 3 start at
  // byte (8 * 5 + 3) * 3 = 129 of the table and hold 2, 0, 1.
  for (u32 d = 0; d < directions; ++d)
    for (u32 f = 0; f < frames; ++f)
      for (u32 k = 0; k < layers; ++k) order[(frames * d + f) * layers + k] = static_cast<u8>((d + f + k) % layers);
  return b;
}

// Appends one pack record: a fixed head with the size at 8 and the name at 12, followed directly
// by the file's bytes. The size is passed apart from the bytes so that a test can write one that
// does not match. Zeros pad a short name, while one that fills the field gets no terminator.
void AppendRecord(Bytes* pack, const char* name, const Bytes& cof, u32 sizeField) {
  u8 record[COF_PACK_RECORD_SIZE] = {};
  KStore32(record + 4, 1);  // a flag that the load clears
  KStore32(record + 8, sizeField);
  std::memcpy(record + 12, name, std::min<size_t>(std::strlen(name), COF_NAME_SIZE));
  pack->insert(pack->end(), record, record + COF_PACK_RECORD_SIZE);
  pack->insert(pack->end(), cof.begin(), cof.end());
}
Bytes MakePack(const std::vector<std::string>& names) {
  Bytes pack;
  // Each record carries the same file, so only the names tell the entries apart.
  const Bytes cof = MakeCof(3, 8, 16);
  for (const std::string& n : names) AppendRecord(&pack, n.c_str(), cof, static_cast<u32>(cof.size()));
  return pack;
}

// Gives each test an empty root on disk and freshly started caches. The file system and the base
// path come before GfxInit, and TearDown goes the other way, closing the graphics side before the
// file layer.
class ClientCofCache : public ::testing::Test {
 protected:
  void SetUp() override {
    FileSystemStart(1, 0);
    KFileSetBasePath((PlatHostToGamePath(m_root.Path()) + "\\").c_str());
    GfxInit(2097152);
  }
  void TearDown() override {
    GfxShutdown();
    KFileDestroy();
  }
  // Writes a file where the game path will look for it. Backslashes become slashes because a host
  // may take a backslash as part of a file name. Binary mode keeps the bytes unchanged, and the
  // temporary stream closes at the end of its statement, so the file is complete before a load.
  void Put(const std::string& gamePath, const Bytes& bytes) const {
    std::string host = gamePath;
    for (char& c : host)
      if (c == '\\') c = '/';
    const std::filesystem::path p = std::filesystem::path(m_root.Path()) / host;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void Remove(const std::string& gamePath) const {
    std::string host = gamePath;
    for (char& c : host)
      if (c == '\\') c = '/';
    std::filesystem::remove(std::filesystem::path(m_root.Path()) / host);
  }
  // As a member it is destroyed after TearDown, so the root object is still there while the caches
  // and the file layer shut down.
  vqtest::TempRoot m_root;
};

}  // namespace

TEST(ClientCofCheck, RefusesEveryFileThatDoesNotHoldItsLayout) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool good;
  };
  Bytes cut = MakeCof(3, 8, 16);
  cut.pop_back();
  Bytes order16 = MakeCof(3, 8, 16);
  order16.back() = 16;
  Bytes longer = MakeCof(3, 8, 16);
  longer.push_back(0);
  // The data is grown to the size that 65 directions need, so the length fits and only the limit
  // of 64 can refuse it.
  Bytes d65 = MakeCof(1, 1, 64);
  d65[2] = 65;
  d65.resize(CofExpectedSize(1, 1, 65), 0);
  // Extra bytes at the end are allowed in a single file. The "header only" case is one byte less
  // than a header, filled with ones, so its counts are not zero and the length alone must refuse
  // it.
  const Case cases[] = {
      {"whole", MakeCof(3, 8, 16), true},
      {"64 directions", MakeCof(1, 1, 64), true},
      {"trailing bytes", longer, true},
      {"cut short by one byte", cut, false},
      {"header only", Bytes(COF_HEADER_SIZE - 1, 1), false},
      {"no layers", MakeCof(0, 8, 16), false},
      {"no frames", MakeCof(3, 0, 16), false},
      {"no directions", MakeCof(3, 8, 0), false},
      {"65 directions", d65, false},
      {"an order byte of 16", order16, false},
  };
  for (const Case& c : cases) {
    const char* why = nullptr;
    EXPECT_EQ(CofCheck(c.bytes.data(), static_cast<u32>(c.bytes.size()), &why), c.good) << c.what;
    // The reason is set exactly when the check fails; a good file leaves it null.
    EXPECT_EQ(why == nullptr, c.good) << c.what;
  }
}

TEST(ClientCofCheck, ReadersAnswerFromTheHeaderLayersAndOrder) {
  const Bytes cof = MakeCof(3, 8, 16);
  EXPECT_EQ(CofGetLayerCount(cof.data()), 3u);
  EXPECT_EQ(CofGetFrameCount(cof.data()), 8u);
  EXPECT_EQ(CofGetDirectionCount(cof.data()), 16u);
  EXPECT_EQ(CofGetBoxLeft(cof.data()), -30);
  EXPECT_EQ(CofGetBoxRight(cof.data()), 30);
  EXPECT_EQ(CofGetBoxTop(cof.data()), -80);
  EXPECT_EQ(CofGetBoxBottom(cof.data()), 8);
  for (u32 d : {0u, 5u, 15u})
    for (u32 f : {0u, 3u, 7u}) {
      const u8* order = CofGetFrameOrder(cof.data(), d, f);
      ASSERT_NE(order, nullptr);
      // 27 is three layer records of 9 bytes and 8 the byte per frame. Direction 5, frame 3 gives
      // 27 + 8 + 129 = 164 bytes past the header.
      EXPECT_EQ(order - cof.data(), static_cast<long>(COF_HEADER_SIZE + 27 + 8 + (8 * d + f) * 3));
      EXPECT_EQ(order[0], (d + f) % 3);
    }
  // 8 frames and 16 directions make 7 and 15 the last valid numbers; one past either gives null,
  // and so does null data.
  EXPECT_EQ(CofGetFrameOrder(cof.data(), 0, 8), nullptr);
  EXPECT_EQ(CofGetFrameOrder(cof.data(), 16, 0), nullptr);
  EXPECT_EQ(CofGetFrameOrder(nullptr, 0, 0), nullptr);

  struct Layer {
    u32 component, shadow, selectable, own, blend;
  };
  // Components 7 and 16 have no layer in this file. The readers then answer 0 for the flags but 5
  // for the blend, so a missing layer can be told from layer 0, whose blend is 0.
  const Layer layers[] = {{0, 0, 1, 0, 0}, {1, 1, 1, 1, 3}, {2, 0, 1, 0, 0}, {7, 0, 0, 0, 5}, {16, 0, 0, 0, 5}};
  for (const Layer& l : layers) {
    EXPECT_EQ(CofLayerCastsShadow(cof.data(), l.component), l.shadow) << l.component;
    EXPECT_EQ(CofLayerIsSelectable(cof.data(), l.component), l.selectable) << l.component;
    EXPECT_EQ(CofLayerHasOwnBlend(cof.data(), l.component), l.own) << l.component;
    EXPECT_EQ(CofLayerGetBlend(cof.data(), l.component), l.blend) << l.component;
  }
}

// The name needs a dot after the last backslash. "AMNUHTH_COF" and plain "COF" have none and give
// the empty name, as does ".COF", which has nothing before its dot.
TEST(ClientCofCheck, NamesComeFromBetweenTheLastBackslashAndTheExtension) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"DATA\\GLOBAL\\CHARS\\AM\\COF\\AMNUHTH.COF", "AMNUHTH"},
      {"AMTN1HS.COF", "AMTN1HS"},
      {"DATA\\GLOBAL\\COF\\AMNUHTH_COF", ""},
      {"DATA\\GLOBAL\\COF\\.COF", ""},
      {"COF", ""},
  };
  for (const auto& c : cases) {
    char name[32];
    CofNameFromPath(c.path, name, sizeof(name));
    EXPECT_STREQ(name, c.name) << c.path;
  }
  EXPECT_LT(CofCacheHash("AMNUHTH"), COF_BUCKETS);
  EXPECT_LT(CofCacheHash(""), COF_BUCKETS);
  // Seven characters are the most a hash takes; the eighth ends the program. The death test runs
  // the call in a child process, so the tests after it still run.
  EXPECT_DEATH(CofCacheHash("AMNUHTHX"), "");
}

TEST_F(ClientCofCache, SingleLoadsCacheByNameAndCountTheirMemory) {
  const Bytes cof = MakeCof(3, 8, 16);
  const std::string path = "DATA\\GLOBAL\\CHARS\\AM\\COF\\AMNUHTH.COF";
  Put(path, cof);
  const u32 before = GfxGetCofMemory();
  // The load returns an entry only when it has read a new file. For a name already cached it
  // returns null, so null alone does not mean failure and CofCacheFind tells the two apart.
  CofCacheEntry* e = CofCacheLoad(&PlayerCofCache, path.c_str());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->flags, COF_ENTRY_ALONE);
  EXPECT_EQ(e->size, cof.size());
  EXPECT_EQ(std::memcmp(e->data, cof.data(), cof.size()), 0);
  // A single load counts 28 bytes on top of the file's own size.
  EXPECT_EQ(GfxGetCofMemory(), before + 28 + cof.size());
  EXPECT_EQ(CofCacheFind(&PlayerCofCache, path.c_str()), e);
  // Any folder with the same name finds it; the other cache does not.
  EXPECT_EQ(CofCacheFind(&PlayerCofCache, "X\\AMNUHTH.COF"), e);
  EXPECT_EQ(CofCacheFind(&ActCofCache, path.c_str()), nullptr);
  // A cached name loads nothing and counts nothing.
  EXPECT_EQ(CofCacheLoad(&PlayerCofCache, path.c_str()), nullptr);
  EXPECT_EQ(GfxGetCofMemory(), before + 28 + cof.size());

  // The empty name is a name like any other.
  Put("DATA\\GLOBAL\\X", cof);
  CofCacheEntry* empty = CofCacheLoad(&PlayerCofCache, "DATA\\GLOBAL\\X");
  ASSERT_NE(empty, nullptr);
  // Y was not written to disk. Both paths lack an extension and so share the empty name, which
  // leads the lookup to the entry loaded from X.
  EXPECT_EQ(CofCacheFind(&PlayerCofCache, "DATA\\GLOBAL\\Y"), empty);

  GfxFreePlayerCofCache();
  // Returning to the starting count shows that both entries came off, the named one and the
  // empty-named one.
  EXPECT_EQ(GfxGetCofMemory(), before);
  EXPECT_EQ(CofCacheFind(&PlayerCofCache, path.c_str()), nullptr);
}

TEST_F(ClientCofCache, FilesThatCannotBeReadLoadNothing) {
  Bytes d0 = MakeCof(3, 8, 16);
  d0[2] = 0;
  Bytes order16 = MakeCof(3, 8, 16);
  order16.back() = 16;
  Bytes cut = MakeCof(3, 8, 16);
  cut.resize(cut.size() - 1);
  const struct {
    const char* path;
    Bytes bytes;
  } cases[] = {
      {"DATA\\C\\AMTN1HS.COF", MakeCof(3, 8, 16)},  // 7 characters: read
      {"DATA\\C\\AMTN1HSX.COF", MakeCof(3, 8, 16)},  // 8 characters
      {"DATA\\C\\CUT.COF", cut},
      {"DATA\\C\\D0.COF", d0},
      {"DATA\\C\\ORDER.COF", order16},
  };
  for (const auto& c : cases) Put(c.path, c.bytes);
  EXPECT_NE(CofCacheLoad(&ActCofCache, cases[0].path), nullptr);
  // Taken after the good load, so any bytes that a refused file leaves counted would show at the
  // end.
  const u32 memory = GfxGetCofMemory();
  for (size_t i = 1; i < std::size(cases); ++i) {
    EXPECT_EQ(CofCacheLoad(&ActCofCache, cases[i].path), nullptr) << cases[i].path;
    // A refused file must leave no entry behind, or a later lookup would hand out data that failed
    // the check.
    EXPECT_EQ(CofCacheFind(&ActCofCache, cases[i].path), nullptr) << cases[i].path;
  }
  // A missing single file only gives null, unlike a missing act pack, which ends the program.
  EXPECT_EQ(CofCacheLoad(&ActCofCache, "DATA\\C\\MISSING.COF"), nullptr);
  EXPECT_EQ(GfxGetCofMemory(), memory);
}

TEST_F(ClientCofCache, ActPacksLoadOnceInPlaceAndClearToTheirCount) {
  const Bytes pack = MakePack({"AMNUHTH", "AMTNHTH", "AMWLHTH"});
  Put("DATA\\GLOBAL\\cmncof_a6.vq", pack);
  const u32 before = GfxGetCofMemory();
  // The file number is not simply the act plus one: act 4 reads cmncof_a6, while act 0 reads
  // cmncof_a1.
  GfxLoadActCofPack(0x104);  // act 4, by the low byte
  EXPECT_EQ(ActCofCache.loaded, 1u);
  // A pack counts as one block of its whole size, without the 28 bytes that each single load adds.
  EXPECT_EQ(GfxGetCofMemory(), before + pack.size());
  CofCacheEntry* tn = CofCacheFind(&ActCofCache, "A\\AMTNHTH.COF");
  ASSERT_NE(tn, nullptr);
  EXPECT_EQ(tn->flags, 0u);
  // The entry points into the pack's own memory and lacks the COF_ENTRY_ALONE flag, so its data is
  // good only until GfxFreeActCofCache.
  EXPECT_TRUE(tn->data >= ActCofCache.pack && tn->data < ActCofCache.pack + ActCofCache.packSize);
  EXPECT_EQ(CofGetDirectionCount(tn->data), 16u);
  // A second load while loaded reads nothing: the file may be gone.
  Remove("DATA\\GLOBAL\\cmncof_a6.vq");
  GfxLoadActCofPack(4);
  EXPECT_EQ(GfxGetCofMemory(), before + pack.size());
  // A single load beside the pack; the clear takes both off.
  Put("DATA\\M\\ZZNUHTH.COF", MakeCof(1, 1, 1));
  ASSERT_NE(CofCacheLoad(&ActCofCache, "DATA\\M\\ZZNUHTH.COF"), nullptr);
  GfxFreeActCofCache();
  EXPECT_EQ(GfxGetCofMemory(), before);
  EXPECT_EQ(ActCofCache.loaded, 0u);
  EXPECT_EQ(CofCacheFind(&ActCofCache, "A\\AMTNHTH.COF"), nullptr);
}

TEST_F(ClientCofCache, BrokenPacksAreRefusedWholeAndMissingOnesHalt) {
  const Bytes cof = MakeCof(3, 8, 16);
  Bytes overlong;
  // The size field claims one byte more than follows, so the record would run past the end of the
  // pack.
  AppendRecord(&overlong, "AMNUHTH", cof, static_cast<u32>(cof.size() + 1));
  Bytes trailing = MakePack({"AMNUHTH"});
  // Unlike a single file, a pack may not have even one byte left over after its last record.
  trailing.push_back(0);
  Bytes longName;
  AppendRecord(&longName, "AMNUHTHX", cof, static_cast<u32>(cof.size()));
  Bytes badCof = MakePack({"AMNUHTH"});
  Bytes d65 = MakeCof(1, 1, 1);
  d65[2] = 65;
  // The first record is good and only the second is bad, so this case shows that a pack is not
  // taken in part: AMNUHTH must not be found either.
  AppendRecord(&badCof, "AMTNHTH", d65, static_cast<u32>(d65.size()));
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"a record longer than the file", overlong},
      {"bytes after the last record", trailing},
      {"an 8-character name", longName},
      {"a record that is no COF", badCof},
  };
  for (const auto& c : cases) {
    const char* why = nullptr;
    EXPECT_FALSE(CofPackCheck(c.bytes.data(), static_cast<u32>(c.bytes.size()), &why)) << c.what;
    // Each round overwrites the same file. The load reads it again because the refusal before it
    // left loaded at 0; a set flag would make the call return without reading.
    Put("DATA\\GLOBAL\\cmncof_a1.vq", c.bytes);
    const u32 before = GfxGetCofMemory();
    GfxLoadActCofPack(0);
    EXPECT_EQ(ActCofCache.loaded, 0u) << c.what;
    EXPECT_EQ(GfxGetCofMemory(), before) << c.what;
    EXPECT_EQ(CofCacheFind(&ActCofCache, "A\\AMNUHTH.COF"), nullptr) << c.what;
  }
  // No file was written for this act, so the load finds no pack and ends the child process.
  EXPECT_DEATH(GfxLoadActCofPack(2), "");
}

namespace {

// The figure's composite files and packs of the kit, with a broken set.
struct KitCofs {
  std::map<std::string, std::vector<u8>> files;  // name -> bytes (vqchar.yaq)
  std::vector<u8> pack;                           // the first act's
};
// Builds the kit's archives in memory and copies out what the tests read, so the result outlives
// the kit. It uses EXPECT because ASSERT cannot return from a function that has a value. An
// archive or pack that is missing makes at() throw, which fails the test.
KitCofs MakeKitCofs(const std::string& broken) {
  vqdata::Kit kit;
  kit.SetBroken(broken);
  std::string error;
  EXPECT_TRUE(vqdata::AddCofFiles(kit, VQ_DATA_SOURCE_DIR, &error)) << error;
  KitCofs out;
  // The map is keyed by the bare name without its folder, so of two files with the same name the
  // later one would replace the earlier.
  for (const auto& [name, bytes] : kit.Archives().at("vqchar.yaq"))
    if (name.find("\\COF\\") != std::string::npos) out.files[vqdata::CofNameOf(name)] = bytes;
  out.pack = kit.Archives().at("vqdata.yaq").at("DATA\\GLOBAL\\cmncof_a1.vq");
  return out;
}

}  // namespace

TEST(ClientCofKit, TheFiguresFilesAndPacksReadWhole) {
  const KitCofs kit = MakeKitCofs("");
  for (const char* mode : {"NU", "WL", "RN", "TN", "TW"}) {
    const std::string name = std::string("AM") + mode + "HTH";
    ASSERT_TRUE(kit.files.count(name)) << name;
    const std::vector<u8>& cof = kit.files.at(name);
    ASSERT_TRUE(CofCheck(cof.data(), static_cast<u32>(cof.size()), nullptr)) << name;
    EXPECT_EQ(CofGetLayerCount(cof.data()), 3u);
    EXPECT_EQ(CofGetDirectionCount(cof.data()), 16u);
    EXPECT_EQ(CofGetFrameCount(cof.data()), 8u);  // the animation data's count
    const u8* order = CofGetFrameOrder(cof.data(), 9, 5);
    ASSERT_NE(order, nullptr);
    // The order lists component numbers, not layer positions, and this checks one direction and
    // frame inside the 16 by 8 table.
    EXPECT_EQ(std::vector<u8>(order, order + 3), (std::vector<u8>{2, 1, 0}));  // legs, torso, head
  }
  const char* why = nullptr;
  EXPECT_TRUE(CofPackCheck(kit.pack.data(), static_cast<u32>(kit.pack.size()), &why)) << why;
  // The town's stand and walk of each of the nine class tokens (the seven
  // classes and the menus' second tokens of two), each record the token's own
  // file whole (the files differ in size).
  u32 records = 0;
  size_t at = 0;
  // Walks the pack record by record: the size at 8 tells how far the next head lies. The loop
  // stops when less than a head is left, so the check after it that at equals the pack's size is
  // what catches leftover bytes.
  while (at + COF_PACK_RECORD_SIZE <= kit.pack.size()) {
    const u32 size = KLoad32(kit.pack.data() + at + 8);
    std::string named(reinterpret_cast<const char*>(kit.pack.data() + at + 12), 7);
    // The string is built with 7 characters, padding zeros included; cutting it at the first zero
    // makes a shorter name compare equal to its key.
    named.resize(std::strlen(named.c_str()));
    std::string upper = named;
    // The pack spells the end of a name in small letters, as in AMTNhth, while the file map uses
    // capitals. The cast is needed because toupper is undefined for negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(kit.files.count(upper)) << named;
    const std::vector<u8>& file = kit.files.at(upper);
    EXPECT_TRUE(upper.substr(2, 2) == "TN" || upper.substr(2, 2) == "TW") << named;
    ASSERT_EQ(size, file.size()) << named;
    // This has to stand before the comparison below and has to be an ASSERT, as std::equal reads
    // the whole file's length from the pack without looking for its end.
    ASSERT_LE(at + COF_PACK_RECORD_SIZE + size, kit.pack.size()) << named;
    EXPECT_TRUE(std::equal(file.begin(), file.end(), kit.pack.begin() + static_cast<long>(at + COF_PACK_RECORD_SIZE))) << named;
    at += COF_PACK_RECORD_SIZE + size;
    ++records;
  }
  EXPECT_EQ(at, kit.pack.size());
  EXPECT_EQ(records, 9u * 2u);
  // Named as the path builder spells the name, so lookups by path find them.
  char name[COF_NAME_SIZE + 1] = {};
  // The buffer has one zero byte more than the field, so a name that fills the field still ends.
  std::memcpy(name, kit.pack.data() + 12, COF_NAME_SIZE);
  char fromPath[32];
  CofNameFromPath("DATA\\GLOBAL\\CHARS\\AM\\COF\\AMTNhth.COF", fromPath, sizeof(fromPath));
  // The comparison minds the case, so the pack must keep the small "hth" that the path has.
  EXPECT_STREQ(name, fromPath);
}

// The town's start object looks its mode up at the path the codec builds:
// the kit has the file there, and it reads whole.
TEST(ClientCofKit, TheStartObjectsFileIsWhereItsPathLeads) {
  vqdata::Kit kit;
  std::string error;
  ASSERT_TRUE(vqdata::AddCofFiles(kit, VQ_DATA_SOURCE_DIR, &error)) << error;
  const auto& files = kit.Archives().at("vqdata.yaq");
  // The map's lookup minds the case as well: the path has to be spelled exactly like this, small
  // "hth" included.
  const auto it = files.find("DATA\\GLOBAL\\OBJECTS\\BR\\COF\\BRNUhth.COF");
  ASSERT_NE(it, files.end());
  const std::vector<u8>& cof = it->second;
  ASSERT_TRUE(CofCheck(cof.data(), static_cast<u32>(cof.size()), nullptr));
  EXPECT_EQ(CofGetLayerCount(cof.data()), 1u);
  EXPECT_EQ(CofGetDirectionCount(cof.data()), 1u);
  EXPECT_EQ(CofGetFrameCount(cof.data()), 1u);
}

TEST(ClientCofKit, BrokenSetsGiveFilesTheReadersRefuse) {
  const struct {
    const char* broken;
    bool cofsGood, packGood;
  } cases[] = {
      {"cof-short", false, true},  {"cof-d0", false, true},        {"cof-d65", false, true},
      {"cof-order16", false, true}, {"cof-pack-overlong", true, false},
  };
  for (const auto& c : cases) {
    const KitCofs kit = MakeKitCofs(c.broken);
    bool all = true;
    // A single refused file turns the result false; it need not be all of them.
    for (const auto& [name, bytes] : kit.files) all = all && CofCheck(bytes.data(), static_cast<u32>(bytes.size()), nullptr);
    EXPECT_EQ(all, c.cofsGood) << c.broken;
    EXPECT_EQ(CofPackCheck(kit.pack.data(), static_cast<u32>(kit.pack.size()), nullptr), c.packGood) << c.broken;
  }
  const KitCofs named = MakeKitCofs("cof-name8");
  // Only the presence of the 8-character name is checked here.
  EXPECT_TRUE(named.files.count("AMNUHTHX"));
}

TEST(ClientCofKit, ASourceBuildsTheFileItDescribes) {
  vqdata::CofSource s;
  std::string why;
  // The one order line serves every frame and direction, and the box is given as left, right, top,
  // bottom. Four layers, 3 frames and 8 directions make 36 + 3 + 96 = 135 bytes after the header.
  ASSERT_TRUE(vqdata::ParseCofSource("layers HD TR LG SH\nframes 3\ndirections 8\nbox -10 10 -40 2\nshadow TR\n"
                                     "order SH LG TR HD\n",
                                     &s, &why))
      << why;
  const std::vector<u8> cof = vqdata::BuildCof(s);
  ASSERT_TRUE(CofCheck(cof.data(), static_cast<u32>(cof.size()), nullptr));
  EXPECT_EQ(cof.size(), CofExpectedSize(4, 3, 8));
  EXPECT_EQ(CofGetBoxTop(cof.data()), -40);
  EXPECT_EQ(CofLayerCastsShadow(cof.data(), 1), 1u);
  EXPECT_EQ(CofLayerCastsShadow(cof.data(), 0), 0u);
  const u8* order = CofGetFrameOrder(cof.data(), 7, 2);
  // Direction 7 and frame 2 are the last of the table. SH, LG, TR, HD come out as the component
  // numbers 7, 2, 1, 0, although SH is only the fourth layer.
  EXPECT_EQ(std::vector<u8>(order, order + 4), (std::vector<u8>{7, 2, 1, 0}));
  // Each text breaks one rule: an unknown component, an order naming a layer that was not listed,
  // more than 64 directions, and no layers at all.
  for (const char* bad : {"layers XX\n", "layers HD\norder HD TR\n", "layers HD\ndirections 65\n", "frames 2\n"})
    EXPECT_FALSE(vqdata::ParseCofSource(bad, &s, &why)) << bad;
}

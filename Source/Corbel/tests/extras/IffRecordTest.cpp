// The key/value record: room, search order, writing, and finding records in
// streams written by the sample kit's own writer; and the base library's
// extras module.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Corbel/Extras/CorbelModule.h"
#include "Corbel/Src/BitManip/StringPack.h"
#include "Corbel/Src/IFF/Iff.h"
#include "Corbel/Src/Socket.h"
#include "Tessel/KStr.h"
#include "kit/LegacyWriter.h"

namespace {

namespace legacy = vqdata::legacy;

// Owns one record for the length of a test. The destructor frees it even when a failed ASSERT
// leaves the test early. A copy would free the same record twice, so each test keeps a single
// local one.
struct Record {
  IffRecord* r = IffCreateRecord();
  ~Record() { IffFreeRecord(r); }
};

TEST(IffRecord, The84thEntryFitsAndThe85thIsRefused) {
  Record rec;
  // A record is an 8-byte header and 12 bytes per entry, within 1024 bytes. 84 entries take 8 + 12
  // * 84 = 1016 bytes, and one more would need 1028.
  for (u32 i = 0; i < 84; ++i) ASSERT_EQ(IffAddEntry(i, i * 2, i * 3, rec.r), IFF_OK) << i;
  EXPECT_EQ(IffAddEntry(999, 1, 2, rec.r), IFF_NO_ROOM);
  EXPECT_EQ(IffGetEntryCount(rec.r), 84u);
  std::vector<u8> out(2000);
  u32 written = 0;
  i32 remaining = 2000;
  ASSERT_EQ(IffWriteRecord(rec.r, out.data(), &written, &remaining), IFF_OK);
  // Only the bytes in use are written, not the full 1024.
  EXPECT_EQ(written, 1016u);
  EXPECT_EQ(remaining, 2000 - 1016);
}

TEST(IffRecord, SearchFindsTheFirstMatchAndLeavesOutputsOnAMiss) {
  Record rec;
  // Adding a key twice is allowed and keeps both entries; the search returns the earlier one.
  IffAddEntry(7, 1, 2, rec.r);
  IffAddEntry(7, 3, 4, rec.r);
  IffAddNamedEntry("speed", 5, 6, rec.r);
  u32 a = 0, b = 0;
  EXPECT_EQ(IffFindEntry(7, rec.r, &a, &b), IFF_OK);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(IffFindNamedEntry("speed", rec.r, &a, &b), IFF_OK);
  EXPECT_EQ(a, 5u);
  // A named entry is stored under the hash of its name, so a search by that number finds it as
  // well.
  EXPECT_EQ(IffFindEntry(KStrHash("speed", 0, 0), rec.r, &a, &b), IFF_OK);
  // 77 matches no stored value, so any write to the outputs on a miss would show.
  a = b = 77;
  EXPECT_EQ(IffFindEntry(8, rec.r, &a, &b), IFF_NOT_FOUND);
  EXPECT_EQ(IffFindNamedEntry("slow", rec.r, &a, &b), IFF_NOT_FOUND);
  EXPECT_EQ(a, 77u);
  EXPECT_EQ(b, 77u);
}

TEST(IffRecord, WriteNeedsTheRecordsWholeSize) {
  Record rec;
  for (u32 i = 0; i < 3; ++i) IffAddEntry(i + 1, 10 + i, 20 + i, rec.r);
  struct Case {
    i32 room;
    u32 result;
    u32 written;
    i32 left;
  };
  // Three entries need 8 + 12 * 3 = 44 bytes, so 44 just fits and 43 doesn't. The row with -1
  // guards the signed comparison: taken as unsigned, it would look like plenty of room.
  const Case cases[] = {{44, IFF_OK, 44, 0}, {43, IFF_NO_ROOM, 0, 43}, {-1, IFF_NO_ROOM, 0, -1}, {100, IFF_OK, 44, 56}};
  for (const Case& c : cases) {
    std::vector<u8> out(100, 0xEE);
    // The starting 99 shows that a refusal sets the written count to 0, while the remaining room
    // stays as it was.
    u32 written = 99;
    i32 remaining = c.room;
    EXPECT_EQ(IffWriteRecord(rec.r, out.data(), &written, &remaining), c.result) << c.room;
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(remaining, c.left);
    if (c.result == IFF_OK) {
      // Drops the filler after the record, so the comparison covers exactly the bytes written.
      out.resize(44);
      EXPECT_EQ(out, legacy::KeyRecord({{1, 10, 20}, {2, 11, 21}, {3, 12, 22}}));
    }
  }
}

TEST(IffRecord, ReadFindsWholeRecordsAndRefusesTheRest) {
  const std::vector<u8> good = legacy::KeyRecord({{5, 6, 7}, {8, 9, 10}});
  std::vector<u8> wrongMagic = good;
  wrongMagic[0] = 'b';
  std::vector<u8> tooMany = legacy::KeyRecord({});
  tooMany[4] = 85;  // 8 + 12 * 85 > 1024
  std::vector<u8> huge = legacy::KeyRecord({});
  // Byte 7 is the top byte of the little-endian count, making it 0x80000000. Times 12, its low 32
  // bits are 0, so a size computed in 32 bits would come to 8 and seem to fit.
  huge[7] = 0x80;  // a count whose size overflows 32 bits
  struct Case {
    const char* what;
    std::vector<u8> bytes;
    i32 remaining;
    bool found;
  };
  const Case cases[] = {
      {"whole", good, static_cast<i32>(good.size()), true},
      {"seven bytes left", good, 7, false},
      {"short of its entries", good, static_cast<i32>(good.size()) - 1, false},
      {"wrong magic", wrongMagic, static_cast<i32>(wrongMagic.size()), false},
      {"count past the block", tooMany, 2000, false},
      {"count past 32 bits", huge, 2000, false},
  };
  for (const Case& c : cases) {
    std::vector<u8> stream = c.bytes;
    // Pads the buffer so that the rows claiming 2000 remaining bytes describe memory that exists.
    stream.resize(2000, 0);
    const u8* cursor = stream.data();
    i32 remaining = c.remaining;
    const IffRecord* r = IffReadRecord(&cursor, &remaining);
    EXPECT_EQ(r != nullptr, c.found) << c.what;
    if (c.found) {
      // The result points into the stream itself, so it's valid only as long as the stream's
      // buffer is.
      EXPECT_EQ(reinterpret_cast<const u8*>(r), stream.data());
      EXPECT_EQ(cursor, stream.data() + 32);
      EXPECT_EQ(remaining, c.remaining - 32);
      u32 a = 0, b = 0;
      EXPECT_EQ(IffFindEntry(8, r, &a, &b), IFF_OK);
      EXPECT_EQ(a, 9u);
      EXPECT_EQ(b, 10u);
    } else {
      // A refusal consumes nothing, so the caller still stands at the same position.
      EXPECT_EQ(cursor, stream.data()) << c.what;
      EXPECT_EQ(remaining, c.remaining) << c.what;
    }
  }
}

TEST(IffRecord, RecordsFollowOneAnotherAtAnyOffset) {
  // Records carry no alignment padding, so the reader can't count on an aligned address.
  std::vector<u8> stream{0x00};  // the first record starts at an odd offset
  for (u32 k = 0; k < 3; ++k) {
    const std::vector<u8> r = legacy::KeyRecord({{k, k + 100, k + 200}});
    stream.insert(stream.end(), r.begin(), r.end());
  }
  const u8* cursor = stream.data() + 1;
  // Each record has one entry and takes 20 bytes, so 60 remain here and the three reads bring that
  // down to 0.
  i32 remaining = static_cast<i32>(stream.size()) - 1;
  for (u32 k = 0; k < 3; ++k) {
    const IffRecord* r = IffReadRecord(&cursor, &remaining);
    ASSERT_NE(r, nullptr) << k;
    u32 a = 0, b = 0;
    EXPECT_EQ(IffFindEntry(k, r, &a, &b), IFF_OK);
    EXPECT_EQ(a, k + 100);
  }
  EXPECT_EQ(remaining, 0);
  EXPECT_EQ(IffReadRecord(&cursor, &remaining), nullptr);
}

TEST(IffRecordModule, EveryOrdinalOfTheBaseExtrasIsFound) {
  // Registration comes first so that the load by name can find the module.
  CorbelModuleRegister();
  PlatModuleHandle m = PlatModuleLoad("Corbel");
  ASSERT_NE(m, nullptr);
  // The module name is matched without regard to case, and a second load gives the same handle.
  EXPECT_EQ(m, PlatModuleLoad("corbel"));
  struct Case {
    const char* ordinal;
    void* address;
  };
  const Case cases[] = {
      {"#10102", reinterpret_cast<void*>(&StringPackCreate)}, {"#10103", reinterpret_cast<void*>(&StringPackEncode)},
      {"#10104", reinterpret_cast<void*>(&StringPackDecode)}, {"#10105", reinterpret_cast<void*>(&StringHash16)},
      {"#10192", reinterpret_cast<void*>(&IffReadRecord)},    {"#10193", reinterpret_cast<void*>(&IffCreateRecord)},
      {"#10194", reinterpret_cast<void*>(&IffWriteRecord)},   {"#10195", reinterpret_cast<void*>(&IffFreeRecord)},
      {"#10196", reinterpret_cast<void*>(&IffAddEntry)},      {"#10197", reinterpret_cast<void*>(&IffAddNamedEntry)},
      {"#10198", reinterpret_cast<void*>(&IffFindEntry)},     {"#10199", reinterpret_cast<void*>(&IffFindNamedEntry)},
      {"#10000", reinterpret_cast<void*>(&CorbelModuleSockStartup)}, {"#10001", reinterpret_cast<void*>(&CorbelModuleSockCleanup)},
      {"#10212", reinterpret_cast<void*>(&SockCloseSocket)},
  };
  // Comparing addresses catches an ordinal bound to the wrong function, which a check for non-null
  // would let pass.
  for (const Case& c : cases) EXPECT_EQ(PlatModuleSymbol(m, c.ordinal), c.address) << c.ordinal;
  EXPECT_EQ(PlatModuleSymbol(m, "StringPackCreate"), nullptr);  // by ordinal only
  // Through the module, as another module would call it.
  auto create = reinterpret_cast<i32 (*)(StrPack*, i32, const char*)>(PlatModuleSymbol(m, "#10102"));
  StrPack p;
  EXPECT_EQ(create(&p, 6, "ABCDEFGH"), 4);
  // The symbol comes back without a type, so the signature in the cast must match the function;
  // the compiler can't check it.
  auto startup = reinterpret_cast<i32 (*)()>(PlatModuleSymbol(m, "#10000"));
  auto cleanup = reinterpret_cast<i32 (*)()>(PlatModuleSymbol(m, "#10001"));
  EXPECT_EQ(startup(), 1);
  // Balances the startup call above.
  cleanup();
}

}  // namespace

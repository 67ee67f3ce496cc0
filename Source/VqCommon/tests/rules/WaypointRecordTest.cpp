// The waypoint record: the fresh form, the markers and the field table.
#include <gtest/gtest.h>

#include <vector>

#include "Tessel/KBytes.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqTest.h"

namespace {

// Exercises a 16-byte waypoint record, a 16-bit marker followed by seven 16-bit words of field
// bits, through loading, storing, field access and halting. The fixture allocates a record before
// each test and frees it afterwards. That free halts on an unknown marker, so a test has to leave
// a known one behind. Expected images are built as byte vectors and compared with the record's raw
// bytes or its stored copy.
std::vector<u8> Buffer(u16 marker, u16 fields) {
  std::vector<u8> b(16, 0);
  KStore16(b.data(), marker);
  for (i32 w = 1; w < 8; ++w) KStore16(b.data() + 2 * w, fields);
  return b;
}

std::vector<u8> Raw(const WaypointRecord* r) { return std::vector<u8>(r->abBytes, r->abBytes + 16); }

class WaypointRecordTest : public testing::Test {
 protected:
  void SetUp() override { m_record = WaypointRecordAlloc(nullptr, __FILE__, __LINE__); }
  void TearDown() override { WaypointRecordFree(nullptr, m_record, __FILE__, __LINE__); }
  vqtest::TempRoot m_root;
  WaypointRecord* m_record = nullptr;
};

TEST_F(WaypointRecordTest, FreshRecordHasTheFirstWaypoint) {
  std::vector<u8> out(16);
  WaypointRecordCopyToBuffer(m_record, out.data());
  std::vector<u8> expect(16, 0);
  // The marker 0x102 is stored low byte first, so 0x02 precedes 0x01; the 1 in byte 2 is the bit
  // of field 0.
  expect[0] = 0x02;
  expect[1] = 0x01;
  expect[2] = 0x01;
  EXPECT_EQ(out, expect);
  EXPECT_EQ(WaypointRecordCheckVersion(m_record), 1);
}

TEST_F(WaypointRecordTest, LoadsByMarker) {
  struct Case {
    const char* what;
    u16 marker, fields;
    i32 taken;
    std::vector<u8> result;
  };
  const std::vector<u8> fresh = Buffer(0x102, 0);
  std::vector<u8> freshWithFirst = fresh;
  freshWithFirst[2] = 1;
  std::vector<u8> allSet = Buffer(0x102, 0xFFFF);
  std::vector<u8> firstAdded = Buffer(0x102, 0x1234);
  // The low byte of 0x1234 is 0x34, with bit 0 clear, so loading has to turn it into 0x35.
  firstAdded[2] |= 1;
  const Case cases[] = {
      {"older form resets", 0x101, 0xFFFF, 1, freshWithFirst},
      {"no marker resets", 0, 0xFFFF, 1, freshWithFirst},
      {"current form keeps its fields", 0x102, 0xFFFF, 1, allSet},
      {"first field always set", 0x102, 0x1234, 1, firstAdded},
      // Outside bytes with an unknown marker are refused, the record fresh.
      {"unknown marker refused", 0x103, 0xFFFF, 0, freshWithFirst},
      {"byte-swapped marker refused", 0x201, 0x00FF, 0, freshWithFirst},
  };
  // One record serves all cases, so each load must replace what the previous one left; the refused
  // cases follow a record with other fields set.
  for (const Case& c : cases) {
    std::vector<u8> in = Buffer(c.marker, c.fields);
    EXPECT_EQ(WaypointRecordCopyFromBuffer(m_record, in.data()), c.taken) << c.what;
    EXPECT_EQ(Raw(m_record), c.result) << c.what;
  }
}

TEST_F(WaypointRecordTest, FieldTableAndActivation) {
  ASSERT_EQ(WaypointFieldTable.sgNumAddress, static_cast<u32>(MAX_WAYPOINT_FIELDS));
  struct Case {
    i32 field, byte;
    u8 mask;
  };
  // Field n is bit n % 8 of byte 2 + n / 8: 111 gives byte 15, mask 0x80, the last bit of the
  // record. Fields 15 and 16 lie on either side of a byte boundary.
  for (Case c : {Case{111, 15, 0x80}, Case{16, 4, 0x01}, Case{15, 3, 0x80}, Case{1, 2, 0x02}}) {
    EXPECT_EQ(WaypointIsActivated(m_record, c.field), 0);
    WaypointActivate(m_record, c.field);
    EXPECT_EQ(WaypointIsActivated(m_record, c.field), 1);
    EXPECT_EQ(m_record->abBytes[c.byte] & c.mask, c.mask) << c.field;
  }
  EXPECT_EQ(WaypointIsActivated(m_record, 0), 1);
}

TEST_F(WaypointRecordTest, OlderMarkersUpgradeOnStore) {
  for (u16 marker : {0, 0x101}) {
    std::vector<u8> in = Buffer(0x102, 0x0F0F);
    WaypointRecordCopyFromBuffer(m_record, in.data());
    // The old marker is written straight into the record, because loading a buffer that carried it
    // would reset the fields to the fresh form.
    KStore16(m_record->abBytes, marker);
    std::vector<u8> out(16);
    WaypointRecordCopyToBuffer(m_record, out.data());
    EXPECT_EQ(KLoad16(out.data()), 0x102);
    EXPECT_EQ(KLoad16(m_record->abBytes), 0x102);
    EXPECT_EQ(KLoad16(out.data() + 2), 0x0F0F);
    KStore16(m_record->abBytes, marker);
    // The result 0 reports that the marker was old, yet the call has already rewritten it to
    // 0x102.
    EXPECT_EQ(WaypointRecordCheckVersion(m_record), 0);
    EXPECT_EQ(KLoad16(m_record->abBytes), 0x102);
  }
}

TEST_F(WaypointRecordTest, BrokenRecordsHalt) {
  // A record of the program's own with an unknown marker is a broken invariant.
  KStore16(m_record->abBytes, 0x103);
  std::vector<u8> out(16);
  // Each EXPECT_EXIT statement runs in a child process, so the record survives here even after the
  // free below.
  EXPECT_EXIT(WaypointRecordCheckVersion(m_record), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(WaypointRecordCopyToBuffer(m_record, out.data()), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(WaypointRecordFree(nullptr, m_record, __FILE__, __LINE__), testing::ExitedWithCode(255), "");
  // A known marker is put back so that the next halts come from the field index or the null
  // record, and so that TearDown can free the record.
  KStore16(m_record->abBytes, 0x102);
  EXPECT_EXIT(WaypointIsActivated(m_record, 112), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(WaypointActivate(m_record, -1), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(WaypointIsActivated(nullptr, 0), testing::ExitedWithCode(255), "");
}

}  // namespace
